/*
 * Checks the dialog controls of a report template from three sides: the defaults and palette entry
 * of a new control, the Qt widget behind a control read from template XML, and the control as a
 * script sees it. Most tests call Load, which wraps control elements and a script into a one-page
 * report, then Find to get a control by name and type. Tests with scripts call PrepareScript
 * before they type into a widget or call Execute. The palette, class registry and script languages
 * are shared by the whole suite, so a test that shuts them down has to start them again.
 */
#include "expect_raises.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/std_controls.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// The test framework makes a new instance for each test, so each starts with an empty report,
// while the start-up below runs once for the suite.
class DialogControls : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Languages and binding modules are set up before the model, and the model before the
        // engine. The engine's controls are listed in a palette that the model owns.
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
    }
    static void TearDownTestSuite()
    {
        // The reverse of the start-up order: the engine goes first, while the model it builds on
        // is still there.
        frxEngineShutdown();
        frxModelShutdown();
    }

    // Loads a template whose dialog page holds the given controls, with the
    // script given (PascalScript).
    void Load(const QString& controls, const QString& script = QStringLiteral("begin end."))
    {
        // The controls go in as raw XML and must be well formed; only the script is escaped.
        QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<TfrxReport ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\">"
                           "<TfrxDialogPage Name=\"DialogPage1\" Width=\"300\" Height=\"200\">%2</TfrxDialogPage>"
                           "</TfrxReport>");
        // The order matters: the script is escaped first and its line breaks become character
        // references afterwards. The other way round, the ampersand of &#13; would be escaped too.
        // A raw line break inside an attribute would be read as a space, which joins script lines
        // and breaks a language that ends statements at the line end. Both values are passed in
        // one arg call, so a percent sign with a digit in the script is not taken for a
        // placeholder.
        xml = xml.arg(script.toHtmlEscaped().replace(u'\n', QStringLiteral("&#13;&#10;")), controls);
        platform::TMemoryStream stream(xml.toUtf8());
        // Tests call Load repeatedly on this one report with the same control names, so a pointer
        // from Find must be fetched again after each call.
        report.LoadFromStream(stream);
    }

    // Null means either that no object has this name or that the object is of another type.
    template <class T>
    T* Find(const char* name)
    {
        return dynamic_cast<T*>(report.FindObject(QString::fromLatin1(name)));
    }

    TfrxReport report{nullptr};
};

// Creates each control through its class info, without a template, and compares it with the
// palette entry and the class registry.
TEST_F(DialogControls, NewControlsHaveTheirSizeNameAndPaletteImage)
{
    const struct {
        // Kept by reference because the last check of the loop compares addresses: looking the
        // class up by name must give this very object, not an equal one.
        const platform::TClassInfo& info;
        double width;
        double height;
        const char* baseName;
        int image;
    } cases[] = {
        {TfrxEditControl::StaticClassInfo(), 121, 21, "Edit", 13},
        {TfrxMemoControl::StaticClassInfo(), 185, 89, "Memo", 14},
        {TfrxButtonControl::StaticClassInfo(), 75, 25, "Button", 15},
        {TfrxCheckBoxControl::StaticClassInfo(), 97, 17, "CheckBox", 16},
        {TfrxRadioButtonControl::StaticClassInfo(), 113, 17, "RadioButton", 17},
        {TfrxListBoxControl::StaticClassInfo(), 121, 97, "ListBox", 18},
        {TfrxComboBoxControl::StaticClassInfo(), 145, 21, "ComboBox", 19},
        {TfrxPanelControl::StaticClassInfo(), 185, 41, "Panel", 44},
        {TfrxGroupBoxControl::StaticClassInfo(), 185, 105, "GroupBox", 43},
        {TfrxDateEditControl::StaticClassInfo(), 145, 21, "DateEdit", 20},
        {TfrxImageControl::StaticClassInfo(), 100, 100, "Image", 3},
        {TfrxBevelControl::StaticClassInfo(), 50, 50, "Bevel", 33},
        {TfrxBitBtnControl::StaticClassInfo(), 75, 25, "BitBtn", 45},
        {TfrxSpeedButtonControl::StaticClassInfo(), 22, 22, "SpeedButton", 46},
        {TfrxMaskEditControl::StaticClassInfo(), 121, 21, "MaskEdit", 47},
        {TfrxCheckListBoxControl::StaticClassInfo(), 121, 97, "CheckListBox", 48},
    };
    auto* page = new TfrxDialogPage(&report);
    for (const auto& c : cases) {
        const QString name = c.info.ClassName();
        // Created without an owner, so the unique_ptr alone deletes it, also when an assertion
        // leaves the test early.
        std::unique_ptr<platform::TComponent> made(c.info.CreateComponent(nullptr));
        auto* control = dynamic_cast<TfrxDialogControl*>(made.get());
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->Width(), c.width) << name.toStdString();
        EXPECT_EQ(control->Height(), c.height) << name.toStdString();
        // The control is put on the page for the naming, which needs a place where names can be
        // taken.
        control->SetParent(page);
        control->CreateUniqueName();
        // Numbering starts at 1 for a base name not yet in use, so the first edit is called Edit1.
        // The base name is the class name without Tfrx and Control.
        EXPECT_EQ(control->Name(), QString::fromLatin1(c.baseName) + u'1') << name.toStdString();
        // Taken off the page before the unique_ptr deletes it, so the page keeps no pointer to it
        // and the next control is again named against an empty page.
        control->SetParent(nullptr);
        const TfrxObjectItem* item = frxObjectCollection().FindClassItem(c.info);
        ASSERT_NE(item, nullptr) << name.toStdString();
        EXPECT_EQ(item->ButtonImageIndex, c.image) << name.toStdString();
        EXPECT_EQ(item->Category, ctDialog) << name.toStdString();
        EXPECT_EQ(platform::GetClass(name), &c.info) << name.toStdString();
    }
    // The label has no row in the table; here it only has to be present in the palette.
    EXPECT_NE(frxObjectCollection().FindClassItem(TfrxLabelControl::StaticClassInfo()), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfrxDialogControls")), nullptr);
}

// The model's shut-down frees the palette; the next start-up lists the
// controls again.
TEST_F(DialogControls, AStartUpAfterAShutDownListsThemAgain)
{
    // Engine before model, as in the suite's tear-down.
    frxEngineShutdown();
    frxModelShutdown();
    // The entry has to be gone at this point. Otherwise the checks below could pass on an entry
    // left from the first start-up.
    ASSERT_EQ(frxObjectCollection().FindClassItem(TfrxEditControl::StaticClassInfo()), nullptr);
    // Besides being the subject of the test, this gives the later tests of the suite a running
    // model and engine again.
    frxModelStartup();
    frxEngineStartup();
    const TfrxObjectItem* item = frxObjectCollection().FindClassItem(TfrxEditControl::StaticClassInfo());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ButtonImageIndex, 13);
}

// Loads one control per case, named C each time, and reads the result from the Qt widget rather
// than from the control's own property. This shows that the value got through to what the user
// sees.
TEST_F(DialogControls, TemplateValuesReachTheControlsWidgets)
{
    const struct {
        const char* name;
        const char* element;
        // Turns the state of the widget into text, so that all cases compare as strings: a bool
        // becomes 1 or 0 and an enum its number, for instance 1 for a partially checked box. The
        // casts inside are static, so the lambda must match the widget class that the element's
        // control makes.
        std::function<QString(QWidget*)> shown;
        const char* expected;
    } cases[] = {
        {"edit text", "<TfrxEditControl Name=\"C\" Text=\"abc\"/>",
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }, "abc"},
        {"password", "<TfrxEditControl Name=\"C\" PasswordChar=\"42\"/>",
         [](QWidget* w) { return QString::number(static_cast<QLineEdit*>(w)->echoMode() == QLineEdit::Password); },
         "1"},
        {"read-only and length", "<TfrxEditControl Name=\"C\" ReadOnly=\"True\" MaxLength=\"3\"/>",
         [](QWidget* w) {
             auto* e = static_cast<QLineEdit*>(w);
             // The bool is formatted as a number, so a read-only edit of at most three characters
             // gives "1 3".
             return QStringLiteral("%1 %2").arg(e->isReadOnly()).arg(e->maxLength());
         },
         "1 3"},
        {"memo lines", "<TfrxMemoControl Name=\"C\" Lines.Text=\"one&#13;&#10;two\"/>",
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }, "one\ntwo"},
        {"button caption", "<TfrxButtonControl Name=\"C\" Caption=\"Go\"/>",
         [](QWidget* w) { return static_cast<QPushButton*>(w)->text(); }, "Go"},
        {"grayed check box", "<TfrxCheckBoxControl Name=\"C\" AllowGrayed=\"True\" State=\"cbGrayed\"/>",
         [](QWidget* w) { return QString::number(static_cast<QCheckBox*>(w)->checkState()); }, "1"},
        {"checked radio button", "<TfrxRadioButtonControl Name=\"C\" Checked=\"True\"/>",
         [](QWidget* w) { return QString::number(static_cast<QRadioButton*>(w)->isChecked()); }, "1"},
        {"combo items and index", "<TfrxComboBoxControl Name=\"C\" Items.Text=\"x&#13;&#10;y\" ItemIndex=\"1\"/>",
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }, "y"},
        {"drop-down list", "<TfrxComboBoxControl Name=\"C\" Style=\"csDropDownList\"/>",
         [](QWidget* w) { return QString::number(static_cast<QComboBox*>(w)->isEditable()); }, "0"},
        {"list items", "<TfrxListBoxControl Name=\"C\" Items.Text=\"a&#13;&#10;b&#13;&#10;c\"/>",
         [](QWidget* w) { return QString::number(static_cast<QListWidget*>(w)->count()); }, "3"},
        {"check-list items", "<TfrxCheckListBoxControl Name=\"C\" Items.Text=\"a&#13;&#10;b\" Sorted=\"True\"/>",
         [](QWidget* w) { return static_cast<QListWidget*>(w)->item(0)->text(); }, "a"},
        {"date", "<TfrxDateEditControl Name=\"C\" Date=\"45000\"/>",
         [](QWidget* w) { return static_cast<QDateTimeEdit*>(w)->date().toString(Qt::ISODate); }, "2023-03-15"},
        {"standard bit button", "<TfrxBitBtnControl Name=\"C\" Kind=\"bkOK\"/>",
         [](QWidget* w) { return QString::number(!static_cast<QPushButton*>(w)->text().isEmpty()); }, "1"},
        {"speed button down", "<TfrxSpeedButtonControl Name=\"C\" AllowAllUp=\"True\" Down=\"True\"/>",
         [](QWidget* w) { return QString::number(static_cast<QToolButton*>(w)->isChecked()); }, "1"},
        {"edit mask", "<TfrxMaskEditControl Name=\"C\" EditMask=\"00/00;1;_\"/>",
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->inputMask(); }, "99/99;_"},
        {"week numbers", "<TfrxDateEditControl Name=\"C\" WeekNumbers=\"True\"/>",
         [](QWidget* w) {
             // Qt returns a calendar widget only when the calendar pop-up is switched on. Format 1
             // is ISOWeekNumbers; 0 would mean no week column.
             return QString::number(static_cast<QDateTimeEdit*>(w)->calendarWidget()->verticalHeaderFormat());
         },
         "1"},
        {"label caption", "<TfrxLabelControl Name=\"C\" Caption=\"Name:\"/>",
         [](QWidget* w) { return static_cast<QLabel*>(w)->text(); }, "Name:"},
    };
    for (const auto& c : cases) {
        Load(QString::fromLatin1(c.element));
        auto* control = Find<TfrxDialogControl>("C");
        ASSERT_NE(control, nullptr) << c.name;
        QWidget* widget = control->Control()->Widget();
        ASSERT_NE(widget, nullptr) << c.name;
        // The widget carries the control's name, which lets code find it with findChild on the
        // window.
        EXPECT_EQ(widget->objectName(), QStringLiteral("C")) << c.name;
        EXPECT_EQ(c.shown(widget), QString::fromUtf8(c.expected)) << c.name;
    }
}

// The elements set nothing but a name, so each value read below is a default of the class.
TEST_F(DialogControls, OwnDefaultsOfCheckBoxPanelAndButtons)
{
    Load(QStringLiteral("<TfrxCheckBoxControl Name=\"Check\"/><TfrxPanelControl Name=\"Panel\"/>"
                        "<TfrxBitBtnControl Name=\"Bit\"/><TfrxSpeedButtonControl Name=\"Speed\"/>"));
    auto* check = Find<TfrxCheckBoxControl>("Check");
    auto* panel = Find<TfrxPanelControl>("Panel");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(panel, nullptr);
    // Reads a property by its name through the class info, as an ordinal: an enum gives its
    // position and an integer its value. The result of FindProperty is used at once, so the name
    // must be one the control's class has.
    const auto ord = [](TfrxDialogControl* c, const char* prop) {
        return c->ClassInfo().FindProperty(QString::fromLatin1(prop))->GetOrd(*c);
    };
    EXPECT_EQ(ord(check, "Alignment"), platform::taRightJustify);
    EXPECT_EQ(ord(panel, "Alignment"), platform::taCenter);
    EXPECT_EQ(ord(panel, "BevelOuter"), platform::bvRaised);
    EXPECT_EQ(ord(panel, "BevelInner"), platform::bvNone);
    EXPECT_EQ(ord(panel, "BevelWidth"), 1);
    // Both buttons are handled through their common base, since the properties are looked up by
    // name and not through members of the two classes.
    for (const char* name : {"Bit", "Speed"}) {
        auto* button = Find<TfrxDialogControl>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(ord(button, "Margin"), -1) << name;
        EXPECT_EQ(ord(button, "Spacing"), 4) << name;
    }
    EXPECT_EQ(ord(Find<TfrxDialogControl>("Bit"), "NumGlyphs"), 1);
    // Defaults are not written, so a saved template holds only what was set.
    platform::TMemoryStream saved;
    report.SaveToStream(saved);
    // A plain search of the whole text is enough, because none of the four control names contains
    // a property name searched for.
    const QString xml = QString::fromUtf8(saved.Bytes());
    EXPECT_FALSE(xml.contains(QStringLiteral("BevelOuter"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("Spacing"))) << xml.toStdString();
}

// The two labels share a caption and differ in AutoSize: one has it switched off, the other leaves
// it at its default.
TEST_F(DialogControls, LabelWithoutAutoSizeKeepsItsDesignedSize)
{
    Load(
        QStringLiteral("<TfrxLabelControl Name=\"Fixed\" AutoSize=\"False\" Width=\"80.6\" Height=\"30.2\" "
                       "Caption=\"A rather long caption\"/>"
                       "<TfrxLabelControl Name=\"Auto\" Width=\"5\" Height=\"5\" Caption=\"A rather long caption\"/>"));
    auto* fixed = Find<TfrxLabelControl>("Fixed");
    auto* automatic = Find<TfrxLabelControl>("Auto");
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(automatic, nullptr);
    fixed->BeforeStartReport();
    // Fractional sizes are rounded to whole pixels for the label: 80.6 becomes 81 and 30.2 becomes
    // 30.
    EXPECT_EQ(fixed->Label()->Width(), 81);
    EXPECT_EQ(fixed->Label()->Height(), 30);
    // Draw needs a real canvas; the pixels it leaves there are not looked at.
    platform::TBitmap bitmap;
    bitmap.SetSize(300, 100);
    automatic->Draw(bitmap.Canvas(), 1, 1, 0, 0);
    // The exact width depends on the font of the machine, so the test asks only that the label has
    // grown past its designed 5 and that the report object and its label agree.
    EXPECT_GT(automatic->Width(), 5);
    EXPECT_EQ(automatic->Width(), automatic->Label()->Width());
    EXPECT_EQ(automatic->Height(), automatic->Label()->Height());
}

// A mask has three parts: the pattern, a 1 or 0 for keeping or dropping the literal characters in
// Text, and the character shown for a blank. The first two cases differ only in the middle part,
// so the same ten digits read as (555) 123-4567 or as 5551234567. A place left open reads as a
// space: 123 under 00/00 gives "12/3 ". The > sign turns letters to upper case, so ab123 becomes
// AB123.
TEST_F(DialogControls, TypedTextReadsByTheEditMask)
{
    const struct {
        const char* mask;
        const char* typed;
        const char* text;
    } cases[] = {
        {"!(999) 000-0000;1;_", "5551234567", "(555) 123-4567"},
        {"!(999) 000-0000;0;_", "5551234567", "5551234567"},
        {"00/00/0000;1;_", "31122024", "31/12/2024"},
        {"00/00;1;_", "123", "12/3 "},
        {">LL-000;0;_", "ab123", "AB123"},
        {"", "free text", "free text"},
    };
    for (const auto& c : cases) {
        // The mask is escaped because it goes into an XML attribute, and one of them contains a >
        // sign.
        Load(QStringLiteral("<TfrxMaskEditControl Name=\"M\" EditMask=\"%1\"/>")
                 .arg(QString::fromLatin1(c.mask).toHtmlEscaped()));
        auto* mask = Find<TfrxMaskEditControl>("M");
        ASSERT_NE(mask, nullptr) << c.mask;
        auto* line = static_cast<QLineEdit*>(mask->Control()->Widget());
        line->window()->show();
        line->setFocus();
        line->setText(QString());
        // In a masked line edit, typing starts at the caret, so it is set to the first place;
        // otherwise the first digits could land further right or be dropped.
        line->setCursorPosition(0);
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        // Reads the control's Text property and not the text of the widget, since it is the
        // property that has to follow the 0 or 1 of the mask.
        EXPECT_EQ(mask->ClassInfo().FindProperty(QStringLiteral("Text"))->GetStr(*mask), QString::fromLatin1(c.text))
            << c.mask;
        line->window()->hide();
    }
}

// The handler appends the edit's current text to Log at each change, so Log records both how often
// the event ran and what it saw. Log has no OnChange of its own, so writing to it starts no
// further event.
TEST_F(DialogControls, TypingRunsOnChangeOncePerChangeAlsoOutsideARun)
{
    Load(QStringLiteral("<TfrxEditControl Name=\"Edit1\" Text=\"\" OnChange=\"Edit1Change\"/>"
                        "<TfrxMemoControl Name=\"Log\"/>"),
         QStringLiteral("procedure Edit1Change(Sender: TfrxComponent);\n"
                        "begin\n  Log.Lines.Add(TfrxEditControl(Sender).Text);\nend;\n\nbegin\nend."));
    // The script is only prepared, never executed, and no report is built; that must be enough for
    // the event to find its procedure.
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
    auto* edit = Find<TfrxEditControl>("Edit1");
    auto* log = Find<TfrxMemoControl>("Log");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(log, nullptr);
    QWidget* line = edit->Control()->Widget();
    line->window()->show();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("ab"));
    QTest::keyClick(line, Qt::Key_Backspace);
    line->window()->hide();
    // GetObject hands back an untyped or general object pointer, so the cast has to match the type
    // of the Lines property.
    auto* lines =
        static_cast<platform::TStrings*>(log->ClassInfo().FindProperty(QStringLiteral("Lines"))->GetObject(*log));
    // Typing a, then b, then Backspace makes three changes: a, ab and a. An event that ran twice
    // would leave an extra line. Each line ends in CR LF, the last one too.
    EXPECT_EQ(lines->Text(), QStringLiteral("a\r\nab\r\na\r\n"));
}

// Each case does one kind of input and then counts the lines that the handler wrote to Log, one
// per run.
TEST_F(DialogControls, EveryKindOfChangeRunsOnChange)
{
    const struct {
        const char* name;
        const char* element;
        std::function<void(QWidget*)> act;
        // Two typed characters count as two changes and one arrow key as one. The last case
        // expects 0 although the script does contain Changed, because its element names no
        // OnChange.
        int changes;
    } cases[] = {
        {"memo", "<TfrxMemoControl Name=\"C\" OnChange=\"Changed\"/>",
         [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("ab")); }, 2},
        {"masked edit", "<TfrxMaskEditControl Name=\"C\" EditMask=\"00;0;_\" OnChange=\"Changed\"/>",
         [](QWidget* w) {
             // The caret goes to the first blank, so that both digits fit the two places of the
             // mask and each makes a change.
             static_cast<QLineEdit*>(w)->setCursorPosition(0);
             QTest::keyClicks(w, QStringLiteral("12"));
         },
         2},
        {"combo box item",
         "<TfrxComboBoxControl Name=\"C\" Style=\"csDropDownList\" Items.Text=\"x&#13;&#10;y\" "
         "OnChange=\"Changed\"/>",
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }, 1},
        {"date edit", "<TfrxDateEditControl Name=\"C\" Date=\"45000\" OnChange=\"Changed\"/>",
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }, 1},
        {"no procedure", "<TfrxEditControl Name=\"C\"/>", [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("ab")); },
         0},
    };
    for (const auto& c : cases) {
        // Log stands next to the tested control without an OnChange, so its own new lines are not
        // counted.
        Load(QString::fromLatin1(c.element) + QStringLiteral("<TfrxMemoControl Name=\"Log\"/>"),
             QStringLiteral("procedure Changed(Sender: TfrxComponent);\n"
                            "begin\n  Log.Lines.Add(Sender.Name);\nend;\n\nbegin\nend."));
        ASSERT_TRUE(report.PrepareScript()) << c.name << ": " << report.Errors().join(u'\n').toStdString();
        QWidget* widget = Find<TfrxDialogControl>("C")->Control()->Widget();
        widget->window()->show();
        widget->setFocus();
        c.act(widget);
        widget->window()->hide();
        auto* log = Find<TfrxMemoControl>("Log");
        // Counts lines in the memo's platform control, where the script's Lines.Add ends up.
        EXPECT_EQ(static_cast<platform::TMemo*>(log->Control())->Lines()->Count(), c.changes) << c.name;
    }
}

// The language name is handed to SetScriptLanguage and must fit the syntax of the script beside
// it.
struct ScriptCase {
    const char* language;
    const char* script;
};

// Each selects the second line of the list, grays the second item of the
// check-list box and writes what it reads of the check-list box into Memo1.
const ScriptCase kControlScripts[] = {
    {"PascalScript", "begin\n  ListBox1.ItemIndex := 1;\n  CheckListBox1.State[1] := cbGrayed;\n"
                     "  Memo1.Lines.Add(IntToStr(CheckListBox1.ItemIndex) + ' ' + IntToStr(CheckListBox1.State[1]));\n"
                     "end."},
    {"C++Script", "{\n  ListBox1.ItemIndex = 1;\n  CheckListBox1.State[1] = cbGrayed;\n"
                  "  Memo1.Lines.Add(IntToStr(CheckListBox1.ItemIndex) + \" \" + IntToStr(CheckListBox1.State[1]));\n}"},
    {"BasicScript", "ListBox1.ItemIndex = 1\nCheckListBox1.State[1] = cbGrayed\n"
                    "Memo1.Lines.Add(IntToStr(CheckListBox1.ItemIndex) + \" \" + IntToStr(CheckListBox1.State[1]))\n"},
    {"JScript", "ListBox1.ItemIndex = 1;\nCheckListBox1.State[1] = cbGrayed;\n"
                "Memo1.Lines.Add(IntToStr(CheckListBox1.ItemIndex) + \" \" + IntToStr(CheckListBox1.State[1]));\n"},
};

// Runs the same three steps in each language, to show that list members, an indexed property and
// the constant cbGrayed can be reached from all of them.
TEST_F(DialogControls, ScriptsReachTheListsMembersInEveryLanguage)
{
    for (const ScriptCase& c : kControlScripts) {
        Load(QStringLiteral("<TfrxListBoxControl Name=\"ListBox1\" Items.Text=\"a&#13;&#10;b\"/>"
                            "<TfrxCheckListBoxControl Name=\"CheckListBox1\" AllowGrayed=\"True\" "
                            "Items.Text=\"a&#13;&#10;b&#13;&#10;c\"/><TfrxMemoControl Name=\"Memo1\"/>"),
             QString::fromLatin1(c.script));
        // Load writes PascalScript into the template, so the language is changed after loading and
        // before PrepareScript compiles the text.
        report.SetScriptLanguage(QString::fromLatin1(c.language));
        ASSERT_TRUE(report.PrepareScript()) << c.language << ": " << report.Errors().join(u'\n').toStdString();
        // Runs the main body of the script alone, without building a report.
        report.Script().Execute();
        auto* list = Find<TfrxListBoxControl>("ListBox1");
        auto* checks = Find<TfrxCheckListBoxControl>("CheckListBox1");
        auto* memo = Find<TfrxMemoControl>("Memo1");
        EXPECT_EQ(list->ListBox()->ItemIndex(), 1) << c.language;
        EXPECT_EQ(checks->CheckListBox()->State(1), platform::cbGrayed) << c.language;
        // The script selects a line in ListBox1 only, so the check-list box still has no selection
        // and its ItemIndex is -1. The 2 is the number of cbGrayed, read back from item 1, the
        // second one.
        EXPECT_EQ(static_cast<platform::TMemo*>(memo->Control())->Lines()->Text(), QStringLiteral("-1 2\r\n"))
            << c.language;
    }
}

// The list holds one item, so 0 is its only valid index and 5 lies outside.
TEST_F(DialogControls, AnUnknownItemIsAScriptErrorNotACrash)
{
    Load(QStringLiteral("<TfrxCheckListBoxControl Name=\"CheckListBox1\" Items.Text=\"a\"/>"),
         QStringLiteral("begin\n  CheckListBox1.Checked[5] := True;\nend."));
    // Preparing has to succeed: the index is checked when the statement runs, not when the script
    // is compiled.
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
    // The list's own exception has to come out of Execute with its type kept and the index in its
    // message.
    testsupport::ExpectRaises<platform::EListError>([this] { report.Script().Execute(); },
                                                    QStringLiteral("List index out of bounds (5)"));
}

} // namespace
