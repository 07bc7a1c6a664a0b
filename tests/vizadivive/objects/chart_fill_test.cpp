#include "cross_test_support.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/objects/chart_view.h"

#include <QStringList>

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
        text += QLatin1Char('=') + (p.isNull ? QStringLiteral("null") : QString::number(p.value));
        out << text;
    }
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

TEST(ChartFill, FixedDataIsTakenFromTheSourcesWhenTheObjectGetsItsData)
{
    TfrxChartView chart(nullptr);
    chart.AddSeries(TfrxChartSeries::csPie);
    TfrxSeriesItem* item = chart.SeriesData()->Series(0);
    item->SetDataType(TfrxSeriesDataType::dtFixedData);
    item->SetSource(1, QStringLiteral("x;y"));
    item->SetSource(2, QStringLiteral("4;6"));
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
        for (size_t k = 0; k < 6; ++k)
            columns[k] = QString::fromLatin1(c.values[k]);
        helper->AddValues(*series, columns, TfrxSeriesXType::xtText);
        ASSERT_EQ(series->Count(), 1);
        const platform::TChartPoint& p = series->Points(0);
        QString text = Points(*series) + (p.color == platform::clTeeColor ? QStringLiteral(" auto")
                                                                            : QStringLiteral(" #%1").arg(p.color));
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

    auto* gantt = static_cast<platform::TGanttSeries*>(chart.AddSeries(TfrxChartSeries::csGantt));
    gantt->StartValues()->SetDateTime(true);
    const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*gantt);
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
    EXPECT_EQ(chart.AddSeries(TfrxChartSeries::csHorizArea), nullptr);
    EXPECT_EQ(chart.SeriesData()->Count(), 0);
    const char* classes[] = {"TLineSeries",  "TAreaSeries",     "TPointSeries",  "TBarSeries",
                             "THorizBarSeries", "TPieSeries",    "TGanttSeries",  "TFastLineSeries",
                             "TArrowSeries", "TBubbleSeries",   "TChartShape"};
    for (int k = 0; k < frxMappedChartSeries; ++k)
        EXPECT_EQ(chart.AddSeries(TfrxChartSeries(k))->ClassName(), QLatin1String(classes[k]));
    EXPECT_EQ(chart.SeriesData()->Count(), frxMappedChartSeries);
    EXPECT_EQ(chart.Chart()->SeriesCount(), frxMappedChartSeries);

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
