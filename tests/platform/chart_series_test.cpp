#include "platform/graphics/chart_series.h"

#include <QBarSeries>
#include <QBarSet>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <gtest/gtest.h>

using namespace platform;

// Each series kind becomes the Qt Charts series that draws it, with its
// points in order, its title and whether it is shown.
TEST(ChartSeries, BecomesTheQtSeriesOfItsKind)
{
    TLineSeries line(nullptr);
    line.Add(1, QStringLiteral("a"), clRed);
    line.Add(4, QStringLiteral("b"), clRed);
    line.SetTitle(QStringLiteral("Line"));
    line.SetActive(false);
    std::unique_ptr<QAbstractSeries> qtLine = line.CreateQtSeries();
    auto* xy = dynamic_cast<QLineSeries*>(qtLine.get());
    ASSERT_NE(xy, nullptr);
    ASSERT_EQ(xy->count(), 2);
    EXPECT_EQ(xy->at(1), QPointF(1, 4));
    EXPECT_EQ(xy->name(), QStringLiteral("Line"));
    EXPECT_FALSE(xy->isVisible());

    TBarSeries bars(nullptr);
    bars.Add(2, QStringLiteral("x"), clTeeColor);
    std::unique_ptr<QAbstractSeries> qtBars = bars.CreateQtSeries();
    auto* barSeries = dynamic_cast<QBarSeries*>(qtBars.get());
    ASSERT_NE(barSeries, nullptr);
    ASSERT_EQ(barSeries->count(), 1);
    EXPECT_EQ(barSeries->barSets().at(0)->at(0), 2.0);

    // Bars with colours of their own: one stacked set per bar, each coloured.
    bars.Add(5, QStringLiteral("y"), clBlue);
    std::unique_ptr<QAbstractSeries> coloured = bars.CreateQtSeries(clRed);
    auto* stacked = dynamic_cast<QStackedBarSeries*>(coloured.get());
    ASSERT_NE(stacked, nullptr);
    ASSERT_EQ(stacked->count(), 2);
    EXPECT_EQ(stacked->barSets().at(0)->color(), QColor(255, 0, 0));
    EXPECT_EQ(stacked->barSets().at(1)->color(), QColor(0, 0, 255));
    EXPECT_EQ(stacked->barSets().at(1)->at(0), 0.0);
    EXPECT_EQ(stacked->barSets().at(1)->at(1), 5.0);

    TPieSeries pie(nullptr);
    pie.Add(3, QStringLiteral("slice"), clGreen);
    std::unique_ptr<QAbstractSeries> qtPie = pie.CreateQtSeries();
    auto* pieSeries = dynamic_cast<QPieSeries*>(qtPie.get());
    ASSERT_NE(pieSeries, nullptr);
    ASSERT_EQ(pieSeries->count(), 1);
    EXPECT_EQ(pieSeries->slices().at(0)->label(), QStringLiteral("slice"));
    EXPECT_EQ(pieSeries->slices().at(0)->color(), QColor(0, 128, 0));
}
