/*
 * Drives the aggregate functions as a report run would: entries are registered for a footer and a
 * data band, records are taken in one at a time, totals are read by entry text, and a reset starts
 * them afresh. An entry's text is its key, so the string Register returns is what later reads
 * need. The last two tests extend this to group headers, which record their values on the same
 * reset call, and to cross columns, which keep separate totals under the same footer. The report,
 * its variables and the two bands are shared by all steps of a test.
 */
#include "zivurozuzidev/core/engine/band_aggregates.h"

#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

// A page with the data band MasterData1 and the footer Footer1 that shows
// its aggregates; each record's value is the report variable V.
class AggregateTest : public ::testing::Test {
protected:
    // The page is filled before it moves into the report. Moving the unique_ptr leaves the page
    // itself where it is, so the plain data and footer pointers stay valid for as long as the
    // report keeps the page.
    AggregateTest()
    {
        auto page = std::make_unique<TRMCustomPage>(report.get());
        data = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        data->SetName(QStringLiteral("MasterData1"));
        footer = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtFooter)));
        footer->SetName(QStringLiteral("Footer1"));
        report->Pages().Add(std::move(page));
    }

    // Builds the entry's text from its parts, registers it and returns it as the key for reading
    // the value. Entries that differ in any part, such as options or showing band, have different
    // texts and so separate totals. A count needs no expression, and a filter is stored in the
    // parser's converted form rather than as typed.
    QString Register(int function, int options = 0, const QString& filter = QString(),
                     const QString& showing = QStringLiteral("Footer1"), const QString& column = QString())
    {
        TRMAggregateName name;
        name.Column = column;
        name.ShowingBand = showing;
        name.Function = function;
        name.Expression = function == rmafCount ? QString() : QStringLiteral("V");
        name.Options = options;
        name.Filter = filter.isEmpty() ? QString() : report->Parser()->Str2OPZ(filter);
        name.DataBand = QStringLiteral("MasterData1");
        RMRegisterAggregate(*footer, *data, name.Text());
        return name.Text();
    }

    // Takes in one record per value, setting V first because the update evaluates the entry's
    // expression at that moment. A missing value makes V Null.
    void Print(const std::vector<std::optional<double>>& values)
    {
        for (const auto& v : values) {
            report->Variables()->SetVariable(QStringLiteral("V"), v ? Variant(*v) : Variant::Null());
            RMUpdateAggregates(*report, *data);
        }
    }

    // Initialised before the constructor body runs, which needs it to create the page. The two
    // band pointers below own nothing.
    std::unique_ptr<TRMReport> report = std::make_unique<TRMReport>(nullptr);
    TRMBand* data = nullptr;
    TRMBand* footer = nullptr;
};

TEST_F(AggregateTest, EntriesTakeInTheRecordsTheirOptionsAndFiltersAccept)
{
    // The averages show what they divide by: a Null record counts, (0 + 4) / 2 = 2, but a filtered
    // one does not, (6 + 8) / 2 = 7. The maximum of -5 and -3 must be -3, which a start value of 0
    // would spoil.
    const struct {
        const char* what;
        int function;
        std::vector<std::optional<double>> values;
        int options;
        bool visible;
        const char* filter;
        double expected;
    } cases[] = {
        {"sum", rmafSum, {2, 4, 6, 8}, 0, true, "", 20},
        {"count", rmafCount, {2, 4, 6}, 0, true, "", 3},
        {"average", rmafAvg, {2, 4, 6, 8}, 0, true, "", 5},
        {"null counts as 0", rmafAvg, {std::nullopt, 4}, 0, true, "", 2},
        {"minimum", rmafMin, {5, 3, 7}, 0, true, "", 3},
        {"maximum over negative values", rmafMax, {-5, -3}, 0, true, "", -3},
        {"invisible band left out", rmafAvg, {2, 4, 6, 8}, RMAggregateSkipInvisible, false, "", 0},
        {"invisible band counted", rmafSum, {2, 4}, 0, false, "", 6},
        // The average is over the records the filter let in.
        {"filtered average", rmafAvg, {2, 4, 6, 8}, 0, true, "V > 4", 7},
        {"filtered count", rmafCount, {2, 4, 6, 8}, 0, true, "V <= 4", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bands are reused for every row, and two rows can build the same entry text: "sum"
        // and "invisible band counted" do. Values, taken counts and the record count are therefore
        // all cleared, so that 20 from the first cannot add to the 6 of the other.
        data->AggrValues->Clear();
        data->AggrTaken.clear();
        data->AggrCount = 0;
        data->SetVisible(c.visible);
        const QString name = Register(c.function, c.options, QString::fromUtf8(c.filter));
        Print(c.values);
        EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, name).AsDouble(), c.expected);
        // AggrCount counts each record printed, even those a filter or the invisible option kept
        // out, so it is not the divisor of a filtered average.
        EXPECT_EQ(data->AggrCount, int(c.values.size()));
        EXPECT_EQ(report->AggrBand, data);
    }
}

TEST_F(AggregateTest, TheShowingBandResetsItsOwnEntriesButNotRunningOnes)
{
    const QString sum = Register(rmafSum);
    const QString running = Register(rmafSum, RMAggregateRunning);
    const QString max = Register(rmafMax);
    const QString avg = Register(rmafAvg);
    // Names a different showing band, so a reset of Footer1 must leave this total alone.
    const QString other = Register(rmafSum, 0, QString(), QStringLiteral("Footer2"));
    EXPECT_EQ(footer->AggrBand, data);
    // Five registrations from the same data band leave one link, not five.
    EXPECT_EQ(footer->AryAggrBand.size(), 1u);
    Print({-4, -6});
    // After -4 and -6 both sums stand at -10; the reset returns the plain one to 0 and keeps the
    // running one and Footer2's.
    RMResetAggregates(*report, *footer);
    EXPECT_EQ(data->AggrCount, 0);
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, sum).AsDouble(), 0);
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, running).AsDouble(), -10);
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, other).AsDouble(), -10);
    // An average without records reads as 0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, avg).AsDouble(), 0);
    Print({-7});
    // Must be -7: neither the -4 from before the reset nor a leftover 0. The average below is -7
    // only if its divisor started again as well.
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, max).AsDouble(), -7);
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*data, avg).AsDouble(), -7);

    // An empty table takes nothing in; the footer reads the data band's
    // entry through the page, and a band not on the page gives Null.
    report->Flag_TableEmpty = true;
    Print({100});
    report->Flag_TableEmpty = false;
    // Still -7, so the 100 was not added.
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*footer, sum).AsDouble(), -7);
    TRMAggregateName elsewhere;
    // Parse and Text are inverse here: the copy differs from the sum's entry just in its data
    // band.
    TRMAggregateName::Parse(sum, elsewhere);
    elsewhere.DataBand = QStringLiteral("MasterData9");
    EXPECT_TRUE(RMGetAggregateValue(*footer, elsewhere.Text()).IsNull());
    EXPECT_TRUE(RMGetAggregateValue(*footer, QStringLiteral("not an entry")).IsNull());
}

} // namespace

namespace {

// Two groups over the report variables Region and City.
TEST_F(AggregateTest, GroupsChangeFromTheOutermostWhoseValueDiffers)
{
    std::vector<TRMBand*> groups;
    for (const char* condition : {"Region", "City"}) {
        auto band = RMNewBand(TRMBandType::rmbtGroupHeader);
        band->SetGroupCondition(report->Parser()->Str2OPZ(QString::fromUtf8(condition)));
        groups.push_back(static_cast<TRMBand*>(report->Pages().Pages(0)->AddObject(std::move(band))));
    }
    // The order of the groups is linked by hand, outermost first, and the data band holds both
    // ends of the chain.
    groups[0]->NextGroup = groups[1];
    groups[1]->PrevGroup = groups[0];
    data->FirstGroup = groups[0];
    data->LastGroup = groups[1];
    auto at = [&](const char* region, const char* city) {
        report->Variables()->SetVariable(QStringLiteral("Region"), Variant(QString::fromUtf8(region)));
        report->Variables()->SetVariable(QStringLiteral("City"), Variant(QString::fromUtf8(city)));
    };

    at("North", "Harbin");
    // Nothing recorded yet: the outermost group starts.
    EXPECT_EQ(RMChangedGroup(*report, *data, false), groups[0]);
    // The outer header records both groups' values.
    RMResetAggregates(*report, *groups[0]);
    EXPECT_EQ(groups[1]->LastGroupValue.AsString(), QStringLiteral("Harbin"));
    // All steps are compared with North and Harbin as recorded above, because looking for a change
    // records nothing. The third step keeps the city but changes the region, so the outer group is
    // reported. The last has equal values, yet the end of the data closes everything from the
    // outermost group.
    const struct {
        const char* region;
        const char* city;
        bool atEnd;
        int changed; // -1 none
    } steps[] = {
        {"North", "Harbin", false, -1},
        {"North", "Changchun", false, 1},
        {"South", "Harbin", false, 0},
        {"South", "Changchun", false, 0},
        {"North", "Harbin", true, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(step.region), QString::fromUtf8(step.city)).toStdString());
        at(step.region, step.city);
        TRMBand* changed = RMChangedGroup(*report, *data, step.atEnd);
        // The step's number is an index into groups, and -1 stands for no change, a null pointer.
        EXPECT_EQ(changed, step.changed < 0 ? nullptr : groups[std::size_t(step.changed)]);
    }
    // The inner header records only its own value.
    at("East", "Nanjing");
    RMResetAggregates(*report, *groups[1]);
    // The region is East by now, but the outer header still holds the value from its own last
    // reset.
    EXPECT_EQ(groups[0]->LastGroupValue.AsString(), QStringLiteral("North"));
    EXPECT_EQ(groups[1]->LastGroupValue.AsString(), QStringLiteral("Nanjing"));
}

} // namespace

namespace {

// The footer's cells cross two columns: each column totals the records
// printed in it, apart from the band's own totals.
TEST_F(AggregateTest, CrossColumnsKeepEntriesOfTheirOwn)
{
    // Column "0" makes this a template: records are totalled under copies of it that carry the
    // real column number, and its own value stays 0.
    const QString sumTemplate = Register(rmafSum, 0, QString(), QStringLiteral("Footer1"), QStringLiteral("0"));
    const QString avgTemplate = Register(rmafAvg, 0, QString(), QStringLiteral("Footer1"), QStringLiteral("0"));
    const QString plain = Register(rmafSum);
    // Gives the key of one column's entry by changing nothing but the column in the template's
    // text.
    const auto inColumn = [](const QString& entry, int column) {
        TRMAggregateName name;
        EXPECT_TRUE(TRMAggregateName::Parse(entry, name));
        EXPECT_EQ(name.ShowingBand, QStringLiteral("Footer1"));
        name.Column = QString::number(column);
        return name.Text();
    };
    // Takes a value into a single column's entries; the band's plain totals do not see it.
    const auto cell = [&](int column, double value) {
        report->Variables()->SetVariable(QStringLiteral("V"), Variant(value));
        RMUpdateColumnAggregates(*report, *data, column);
    };
    // Two records over two columns, then the band's own print of each.
    cell(1, 1);
    cell(2, 2);
    Print({100});
    cell(1, 10);
    cell(2, 20);
    Print({200});

    // Column 1 receives 1 and 10, sum 11 and average 5.5; column 2 receives 2 and 20, sum 22 and
    // average 11. The plain sum has just the band's own 100 + 200.
    const struct {
        QString entry;
        double expected;
    } values[] = {
        {inColumn(sumTemplate, 1), 11},
        {inColumn(sumTemplate, 2), 22},
        {inColumn(avgTemplate, 1), 5.5},
        {inColumn(avgTemplate, 2), 11},
        {plain, 300},
        {sumTemplate, 0},
    };
    for (const auto& v : values)
        EXPECT_DOUBLE_EQ(RMGetAggregateValue(*footer, v.entry).AsDouble(), v.expected);
    // A column that took in no record has no entry, so it gives Null and not 0.
    EXPECT_TRUE(RMGetAggregateValue(*footer, inColumn(sumTemplate, 3)).IsNull());
    // Two band prints were counted; the four cells added nothing.
    EXPECT_EQ(data->AggrCount, 2);

    // The footer prints: its columns start again with it.
    RMResetAggregates(*report, *footer);
    cell(2, 7);
    // Column 1 had records before the reset, so its entry remains and reads 0. Column 2 averages
    // to 7 from its one new record, with no trace of 2 and 20.
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*footer, inColumn(sumTemplate, 1)).AsDouble(), 0);
    EXPECT_DOUBLE_EQ(RMGetAggregateValue(*footer, inColumn(avgTemplate, 2)).AsDouble(), 7);
}

} // namespace
