/*
 * Tests how aggregate calls such as SUM and COUNT are found in the texts of a report page,
 * accumulated row by row and read back per parent band. A test places text objects with Memo, lets
 * AddItems scan the page into list items, then counts rows with Print and reads totals with Value.
 * The texts must be in place before AddItems, and AddItems must run before the first row, since a
 * row only reaches items that already exist. Rows travel from the rows vector through the data
 * set's callback into the expression, with row as the shared cursor.
 */
#include "vizadivive/model/data/aggregates.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::Variant;

// A page as the engine leaves it before a run: a master band on "A" with a
// footer, a group footer, a page footer and a summary; the engine's band
// links are set by hand. Rows are served from `prices`, the current one at
// `row`, so a test drives the list the way the engine's data loop does.
class Aggregates : public ::testing::Test {
protected:
    // Runs once, before the first SetUp, so the script languages are ready when PrepareScript is
    // called there.
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }

    void SetUp() override
    {
        // Created without an owner, so the fixture deletes it in TearDown.
        prices_ = new TfrxUserDataSet(nullptr);
        prices_->SetUserName(QStringLiteral("A"));
        // Every field name gets the current row's value, so the name in the expression makes no
        // difference. The at() call throws if an expression is evaluated before a row has been
        // stored.
        prices_->OnGetValue = [this](const QString&, Variant& value) { value = rows.at(static_cast<size_t>(row)); };
        report.DataSets().Add(prices_);
        // Null rows have to reach the aggregates as Null; the tests with Null values depend on it.
        report.EngineOptions()->SetConvertNulls(false);
        BuildPage();
        ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
    }
    void TearDown() override { delete prices_; }

    // Can be called again within a test: the old page is deleted and every band pointer of the
    // fixture is replaced. A band or memo pointer taken before the call must not be used after it.
    void BuildPage()
    {
        delete page;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        master = Band<TfrxMasterData>(QStringLiteral("MasterData1"));
        footer = Band<TfrxFooter>(QStringLiteral("Footer1"));
        groupHeader = Band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"));
        groupFooter = Band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"));
        pageFooter = Band<TfrxPageFooter>(QStringLiteral("PageFooter1"));
        summary = Band<TfrxReportSummary>(QStringLiteral("ReportSummary1"));
        master->Footer = footer;
        master->Group = groupHeader;
        groupHeader->SubBands = {groupHeader};
        groupHeader->Footer = groupFooter;
        page->SubBands = {master};
    }

    // Creates the band on the current page, so page must be assigned first.
    template <class B>
    B* Band(const QString& name)
    {
        auto* band = new B(page);
        band->SetName(name);
        return band;
    }

    // Names run Memo1, Memo2 and so on in order of creation, and BuildPage does not restart them.
    // Tests that look for a name in an error line rely on that order.
    TfrxMemoView* Memo(TfrxBand* band, const QString& text)
    {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(++memos_));
        memo->SetText(text);
        return memo;
    }

    // The rows printed one after another.
    void Print(const std::vector<Variant>& values, TfrxBand* band = nullptr)
    {
        for (const Variant& v : values) {
            rows.push_back(v);
            // The cursor moves before AddValue, because the expression is evaluated during that
            // call and reads the row it points to.
            row = static_cast<int>(rows.size()) - 1;
            list.AddValue(band != nullptr ? band : master);
        }
    }

    // Looks a total up by its parts: parent band, function name, expression and flags, in column
    // 0. The flags tell apart calls that are otherwise equal, such as a group sum (0) and its
    // running total (2).
    Variant Value(TfrxBand* parentBand, const char* name, const char* expression = "<A.\"price\">", int flags = 0)
    {
        return list.GetValue(parentBand, 0, QString::fromLatin1(name), QString::fromUtf8(expression), nullptr, flags);
    }

    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    TfrxMasterData* master = nullptr;
    TfrxFooter* footer = nullptr;
    TfrxGroupHeader* groupHeader = nullptr;
    TfrxGroupFooter* groupFooter = nullptr;
    TfrxPageFooter* pageFooter = nullptr;
    TfrxReportSummary* summary = nullptr;
    // Declared after report, so it is destroyed first, while the report it points to still exists.
    TfrxAggregateList list{&report};
    std::vector<Variant> rows;
    int row = 0;

private:
    TfrxUserDataSet* prices_ = nullptr;
    int memos_ = 0;
};

} // namespace

TEST_F(Aggregates, FunctionsOverValuesWithNulls)
{
    for (const char* fn : {"SUM", "AVG", "MIN", "MAX"})
        Memo(footer, QStringLiteral("[%1(<A.\"price\">)]").arg(QLatin1String(fn)));
    Memo(footer, QStringLiteral("[COUNT(MasterData1)]"));
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 5);

    struct Case {
        const char* title;
        std::vector<Variant> values;
        Variant sum, avg, min, max, count;
    };
    // In the first case the sum is 2 + 4 = 6 and the average 6 / 2 = 3, as only two rows have a
    // value, while COUNT still gives 3 rows. With no values at all the results are 0, not Null.
    const Case cases[] = {
        // Null is not counted by AVG and ignored by MIN and MAX.
        {"2, Null, 4", {2, Variant::Null(), 4}, 6, 3, 2, 4, 3},
        {"Null only", {Variant::Null(), Variant::Null()}, 0, 0, 0, 0, 2},
        {"a first Null waits for a value", {Variant::Null(), 5, 3}, 8, 4, 3, 5, 3},
        {"nothing printed", {}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from empty totals, although rows keeps growing from case to case.
        list.Reset(footer);
        Print(c.values);
        EXPECT_EQ(Value(footer, "SUM"), c.sum);
        // The lower-case name shows that functions are matched without regard to case.
        EXPECT_EQ(Value(footer, "avg"), c.avg);
        EXPECT_EQ(Value(footer, "MIN"), c.min);
        EXPECT_EQ(Value(footer, "MAX"), c.max);
        // COUNT takes a band and no expression, so it is looked up with an empty one.
        EXPECT_EQ(Value(footer, "COUNT", ""), c.count);
    }
    EXPECT_EQ(report.Errors(), QStringList());
}

TEST_F(Aggregates, FirstNullLeavesTheAccumulatorNullUntilAValueArrives)
{
    Memo(footer, QStringLiteral("[MIN(<A.\"price\">)]"));
    list.AddItems(page);
    Print({Variant::Null()});
    EXPECT_TRUE(list.Items(0).ItemsValue.IsNull());
    // The row is counted even though it left no value.
    EXPECT_EQ(list.Items(0).ItemsCount, 1);
    // An accumulator that started at 0 would answer 0 here, since 0 is less than 7.
    Print({7});
    EXPECT_EQ(list.Items(0).ItemsValue, Variant(7));
}

TEST_F(Aggregates, CountOfInvisibleRowsOnlyWithFlagOne)
{
    Memo(footer, QStringLiteral("[COUNT(MasterData1)] [COUNT(MasterData1, 1)] [SUM(<A.\"price\">)]"));
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 3);
    Print({1, 2});
    // Visibility is looked at when the row is added, so the two rows counted before keep their
    // place in the totals.
    master->SetVisible(false);
    Print({4});
    // This form of GetValue takes the whole call as text; surrounding blanks and letter case do
    // not matter.
    EXPECT_EQ(list.GetValue(footer, QStringLiteral(" count(MasterData1) "), 0), Variant(2));
    EXPECT_EQ(list.GetValue(footer, QStringLiteral("COUNT(MasterData1, 1)"), 0), Variant(3));
    EXPECT_EQ(Value(footer, "COUNT", "", 1), Variant(3));
    // The hidden 4 is left out of the sum as well: 1 + 2 = 3.
    EXPECT_EQ(Value(footer, "SUM"), Variant(3));
}

TEST_F(Aggregates, DontResetMakesARunningTotalAcrossGroups)
{
    // Flag 2 keeps a total through Reset. The two sums differ only in that flag and must become
    // separate items.
    Memo(groupFooter, QStringLiteral("[SUM(<A.\"price\">)] [SUM(<A.\"price\">, MasterData1, 2)]"));
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 2);
    const std::vector<std::vector<Variant>> groups = {{1, 2}, {3}, {4, 5}};
    const int groupTotals[] = {3, 3, 9};
    const int runningTotals[] = {3, 6, 15};
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(g);
        Print(groups[g]);
        EXPECT_EQ(Value(groupFooter, "SUM"), Variant(groupTotals[g]));
        EXPECT_EQ(Value(groupFooter, "SUM", "<A.\"price\">", 2), Variant(runningTotals[g]));
        // The reset follows the reading, as at the end of a group. After the second group the
        // plain sum restarts from 3 to 0, while the running one goes on from 6 to 6 + 4 + 5 = 15.
        list.Reset(groupFooter);
    }
    // Between the passes of a two-pass report even running totals start over.
    list.ClearValues();
    // ClearValues empties the totals but keeps the items, so the same lookup still finds its item
    // and gives 0.
    EXPECT_EQ(Value(groupFooter, "SUM", "<A.\"price\">", 2), Variant(0));
}

TEST_F(Aggregates, PageFooterAddsKeptRowsOnlyAtEndKeep)
{
    Memo(pageFooter, QStringLiteral("[SUM(<A.\"price\">)]"));
    Memo(footer, QStringLiteral("[SUM(<A.\"price\">)]"));
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 2);
    Print({1, 2});
    // From here on rows for the page footer are held apart, so its sum stays at 1 + 2 = 3 until
    // EndKeep.
    list.StartKeep();
    Print({4});
    EXPECT_EQ(Value(pageFooter, "SUM"), Variant(3));
    // Only the page footer keeps; the band footer counts as before.
    EXPECT_EQ(Value(footer, "SUM"), Variant(7));
    // The undo reaches the last row counted directly, not the kept one.
    list.DeleteValue(master);
    // The undo is one row deep: the two calls together take off only the 2, leaving 1 rather than
    // 0.
    list.DeleteValue(master);
    EXPECT_EQ(Value(pageFooter, "SUM"), Variant(1));
    // The kept row survived both undo calls and is added now: 1 + 4 = 5.
    list.EndKeep();
    EXPECT_EQ(Value(pageFooter, "SUM"), Variant(5));
    EXPECT_EQ(list.Items(0).ItemsCount, 2);
}

TEST_F(Aggregates, KeptMinAndMaxMergeByComparing)
{
    Memo(pageFooter, QStringLiteral("[MIN(<A.\"price\">)] [MAX(<A.\"price\">)]"));
    list.AddItems(page);
    Print({5});
    list.StartKeep();
    // One kept value is below and one above the 5 counted before, so both results must come from
    // the kept rows. Adding them as for a sum would give neither 2 nor 9.
    Print({2, 9});
    list.EndKeep();
    EXPECT_EQ(Value(pageFooter, "MIN"), Variant(2));
    EXPECT_EQ(Value(pageFooter, "MAX"), Variant(9));
}

TEST_F(Aggregates, VerticalColumnsUpTo1000AndNoFurther)
{
    Memo(footer, QStringLiteral("[SUM(<A.\"price\">)]"));
    list.AddItems(page);
    // The row is stored directly because Print passes no column. The cursor stays at 0, so every
    // AddValue below reads the same 5.
    rows = {5};
    // Each column has its own total: column 1 gets 5 once, column 1000 gets it twice and holds 10.
    for (int column : {1, 1000, 1000}) {
        list.AddValue(master, column);
    }
    EXPECT_EQ(list.GetValue(footer, 1, QStringLiteral("SUM"), QStringLiteral("<A.\"price\">"), nullptr, 0), Variant(5));
    EXPECT_EQ(list.GetValue(footer, 1000, QStringLiteral("SUM"), QStringLiteral("<A.\"price\">"), nullptr, 0),
              Variant(10));
    EXPECT_EQ(report.Errors(), QStringList());
    list.AddValue(master, 1001);
    // A second refused column adds no second error line, so a wide table cannot flood the error
    // list.
    list.AddValue(master, 5000);
    EXPECT_EQ(list.GetValue(footer, 1001, QStringLiteral("SUM"), QStringLiteral("<A.\"price\">"), nullptr, 0),
              Variant(0));
    ASSERT_EQ(report.Errors().size(), 1) << report.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(report.Errors()[0].startsWith(QStringLiteral("Memo1: "))) << report.Errors()[0].toStdString();
    // The refused columns have left the last valid one untouched.
    EXPECT_EQ(list.GetValue(footer, 1000, QStringLiteral("SUM"), QStringLiteral("<A.\"price\">"), nullptr, 0),
              Variant(10));
}

TEST_F(Aggregates, WhereCallsAreFound)
{
    struct Case {
        const char* title;
        std::function<void()> place;
        int items;
    };
    // The lambdas read the fixture's band pointers when they are called, so they see the bands of
    // the page built for their own case.
    const Case cases[] = {
        {"band footer", [&] { Memo(footer, QStringLiteral("Total: [SUM(<A.\"price\">)]")); }, 1},
        {"group footer of the band's group", [&] { Memo(groupFooter, QStringLiteral("[COUNT(MasterData1)]")); }, 1},
        {"page footer, column footer and summary",
         [&] {
             Memo(pageFooter, QStringLiteral("[SUM(1)]"));
             // This band is linked to no data band; being on the page is enough for its calls to
             // be found.
             Memo(Band<TfrxColumnFooter>(QStringLiteral("ColumnFooter1")), QStringLiteral("[SUM(2)]"));
             Memo(summary, QStringLiteral("[SUM(3)]"));
         },
         3},
        {"the child of a footer",
         [&] {
             auto* child = Band<TfrxChild>(QStringLiteral("Child1"));
             // The child is reached through its footer, and its calls are collected like the
             // footer's own.
             footer->SetChild(child);
             Memo(child, QStringLiteral("[MAX(<A.\"price\">)]"));
         },
         1},
        {"not in the data band or its header",
         [&] {
             Memo(master, QStringLiteral("[SUM(1)]"));
             Memo(groupHeader, QStringLiteral("[SUM(1)]"));
         },
         0},
        {"not with expressions off", [&] { Memo(footer, QStringLiteral("[SUM(1)]"))->SetAllowExpressions(false); }, 0},
        {"other delimiters",
         [&] {
             TfrxMemoView* m = Memo(footer, QStringLiteral("[SUM(1)] <%SUM(2)%>"));
             // Only text between the current delimiters is an expression, so SUM(1) in square
             // brackets becomes plain text and SUM(2) is the one item.
             m->SetExpressionDelimiters(QStringLiteral("<%,%>"));
         },
         1},
        {"nested in other calls and brackets",
         [&] { Memo(footer, QStringLiteral("[IIF(COUNT(MasterData1) > 0, (SUM(<A.\"price\">) * 2), 0)]")); }, 2},
        {"not inside quotes", [&] { Memo(footer, QStringLiteral("['SUM(1)' + \"MAX(2)\"]")); }, 0},
        {"not a word ending in a name", [&] { Memo(footer, QStringLiteral("[MYSUM(1) + SUMMARY(2) + SUM (3)]")); }, 0},
        {"through a report variable",
         [&] {
             // The text names neither function. Total brings in SUM and refers to Tax, which
             // brings in MAX, so variables are followed through more than one level.
             report.Variables().SetVariable(QStringLiteral("Total"), QStringLiteral("SUM(<A.\"price\">) + Tax"));
             report.Variables().SetVariable(QStringLiteral("Tax"), QStringLiteral("MAX(<A.\"price\">)"));
             Memo(footer, QStringLiteral("[Total]"));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh page, an empty list and no variables keep one case from adding to the count of
        // the next. The errors are not cleared, so one error would also fail the cases after it.
        BuildPage();
        list.Clear();
        report.Variables().Clear();
        c.place();
        list.AddItems(page);
        EXPECT_EQ(list.Count(), c.items);
        EXPECT_EQ(report.Errors(), QStringList());
    }
}

TEST_F(Aggregates, ItemsTakeTheirBandFlagsAndParentBand)
{
    auto* detail = Band<TfrxDetailData>(QStringLiteral("DetailData1"));
    // The blanks, the empty band parameter and the unknown band name are deliberate: blanks are
    // trimmed, and in the other two cases the band falls back to the footer's own data band.
    Memo(footer, QStringLiteral("[ SUM( <A.\"price\"> , DetailData1, 3) ] [COUNT(,2)] [AVG(1, NoSuchBand)]"));
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 3);
    const TfrxAggregateItem& sum = list.Items(0);
    EXPECT_EQ(sum.AggregateFunction, agSum);
    EXPECT_EQ(sum.Expression, QStringLiteral("<A.\"price\">"));
    EXPECT_EQ(sum.Band, detail);
    // Flags add up: 3 is 1 (count invisible bands) plus 2 (don't reset), so both are set.
    EXPECT_TRUE(sum.CountInvisibleBands);
    EXPECT_TRUE(sum.DontReset);
    // The original text keeps its inner blanks and loses only the outer ones, while the expression
    // is trimmed on its own.
    EXPECT_EQ(sum.OriginalName, QStringLiteral("SUM( <A.\"price\"> , DetailData1, 3)"));
    EXPECT_EQ(sum.ParentBand, footer);
    EXPECT_EQ(sum.MemoName, QStringLiteral("Memo1"));
    EXPECT_EQ(list.Items(1).AggregateFunction, agCount);
    EXPECT_EQ(list.Items(1).Band, master);
    EXPECT_TRUE(list.Items(1).DontReset);
    EXPECT_EQ(list.Items(2).Band, master);
    EXPECT_FALSE(list.Items(2).IsPageFooter);
}

TEST_F(Aggregates, CellsMovedIntoAVerticalBandKeepTheirFootersBand)
{
    auto* column = Band<TfrxMasterData>(QStringLiteral("MasterData2"));
    column->SetVertical(true);
    page->VSubBands = {column};
    TfrxMemoView* cell = Memo(column, QStringLiteral("[SUM(<A.\"price\">)]"));
    // The cell now sits in the vertical band but came from a page footer. It must still count as a
    // page footer's, or its total would not be kept and reset with the page.
    cell->FOriginalBand = pageFooter;
    TfrxMemoView* plain = Memo(column, QStringLiteral("[COUNT(MasterData1)]"));
    // Coming from a data band changes nothing: the parent stays the band the object is in now. The
    // counted band is master because the call names it.
    plain->FOriginalBand = master;
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).ParentBand, pageFooter);
    EXPECT_TRUE(list.Items(0).IsPageFooter);
    EXPECT_EQ(list.Items(0).Band, column);
    EXPECT_EQ(list.Items(1).ParentBand, column);
    EXPECT_EQ(list.Items(1).Band, master);
}

TEST_F(Aggregates, BadCallsAreOneErrorLineNamingTheTextObject)
{
    // The two variables refer to each other. The scan has to stop at the repeated name, report it
    // once and still keep the SUM(1) met on the way.
    report.Variables().SetVariable(QStringLiteral("Loop1"), QStringLiteral("Loop2"));
    report.Variables().SetVariable(QStringLiteral("Loop2"), QStringLiteral("SUM(1) + Loop1"));
    const char* texts[] = {
        "[SUM(<A.\"price\">, MasterData1, 0, 4)]", "[COUNT(MasterData1, x)]", "[Loop1]",
        "[SUM(1)]", // fine: the one item made
    };
    for (const char* text : texts)
        Memo(footer, QString::fromUtf8(text));
    list.AddItems(page);
    EXPECT_EQ(list.Count(), 2); // SUM(1) through Loop2 and the last one
    // The call with four parameters is refused; its expression reports it
    // when it is evaluated.
    ASSERT_EQ(report.Errors().size(), 2) << report.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(report.Errors()[0].startsWith(QStringLiteral("Memo2: ")));
    EXPECT_TRUE(report.Errors()[1].startsWith(QStringLiteral("Memo3: ")));
}

TEST_F(Aggregates, HostileNestingIsRefusedNotRecursedInto)
{
    // The closing brackets are missing on purpose. The depth alone must end the scan with one
    // error and no item, before recursion could exhaust the stack.
    Memo(footer, QStringLiteral("[") + QString(100000, QLatin1Char('(')) + QStringLiteral("SUM(1)]"));
    list.AddItems(page);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(report.Errors().size(), 1);
}

TEST_F(Aggregates, EvaluationErrorsNameTheTextObject)
{
    Memo(footer, QStringLiteral("[SUM(1 +)]"));
    list.AddItems(page);
    // Sets a different current object, so the name in the error line can only come from the item
    // being evaluated.
    report.SetCurObject(QStringLiteral("Other"));
    // The broken expression is evaluated when a row is added, and the exception passes through
    // AddValue to the caller besides being recorded in the report.
    EXPECT_THROW(Print({1}), platform::Exception);
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith(QStringLiteral("Memo1: "))) << report.Errors()[0].toStdString();
}
