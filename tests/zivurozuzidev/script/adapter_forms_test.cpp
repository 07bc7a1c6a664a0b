/*
 * Runs short Pascal procedures against the dialog, form, screen and application adapters and
 * compares either what they assign to R or the error code and text they stop with. The fixture
 * wraps a body in a unit, calls its Main and turns an exception into a code and message, while a
 * scripted prompt service answers the boxes so that no test waits for a user. Assignments to R
 * reach the results list through the program's OnSetValue hook. The prompt service, the Terminated
 * flag and the application's components outlive a single test, so the fixture's destructor resets
 * them.
 */
#include "script_host.h"

#include "platform/runtime/process.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/adapter_forms.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;
using zztest::ScriptLibrary;

namespace {

// Answers every box as a user would and notes what it showed: message
// dialogs with their escape result, input queries with "typed".
class Answers : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType type, platform::TMsgDlgButtons buttons, int) override
    {
        // The type and the button set are stored as numbers, so a mtConfirmation box 'a' with Yes
        // and No is noted as "a|3|3".
        shown << QStringLiteral("%1|%2|%3").arg(msg).arg(int(type)).arg(buttons);
        // The answer depends on the buttons alone: for the set 3, Yes and No, the script gets 7,
        // the No result.
        return platform::MsgDlgEscapeResult(buttons);
    }
    bool InputQuery(const QString&, const QString& prompt, QString& value) override
    {
        // The old value is noted before it is overwritten; this is how a test sees that the
        // script's text went in as well as out.
        shown << prompt + QStringLiteral("|") + value;
        value = QStringLiteral("typed");
        return true;
    }
    // Reports success without showing anything, which makes Execute of a find or replace dialog
    // give True at once.
    bool ShowFindDialog(platform::TFindDialog&) override { return true; }
    void CloseFindDialog(platform::TFindDialog&) override {}
    QStringList shown;
};

// One table line: the three-argument form expects a value and leaves code at 0, the four-argument
// form expects an error and leaves result empty. RunRows chooses its check by code, so an error
// row must not use 0.
struct Row {
    Row(std::string name, std::string body, std::string result)
        : name(std::move(name)), body(std::move(body)), result(std::move(result))
    {
    }
    Row(std::string name, std::string body, int code, std::string message)
        : name(std::move(name)), body(std::move(body)), code(code), message(std::move(message))
    {
    }
    std::string name;
    std::string body;
    std::string result;
    int code = 0;
    std::string message;
};

// Scripts in unit U with the Forms and Dialogs units; R takes a result.
// Forms the scripts make with the application as owner go at the end.
class FormScripts : public ::testing::Test {
protected:
    FormScripts()
    {
        // Runs once for each test, so it has to stand being called repeatedly in one process.
        zsControlAdaptersStartup();
        auto service = std::make_unique<Answers>();
        // The raw pointer is taken before the move, because afterwards the platform owns the
        // object and service is null.
        answers = service.get();
        previous = platform::SetPromptService(std::move(service));
        program.OnSetValue = [this](IZsInterpreter*, const QString& name, const Variant& value,
                                    TZsInterpreterArgs& args, bool& done) {
            // Only a bare R is taken, not a member R of some object. Setting done marks the
            // assignment as handled; for other names it stays as it came in.
            if (args.Obj.IsEmpty() && name == QLatin1String("R")) {
                results << platform::VarToStr(value);
                done = true;
            }
        };
    }
    ~FormScripts() override
    {
        // Runs before the members are destroyed, so forms still hooked to script handlers go while
        // the program that holds those handlers exists.
        platform::Application().DestroyComponents();
        // The Terminate test leaves this flag set, and the next test would start with it.
        platform::SetTerminated(false);
        platform::SetPromptService(std::move(previous));
    }

    // Runs procedure Main of unit U: the declarations, then the body on
    // line 4 after the variables' line.
    std::pair<int, std::string> Run(const std::string& declarations, const std::string& body)
    {
        // Results belong to one run, so what an earlier row assigned cannot satisfy a later one.
        results.clear();
        program.Pas().SetText(QString::fromStdString(
            "unit U;\n" + declarations + "procedure Main;\nvar F: TForm; v: Variant; s: string; p: TPoint; n: Integer;\n"
            "begin " + body + "\nend;\nend."));
        try {
            program.CallFunction(QStringLiteral("Main"));
        } catch (const EZsInterpreterError& e) {
            // An interpreter error carries its own code and text; for other platform exceptions
            // both are read from the program's LastError instead.
            return {e.ErrCode(), e.Message().toStdString()};
        } catch (const platform::Exception&) {
            return {program.LastError().ErrCode(), program.LastError().Message().toStdString()};
        }
        return {0, std::string()};
    }

    void RunRows(const std::vector<Row>& rows)
    {
        // The rows share one program and one prompt service, so noted boxes and application-owned
        // forms pile up across the table. A failed row does not stop the rows after it.
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const auto [code, message] = Run("", r.body);
            EXPECT_EQ(code, r.code) << message;
            // The last assignment to R counts. If the script made none, the index is -1 and
            // value() yields an empty string instead of failing.
            if (r.code != 0)
                EXPECT_EQ(message, r.message);
            else
                EXPECT_EQ(results.value(results.size() - 1).toStdString(), r.result);
        }
    }

    // Declared ahead of program, hence built before it and destroyed after it.
    ScriptLibrary library;
    // Not owned; valid until the destructor puts the previous service back.
    Answers* answers = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    TZsInterpreterProgram program;
    QStringList results;
};

// Suits errors of the interpreter itself. Failures raised by the called library code come with
// code 6 and start with "External error" instead, so those rows spell out their text.
const std::string kLine4 = "Error in unit 'U' on line 4 : ";

// The common dialogs and boxes, with the edge cases of their unit.
TEST_F(FormScripts, DialogsAndBoxes)
{
    // Option sets are compared as bit masks: ofAllowMultiSelect is bit 6 and gives 64, while
    // frDown (1) and frWholeWord (2048) give 2049. Writing 511 to the colour options leaves 255,
    // the low eight bits. In the Position row p is a copy, so setting p.X to 99 leaves the
    // dialog's own X at 10.
    RunRows({
        {"buttons as an array and as a number are one set",
         "n := MessageDlg('a', mtConfirmation, [mbYes, mbNo], 0);\nn := MessageDlg('b', mtWarning, 3, 0);\n"
         "R := IntToStr(n);",
         "7"},
        {"colour options keep 8 bits",
         "v := TColorDialog.Create(nil);\nv.Options := 511;\nR := IntToStr(Integer(v.Options));", "255"},
        {"open options round trip",
         "v := TOpenDialog.Create(nil);\nv.Options := [ofAllowMultiSelect];\nR := IntToStr(Integer(v.Options));",
         "64"},
        {"InputQuery in and out",
         "s := 'start';\nv := 5;\ns := VarToStr(InputQuery('C', 'P', s)) + ' ' + s;\nInputQuery('C', 'Q', v);\n"
         "R := s + ' ' + v;",
         "True typed typed"},
        {"ShowMessageFmt with one integer", "ShowMessageFmt('n=%d', [5]);\nR := 'shown';", "shown"},
        {"two Position records",
         "v := TFindDialog.Create(nil);\nv.Left := 10;\np := v.Position;\np.X := 99;\n"
         "R := IntToStr(v.Position.X) + ' ' + IntToStr(p.X);",
         "10 99"},
        {"TCommonDialog has no constructor", "v := TCommonDialog.Create(nil);", 104,
         kLine4 + "Undeclared Identifier 'Create'"},
        {"Execute takes no argument", "v := TOpenDialog.Create(nil);\nv.Execute(1);", 181,
         "Error in unit 'U' on line 5 : Too many actual parameters"},
        {"find options keep 16 bits and the replace text",
         "v := TReplaceDialog.Create(nil);\nv.Options := [frDown, frWholeWord];\nv.ReplaceText := 'x';\n"
         "R := IntToStr(Integer(v.Options)) + v.ReplaceText + VarToStr(v.Execute);",
         "2049xTrue"},
        {"constants", "R := IntToStr(ofNoDereferenceLinks + fdApplyButton + frShowHelp + mrYesToAll + mbHelp);",
         "68"},
        {"a message dialog as a form", "v := CreateMessageDialog('Sure?', mtWarning, [mbOK]);\nR := v.ClassName;",
         "TForm"},
    });
    // The array [mbYes, mbNo] and the number 3 must both arrive as 3. These checks search the list
    // because it holds the boxes of all the rows above.
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("a|3|3")));
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("b|0|3")));
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("P|start")));
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("n=5|4|4")));
    // Without this the check for an empty list below would find the boxes of the table.
    answers->shown.clear();
    const auto [code, message] = Run("", "v := VarArrayCreate([0, 1, 0, 1], varVariant);\nShowMessageFmt('%d', v);");
    EXPECT_EQ(code, 6) << message;
    EXPECT_EQ(message, "External error in unit 'U' on line 5 : Sorry, for one-dimensional arrays only");
    EXPECT_TRUE(answers->shown.isEmpty());
}

// Forms, the screen and the application by script.
TEST_F(FormScripts, FormsScreenAndApplication)
{
    // A property without a writer is reported on assignment like an unknown name, with code 104,
    // although reading it may work, as the Terminate test does with Terminated. CreateForm leaves
    // the new form invisible and owned by the application.
    RunRows({
        {"CreateNew without owner",
         "F := TForm.CreateNew(nil);\nR := F.ClassName + ' ' + VarToStr(F.Owner = nil) + ' ' + IntToStr(F.ControlCount);",
         "TForm True 0"},
        {"CreateForm writes the variable",
         "Application.CreateForm(TForm, F);\nR := VarToStr(F.Visible) + ' ' + VarToStr(F.Owner = Application);",
         "False True"},
        {"KeysToShiftState(0)", "R := IntToStr(Integer(KeysToShiftState(0)));", "0"},
        {"the first forms",
         "F := TForm.CreateNew(nil);\nR := VarToStr(Screen.CustomForms(0) = Screen.Forms[0]) + ' ' + "
         "VarToStr(Screen.FormCount > 0) + ' ' + IntToStr(Screen.PixelsPerInch);",
         "True True 96"},
        {"a font is no control", "F := TForm.CreateNew(nil);\nF.FocusControl(TFont.Create);", 6,
         "External error in unit 'U' on line 5 : Invalid class typecast"},
        {"ScrollPos has no writer", "F := TForm.CreateNew(nil);\nF.VertScrollBar.ScrollPos := 1;", 104,
         "Error in unit 'U' on line 5 : Undeclared Identifier 'ScrollPos'"},
        {"Terminated has no writer", "Application.Terminated := True;", 104,
         kLine4 + "Undeclared Identifier 'Terminated'"},
        {"scroll bars",
         "F := TForm.CreateNew(nil);\nF.VertScrollBar.Range := 300;\nF.VertScrollBar.Position := 50;\n"
         "R := IntToStr(F.VertScrollBar.Position) + ' ' + IntToStr(F.VertScrollBar.Kind);",
         "50 1"},
        {"the screen's defaults", "R := '[' + Screen.DefaultIme + ']' + IntToStr(Screen.DefaultKbLayout);", "[]0"},
        {"help answers false",
         "R := VarToStr(Application.HelpContext(3)) + VarToStr(Application.HelpJump('x'));", "FalseFalse"},
        {"a form's parent form", "F := TForm.CreateNew(nil);\nR := VarToStr(GetParentForm(F) = F);", "True"},
    });
}

// Close handlers keep a form open or free it; the script's variable then
// names no live object. An action outside the enumeration stops the close.
TEST_F(FormScripts, CloseHandlersKeepOrFreeTheForm)
{
    // The text is set once instead of through Run, because Kept must keep its form between the
    // separate CallFunction calls. Keep has to come first: its result is read as entry 0.
    program.Pas().SetText(QStringLiteral(
        "unit U;\nvar Kept: TForm;\n"
        "procedure Query(Sender: TObject; var CanClose: Boolean);\nbegin\n  CanClose := False;\nend;\n"
        "procedure Closing(Sender: TObject; var Action: Integer);\nbegin\n  Action := caFree;\nend;\n"
        "procedure Wrong(Sender: TObject; var Action: Integer);\nbegin\n  Action := 9;\nend;\n"
        "procedure Keep;\nbegin\n  Kept := TForm.CreateNew(nil);\n  Kept.OnCloseQuery := Query;\n  Kept.Show;\n"
        "  Kept.Close;\n  R := VarToStr(Kept.Visible);\nend;\n"
        "procedure Free;\nbegin\n  Application.CreateForm(TForm, Kept);\n  Kept.OnClose := Closing;\n  Kept.Show;\n"
        "  Kept.Close;\nend;\n"
        "procedure Stop;\nbegin\n  Application.CreateForm(TForm, Kept);\n  Kept.OnClose := Wrong;\n  Kept.Show;\n"
        "  Kept.Close;\nend;\n"
        "procedure Use;\nbegin\n  R := Kept.Caption;\nend;\nend."));
    program.CallFunction(QStringLiteral("Keep"));
    EXPECT_EQ(results.value(0), QStringLiteral("True"));
    program.CallFunction(QStringLiteral("Free"));
    // Lets the event loop run, so that a form whose deletion is deferred is gone before Use reads
    // it.
    QTest::qWait(20);
    try {
        program.CallFunction(QStringLiteral("Use"));
        // Reached only if Use returned normally; the test needs the exception, not merely the
        // absence of a crash.
        ADD_FAILURE() << "a freed form was used";
    } catch (const platform::Exception&) {
        EXPECT_NE(program.LastError().Message().indexOf(QStringLiteral("names no live object")), -1)
            << program.LastError().Message().toStdString();
    }
    try {
        program.CallFunction(QStringLiteral("Stop"));
        ADD_FAILURE() << "an action out of range was taken";
    } catch (const platform::Exception&) {
        EXPECT_TRUE(program.LastError().Message().endsWith(QStringLiteral("Range check error")))
            << program.LastError().Message().toStdString();
    }
    // Drops the entry Keep left, so the list must hold exactly the one that Use adds. Kept names a
    // live form again, the one Stop created before its close failed.
    results.clear();
    program.CallFunction(QStringLiteral("Use"));
    EXPECT_EQ(results, QStringList{QString()});
    // The form made last sits at the end of the application's component list, so this is the one
    // from Stop.
    auto* stopped = dynamic_cast<platform::TForm*>(platform::Application().Components(
        platform::Application().ComponentCount() - 1));
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->Visible());
}

// Handles, a second main loop and forged window lists are refused.
TEST_F(FormScripts, HandlesLoopsAndForgedListsAreRefused)
{
    // Reads and writes are listed separately because both must be refused. The name expected is
    // that of the class declaring the member: Handle of a TOpenDialog is reported as
    // TCommonDialog.Handle.
    const char* const refused[][2] = {
        {"R := TOpenDialog.Create(nil).Handle", "TCommonDialog.Handle"},
        {"TOpenDialog.Create(nil).Handle := 1", "TCommonDialog.Handle"},
        {"R := Application.Handle", "TApplication.Handle"},
        {"Application.Handle := 1", "TApplication.Handle"},
        {"R := Application.DialogHandle", "TApplication.DialogHandle"},
        {"Application.DialogHandle := 1", "TApplication.DialogHandle"},
        {"R := Screen.Cursors(1)", "TScreen.Cursors"},
        {"Screen.Cursors[1] := 0", "TScreen.Cursors"},
        {"R := Screen.Imes", "TScreen.Imes"},
        {"Application.Run", "TApplication.Run"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r[0]);
        const auto [code, message] = Run("", std::string(r[0]) + ";");
        EXPECT_EQ(code, 2);
        EXPECT_EQ(message, kLine4 + "Internal interpreter error: " + r[1] + "not implemented");
    }
    RunRows({
        {"CreateForm of a font class", "Application.CreateForm(TFont, F);", 6,
         "External error in unit 'U' on line 4 : Invalid class typecast"},
        {"a forged window list", "EnableTaskWindows(12345);", 6,
         "External error in unit 'U' on line 4 : Invalid pointer operation"},
        {"a window list given back twice",
         "v := DisableTaskWindows(0);\nEnableTaskWindows(v);\nEnableTaskWindows(v);", 6,
         "External error in unit 'U' on line 6 : Invalid pointer operation"},
    });
    // A list no script gave back is given back at shut-down.
    platform::TForm other(nullptr);
    // The form must be showing before the script runs, or there would be no window for
    // DisableTaskWindows to disable.
    other.Show();
    ASSERT_EQ(Run("", "v := DisableTaskWindows(0);").first, 0);
    EXPECT_FALSE(other.Widget()->isEnabled());
    ZsReleaseTaskWindows();
    EXPECT_TRUE(other.Widget()->isEnabled());
}

// Terminate sets the flag and leaves every loop running; the program ends
// by its main window, later.
TEST_F(FormScripts, TerminateNeverEndsALoop)
{
    // Reading the flag in the same script shows that the statement after Terminate still runs.
    ASSERT_EQ(Run("", "Application.Terminate;\nR := VarToStr(Application.Terminated);").first, 0);
    EXPECT_EQ(results.value(0), QStringLiteral("True"));
    EXPECT_TRUE(platform::Terminated());
    // Handles events already posted while this test's fixture is still in place.
    QTest::qWait(20);
}

} // namespace
