/*
 * Tests the connections dialog by driving its real widgets with mouse and keys, then reading the
 * two INI stores it saves to. A test runs its steps through Run, which opens the form on temporary
 * system and user files and closes it; changes reach the files at that point. Steps that open the
 * inner edit dialog must queue their answers with OnModal before the click, because that click
 * doesn't return until the dialog closes. Error texts and yes/no questions go to recording
 * services, so no real message box waits for an answer. The masking of passwords in connection
 * strings is also tested by itself.
 */
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/ini_files.h"
#include "vizadivive/designer/dialogs/connections_editor.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/components/report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Keeps error texts in order, so a test can check both what was reported and that nothing else
// was.
class RecordingPrompts : public TfrxDesignerPrompts {
public:
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

// Answers every message box with Yes and keeps its text.
class YesAnswer : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return platform::mrYes;
    }
    QStringList asked;
};

// The section header that begins the connection entries in both stores; it ends with a line break
// so that entries can be appended directly.
const char* const kSection = "[Software\\Dive Vovuvuz\\Connections]\r\n";

void WriteFile(const QString& file, const QString& text)
{
    // Opening for writing only empties an existing file, so ResetStores can restore the same file
    // between cases.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString ReadFile(const QString& file)
{
    QFile f(file);
    // The marker keeps a file that can't be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// A store as the settings layer reads it, and expected text the same way.
QString Store(const QString& file)
{
    return platform::TMemIniFile(file).Text();
}
QString Parsed(const QString& text)
{
    // Expected text passes through the same parser as the stored file, so a comparison is about
    // sections and entries and not about the way the text was laid out.
    platform::TMemIniFile ini{QString()};
    ini.SetText(text);
    return ini.Text();
}

template <typename T>
T* Child(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QLatin1String(name));
    // Names the widget that is missing, which a bare null pointer wouldn't tell.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& w, const char* name)
{
    QWidget* b = Child<QWidget>(w, name);
    // A radio button reacts only over its indicator and label. In a wide one the centre can lie to
    // the right of both, so the click goes near the left edge.
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, radio ? QPoint(8, b->height() / 2) : b->rect().center());
}

void Type(QWidget& w, const char* name, const QString& text)
{
    auto* edit = Child<QLineEdit>(w, name);
    // Selecting all and deleting first lets the new text replace the old one, and typing real keys
    // makes the edit signal its changes as for a user.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Runs steps on the next modal dialog once it is open, then clicks its OK.
void OnModal(std::function<void(QWidget&)> steps)
{
    // The timer fires in the modal dialog's own event loop, so this must be called before the
    // click that opens the dialog. The steps are captured by copy because the caller's function
    // object is gone by then.
    QTimer::singleShot(0, [steps] {
        QWidget* modal = QApplication::activeModalWidget();
        // This leaves only the timer's function, so without a modal dialog the steps are skipped
        // and the failure is recorded.
        ASSERT_NE(modal, nullptr);
        steps(*modal);
        Click(*modal, "OKB");
    });
}

QStringList Rows(TfrxConnEditorForm& form)
{
    QStringList rows;
    auto* list = Child<QTreeWidget>(form, "ConnLV");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return rows;
}

void ClickRow(TfrxConnEditorForm& form, int row)
{
    auto* list = Child<QTreeWidget>(form, "ConnLV");
    // Item rectangles are relative to the viewport, so the click is sent there and not to the
    // tree, whose header and frame would shift it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
}

TEST(ConnectionStrings, PasswordsAreMaskedAndKeptThroughAnEdit)
{
    // A quoted value is masked as a whole, so the semicolon inside the quotes doesn't end it, and
    // the spaces around the value go too. An empty password stays empty, which lets the user see
    // that none is set.
    const struct {
        const char* stored;
        const char* masked;
    } masks[] = {
        {"Provider=SQLOLEDB;User ID=sa;Password=s3cret;Data Source=db",
         "Provider=SQLOLEDB;User ID=sa;Password=***;Data Source=db"},
        {"pwd=abc;uid=me", "pwd=***;uid=me"},
        {"PASSWORD = \"a;b\" ;Server=x", "PASSWORD =***;Server=x"},
        {"Password=;Server=x", "Password=;Server=x"},
        {"Data Source=c:\\db.mdb", "Data Source=c:\\db.mdb"},
    };
    for (const auto& c : masks)
        EXPECT_EQ(frxMaskConnectionPasswords(QString::fromLatin1(c.stored)), QString::fromLatin1(c.masked)) << c.stored;

    // A mask is replaced by the stored password, quotes included, and Pwd matches in either case.
    // A password that was typed wins over the stored one, and a mask with nothing stored behind it
    // stays as three asterisks.
    const struct {
        const char* edited;
        const char* stored;
        const char* result;
    } unmasks[] = {
        {"Provider=X;Password=***;Server=new", "Provider=X;Password=s3cret;Server=old",
         "Provider=X;Password=s3cret;Server=new"},
        {"Password=typed", "Password=s3cret", "Password=typed"},
        {"PWD=***", "pwd=\"a;b\"", "PWD=\"a;b\""},
        {"Password=***", "Server=x", "Password=***"},
    };
    for (const auto& c : unmasks)
        EXPECT_EQ(frxUnmaskConnectionPasswords(QString::fromLatin1(c.edited), QString::fromLatin1(c.stored)),
                  QString::fromLatin1(c.result))
            << c.edited;
}

class ConnectionsEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        frxDesignerTextsStartup();
        frxSetDesignerPrompts(&prompts);
        ResetStores();
        auto answer = std::make_unique<YesAnswer>();
        // The service takes ownership in the next line, so the plain pointer is taken first; the
        // test reads the questions through it.
        yes = answer.get();
        previous = platform::SetPromptService(std::move(answer));
    }
    void TearDown() override
    {
        // Putting the old service back destroys the recording one, so yes must not be used after
        // this.
        platform::SetPromptService(std::move(previous));
        // The prompts object is a member of the fixture, and the global pointer to it must be
        // cleared before the fixture is destroyed.
        frxSetDesignerPrompts(nullptr);
    }

    void ResetStores()
    {
        stores = {dir.filePath(QStringLiteral("system.ini")), dir.filePath(QStringLiteral("user.ini"))};
        // Shared is in both stores with different values, so an edit that reached the wrong store
        // would show. The user file's Other section must survive every save.
        WriteFile(stores.SystemFile,
                  QString::fromLatin1(kSection) + QStringLiteral("Orders=Provider=P;Password=sys\r\nShared=S1\r\n"));
        WriteFile(stores.UserFile,
                  QStringLiteral("[Other]\r\nKeep=1\r\n") + QString::fromLatin1(kSection)
                      + QStringLiteral("Shared=U1\r\n"));
        // Cases of one test share this object, so an error from one would otherwise be counted in
        // the next.
        prompts.errors.clear();
    }

    // Opens the dialog on the temporary stores, runs the user's steps and
    // closes it with Close.
    void Run(const std::function<void(TfrxConnEditorForm&)>& steps, bool closeWithButton = true)
    {
        TfrxConnEditorForm form;
        // The form can't get these from its constructor, and it has to list the stores' entries by
        // the time the steps run, so they are set before show.
        form.Report = &report;
        form.Stores = stores;
        form.show();
        steps(form);
        // On this form OKB is the Close button, which saves; close stands for the window's own
        // close button, which discards the changes.
        if (closeWithButton)
            Click(form, "OKB");
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
    }

    QTemporaryDir dir;
    TfrxConnectionStores stores;
    RecordingPrompts prompts;
    YesAnswer* yes = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    TfrxReport report{nullptr};
};

TEST_F(ConnectionsEditor, ListsSystemThenUserEntries)
{
    Run([](TfrxConnEditorForm& form) {
        EXPECT_EQ(Rows(form),
                  (QStringList{QStringLiteral("Orders|System|ADO Database"),
                               QStringLiteral("Shared|System|ADO Database"),
                               QStringLiteral("Shared|User|ADO Database")}));
    });
}

TEST_F(ConnectionsEditor, CommandsChangeTheStoresOnCloseOnly)
{
    struct Case {
        const char* what;
        std::function<void(TfrxConnEditorForm&)> steps;
        bool closeWithButton;
        const char* system;
        const char* user;
    };
    const char* const unchangedSystem = "Orders=Provider=P;Password=sys\r\nShared=S1\r\n";
    // Rows count from zero in the listed order: 0 is Orders in the system store, 1 and 2 are
    // Shared in the system and user stores. A case gives the entries expected in each store
    // afterwards.
    const Case cases[] = {
        {"a new user connection",
         [](TfrxConnEditorForm& f) {
             OnModal([](QWidget& d) {
                 Type(d, "NameE", QStringLiteral("Sales"));
                 Type(d, "ConnE", QStringLiteral("Server=s;Pwd=pw"));
                 Click(d, "UserRB");
             });
             Click(f, "NewB");
             // The new connection becomes the current row, so it can be edited or tested without
             // another click.
             EXPECT_EQ(Child<QTreeWidget>(f, "ConnLV")->currentItem()->text(0), QStringLiteral("Sales"));
         },
         true, unchangedSystem, "Shared=U1\r\nSales=Server=s;Pwd=pw\r\n"},
        {"System to User moves the entry, its password kept",
         [](TfrxConnEditorForm& f) {
             ClickRow(f, 0);
             OnModal([](QWidget& d) {
                 // The dialog shows only the mask, yet the expected user store has the real
                 // password, so it must be put back when the entry moves.
                 EXPECT_EQ(Child<QLineEdit>(d, "ConnE")->text(), QStringLiteral("Provider=P;Password=***"));
                 EXPECT_TRUE(Child<QRadioButton>(d, "SystemRB")->isChecked());
                 Click(d, "UserRB");
             });
             Click(f, "EditB");
         },
         true, "Shared=S1\r\n", "Orders=Provider=P;Password=sys\r\nShared=U1\r\n"},
        {"delete after a Yes",
         [](TfrxConnEditorForm& f) {
             ClickRow(f, 2);
             Click(f, "DeleteB");
         },
         true, unchangedSystem, ""},
        {"the window's close button keeps both stores",
         [](TfrxConnEditorForm& f) {
             ClickRow(f, 0);
             Click(f, "DeleteB");
         },
         false, unchangedSystem, "Shared=U1\r\n"},
        {"edit and delete without a selection do nothing",
         [](TfrxConnEditorForm& f) {
             // No answer is queued here, so a command that opened a dialog without a selection
             // would leave the test waiting.
             Click(f, "EditB");
             Click(f, "DeleteB");
             Click(f, "TestB");
         },
         true, unchangedSystem, "Shared=U1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStores();
        Run(c.steps, c.closeWithButton);
        const QString section = QString::fromLatin1(kSection);
        const QString user = QString::fromLatin1(c.user);
        EXPECT_EQ(Store(stores.SystemFile), Parsed(section + QString::fromLatin1(c.system)));
        // With no user entries left the section header must be gone as well, leaving only the
        // Other section.
        EXPECT_EQ(Store(stores.UserFile),
                  Parsed(QStringLiteral("[Other]\r\nKeep=1\r\n") + (user.isEmpty() ? QString() : section + user)));
        EXPECT_EQ(prompts.errors, QStringList());
    }
}

TEST_F(ConnectionsEditor, DeleteAsksByName)
{
    Run([](TfrxConnEditorForm& f) {
        ClickRow(f, 1);
        Click(f, "DeleteB");
    });
    // Comparing the whole list also shows that the question was asked just once.
    EXPECT_EQ(yes->asked, QStringList{QStringLiteral("Delete connection Shared?")});
}

TEST_F(ConnectionsEditor, TheUserStoreIsTheOwnersOnly)
{
    Run([](TfrxConnEditorForm& f) {
        // Something has to change so that the dialog writes the user file; its permissions are
        // then those the save gave it.
        ClickRow(f, 2);
        Click(f, "DeleteB");
    });
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(stores.UserFile) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(stores.UserFile).testFlag(QFile::ReadOwner));
}

TEST_F(ConnectionsEditor, AStoreThatRefusesTheWriteKeepsItsOldContentAndNamesTheEntries)
{
    // The longest name a folder takes: the store's temporary copy beside it
    // cannot be made, so every write of it fails while it reads as before.
    stores.SystemFile = dir.filePath(QString(250, QLatin1Char('s')));
    const QString held = QString::fromLatin1(kSection) + QStringLiteral("Orders=Provider=P\r\n");
    WriteFile(stores.SystemFile, held);
    Run([](TfrxConnEditorForm& f) {
        // Stock is saved without choosing a store, and it lands in the system store, which is
        // therefore what a new connection starts with. Mine goes to the user store, so one close
        // has to deal with both a failing and a working file.
        OnModal([](QWidget& d) {
            Type(d, "NameE", QStringLiteral("Stock"));
            Type(d, "ConnE", QStringLiteral("Server=st"));
        });
        Click(f, "NewB");
        OnModal([](QWidget& d) {
            Type(d, "NameE", QStringLiteral("Mine"));
            Type(d, "ConnE", QStringLiteral("Server=m"));
            Click(d, "UserRB");
        });
        Click(f, "NewB");
    });
    // The raw bytes are compared here, because even a rewrite with the same entries would be wrong
    // for this file.
    EXPECT_EQ(ReadFile(stores.SystemFile), held);
    EXPECT_EQ(Store(stores.UserFile),
              Parsed(QStringLiteral("[Other]\r\nKeep=1\r\n") + QString::fromLatin1(kSection)
                     + QStringLiteral("Shared=U1\r\nMine=Server=m\r\n")));
    // Orders wasn't touched, but it belongs to the store that couldn't be written, so it is named
    // together with Stock. Mine was saved and isn't named.
    EXPECT_EQ(prompts.errors, QStringList{QStringLiteral("These connections could not be saved: Orders, Stock")});
}

TEST_F(ConnectionsEditor, NamesNoStoreCanHoldAreReportedNotDropped)
{
    Run([](TfrxConnEditorForm& f) {
        OnModal([](QWidget& d) {
            // An INI line is split at its first equals sign, so this name would be read back as a
            // connection called a.
            Type(d, "NameE", QStringLiteral("a=b"));
            Click(d, "UserRB");
        });
        Click(f, "NewB");
    });
    EXPECT_EQ(prompts.errors, QStringList{QStringLiteral("These connections could not be saved: a=b")});
    EXPECT_EQ(Store(stores.UserFile),
              Parsed(QStringLiteral("[Other]\r\nKeep=1\r\n") + QString::fromLatin1(kSection)
                     + QStringLiteral("Shared=U1\r\n")));
}

TEST_F(ConnectionsEditor, TheReportEditsTheFullStringButOnlyAMaskShows)
{
    QString given;
    report.OnEditConnection = [&](const QString& s) {
        given = s;
        // The returned password differs from the stored one. The store must end up with the new
        // one, so the mask shown in the dialog has to be resolved against this string and not the
        // old entry.
        return QStringLiteral("Provider=P;Password=changed");
    };
    Run([](TfrxConnEditorForm& f) {
        ClickRow(f, 0);
        OnModal([](QWidget& d) {
            // This button hands the string to the report's function, which gets the real password
            // although the field shows the mask before and after.
            Click(d, "ConnB");
            EXPECT_EQ(Child<QLineEdit>(d, "ConnE")->text(), QStringLiteral("Provider=P;Password=***"));
        });
        Click(f, "EditB");
    });
    EXPECT_EQ(given, QStringLiteral("Provider=P;Password=sys"));
    EXPECT_EQ(Store(stores.SystemFile),
              Parsed(QString::fromLatin1(kSection)
                     + QStringLiteral("Orders=Provider=P;Password=changed\r\nShared=S1\r\n")));
}

} // namespace
