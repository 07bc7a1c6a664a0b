/*
 * Turns semicolon-separated texts into chart points and compares the points with expected ones.
 * Most tests add a series to a chart, put texts, sort order, top-N and X type on its item in
 * SeriesData, call FillAllSeries and read the series back through Points. A slow reference fill
 * supplies the expected lists where ties and uneven columns matter. The helper tests skip the item
 * and hand the columns of one point straight to AddValues. Columns count from 1 on the item but
 * from 0 in the arrays here, so array index 1 is the item's column 2, the Y values.
 */
#include "cross_test_support.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/objects/chart_view.h"

#include <QStringList>
#include <functional>
#include <random>

// How a chart's series are filled from the gathered value texts: the split
// into columns, sorting, the top-N cut with its bucket, null points, the X
// axis types, and what each kind's helper makes of one point's columns.
namespace {

using namespace vizadivive;
using platform::TChartSeries;

// The points of a series: "label=value", "label@x=value", "label=null".
QString Points(const TChartSeries& series)
{
    QStringList out;
    for (int i = 0; i < series.Count(); ++i) {
        const platform::TChartPoint& p = series.Points(i);
        QString text = p.label;
        if (p.hasX)
            text += QLatin1Char('@') + QString::number(p.x);
        // The null flag is looked at before the value, so a null point can be told from a real 0.
        // QString::number writes six significant digits, so values that differ only beyond those
        // look the same in this text.
        text += QLatin1Char('=') + (p.isNull ? QStringLiteral("null") : QString::number(p.value));
        out << text;
    }
    // A series without points gives an empty string, which is what the case without Y values
    // expects.
    return out.join(u' ');
}

TEST(ChartFill, ValuesBecomePointsSortedCutAndTyped)
{
    struct Case {
        const char* title;
        TfrxChartSeries kind;
        const char* labels;
        const char* ys;
        const char* xs;
        TfrxSeriesSortOrder sort;
        int topN;
        TfrxSeriesXType xType;
        const char* expected;
    };
    using S = TfrxSeriesSortOrder;
    using X = TfrxSeriesXType;
    // The top-N bucket takes one of the N places: 5;1;4;2;3 cut to 3 is ordered 5 4 3 2 1, keeps 5
    // and 4, and sums 3+2+1 into Other=6. A null ranks as 0 when sorting, so ";1;2;" in descending
    // order ends with c=null. Three Y values against one label are not sorted at all, and the
    // points without a label get an empty one.
    const Case cases[] = {
        {"a pie sorted descending", TfrxChartSeries::csPie, "A;B;C", "1;2;3", "", S::soDescending, 0, X::xtText,
         "C=3 B=2 A=1"},
        {"ascending keeps equal values in order", TfrxChartSeries::csBar, "a;b;c;d", "2;1;2;1", "", S::soAscending, 0,
         X::xtText, "b=1 d=1 a=2 c=2"},
        {"top 3 of five with a bucket", TfrxChartSeries::csBar, "a;b;c;d;e", "5;1;4;2;3", "", S::soNone, 3, X::xtText,
         "a=5 c=4 Other=6"},
        {"top N at the count does nothing", TfrxChartSeries::csBar, "a;b;c", "1;3;2", "", S::soNone, 3, X::xtText,
         "a=1 b=3 c=2"},
        {"top N above the count sorts as asked", TfrxChartSeries::csBar, "a;b;c", "1;3;2", "", S::soAscending, 9,
         X::xtText, "a=1 c=2 b=3"},
        {"a null in the middle", TfrxChartSeries::csLine, "a;b;c", "1;NULL;3", "", S::soNone, 0, X::xtText,
         "a=1 b=null c=3"},
        {"null in any case and empty", TfrxChartSeries::csLine, "a;b;c", "nUlL;;3", "", S::soNone, 0, X::xtText,
         "a=null b=null c=3"},
        {"an empty last value stays a null point", TfrxChartSeries::csBar, ";a;b;c", ";1;2;", "", S::soDescending, 0,
         X::xtText, "b=2 a=1 c=null"},
        {"text Y counts as 0", TfrxChartSeries::csLine, "a;b", "x;2", "", S::soNone, 0, X::xtText, "a=0 b=2"},
        {"numbers on X, the labels when X is empty", TfrxChartSeries::csLine, "1;2;5", "10;20;30", "", S::soNone, 0,
         X::xtNumber, "1@1=10 2@2=20 5@5=30"},
        {"numbers on X from their column", TfrxChartSeries::csPoint, "a;b", "1;2", "7;8", S::soNone, 0, X::xtNumber,
         "a@7=1 b@8=2"},
        {"no Y values leave the series empty", TfrxChartSeries::csBar, "a;b", "", "", S::soNone, 0, X::xtText, ""},
        {"a Y column longer than the labels", TfrxChartSeries::csBar, "a", "3;1;2", "", S::soAscending, 0, X::xtText,
         "a=3 =1 =2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxChartView chart(nullptr);
        // AddSeries also adds the matching item to SeriesData, which is why Series(0) below
        // belongs to this series. It returns null for a kind it does not map, and the pointer is
        // dereferenced later, so the test has to stop here in that case.
        TChartSeries* series = chart.AddSeries(c.kind);
        ASSERT_NE(series, nullptr);
        TfrxSeriesItem* item = chart.SeriesData()->Series(0);
        item->SetDataType(TfrxSeriesDataType::dtFixedData);
        item->SetValues(1, QString::fromLatin1(c.labels));
        item->SetValues(2, QString::fromLatin1(c.ys));
        item->SetValues(3, QString::fromLatin1(c.xs));
        item->SetSortOrder(c.sort);
        item->SetTopN(c.topN);
        item->SetTopNCaption(QStringLiteral("Other"));
        // With xtNumber and an empty X column the labels serve as X, so the labels 1;2;5 give
        // points at 1, 2 and 5. With 7;8 in column 3 the labels a and b stay mere labels.
        item->SetXType(c.xType);
        chart.FillAllSeries();
        EXPECT_EQ(Points(*series), QString::fromLatin1(c.expected));
        // Filling never changes what the template stores.
        EXPECT_EQ(item->SortOrder(), c.sort);
        // Filling twice gives the same points.
        chart.FillAllSeries();
        EXPECT_EQ(Points(*series), QString::fromLatin1(c.expected));
    }
}

// The fill charts had before they sorted in n log n, kept here as the
// reference of the points and orders they show: split, then a selection
// sort that reads the values at every comparison and moves the first best
// entry left to the front in every list that reaches that far, then the
// top-N cut.
std::array<QStringList, 6> ReferenceFill(const std::array<QString, 6>& values, TfrxSeriesSortOrder sortOrder,
                                         int topN, const QString& caption)
{
    // Index 0 holds the labels and index 1 the Y values, which alone decide the order. The other
    // four lists are only carried along.
    std::array<QStringList, 6> lists;
    for (size_t k = 0; k < 6; ++k) {
        QString text = values[k];
        // Just one leading separator is dropped: ";1;2;" becomes "1;2;" and splits into 1, 2 and
        // an empty last entry. Further empty entries stay and hold their places.
        if (text.startsWith(QLatin1Char(';')))
            text.remove(0, 1);
        // Splitting an empty text would give a list of one empty entry, not an empty list. The
        // column would then seem to have one value, and the check for missing Y values further
        // down would not catch it.
        if (!text.isEmpty())
            lists[k] = text.split(QLatin1Char(';'));
    }
    // Used for comparing and summing only. The texts in the lists stay as they are, so an entry
    // that ranks as 0 can still become a null point later.
    const auto value = [](const QString& text) { return frxIsValidFloat(text) ? frxTextToFloat(text) : 0; };
    const auto sort = [&](TfrxSeriesSortOrder order) {
        QStringList& y = lists[1];
        for (qsizetype p = 0; p < y.size(); ++p) {
            qsizetype best = p;
            double bestValue = value(y.at(p));
            for (qsizetype j = p + 1; j < y.size(); ++j) {
                const double v = value(y.at(j));
                // The comparison is strict, so among equal values the leftmost one wins. Allowing
                // equality would pick the last one and turn ties round.
                if (order == TfrxSeriesSortOrder::soAscending ? v < bestValue : v > bestValue) {
                    best = j;
                    bestValue = v;
                }
            }
            // The entry is moved, not swapped, so those it passes keep their order. For 2;1;2;1
            // ascending, b goes to the front and then d behind it, giving b d a c; a swap would
            // give b d c a. Since p is below best, a list that reaches best also holds p. A
            // shorter list is left alone for that step and may fall out of line with the values.
            if (best != p)
                for (QStringList& list : lists)
                    if (list.size() > best)
                        list.move(best, p);
        }
    };
    if (lists[1].isEmpty())
        return lists;
    const bool aligned = lists[0].size() == lists[1].size();
    if (topN > 0 && topN < lists[1].size()) {
        // With labels and values of different length the lists go back as they were split, neither
        // sorted nor cut.
        if (!aligned)
            return lists;
        // The cut ranks by largest value whatever order was asked for, so soAscending has no
        // effect once the top N applies.
        sort(TfrxSeriesSortOrder::soDescending);
        // The sum starts at index topN - 1 because the bucket fills the last of the N places. For
        // 1;1;1;1 with topN 2, the first value stays and the bucket gets 3. With topN 1 everything
        // ends up in the bucket.
        double sum = 0;
        for (qsizetype i = topN - 1; i < lists[1].size(); ++i)
            sum += value(lists[1].at(i));
        // Columns after the first two are cut too but get no entry for the bucket, so its X and
        // colour texts read as empty.
        for (QStringList& list : lists)
            if (list.size() > topN - 1)
                list.erase(list.begin() + topN - 1, list.end());
        lists[0].append(caption);
        lists[1].append(platform::FloatToStr(sum));
    } else if (sortOrder != TfrxSeriesSortOrder::soNone && aligned) {
        sort(sortOrder);
    }
    return lists;
}

// Sorting and the top-N cut show exactly the points, in exactly the order,
// of the reference: equal values, negative ones, empty and unreadable texts
// (they count as 0), both decimal separators, blanks, infinities, and the
// columns beyond the first two shorter or longer than the values. Checked in
// every list the fill keeps (the values a highlighted point publishes) and
// in the points themselves.
TEST(ChartFill, SortingAndTheTopNCutGiveWhatTheSelectionSortGave)
{
    struct Case {
        const char* title;
        std::array<const char*, 4> columns;
        TfrxSeriesSortOrder sort;
        int topN;
    };
    using S = TfrxSeriesSortOrder;
    // Both texts hold 16 entries. They must stay equal in length when one is edited, because a
    // mismatch switches sorting off and the cases built on them would no longer test any order.
    const char* const ys = "2;-1;x;;2;0;-0;2,5;2.5; 3 ;-1;abc;1e400;-1e400;0.0;3";
    const char* const labels = "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p";
    std::vector<Case> cases = {
        {"ties, descending", {"a;b;c;d;e;f", "2;1;2;3;1;3"}, S::soDescending, 0},
        {"ties, ascending", {"a;b;c;d;e;f", "2;1;2;3;1;3"}, S::soAscending, 0},
        {"every kind of value, descending", {labels, ys}, S::soDescending, 0},
        {"every kind of value, ascending", {labels, ys}, S::soAscending, 0},
        {"top 4 with ties at the cut", {labels, ys}, S::soAscending, 4},
        {"top 2 of equal values", {"a;b;c;d", "1;1;1;1"}, S::soNone, 2},
        {"a shorter X column", {labels, ys, "x0;x1;x2;x3;x4"}, S::soDescending, 0},
        {"a shorter colour column, ascending", {labels, ys, "", "c0;c1;c2;c3;c4;c5;c6;c7;c8"}, S::soAscending, 0},
        {"a longer X column", {"a;b;c", "1;3;2", "x0;x1;x2;x3;x4"}, S::soDescending, 0},
        {"short columns and the top N", {labels, ys, "x0;x1;x2", "c0;c1;c2;c3;c4;c5;c6;c7;c8;c9"}, S::soNone, 5},
        {"a column of one", {labels, ys, "only"}, S::soAscending, 0},
        {"labels and values differ in length", {"a;b", "3;1;2", "x0;x1;x2"}, S::soAscending, 0},
    };
    // Longer tables of few distinct values, the extra columns cut anywhere.
    std::mt19937 random(148);
    // Owns the texts that the generated cases point into, so it has to live as long as the cases
    // are used. The pointers are taken in a second loop, once the vector has stopped growing: a
    // reallocation moves the strings, and a short string keeps its characters inside itself.
    std::vector<std::array<std::string, 4>> generated;
    const char* const pool[] = {"1", "2", "2", "-3", "", "x", "0", "1,5", "1.5", "7"};
    for (int t = 0; t < 6; ++t) {
        // Gives 60 to 259 rows. The generator has a fixed seed and its output is set by the
        // standard, so a failing table comes back on the next run.
        const int count = 60 + int(random() % 200);
        std::array<std::string, 4> columns;
        // Labels and values share one length, without which nothing would be sorted. The X column
        // runs from empty to almost twice that length, the fourth column from empty to the full
        // length.
        const int lengths[4] = {count, count, int(random() % (count * 2)), int(random() % (count + 1))};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < lengths[c]; ++i)
                columns[size_t(c)] += (i > 0 ? ";" : "")
                    + (c == 1 ? std::string(pool[random() % std::size(pool)]) : std::to_string(c) + "_" + std::to_string(i));
        generated.push_back(std::move(columns));
    }
    // Tables 0 and 3 are sorted ascending, 1 and 4 descending. Tables 2 and 5 ask for no order but
    // get a top N of 9 and 12.
    const S orders[] = {S::soAscending, S::soDescending, S::soNone};
    for (size_t t = 0; t < generated.size(); ++t)
        cases.push_back({"a generated table",
                         {generated[t][0].c_str(), generated[t][1].c_str(), generated[t][2].c_str(),
                          generated[t][3].c_str()},
                         orders[t % 3], t % 3 == 2 ? int(7 + t) : 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxChartView chart(nullptr);
        TChartSeries* series = chart.AddSeries(TfrxChartSeries::csBar);
        TfrxSeriesItem* item = chart.SeriesData()->Series(0);
        std::array<QString, 6> values;
        for (size_t k = 0; k < 4; ++k) {
            // Columns a case leaves out are null pointers, because the rest of the array is
            // zero-initialised, and they count as empty texts.
            values[k] = QString::fromUtf8(c.columns[k] != nullptr ? c.columns[k] : "");
            item->SetValues(int(k) + 1, values[k]);
        }
        item->SetSortOrder(c.sort);
        item->SetTopN(c.topN);
        item->SetTopNCaption(QStringLiteral("其他"));
        chart.FillAllSeries();

        const std::array<QStringList, 6> expected = ReferenceFill(values, c.sort, c.topN, QStringLiteral("其他"));
        // All six lists are compared, so columns 5 and 6, which are not set here, must come out
        // empty.
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(item->List(k), expected[size_t(k - 1)]) << "column " << k;
        TfrxChartView reference(nullptr);
        TChartSeries* referenceSeries = reference.AddSeries(TfrxChartSeries::csBar);
        const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*referenceSeries);
        // The expected points are made by passing the reference lists row by row through the
        // helper, one row per Y value. A column that ends early gives an empty text, because
        // value(i) returns a default string past the end.
        for (qsizetype i = 0; i < expected[1].size(); ++i) {
            std::array<QString, 6> point;
            for (size_t k = 0; k < 6; ++k)
                point[k] = expected[k].value(i);
            helper->AddValues(*referenceSeries, point, TfrxSeriesXType::xtText);
        }
        EXPECT_EQ(Points(*series), Points(*referenceSeries));
    }
}

// A page drawn again finds its chart filled: the series keeps its points
// until what the fill read changes, and then shows the change.
TEST(ChartFill, FillsAgainOnlyWhenWhatItReadChanged)
{
    TfrxChartView chart(nullptr);
    TChartSeries* series = chart.AddSeries(TfrxChartSeries::csLine);
    TfrxSeriesItem* item = chart.SeriesData()->Series(0);
    item->SetValues(1, QStringLiteral("a;b;c"));
    item->SetValues(2, QStringLiteral("1;3;2"));
    // These X texts do not show in the points yet. They appear as 7, 8 and 9 once a later step
    // switches the X type to xtNumber.
    item->SetValues(3, QStringLiteral("7;8;9"));
    item->SetTopNCaption(QStringLiteral("Other"));
    chart.FillAllSeries();
    ASSERT_EQ(Points(*series), QStringLiteral("a=1 b=3 c=2"));
    // The revision stands for the points being touched at all. Comparing the points alone could
    // not tell a skipped fill from one that produced the same result.
    const quint64 filled = series->PointsRevision();
    chart.FillAllSeries();
    EXPECT_EQ(series->PointsRevision(), filled) << "filled again with nothing changed";

    struct Step {
        const char* change;
        std::function<void()> make;
        const char* expected;
    };
    // The steps build on each other, so their order matters. With 5;3;4 in place, top N 2 keeps 5
    // and sums 4+3 into 7, although the order is still ascending. The three changes made from
    // outside expect the former points again, since the next fill has to undo them.
    const Step steps[] = {
        {"a value", [&] { item->SetValues(2, QStringLiteral("1;3;4")); }, "a=1 b=3 c=4"},
        {"the sort order", [&] { item->SetSortOrder(TfrxSeriesSortOrder::soAscending); }, "a=1 b=3 c=4"},
        {"the values in another order", [&] { item->SetValues(2, QStringLiteral("5;3;4")); }, "b=3 c=4 a=5"},
        {"the top N", [&] { item->SetTopN(2); }, "a=5 Other=7"},
        {"the bucket's caption", [&] { item->SetTopNCaption(QStringLiteral("其他")); }, "a=5 其他=7"},
        {"no top N, no order", [&] { item->SetTopN(0); item->SetSortOrder(TfrxSeriesSortOrder::soNone); },
         "a=5 b=3 c=4"},
        {"the X type", [&] { item->SetXType(TfrxSeriesXType::xtNumber); }, "a@7=5 b@8=3 c@9=4"},
        {"a point changed from outside", [&] { series->Delete(0); }, "a@7=5 b@8=3 c@9=4"},
        {"points cleared from outside", [&] { series->Clear(); }, "a@7=5 b@8=3 c@9=4"},
        {"a point's colour from outside", [&] { series->SetValueColor(1, platform::clRed); }, "a@7=5 b@8=3 c@9=4"},
        {"the date flag of the Y values",
         [&] {
             // The date text and the two separators split into three entries, one for each label,
             // the last two being null. Once the date flag is off again, the same date text is no
             // readable number and counts as 0.
             item->SetValues(2, platform::DateTimeToStr(2) + QStringLiteral(";;"));
             item->SetXType(TfrxSeriesXType::xtText);
             series->YValues()->SetDateTime(true);
         },
         "a=2 b=null c=null"},
        {"the date flag itself", [&] { series->YValues()->SetDateTime(false); }, "a=0 b=null c=null"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        chart.FillAllSeries();
        EXPECT_EQ(Points(*series), QString::fromUtf8(step.expected));
        // Point 1 was painted red in one of the steps, and the refill must bring it back to the
        // automatic colour. The count is checked first because index 1 needs at least two points.
        EXPECT_EQ(series->Count() > 1 ? series->ValueColor(1) : platform::clTeeColor, platform::clTeeColor);
        const quint64 revision = series->PointsRevision();
        chart.FillAllSeries();
        EXPECT_EQ(series->PointsRevision(), revision);
    }
}

TEST(ChartFill, FixedDataIsTakenFromTheSourcesWhenTheObjectGetsItsData)
{
    TfrxChartView chart(nullptr);
    chart.AddSeries(TfrxChartSeries::csPie);
    TfrxSeriesItem* item = chart.SeriesData()->Series(0);
    item->SetDataType(TfrxSeriesDataType::dtFixedData);
    item->SetSource(1, QStringLiteral("x;y"));
    item->SetSource(2, QStringLiteral("4;6"));
    // Only the sources are set before this call, so finding 4;6 among the values shows that
    // GetData carried them over. AfterPrint then empties the values again.
    chart.GetData();
    EXPECT_EQ(item->Values(2), QStringLiteral("4;6"));
    chart.AfterPrint();
    EXPECT_TRUE(item->Values(1).isEmpty());
    EXPECT_TRUE(item->Values(2).isEmpty());
}

TEST(ChartHelpers, EachKindNamesItsColumnsAndReadsOnePoint)
{
    struct Case {
        TfrxChartSeries kind;
        int columns;
        const char* values[6];
        const char* expected;
    };
    // Colours are numbers with red in the lowest byte: clRed is 255, and $00FF0000 is the same
    // 16711680 as clBlue. A text that is no colour leaves the automatic one and raises nothing.
    // The colour column differs by kind: third for a pie, fourth for a line, sixth for an arrow. A
    // missing end makes a Gantt or arrow point null as a whole.
    const Case cases[] = {
        {TfrxChartSeries::csLine, 4, {"a", "2", "", "clRed"}, "a=2 #255"},
        {TfrxChartSeries::csBar, 4, {"a", "2", "", "$00FF0000"}, "a=2 #16711680"},
        {TfrxChartSeries::csArea, 4, {"a", "2", "", "65280"}, "a=2 #65280"},
        {TfrxChartSeries::csFastLine, 4, {"a", "2", "", ""}, "a=2 auto"},
        {TfrxChartSeries::csPoint, 4, {"a", "2", "", "no colour"}, "a=2 auto"},
        {TfrxChartSeries::csPie, 3, {"slice", "5", "clBlue"}, "slice=5 #16711680"},
        {TfrxChartSeries::csPie, 3, {"slice", "null"}, "slice=null auto"},
        {TfrxChartSeries::csGantt, 5, {"task", "1", "4", "2", "0"}, "task@1=2 auto end 4 next 0"},
        {TfrxChartSeries::csGantt, 5, {"task", "1", "", "2"}, "task=null auto"},
        {TfrxChartSeries::csArrow, 6, {"arr", "1", "2", "3", "4", "clLime"}, "arr@1=2 #65280 end 3,4"},
        {TfrxChartSeries::csArrow, 6, {"arr", "1", "2", "3", "NULL"}, "arr=null auto"},
        {TfrxChartSeries::csBubble, 5, {"b", "1", "2", "0.5", ""}, "b@1=2 auto radius 0.5"},
        {TfrxChartSeries::csChartShape, 4, {"s", "3"}, "s=3 auto"},
    };
    for (const Case& c : cases) {
        TfrxChartView chart(nullptr);
        TChartSeries* series = chart.AddSeries(c.kind);
        SCOPED_TRACE(series->ClassName().toStdString());
        const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*series);
        EXPECT_EQ(helper->GetParamNames().split(u';').size(), c.columns) << helper->GetParamNames().toStdString();
        std::array<QString, 6> columns;
        // Rows with fewer than six texts end in null pointers, which fromLatin1 turns into null
        // strings, so the helper sees them as empty columns.
        for (size_t k = 0; k < 6; ++k)
            columns[k] = QString::fromLatin1(c.values[k]);
        helper->AddValues(*series, columns, TfrxSeriesXType::xtText);
        ASSERT_EQ(series->Count(), 1);
        const platform::TChartPoint& p = series->Points(0);
        QString text = Points(*series) + (p.color == platform::clTeeColor ? QStringLiteral(" auto")
                                                                            : QStringLiteral(" #%1").arg(p.color));
        // The field x1 means something else for each of these kinds: the end of a Gantt task, the
        // X of an arrow's tip, the radius of a bubble. Null points are left out because their
        // expected text ends at the colour.
        if (c.kind == TfrxChartSeries::csGantt && !p.isNull)
            text += QStringLiteral(" end %1 next %2").arg(p.x1).arg(p.nextTask);
        if (c.kind == TfrxChartSeries::csArrow && !p.isNull)
            text += QStringLiteral(" end %1,%2").arg(p.x1).arg(p.y1);
        if (c.kind == TfrxChartSeries::csBubble && !p.isNull)
            text += QStringLiteral(" radius %1").arg(p.x1);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
}

TEST(ChartHelpers, DatesAreReadUnderTheProgramsFormatSettings)
{
    const double day = 45000.5; // a date with noon
    // The text is made with the same settings it is read back with, so the test does not depend on
    // the machine's date format. Noon falls on a whole second and .5 is exact in binary, so the
    // way through text need not lose anything.
    const QString text = platform::DateTimeToStr(day);
    TfrxChartView chart(nullptr);
    TChartSeries* line = chart.AddSeries(TfrxChartSeries::csLine);
    line->YValues()->SetDateTime(true);
    TfrxSeriesItem* item = chart.SeriesData()->Series(0);
    item->SetValues(1, QStringLiteral("a"));
    item->SetValues(2, text);
    item->SetValues(3, text);
    item->SetXType(TfrxSeriesXType::xtDate);
    chart.FillAllSeries();
    ASSERT_EQ(line->Count(), 1);
    EXPECT_DOUBLE_EQ(line->Points(0).value, day);
    EXPECT_DOUBLE_EQ(line->Points(0).x, day);

    // The cast relies on AddSeries making a TGanttSeries for csGantt, which the series kinds test
    // checks by class name.
    auto* gantt = static_cast<platform::TGanttSeries*>(chart.AddSeries(TfrxChartSeries::csGantt));
    gantt->StartValues()->SetDateTime(true);
    const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*gantt);
    // Only the start values carry the date flag, so the start is read as a date while the end,
    // 45001, is read as a plain number.
    helper->AddValues(*gantt, {QStringLiteral("t"), text, QStringLiteral("45001"), QStringLiteral("1")},
                      TfrxSeriesXType::xtText);
    EXPECT_DOUBLE_EQ(gantt->Points(0).x, day);
    EXPECT_DOUBLE_EQ(gantt->Points(0).x1, 45001);
}

TEST(ChartHelpers, UnreadableNumbersRaiseConversionErrors)
{
    struct Case {
        TfrxChartSeries kind;
        std::array<QString, 6> values;
        TfrxSeriesXType xType;
    };
    // Each row has one unreadable text, in a column where that is an error: a Gantt's next task, a
    // pie's value, a bubble's radius, a line's X as number or date. An unreadable Y of a line is
    // different, as it counts as 0 in the first test.
    const Case cases[] = {
        {TfrxChartSeries::csGantt, {"t", "1", "2", "3", "next"}, TfrxSeriesXType::xtText},
        {TfrxChartSeries::csPie, {"p", "lots"}, TfrxSeriesXType::xtText},
        {TfrxChartSeries::csBubble, {"b", "1", "2", "big"}, TfrxSeriesXType::xtText},
        {TfrxChartSeries::csLine, {"l", "1", "left"}, TfrxSeriesXType::xtNumber},
        {TfrxChartSeries::csLine, {"l", "1", "not a date"}, TfrxSeriesXType::xtDate},
    };
    for (const Case& c : cases) {
        TfrxChartView chart(nullptr);
        TChartSeries* series = chart.AddSeries(c.kind);
        const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*series);
        EXPECT_THROW(helper->AddValues(*series, c.values, c.xType), platform::EConvertError)
            << c.values[1].toStdString();
    }
}

TEST(ChartSeriesKinds, AddSeriesMapsTheFirstElevenKindsAndSwitchesAxesForPies)
{
    TfrxChartView chart(nullptr);
    // A kind that is not mapped must leave no item behind, or items and series would no longer
    // match by index.
    EXPECT_EQ(chart.AddSeries(TfrxChartSeries::csHorizArea), nullptr);
    EXPECT_EQ(chart.SeriesData()->Count(), 0);
    const char* classes[] = {"TLineSeries",  "TAreaSeries",     "TPointSeries",  "TBarSeries",
                             "THorizBarSeries", "TPieSeries",    "TGanttSeries",  "TFastLineSeries",
                             "TArrowSeries", "TBubbleSeries",   "TChartShape"};
    // The number k is cast straight to the kind, so the names above must follow the order of the
    // enum, with one for each mapped kind.
    for (int k = 0; k < frxMappedChartSeries; ++k)
        EXPECT_EQ(chart.AddSeries(TfrxChartSeries(k))->ClassName(), QLatin1String(classes[k]));
    EXPECT_EQ(chart.SeriesData()->Count(), frxMappedChartSeries);
    EXPECT_EQ(chart.Chart()->SeriesCount(), frxMappedChartSeries);

    // The series added last decides: a pie turns axes, walls and the orthogonal view off for the
    // whole chart, and the bar after it turns them on again.
    chart.AddSeries(TfrxChartSeries::csPie);
    EXPECT_FALSE(chart.Chart()->AxisVisible());
    EXPECT_FALSE(chart.Chart()->View3DWalls());
    EXPECT_FALSE(chart.Chart()->View3DOptions()->Orthogonal());
    chart.AddSeries(TfrxChartSeries::csBar);
    EXPECT_TRUE(chart.Chart()->AxisVisible());
    EXPECT_TRUE(chart.Chart()->View3DWalls());
    EXPECT_TRUE(chart.Chart()->View3DOptions()->Orthogonal());

    chart.ClearSeries();
    EXPECT_EQ(chart.Chart()->SeriesCount(), 0);
    EXPECT_EQ(chart.SeriesData()->Count(), 0);
}

} // namespace
