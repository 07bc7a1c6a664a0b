/*
 * Drives report dialogs with simulated mouse and key events and checks what the form shows, what
 * the prepared pages hold and what scripts read back. The report tests follow one path: load or
 * build a report, register an answer with AnswerDialog, then call PrepareReport, whose modal form
 * the answer fills in and closes. DialogFile supplies the report and the library startup, and
 * DialogScript adds a dialog page built in code and wraps script text into a unit. The last test
 * uses no report: it puts a combo box on a form and compares its drawing and its text across
 * styles.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/forms.h"
#include "prepared_dump.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/script/interpreter_program.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

// Dialog pages at run time: the form a build shows, what users do on it
// with mouse and keys, and what the report and its scripts read back; the
// lookup combo box; the designer's drawing of labels and images.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

const QString kDialogReport = QStringLiteral(KELVORA_SOURCE_DIR "/tests/data/zivurozuzidev/objects/dialog.rls");

// Runs answer on the dialog's form once the build shows it.
void AnswerDialog(std::function<void(QWidget& form)> answer)
{
    // Call this before PrepareReport, which runs the modal form and would leave no chance to
    // register an answer later. Every 5 ms the timer looks for an active modal widget and takes
    // the first one it finds.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        QWidget* form = QApplication::activeModalWidget();
        if (form == nullptr)
            return;
        // Stopped before the answer runs: PickItem processes events while it waits, and a timer
        // still running would start the same answer again inside itself. Deletion is deferred
        // because the timer's own signal is being delivered.
        timer->stop();
        timer->deleteLater();
        answer(*form);
    });
    timer->start();
}

template <class W>
W& Find(QWidget& form, const char* name)
{
    // The search goes through nested children too, so controls inside panels are found. A control
    // with the right name but another class counts as missing.
    W* found = form.findChild<W*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

// Picks an item of a combo box: a click opens the list, keys choose the item.
// A click on the list drops its release while a guard timer against the
// opening click runs, and that timer ends only when the event loop gets to
// it: on a loaded machine a waited-for click could still be dropped.
void PickItem(QComboBox& combo, int index)
{
    QTest::mouseClick(&combo, Qt::LeftButton);
    QAbstractItemView* list = combo.view();
    // A failed ASSERT returns from this function only; the calling test carries on with the combo
    // box as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000)) << "the list opens";
    // Home makes the result independent of the current item: index 1 is Home, one Down, then
    // Return.
    QTest::keyClick(list, Qt::Key_Home);
    for (int step = 0; step < index; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_FALSE(list->isVisible()) << "the chosen item closes the list";
}

// The member initialisers run before the constructor body, so the report object already exists
// when the two startup calls are made. Loading and building come after them.
class DialogFile : public ::testing::Test {
protected:
    DialogFile()
    {
        zsLibraryAdaptersStartup();
        RMObjectsStartup();
        // AnswerDialog accepts whichever modal window is active, so a progress or message window
        // would be answered in place of the dialog.
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
    }
    ~DialogFile() override { RMObjectsShutdown(); }

    // Must stay declared before report, whose initialiser reads it.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

} // namespace

TEST_F(DialogFile, WhatIsEnteredOnTheDialogIsPrinted)
{
    ASSERT_TRUE(report->LoadFromFile(kDialogReport));
    ASSERT_TRUE(report->LoadErrors().isEmpty()) << report->LoadErrors().join('\n').toStdString();
    // Filled in while the form is open, so the checks after PrepareReport need none of its
    // widgets.
    QString caption;
    QString radioParent;
    QPoint radioPlace;
    QStringList comboItems;
    AnswerDialog([&](QWidget& form) {
        caption = form.windowTitle();
        auto& edit = Find<QLineEdit>(form, "Edit1");
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("Zhang San"));
        auto& combo = Find<QComboBox>(form, "ComboBox1");
        PickItem(combo, 0);
        auto& check = Find<QCheckBox>(form, "CheckBox1");
        // The default click point is the centre of the widget, which can lie beyond the box and
        // its text, where a QCheckBox does not react. Seven pixels from the left edge aims at the
        // box itself.
        QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(7, check.height() / 2));
        auto& radio = Find<QRadioButton>(form, "RadioButton1");
        radioParent = radio.parentWidget()->objectName();
        radioPlace = radio.pos();
        QTest::mouseClick(&Find<QPushButton>(form, "OkButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    EXPECT_EQ(caption, QStringLiteral("查询条件"));
    EXPECT_EQ(radioParent, QStringLiteral("Panel1")) << "a control inside a panel sits in it on the form";
    EXPECT_EQ(radioPlace, QPoint(24, 16)) << "at its designed place less the panel's";
    EXPECT_FALSE(report->NotShowReport);
    const QString dump = zztest::DumpPreparedPages(report);
    // The leading space and the line end pin the whole value. In the check for 010 below, an item
    // printed in full as "name;010" would not match, since a semicolon and not a space precedes
    // the digits.
    EXPECT_TRUE(dump.contains(QStringLiteral(" Zhang San\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" 010\n"))) << "the lookup item's value: " << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" 已付\n"))) << "the script read the check box: " << dump.toStdString();
    EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report).toStdString(), dump.toStdString());
}

TEST_F(DialogFile, ClosingTheFormStopsTheReport)
{
    ASSERT_TRUE(report->LoadFromFile(kDialogReport));
    // Closes the form without pressing OkButton. The return value alone does not tell this run
    // from a completed one: both give true, and NotShowReport makes the difference.
    AnswerDialog([](QWidget& form) { form.close(); });
    EXPECT_TRUE(report->PrepareReport()) << "a closed dialog is no error";
    EXPECT_TRUE(report->NotShowReport);
    EXPECT_EQ(report->EndPages()->Count(), 0);
}

namespace {

// A dialog page built in code, with a script, for the script cases; a
// report page beside it, as every report that builds has one.
class DialogScript : public DialogFile {
protected:
    DialogScript()
    {
        dialog = report->Pages().Add(std::make_unique<TRMDialogPage>(report));
        dialog->SetName(QStringLiteral("DialogPage1"));
        report->AddReportPage();
    }
    // Creates a control of class T on the dialog page at the given place and in its default size.
    // The page takes ownership; the returned pointer is for setting the control up before a build.
    template <class T>
    T* Put(const QString& name, int left, int top)
    {
        auto view = std::make_unique<T>();
        // Has to be set before the move into AddObject, after which view is empty. The name is
        // then assigned by hand, because scripts and Find look controls up by it.
        view->NeedCreateName = false;
        T* placed = static_cast<T*>(dialog->AddObject(std::move(view)));
        placed->SetName(name);
        int width = 0;
        int height = 0;
        placed->DefaultSize(width, height);
        placed->SetspBounds(left, top, width, height);
        return placed;
    }
    // The text must consist of complete declarations, as it lands between the unit header and an
    // empty Main. Each call replaces the whole previous script.
    void SetScript(const QString& text)
    {
        platform::TStringList lines;
        lines.SetText(QStringLiteral("unit Report;\n") + text + QStringLiteral("\nprocedure Main;\nbegin\nend;\nend."));
        report->Script()->Assign(lines);
        report->LoadScriptEngine();
    }
    // Wraps the body into a function Test and returns its Result as text. An interpreter error
    // during the call becomes "error" and its code, so a table row fails with a readable mismatch
    // and the later rows still run.
    QString Run(const QString& declarations, const QString& body)
    {
        SetScript(declarations + QStringLiteral("\nfunction Test: Variant;\nbegin\n") + body + QStringLiteral("\nend;"));
        try {
            return platform::VarToStr(report->ScriptEngine()->CallFunction(QStringLiteral("Test")));
        } catch (const EZsInterpreterError& error) {
            return QStringLiteral("error %1").arg(error.ErrCode());
        }
    }

    TRMCustomPage* dialog;
};

} // namespace

TEST_F(DialogScript, AButtonClickRunsItsProcedure)
{
    Put<TRMLabelControl>(QStringLiteral("Label1"), 10, 10);
    auto* button = Put<TRMButtonControl>(QStringLiteral("Button1"), 10, 40);
    // The handler is bound by name: this string must match the procedure declared in the script
    // below.
    button->EventPropVars()->SetVariable(QStringLiteral("OnClick"), Variant(QStringLiteral("Button1Click")));
    // The modal result lets a click on this button end the form, and so lets PrepareReport return.
    Put<TRMButtonControl>(QStringLiteral("OkButton"), 100, 40)->ButtonCtl()->SetModalResult(platform::mrOk);
    SetScript(QStringLiteral("procedure Button1Click(Sender: TObject);\nbegin\n"
                             "  Label1.Caption := '点了 ' + TComponent(Sender).Name;\nend;"));
    QString shown;
    AnswerDialog([&](QWidget& form) {
        QTest::mouseClick(&Find<QPushButton>(form, "Button1"), Qt::LeftButton);
        // Read between the two clicks, while the form is still open. The button's name in the text
        // shows that Sender was the clicked control.
        shown = Find<QLabel>(form, "Label1").text();
        QTest::mouseClick(&Find<QPushButton>(form, "OkButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    EXPECT_TRUE(report->LoadErrors().isEmpty()) << report->LoadErrors().join('\n').toStdString();
    EXPECT_EQ(shown, QStringLiteral("点了 Button1"));
    // The build read the definition back, so its objects are new ones: the
    // label is looked up again.
    EXPECT_NE(report->FindObject(QStringLiteral("Label1")), nullptr);
}

TEST_F(DialogScript, ScriptsReachTheControls)
{
    Put<TRMButtonControl>(QStringLiteral("Button1"), 10, 10)->ButtonCtl()->SetCaption(QStringLiteral("查询"));
    Put<TRMRadioButtonControl>(QStringLiteral("Radio1"), 10, 40)->RadioButtonCtl()->SetCaption(QStringLiteral("男"));
    // Kept for the check after the loop. Nothing is built in this test, so the scripts work on
    // this very object.
    auto* list = Put<TRMCheckListBoxControl>(QStringLiteral("List1"), 10, 70);
    list->CheckListBox()->Items()->SetText(QStringLiteral("甲\r\n乙\r\n"));
    Put<TRMPanelControl>(QStringLiteral("Panel1"), 150, 10)->Panel()->SetCaption(QStringLiteral("面板"));
    struct TRow {
        const char* declarations;
        const char* body;
        const char* expected;
    };
    const TRow rows[] = {
        // The aliases give the control whatever the class.
        {"", "Result := TButton(Button1.EditCtl).Caption;", "查询"},
        {"", "Result := TRadioButton(Radio1.RadioButtonXCtl).Caption + TRadioButton(Radio1.RadioButtonCtl).Caption;",
         "男男"},
        {"", "Result := TComponent(Panel1.Panel).Name;", "Panel1"},
        {"", "Result := TButton(Button1.Control).Caption;", "查询"},
        {"var L: TCheckListBox;",
         "L := TCheckListBox.Create(nil);\nL.Items.Add('a');\nL.Items.Add('b');\nL.Checked[1] := True;\n"
         "if L.Checked[1] and not L.Checked[0] then Result := 'yes' else Result := 'no';\nL.Free;",
         "yes"},
        {"", "List1.Checked[1] := True;\nResult := List1.Checked[1] and not List1.Checked[0];", "True"},
    };
    // Only the script is replaced between rows; the controls keep their state. The row with L
    // checks a list of its own, so the last row is the one that checks item 1 of List1.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(Run(QString::fromUtf8(row.declarations), QString::fromUtf8(row.body)).toStdString(), row.expected);
    }
    EXPECT_TRUE(list->CheckListBox()->Checked(1)) << "the script checked the object's list";
}

namespace {

// The open list and the closed box of a combo box as drawn on screen.
QImage OpenList(QComboBox& combo)
{
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 2000))
        return {};
    const QImage shown = list->viewport()->grab().toImage();
    combo.hidePopup();
    return shown;
}

QImage ClosedBox(QComboBox& combo)
{
    return combo.grab().toImage();
}

} // namespace

TEST(DialogComboBox, TheLookupStyleShowsNamesAndGivesValues)
{
    RMObjectsStartup();
    TRMComboBoxControl combo;
    platform::TStrings* items = combo.ComboBoxCtl()->Items();
    items->SetText(QStringLiteral("Beijing;010\r\nShanghai;021\r\n"));
    combo.SetStyle(TRMComboBoxStyle::rmcsLookup);
    platform::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    combo.ComboBoxCtl()->SetParent(&form);
    combo.ComboBoxCtl()->SetBounds(10, 10, 145, 21);
    form.Show();
    // Fetched once and used to the end, so the test relies on SetStyle keeping the same widget.
    auto* widget = static_cast<QComboBox*>(combo.ComboBoxCtl()->Widget());
    EXPECT_FALSE(widget->isEditable());

    // Only the names are drawn: other values look the same, other names do not.
    combo.ComboBoxCtl()->SetItemIndex(0);
    const QImage list = OpenList(*widget);
    const QImage box = ClosedBox(*widget);
    ASSERT_FALSE(list.isNull());
    items->SetText(QStringLiteral("Beijing;999\r\nShanghai;888\r\n"));
    // The same item is chosen again after each change of the items, so that a difference between
    // pictures comes from the text and not from the selection.
    combo.ComboBoxCtl()->SetItemIndex(0);
    EXPECT_TRUE(OpenList(*widget) == list) << "the list shows the part before \";\"";
    EXPECT_TRUE(ClosedBox(*widget) == box) << "so does the closed box";
    items->SetText(QStringLiteral("Tianjin;010\r\nShanghai;021\r\n"));
    combo.ComboBoxCtl()->SetItemIndex(0);
    // Shows that the comparison can fail at all: a picture without any text would pass the
    // equality checks above.
    EXPECT_FALSE(OpenList(*widget) == list);
    EXPECT_FALSE(ClosedBox(*widget) == box);
    items->SetText(QStringLiteral("Beijing;010\r\nShanghai;021\r\n"));

    PickItem(*widget, 0);
    EXPECT_EQ(combo.ComboBoxCtl()->ItemIndex(), 0);
    EXPECT_EQ(combo.Text(), QStringLiteral("010"));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(combo.ComboBoxCtl()->ItemIndex(), -1) << "Delete clears the choice";
    EXPECT_EQ(combo.Text(), QString());
    PickItem(*widget, 1);
    EXPECT_EQ(combo.ComboBoxCtl()->ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("021"));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Backspace);
    EXPECT_EQ(combo.ComboBoxCtl()->ItemIndex(), -1) << "so does Backspace";

    // The drop-down list takes no typing and gives whole items; the plain
    // style takes what is typed.
    combo.SetStyle(TRMComboBoxStyle::rmcsDropDownList);
    combo.ComboBoxCtl()->SetItemIndex(0);
    widget->setFocus();
    // Neither item begins with x, y or z, so the keys select nothing else. The text is now the
    // full "Beijing;010", where the lookup style gave "010".
    QTest::keyClicks(widget, QStringLiteral("xyz"));
    EXPECT_EQ(combo.Text(), QStringLiteral("Beijing;010"));
    combo.SetStyle(TRMComboBoxStyle::rmcsDropDown);
    // A QComboBox has a line edit only while it is editable, and the next lines dereference it.
    ASSERT_NE(widget->lineEdit(), nullptr);
    widget->lineEdit()->clear();
    QTest::keyClicks(widget->lineEdit(), QStringLiteral("Tianjin;022"));
    EXPECT_EQ(combo.Text(), QStringLiteral("Tianjin;022"));
    // The form is declared after combo and so is destroyed first; the control is taken off it
    // before that happens.
    combo.ComboBoxCtl()->SetParent(nullptr);
}
