#include "cross_test_support.h"
#include "vizadivive/engine/preview.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/chart_view.h"

#include <QTest>
#include <QWidget>

// A chart in the preview window under real mouse moves: the bar under the
// mouse takes the highlight colour and publishes its values, a move within
// it asks nothing more, and leaving the chart gives the bar its colour back.
namespace {

using namespace crosstest;

TEST(ChartPreview, TheBarUnderTheMouseIsHighlightedUntilTheMouseLeaves)
{
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* title = new TfrxReportTitle(page);
    title->SetName(QStringLiteral("Title"));
    title->SetBounds(0, 0, 600, 220);
    auto* chart = new TfrxChartView(title);
    chart->SetName(QStringLiteral("Chart1"));
    chart->SetBounds(40, 10, 300, 200);
    chart->SetHighlightColor(platform::clYellow);
    chart->AddSeries(TfrxChartSeries::csBar);
    chart->Chart()->Legend()->SetVisible(false);
    TfrxSeriesItem* item = chart->SeriesData()->Series(0);
    item->SetDataType(TfrxSeriesDataType::dtFixedData);
    item->SetSource(1, QStringLiteral("north;south;east"));
    item->SetSource(2, QStringLiteral("4;9;6"));
    ASSERT_TRUE(report.PrepareReport(true));

    QWidget window;
    window.resize(900, 700);
    auto* preview = new TfrxPreview(&window);
    preview->setGeometry(0, 0, 900, 700);
    window.show();
    report.SetPreview(preview);
    preview->SetZoom(1);
    QTest::qWait(20);
    preview->Workspace()->viewport()->repaint();

    // The run reloaded the template: the page's margins are the prepared page's.
    auto* shownPage = dynamic_cast<TfrxReportPage*>(report.PreviewPages()->GetPage(0));
    ASSERT_NE(shownPage, nullptr);
    TfrxChartView* printed = nullptr;
    for (TfrxComponent* c : shownPage->AllObjects())
        if (auto* found = dynamic_cast<TfrxChartView*>(c))
            printed = found;
    ASSERT_NE(printed, nullptr);
    ASSERT_EQ(printed->Chart()->SeriesCount(), 1);
    // Where the second bar is in the chart's own units.
    QPoint inBar(-1, -1);
    for (int y = 0; y < 200 && inBar.x() < 0; y += 2)
        for (int x = 0; x < 300; x += 2)
            if (printed->Chart()->Clicked(0, QPointF(x, y)) == 1) {
                inBar = QPoint(x + 4, y + 20);
                break;
            }
    ASSERT_GE(inBar.x(), 0) << "the second bar was drawn";

    TfrxPreviewWorkspace* area = preview->Workspace();
    const platform::TRect bounds = area->PageBounds(0);
    const auto at = [&](QPoint p) {
        return QPoint(bounds.Left + qRound(shownPage->LeftMargin() * fr01cm + printed->AbsLeft()) + p.x()
                          - area->HorzPosition(),
                      bounds.Top + qRound(shownPage->TopMargin() * fr01cm + printed->AbsTop()) + p.y()
                          - area->VertPosition());
    };
    const platform::TColor own = printed->Chart()->Series(0)->ValueColor(1);
    QTest::mouseMove(area->viewport(), at(inBar));
    EXPECT_EQ(printed->HighlightIndex(), 1);
    EXPECT_EQ(printed->Chart()->Series(0)->ValueColor(1), platform::clYellow);
    EXPECT_EQ(printed->ClickedVal(1), QStringLiteral("south"));
    EXPECT_EQ(printed->ClickedVal(2), QStringLiteral("9"));

    // A second move within the bar asks no refresh of its own.
    QTest::mouseMove(area->viewport(), at(inBar + QPoint(1, 1)));
    EXPECT_EQ(printed->HighlightIndex(), 1);
    bool refresh = false;
    const QPoint device(printed->X + qRound(inBar.x() * printed->ScaleX),
                        printed->Y + qRound(inBar.y() * printed->ScaleY));
    printed->DoMouseMove(device.x(), device.y(), platform::mbLeft, {}, refresh);
    EXPECT_FALSE(refresh);
    EXPECT_EQ(printed->HighlightIndex(), 1);
    // The repaint keeps the highlight while the mouse is over the chart.
    area->viewport()->repaint();
    EXPECT_EQ(printed->Chart()->Series(0)->ValueColor(1), platform::clYellow);

    // Leaving the chart gives the bar its own colour back.
    QTest::mouseMove(area->viewport(), at(QPoint(-30, -5)));
    EXPECT_EQ(printed->HighlightIndex(), -1);
    EXPECT_EQ(printed->Chart()->Series(0)->ValueColor(1), own);
    report.SetPreview(nullptr);
}

} // namespace
