/*
 * Feeds small sets of values to a cross-tab and compares what comes out with figures found another
 * way: SQLite's aggregates, or sums and places worked out by hand. The course is BeginMatrix, then
 * AddValue for each row of data or FillMatrix for a dataset, then EndMatrix, which adds the totals
 * and leaves the header trees to be read. Levels are set before the matrix begins, since the
 * templates, the totals and the number of keys in a call depend on them. One fixture feeds values
 * directly, one reads them from a database file, and one builds on the first with templates of
 * fixed size. The header look-up is tested on a bare header, without a report.
 */
#include "platform/data/sqlite_query.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

// The cross-tab ended: its template memos, its subtotal and grand-total
// rows and columns in both the collections and the headers, and every cell,
// subtotal and grand total checked against SQLite's own group-by figures of
// the same rows.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// The cross-tab starts with no levels set, so each test gives it the levels it needs. The window
// comes before the report in the declaration because the report's initialiser uses it.
class CrossTab : public ::testing::Test {
protected:
    CrossTab()
    {
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        cross = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
        cross->SetName(QStringLiteral("Cross1"));
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
    TRMCrossView* cross = nullptr;
};

// With r row, c column and k cell levels the table follows these sizes: r + 3 corners, max(c, 1)
// column and max(r, 1) row headers, (r + 1) * (c + 1) * k cells and (max(r, c) + 1) * k cell
// captions. For 1, 3, 2 that is 4, 3, 1, 2 * 4 * 2 = 16 and 4 * 2 = 8. The last row repeats the
// second, so the sizes are also checked after shrinking from ten levels.
TEST_F(CrossTab, TemplatesFollowTheLevelsAndKeepTheirMemos)
{
    struct TRow {
        int r, c, k;
        size_t corner, columns, rows, cells, cellHeaders;
    };
    const TRow rows[] = {
        {0, 0, 1, 3, 1, 1, 1, 1},      {2, 1, 1, 5, 1, 2, 6, 3},      {1, 3, 2, 4, 3, 1, 16, 8},
        {10, 10, 10, 13, 10, 10, 1210, 110}, {2, 1, 1, 5, 1, 2, 6, 3},
    };
    TRMCustomMemoView* firstCorner = nullptr;
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << " " << row.c << " " << row.k);
        cross->SetRowLevel(row.r);
        cross->SetColumnLevel(row.c);
        cross->SetCellLevel(row.k);
        EXPECT_EQ(cross->CornerMemoViews().size(), row.corner);
        EXPECT_EQ(cross->ColumnMemoViews().size(), row.columns);
        EXPECT_EQ(cross->ColumnTotalMemoViews().size(), row.columns);
        EXPECT_EQ(cross->RowMemoViews().size(), row.rows);
        EXPECT_EQ(cross->RowTotalMemoViews().size(), row.rows);
        EXPECT_EQ(cross->CellMemoViews().size(), row.cells);
        EXPECT_EQ(cross->CellHeaderMemoViews().size(), row.cellHeaders);
        // Remembered from the first row of the table and compared as a pointer, so a template
        // replaced by an equal one would fail the test. Texts and fonts set on a template depend
        // on it staying the same object.
        if (firstCorner == nullptr)
            firstCorner = cross->CornerMemoViews()[0];
        EXPECT_EQ(cross->CornerMemoViews()[0], firstCorner) << "growing and shrinking keep the first templates";
        // The header lists count twice because each has a list of total templates of the same
        // length. For 2, 1, 1 this gives 5 + 2 + 4 + 6 + 3 = 20, and 21 objects with the view
        // itself.
        const size_t held = row.corner + 2 * row.columns + 2 * row.rows + row.cells + row.cellHeaders;
        EXPECT_EQ(size_t(page->Count()), 1 + held) << "the page holds the view and its templates";
    }
    // A name is the view's name, the kind of template and its index in the list. The levels are 2,
    // 1, 1 here, after the last row of the table, so corner 4 is the last of five.
    cross->NameMemoViews();
    EXPECT_EQ(cross->CornerMemoViews()[0]->Name(), QStringLiteral("Cross1Corner0"));
    EXPECT_EQ(cross->CellHeaderMemoViews()[2]->Name(), QStringLiteral("Cross1CellHeader2"));
    EXPECT_EQ(cross->RowTotalMemoViews()[1]->Name(), QStringLiteral("Cross1RowTotal1"));
    EXPECT_NE(dynamic_cast<TRMDiagonalView*>(cross->CornerMemoViews()[4]), nullptr);
    // The total templates begin with captions of their own: index 0 holds the one for the grand
    // total, higher indexes the one for subtotals.
    const TRMCustomMemoView* total = cross->ColumnTotalMemoViews()[0];
    EXPECT_TRUE(total->IsSubObject() && total->IsExcludedFromUndo());
    EXPECT_EQ(total->Memo()->Text(), QStringLiteral("总计\r\n"));
    EXPECT_EQ(cross->RowTotalMemoViews()[1]->Memo()->Text(), QStringLiteral("小计\r\n"));
    EXPECT_TRUE(total->Font()->Style() & platform::fsBold);
}

// A cross-tab deleted from its place on the page takes its templates along
// and leaves every other object, wherever the templates lie in the list.
TEST_F(CrossTab, DeletedFromItsPlaceItTakesItsTemplatesAndLeavesTheRest)
{
    // The two rounds differ in where the templates lie in the page's list, before or behind the
    // memo called After. Deleting by index removes many objects at once, and the positions shift
    // differently in each round.
    for (const bool templatesFirst : {true, false}) {
        SCOPED_TRACE(templatesFirst ? "templates made before the memo after it" : "the memo after it made first");
        page->Clear();
        auto* before = page->AddObject(std::make_unique<TRMMemoView>());
        before->SetName(QStringLiteral("Before"));
        auto* view = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
        view->SetName(QStringLiteral("Cross1"));
        const auto after = [&] { page->AddObject(std::make_unique<TRMMemoView>())->SetName(QStringLiteral("After")); };
        if (!templatesFirst)
            after();
        view->SetRowLevel(2);
        view->SetColumnLevel(2);
        if (templatesFirst)
            after();
        // Makes sure the templates are on the page; otherwise the deletion would have nothing to
        // take along and the test would pass for no reason.
        ASSERT_GT(page->Count(), 10);
        // The view stands at index 1, right behind the memo called Before.
        page->Delete(1);
        QStringList left;
        for (int i = 0; i < page->Count(); ++i)
            left << (page->Objects(i) != nullptr ? page->Objects(i)->Name() : QStringLiteral("(none)"));
        EXPECT_EQ(left, QStringList({QStringLiteral("Before"), QStringLiteral("After")}));
    }
}

// The rows of region, city, year and amount (one amount Null).
const char* const kRows[][4] = {
    {"East", "Ann", "2021", "10"}, {"East", "Ann", "2022", "20"}, {"East", "Bo", "2021", "5"},
    {"West", "Cy", "2021", "7"},   {"West", "Cy", "2021", "9"},   {"West", "Di", "2022", nullptr},
    {"West", "Di", "2022", "4"},   {"East", "Ann", "2021", "6"},
};

// Pairs a cell function with the SQL aggregate that must give the same figures.
struct TFunctionCase {
    TRMCrossCellFunction function;
    const char* sql;
};

// The same rows go into a database table and into the cross-tab. For each crossing of a row and a
// column the test then asks SQLite for the aggregate under the matching condition. Five functions
// use the same cross-tab in turn, each after a new BeginMatrix.
TEST_F(CrossTab, EveryCellAndTotalEqualsSqlitesGroupBy)
{
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
    connection.ExecSQL(QStringLiteral("create table S(region text, city text, year text, amount real)"));
    for (const auto& r : kRows)
        connection.ExecSQL(QStringLiteral("insert into S values (?, ?, ?, ?)"),
                           {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
                            r[3] == nullptr ? platform::TSQLParam() : platform::TSQLParam(QString::fromLatin1(r[3]).toDouble())});
    // Returns one aggregate over the rows that meet all the conditions. With no conditions the
    // where clause is left out and the figure covers the whole table, as the grand total needs.
    const auto sqlite = [&](const QString& function, const QStringList& where) {
        platform::TSQLiteQuery q(connection);
        q.SetSQL(QStringLiteral("select %1 from S%2")
                     .arg(function, where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(" and ")));
        q.Open();
        return q.Fields(0).AsVariant();
    };
    const TFunctionCase cases[] = {
        {TRMCrossCellFunction::rmcfSum, "sum(amount)"}, {TRMCrossCellFunction::rmcfCount, "count(amount)"},
        {TRMCrossCellFunction::rmcfMin, "min(amount)"}, {TRMCrossCellFunction::rmcfMax, "max(amount)"},
        {TRMCrossCellFunction::rmcfAvg, "avg(amount)"},
    };
    for (const TFunctionCase& c : cases) {
        SCOPED_TRACE(c.sql);
        cross->SetRowLevel(2);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        cross->SetCellFunctions(0, c.function);
        // A total on the first of the two row levels gives each region its subtotal row. The
        // columns are sorted, and the rows keep their default order; the check does not depend on
        // either, since it reads the keys from the items.
        cross->SetRowTotal(0, true);
        cross->SetColumnSort(0, TRMCrossSortOrder::rmcsAscending);
        cross->BeginMatrix();
        platform::TSQLiteQuery rows(connection);
        rows.SetSQL(QStringLiteral("select region, city, year, amount from S"));
        rows.Open();
        for (rows.First(); !rows.Eof(); rows.Next())
            cross->AddValue({rows.Fields(0).AsVariant(), rows.Fields(1).AsVariant()}, {rows.Fields(2).AsVariant()},
                            {rows.Fields(3).AsVariant()});
        cross->EndMatrix();

        // Two regions with a subtotal each, four cities, the grand total;
        // two years and the grand total.
        ASSERT_EQ(cross->RowCount(), 4 + 2 + 1);
        ASSERT_EQ(cross->ColumnCount(), 2 + 1);
        int checked = 0;
        // A Null key marks a level that a total runs over, so only the other keys become
        // conditions. The subtotal of East under 2021 asks for region = 'East' and year = '2021',
        // whose sum is 10 + 5 + 6 = 21; the crossing of both grand totals asks for everything.
        for (int p = 0; p < cross->RowCount(); ++p) {
            const TRMCrossItem& row = cross->Rows()->Items(p);
            for (int q = 0; q < cross->ColumnCount(); ++q) {
                const TRMCrossItem& column = cross->Columns()->Items(q);
                QStringList where;
                if (!row.Value[0].IsNull())
                    where << QStringLiteral("region = '%1'").arg(platform::VarToStr(row.Value[0]));
                if (!row.Value[1].IsNull())
                    where << QStringLiteral("city = '%1'").arg(platform::VarToStr(row.Value[1]));
                if (!column.Value[0].IsNull())
                    where << QStringLiteral("year = '%1'").arg(platform::VarToStr(column.Value[0]));
                SCOPED_TRACE(where.join(" and ").toStdString());
                const Variant expected = sqlite(QString::fromLatin1(c.sql), where);
                const Variant actual = cross->GetValue(p, q, 0);
                // SQLite counts 0 over no rows, where the cross-tab leaves a data cell Null, so a
                // count of 0 is treated like a Null result. Bo in 2022 is such a cell. Totals are
                // exempt from the Null check.
                const bool dataCell = !row.IsTotal && !column.IsTotal;
                if (expected.IsNull() || (dataCell && c.function == TRMCrossCellFunction::rmcfCount &&
                                          expected.AsDouble() == 0)) {
                    // Nothing reached the cell; a total over nothing holds
                    // its function's start.
                    if (dataCell) {
                        EXPECT_TRUE(actual.IsNull()) << platform::VarToStr(actual).toStdString();
                    }
                    continue;
                }
                ASSERT_FALSE(actual.IsNull());
                // The tolerance covers averages, whose last digits may depend on the order of the
                // additions.
                EXPECT_NEAR(actual.AsDouble(), expected.AsDouble(), 1e-9);
                ++checked;
            }
        }
        // Keeps the test from passing with everything skipped. The rows give 7 * 3 = 21 crossings,
        // of which three are empty: Bo 2022, Cy 2022 and Di 2021.
        EXPECT_GE(checked, 12);
    }
}

TEST_F(CrossTab, SubtotalsFollowTheirGroupsWithTheirCaptionAndEndingTwiceChangesNothing)
{
    cross->SetRowLevel(2);
    cross->SetColumnLevel(1);
    cross->SetCellLevel(1);
    cross->SetRowTotal(0, true);
    // The caption of a subtotal comes from the total template of the level below the group, and
    // [value] in it is replaced by the group's own value: "Sum of A:" for group A.
    cross->RowTotalMemoViews()[1]->Memo()->SetText(QStringLiteral("Sum of [value]:"));
    cross->BeginMatrix();
    cross->AddValue({Variant(QStringLiteral("A")), Variant(QStringLiteral("x"))}, {Variant(1)}, {Variant(1)});
    cross->AddValue({Variant(QStringLiteral("B")), Variant(QStringLiteral("y"))}, {Variant(1)}, {Variant(2)});
    // A comes back after B. Its new row z has to join the group begun by the first call, in front
    // of A's subtotal, rather than open a second group A.
    cross->AddValue({Variant(QStringLiteral("A")), Variant(QStringLiteral("z"))}, {Variant(1)}, {Variant(4)});
    // Puts headers and values into one text: the lowest row nodes with a star after totals, then
    // for each row its value in the single data column and in the grand total column. The header
    // tree and the matrix are separate structures, so both are taken.
    const auto snapshot = [this] {
        QStringList shown;
        for (TRMCrossHeader* node : cross->RowHeader()->TerminalItems())
            shown << platform::VarToStr(node->Value) + (node->IsTotal ? QStringLiteral("*") : QString());
        QStringList values;
        for (int p = 0; p < cross->RowCount(); ++p)
            values << platform::VarToStr(cross->GetValue(p, 0, 0)) + QLatin1Char('/') +
                          platform::VarToStr(cross->GetValue(p, 1, 0));
        return shown.join(QLatin1Char('|')) + QStringLiteral(" = ") + values.join(QLatin1Char(' '));
    };
    cross->EndMatrix();
    const QString once = snapshot();
    // Group A gives 1 and 4 with the subtotal 5, group B gives 2 with the subtotal 2, and the
    // grand total is 7. Each figure appears twice because the only data column equals the grand
    // total column.
    EXPECT_EQ(once, QStringLiteral("x|z|Sum of A:*|y|Sum of B:*|总计* = 1/1 4/4 5/5 2/2 2/2 7/7"));
    // Were the totals added again, or counted as data, the text would change and there would be
    // more than the six rows.
    cross->EndMatrix();
    EXPECT_EQ(snapshot(), once);
    EXPECT_EQ(cross->RowCount(), 6);
}

// The final pass of two must not begin the matrix, as that would throw away what the pass before
// has gathered. No earlier pass runs here, so Rows() is still null and the templates unnamed after
// the first call. The second call, outside the final pass, does both.
TEST_F(CrossTab, ABuildBeginsTheMatrixAndNamesTheTemplatesExceptOnTheFinalPassOfTwo)
{
    cross->SetCellLevel(1);
    report->SetDoublePass(true);
    report->SetFinalPass(true);
    cross->PrepareObject();
    EXPECT_EQ(cross->Rows(), nullptr);
    EXPECT_TRUE(cross->CornerMemoViews()[0]->Name().isEmpty());
    report->SetFinalPass(false);
    cross->PrepareObject();
    ASSERT_NE(cross->Rows(), nullptr);
    EXPECT_EQ(cross->CornerMemoViews()[0]->Name(), QStringLiteral("Cross1Corner0"));
    EXPECT_EQ(cross->CellMemoViews()[0]->Name(), QStringLiteral("Cross1Cell0"));
}

// Keeping only the averages would not be enough for a total, which needs the number of values
// behind each of them. The mean of 3 and 6 would be 4.5, while the right figure is 12 / 3 = 4.
// There are no row levels, so the row keys are empty and row 0 takes every value.
TEST_F(CrossTab, AveragesAreWeightedByTheirValueCounts)
{
    cross->SetColumnLevel(1);
    cross->SetCellLevel(1);
    cross->SetCellFunctions(0, TRMCrossCellFunction::rmcfAvg);
    cross->BeginMatrix();
    for (const auto& [column, value] : {std::pair{"a", 2}, {"a", 4}, {"b", 6}})
        cross->AddValue({}, {Variant(QString::fromLatin1(column))}, {Variant(value)});
    // A Null reaches column a after 2 and 4. It must raise neither the sum nor the count, or the
    // average of that column would become 6 / 3 = 2.
    cross->AddValue({}, {Variant(QStringLiteral("a"))}, {Variant::Null()});
    cross->EndMatrix();
    ASSERT_EQ(cross->ColumnCount(), 3);
    EXPECT_EQ(cross->GetValue(0, 0, 0).AsDouble(), 3) << "2 and 4; the Null is no value";
    EXPECT_EQ(cross->GetValue(0, 1, 0).AsDouble(), 6);
    EXPECT_EQ(cross->GetValue(0, 2, 0).AsDouble(), 4) << "(2 + 4 + 6) / 3, not the mean of 3 and 6";
}

// A dataset-fed cross-tab over the same rows in SQLite.
class DBCrossTab : public ::testing::Test {
protected:
    DBCrossTab()
    {
        // The members are destroyed in reverse order of declaration, so the database file is let
        // go of before the temporary folder around it is removed, and the query before the
        // connection it uses.
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        connection.ExecSQL(QStringLiteral("create table S(region text, city text, year text, amount real)"));
        for (const auto& r : kRows)
            connection.ExecSQL(QStringLiteral("insert into S values (?, ?, ?, ?)"),
                               {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
                                r[3] == nullptr ? platform::TSQLParam()
                                                : platform::TSQLParam(QString::fromLatin1(r[3]).toDouble())});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select region, city, year, amount from S"));
        // The cross-tab finds its dataset by the alias S, not by the component's name. The query
        // is only lent to this object and stays with the fixture.
        auto* rows = new TRMDBDataSet(window.get());
        rows->SetName(QStringLiteral("SRMDBDataSet"));
        rows->SetAliasName(QStringLiteral("S"));
        rows->SetDataSet(query.get());
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        cross = static_cast<TRMDBCrossView*>(page->AddObject(std::make_unique<TRMDBCrossView>()));
        cross->SetName(QStringLiteral("DBCross1"));
        cross->SetDataSetName(QStringLiteral("S"));
        // One row field, one column field and two cell entries match the levels set here.
        // CanBuildMatrix compares these numbers, so a test that changes one side must change the
        // other.
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(2);
        cross->RowFields()->SetText(QStringLiteral("Region"));
        cross->ColumnFields()->SetText(QStringLiteral("year"));
        // A field by its name in another case, and an expression over it.
        cross->CellFields()->SetText(QStringLiteral("AMOUNT\r\nS.\"amount\" * 2"));
    }

    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
    TRMDBCrossView* cross = nullptr;
};

// The fill makes the cross-tab's own dataset the current one of the report, so that field names
// are looked up there, and puts the former one back. A second fill must add nothing, or each sum
// would double: 42 instead of 21 for East in 2021.
TEST_F(DBCrossTab, FillsFromItsDatasetOnceAndGivesTheReportItsDatasetBack)
{
    cross->PrepareObject();
    ASSERT_TRUE(cross->CanBuildMatrix());
    TRMDataset* before = report->Dataset();
    cross->FillMatrix();
    // The band holding the cross-tab printed twice.
    cross->FillMatrix();
    EXPECT_EQ(report->Dataset(), before);
    cross->EndMatrix();
    // East and West with the grand total; 2021, 2022 and the grand total.
    ASSERT_EQ(cross->RowCount(), 3);
    ASSERT_EQ(cross->ColumnCount(), 3);
    EXPECT_EQ(cross->GetValue(0, 0, 0).AsDouble(), 21) << "East 2021: 10 + 5 + 6";
    EXPECT_EQ(cross->GetValue(0, 0, 1).AsDouble(), 42);
    EXPECT_EQ(cross->GetValue(1, 1, 0).AsDouble(), 4) << "West 2022: Null and 4";
    // 10 + 20 + 5 + 7 + 9 + 4 + 6 = 61, with the Null amount adding nothing. The second cell level
    // holds the doubled amounts, hence 122.
    EXPECT_EQ(cross->GetValue(2, 2, 0).AsDouble(), 61) << "everything once";
    EXPECT_EQ(cross->GetValue(2, 2, 1).AsDouble(), 122);
}

TEST_F(DBCrossTab, AnEntryThatFailsStopsTheFillAndTheReportGetsItsDatasetBack)
{
    // The second entry is a broken expression. The number of entries still matches the two cell
    // levels, so CanBuildMatrix agrees and the error shows only when the entry is worked out
    // during the fill.
    cross->CellFields()->SetText(QStringLiteral("amount\r\n(amount +"));
    ASSERT_TRUE(cross->CanBuildMatrix());
    cross->BeginMatrix();
    TRMDataset* before = report->Dataset();
    EXPECT_THROW(cross->FillMatrix(), platform::Exception);
    // The dataset has to be put back on the way out of an exception too; otherwise whatever the
    // report evaluates next would read the wrong rows.
    EXPECT_EQ(report->Dataset(), before);
}

TEST_F(DBCrossTab, BuildsOnlyWithItsDatasetAndMatchingFieldListsAndStopsWhenTheBuildDoes)
{
    cross->CellFields()->SetText(QStringLiteral("amount"));
    EXPECT_FALSE(cross->CanBuildMatrix()) << "one cell entry for two levels";
    cross->CellFields()->SetText(QStringLiteral("amount\r\namount"));
    cross->SetDataSetName(QStringLiteral("Nothing"));
    EXPECT_FALSE(cross->CanBuildMatrix());
    cross->SetDataSetName(QStringLiteral("S"));
    ASSERT_TRUE(cross->CanBuildMatrix());
    cross->BeginMatrix();
    // With the report marked as terminated, the fill has to stop before it adds a row. EndMatrix
    // is not called, so the 0 counts data rows alone. The mark is taken back before the check.
    report->SetTerminated(true);
    cross->FillMatrix();
    report->SetTerminated(false);
    EXPECT_EQ(cross->RowCount(), 0);
}

// A cross-tab of regions by years whose templates have set sizes, laid out
// without measuring, so every place follows from the sizes by hand.
class CrossLayout : public CrossTab {
protected:
    CrossLayout()
    {
        // Setting the levels creates the templates, so it has to come before they are given sizes.
        // Automatic sizing is off to keep these sizes from being measured over.
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        cross->SetAutoSize(false);
        Size(cross->CornerMemoViews()[0], 20000, 5000);
        Size(cross->CornerMemoViews()[1], 20000, 5000);
        Size(cross->CornerMemoViews()[2], 20000, 5000);
        Size(cross->CornerMemoViews()[3], 20000, 8000); // taller than the column header's row
        Size(cross->ColumnMemoViews()[0], 15000, 6000);
        Size(cross->ColumnTotalMemoViews()[0], 18000, 6000);
        Size(cross->RowMemoViews()[0], 25000, 7000);
        Size(cross->RowTotalMemoViews()[0], 25000, 9000);
        for (TRMCustomMemoView* cell : cross->CellMemoViews())
            Size(cell, 10000, 5000);
    }

    static void Size(TRMCustomMemoView* memo, qint32 width, qint32 height)
    {
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
    }

    // Two regions by two years, with 1 in every cell. The number of cell values follows the
    // current cell level, so a test that raises it can use the same build. Calling it again starts
    // a new matrix.
    void Build()
    {
        cross->BeginMatrix();
        for (const char* region : {"A", "B"})
            for (const char* year : {"2021", "2022"})
                cross->AddValue({Variant(QString::fromLatin1(region))}, {Variant(QString::fromLatin1(year))},
                                TRMArrayVariant(size_t(cross->CellLevel()), Variant(1)));
        cross->EndMatrix();
    }

    // Writes each node as value:left,top,width,height, the root included. Values taken from a memo
    // end with a line break, which is trimmed off to keep the expected texts on one line.
    static QString Places(TRMCrossHeader& root)
    {
        QStringList places;
        for (TRMCrossHeader* node : root.AllItems())
            places << QStringLiteral("%1:%2,%3,%4,%5")
                          .arg(platform::VarToStr(node->Value).trimmed())
                          .arg(node->Bounds.Left)
                          .arg(node->Bounds.Top)
                          .arg(node->Bounds.Width)
                          .arg(node->Bounds.Height);
        return places.join(QLatin1Char(' '));
    }
};

// The years and the grand total are 15000 + 15000 + 18000 = 48000 wide, which is the width of the
// title. Their height is the larger of the 6000 of their template and the 8000 of the corner
// caption, so the whole header is 5000 + 8000 = 13000 high. The section call drops the corner's
// root, the first entry, from the comparison.
TEST_F(CrossLayout, EveryNodeTakesItsWorkedPlace)
{
    cross->CornerMemoViews()[1]->Memo()->SetText(QStringLiteral("Year"));
    cross->CornerMemoViews()[3]->Memo()->SetText(QStringLiteral("Region"));
    Build();
    // The column header: the title row, then the years and the grand total
    // side by side, as tall as the row caption of the corner (8 mm).
    EXPECT_EQ(Places(*cross->ColumnHeader()),
              QStringLiteral("Year:0,0,48000,5000 2021:0,5000,15000,8000 2022:15000,5000,15000,8000 "
                             "总计:30000,5000,18000,8000"));
    // The row header's column as wide as the wider of the row templates and
    // the corner caption; the grand total as high as its template.
    EXPECT_EQ(Places(*cross->RowHeader()),
              QStringLiteral("A:0,0,25000,7000 B:0,7000,25000,7000 总计:0,14000,25000,9000"));
    EXPECT_EQ(Places(*cross->CornerHeader()).section(QLatin1Char(' '), 1),
              QStringLiteral("Region:0,5000,25000,8000"));
    EXPECT_EQ(cross->RowHeaderWidth(), 25000);
    EXPECT_EQ(cross->ColumnHeaderHeight(), 13000);
}

TEST_F(CrossLayout, NodesKnowTheirValuesAndPlacesUpTheTree)
{
    cross->SetRowLevel(2);
    // The second row level has brought a new template, which the fixture's constructor could not
    // size.
    Size(cross->RowMemoViews()[1], 25000, 7000);
    cross->BeginMatrix();
    for (const char* city : {"x", "y"})
        cross->AddValue({Variant(QStringLiteral("A")), Variant(QString::fromLatin1(city))}, {Variant(1)},
                        {Variant(1)});
    cross->EndMatrix();
    // The second city of the first region: its values are A and y, and its indexes 0 and 1, so the
    // check below expects 0 * 10 + 1 = 1.
    TRMCrossHeader& y = *cross->RowHeader()->Items(0)->Items(1);
    const TRMArrayVariant values = y.GetValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(platform::VarToStr(values[0]) + platform::VarToStr(values[1]), QStringLiteral("Ay"));
    const TRMArrayVariant indexes = y.GetIndexes();
    EXPECT_EQ(indexes[0].AsInteger() * 10 + indexes[1].AsInteger(), 1);
    EXPECT_TRUE(cross->RowHeader()->Items(0)->GetValues()[1].IsNull()) << "Null past the node's level";
    // Data rows x and y, the grand total: the terminals flagged as index.
    EXPECT_EQ(cross->RowHeader()->IndexItems().size(), 3u);
    EXPECT_EQ(y.Index, 1);
}

// A header finds a key among its children by the matrix's equality, the
// first data child that equals it: the same whether the children's values
// are of one kind (looked up by hash), children came after the last
// look-up, or a child of another kind makes a text equal a number.
TEST(CrossHeaderFind, TheFirstDataChildEqualToTheKey)
{
    const auto text = [](const char* t) { return Variant(QString::fromLatin1(t)); };
    struct Case {
        const char* what;
        std::vector<Variant> keys; // added in turn by AddValues, sorted
        Variant key;
        int found;
    };
    // The expected number is the child's position in the order of adding: after b and a, the text
    // a stands at 1. Upper and lower case differ, and an empty text is not Null. Where a number
    // and a text are equal, the one added first is found.
    const Case cases[] = {
        {"a text among texts", {text("b"), text("a")}, text("a"), 1},
        {"a text not there", {text("b"), text("a")}, text("A"), -1},
        {"a text added after the last look-up", {text("b"), text("a"), text("c")}, text("c"), 2},
        {"a number child equals its text", {text("7"), Variant(2)}, text("2"), 1},
        {"a text key finds the number made before it", {text("7"), Variant(5), text("5")}, text("5"), 1},
        {"a number key finds its text", {text("7"), text("1")}, Variant(1), 1},
        {"a whole number finds its double", {Variant(3), Variant(1), Variant(2.0)}, Variant(2), 2},
        {"a Boolean among Booleans", {Variant(true), Variant(false)}, Variant(false), 1},
        {"Null finds Null", {text("x"), Variant::Null()}, Variant::Null(), 1},
        {"an empty text finds no Null", {Variant::Null()}, text(""), -1},
    };
    for (const Case& c : cases) {
        TRMCrossRowHeader root(1);
        for (const Variant& key : c.keys) {
            // The result is not used here. The call makes the header build its index early, so
            // that the next AddValues has to keep the index right.
            root.AddValues({key}, false);
            // Looked up between the keys, so later children come after the index.
            root.Find(key);
        }
        EXPECT_EQ(root.Find(c.key), c.found) << c.what;
    }

    // A total's caption is no data; a data child of the same text comes after it.
    TRMCrossRowHeader root(1);
    root.AddValues({Variant(QStringLiteral("A"))}, false);
    EXPECT_EQ(root.Find(Variant(QStringLiteral("总计"))), -1);
    // The total becomes child 1 and is passed over by the look-up although its caption matches.
    // The data child with the same text becomes child 2, which makes three children in all.
    root.AddTotal({Variant(QStringLiteral("A"))}, 0, QStringLiteral("总计"), false);
    EXPECT_EQ(root.Find(Variant(QStringLiteral("总计"))), -1);
    root.AddValues({Variant(QStringLiteral("总计"))}, false);
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Find(Variant(QStringLiteral("总计"))), 2);
    EXPECT_EQ(root.Find(Variant(QStringLiteral("A"))), 0);
}

TEST_F(CrossLayout, AWidthThatIsNoNumberIsRefused)
{
    platform::TStringList typed;
    typed.SetText(QStringLiteral("wide"));
    EXPECT_THROW(cross->SetDefaultWidths(&typed), platform::Exception);
}

TEST_F(CrossLayout, WithoutATitleTheTitleRowHasNoHeight)
{
    // Without the title the years move up to the top of the header, because the title's height of
    // 5000 is no longer in front of them.
    cross->SetShowTitle(false);
    Build();
    EXPECT_EQ(cross->ColumnHeader()->Bounds.Height, 0);
    EXPECT_EQ(cross->ColumnHeader()->Items(0)->Bounds.Top, 0);
}

TEST_F(CrossLayout, DefaultWidthsInTheReportsUnitSetTheCornerColumns)
{
    // While designing, typed widths are read in the report's unit, so 3 stands for three
    // centimetres, 30000 in the model's units. Outside the designer the same text would count as
    // pixels.
    report->SetUnitType(TRMUnitType::rmutCentimeters);
    report->SetDocMode(TRMDocMode::rmdmDesigning);
    cross->SetRowLevel(2);
    for (TRMCustomMemoView* memo : {cross->CornerMemoViews()[3], cross->CornerMemoViews()[4]})
        Size(memo, 20000, 5000);
    Size(cross->RowMemoViews()[1], 25000, 7000);
    platform::TStringList typed;
    typed.SetText(QStringLiteral("0\r\n3"));
    cross->SetDefaultWidths(&typed);
    EXPECT_EQ(cross->DefaultWidths()->Strings(1), QStringLiteral("3"));
    EXPECT_FALSE(cross->DefaultWidth(0).has_value()) << "0 is no width";
    EXPECT_EQ(cross->DefaultWidth(1), 30000);
    cross->BeginMatrix();
    cross->AddValue({Variant(QStringLiteral("A")), Variant(QStringLiteral("x"))}, {Variant(1)}, {Variant(1)});
    cross->EndMatrix();
    TRMCrossHeader& corner = *cross->CornerHeader();
    ASSERT_EQ(corner.Count(), 2);
    // The first column has no typed width and takes the larger of the 20000 of its caption and the
    // 25000 of its row template. In the second, the typed 30000 exceeds both, and the header rows
    // below must follow it to stay in line with the corner.
    EXPECT_EQ(corner.Items(0)->Bounds.Width, 25000) << "the first keeps the wider of caption and rows";
    EXPECT_EQ(corner.Items(1)->Bounds.Width, 30000);
    EXPECT_EQ(cross->RowHeader()->Items(0)->Items(0)->Bounds.Width, 30000) << "the row column widens with it";
}

TEST_F(CrossLayout, TwoCellLevelsSplitColumnsOrRows)
{
    cross->SetCellLevel(2);
    // The second cell level doubles the cell templates to 2 * 2 * 2 = 8. The new ones have no set
    // size yet, so all of them are sized again.
    for (TRMCustomMemoView* cell : cross->CellMemoViews())
        Size(cell, 10000, 5000);
    for (TRMCustomMemoView* caption : cross->CellHeaderMemoViews())
        Size(caption, 12000, 4000);
    cross->CellHeaderMemoViews()[0]->Memo()->SetText(QStringLiteral("Qty"));
    cross->CellHeaderMemoViews()[1]->Memo()->SetText(QStringLiteral("Amount"));
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain);
        cross->SetPlainCells(plain);
        Build();
        // Plain cells put the two captions under each year in the column header; otherwise they
        // split each region in the row header and need a caption column of their own in the
        // corner.
        TRMCrossHeader& split = plain ? *cross->ColumnHeader()->Items(0) : *cross->RowHeader()->Items(0);
        ASSERT_EQ(split.Count(), 2);
        EXPECT_TRUE(split.Items(0)->IsCellHeader);
        EXPECT_EQ(platform::VarToStr(split.Items(1)->Value).trimmed(), QStringLiteral("Amount"));
        EXPECT_EQ(cross->CornerHeader()->Count(), plain ? 1 : 2) << "the caption column of the cell levels";
        if (plain) {
            // The caption is 12000 wide and the cell 10000, so the wider one decides where the
            // second column starts.
            EXPECT_EQ(split.Items(1)->Bounds.Left, 12000) << "side by side under the year";
        } else {
            EXPECT_EQ(split.Items(1)->Bounds.Top, split.Items(0)->Bounds.Top + 4000) << "one below the other";
        }
    }
}

// A width and height of 0 means that no size was set. Taking it literally would make the year
// columns vanish, so such a template is measured even with automatic sizing off.
TEST_F(CrossLayout, AZeroSizedTemplateIsMeasuredAlsoWithoutAutoSize)
{
    Size(cross->ColumnMemoViews()[0], 0, 0);
    Build();
    EXPECT_GT(cross->ColumnHeader()->Items(0)->SizeX, 0);
    EXPECT_GT(cross->ColumnHeader()->Items(0)->SizeY, 0);
}

} // namespace
