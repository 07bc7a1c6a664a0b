#include "platform/graphics/chart.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

// A chart drawn into a picture: bars far more than the axis has room for
// keep the axes, legend and plot the chart shows with every bar drawn; bars
// with colours of their own show them; a chart drawn again unchanged gives
// the picture it gave, and any change of what it is made of redraws it.
namespace {

using namespace platform;

const char* const kNames[] = {"Lemons", "Cherries", "Kiwi", "Pears"};

// A chart of one bar (or horizontal bar) series of count points: Latin
// names, one Chinese name at chinese (a taller font) and values 0 to 9 with
// one -3, placed where the values' runs would not pick them.
std::unique_ptr<TChart> BarChart(bool horizontal, int count, int chinese, int lowest)
{
    auto chart = std::make_unique<TChart>(nullptr);
    chart->SetColor(clWhite);
    chart->Title()->SetText(QString());
    TChartSeries* series = horizontal ? static_cast<TChartSeries*>(new THorizBarSeries(nullptr))
                                      : static_cast<TChartSeries*>(new TBarSeries(nullptr));
    series->SetName(QStringLiteral("Series1"));
    chart->AddSeries(series);
    for (int i = 0; i < count; ++i) {
        const QString name = i == chinese ? QStringLiteral("龘龘") : QLatin1String(kNames[i % 4]);
        series->Add(i == lowest ? -3 : i % 10, name, clTeeColor);
    }
    return chart;
}

// Every pixel of a and b outside the plot area grown by a pixel: the axes,
// their labels, the legend and the frame.
int DifferencesAroundThePlot(const QImage& a, const QImage& b, QRectF plot)
{
    const QRect inner = plot.toAlignedRect().adjusted(-1, -1, 1, 1);
    int differences = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!inner.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++differences;
    return differences;
}

TEST(ChartRender, FarMoreBarsThanRoomKeepWhatTheChartShowsAroundThem)
{
    struct Case {
        const char* title;
        bool horizontal;
        int count;
        int chinese;
        int lowest;
    };
    // The first chart of each pair is drawn bar by bar; its category labels
    // are already too narrow to show.
    const Case cases[][2] = {
        {{"bars", false, 1000, 3, 7}, {"bars", false, 40000, 12345, 23457}},
        {{"horizontal bars", true, 1000, 3, 7}, {"horizontal bars", true, 40000, 12345, 23457}},
        {{"no Chinese", false, 1000, -1, 7}, {"no Chinese", false, 60000, -1, 31}},
    };
    for (const auto& pair : cases) {
        SCOPED_TRACE(pair[0].title);
        const std::unique_ptr<TChart> whole = BarChart(pair[0].horizontal, pair[0].count, pair[0].chinese, pair[0].lowest);
        const std::unique_ptr<TChart> many = BarChart(pair[1].horizontal, pair[1].count, pair[1].chinese, pair[1].lowest);
        const QImage wholePicture = whole->Render(344, 204, 1.5, 1.5);
        const QImage manyPicture = many->Render(344, 204, 1.5, 1.5);
        ASSERT_FALSE(whole->PlotArea().isEmpty());
        EXPECT_EQ(many->PlotArea(), whole->PlotArea());
        const QRectF plot(whole->PlotArea().topLeft() * 1.5, whole->PlotArea().size() * 1.5);
        EXPECT_EQ(DifferencesAroundThePlot(wholePicture, manyPicture, plot), 0);
    }
}

TEST(ChartRender, BarsWithColoursOfTheirOwnShowThem)
{
    for (const int count : {4, 30000}) {
        SCOPED_TRACE(count);
        TChart chart(nullptr);
        chart.SetColor(clWhite);
        chart.Legend()->SetVisible(false);
        auto* bars = new TBarSeries(nullptr);
        bars->SetSeriesColor(clRed);
        chart.AddSeries(bars);
        for (int i = 0; i < count; ++i)
            bars->Add(i % 4 + 1, QStringLiteral("b%1").arg(i), clTeeColor);
        bars->SetValueColor(1, clBlue);
        const QImage picture = chart.Render(300, 200, 1, 1);
        // A point of each bar's shape, away from its border.
        const auto inside = [&chart, &picture](int index) {
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (chart.Clicked(0, QPointF(x, y)) == index && chart.Clicked(0, QPointF(x + 2, y + 2)) == index
                        && chart.Clicked(0, QPointF(x - 2, y - 2)) == index)
                        return picture.pixelColor(x, y);
            return QColor();
        };
        if (count == 4) {
            EXPECT_EQ(inside(1), QColor(Qt::blue));
            EXPECT_EQ(inside(2), QColor(Qt::red));
        }
        // However many bars, the chart's picture comes out.
        EXPECT_FALSE(picture.isNull());
    }
}

// Repeated category labels show on the axis as the labels themselves, as
// they did when the n-th repeat ended in n zero-width spaces: a chart of
// repeats draws what a chart of those older labels, each its own, draws.
TEST(ChartRender, RepeatedLabelsShowOnTheAxisAsBefore)
{
    const QString z(QChar(0x200B));
    struct Case {
        const char* title;
        bool horizontal;
        QStringList repeated;
        QStringList older;
    };
    const Case cases[] = {
        {"bars", false, {"a", "梨", "a", "a", "梨", "a"}, {"a", "梨", "a" + z, "a" + z + z, "梨" + z, "a" + z + z + z}},
        {"horizontal bars", true, {"Kiwi", "Kiwi", "Kiwi", "Kiwi"}, {"Kiwi", "Kiwi" + z, "Kiwi" + z + z, "Kiwi" + z + z + z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QImage pictures[2];
        for (int k = 0; k < 2; ++k) {
            TChart chart(nullptr);
            chart.SetColor(clWhite);
            TChartSeries* series = c.horizontal ? static_cast<TChartSeries*>(new THorizBarSeries(nullptr))
                                                : static_cast<TChartSeries*>(new TBarSeries(nullptr));
            series->SetName(QStringLiteral("Series1"));
            chart.AddSeries(series);
            const QStringList& labels = k == 0 ? c.repeated : c.older;
            for (qsizetype i = 0; i < labels.size(); ++i)
                series->Add(double(i % 3 + 1), labels[i], clTeeColor);
            pictures[k] = chart.Render(344, 204, 1.5, 1.5);
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

TEST(ChartRender, DrawingAgainGivesTheSamePictureUntilSomethingChanges)
{
    TChart chart(nullptr);
    chart.SetColor(clWhite);
    auto* bars = new TBarSeries(nullptr);
    bars->SetName(QStringLiteral("Series1"));
    chart.AddSeries(bars);
    for (int i = 0; i < 5; ++i)
        bars->Add(i + 1, QStringLiteral("b%1").arg(i), clTeeColor);
    const QImage first = chart.Render(300, 200, 1, 1);
    EXPECT_EQ(chart.Render(300, 200, 1, 1), first);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a value", [&] { bars->Delete(4); bars->Add(9, QStringLiteral("b4"), clTeeColor); }},
        {"a bar's colour", [&] { bars->SetValueColor(0, clBlue); }},
        {"the series' colour", [&] { bars->SetSeriesColor(clGreen); }},
        {"the series' title", [&] { bars->SetTitle(QStringLiteral("销量")); }},
        {"the title", [&] { chart.Title()->SetText(QStringLiteral("图表")); }},
        {"the legend", [&] { chart.Legend()->SetVisible(false); }},
        {"the axes", [&] { chart.SetAxisVisible(false); }},
        {"the background", [&] { chart.SetColor(clYellow); }},
        {"another series", [&] {
             auto* line = new TLineSeries(nullptr);
             chart.AddSeries(line);
             line->Add(1, QString(), clTeeColor);
             line->Add(4, QString(), clTeeColor);
         }},
    };
    QImage last = first;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        const QImage picture = chart.Render(300, 200, 1, 1);
        EXPECT_NE(picture, last);
        EXPECT_EQ(chart.Render(300, 200, 1, 1), picture);
        last = picture;
    }
    EXPECT_NE(chart.Render(300, 200, 2, 2).size(), last.size());
}

} // namespace
