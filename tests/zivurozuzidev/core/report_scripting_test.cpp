/*
 * Runs small scripts inside a report and checks what they can read, change and leave behind, from
 * single statements to whole builds. ScriptLibrary starts the library units and must be made
 * before a report and outlive it, so every test declares it first. ScriptReport sets up a small
 * report, wraps script lines into a unit, loads the engine and gives the outcome as text. The
 * first test walks a table of such scripts; the later ones look at unit files, error messages,
 * expressions and the compile check, then bind procedures to object events and compare the
 * prepared pages and the saved definition.
 */
#include "platform/runtime/file_utils.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/core_startup.h"
#include "platform/data/dataset.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/scripting/report_scripting.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_values.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include "prepared_dump.h"
#include "zz_report_fixture.h"
#include "view_fixture.h"
#include "zz_null_designer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// What a report's script reaches through the report: its objects, pages,
// built-in values, variables, data functions, built-in functions and
// settable names, units from the unit folder, the text of script errors,
// script functions called from expressions, and object events bound by
// name.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// The library units and the model core, for the lifetime of a test.
class ScriptLibrary {
public:
    ScriptLibrary()
    {
        zsLibraryAdaptersStartup();
        RMCoreStartup();
    }
    // The unit folder and the template folder are not part of a report, so they are put back here.
    // Otherwise the next test would look for units or files in a temporary folder that has since
    // been removed.
    ~ScriptLibrary()
    {
        RMSetExtendFormPath(platform::ExeFolder());
        ZsSetTemplateFolder(QString());
        zsLibraryAdaptersShutdown();
    }
    // A copy would shut the library units down twice.
    ScriptLibrary(const ScriptLibrary&) = delete;
    ScriptLibrary& operator=(const ScriptLibrary&) = delete;
};

// A report on a window with a dataset of customers (alias C), dictionary
// variables bound to its two fields and one holding a number, a report page
// with a master-data band and the memo Memo1, and a dialog page.
class ScriptReport {
public:
    ScriptReport()
    {
        // One customer only: the name is "Wang" and the phone is null.
        customers = zztest::MakeRowsDataset(window.get(), QStringLiteral("Customers"), QStringLiteral("C"),
                                            {{{"name", Variant(QStringLiteral("Wang"))}, {"phone", Variant::Null()}}},
                                            {QStringLiteral("name"), QStringLiteral("phone")});
        // Answers the null question by field name, ignoring case, so the phone is null and the
        // name is not. The FieldIsNull row of the table rests on this.
        customers->OnGetFieldIsNull = [](const QString& field, bool& flag) {
            flag = field.compare(QLatin1String("phone"), Qt::CaseInsensitive) == 0;
        };
        // Places the dataset on its row, so that expressions over C find a current record.
        customers->First();
        TRMVariables& variables = *report->Dictionary()->Variables();
        // The stored value is the text of an expression, not the customer's name. A script reading
        // CustName gets C."name" itself, whereas GetValue('CustName') evaluates it and gives Wang.
        variables.SetVariable(QStringLiteral("CustName"), Variant(QStringLiteral("C.\"name\"")));
        variables.SetVariable(QStringLiteral("CustPhone"), Variant(QStringLiteral("C.\"phone\"")));
        variables.SetVariable(QStringLiteral("Total"), Variant(5));
        // Paper 9 at 2100 by 2970 tenths of a millimetre is A4 upright; the table reads this 9
        // back as Page1.PageSize.
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("MasterData1"));
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        memo->Memo()->SetText(QStringLiteral("hello"));
        dialog = report->Pages().Add(std::make_unique<TRMDialogPage>(report));
        dialog->SetName(QStringLiteral("Dialog1"));
    }

    // The script's lines as a unit "Report": the declarations, then the
    // script function Test with the body.
    void SetScript(const QString& declarations, const QString& body = QString())
    {
        platform::TStringList lines;
        // A null body, the default, leaves the function Test out; a string that is empty but not
        // null would still write an empty Test. The names "Report" and "Test" are fixed, since
        // events are looked up in the unit "Report" and Run calls "Test".
        lines.SetText(QStringLiteral("unit Report;\n") + declarations
                      + (body.isNull()
                             ? QString()
                             : QStringLiteral("\nfunction Test: Variant;\nbegin\n") + body + QStringLiteral("\nend;"))
                      + QStringLiteral("\nend."));
        report->Script()->Assign(lines);
        // Loads the new text into the engine. Tests that look up the declared procedures or
        // functions without running Test first also call Compile.
        report->LoadScriptEngine();
    }

    // A title band on a 400-pixel page without margins, with Memo1 on it at
    // (1 mm, 2 mm), 30 mm by 5 mm, its OnBeforePrint bound to the procedure
    // Memo1BeforePrint.
    TRMBand* PrintMemoOnTitle()
    {
        page->SetScreenPageSize(400, 400);
        page->SetMargins(0, 0, 0, 0);
        auto* title = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
        title->SetName(QStringLiteral("Title"));
        // These measures are in thousandths of a millimetre, so the band is 20 mm high and the
        // memo, from 2 to 7 mm, fits inside it.
        title->SetnmHeight(20000);
        memo->SetnmLeft(1000);
        memo->SetnmTop(2000);
        memo->SetnmWidth(30000);
        memo->SetnmHeight(5000);
        // Stores the procedure's name only. Nothing is bound until BindAllScriptEvents or a build
        // looks the name up in the script.
        memo->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                           Variant(QStringLiteral("Memo1BeforePrint")));
        return title;
    }

    // What Test left in Result, or "error <code>" when it raised a script
    // error.
    std::string Run(const QString& declarations, const QString& body)
    {
        // Loads the script anew on each call, so one fixture can run several scripts in turn.
        SetScript(declarations, body);
        try {
            // Only script errors are turned into text. Any other exception leaves this method and
            // fails the test, so a platform failure cannot be mistaken for an expected code.
            return platform::VarToStr(report->ScriptEngine()->CallFunction(QStringLiteral("Test"))).toStdString();
        } catch (const EZsInterpreterError& error) {
            return "error " + std::to_string(error.ErrCode());
        }
    }

    // The window is the owner of the report and the datasets, which is why the other members are
    // plain pointers that nothing here deletes. It is declared first because the initialiser of
    // report uses it.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMUserDataset* customers = nullptr;
    TRMReportPage* page = nullptr;
    TRMBandMasterData* band = nullptr;
    TRMMemoView* memo = nullptr;
    TRMCustomPage* dialog = nullptr;
};

// One behaviour per row: the state before the script runs, the script and
// what it gives.
struct ScriptCase {
    // Shown when a row fails, as the trace of the loop.
    const char* name;
    // Runs on a finished fixture but before the script is loaded, so it can set handlers, flags
    // and the state of a build.
    std::function<void(TRMReport&, TRMReportPage&, TRMBand&)> setup;
    const char* declarations;
    const char* body;
    // The text of Result, or "error " and the code when the script fails.
    const char* result;
    // What the report holds afterwards, appended to the result after " | ".
    std::function<std::string(TRMReport&)> after = nullptr;
};

void NoSetup(TRMReport&, TRMReportPage&, TRMBand&) {}

// Gives the report the page and band that a running build would have as current. Names such as
// FreeSpace and _RM_Line depend on them and answer error 2 without them. The two positions differ,
// so a script reading the wrong counter is noticed: 7 is the row within the group and 19 the
// running count.
void Building(TRMReport& report, TRMReportPage& page, TRMBand& band)
{
    report.CurrentPage = &page;
    report.CurrentBand = &band;
    band.Positions[0] = 7;
    band.Positions[1] = 19;
}

// The rows do not depend on each other, as every row gets its own report and the shared variables
// are cleared after it. Code 104 is an undeclared identifier, 56 a unit that is not found and 2 a
// build name used where no build is under way. Rows that expect a code show that the script fails
// in an orderly way and does not read a missing page or band.
const ScriptCase kScripts[] = {

    {"a report object, page or the report by name", NoSetup, "",
     "Result := Memo1.Name + ' ' + IntToStr(Page1.PageSize) + ' ' + VarToStr(CurReport = RMCurReport)", "Memo1 9 True"},
    {"an object shadows a script function of its name", NoSetup,
     "function Memo1: String;\nbegin\n  Result := 'function';\nend;", "Result := Memo1.Name", "Memo1"},
    {"_RM_Column is the row number within the group, as _RM_Line", Building, "",
     "Result := IntToStr(_RM_Column) + ' ' + IntToStr(_RM_Line) + ' ' + IntToStr(_RM_LineThough)", "7 7 19"},
    {"FreeSpace is 50 mm in whole pixels",
     [](TRMReport& report, TRMReportPage& page, TRMBand& band) {
         Building(report, page, band);
         // Thousandths of a millimetre become pixels at 96 per inch: 200 mm is 755.9 and gives
         // 756, 250 mm is 944.9 and gives 945. The free space is the 50 mm between them, 188.98,
         // which gives 189.
         page.nmCurrentY = 200000;
         page.nmCurrentBottomY = 250000;
     },
     "", "Result := IntToStr(FreeSpace) + ' ' + IntToStr(CurY) + ' ' + IntToStr(PAGEHEIGHT)", "189 756 945"},
    {"CurY is written in pixels", Building, "", "CurY := 189;\nResult := IntToStr(CurY)", "189"},
    {"a page name outside a build is an orderly error", NoSetup, "", "Result := FreeSpace", "error 2"},
    {"a row counter outside a build is an orderly error", NoSetup, "", "Result := _RM_Line", "error 2"},
    {"the page's record position", Building, "", "Result := _RM_Current", "1"},
    {"an OnGetValue handler shadows objects and variables",
     [](TRMReport& report, TRMReportPage&, TRMBand&) {
         // The handler answers every name it is asked for. As both Memo1, an object, and Total, a
         // variable, come back with the hook's text, it must be asked before either is looked up.
         report.OnGetValue = [](const QString& name, Variant& value) {
             value = Variant(QStringLiteral("hook:") + name);
         };
     },
     "", "Result := Memo1 + ' ' + Total", "hook:Memo1 hook:Total"},
    {"an OnGetValue handler leaving the value empty changes nothing",
     [](TRMReport& report, TRMReportPage&, TRMBand&) { report.OnGetValue = [](const QString&, Variant&) {}; }, "",
     "Result := Total", "5"},
    {"a library name is the library's, before any handler of the report",
     [](TRMReport& report, TRMReportPage&, TRMBand&) {
         // This handler would answer for Round too if it were asked; the result 3 shows that the
         // library comes first.
         report.OnGetValue = [](const QString&, Variant& value) { value = Variant(QStringLiteral("hook")); };
     },
     "", "Result := Round(2.6)", "3"},
    {"a dictionary variable reads its stored value", NoSetup, "", "Result := CustName", "C.\"name\""},
    {"a library-wide variable",
     [](TRMReport&, TRMReportPage&, TRMBand&) { RMVariables().SetVariable(QStringLiteral("Shared"), Variant(42)); }, "",
     "Result := Shared", "42"},
    {"GetValue evaluates a dictionary variable", NoSetup, "", "Result := GetValue('CustName')", "Wang"},
    {"GetValue on an empty data band gives the empty value of the kind",
     [](TRMReport& report, TRMReportPage&, TRMBand&) { report.Flag_TableEmpty = true; }, "",
     "Result := '[' + GetValue('CustName') + ']'", "[]"},
    {"GetValue of a name that is no variable is empty", NoSetup, "", "Result := VarIsEmpty(GetValue('Nothing'))",
     "True"},
    {"FieldIsNull of a variable bound to a field", NoSetup, "",
     "Result := VarToStr(FieldIsNull('CustPhone')) + VarToStr(FieldIsNull('CustName'))", "TrueFalse"},
    {"FieldIsNull of a name that is no variable is undeclared", NoSetup, "", "Result := FieldIsNull('Nothing')",
     "error 104"},
    {"a report function library answers", NoSetup, "", "Result := FormatFloat('0.0', 2.25)", "2.3"},
    {"a component of the report's owner", NoSetup, "", "Result := Customers.Name", "Customers"},
    {"built-in functions", NoSetup, "",
     "Result := FloatToStr(Int(2.75)) + ' ' + FloatToStr(Frac(2.75)) + ' ' + IntToStr(Self.Round(3.5)) + ' '"
     " + Str(12)",
     "2 0.75 4 12"},
    {"SetPropValue writes a property of an object by name", NoSetup, "",
     "SetPropValue('Memo1', 'Memo', 'set');\nResult := Memo1.Memo.Text", "set\r\n"},
    {"STOPREPORT stops the build", NoSetup, "", "STOPREPORT;\nResult := 'stopped'", "stopped | 1",
     [](TRMReport& report) { return std::to_string(int(report.Terminated())); }},
    {"a report member NEWPAGE is the built-in outside a build too", NoSetup, "", "Self.NEWPAGE", "error 2"},
    {"MODALRESULT off a dialog page is accepted and does nothing", Building, "", "MODALRESULT := 1;\nResult := 'ok'",
     "ok"},
    {"SetArray with A and 3 makes the variable Arr_A_3", NoSetup, "",
     "SetArray('A', 3) := 10;\nSetVariable('B', 'x') := 'y';\nResult := IntToStr(Arr_A_3) + Arr_B_x", "10y | 10",
     [](TRMReport& report) {
         // Reads the value from the report's dictionary after the run, which shows that SetArray
         // stored it there and not in a variable of the script.
         return platform::VarToStr(report.Dictionary()->Variables()->GetVariable(QStringLiteral("Arr_A_3")))
             .toStdString();
     }},
    {"writing a dictionary variable replaces its value", NoSetup, "", "Total := 9;\nResult := Total", "9"},
    {"writing a name nothing takes is undeclared", NoSetup, "", "Nothing := 1", "error 104"},
    {"a member a component does not know goes to OnScriptSetValue, never to a variable",
     [](TRMReport& report, TRMReportPage&, TRMBand&) {
         // The identifier passed is the member's name alone, Total. The dictionary also has a
         // Total, and the 5 read afterwards proves that the write did not land there.
         report.OnScriptSetValue = [](IZsInterpreter*, const QString& identifier, const Variant& value,
                                      TZsInterpreterArgs&, bool& done) {
             // Kept as a library-wide variable so that the script itself can read back what the
             // handler was offered.
             RMVariables().SetVariable(QStringLiteral("Offered"),
                                       Variant(identifier + QLatin1Char('=') + platform::VarToStr(value)));
             // Tells the interpreter that the handler has taken the write.
             done = true;
         };
     },
     "", "Customers.Total := 9;\nResult := IntToStr(Total) + ' ' + Offered", "5 Total=9"},
    {"a missing unit is not found", NoSetup, "uses Missing;", "Result := 1", "error 56"},
    {"reading a name nothing answers is undeclared", NoSetup, "", "Result := Nothing", "error 104"},
};

TEST(ReportScripting, ScriptsReachTheReportAsTheTableSays)
{
    const ScriptLibrary library;
    for (const ScriptCase& row : kScripts) {
        SCOPED_TRACE(row.name);
        // A new report for every row, so handlers, variables and flags set by one setup cannot
        // reach the next.
        ScriptReport fixture;
        row.setup(*fixture.report, *fixture.page, *fixture.band);
        // Runs before the look at the report below, which needs the state the script left.
        std::string outcome = fixture.Run(QString::fromUtf8(row.declarations), QString::fromUtf8(row.body));
        if (row.after)
            outcome += " | " + row.after(*fixture.report);
        EXPECT_EQ(outcome, row.result);
        // These variables belong to the library and not to the fixture. Without clearing, Shared
        // and Offered would stay visible to the rows that follow.
        RMVariables().Clear();
    }
}

// Units come from the unit folder by bare name only.
TEST(ReportScripting, UnitsComeFromTheUnitFolderByBareName)
{
    const ScriptLibrary library;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Ends with a slash, because the unit's file name is appended to it directly; the error
    // message further down shows the same join.
    const QString folder = root.path() + QStringLiteral("/units/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("a")));
    const auto write = [](const QString& name, const QByteArray& text) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The same unit text goes to all three places, so a lookup that strayed outside the folder
    // would return real source.
    const QByteArray unit = "unit Helper;\nfunction Twice(n: Integer): Integer;\nbegin\n  Result := n * 2;\nend;\nend.";
    // Starts with the three bytes of the UTF-8 byte order mark. The script using Helper below
    // compiles only if the mark is not taken for part of the source.
    write(folder + QStringLiteral("Helper.pas"), "\xEF\xBB\xBF" + unit);
    // This file and the one above the unit folder really exist. The names "a/b" and "../x" would
    // find them if paths were accepted, so their refusal is due to the name and not to a missing
    // file.
    write(folder + QStringLiteral("a/b.pas"), unit);
    write(root.path() + QStringLiteral("/x.pas"), unit);
    RMSetExtendFormPath(folder);

    // Apart from Helper, every name must be refused: other letter case, a path with either slash,
    // a drive letter, an empty or blank name, and a plain name without a file.
    const struct {
        const char* name;
        bool found;
    } names[] = {{"Helper", true}, {"helper", false}, {"..\\x", false}, {"../x", false}, {"a/b", false},
                 {"a\\b", false},  {"", false},       {" ", false},     {"C:x", false},  {"Missing", false}};
    ScriptReport fixture;
    for (const auto& row : names) {
        SCOPED_TRACE(row.name);
        QString source;
        // Starts as true, so that a refused name passes only when the call itself sets it to
        // false.
        bool done = true;
        fixture.report->InterpreterGetUnitSource(QString::fromUtf8(row.name), source, done);
        EXPECT_EQ(done, row.found);
        EXPECT_EQ(source.isEmpty(), !row.found);
    }
    // Takes the same lookup through a uses clause: the found unit's function is called and gives
    // 42, while the missing one ends as error 56.
    EXPECT_EQ(fixture.Run(QStringLiteral("uses Helper;"), QStringLiteral("Result := Twice(21)")), "42");
    EXPECT_EQ(fixture.Run(QStringLiteral("uses Missing;"), QStringLiteral("Result := 1")), "error 56");

    // A FIFO by a unit's name would hold the build in its open for ever: it
    // and a folder are said for what they are.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("Piped.pas")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Folder.pas")));
    // The second of each pair is the word the message uses: "named pipe" and "folder".
    for (const auto& [name, kind] : {std::pair{"Piped", "命名管道"}, std::pair{"Folder", "文件夹"}}) {
        SCOPED_TRACE(name);
        QString source;
        bool done = false;
        try {
            fixture.report->InterpreterGetUnitSource(QString::fromUtf8(name), source, done);
            // Records the failure without leaving the loop, so the second name is still tried.
            ADD_FAILURE() << "read";
        } catch (const platform::EFOpenError& e) {
            // The message says that the file, with its full path, is a pipe or a folder and not an
            // ordinary file. The three texts are filled in by one arg call, so a percent sign in
            // the folder's path is not taken for a place marker.
            EXPECT_EQ(e.Message(), QStringLiteral("“%1%2.pas”是%3，不是普通文件")
                                       .arg(folder, QString::fromUtf8(name), QString::fromUtf8(kind)));
        }
        // The exception leaves done untouched, so the unit does not count as found.
        EXPECT_FALSE(done);
    }
}

// A script failure becomes the report's error message and stops the build.
TEST(ReportScripting, ScriptErrorsBecomeTheReportsMessage)
{
    const ScriptLibrary library;
    ScriptReport fixture;
    // Used again after SetScript below, so the test relies on the report keeping one program
    // object when a new script is loaded.
    TZsInterpreterProgram& program = *fixture.report->ScriptEngine();
    // The position line appears only for a real position: 12 adds a third line and -1 leaves it
    // out. The word "Postion" is spelled as the message has it, and the comparison is exact.
    const struct {
        const char* name;
        std::function<void()> raise;
        const char* message;
    } rows[] = {
        {"a script error with its position", [] { throw EZsInterpreterError(zeUndeclaredIdentifier, 12, "Foo"); },
         "Script Error:\r\n104: Undeclared Identifier 'Foo'\r\nat Postion:12"},
        {"a script error without position", [] { throw EZsInterpreterError(zeUndeclaredIdentifier, -1, "Foo"); },
         "Script Error:\r\n104: Undeclared Identifier 'Foo'"},
        {"another failure without a last error keeps the message", [] { throw platform::EConvertError("bad"); },
         "before"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters. Old errors go first, then "before" is set as the message the third
        // row must keep, and the stop flag is lowered last, so that finding it raised must be the
        // work of HandleScriptError.
        fixture.report->ClearError();
        fixture.report->SetError(QStringLiteral("before"));
        fixture.report->SetTerminated(false);
        try {
            row.raise();
        } catch (const std::exception& failure) {
            // Called from inside the catch block, as it takes the exception that was just caught.
            fixture.report->HandleScriptError(failure);
        }
        EXPECT_EQ(fixture.report->ErrorMsg(), QString::fromUtf8(row.message));
        EXPECT_TRUE(fixture.report->ErrorFlag());
        EXPECT_TRUE(fixture.report->Terminated());
    }

    // A platform failure inside the script: the program's last error names it.
    fixture.SetScript(QString(), QStringLiteral("Result := StrToInt('x')"));
    try {
        // Unlike the third row above, the failure passes through the running program, which notes
        // it as its last error. The report can therefore give a script message although StrToInt
        // itself raised something else.
        program.CallFunction(QStringLiteral("Test"));
        FAIL() << "no failure";
    } catch (const std::exception& failure) {
        fixture.report->HandleScriptError(failure);
    }
    EXPECT_TRUE(fixture.report->ErrorMsg().startsWith(QStringLiteral("Script Error:\r\n")));
    EXPECT_TRUE(fixture.report->ErrorMsg().contains(QStringLiteral("'x'"))) << fixture.report->ErrorMsg().toStdString();
}

// Expressions call the functions the script declares, their arguments
// converted to the declared types, and else the registries' functions.
TEST(ReportScripting, ExpressionsCallScriptFunctions)
{
    const ScriptLibrary library;
    ScriptReport fixture;
    // Join and Twice take typed parameters, so the rows can show how an argument is converted
    // before the call.
    fixture.SetScript(QStringLiteral("var Counter: Integer;\n"
                                     "function Twice(n: Integer): Variant;\nbegin\n  Result := n * 2;\nend;\n"
                                     "function Join(a: Integer; b: String): String;\n"
                                     "begin\n  Result := IntToStr(a) + '-' + b;\nend;\n"
                                     "function Half(x: Double): Variant;\nbegin\n  Result := x / 4;\nend;"));
    // The functions must be compiled before the report's parser can find them by name.
    fixture.report->ScriptEngine()->Compile();
    // Twice(2.6) shows the conversion at work: 2.6 is rounded to the Integer 3 and doubled to 6.
    // Cutting it off would give 4, and no conversion 5.2. Half(3) divides 3 by 4 as a Double and
    // gives 0.75.
    const struct {
        const char* expression;
        const char* value;
    } rows[] = {
        {"Twice(21)", "42"},
        {"Twice(2.6)", "6"},
        {"Join(7, 'x')", "7-x"},
        {"Half(3)", "0.75"},
        // The script's function takes one argument: the registries' two-argument one answers.
        {"IntToHex(255, 4)", "00FF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(platform::VarToStr(fixture.report->Parser()->Calc(Variant(QString::fromUtf8(row.expression)))),
                  QString::fromUtf8(row.value));
    }
}

// The designer's compile check: the editor's text becomes the report's
// script; a compile error answers false and leaves its message behind.
TEST(ReportScripting, PreCompileCompilesTheEditorsScript)
{
    const ScriptLibrary library;
    ScriptReport fixture;
    // Stands in for the designer window: it claims to be modified and hands out whatever text the
    // test has put into it.
    class Designer : public testsupport::ZzNullDesigner {
    public:
        bool Modified() const override { return true; }
        QString GetEditorScriptText() override { return text; }
        QString text;
    } designer;
    designer.SetReport(fixture.report);
    designer.text = QStringLiteral("unit Report;\nprocedure A;\nbegin\nend;\nend.");
    EXPECT_TRUE(designer.PreCompile());
    EXPECT_TRUE(designer.ScriptCompiled);
    // The script holds its lines with CR LF and ends the last one too, so the line ends are made
    // equal and one is added to the editor's text before comparing.
    EXPECT_EQ(fixture.report->Script()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              designer.text + QStringLiteral("\n"));
    // The function is found under the unit's name, which shows that the text was compiled and not
    // merely stored.
    EXPECT_TRUE(fixture.report->ScriptEngine()->FunctionExists(QStringLiteral("Report"), QStringLiteral("A")));

    designer.text = QStringLiteral("unit Report;\nprocedure A;\nbegin\n  Nothing := 1 +;\nend;\nend.");
    // Lowered before the next call, so that a true left by the previous one is not mistaken for a
    // result.
    designer.ScriptCompiled = false;
    EXPECT_TRUE(designer.PreCompile()) << "a body is read only when it runs";
    // The semicolon after the procedure's heading is missing. Headings are read when the unit is
    // compiled, so this mistake, unlike the one in a body, makes the check fail.
    designer.text = QStringLiteral("unit Report;\nprocedure A\nend.");
    designer.ScriptCompiled = false;
    EXPECT_FALSE(designer.PreCompile());
    EXPECT_FALSE(designer.ScriptCompiled);
    // The error must stay readable after the call, since the false result does not say what was
    // wrong.
    EXPECT_EQ(fixture.report->ScriptEngine()->LastError().ErrCode(), zeExpected);
}

// Object events name script procedures of unit "Report".
TEST(ReportScripting, EventsBindToScriptProceduresByName)
{
    const ScriptLibrary library;
    ScriptReport fixture;
    fixture.SetScript(QStringLiteral("procedure Memo1BeforePrint(Sender: TObject);\n"
                                     "begin\n  Memo1.Memo.Text := 'printed by ' + Sender.Name;\nend;"));
    // Binding looks for procedures that the compiled script declares, so this has to come first.
    fixture.report->ScriptEngine()->Compile();
    TRMMemoView& memo = *fixture.memo;
    memo.EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"), Variant(QStringLiteral("Memo1BeforePrint")));
    // Three bindings with different fates: a known event with a declared procedure, a known event
    // with a procedure nobody declares, and an event the memo does not have, although its
    // procedure exists.
    memo.EventPropVars()->SetVariable(QStringLiteral("OnAfterCalc"), Variant(QStringLiteral("NotDeclared")));
    memo.EventPropVars()->SetVariable(QStringLiteral("OnNothing"), Variant(QStringLiteral("Memo1BeforePrint")));

    fixture.page->BindAllScriptEvents();
    ASSERT_TRUE(memo.OnBeforePrint().Assigned());
    const std::vector<TZsInterpreterEvent*> bound = fixture.page->EventList();
    // Of the three bindings only the first makes an event object.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0]->Instance(), &memo);
    EXPECT_EQ(bound[0]->PropName(), QStringLiteral("OnBeforePrint"));
    EXPECT_FALSE(memo.OnAfterCalc().Assigned()) << "a procedure the script does not declare binds nothing";
    // Only the unknown event leaves a line. The undeclared procedure is passed over silently, so a
    // single line is expected, naming the object, the event and the procedure.
    ASSERT_EQ(fixture.report->LoadErrors().size(), 1);
    EXPECT_TRUE(fixture.report->LoadErrors().front().contains(QStringLiteral("Memo1")));
    EXPECT_TRUE(fixture.report->LoadErrors().front().contains(QStringLiteral("OnNothing")));
    EXPECT_TRUE(fixture.report->LoadErrors().front().contains(QStringLiteral("Memo1BeforePrint")));

    // The procedure's one parameter, Sender, is passed as an object value. The script reads
    // Sender.Name from it, so the text must end in Memo1.
    std::vector<Variant> args{ZsObjectToVariant(&memo)};
    memo.OnBeforePrint().Invoke(args);
    EXPECT_EQ(memo.Memo()->Text(), QStringLiteral("printed by Memo1\r\n"));

    // Binding again keeps the one event object.
    const platform::TMethod first = memo.OnBeforePrint();
    // Binding happens again on every build, so repeating it must not pile up event objects or
    // change the handler.
    for (int i = 0; i < 10000; ++i)
        memo.BindScriptEvents(*fixture.report);
    EXPECT_TRUE(memo.OnBeforePrint() == first);

    // Must both detach the handler and empty the list; a handler left assigned would point to an
    // event object that is gone.
    fixture.page->FreeScriptEvents();
    EXPECT_FALSE(memo.OnBeforePrint().Assigned());
    EXPECT_TRUE(fixture.page->EventList().empty());
}

// A procedure bound to OnBeforePrint gives the memo its printed text; the
// definition stays as it was.
TEST(ReportScripting, ABoundEventChangesThePrintedTextOnly)
{
    const ScriptLibrary library;
    // Collects message boxes for the length of the test, so none can wait for a user.
    const zztest::TScopedPrompts prompts;
    ScriptReport fixture;
    TRMReport& report = *fixture.report;
    TRMReportPage& page = *fixture.page;
    // Called before the definition is saved below, because it adds the title band and stores the
    // event's name in the memo.
    fixture.PrintMemoOnTitle();
    fixture.SetScript(QStringLiteral("procedure Memo1BeforePrint(Sender: TObject);\n"
                                     "begin\n  Memo1.Memo.Text := 'printed by ' + Sender.Name;\nend;"));
    report.ScriptEngine()->Compile();
    // Saved after the script is set but before anything is bound, so that binding is the only step
    // between the two streams.
    platform::TMemoryStream before;
    report.SaveToStream(before);
    page.BindAllScriptEvents();
    platform::TMemoryStream bound;
    report.SaveToStream(bound);
    EXPECT_EQ(bound.Bytes(), before.Bytes()) << "binding writes nothing into the definition";

    // Drives one page by hand where other tests call PrepareReport. The final pass is switched on
    // before building, and UnpreparePage closes what PreparePage opened, so the memo can be
    // checked in its resting state afterwards.
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    report.SetFinalPass(true);
    page.PreparePage();
    page.BuildPage();
    page.UnpreparePage();
    // A dump line holds the type, the name, then left, top, width and height in thousandths of a
    // millimetre, and the text.
    EXPECT_TRUE(zztest::DumpPreparedPages(&report).contains(
        QStringLiteral("TRMMemoView Memo1 1000 2000 30000 5000 printed by Memo1")))
        << zztest::DumpPreparedPages(&report).toStdString();
    // The script assigned a new text to this very memo during the build, so the old text must have
    // been put back.
    EXPECT_EQ(fixture.memo->Memo()->Text(), QStringLiteral("hello\r\n"));
}

// Relative file names in scripts are the template's folder's: the report
// gives its folder to the program before a run.
TEST(ReportScripting, RelativeFileNamesAreTheTemplatesFolders)
{
    const ScriptLibrary library;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptReport fixture;
    // Only the folder of this name matters; the template file itself is never written.
    fixture.report->SetFileName(folder.filePath(QStringLiteral("letter.rls")));
    // The script saves under a bare file name. Without the template's folder the file would land
    // in the current directory of the test.
    EXPECT_EQ(fixture.Run(QStringLiteral("var Lines: TStringList;"),
                          QStringLiteral("Lines := TStringList.Create;\ntry\n  Lines.Text := 'kept';\n"
                                         "  Lines.SaveToFile('out.txt');\nfinally\n  Lines.Free;\nend;\n"
                                         "Result := 'saved'")),
              "saved");
    QFile saved(folder.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares the start alone, since saving a string list adds a line end after the last line.
    EXPECT_TRUE(saved.readAll().startsWith("kept"));
}

// A build binds the events by name and fires them into the prepared page;
// afterwards the definition saves byte for byte as before. A binding that
// failed left its line while the build ran and keeps it afterwards, once
// however many builds and passes met it, and the main block's PROGRESS
// showed in the progress window.
TEST(ReportScripting, ABuildFiresBoundEventsAndKeepsTheDefinition)
{
    const ScriptLibrary library;
    const zztest::TScopedPrompts prompts;
    ScriptReport fixture;
    TRMReport& report = *fixture.report;
    // Failures are read from the report and not shown in a box.
    report.SetShowErrorMsg(false);
    TRMBand* title = fixture.PrintMemoOnTitle();
    // This event does not exist on the band, so the build must note one load error and still go
    // on.
    title->EventPropVars()->SetVariable(QStringLiteral("OnNoSuchEvent"), Variant(QStringLiteral("Memo1BeforePrint")));
    // The main block sets Calls to 10 and the event adds 1. The printed "call 11" therefore shows
    // that main ran before the event, that the event fired once, and that both work on the same
    // variable.
    report.Script()->SetText(
        QStringLiteral("unit Report;\nvar Calls: Integer;\n"
                       "procedure Memo1BeforePrint(Sender: TObject);\n"
                       "begin\n  Calls := Calls + 1;\n"
                       "  Memo1.Memo.Text := 'call ' + IntToStr(Calls) + ' on page ' + IntToStr(_RM_Page);\n"
                       "end;\n"
                       "procedure main;\nbegin\n  Calls := 10;\n  PROGRESS := 'ready';\nend;\nend."));
    platform::TMemoryStream before;
    report.SaveToStream(before);
    QStringList linesOfTheBuild;
    QString progress;
    // Runs at the end of the build, while the progress window can still be read. The lines are
    // copied here, to be compared with those left after the build.
    report.OnEndDoc = [&linesOfTheBuild, &progress](TRMReport* sender) {
        linesOfTheBuild = sender->LoadErrors();
        // An empty text when there is no window, so the check below fails with a mismatch and not
        // with a crash.
        progress = sender->ProgressForm != nullptr ? sender->ProgressForm->Label2->Caption() : QString();
    };

    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    EXPECT_EQ(zztest::DumpPreparedPages(&report),
              QStringLiteral("page 1\n"
                             "TRMMemoView Memo1 1000 2000 30000 5000 call 11 on page 1\n"));
    platform::TMemoryStream after;
    report.SaveToStream(after);
    EXPECT_EQ(after.Bytes(), before.Bytes());
    EXPECT_EQ(progress, QStringLiteral("ready")) << "the script's PROGRESS shows in the progress window";
    ASSERT_EQ(linesOfTheBuild.size(), 1);
    EXPECT_TRUE(linesOfTheBuild.front().contains(QStringLiteral("Title")));
    EXPECT_TRUE(linesOfTheBuild.front().contains(QStringLiteral("OnNoSuchEvent")));
    EXPECT_EQ(report.LoadErrors(), linesOfTheBuild) << "the line outlives the build";

    // Two passes in a second build meet the failing binding again, yet the list must still hold
    // the one line.
    report.SetDoublePass(true);
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    EXPECT_EQ(report.LoadErrors(), QStringList{linesOfTheBuild.front()});
}

// Objects the build's script makes and never frees live through the build
// and go with it (their handles go stale, so a script that still names one
// reaches nothing); one made before the build stays.
TEST(ReportScripting, ObjectsAScriptLeavesBehindGoWithTheBuild)
{
    const ScriptLibrary library;
    const zztest::TScopedPrompts prompts;
    ScriptReport fixture;
    TRMReport& report = *fixture.report;
    report.SetShowErrorMsg(false);
    fixture.PrintMemoOnTitle();
    // Leaves two kinds of object behind: Made, which a variable still names, and a list created in
    // the event that nothing refers to. The count of 1 in the memo shows that Made was alive when
    // the event ran.
    report.Script()->SetText(QStringLiteral(
        "unit Report;\nvar Made: TStringList;\n"
        "procedure Memo1BeforePrint(Sender: TObject);\n"
        "begin\n  Made.Add('x');\n  TStringList.Create;\n"
        "  Memo1.Memo.Text := IntToStr(Made.Count);\nend;\n"
        "procedure main;\nbegin\n  Made := TStringList.Create;\nend;\nend."));
    // Handed to the script's objects before the build starts. It is followed by its handle and not
    // by a pointer, as a handle can still be looked up once the object is gone.
    const quint64 before = ZsObjectHandle(ZsAdoptObject(std::make_unique<platform::TStringList>()));
    quint64 made = 0;
    bool aliveAtTheEnd = false;
    // The variable is read here because its object is due to go with the build. Both the handle
    // and the finding that it is still alive are kept for the checks afterwards.
    report.OnEndDoc = [&made, &aliveAtTheEnd](TRMReport* sender) {
        Variant list;
        ASSERT_TRUE(sender->GetScriptVariable(QStringLiteral("Made"), list));
        made = ZsObjectHandle(list);
        aliveAtTheEnd = platform::ObjectFromHandle(made) != nullptr;
    };

    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    // The list made in the main block served the page's event.
    EXPECT_EQ(zztest::DumpPreparedPages(&report),
              QStringLiteral("page 1\n"
                             "TRMMemoView Memo1 1000 2000 30000 5000 1\n"));
    // A handle of 0 would make the check for a vanished object pass without meaning, for example
    // if the handler had never run.
    ASSERT_NE(made, 0u);
    EXPECT_TRUE(aliveAtTheEnd);
    EXPECT_EQ(platform::ObjectFromHandle(made), nullptr);
    EXPECT_NE(platform::ObjectFromHandle(before), nullptr);
    // The list made before the build is the test's own to free, and a true result shows that it
    // was still there.
    EXPECT_TRUE(ZsFreeScriptObject(platform::ObjectFromHandle(before)));
}

// People read at each opening, as a query reads its rows.
class TPeopleRows : public platform::TDataSet {
protected:
    void InternalOpen() override
    {
        // The order of the fields matters: one of the scripts reads Price as field number 2,
        // counted from 0.
        FieldDefs() = {{QStringLiteral("Name"), platform::ftWideString, 20},
                       {QStringLiteral("Qty"), platform::ftLargeint, 0},
                       {QStringLiteral("Price"), platform::ftFloat, 0}};
        // The values follow the order of the field definitions; std::monostate stands for null.
        AddRecord({QStringLiteral("Anna"), qint64(3), 1.5});
        AddRecord({QStringLiteral("Bob"), std::monostate(), 0.25});
        AddRecord({QStringLiteral("Cleo"), qint64(12), std::monostate()});
    }
};

// A report over People prints its three fields on a master-data band; with
// the script, the memos start empty and procedures give them the fields
// read by name, by the dataset's values and by place. Both build the same
// pages.
TEST(ReportScripting, ScriptsReadingDatasetFieldsPrintWhatTheFieldsPrint)
{
    const ScriptLibrary library;
    const zztest::TScopedPrompts prompts;
    // Builds one complete report and returns the dump of its pages. The layout is the same in both
    // modes; they differ only in how a memo gets its text.
    const auto build = [](bool scripted) {
        ScriptReport fixture;
        TRMReport& report = *fixture.report;
        report.SetShowErrorMsg(false);
        TPeopleRows people;
        // Carries two names: scripts reach the component as PeopleDS, while expressions and the
        // band use the alias People.
        auto* wrapped = new TRMDBDataSet(fixture.window.get());
        wrapped->SetName(QStringLiteral("PeopleDS"));
        wrapped->SetAliasName(QStringLiteral("People"));
        wrapped->SetDataSet(&people);
        fixture.page->SetScreenPageSize(400, 400);
        fixture.page->SetMargins(0, 0, 0, 0);
        fixture.band->SetDataSetName(QStringLiteral("People"));
        fixture.band->SetnmTop(10000);
        fixture.band->SetnmHeight(6000);
        const char* fields[] = {"Name", "Qty", "Price"};
        // In the same order as the fields above, each with another way of reading: by field name,
        // through the dataset's values, and by place.
        const char* reads[] = {"PeopleDS.DataSet.FieldByName('Name').AsString",
                               "VarToStr(PeopleDS.DataSet.FieldValues['Qty'])", "PeopleDS.DataSet.Fields[2].AsString"};
        QString script;
        for (int i = 0; i < 3; ++i) {
            // The fixture already has Memo1, so only Memo2 and Memo3 are placed.
            TRMMemoView* memo = i == 0 ? fixture.memo
                                       : zztest::Place<TRMMemoView>(fixture.page, QStringLiteral("Memo%1").arg(i + 1));
            // Gives left edges of 1, 41 and 81 mm, with the tops level with the band's own top, so
            // the memos belong to its rows.
            memo->SetnmLeft(1000 + 40000 * i);
            memo->SetnmTop(10000);
            memo->SetnmWidth(30000);
            memo->SetnmHeight(5000);
            if (!scripted) {
                // Builds a field expression such as [People."Qty"], which is evaluated for each
                // row.
                memo->Memo()->SetText(QStringLiteral("[People.\"%1\"]").arg(QLatin1String(fields[i])));
                continue;
            }
            // Left empty, so that any text on the page must have come from the procedure.
            memo->Memo()->SetText(QString());
            memo->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                               Variant(QStringLiteral("Memo%1BeforePrint").arg(i + 1)));
            // The number fills both the procedure's name and the memo's name, which keeps them in
            // step with the name stored in OnBeforePrint.
            script += QStringLiteral("procedure Memo%1BeforePrint(Sender: TObject);\nbegin\n"
                                     "  Memo%1.Memo.Text := %2;\nend;\n")
                          .arg(i + 1)
                          .arg(QLatin1String(reads[i]));
        }
        // A build runs the script's main block first.
        fixture.SetScript(script + QStringLiteral("procedure main;\nbegin\nend;"));
        EXPECT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
        // A binding that failed would leave a line here and say more than a mere difference in the
        // printed text.
        EXPECT_TRUE(report.LoadErrors().isEmpty()) << report.LoadErrors().join(QLatin1Char('\n')).toStdString();
        return zztest::DumpPreparedPages(&report);
    };
    const QString plain = build(false);
    // Guards against two equal but empty results. Cleo is the third row and rows are 6 mm high, so
    // she starts at 2 * 6000 = 12000; Memo2 stands at 1000 + 40000 = 41000 and shows her quantity,
    // 12.
    EXPECT_TRUE(plain.contains(QStringLiteral("Memo2 41000 12000 30000 5000 12"))) << plain.toStdString();
    EXPECT_EQ(build(true), plain);
}

} // namespace
