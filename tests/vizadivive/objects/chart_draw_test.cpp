#include "cross_test_support.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "vizadivive/objects/chart_view.h"

#include <QImage>

// A chart drawn onto a canvas: the same picture at the screen's scale and
// on a 600-dpi printer-kind bitmap, for the kinds Qt Charts draws and the
// ones the chart paints itself; the point under a position; and the frame
// drawn even when the data cannot be read.
namespace {

using namespace vizadivive;

struct Kind {
    const char* golden;
    TfrxChartSeries kind;
    const char* labels;
    const char* ys;
    const char* more[4];
};

const Kind kKinds[] = {
    {"bar", TfrxChartSeries::csBar, "a;b;c;d", "3;5;2;4", {}},
    {"line", TfrxChartSeries::csLine, "a;b;c;d", "1;4;2;5", {}},
    {"pie", TfrxChartSeries::csPie, "a;b;c", "1;2;3", {}},
    {"gantt", TfrxChartSeries::csGantt, "p;q;r", "0;2;5", {"3;6;8", "1;2;3", "1;2;"}},
    {"bubble", TfrxChartSeries::csBubble, "p;q;r", "1;3;5", {"2;5;3", "0.5;1;0.75"}},
};

// A chart object of 200 × 150 without text (no title, legend or axis
// labels), so its picture does not hang on the machine's fonts.
std::unique_ptr<TfrxChartView> NewChart(const Kind& k)
{
    auto chart = std::make_unique<TfrxChartView>(nullptr);
    chart->SetBounds(0, 0, 200, 150);
    chart->Frame()->SetTyp(15);
    chart->AddSeries(k.kind);
    chart->Chart()->Legend()->SetVisible(false);
    chart->Chart()->SetAxisVisible(false);
    TfrxSeriesItem* item = chart->SeriesData()->Series(0);
    item->SetValues(1, QString::fromLatin1(k.labels));
    item->SetValues(2, QString::fromLatin1(k.ys));
    for (int c = 0; c < 4; ++c)
        item->SetValues(c + 3, QString::fromLatin1(k.more[c]));
    return chart;
}

QImage Draw(TfrxChartView& chart, double scale, platform::TCanvasKind kind)
{
    const int w = int(200 * scale) + 1, h = int(150 * scale) + 1;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image, kind);
    chart.Draw(&canvas, scale, scale, 0, 0);
    canvas.SetImageDevice(nullptr);
    return image;
}

TEST(ChartDraw, EachKindDrawsTheSamePictureOnScreenAndOnA600DpiPrinter)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.golden);
        std::unique_ptr<TfrxChartView> chart = NewChart(k);
        const QImage screen = Draw(*chart, 1, platform::TCanvasKind::ckBitmap);
        EXPECT_TRUE(testsupport::MatchesGolden(screen, QStringLiteral("charts/%1").arg(QLatin1String(k.golden)), 8));
        const double printer = 600.0 / 96;
        const QImage fine = Draw(*chart, printer, platform::TCanvasKind::ckPrinter);
        EXPECT_TRUE(
            testsupport::MatchesGolden(fine, QStringLiteral("charts/%1_600dpi").arg(QLatin1String(k.golden)), 8));
        // The fine picture is the screen one in more pixels.
        const QImage reduced = fine.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QColor a = screen.pixelColor(x, y), b = reduced.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 150)
                    ++differing;
            }
        EXPECT_LT(differing, screen.width() * screen.height() / 10);
    }
}

TEST(ChartDraw, ThePointUnderAPositionIsFoundFromTheDrawnPicture)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.golden);
        std::unique_ptr<TfrxChartView> chart = NewChart(k);
        const QImage image = Draw(*chart, 1, platform::TCanvasKind::ckBitmap);
        platform::TChart& c = *chart->Chart();
        const platform::TChartSeries& series = *c.Series(0);
        // Every point drawn is found somewhere, and where it is found, its
        // picture is (a line's points are rings around its corners).
        std::vector<int> found(size_t(series.Count()), 0);
        int white = 0, hits = 0;
        for (int y = 0; y < 150; y += 2)
            for (int x = 0; x < 200; x += 2) {
                const int index = c.Clicked(0, QPointF(x, y));
                if (index < 0)
                    continue;
                ++found[size_t(index)];
                ++hits;
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    ++white;
            }
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_GT(found[i], 0) << "point " << i;
        if (k.kind != TfrxChartSeries::csLine) {
            EXPECT_LT(white, hits / 10 + 1);
        }
        EXPECT_EQ(c.Clicked(0, QPointF(1, 1)), -1);
        EXPECT_EQ(c.Clicked(1, QPointF(100, 75)), -1);
    }
}

// A chart as a user makes one, with its legend and axes: the category
// labels are whole words, not ellipses, and the legend names the series.
TEST(ChartDraw, LabelsAndLegendAreReadable)
{
    TfrxChartView chart(nullptr);
    chart.SetBounds(0, 0, 300, 200);
    chart.AddSeries(TfrxChartSeries::csBar);
    TfrxSeriesItem* item = chart.SeriesData()->Series(0);
    item->SetValues(1, QStringLiteral("一月;二月;三月;四月"));
    item->SetValues(2, QStringLiteral("120;80;150;95"));
    QImage image(301, 201, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image, platform::TCanvasKind::ckBitmap);
    chart.Draw(&canvas, 1, 1, 0, 0);
    canvas.SetImageDevice(nullptr);
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("charts/bar_labelled"), 24));
}

TEST(ChartDraw, UnreadableDataStillDrawsTheFrameAndRaises)
{
    const Kind k{"", TfrxChartSeries::csPie, "a;b", "1;lots", {}};
    std::unique_ptr<TfrxChartView> chart = NewChart(k);
    QImage image(201, 151, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    EXPECT_THROW(chart->Draw(&canvas, 1, 1, 0, 0), platform::EConvertError);
    canvas.SetImageDevice(nullptr);
    EXPECT_EQ(image.pixelColor(0, 75), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 0), QColor(Qt::black));
}

} // namespace
