/*
 * Builds a small report in memory and replaces what an editor dialog would ask of the user or the
 * window with queued answers and recorded calls. Free helpers find widgets by object name and
 * drive them with simulated mouse and key events, so a dialog reacts as it would to a user. Tests
 * derive from the report fixture, queue answers, operate the dialog and then compare the objects
 * or their saved bytes.
 */
#pragma once

#include "null_designer.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A small report for the editor dialogs: a page with a data band over the
// dataset "A" (fields Name, Amount, Region), a user dataset "U", a text
// object, and a designer that answers expression questions from a list.
namespace editortest {

using namespace vizadivive;

// A database-like dataset with fixed fields.
class FieldsDataSet : public TfrxDataSet {
public:
    explicit FieldsDataSet(platform::TComponent* owner) : TfrxDataSet(owner) {}
    void GetFieldList(platform::TStrings& list) override
    {
        // The list may come in filled from an earlier call, so it is emptied first and ends with
        // exactly three names.
        list.Clear();
        for (const char* f : {"Name", "Amount", "Region"})
            list.Add(QLatin1String(f));
    }
};

// Keeps the expressions it was asked about and counts reload requests. With one answer queued, the
// first question gets it and the second gets an empty string.
class AnsweringDesigner : public testsupport::NullDesigner {
public:
    explicit AnsweringDesigner(TfrxReport* report) : NullDesigner(nullptr, report) {}
    // The next answer, or empty (cancelled) when none are left.
    QString InsertExpression(const QString& expr) override
    {
        // Noted before the answer is chosen, so a cancelled question is recorded too.
        asked << expr;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void ReloadReport() override { ++reloads; }

    QStringList answers;
    QStringList asked;
    int reloads = 0;
};

// Collects error messages in order, so a test can check them without a message box on the screen.
class RecordingPrompts : public TfrxDesignerPrompts {
public:
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

// Answers the open and save dialogs with the files queued, in order; the
// dialog is cancelled when none is left.
class FilePrompts : public platform::TPromptService {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        // Recorded for cancelled dialogs as well, so `filters` has one entry per dialog opened
        // while `files` shrinks only on acceptance.
        filters << dialog.Filter();
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList files;
    QStringList filters;
};

// Installs file prompts for the life of the object.
class ScopedFilePrompts {
public:
    ScopedFilePrompts()
    {
        // Ownership moves to the prompt service, so the raw pointer is kept as the way for tests
        // to queue files. It is valid only as long as this object lives.
        auto owned = std::make_unique<FilePrompts>();
        prompts = owned.get();
        previous_ = platform::SetPromptService(std::move(owned));
    }
    // Puts the earlier service back. Nested scopes have to end in reverse order, or an older
    // service would replace one still in use.
    ~ScopedFilePrompts() { platform::SetPromptService(std::move(previous_)); }
    // A copy would put the earlier service back a second time.
    ScopedFilePrompts(const ScopedFilePrompts&) = delete;
    ScopedFilePrompts& operator=(const ScopedFilePrompts&) = delete;
    FilePrompts* prompts;

private:
    std::unique_ptr<platform::TPromptService> previous_;
};

// The object as it would be written to a stream. Two results taken before and after a step are
// equal when the step changed nothing that is saved.
inline QByteArray Saved(TfrxComponent& object)
{
    platform::TMemoryStream stream;
    object.SaveToStream(stream);
    return stream.Bytes();
}

// Finds a widget at any depth by type and object name. A miss is recorded as a failure but returns
// null, since gtest's fatal checks cannot be used in a function that returns a value, so callers
// check before use.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline void Click(QWidget& dialog, const char* name)
{
    auto* w = Child<QWidget>(dialog, name);
    if (w == nullptr)
        return;
    // Check boxes and radio buttons react only over their indicator and label. In a box 300 pixels
    // wide with a short label the centre at 150 would miss, so the click goes 8 pixels from the
    // left edge.
    const bool box = qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, {}, box ? QPoint(8, w->height() / 2) : w->rect().center());
}

// Replaces the text of an edit (or an editable combo box's edit) by typing.
inline void Type(QWidget& dialog, const char* name, const QString& text)
{
    auto* w = Child<QWidget>(dialog, name);
    auto* combo = qobject_cast<QComboBox*>(w);
    // A combo box that is not editable has no line edit, and a missing widget casts to null, so
    // both end at the check below.
    QLineEdit* edit = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    // Selecting and deleting first makes the typed text replace the old one, and lets an empty
    // `text` clear the edit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Chooses an entry of a combo box by its text, as a pick from its list.
inline void Choose(QWidget& dialog, const char* name, const QString& text)
{
    auto* combo = Child<QComboBox>(dialog, name);
    ASSERT_NE(combo, nullptr);
    // The index is -1 when the text is absent, which the next check turns into a failure.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << name << " lacks " << text.toStdString();
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit this signal, which Qt keeps for a user's choice,
    // so handlers connected to it need it emitted here.
    emit combo->activated(index);
}

// Members are destroyed in reverse order: the designer goes before the report it points to, and
// the class registration outlasts both. The objects held as raw pointers are created with an owner
// and are not deleted here.
class ReportFixture : public ::testing::Test {
protected:
    ReportFixture()
    {
        frxDesignerTextsStartup();
        // The prompts are registered by address, so the destructor clears the registration before
        // the member is gone.
        frxSetDesignerPrompts(&prompts);
        report.SetIniFile(settings.filePath(QStringLiteral("designer.ini")));
        dataA = new FieldsDataSet(&report);
        dataA->SetName(QStringLiteral("DataA"));
        dataA->SetUserName(QStringLiteral("A"));
        dataU = new TfrxUserDataSet(&report);
        dataU->SetName(QStringLiteral("DataU"));
        dataU->SetUserName(QStringLiteral("U"));
        report.DataSets().Add(dataA);
        report.DataSets().Add(dataU);
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        master = new TfrxMasterData(page);
        master->SetName(QStringLiteral("MasterData1"));
        master->SetBounds(0, 100, 700, 30);
        master->SetDataSet(dataA);
        userBand = new TfrxMasterData(page);
        userBand->SetName(QStringLiteral("MasterData2"));
        userBand->SetBounds(0, 200, 700, 30);
        userBand->SetDataSet(dataU);
        memo = new TfrxMemoView(master);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(10, 5, 120, 18);
        // The expression names the dataset by its user name "A", not by its component name
        // "DataA".
        memo->SetText(QStringLiteral("Hello [A.\"Name\"]"));
        designer.SetPage(page);
        // Assigned last, when the page already holds both bands and the text object.
        designer.Objects() = page->AllObjects();
    }
    ~ReportFixture() override { frxSetDesignerPrompts(nullptr); }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    QTemporaryDir settings;
    RecordingPrompts prompts;
    TfrxReport report{nullptr};
    AnsweringDesigner designer{&report};
    FieldsDataSet* dataA = nullptr;
    TfrxUserDataSet* dataU = nullptr;
    TfrxReportPage* page = nullptr;
    TfrxMasterData* master = nullptr;
    TfrxMasterData* userBand = nullptr;
    TfrxMemoView* memo = nullptr;
};

} // namespace editortest
