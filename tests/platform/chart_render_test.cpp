#include "platform/graphics/chart.h"

#include <QImage>
#include <cmath>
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

namespace {

// One series of the kind, count points long, on a white chart without
// walls. Values wander and repeat, so that many points fall on one pixel;
// the kinds the chart paints repeat their shapes every 50 points.
std::unique_ptr<TChart> KindChart(TChartSeries::Kind kind, int count)
{
    auto chart = std::make_unique<TChart>(nullptr);
    chart->SetColor(clWhite);
    chart->SetView3DWalls(false);
    TChartSeries* series = nullptr;
    switch (kind) {
    case TChartSeries::Kind::Line: series = new TLineSeries(nullptr); break;
    case TChartSeries::Kind::FastLine: series = new TFastLineSeries(nullptr); break;
    case TChartSeries::Kind::Area: series = new TAreaSeries(nullptr); break;
    case TChartSeries::Kind::Point: series = new TPointSeries(nullptr); break;
    case TChartSeries::Kind::Pie: series = new TPieSeries(nullptr); break;
    case TChartSeries::Kind::Gantt: series = new TGanttSeries(nullptr); break;
    case TChartSeries::Kind::Arrow: series = new TArrowSeries(nullptr); break;
    case TChartSeries::Kind::Bubble: series = new TBubbleSeries(nullptr); break;
    case TChartSeries::Kind::Shape: series = new TChartShape(nullptr); break;
    case TChartSeries::Kind::Bar: series = new TBarSeries(nullptr); break;
    case TChartSeries::Kind::HorizBar: series = new THorizBarSeries(nullptr); break;
    }
    series->SetName(QStringLiteral("Series1"));
    chart->AddSeries(series);
    for (int i = 0; i < count; ++i) {
        const double value = 5 + 4 * std::sin(i / 40.0) + (i * 7919 % 13) / 6.0;
        const int k = i % 50;
        const QString label = QStringLiteral("p%1").arg(i);
        switch (kind) {
        case TChartSeries::Kind::Gantt: static_cast<TGanttSeries*>(series)->AddGantt(k, k + 3, k % 7, label); break;
        case TChartSeries::Kind::Arrow:
            static_cast<TArrowSeries*>(series)->AddArrow(k, k % 9, k + 4, k % 5, label, clTeeColor);
            break;
        case TChartSeries::Kind::Bubble:
            static_cast<TBubbleSeries*>(series)->AddBubble(k, k % 11, 1 + k % 3, label, clTeeColor);
            break;
        case TChartSeries::Kind::Shape: series->AddXY(k % 2 == 0 ? k : k + 5, k % 7, label, clTeeColor); break;
        case TChartSeries::Kind::Point: series->Add(int(value * 2) / 2.0, label, clTeeColor); break;
        default: series->Add(value, label, clTeeColor); break;
        }
    }
    return chart;
}

// Pixels of a and b whose colours differ by more than a faint edge's shade.
int PlainlyDifferentPixels(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue()),
                          std::abs(p.alpha() - q.alpha())})
                > 96)
                ++different;
        }
    return different;
}

const TChartSeries::Kind kEveryKind[] = {
    TChartSeries::Kind::Line,  TChartSeries::Kind::FastLine, TChartSeries::Kind::Area,
    TChartSeries::Kind::Point, TChartSeries::Kind::Pie,      TChartSeries::Kind::Gantt,
    TChartSeries::Kind::Arrow, TChartSeries::Kind::Bubble,   TChartSeries::Kind::Shape,
    TChartSeries::Kind::Bar,   TChartSeries::Kind::HorizBar,
};

} // namespace

// A series of more points than its pixels tell apart reaches the drawing as
// what shows of it: the picture is the one every point drawn gives.
TEST(ChartRender, EachKindDrawsWhatDrawingEveryPointDraws)
{
    struct Case {
        TChartSeries::Kind kind;
        int count;
        // Lines and markers Qt Charts draws over each other shade their
        // antialiased edges a little more than the points that show do.
        bool shadedEdges;
    };
    // 1,000 points on 150 pixels; a pie of slices a few pixels wide; bars
    // wide enough for Qt Charts to draw them.
    const Case cases[] = {
        {TChartSeries::Kind::Line, 1000, true},    {TChartSeries::Kind::FastLine, 1000, true},
        {TChartSeries::Kind::Area, 1000, true},    {TChartSeries::Kind::Point, 1000, true},
        {TChartSeries::Kind::Pie, 40, false},      {TChartSeries::Kind::Gantt, 1000, false},
        {TChartSeries::Kind::Arrow, 1000, false},  {TChartSeries::Kind::Bubble, 1000, false},
        {TChartSeries::Kind::Shape, 1000, false},  {TChartSeries::Kind::Bar, 12, false},
        {TChartSeries::Kind::HorizBar, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const std::unique_ptr<TChart> reduced = KindChart(c.kind, c.count);
        const std::unique_ptr<TChart> every = KindChart(c.kind, c.count);
        every->SetReducePoints(false);
        const QImage shown = reduced->Render(300, 200, 0.5, 0.5);
        const QImage whole = every->Render(300, 200, 0.5, 0.5);
        if (c.count >= 1000) {
            EXPECT_LT(reduced->DrawnPoints(), every->DrawnPoints() / 2);
        }
        EXPECT_LE(PlainlyDifferentPixels(shown, whole), c.shadedEdges ? shown.width() * shown.height() / 100 : 0);
    }
}

// However many points, the drawing is handed a number bounded by the pixels.
TEST(ChartRender, PointsHandedToTheDrawingAreBoundedByThePixels)
{
    const int w = 344, h = 204;
    for (const TChartSeries::Kind kind : kEveryKind) {
        SCOPED_TRACE(int(kind));
        const std::unique_ptr<TChart> chart = KindChart(kind, 100000);
        chart->Render(w, h, 1, 1);
        EXPECT_GT(chart->DrawnPoints(), 0);
        // Four per pixel column; a pie's pixels round its rim and its legend's rows.
        EXPECT_LE(chart->DrawnPoints(), kind == TChartSeries::Kind::Point ? 4 * w * 12 : 4 * (w + 1) + 8);
    }
}

// Bars narrower than a pixel or two show their series' colour, as high as
// they reach: half the bars at 8, half at 2, in red.
TEST(ChartRender, NarrowBarsShowTheirSeriesColourAsHighAsTheyReach)
{
    for (const int count : {40, 200, 2000, 20000}) {
        SCOPED_TRACE(count);
        TChart chart(nullptr);
        chart.SetColor(clWhite);
        chart.SetView3DWalls(false);
        auto* bars = new TBarSeries(nullptr);
        bars->SetSeriesColor(clRed);
        chart.AddSeries(bars);
        for (int i = 0; i < count; ++i)
            bars->Add(i < count / 2 ? 8 : 2, QStringLiteral("b%1").arg(i), clTeeColor);
        const QImage picture = chart.Render(344, 204, 1, 1);
        const QRect plot = chart.PlotArea().toAlignedRect();
        int red[2] = {0, 0};
        for (int y = plot.top(); y < plot.bottom(); ++y)
            for (int x = plot.left(); x < plot.right(); ++x)
                if (picture.pixelColor(x, y) == QColor(Qt::red))
                    ++red[x < plot.center().x() ? 0 : 1];
        const double half = plot.width() / 2.0 * plot.height();
        // Bars drawn one by one keep a black border around the red.
        EXPECT_GE(red[0], 0.15 * half);
        EXPECT_GE(red[1], 0.15 * half / 4);
        EXPECT_NEAR(double(red[0]) / std::max(red[1], 1), 4.0, 1.0);
    }
}

// A chart too large to keep whole is drawn by the part that shows, as that
// part of the whole picture.
TEST(ChartRender, APartOfAWideChartIsThatPartOfTheWholePicture)
{
    const std::unique_ptr<TChart> chart = KindChart(TChartSeries::Kind::Bar, 12000);
    const QImage whole = chart->Render(3000, 200, 1, 1);
    for (const QRect part : {QRect(0, 0, 700, 200), QRect(1234, 17, 500, 150), QRect(2500, 0, 500, 200)}) {
        SCOPED_TRACE(part.x());
        EXPECT_EQ(chart->Render(3000, 200, 1, 1, part), whole.copy(part));
    }
}

// At a high zoom only the part that shows costs work: a pie of 20,000 slices
// drawn at ten times its size outlines no more slices than the part's edges
// have pixels, also where they all meet (its middle), and nothing of the pie
// where the part holds none of it; lines and areas are handed no more than
// the part's columns (and a few units around) show a unit of the layout at a
// time, points no more than its pixels show, never the whole drawing's: Qt
// Charts strokes what it holds at every part, with a pen ten pixels wide.
// What is rasterised is bounded too: markers a hundred pixels across are
// drawn once a colour and quarter pixel, not once a point; an area is
// painted in shapes of a few units of the layout each, never one whose
// edges cross every row of pixels hundreds of times.
TEST(ChartRender, AtAHighZoomThePartDrawnBoundsTheWork)
{
    const int w = 344, h = 204;
    const double zoom = 10;
    const QRect corner(0, 0, 1024, 1024);
    const int reach = 16 * int(zoom);
    for (const TChartSeries::Kind kind : kEveryKind) {
        SCOPED_TRACE(int(kind));
        const std::unique_ptr<TChart> chart = KindChart(kind, 20000);
        const QImage picture = chart->Render(w, h, zoom, zoom, corner);
        EXPECT_EQ(picture.size(), corner.size());
        EXPECT_GT(chart->DrawnPoints(), 0);
        const int columns = int(w * zoom) + 1;
        const int partColumns = corner.width() + 2 * reach;
        if (kind == TChartSeries::Kind::Pie)
            EXPECT_LE(chart->DrawnPoints(), 2 * (corner.width() + corner.height()));
        else if (kind == TChartSeries::Kind::Point)
            EXPECT_LE(chart->DrawnPoints(), 4 * partColumns * 12);
        else if (kind == TChartSeries::Kind::Line || kind == TChartSeries::Kind::FastLine
                 || kind == TChartSeries::Kind::Area)
            EXPECT_LE(chart->DrawnPoints(), 4 * int(partColumns / zoom) + 8);
        else
            EXPECT_LE(chart->DrawnPoints(), 4 * columns + 8);
        if (kind == TChartSeries::Kind::Point) {
            EXPECT_GT(chart->MarkersPainted(), 0);
            EXPECT_LE(chart->MarkersPainted(), 4 * 4);
        } else if (kind == TChartSeries::Kind::Area) {
            EXPECT_GT(chart->LongestAreaPath(), 0);
            EXPECT_LE(chart->LongestAreaPath(), 4 * 4);
        }
    }
    const std::unique_ptr<TChart> pie = KindChart(TChartSeries::Kind::Pie, 20000);
    // The legend's side of the picture, away from the pie: the slices Qt
    // Charts draws for the legend's entries only.
    pie->Render(w, h, zoom, zoom, QRect(3072, 1024, 368, 1016));
    EXPECT_LE(pie->DrawnPoints(), h / 10 + 3);
    // The tile around the pie's middle, where every slice meets.
    const QPoint middle = (pie->PlotArea().center() * zoom).toPoint();
    const QRect around(middle - QPoint(512, 512), corner.size());
    const QImage picture = pie->Render(w, h, zoom, zoom, around);
    EXPECT_LE(pie->DrawnPoints(), 2 * (around.width() + around.height()));
    // Painted all the same: the pie's colours reach the middle.
    EXPECT_NE(picture.pixelColor(512 + 40, 512 + 40), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(512 + 40, 512 + 40).alpha(), 255);
}

// The points and slices the chart hands on or paints itself are the same in
// a part as in the whole picture, so the tiles of a zoomed chart meet without
// a seam.
TEST(ChartRender, APartOfAZoomedChartIsThatPartOfTheWholePicture)
{
    const TChartSeries::Kind kinds[] = {TChartSeries::Kind::Pie, TChartSeries::Kind::Line,
                                        TChartSeries::Kind::Area, TChartSeries::Kind::Point};
    for (const TChartSeries::Kind kind : kinds) {
        SCOPED_TRACE(int(kind));
        const std::unique_ptr<TChart> chart = KindChart(kind, 20000);
        const QImage whole = chart->Render(344, 204, 3, 3);
        for (const QRect part : {QRect(0, 0, 512, 612), QRect(300, 200, 400, 300), QRect(512, 0, 520, 612)}) {
            SCOPED_TRACE(part.x());
            EXPECT_EQ(PlainlyDifferentPixels(chart->Render(344, 204, 3, 3, part), whole.copy(part)), 0);
        }
    }
}


// Where a zoomed area or point series meets the plot's edges, the axes and
// frame show as they do with every point drawn by Qt Charts: the series the
// chart paints in Qt Charts' stead leaves nothing of itself behind (an area
// left without points outlined the plot's left edge, over the axis line).
TEST(ChartRender, AtAHighZoomThePlotsEdgesLookAsWithEveryPointDrawn)
{
    const int w = 344, h = 204;
    for (const TChartSeries::Kind kind : {TChartSeries::Kind::Area, TChartSeries::Kind::Point}) {
        for (const double zoom : {10.0, 25.0}) {
            SCOPED_TRACE(testing::Message() << int(kind) << " at " << zoom);
            const std::unique_ptr<TChart> chart = KindChart(kind, 60);
            const std::unique_ptr<TChart> every = KindChart(kind, 60);
            every->SetReducePoints(false);
            chart->Render(w, h, 1, 1);
            const QRectF plot = chart->PlotArea();
            for (const QPointF corner : {plot.topLeft(), plot.bottomLeft(), plot.topRight(), plot.bottomRight()}) {
                SCOPED_TRACE(testing::Message() << corner.x() << ", " << corner.y());
                const QRect part((corner * zoom).toPoint() - QPoint(150, 150), QSize(300, 300));
                const QImage shown = chart->Render(w, h, zoom, zoom, part);
                // The outline's antialiased edges shade a little differently.
                EXPECT_LE(PlainlyDifferentPixels(shown, every->Render(w, h, zoom, zoom, part)),
                          part.width() * part.height() / 1000);
            }
        }
    }
}
