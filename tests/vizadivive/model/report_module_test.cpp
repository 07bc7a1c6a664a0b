/*
 * Runs scripts against a report to check what the binding modules let them reach. The fixture
 * creates the report while factories for a fake engine and fake prepared pages are installed,
 * loads a template, and adds the modules and a small dataset. Run then compiles and executes one
 * source, and the tests compare the string left in r, the calls written to a shared log and the
 * state of the report. The case table runs each behaviour in PascalScript and in JScript with the
 * same expected result. The last two tests do without the fixture and look at a bare script and at
 * module enrolment.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/report_module.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/forms_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace vizadivive;

// The engine's side that scripts reach: the bands it was asked to show, the
// anchors of its prepared pages and the items of their outline.
struct EngineLog {
    // Band names are mixed with the marks "page" and "column", so the list also keeps the order of
    // calls.
    QStringList shown;
    QStringList anchors;
    // An item is stored as text@top, a move as "up" or "root".
    QStringList outline;
};

// Writes outline calls to the log it shares with the engine and the pages; it holds a reference,
// so the log must outlive it.
class ScriptOutline : public TfrxEmptyOutline {
public:
    ScriptOutline(TfrxCustomPreviewPages* store, EngineLog& log) : TfrxEmptyOutline(store), log_(log) {}
    int GetCount() override { return int(log_.outline.size()); }
    void AddItem(const QString& text, int top) override { log_.outline << QStringLiteral("%1@%2").arg(text).arg(top); }
    void LevelRoot() override { log_.outline << QStringLiteral("root"); }
    void LevelUp() override { log_.outline << QStringLiteral("up"); }

private:
    EngineLog& log_;
};

class ScriptPreviewPages : public TfrxEmptyPreviewPages {
public:
    ScriptPreviewPages(TfrxComponent* report, EngineLog& log)
        : TfrxEmptyPreviewPages(report,
                                [&log](TfrxCustomPreviewPages* store) {
                                    // The captured reference stands for the log itself and not for
                                    // the constructor's parameter, so it stays valid when the base
                                    // class calls this later.
                                    return std::make_unique<ScriptOutline>(store, log);
                                })
        , log_(log)
    {
    }
    void AddAnchor(const QString& text) override { log_.anchors << text; }
    // Two fixed answers let a script tell a known anchor, 3, from an unknown one, 1.
    int GetAnchorPage(const QString& text) override { return log_.anchors.contains(text) ? 3 : 1; }

private:
    EngineLog& log_;
};

// The least engine that a script can talk to: showing a band by object, a new page and a new
// column are logged, the rest gives fixed answers or does nothing.
class ScriptEngine : public TfrxCustomEngine {
public:
    ScriptEngine(TfrxComponent* report, EngineLog& log) : TfrxCustomEngine(report), log_(log) {}
    void EndPage() override {}
    void NewColumn() override { log_.shown << QStringLiteral("column"); }
    void NewPage() override { log_.shown << QStringLiteral("page"); }
    void ShowBand(TfrxComponent* band) override { log_.shown << band->Name(); }
    void ShowBand(TfrxBandClass) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    // Has an exact binary value, so it prints as 123.25 with no rounding.
    double FreeSpace() override { return 123.25; }
    platform::Variant GetAggregateValue(const QString&, const QString&, TfrxComponent*, int) override
    {
        return platform::Variant(0);
    }
    // Claims success without showing a band or a page.
    bool Run(bool, bool, TfrxComponent*) override { return true; }

private:
    EngineLog& log_;
};

QString Fixture()
{
    return testsupport::DataPath(QStringLiteral("vizadivive/model/script_model.fr3"));
}

// A report on the fixture template with the binding modules in its script,
// the engine above and a user dataset "A" (fields name, qty; two records).
class ReportModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }

    // May be called again within a test: the report is replaced and the dataset's fields are
    // filled anew, while the log keeps its entries.
    void SetUp() override
    {
        // The factories are global and their lambdas hold this fixture. They are set only while
        // the report is constructed and removed at once, so reports made elsewhere do not get
        // these fakes and no factory is left pointing at a finished fixture.
        frxSetEngineFactory([this](TfrxReport* r) { return std::make_unique<ScriptEngine>(r, log); });
        frxSetPreviewPagesFactory([this](TfrxReport* r) { return std::make_unique<ScriptPreviewPages>(r, log); });
        report = std::make_unique<TfrxReport>(nullptr);
        frxSetEngineFactory(nullptr);
        frxSetPreviewPagesFactory(nullptr);
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(report->LoadFromFile(Fixture())) << report->Errors().join(u'\n').toStdString();
        // After loading, the report is named as if it lay in the temporary folder, so scripts find
        // dot.png and write set.fs3 there by bare name and leave the fixture folder alone.
        report->SetFileName(folder.filePath(QStringLiteral("script_model.fr3")));
        // Its width of 3 is the digit in the expected "Head3".
        QImage dot(3, 2, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(folder.filePath(QStringLiteral("dot.png"))));
        TfsScript& s = report->Script();
        // Everything added up to the matching call below is marked as coming from a module;
        // without the reset, later entries would carry the mark too.
        s.SetAddedBy(TfsModuleMarker);
        s.Add(QString(), std::make_unique<TfsClassesModule>(&s));
        s.Add(QString(), std::make_unique<TfsGraphicsModule>(&s));
        s.Add(QString(), std::make_unique<TfsFormsModule>(&s));
        s.Add(QString(), std::make_unique<TfrxReportModelModule>(&s));
        s.SetAddedBy(TfsNoOwner);

        data.SetUserName(QStringLiteral("A"));
        // The dataset outlives the report when SetUp runs again, so old fields go first;
        // FieldsCount is expected to be 2.
        data.Fields()->Clear();
        data.Fields()->Add(QStringLiteral("name"));
        data.Fields()->Add(QStringLiteral("qty"));
        // With a count of 2 the records have RecNo 0 and 1, so the second Next after First reaches
        // the end.
        data.SetRangeEnd(reCount);
        data.SetRangeEndCount(2);
        // Values are derived from the position: RecNo 1 gives "row1" and 10 * (1 + 1) = 20. A
        // field other than qty gets the text form.
        data.OnGetValue = [this](const QString& field, platform::Variant& value) {
            value = field == QLatin1String("qty") ? platform::Variant(10 * (data.RecNo + 1))
                                                  : platform::Variant(QStringLiteral("row%1").arg(data.RecNo));
        };
        report->DataSets().Add(&data);
    }

    ScriptEngine& Engine() { return static_cast<ScriptEngine&>(report->Engine()); }

    // Prepares the report's script in the language and runs it; the value of
    // r, or "error: " and the message of what the run raised.
    std::string Run(const char* language, const char* source)
    {
        report->SetScriptLanguage(QString::fromLatin1(language));
        report->ScriptText()->SetText(QString::fromUtf8(source));
        // A compile error comes back as text, so a failed comparison shows the message instead of
        // a missing value.
        if (!report->PrepareScript())
            return "compile: " + report->Errors().join(u'\n').toStdString();
        // Errors raised by the run become part of the result, which lets a test compare them like
        // a value; compiling is outside the try.
        try {
            report->Script().Execute();
        } catch (const platform::Exception& e) {
            return "error: " + e.Message().toStdString();
        }
        return platform::VarToStr(report->Script().Variables(QStringLiteral("r"))).toStdString();
    }

    // Destroyed last, as the first member, and the report first, as the last one: it refers to the
    // log and to the dataset, and its classes must still be registered while it goes.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    EngineLog log;
    QTemporaryDir folder;
    TfrxUserDataSet data{nullptr};
    std::unique_ptr<TfrxReport> report;
};

// One behaviour written in both languages with one shared result, so a difference between the
// languages shows up as a failed comparison. The name also becomes the test's name and must stay
// unique after its punctuation is replaced.
struct ModuleCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// Each result packs its checks into one string. "0-1" is False, then True as BoolToStr writes
// them. "1MasterData1Added" is one more object, its parent and its name. "22ReportTitle1 22 Page1"
// starts with two object counts of 2 each, while its second 22 is a top position. In "中文4中文" the
// memo with charset 134 shows two characters, and the other memo counts 4 for the same text. "200"
// is two variables, none after Clear, and no styles.
const ModuleCase kCases[] = {
    {"Engine.DoublePass reads the report's engine options",
     "var r: String;\nbegin\n  r := BoolToStr(Engine.DoublePass);\n  Report.EngineOptions.DoublePass := True;\n"
     "  r := r + BoolToStr(Engine.DoublePass);\nend.",
     "r = BoolToStr(Engine.DoublePass);\nReport.EngineOptions.DoublePass = true;\nr = r + BoolToStr(Engine.DoublePass);",
     "0-1"},
    {"FindObject finds a descendant by name or none",
     "var r: String;\nbegin\n  r := TfrxMemoView(Report.FindObject('Memo1')).TagStr;\n"
     "  if Report.FindObject('Nothing') = nil then r := r + '-none';\nend.",
     "r = TfrxMemoView(Report.FindObject(\"Memo1\")).TagStr;\nif (Report.FindObject(\"Nothing\") == nil) r = r + "
     "\"-none\";",
     "tag-none"},
    {"AllObjects read again sees an added memo",
     "var r: String; n: Integer; m: TfrxMemoView;\nbegin\n  n := Report.AllObjects.Count;\n"
     "  m := TfrxMemoView.Create(MasterData1);\n  m.Name := 'Added';\n"
     "  r := IntToStr(Report.AllObjects.Count - n) + m.Parent.Name\n"
     "    + TfrxComponent(Report.AllObjects[Report.AllObjects.Count - 1]).Name;\nend.",
     "var n = Report.AllObjects.Count;\nvar m = new TfrxMemoView(MasterData1);\nm.Name = \"Added\";\n"
     "r = IntToStr(Report.AllObjects.Count - n) + m.Parent.Name + "
     "TfrxComponent(Report.AllObjects[Report.AllObjects.Count - 1]).Name;",
     "1MasterData1Added"},
    {"writing Parent moves the object",
     "var r: String;\nbegin\n  Memo2.Parent := ReportTitle1;\n"
     "  r := IntToStr(ReportTitle1.Objects.Count) + IntToStr(MasterData1.Objects.Count) + Memo2.Parent.Name\n"
     "    + ' ' + FloatToStr(Memo2.AbsTop) + ' ' + Memo2.Page.Name;\nend.",
     "Memo2.Parent = ReportTitle1;\nr = IntToStr(ReportTitle1.Objects.Count) + IntToStr(MasterData1.Objects.Count) + "
     "Memo2.Parent.Name + \" \" + FloatToStr(Memo2.AbsTop) + \" \" + Memo2.Page.Name;",
     "22ReportTitle1 22 Page1"},
    {"8-bit text is decoded by the memo font's character set",
     "var r: String;\nbegin\n  Memo1.Font.Charset := 134;\n  Memo1.Text := Chinese.AnsiText;\n"
     "  Memo2.Text := Chinese.AnsiText;\n"
     "  r := Trim(Memo1.Text) + IntToStr(Length(Trim(Memo2.Text))) + Trim(Chinese.Text);\nend.",
     "Memo1.Font.Charset = 134;\nMemo1.Text = Chinese.AnsiText;\nMemo2.Text = Chinese.AnsiText;\n"
     "r = Trim(Memo1.Text) + IntToStr(Length(Trim(Memo2.Text))) + Trim(Chinese.Text);",
     "中文4中文"},
    {"DayOf, MonthOf and YearOf of a leap day",
     "var r: String; d: TDateTime;\nbegin\n  d := EncodeDate(2024, 2, 29);\n"
     "  r := IntToStr(DayOf(d)) + '/' + IntToStr(MonthOf(d)) + '/' + IntToStr(YearOf(d));\nend.",
     "var d = EncodeDate(2024, 2, 29);\nr = IntToStr(DayOf(d)) + \"/\" + IntToStr(MonthOf(d)) + \"/\" + "
     "IntToStr(YearOf(d));",
     "29/2/2024"},
    {"Calc and IIF are the report's",
     "var r: String;\nbegin\n  r := IntToStr(Report.Calc('2 * 3')) + IIF(1 > 0, 'yes', 'no');\nend.",
     "r = IntToStr(Report.Calc(\"2 * 3\")) + IIF(1 > 0, \"yes\", \"no\");", "6yes"},
    {"writing Items of a style set changes nothing",
     "var r: String;\nbegin\n  Report.Styles.Add.Name := 'S1';\n  Report.Styles.Items[0] := nil;\n"
     "  r := Report.Styles.Items[0].Name + Report.Styles.Find('s1').Name;\nend.",
     "Report.Styles.Add().Name = \"S1\";\nReport.Styles.Items[0] = nil;\n"
     "r = Report.Styles.Items[0].Name + Report.Styles.Find(\"s1\").Name;",
     "S1S1"},
    {"report, shared and array variables by name",
     "var r: String; a: TfrxArray;\nbegin\n  Report.Variables['Total'] := 42;\n  frxGlobalVariables['Shared'] := 'x';\n"
     "  a := TfrxArray.Create;\n  a[7] := 'seven';\n"
     "  r := IntToStr(Report.Variables['Total']) + frxGlobalVariables['Shared'] + a[7];\n  a.Free;\nend.",
     "Report.Variables[\"Total\"] = 42;\nfrxGlobalVariables[\"Shared\"] = \"x\";\nvar a = new TfrxArray();\n"
     "a[7] = \"seven\";\nr = IntToStr(Report.Variables[\"Total\"]) + frxGlobalVariables[\"Shared\"] + a[7];\na.Free();",
     "42xseven"},
    {"a dataset navigates and reads its fields",
     "var r: String; ds: TfrxDataSet;\nbegin\n  ds := Report.GetDataset('A');\n  ds.First;\n  ds.Next;\n"
     "  r := ds.Value['name'] + ' ' + IntToStr(ds.Value['qty']) + ' ' + IntToStr(ds.RecNo) + ' '\n"
     "    + IntToStr(ds.RecordCount) + ' ' + IntToStr(ds.FieldsCount) + ' ' + ds.DisplayText['qty'];\n"
     "  if ds.HasField('qty') then r := r + ' has';\n  ds.Next;\n  if ds.Eof then r := r + ' end';\nend.",
     "var ds = Report.GetDataset(\"A\");\nds.First();\nds.Next();\n"
     "r = ds.Value[\"name\"] + \" \" + IntToStr(ds.Value[\"qty\"]) + \" \" + IntToStr(ds.RecNo) + \" \" + "
     "IntToStr(ds.RecordCount()) + \" \" + IntToStr(ds.FieldsCount()) + \" \" + ds.DisplayText[\"qty\"];\n"
     "if (ds.HasField(\"qty\")) r = r + \" has\";\nds.Next();\nif (ds.Eof()) r = r + \" end\";",
     "row1 20 1 2 2 20 has end"},
    {"enumerations carry every model value, constants their units",
     "var r: String;\nbegin\n  r := IntToStr(fsAltDot) + IntToStr(fsSquare) + ' ' + IntToStr(rfDontEdit) + ' '\n"
     "    + IntToStr(fftDateTime) + ' ' + FloatToStr(fr1in) + ' ' + FloatToStr(fr1CharY) + ' ' + FloatToStr(fr1CharX)\n"
     "    + ' ' + IntToStr(clTransparent) + ' ' + IntToStr(crFormat);\nend.",
     "r = IntToStr(fsAltDot) + IntToStr(fsSquare) + \" \" + IntToStr(rfDontEdit) + \" \" + IntToStr(fftDateTime) + "
     "\" \" + FloatToStr(fr1in) + \" \" + FloatToStr(fr1CharY) + \" \" + FloatToStr(fr1CharX) + \" \" + "
     "IntToStr(clTransparent) + \" \" + IntToStr(crFormat);",
     "67 16 3 96 17 9.6 536870911 152"},
    {"a wide string list fills a memo's lines",
     "var r: String; w: TWideStrings;\nbegin\n  w := TWideStrings.Create;\n  w.Add('one');\n  w.Add('two');\n"
     "  Memo2.Lines := w;\n  w.Free;\n  r := IntToStr(Memo2.Lines.Count) + Memo2.Lines[1];\nend.",
     "var w = new TWideStrings();\nw.Add(\"one\");\nw.Add(\"two\");\nMemo2.Lines = w;\nw.Free();\n"
     "r = IntToStr(Memo2.Lines.Count) + Memo2.Lines[1];",
     "2two"},
    {"a component saves itself as template XML",
     "var r, b: String; s: TMemoryStream;\nbegin\n  s := TMemoryStream.Create;\n  MasterData1.SaveToStream(s);\n"
     "  s.Position := 0;\n  s.Read(b, s.Size);\n  if Pos('TagStr=\"tag\"', b) > 0 then r := 'children';\n"
     "  s.Clear;\n  MasterData1.SaveToStream(s, False);\n  s.Position := 0;\n  s.Read(b, s.Size);\n"
     "  if Pos('Memo1', b) = 0 then r := r + ' alone';\n  s.Free;\nend.",
     "var b = \"\";\nvar s = new TMemoryStream();\nMasterData1.SaveToStream(s);\ns.Position = 0;\ns.Read(b, s.Size);\n"
     "if (Pos(\"TagStr=\\\"tag\\\"\", b) > 0) r = \"children\";\ns.Clear();\nMasterData1.SaveToStream(s, false);\n"
     "s.Position = 0;\ns.Read(b, s.Size);\nif (Pos(\"Memo1\", b) == 0) r = r + \" alone\";\ns.Free();",
     "children alone"},
    {"the model's collections count and clear",
     "var r: String;\nbegin\n  Report.Variables['a'] := 1;\n  Report.Variables['b'] := 2;\n"
     "  r := IntToStr(Report.Variables.Count);\n  Report.Variables.Clear;\n"
     "  r := r + IntToStr(Report.Variables.Count) + IntToStr(Report.Styles.Count);\nend.",
     "Report.Variables[\"a\"] = 1;\nReport.Variables[\"b\"] = 2;\nr = IntToStr(Report.Variables.Count);\n"
     "Report.Variables.Clear();\nr = r + IntToStr(Report.Variables.Count) + IntToStr(Report.Styles.Count);",
     "200"},
    {"style sets and pictures use files beside the template",
     "var r: String; s: TfrxStyles; p: TfrxPictureView;\nbegin\n  Report.Styles.Add.Name := 'Head';\n"
     "  Report.Styles.SaveToFile('set.fs3');\n  s := TfrxStyles.Create(Report);\n  s.LoadFromFile('set.fs3');\n"
     "  r := s.Find('head').Name;\n  s.Free;\n  p := TfrxPictureView.Create(MasterData1);\n"
     "  p.LoadFromFile('dot.png');\n  r := r + IntToStr(p.Picture.Width);\nend.",
     "Report.Styles.Add().Name = \"Head\";\nReport.Styles.SaveToFile(\"set.fs3\");\n"
     "var s = new TfrxStyles(Report);\ns.LoadFromFile(\"set.fs3\");\nr = s.Find(\"head\").Name;\ns.Free();\n"
     "var p = new TfrxPictureView(MasterData1);\np.LoadFromFile(\"dot.png\");\nr = r + IntToStr(p.Picture.Width);",
     "Head3"},
    {"a member on nil is a script error",
     "var r: String; m: TfrxMemoView;\nbegin\n  m := TfrxMemoView(Report.FindObject('Nothing'));\n  r := m.Text;\nend.",
     "var m = Report.FindObject(\"Nothing\");\nr = TfrxMemoView(m).Text;", "error: Cannot use Text of a nil object"},
};

class ReportModuleScripts : public ReportModule, public ::testing::WithParamInterface<ModuleCase> {
protected:
    // Shared variables live outside the report, so a value that one case writes there would be
    // seen by the next.
    void TearDown() override { frxSharedVariables().Clear(); }
};

TEST_P(ReportModuleScripts, PascalScriptAndJScriptAgree)
{
    const ModuleCase& c = GetParam();
    // Not fatal, so the JScript half runs even when the PascalScript half differs; the streamed
    // text tells which one failed.
    EXPECT_EQ(Run("PascalScript", c.pascal), c.result) << "PascalScript";
    // The JScript run starts from the template again.
    SetUp();
    EXPECT_EQ(Run("JScript", c.jscript), c.result) << "JScript";
}

INSTANTIATE_TEST_SUITE_P(Members, ReportModuleScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) {
                             // Googletest takes only letters, digits and underscores in these
                             // names: "DayOf, MonthOf" becomes "DayOf__MonthOf".
                             std::string name = info.param.name;
                             // The cast below is needed because isalnum wants a value in the
                             // unsigned char range and a plain char may be negative.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(ReportModule, EngineAndOutlineCallsReachTheEngine)
{
    const std::pair<const char*, const char*> sources[] = {
        {"PascalScript",
         "var r: String;\nbegin\n  Engine.ShowBand(MasterData1);\n  Engine.NewPage;\n  Engine.AddAnchor('here');\n"
         "  r := IntToStr(Engine.GetAnchorPage('here')) + IntToStr(Engine.GetAnchorPage('elsewhere')) + ' '\n"
         "    + FloatToStr(Engine.FreeSpace);\n  Engine.CurY := 123.5;\n  Outline.AddItem('a');\n"
         "  Engine.CurY := 124.5;\n  Outline.AddItem('b');\n  Outline.LevelUp;\n  Outline.LevelRoot;\nend."},
        {"JScript",
         "Engine.ShowBand(MasterData1);\nEngine.NewPage();\nEngine.AddAnchor(\"here\");\n"
         "r = IntToStr(Engine.GetAnchorPage(\"here\")) + IntToStr(Engine.GetAnchorPage(\"elsewhere\")) + \" \" + "
         "FloatToStr(Engine.FreeSpace());\nEngine.CurY = 123.5;\nOutline.AddItem(\"a\");\nEngine.CurY = 124.5;\n"
         "Outline.AddItem(\"b\");\nOutline.LevelUp();\nOutline.LevelRoot();"},
    };
    for (const auto& [language, source] : sources) {
        SCOPED_TRACE(language);
        // Assigning keeps the same log object, which the engine and pages refer to, and drops the
        // entries of the previous language.
        log = {};
        // 3 for the known anchor, 1 for the unknown one, then the free space.
        EXPECT_EQ(Run(language, source), "31 123.25");
        EXPECT_EQ(log.shown, (QStringList{QStringLiteral("MasterData1"), QStringLiteral("page")}));
        EXPECT_EQ(log.anchors, QStringList{QStringLiteral("here")});
        // Half-way positions go to the even neighbour.
        EXPECT_EQ(log.outline,
                  (QStringList{QStringLiteral("a@124"), QStringLiteral("b@124"), QStringLiteral("up"),
                               QStringLiteral("root")}));
    }
}

TEST_F(ReportModule, CalcFailureRaisesWithoutAnErrorLine)
{
    const QString prefix = frxResources().Get(QStringLiteral("clErrorInExp"));
    for (const auto& [language, source] :
         {std::pair{"PascalScript", "var r: String;\nbegin\n  r := Report.Calc('1 +');\nend."},
          std::pair{"JScript", "r = Report.Calc(\"1 +\");"}}) {
        SCOPED_TRACE(language);
        const std::string result = Run(language, source);
        // Searching back from position 0 can only match at the start, so this tests for the prefix
        // without fixing the rest of the message.
        EXPECT_EQ(result.rfind("error: " + prefix.toStdString(), 0), 0u) << result;
        EXPECT_EQ(report->Errors(), QStringList());
    }
}

TEST_F(ReportModule, TerminatedStopsTheRunningScript)
{
    // The write takes effect before the next statement: r keeps 'before', and the run ends without
    // raising, or the result would start with "error: ".
    EXPECT_EQ(Run("PascalScript",
                  "var r: String;\nbegin\n  r := 'before';\n  Report.Terminated := True;\n"
                  "  r := 'after';\nend."),
              "before");
    EXPECT_TRUE(report->Terminated());
    // A report that was terminated can run a script again, and the script itself can take the flag
    // back.
    EXPECT_EQ(Run("PascalScript",
                  "var r: String;\nbegin\n  Report.Terminated := False;\n"
                  "  r := BoolToStr(Report.Terminated);\nend."),
              "0");
    EXPECT_FALSE(report->Terminated());
}

TEST_F(ReportModule, NothingIsFreedUnderTheEngineWhileItBuilds)
{
    // Only sets the state that a build would have; no build is started, so the script runs as if
    // called from within one.
    Engine().SetRunning(true);
    // Each pair is a statement and its refusal. The message names the page by its own name and the
    // report by its class.
    const char* refused[][2] = {
        {"Page1.Clear", "error: Clear of Page1 is not allowed while the report is being built"},
        {"Report.Clear", "error: Clear of TfrxReport is not allowed while the report is being built"},
        {"Report.LoadFromFile('script_model.fr3')",
         "error: LoadFromFile of TfrxReport is not allowed while the report is being built"},
    };
    for (const auto& [statement, message] : refused) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(Run("PascalScript",
                      (QStringLiteral("var r: String;\nbegin\n  %1;\nend.").arg(QLatin1String(statement)))
                          .toUtf8()
                          .constData()),
                  message);
        EXPECT_NE(report->FindObject(QStringLiteral("Memo1")), nullptr);
    }
    // A band's children may go: the engine shows bands, not their objects.
    EXPECT_EQ(Run("PascalScript", "var r: String;\nbegin\n  MasterData1.Clear;\n  r := 'ok';\nend."), "ok");
    // Shows that Clear on the band really removed its memo and was not silently skipped.
    EXPECT_EQ(report->FindObject(QStringLiteral("Memo1")), nullptr);

    // With the engine idle the call is let through. A missing file gives False, yet the report has
    // been emptied by then, as the page count of 0 shows.
    Engine().SetRunning(false);
    EXPECT_EQ(Run("PascalScript", "var r: String;\nbegin\n  r := BoolToStr(Report.LoadFromFile('missing.fr3'));\nend."),
              "0");
    EXPECT_EQ(report->PagesCount(), 0);
}

// ShowReport called from the running script does not build on the spot: the script goes on to its
// end and no prepared page exists right after it. With old-style progress switched on, the same
// call raises instead.
TEST_F(ReportModule, ShowReportFromTheReportsOwnScriptBuildsAfterIt)
{
    EXPECT_EQ(Run("PascalScript", "var r: String;\nbegin\n  Report.ShowReport;\n  r := 'asked';\nend."), "asked");
    EXPECT_EQ(report->PreviewPages()->Count(), 0);
    report->SetOldStyleProgress(true);
    EXPECT_EQ(Run("JScript", "Report.ShowReport();\nr = \"asked\";"),
              "error: ShowReport cannot build the report while its own script runs");
}

// IIF and the aggregates have their declarations without a report; only a
// report's own handler gives them a result.
TEST(ReportModuleAlone, IifWithoutAReportIsZero)
{
    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    script.SetAddedBy(TfsModuleMarker);
    script.Add(QString(), std::make_unique<TfsClassesModule>(&script));
    script.Add(QString(), std::make_unique<TfrxReportModelModule>(&script));
    script.SetAddedBy(TfsNoOwner);
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.SetLines({QStringLiteral("var r: String;"), QStringLiteral("begin"),
                     QStringLiteral("  r := VarToStr(IIF(True, 'a', 'b')) + VarToStr(SUM(1));"),
                     QStringLiteral("end.")});
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
    script.Execute();
    // IIF would pick 'a' for True; here both functions give 0 instead, and the two zeros joined
    // make "00".
    EXPECT_EQ(script.Variables(QStringLiteral("r")), platform::Variant(QStringLiteral("00")));
}

// The binding modules stay enrolled once enrolled, as in the program: a later
// start-up enrols them no more.
TEST(ReportModuleAlone, ModelStartupFillsTheModulesPlace)
{
    fsInitializeScriptLanguages();
    fsInitializeBindingModules();
    {
        // Built before the enrolment, so its script does not know the report class. The inner
        // block destroys it before the module is enrolled.
        TfrxReport without(nullptr);
        EXPECT_EQ(without.Script().FindClass(QStringLiteral("TfrxReport")), nullptr);
    }
    // Takes effect for the report constructed after it.
    frxEnrolReportModelModule();
    {
        TfrxReport with(nullptr);
        EXPECT_NE(with.Script().FindClass(QStringLiteral("TfrxDMPPage")), nullptr);
        EXPECT_NE(with.Script().FindClass(QStringLiteral("TWideStrings")), nullptr);
        EXPECT_NE(with.Script().Find(QStringLiteral("frxGlobalVariables")), nullptr);
    }
    // Enrolment is global, so it is taken back for the tests that run later in this process.
    frxWithdrawReportModelModule();
}

} // namespace
