/*
 * Evaluates report expressions through the report's own parser and checks the values, value types,
 * errors and dialog texts that the standard function library gives, then follows aggregate calls
 * from memo text to printed totals. An aggregate call has two phases: with InitAggregate on it
 * registers an entry on the data band, and with it off the same text reads the total that the
 * records have built up. Function libraries and the prompt service are shared by the whole
 * process, so the tests that register or replace them also put them back.
 */
#include "zivurozuzidev/core/expressions/function_library.h"

#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zz_report_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

// Answers every input box with the prompt and the text it started with.
class TAnsweringPrompts : public zztest::TRecordingPrompts {
public:
    // The answer joins prompt and starting text, so one result shows that both arguments arrived:
    // INPUT('名称', '甲') must give "名称/甲". Returning true stands for a confirmed box.
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        boxes << QStringLiteral("input|") + caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
        value = prompt + QLatin1Char('/') + value;
        return true;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        boxes << QStringLiteral("dlg|") + msg;
        return platform::IDOK;
    }
};

// A second library with a single function name, there to show that registration order holds and
// that libraries other than the standard one survive a change of language.
class TOtherLibrary : public TRMFunctionLibrary {
public:
    KELVORA_CLASS(TOtherLibrary)
    TOtherLibrary() { List() << QStringLiteral("OTHER"); }
    std::unique_ptr<TRMCustomFunctionLibrary> NewInstance() const override { return std::make_unique<TOtherLibrary>(); }
};

const platform::TClassInfo& TOtherLibrary::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TOtherLibrary"), TRMFunctionLibrary::StaticClassInfo(), {});
    return info;
}

// A report on a window with the dataset Orders (alias O) of one row whose
// city is Null, and the standard library registered.
class StdFunctions : public ::testing::Test {
protected:
    // The field handler has to be in place before a FIELDISNULL row asks for it, and Init comes
    // before First so that the dataset stands on its one row. The prompt service takes ownership
    // of the recorder, while prompts stays as a plain pointer for reading the boxes and is valid
    // until the destructor puts the previous service back.
    StdFunctions()
    {
        window->SetName(QStringLiteral("MainForm"));
        report->SetName(QStringLiteral("Report1"));
        orders = zztest::MakeRowsDataset(window.get(), QStringLiteral("Orders"), QStringLiteral("O"),
                                         {{{"amount", Variant(12.5)}, {"city", Variant::Null()}}},
                                         {QStringLiteral("amount"), QStringLiteral("city")});
        orders->OnGetFieldIsNull = [this](const QString& field, bool& isNull) {
            isNull = orders->GetFieldValue(field).IsNull();
        };
        orders->Init();
        orders->First();
        RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
        previous_ = platform::SetPromptService(std::unique_ptr<platform::TPromptService>(prompts));
    }
    ~StdFunctions() override
    {
        platform::SetPromptService(std::move(previous_));
        RMFreeFunctionLibraries();
    }

    Variant Calc(const QString& expression) { return report->Parser()->Calc(Variant(expression)); }

    // The window is declared before the report because members are initialised in this order and
    // the report is created with the window as its owner.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMUserDataset* orders = nullptr;
    TAnsweringPrompts* prompts = new TAnsweringPrompts;

private:
    std::unique_ptr<platform::TPromptService> previous_;
};

// One expression with the type and text of its result. The type is held apart from the text
// because text alone hides differences: STRTOFLOAT('') gives the integer 0, while MAXNUM(3, 5)
// gives 5 as a double.
struct TFunctionRow {
    const char* expression;
    platform::TVarType type; // varEmpty: an error of the class named by text
    const char* text;
};

// 2023-10-21 and its neighbours are built with STRTODATE under the fixed
// short date "yyyy/M/d".
const TFunctionRow kFunctionRows[] = {
    {"STRTOFLOAT('')", platform::varInteger, "0"},
    {"STRTOFLOAT('1.5')", platform::varDouble, "1.5"},
    {"STRTOFLOAT('1,5x')", platform::varEmpty, "EConvertError"},
    {"PARAMSTR(1000)", platform::varUString, ""},
    {"EXTRACTFILEPATH('/data/in/orders.db')", platform::varUString, "/data/in/"},
    {"STRINGOFCHAR('ab', 3)", platform::varUString, "aaa"},
    {"STRINGOFCHAR('', 3)", platform::varUString, ""},
    {"STRINGOFCHAR('a', 2000000000)", platform::varEmpty, "EOutOfMemory"},
    {"MONTHTOENGLISHSHORT(2)", platform::varUString, "Feb"},
    {"MONTHTOENGLISHLONG(13)", platform::varUString, ""},
    {"SINGNUMTOBIG(1234, 2)", platform::varUString, "叁"},
    {"SMALLTOBIG('2023')", platform::varUString, "贰零贰叁"},
    {"CURRTOBIGNUM(10.5)", platform::varUString, "壹拾元零伍角整"},
    {"RMROUND(2.125, 2)", platform::varDouble, "2.13"},
    {"RMROUND(2.5, 0)", platform::varDouble, "2"},
    {"STRTOINT('42')", platform::varInteger, "42"},
    {"STRTOINT('')", platform::varInteger, "0"},
    {"STRTOINT('4x')", platform::varEmpty, "EConvertError"},
    {"ABS(0 - 2.5)", platform::varDouble, "2.5"},
    {"GETCONTROLPROPVALUE('NoSuch', 'Left')", platform::varInteger, "0"},
    {"FORMATDATETIME('yyyy-mm-dd', STRTODATE('2023/10/21'))", platform::varUString, "2023-10-21"},
    {"FORMATDATETIME('yyyy', NOSUCHNAME)", platform::varUString, "0"},
    {"FORMATFLOAT('0.00', 3.14159)", platform::varUString, "3.14"},
    {"FORMATTEXT('000-0000', '1234567')", platform::varUString, "123-4567"},
    {"LENGTH('汉字ab')", platform::varInteger, "4"},
    {"LOWERCASE('AbC')", platform::varUString, "abc"},
    {"NAMECASE('john smith')", platform::varUString, "John smith"},
    {"POS('c', 'abc')", platform::varInteger, "3"},
    {"POS('x', 'abc')", platform::varInteger, "0"},
    {"TRIM('  a b ')", platform::varUString, "a b"},
    {"UPPERCASE('abc')", platform::varUString, "ABC"},
    {"DIV(7, 2)", platform::varInteger, "3"},
    {"DIV(7, 0)", platform::varEmpty, "EDivByZero"},
    {"MAXNUM(3, 5)", platform::varDouble, "5"},
    {"MINNUM(3, 5)", platform::varDouble, "3"},
    {"DAY(STRTODATE('2023/10/21'))", platform::varInteger, "21"},
    {"MONTH(STRTODATE('2023/10/21'))", platform::varInteger, "10"},
    {"YEAR(STRTODATE('2023/10/21'))", platform::varInteger, "2023"},
    {"INPUT('名称', '甲')", platform::varUString, "名称/甲"},
    {"MESSAGEBOX('正文', '标题')", platform::varInteger, "1"},
    {"SHOWMESSAGE('你好')", platform::varUString, "0"},
    {"FIELDISNULL('Orders.city')", platform::varBoolean, "True"},
    {"FIELDISNULL('Orders.amount')", platform::varBoolean, "False"},
    {"FIELDISNULL('Orders.nosuch')", platform::varBoolean, "False"},
    {"CHINADATE(STRTODATE('2023/10/21'))", platform::varUString, "二○二三年十月二十一日"},
    {"CHINADATE(STRTODATE('2024/12/30'))", platform::varUString, "二○二四年十二月三十日"},
    {"CHINADATE(STRTODATE('2001/1/5'))", platform::varUString, "二○○一年一月五日"},
    {"CHINADATE(STRTODATE('2001/11/10'))", platform::varUString, "二○○一年十一月十日"},
    {"IIF(1 = 2, DIV(1, 0), 5)", platform::varDouble, "5"},
    {"IF(1 = 1, 'a', DIV(1, 0))", platform::varUString, "a"},
    {"IIF(NOSUCHNAME, 'yes', 'no')", platform::varUString, "no"},
    {"RMFORMAT(1234.5, 'N#,##0.00')", platform::varUString, "1,234.50"},
    {"STRTODATE('21 Oct')", platform::varEmpty, "EConvertError"},
    {"FORMATDATETIME('hh:nn', STRTOTIME('9:05:00'))", platform::varUString, "09:05"},
    {"CNUMBER('1234.5')", platform::varUString, "壹千贰百叁十肆点伍"},
    {"COPY('abcdef', 2, 3)", platform::varUString, "bcd"},
    {"COPY('abc', 0, 2)", platform::varUString, "ab"},
    {"COPY(NOSUCHNAME, 1, 2)", platform::varUString, ""},
    {"SUM(1)", platform::varUString, "0"},
    {"COUNT(MasterData1)", platform::varUString, "0"},
    {"NUMTOLETTERS(12.34)", platform::varUString, "twelve and Cents thirty-four"},
    {"RMIIFBlank('a', 'b + 1')", platform::varUString, "a"},
    {"INT(2.9999999999999)", platform::varInt64, "3"},
    {"INT(0 - 2.5)", platform::varDouble, "-2"},
    {"FRAC(2.25)", platform::varDouble, "0.25"},
    {"FRAC(2.99999999999999)", platform::varDouble, "0"},
    {"ROUND(2.5)", platform::varInteger, "2"},
    {"ROUND(3.5)", platform::varInteger, "4"},
    {"ROUND(10000000000)", platform::varEmpty, "EInvalidOp"},
    {"STR(12)", platform::varUString, "12"},
    {"CNumberA('12')", platform::varUString, "￥￥￥ 壹   贰  "},
};

} // namespace

TEST_F(StdFunctions, EveryFunctionGivesItsValueOrError)
{
    for (const TFunctionRow& row : kFunctionRows) {
        // Names the expression in each failure, since all rows share the same checks.
        SCOPED_TRACE(row.expression);
        const QString expression = QString::fromUtf8(row.expression);
        if (row.type == platform::varEmpty) {
            // Reaching the line after Calc means that nothing was thrown, which is itself a
            // failure. The class name is compared as text, so a different platform exception fails
            // the row as well.
            try {
                Calc(expression);
                ADD_FAILURE() << "no error";
            } catch (const platform::Exception& error) {
                EXPECT_STREQ(error.ClassName(), row.text);
            }
            continue;
        }
        const Variant value = Calc(expression);
        // Types are compared by their names to make a mismatch readable in the test output.
        EXPECT_EQ(platform::VarTypeAsText(value.VarType()), platform::VarTypeAsText(row.type));
        EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(row.text));
    }
}

TEST_F(StdFunctions, DialogsGetTheirTextsAndButtons)
{
    Calc(QStringLiteral("MESSAGEBOX('正文', '标题')"));
    Calc(QStringLiteral("MESSAGEBOX('正文', '标题', 36)"));
    Calc(QStringLiteral("SHOWMESSAGE('你好')"));
    // With one argument the text is taken as the prompt, and both the caption and the starting
    // value are empty, hence the empty fields in the last box.
    Calc(QStringLiteral("INPUT('名称')"));
    // A fatal check, because the lines below index the list.
    ASSERT_EQ(prompts->boxes.size(), 4);
    EXPECT_EQ(prompts->boxes[0], QStringLiteral("标题|正文|0"));
    EXPECT_EQ(prompts->boxes[1], QStringLiteral("标题|正文|36"));
    EXPECT_EQ(prompts->boxes[2], QStringLiteral("dlg|你好"));
    EXPECT_EQ(prompts->boxes[3], QStringLiteral("input||名称|"));
}

TEST_F(StdFunctions, BlankRowsShowTheSecondArgumentUnevaluated)
{
    // The flag makes RMIIFBlank choose its second argument. DIV(1, 0) as the first proves that the
    // other one is not evaluated, and the second comes back as source text, with its quotes and
    // the blank after the comma. With the flag off, the table row for RMIIFBlank gives the first
    // argument's value.
    report->Flag_TableEmpty2 = true;
    EXPECT_EQ(platform::VarToStr(Calc(QStringLiteral("RMIIFBlank(DIV(1, 0), 'b + 1')"))), QStringLiteral(" 'b + 1'"));
}

TEST_F(StdFunctions, DescriptionsFollowTheLanguageAndLibrariesKeepTheirOrder)
{
    // The fixture has already registered the standard library, so the list is emptied first to let
    // TOtherLibrary take index 0.
    RMFreeFunctionLibraries();
    RMRegisterFunctionLibrary(std::make_unique<TOtherLibrary>());
    RMRegisterStdFunctionLibraries();
    // Registering the standard library once more leaves no second entry: the count stays at 2.
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    ASSERT_EQ(RMFunctionLibraryCount(), 2);

    // Looks the library up anew on every call instead of keeping a reference, so the same lambda
    // can be used after the texts are reloaded. A name that isn't listed gives an empty string,
    // which matches none of the expected texts.
    const auto describe = [](const QString& name) {
        for (const TRMFunctionDesc& desc : RMFunctionLibraryItem(1)->FunctionList())
            if (desc.FuncName == name)
                return desc.Category + QLatin1Char('|') + desc.FuncPara + QLatin1Char('|') + desc.Description;
        return QString();
    };
    EXPECT_EQ(describe(QStringLiteral("Avg")), QStringLiteral("统计|NCNS|") + RMLoadStr(47422));
    EXPECT_EQ(describe(QStringLiteral("IIF")), QStringLiteral("逻辑|BVV|") + RMLoadStr(47378));
    EXPECT_EQ(describe(QStringLiteral("ChinaDate")), QStringLiteral("字符串|D|Change Date To China Format Date.|"));
    EXPECT_EQ(describe(QStringLiteral("Round")), QStringLiteral("数学||") + RMLoadStr(47385));

    // The directory and the text file in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texts.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Replaces two texts by number: 47358 supplies the category shown for Avg and 47422 its
    // description. The parameter code NCNS is not among them and must come through unchanged.
    out.write("[ZivuroZuzidev texts]\n47358=Statistics\n47422=AVG(x)|Average.\n");
    // Closing flushes the text to disk before the resource manager opens the file by its path.
    out.close();
    // Loading the module must refresh the descriptions of libraries that are already registered,
    // without adding, dropping or reordering any.
    RMResourceManager().LoadResourceModule(file);
    ASSERT_EQ(RMFunctionLibraryCount(), 2);
    EXPECT_EQ(RMFunctionLibraryItem(0)->ClassName(), QStringLiteral("TOtherLibrary"));
    EXPECT_EQ(RMFunctionLibraryItem(1)->ClassName(), QStringLiteral("TRMStdFunctionLibrary"));
    EXPECT_EQ(describe(QStringLiteral("Avg")), QStringLiteral("Statistics|NCNS|AVG(x)|Average."));
    // The loaded texts are process-wide, so they are taken out again before other tests compare
    // descriptions.
    RMResourceManager().UnloadResourceModule();
    RMFreeResourceManager();
}

TEST(FunctionSplitter, FindsTheAggregateCallsOfMemoLines)
{
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    // The variable's value is itself the text of an aggregate call. The "[Total]" row must find
    // that call through the dictionary, although the memo names no function.
    report->Dictionary()->Variables()->SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("SUM([O.\"amount\"])")));
    // A call counts only inside brackets and outside quotes, and the whole name must match:
    // SUMMARY(a) is not SUM. Calls nested in another function are found too, so IIF(x > 0, SUM(a),
    // AVG(b)) yields both of its aggregates whatever the condition would give. The calls keep the
    // letter case of the memo, as count(MasterData1) shows.
    const struct {
        const char* line;
        QStringList found;
    } rows[] = {
        {"合计: [SUM([O.\"amount\"])]", {QStringLiteral("SUM([O.\"amount\"])")}},
        {"[SUM(a)] 与 [count(MasterData1)]", {QStringLiteral("SUM(a)"), QStringLiteral("count(MasterData1)")}},
        {"[IIF(x > 0, SUM(a), AVG(b))]", {QStringLiteral("SUM(a)"), QStringLiteral("AVG(b)")}},
        {"[MAX(a) + MIN(b)]", {QStringLiteral("MAX(a)"), QStringLiteral("MIN(b)")}},
        {"[COPY(SUM(a), 1, 2)]", {QStringLiteral("SUM(a)")}},
        {"[Total]", {QStringLiteral("SUM([O.\"amount\"])")}},
        {"['SUM(a)']", {}},
        {"no brackets SUM(a)", {}},
        {"[SUMMARY(a)]", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // A fresh list for each row, so calls found in one line can't pass for those of the next.
        QStringList found;
        TAggregateFunctionsSplitter splitter(found, report);
        splitter.SplitMemo({QString::fromUtf8(row.line)});
        EXPECT_EQ(found, row.found);
    }
    // A call without its closing parenthesis is the parser's error, as it
    // would be when the memo is printed.
    QStringList found;
    TAggregateFunctionsSplitter splitter(found, report);
    EXPECT_THROW(splitter.SplitMemo({QStringLiteral("[SUM(a]")}), ERMParserError);
}

namespace {

// The records of before are counted ahead of the footer's reset and those of after behind it. A
// Null in expected marks a call that should have no entry to read.
struct TAggregateCallCase {
    const char* what;
    const char* call;
    std::vector<double> before;
    std::vector<double> after;
    Variant expected;
};

// A report whose page has the data band MasterData1 and its footer
// Footer1, with the standard library; each record's value is V.
struct TFooterReport {
    // The raw page and band pointers are kept for the tests while the report owns the page; moving
    // the unique_ptr into the report leaves the page at the same address, so they stay valid.
    TFooterReport()
    {
        RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
        auto owned = std::make_unique<TRMCustomPage>(&report);
        page = owned.get();
        data = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        data->SetName(QStringLiteral("MasterData1"));
        footer = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtFooter)));
        footer->SetName(QStringLiteral("Footer1"));
        report.Pages().Add(std::move(owned));
    }
    ~TFooterReport() { RMFreeFunctionLibraries(); }

    // The page registers the footer's aggregates for MasterData1.
    void Registering(bool on)
    {
        // InitAggregate decides what the same call does, register or answer, so it has to be
        // switched off again before records are counted and totals are read.
        report.InitAggregate = on;
        report.AggrBand = data;
        report.RMNeedAggrBandName = QStringLiteral("MasterData1");
    }
    // V is set before each update because the aggregates evaluate their argument and filter at
    // that moment, against the current value.
    void Rows(const std::vector<double>& values)
    {
        for (double v : values) {
            report.Variables()->SetVariable(QStringLiteral("V"), Variant(v));
            RMUpdateAggregates(report, *data);
        }
    }

    TRMReport report{nullptr};
    TRMCustomPage* page = nullptr;
    TRMBand* data = nullptr;
    TRMBand* footer = nullptr;
};

// Aggregate calls in a footer's memo: registered while the page prepares
// (for the data band it registers for), then read while the report builds,
// with the footer printed (its entries reset) between two runs of records.
TEST(AggregateFunctions, RegisterForTheirBandThenAnswerThroughTheShowingBand)
{
    // With the sum, 1 and 2 are lost at the reset and 3 + 4 = 7 is left; the running sum keeps
    // them and reaches 1 + 2 + 3 = 6. The average's filter drops the 2, giving (4 + 6 + 8) / 3 =
    // 6. The maximum of -5, -3 and -9 must be -3, which a total starting from 0 would never show.
    const TAggregateCallCase cases[] = {
        {"sum", "SUM([V])", {1, 2}, {3, 4}, Variant(7.0)},
        {"count of the band", "COUNT(MasterData1)", {1, 2}, {3, 4, 5}, Variant(3)},
        {"average of the records its filter accepts", "AVG([V], MasterData1, 0, [V] > 2)", {}, {2, 4, 6, 8},
         Variant(6.0)},
        {"maximum over negative values", "MAX([V])", {}, {-5, -3, -9}, Variant(-3.0)},
        {"running sum is not reset by the footer", "SUM([V], MasterData1, 2)", {1, 2}, {3}, Variant(6.0)},
        {"names ignore case and blanks", "sum([V],  masterdata1 )", {1}, {2}, Variant(2.0)},
        {"a call for another band registers nothing", "SUM([V], MasterData2)", {1}, {2}, Variant::Null()},
    };
    for (const TAggregateCallCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case keeps entries and the value of V from carrying over to the
        // next one.
        TFooterReport f;
        // Both phases evaluate the identical text, since the later call has to find the entry that
        // the earlier one made.
        const auto calc = [&f, &c] { return f.report.Parser()->Calc(Variant(QString::fromUtf8(c.call))); };
        f.Registering(true);
        // The footer is current while registering, so the entry is tied to it; this is how the
        // reset of the footer below finds it.
        f.report.CurrentBand = f.footer;
        // Evaluated for its side effect; while registering, the value says nothing about a total.
        calc();
        f.Registering(false);
        f.Rows(c.before);
        // Stands for the footer being printed between two groups of records.
        RMResetAggregates(f.report, *f.footer);
        f.Rows(c.after);
        f.report.CurrentBand = f.footer;
        const Variant value = calc();
        if (c.expected.IsNull())
            EXPECT_EQ(platform::VarToStr(value), QStringLiteral("0")) << "no entry: the result stays";
        else
            EXPECT_DOUBLE_EQ(value.AsDouble(), c.expected.AsDouble());
    }
}

// The page's registration step for a footer: the calls of its memos, found
// in brackets and inside other calls, each register their entry once.
TEST(AggregateFunctions, ABandsMemosRegisterEveryCallTheyHold)
{
    TFooterReport f;
    auto* memo = static_cast<TRMMemoView*>(f.page->AddObject(std::make_unique<TRMMemoView>()));
    // Three calls stand in brackets, with MAX inside an IIF. The quoted SUM(x) lies outside them
    // and must not be counted, which makes the count below 3 and not 4.
    memo->Memo()->SetText(
        QStringLiteral("Total [SUM([V])], rows [COUNT(MasterData1)]\n[IIF(MAX([V]) > 0, 1, 0)] 'SUM(x)'"));
    // Adding the memo to the page does not list it under the footer, so the test does that by hand
    // for the registration to find it.
    f.footer->Objects.Items.push_back(memo);
    f.Registering(true);
    RMRegisterBandAggregateCalls(f.report, *f.footer);
    ASSERT_NE(f.data->AggrValues, nullptr);
    EXPECT_EQ(f.data->AggrValues->Count(), 3);
    // Registration also links the footer to the band that holds its entries, which is where its
    // totals are read from later.
    EXPECT_EQ(f.footer->AggrBand, f.data);
    EXPECT_EQ(f.report.CurrentBand, nullptr) << "the current band is put back";
}

// A footer whose cell crosses a cross column: the call registers a template
// for the data band, each column's records total in an entry of its own, and
// the cell printed in a column reads that column's total.
TEST(AggregateFunctions, ACellInACrossColumnTotalsThatColumn)
{
    // There is no fixture here, so the library is registered at the start and freed at the end of
    // the test itself.
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    TRMReport report(nullptr);
    auto* page = static_cast<TRMReportPage*>(report.Pages().Add(
        std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* data = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    data->SetName(QStringLiteral("MasterData1"));
    auto* footer = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtFooter)));
    footer->SetName(QStringLiteral("Footer1"));
    footer->DataBand = data;
    auto* column = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtCrossMasterData)));
    column->SetName(QStringLiteral("CrossMasterData1"));
    auto* cell = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
    // The cell has the column as its parent and is also listed among the footer's objects below.
    // Belonging to both is what makes it a crossing cell and turns the registered entry into a
    // template.
    cell->ParentBand = column;
    footer->Objects.Items.push_back(cell);
    const auto calc = [&report] { return report.Parser()->Calc(Variant(QStringLiteral("SUM([V])"))); };

    report.InitAggregate = true;
    report.AggrBand = data;
    report.RMNeedAggrBandName = QStringLiteral("MasterData1");
    report.CurrentBand = footer;
    calc();
    report.InitAggregate = false;
    ASSERT_NE(data->AggrValues, nullptr);
    const QChar end(1);
    // The entry's name begins with 0 and the band's name, each closed by the character with code
    // 1. The columns counted below have positions 1 and 2, so the template's 0 can't be mistaken
    // for theirs.
    EXPECT_TRUE(data->AggrValues->Items(0)->Name().startsWith(QStringLiteral("0") + end + QStringLiteral("Footer1") + end));

    // Two records, each passing through both columns. Column 1 gets 1 + 10 = 11 and column 2 gets
    // 2 + 20 = 22; one shared entry would show 33 in both.
    for (const auto& [position, value] : {std::pair{1, 1.0}, {2, 2.0}, {1, 10.0}, {2, 20.0}}) {
        report.Variables()->SetVariable(QStringLiteral("V"), Variant(value));
        RMUpdateColumnAggregates(report, *data, position);
    }
    // While a column prints, the current band is the column and not the footer. This link leads
    // the call from there to the entries registered for the footer.
    column->AggrBand = footer;
    report.CurrentBand = column;
    for (const auto& [position, total] : {std::pair{1, 11.0}, {2, 22.0}}) {
        // The position picks the entry, so it must be set before each evaluation of the otherwise
        // identical call.
        page->ColumnPos = position;
        EXPECT_DOUBLE_EQ(calc().AsDouble(), total) << position;
    }
    // The footer's own total has no entry.
    report.CurrentBand = footer;
    EXPECT_TRUE(calc().IsNull());
    RMFreeFunctionLibraries();
}

} // namespace
