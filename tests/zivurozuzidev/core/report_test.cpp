/*
 * Runs TRMReport and the lookup functions around it against a small fixture of one window, page,
 * object and dataset. Names go through ParserGetValue, whose answer depends on variables, handlers
 * and function libraries and also on the report's current view, dataset, band and page, so tests
 * set that state before they ask. Default styles, library-wide variables and registered function
 * libraries are shared by the whole process; tests that fill them use scope guards to empty them,
 * or later tests would see the leftovers.
 */
#include "zivurozuzidev/core/model/report.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/styles.h"

#include "expect_raises.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;
using testsupport::ExpectRaises;
using zztest::TReportTestView;

namespace {

// Logs only connecting and disconnecting, in call order, so a test can compare the whole sequence;
// the other overrides do nothing. A null report is logged as "connect none".
class TFakePreview : public TRMCustomPreview {
public:
    void BuildProgress(TRMReport*, int, bool) override {}
    void BuildBegin(TRMReport*, bool) override {}
    void BuildEnd(TRMReport*, bool) override {}
    void ShowReport(TRMReport*) override {}
    void Connect(TRMReport* report) override { calls << (report != nullptr ? "connect" : "connect none"); }
    void Print() override {}
    void DisconnectReport() override { calls << "disconnect"; }
    void AssignReport(TRMReport*) override {}
    QStringList calls;
};

// Answers PI3 with 3.
class TTestLibrary : public TRMCustomFunctionLibrary {
public:
    KELVORA_CLASS(TTestLibrary)
    TTestLibrary() { List() << QStringLiteral("PI3"); }

protected:
    // The function index is ignored because the list holds a single name.
    void DoFunction(TRMParser&, int, Variant& value, TRMParamArray&) override { value = Variant(3); }
};

const platform::TClassInfo& TTestLibrary::StaticClassInfo()
{
    // Built once, on the first call, and linked to the base library's class info. The name is the
    // same text that the name resolution test passes to RMUnregisterFunctionLibrary, so the two
    // must change together.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TTestLibrary"), TRMCustomFunctionLibrary::StaticClassInfo(), {});
    return info;
}

// A report named Report1 on the window MainForm, with a page Page1 holding
// the object Memo1, a data module with a dataset, and the dataset Orders
// (alias O) of two rows.
class ReportTest : public ::testing::Test {
protected:
    ReportTest()
    {
        window->SetName(QStringLiteral("MainForm"));
        report->SetName(QStringLiteral("Report1"));
        auto page = std::make_unique<TRMCustomPage>(report);
        page->SetName(QStringLiteral("Page1"));
        // The raw pointer is taken while the page is still held here. It stays valid after the
        // move below, which hands over the page without relocating its objects.
        memo = static_cast<TReportTestView*>(
            page->AddObject(std::make_unique<TReportTestView>(QStringLiteral("Memo1"))));
        memo->SetLeft(5);
        report->Pages().Add(std::move(page));
        // The first row has an amount and a city with an apostrophe, the second a zero and a null.
        // Tests call First() to stand on the 12.5 row.
        orders = zztest::MakeRowsDataset(window.get(), QStringLiteral("Orders"), QStringLiteral("O"),
                                         {{{"amount", Variant(12.5)}, {"city", Variant(QStringLiteral("Xi'an"))}},
                                          {{"amount", Variant(0)}, {"city", Variant::Null()}}},
                                         {QStringLiteral("amount"), QStringLiteral("city")});
    }

    Variant Value(const QString& name)
    {
        // Starts empty, so a name that nothing answers cannot pick up a value from an earlier
        // call.
        Variant value;
        report->ParserGetValue(name, value);
        return value;
    }

    // Must stay declared above report, whose initializer uses it. The report is created with the
    // window as its owner, and the fixture has no delete for it.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TReportTestView* memo = nullptr;
    TRMUserDataset* orders = nullptr;
};

TEST_F(ReportTest, ANewReportHasTheDocumentedDefaultsAndNewReportResetsTheDefinition)
{
    TRMReport fresh(nullptr);
    EXPECT_TRUE(fresh.ThreadPrepareReport());
    EXPECT_EQ(fresh.CompressLevel(), TRMCompressionLevel::rmzcFastest);
    EXPECT_FALSE(fresh.CompressThread());
    EXPECT_TRUE(fresh.ShowProgress());
    EXPECT_EQ(fresh.FileName(), QStringLiteral("未命名"));
    EXPECT_EQ(fresh.Pages().Count(), 0);
    EXPECT_EQ(fresh.PreviewButtons(), 0x67F);
    EXPECT_TRUE(fresh.ModalPreview());
    EXPECT_EQ(fresh.DefaultCopies(), 1);
    EXPECT_FALSE(fresh.ConvertNulls());
    // A report without a master is its own master, so code can go through MasterReport() without a
    // null check.
    EXPECT_EQ(fresh.MasterReport(), &fresh);
    EXPECT_EQ(fresh.Parser()->ParentReport(), &fresh);

    // NewReport is expected to fill the report's styles from this process-wide list, so the one
    // style added here is the one found at the end.
    RMDefaultTextStyles().Add()->SetStyleName(QStringLiteral("Heading"));
    // Runs even when the ASSERT below leaves the test early.
    const platform::TScopeExit clean([] { RMDefaultTextStyles().Clear(); });
    report->Dictionary()->Variables()->SetVariable(QStringLiteral("V"), Variant(1));
    report->Script()->Add(QStringLiteral("begin end."));
    report->SetConvertNulls(true);
    report->SetAutoSetPageLength(true);
    // The page length setting gives 2 and the temp file setting below adds 4, making 6.
    // ConvertNulls is already on here and adds nothing to the flags.
    EXPECT_EQ(report->ReportFlags(), 2u);
    report->SetUseTempFile(true);
    EXPECT_EQ(report->ReportFlags(), 6u);
    report->SetspPrintOffsetLeft(96);
    // 96 pixels at 96 per inch are one inch, 25.4 mm, which is 25400 in thousandths of a
    // millimetre.
    EXPECT_EQ(report->nmPrintOffsetLeft(), 25400);
    report->SetFileName(QStringLiteral("x.rls"));
    report->Title = QStringLiteral("T");
    // The settings above were first moved off their defaults, so the checks below cannot pass
    // merely because nothing had changed.
    report->NewReport();
    EXPECT_EQ(report->Pages().Count(), 0);
    EXPECT_EQ(report->Dictionary()->Variables()->Count(), 0);
    EXPECT_EQ(report->Script()->Count(), 0);
    EXPECT_FALSE(report->ConvertNulls());
    EXPECT_EQ(report->ReportFlags(), 0u);
    EXPECT_EQ(report->nmPrintOffsetLeft(), 0);
    EXPECT_EQ(report->FileName(), QStringLiteral("未命名"));
    EXPECT_TRUE(report->Title.isEmpty());
    ASSERT_EQ(report->TextStyles()->Count(), 1);
    EXPECT_EQ(report->TextStyles()->GetColumn(0)->StyleName(), QStringLiteral("Heading"));
}

TEST_F(ReportTest, GlobalObjectsAreTheReportItsPagesObjectsAndTheOwnersComponents)
{
    // Lookup ignores case: SELF, report1, page1 and MEMO1 differ in case from the names the
    // fixture set.
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("SELF")), report);
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("report1")), report);
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("page1")), report->Pages().Pages(0));
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("MEMO1")), memo);
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("Orders")), orders);
    // A path that starts with the owner's own name leads to the same component as the bare name.
    EXPECT_EQ(report->FindGlobalObject(QStringLiteral("MainForm.Orders")), orders);
    // An unknown name raises here instead of giving null, so a caller has to be ready for the
    // exception. FindObject with an empty name, below, returns null.
    ExpectRaises<platform::EClassNotFound>([&] { report->FindGlobalObject(QStringLiteral("Nothing")); },
                                           QStringLiteral("Missing Nothing"));
    EXPECT_EQ(report->FindObject(QString()), nullptr);
    report->AddFunction(QStringLiteral("TAX"), QStringLiteral("Money"), QStringLiteral("N"),
                        QStringLiteral("TAX(<X>)|the tax on X"));
    EXPECT_EQ(report->FunctionLibrary()->List(), QStringList{"TAX"});
    ASSERT_EQ(report->FunctionLibrary()->FunctionList().size(), 1u);
    EXPECT_EQ(report->FunctionLibrary()->FunctionList()[0].FuncPara, QStringLiteral("N"));
    TRMCustomPage* data = report->DataPage();
    EXPECT_TRUE(data->IsDataPage());
    // A second call must give the same page, or objects put on the data page would be lost to
    // later callers.
    EXPECT_EQ(report->DataPage(), data);
    platform::TForm* host = report->DialogForm();
    EXPECT_EQ(host->Name(), QStringLiteral("RMDialogForm"));
    // With its left edge at -1000 and a width of 1, the host form lies outside the visible area of
    // a screen that starts at 0.
    EXPECT_EQ(host->Left(), -1000);
    EXPECT_EQ(host->Width(), 1);
}

TEST_F(ReportTest, AllObjectsListsTheDatabaseObjectsOfDialogAndDataPagesAgainOnEachCall)
{
    // A picture view serves as the database object here, as the list goes by the DBComponent flag
    // and not by the view's class.
    const auto put = [](TRMCustomPage* page, const QString& name, bool database) {
        auto* view = static_cast<TRMView*>(page->AddObject(std::make_unique<TRMPictureView>()));
        view->SetName(name);
        view->DBComponent = database;
        return view;
    };
    // Carries the flag but sits on a page that is neither a dialog nor a data page, so it must not
    // be listed.
    put(report->Pages().Pages(0), QStringLiteral("OnReportPage"), true);
    TRMView* table = put(report->DataPage(), QStringLiteral("Table1"), true);
    put(report->DataPage(), QStringLiteral("Plain"), false);
    put(report->Pages().Add(std::make_unique<TRMDialogPage>(report)), QStringLiteral("Query1"), true);
    const auto names = [this] {
        QStringList list;
        for (const TRMView* view : report->AllObjects())
            list << view->Name();
        return list.join(u',');
    };
    // OnReportPage is dropped for its page and Plain for its flag, which leaves two names in page
    // order.
    EXPECT_EQ(names(), QStringLiteral("Table1,Query1"));
    // The names are asked for again after this; a list kept from the first call would still hold
    // the deleted table.
    report->DataPage()->DeleteObj(table);
    EXPECT_EQ(names(), QStringLiteral("Query1"));
}

TEST_F(ReportTest, FreedDatasetPreviewAndDataDictionaryAreForgotten)
{
    auto* dataset = new TRMUserDataset(window.get());
    auto* dataDictionary = new TRMDataDictionary(window.get());
    auto preview = std::make_unique<TFakePreview>();
    report->SetDataset(dataset);
    report->SetDataDictionary(dataDictionary);
    report->SetPreview(preview.get());
    // Both are deleted while the report still refers to them. The report has to clear its pointers
    // itself, or the getters below would return freed objects.
    delete dataset;
    delete dataDictionary;
    EXPECT_EQ(report->Dataset(), nullptr);
    EXPECT_EQ(report->DataDictionary(), nullptr);
    preview.reset();
    EXPECT_EQ(report->Preview(), nullptr);

    // A replaced control is disconnected; the one attached when the report
    // goes is told to hand the report back.
    TFakePreview first;
    TFakePreview second;
    {
        // The inner scope ends the report's life before the previews', so the disconnect made on
        // destruction can still be logged.
        TRMReport owned(nullptr);
        owned.SetPreview(&first);
        // Replacing the control calls Connect with null on the old one. Neither control logs a
        // "connect", so attaching alone calls nothing on the new one.
        owned.SetPreview(&second);
    }
    EXPECT_EQ(first.calls, QStringList{"connect none"});
    EXPECT_EQ(second.calls, QStringList{"disconnect"});
}

TEST_F(ReportTest, ABuildErrorNamesTheReportTheObjectItsTextAndTheFailure)
{
    memo->lines.Add(QStringLiteral("[Total]"));
    memo->lines.Add(QStringLiteral("line 2"));
    report->CurrentView = memo;
    // The object is taken from CurrentView, which has to be set before the error is handled. The
    // message lists the heading, the object's lines, the report, the object and the failure,
    // separated by carriage returns.
    report->HandleBuildError(platform::EConvertError(QStringLiteral("'x' is not a valid integer value")));
    EXPECT_TRUE(report->ErrorFlag());
    EXPECT_TRUE(report->Terminated());
    EXPECT_EQ(report->ErrorMsg(), QStringLiteral("计算时发生错误\r[Total]\rline 2\r\r报表: Report1\r对象: Memo1\r\r"
                                                 "'x' is not a valid integer value"));
    // A text longer than a box shows is not quoted: the object's name says where it is.
    memo->lines.Clear();
    memo->lines.Add(QString(600, u'['));
    memo->lines.Add(QString(600, u']'));
    // The flag is already set from the first failure, yet the message is replaced: the newest
    // error is the one shown. With two lines of 600 characters the quote is left out.
    report->HandleBuildError(platform::Exception(QStringLiteral("嵌套过深")));
    EXPECT_EQ(report->ErrorMsg(), QStringLiteral("计算时发生错误\r\r报表: Report1\r对象: Memo1\r\r嵌套过深"));
    // Without a current view both the quoted text and the object line disappear, leaving the
    // report name and the failure.
    report->CurrentView = nullptr;
    report->HandleBuildError(platform::EZeroDivide(QStringLiteral("Floating point division by zero")));
    EXPECT_EQ(report->ErrorMsg(), QStringLiteral("计算时发生错误\r\r报表: Report1\r\rFloating point division by zero"));
}

// Each name against a report that has a value handler, dictionary, library
// and own variables, objects and a dataset: the first source that knows it
// answers.
TEST_F(ReportTest, NamesResolveInTheDocumentedOrder)
{
    // There is no found flag here: the handler answers by setting the value, and leaving it alone
    // lets the search go on to the next source.
    report->OnGetValue = [](const QString& name, Variant& value) {
        if (name == QLatin1String("Handled") || name == QLatin1String("Dup"))
            value = Variant(QStringLiteral("handler"));
    };
    // Unlike the value handler, this one reports through found whether it knows the name.
    report->OnUserFunction = [](const QString& name, TRMParamArray&, Variant& value, bool& found) {
        found = name == QLatin1String("USERFN");
        if (found)
            value = Variant(QStringLiteral("user"));
    };
    RMRegisterFunctionLibrary(std::make_unique<TTestLibrary>());
    // The library and the variables are process-wide, so both are removed however the test ends.
    const platform::TScopeExit unregister([] {
        RMUnregisterFunctionLibrary(QStringLiteral("TTestLibrary"));
        RMVariables().Clear();
    });
    TRMVariables& dictionary = *report->Dictionary()->Variables();
    // Also answered by the handler above, which comes first, so this value must not be seen.
    dictionary.SetVariable(QStringLiteral("Dup"), Variant(QStringLiteral("dictionary")));
    // A string variable is returned as it stands. Text set through SetVariable in the dictionary
    // is evaluated, which is why "hello" below comes back as HELLO while this stays in lower case.
    dictionary.SetStringVariable(QStringLiteral("InDict"), Variant(QStringLiteral("dictionary")));
    // Evaluated against the current row: 12.5 * 2 gives 25.
    dictionary.SetVariable(QStringLiteral("Twice"), Variant(QStringLiteral("O.\"amount\" * 2")));
    dictionary.SetVariable(QStringLiteral("Greeting"), Variant(QStringLiteral("hello")));
    dictionary.SetVariable(QStringLiteral("Field"), Variant(QStringLiteral("O.\"city\"")));
    // Library variables come after the dictionary, so InDict answers "dictionary". Their text is
    // not evaluated: LibOnly gives "library" in lower case.
    RMVariables().SetVariable(QStringLiteral("InDict"), Variant(QStringLiteral("library")));
    RMVariables().SetVariable(QStringLiteral("LibOnly"), Variant(QStringLiteral("library")));
    RMVariables().SetVariable(QStringLiteral("Both"), Variant(QStringLiteral("library")));
    // The library's variable of the same name wins, so Both gives "library" and the report's own
    // value stays hidden.
    report->Variables()->SetVariable(QStringLiteral("Both"), Variant(QStringLiteral("own")));
    report->Variables()->SetVariable(QStringLiteral("OwnOnly"), Variant(QStringLiteral("own")));
    // Shares its name with the object. The bare name gives the variable, while Memo1.Left still
    // reaches the object and gives 5.
    report->Variables()->SetVariable(QStringLiteral("Memo1"), Variant(QStringLiteral("own")));
    report->Variables()->SetVariable(QStringLiteral("N"), Variant(4));
    // Lets the field be written under its alias, so o."城市" reads the same column as O."city".
    report->Dictionary()->FieldAliases()->SetVariable(QStringLiteral("O.\"city\""), Variant(QStringLiteral("城市")));
    report->SetspPrintOffsetLeft(96);
    // Bare property names are looked up on the current view, so Left gives 5, as set in the
    // fixture.
    report->CurrentView = memo;
    // Bare field names are looked up in the current dataset, so amount gives 12.5 without an alias
    // in front.
    report->CurrentDataset = orders;
    orders->First();

    // Rows that no single source knows are evaluated as expressions: with N at 4, N * 2 + 1 gives
    // 9.
    const std::pair<const char*, const char*> rows[] = {
        {"Handled", "handler"},
        {"Dup", "handler"},
        {"InDict", "dictionary"},
        {"Twice", "25"},
        {"Greeting", "HELLO"}, // a plain word evaluates to itself, upper-cased
        {"Field", "Xi'an"},
        {"O.\"amount\"", "12.5"},
        {"o.\"城市\"", "Xi'an"},
        {"amount", "12.5"},
        {"LibOnly", "library"},
        {"Both", "library"},
        {"OwnOnly", "own"},
        {"Memo1", "own"},
        {"Memo1.Left", "5"},
        {"Left", "5"},
        {"Self.SPPRINTOFFSETLEFT", "96"},
        {"CurReport.APPENDBLANKING", "False"},
        {"Page1.Visible", "1"},
        {"MainForm.Orders.AliasName", "O"},
        {"N * 2 + 1", "9"},
        {"PI3", "3"},
        {"USERFN", "user"},
        {"Unknown", ""},
    };
    for (const auto& [name, expected] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::VarToStr(Value(QString::fromUtf8(name))), QString::fromUtf8(expected));
    }
    // Checked apart from the table, because VarToStr gives an empty text both for null and for an
    // empty string.
    EXPECT_TRUE(Value(QStringLiteral("Unknown")).IsNull());
    // With this on, an unknown name comes back in brackets instead of as null.
    report->NeedAddBreakedVariable = true;
    // The name comes back as the expression's callback upper-cased it.
    EXPECT_EQ(Value(QStringLiteral("Unknown")).AsString(), QStringLiteral("[UNKNOWN]"));
    // None of the lookups above, unknown names included, may mark the report as failed.
    EXPECT_FALSE(report->ErrorFlag());
}

TEST_F(ReportTest, BuiltInNamesAnswerFromTheBuildStateOfTheReportAndItsMaster)
{
    // Page numbers, the page count and the build's moment come from the
    // master report; band, page and current value from the report itself.
    TRMReport* master = new TRMReport(window.get());
    report->SetMasterReport(master);
    // Page numbers count from 0 here: 6 with a start page of 2 is expected as 6 - 2 + 1 = 5.
    master->PageNo = 6;
    master->StartPageNo = 2;
    master->TotalPages = 9;
    master->CurrentDate = 46000;
    master->CurrentTime = 0.75;
    master->CurrentDateTime = 46000.75;
    // Differs from the master's values, so reading the wrong report would show up in the table.
    report->PageNo = 1;
    report->TotalPages = 1;
    report->CurrentDate = 1;
    std::unique_ptr<TRMBand> band = RMNewBand(TRMBandType::rmbtMasterData);
    // Positions[0] supplies the 3 expected for the line and Positions[1] the 17 expected for
    // _RM_LineThough.
    band->Positions[0] = 3;
    band->Positions[1] = 17;
    report->CurrentBand = band.get();
    std::unique_ptr<TRMCustomPage> page = RMCreatePageByClassName(report, QStringLiteral("TRMReportPage"));
    platform::DownCast<TRMReportPage>(page.get())->CurrentPos = 4;
    // CurrentBand and CurrentPage are plain pointers to objects this test owns; both are set back
    // to null before those objects go.
    report->CurrentPage = page.get();
    report->CurrentValue = Variant(QStringLiteral("printed"));
    // Library-wide and own variables of a built-in name do not hide it.
    RMVariables().SetVariable(QStringLiteral("_RM_TotalPages"), Variant(QStringLiteral("library")));
    const platform::TScopeExit clear([] { RMVariables().Clear(); });
    report->Variables()->SetVariable(QStringLiteral("_RM_Line"), Variant(QStringLiteral("own")));

    const struct {
        const char* name;
        Variant expected;
    } rows[] = {
        {"_RM_Page", Variant(5)},
        {"_rm_page", Variant(5)},
        {"_RM_TotalPages", Variant(9)},
        {"_RM_Line", Variant(3)},
        {"_RM_Column", Variant(3)},
        {"_RM_LineThough", Variant(17)},
        {"_RM_Current", Variant(4)},
        {"_RM_Date", Variant::FromDateTime(46000)},
        {"_RM_Time", Variant::FromDateTime(0.75)},
        {"_RM_DateTime", Variant::FromDateTime(46000.75)},
        {"VALUE", Variant(QStringLiteral("printed"))},
        {"_RM_ApplicationPath", Variant(platform::ExeFolder())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Variant value = Value(QString::fromUtf8(row.name));
        // The type is compared as well, since the number 5 and the text "5" look the same once
        // converted.
        EXPECT_EQ(value.VarType(), row.expected.VarType());
        EXPECT_EQ(platform::VarToStr(value), platform::VarToStr(row.expected));
    }

    // A dictionary variable of the same name comes first; with no band or
    // no report page being built the counters read 0.
    report->Dictionary()->Variables()->SetStringVariable(QStringLiteral("_RM_Page"), Variant(QStringLiteral("dict")));
    EXPECT_EQ(platform::VarToStr(Value(QStringLiteral("_RM_Page"))), QStringLiteral("dict"));
    report->CurrentBand = nullptr;
    report->CurrentPage = nullptr;
    for (const char* name : {"_RM_Line", "_RM_LineThough", "_RM_Column", "_RM_Current"})
        EXPECT_EQ(Value(QString::fromUtf8(name)).AsInteger(), 0) << name;
    // A false result must leave the caller's value untouched, whether or not the unknown name
    // starts with _RM_.
    Variant untouched(QStringLiteral("kept"));
    EXPECT_FALSE(report->GetBuiltInValue(QStringLiteral("_RM_Nothing"), untouched));
    EXPECT_FALSE(report->GetBuiltInValue(QStringLiteral("Other"), untouched));
    EXPECT_EQ(untouched.AsString(), QStringLiteral("kept"));
}

TEST_F(ReportTest, FormattedValuesUseTheObjectsFormatAndHideZeros)
{
    report->CurrentDataset = orders;
    orders->First();
    // A format after # in the expression applies when the object has none: 12.5 with #N0.00 gives
    // 12.50. Hiding zeros goes by the value and not by the formatted text, so 1 - 1 gives an empty
    // text despite N0.00, and a quoted '0' counts as zero too.
    const struct {
        const char* expression;
        const char* format;
        bool hideZeros;
        const char* text;
    } rows[] = {
        {"O.\"amount\"", "", false, "12.5"},
        {"O.\"amount\" #N0.00", "", false, "12.50"},
        {"O.\"amount\"", "N0.000", false, "12.500"},
        {"0", "", true, ""},
        {"'0'", "", true, ""},
        {"0", "", false, "0"},
        {"1 - 1", "N0.00", true, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expression);
        memo->formatText = QString::fromUtf8(r.format);
        memo->hideZeros = r.hideZeros;
        // A filler text, so that a hidden zero has to clear the result and not merely leave it
        // unwritten.
        QString text = QStringLiteral("before");
        report->GetFormattedValue(memo, QString::fromUtf8(r.expression), text);
        EXPECT_EQ(text, QString::fromUtf8(r.text));
    }
    // Keeps the expression formatted last, here the final row of the table.
    EXPECT_EQ(report->CurrentVariable, QStringLiteral("1 - 1"));

    memo->formatText.clear();
    memo->hideZeros = false;
    QString text;
    report->GetFormattedFieldValue(memo, orders, text, QStringLiteral("city"));
    EXPECT_EQ(text, QStringLiteral("Xi'an"));
    // The dataset still stands on the 12.5 row, but this flag makes the result empty and resets
    // CurrentValue as well.
    report->Flag_TableEmpty = true;
    report->GetFormattedValue(memo, QStringLiteral("O.\"amount\""), text);
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(report->CurrentValue.IsEmpty());
}

TEST_F(ReportTest, AnchorsGiveTheirPageNumber)
{
    EXPECT_EQ(report->GetAnchorPage(QStringLiteral("none")), -1);
    // The anchor takes its page from the report's state when it is added, so this comes before
    // AddAnchor. Index 2 is reported as page 3.
    report->PageNo = 2;
    report->CurrentPage = report->Pages().Pages(0);
    report->CurrentPage->nmCurrentY = 25400;
    report->AddAnchor(QStringLiteral("Chapter"));
    // Anchor names are matched without regard to case.
    EXPECT_EQ(report->GetAnchorPage(QStringLiteral("chapter")), 3);
    EXPECT_EQ(report->GetAnchorPage(QStringLiteral("other")), -1);
}

// Two-part references find a dataset by alias: one bound to this report
// first, else an unbound one, never one bound to another report.
TEST_F(ReportTest, DataReferencesResolveDatasetsByAliasAndPath)
{
    TRMReport other(nullptr);
    // Shares the alias P and belongs to the report's own window, but is bound to another report,
    // so it must be passed over.
    auto* boundElsewhere = zztest::MakeRowsDataset(window.get(), QStringLiteral("E"), QStringLiteral("P"), {},
                                                   {QStringLiteral("x")});
    boundElsewhere->SetParentReport(&other);
    // A second root outside the report's window, used to tell owner-only lookup from the general
    // one.
    auto stranger = std::make_unique<platform::TComponent>(nullptr);
    auto* unbound = zztest::MakeRowsDataset(stranger.get(), QStringLiteral("U"), QStringLiteral("P"), {},
                                            {QStringLiteral("x")});
    TRMDataset* dataset = nullptr;
    QString field;
    // The quotes are removed, and the field keeps the case of the reference: X, although the
    // dataset declares x.
    RMResolveDatasetAndField(report, QStringLiteral("P.\"X\""), dataset, field);
    EXPECT_EQ(dataset, unbound);
    EXPECT_EQ(field, QStringLiteral("X"));
    // Now the unbound dataset is out of reach because another component owns it, and the result is
    // reset to null.
    report->SetOnlyOwnerDataSet(true);
    RMResolveDatasetAndField(report, QStringLiteral("P.x"), dataset, field);
    EXPECT_EQ(dataset, nullptr);
    auto* bound = zztest::MakeRowsDataset(stranger.get(), QStringLiteral("B"), QStringLiteral("P"), {},
                                          {QStringLiteral("x")});
    // Binding outweighs ownership: this dataset is found with the owner-only setting still on,
    // although the window does not own it.
    bound->SetParentReport(report);
    RMResolveDatasetAndField(report, QStringLiteral("P.x"), dataset, field);
    EXPECT_EQ(dataset, bound);

    // An unknown field still gives the dataset, with an empty field name. A wrong form name, five
    // parts or a single name give neither.
    const struct {
        const char* name;
        TRMDataset* dataset;
        const char* field;
    } paths[] = {
        {"Orders.amount", orders, "amount"},
        {"MainForm.Orders.\"city\"", orders, "city"},
        {"MainForm.Orders.nothing", orders, ""},
        {"Elsewhere.Orders.city", nullptr, ""},
        {"a.b.c.d.e", nullptr, ""},
        {"amount", nullptr, ""},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // Only the dataset is reset between rows. The field keeps "city" from the second row, so
        // the third passes only if the function clears it.
        dataset = nullptr;
        RMResolveDatasetAndField(report, QString::fromUtf8(p.name), dataset, field);
        EXPECT_EQ(dataset, p.dataset);
        EXPECT_EQ(field, QString::fromUtf8(p.field));
    }
}

TEST_F(ReportTest, ComponentLookupsAndNameHelpers)
{
    EXPECT_EQ(RMFindComponent(window.get(), QStringLiteral("orders")), orders);
    EXPECT_EQ(RMFindComponent(window.get(), QStringLiteral("MainForm.Orders")), orders);
    EXPECT_EQ(RMFindComponent(window.get(), QStringLiteral("Other.Orders")), nullptr);
    EXPECT_EQ(RMFindComponent(window.get(), QString()), nullptr);
    // A name of very many parts, as a damaged template can hold, is looked
    // up part by part without growing the stack or copying the rest.
    const QString longPath = QStringLiteral("MainForm.").repeated(200000);
    EXPECT_EQ(RMFindComponent(window.get(), longPath + QStringLiteral("Orders")), orders);
    // The path ends in a dot, so its last part is empty and nothing is found.
    EXPECT_EQ(RMFindComponent(window.get(), longPath), nullptr);
    EXPECT_EQ(RMFindComponentInTree(QStringLiteral("Orders"), window.get()), orders);
    // The root itself counts as part of the tree and is found by its own name.
    EXPECT_EQ(RMFindComponentInTree(QStringLiteral("MainForm"), window.get()), window.get());
    EXPECT_EQ(RMFindComponentInTree(QStringLiteral("Orders"), nullptr), nullptr);
    // Matches a base class as well, since orders is a TRMUserDataset; the class name must match in
    // case, as the next check shows.
    EXPECT_TRUE(RMIsClassByName(orders, QStringLiteral("TRMDataset")));
    EXPECT_FALSE(RMIsClassByName(orders, QStringLiteral("trmdataset")));
    EXPECT_EQ(RMGetControlPropValue(report, QStringLiteral("Orders"), QStringLiteral("RangeEndCount")).AsInteger(), 0);
    EXPECT_EQ(RMGetControlPropValue(report, QStringLiteral("Orders"), QStringLiteral("AliasName")).AsString(),
              QStringLiteral("O"));
    // An unknown component gives 0 here and raises nothing.
    EXPECT_EQ(RMGetControlPropValue(report, QStringLiteral("Nobody"), QStringLiteral("AliasName")).AsInteger(), 0);

    platform::TStringList list;
    // The list receives the alias O and not the component name Orders.
    RMGetComponentsOfClass(window.get(), QStringLiteral("TRMDataset"), list, nullptr);
    EXPECT_EQ(list.Text(), QStringLiteral("O\r\n"));
    // The last argument is left out of the result. The list is emptied first, or the O from the
    // call above would remain.
    RMGetComponentsOfClass(window.get(), QStringLiteral("TRMDataset"), list, orders);
    EXPECT_EQ(list.Count(), 0);

    // Quotes are removed only as a pair with text between them: an empty pair or a lone opening
    // quote comes back unchanged.
    const std::pair<const char*, const char*> quotes[] = {{"\"ab\"", "ab"}, {"\"\"", "\"\""}, {"\"a", "\"a"}};
    for (const auto& [text, stripped] : quotes)
        EXPECT_EQ(RMStripDoubleQuotes(QString::fromUtf8(text)), QString::fromUtf8(stripped));
    // The last part of the path is the field name, without brackets and quotes. A lone bracket
    // leaves the caller's value alone, hence "kept".
    const std::pair<const char*, const char*> references[] = {
        {"[A.\"Order date\"]", "Order date"}, {"[Form.A.city]", "city"}, {"[city]", "city"}, {"[", "kept"}};
    for (const auto& [reference, name] : references) {
        QString field = QStringLiteral("kept");
        RMExtractFieldName(QString::fromUtf8(reference), field);
        EXPECT_EQ(field, QString::fromUtf8(name)) << reference;
    }

    TRMDataset* rows = nullptr;
    // With true as the third argument the text is a row count, and the dataset returned must run
    // through exactly five rows.
    RMFindBandDataset(report, QStringLiteral("5"), true, rows);
    // Stops the test here on null, as the loop below uses the pointer.
    ASSERT_NE(rows, nullptr);
    int count = 0;
    for (rows->First(); !rows->Eof(); rows->Next())
        ++count;
    EXPECT_EQ(count, 5);
    TRMDataset* byName = nullptr;
    // With false the text is the name of an existing dataset, found here by its alias.
    RMFindBandDataset(report, QStringLiteral("O"), false, byName);
    EXPECT_EQ(byName, orders);
    // Text that is not a number cannot be a row count; the failure is recorded in the report's
    // error flag and not thrown to the caller.
    RMFindBandDataset(report, QStringLiteral("x"), true, byName);
    EXPECT_TRUE(report->ErrorFlag());
}

} // namespace
