#include "platform/graphics/chart.h"
#include "platform/graphics/chart_series.h"

#include <QBarSeries>
#include <QBarSet>
#include <QLineSeries>
#include <QPieSeries>
#include <QSet>
#include <gtest/gtest.h>
#include <algorithm>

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

    // Bars with colours of their own come in the series' colour, one set for
    // all, whatever the number of bars; the chart paints their own colours.
    bars.Add(5, QStringLiteral("y"), clBlue);
    std::unique_ptr<QAbstractSeries> coloured = bars.CreateQtSeries(clRed);
    auto* plain = dynamic_cast<QBarSeries*>(coloured.get());
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->count(), 1);
    EXPECT_EQ(plain->barSets().at(0)->color(), QColor(255, 0, 0));
    EXPECT_EQ(plain->barSets().at(0)->count(), 2);
    EXPECT_EQ(plain->barSets().at(0)->at(1), 5.0);
    // Only the bars named, in the order named.
    const int shown[] = {1, 0, 1};
    std::unique_ptr<QAbstractSeries> some = bars.CreateQtSeries(clRed, shown);
    const QBarSet* set = static_cast<QBarSeries*>(some.get())->barSets().at(0);
    ASSERT_EQ(set->count(), 3);
    EXPECT_EQ(set->at(0), 5.0);
    EXPECT_EQ(set->at(1), 2.0);

    TPieSeries pie(nullptr);
    pie.Add(3, QStringLiteral("slice"), clGreen);
    std::unique_ptr<QAbstractSeries> qtPie = pie.CreateQtSeries();
    auto* pieSeries = dynamic_cast<QPieSeries*>(qtPie.get());
    ASSERT_NE(pieSeries, nullptr);
    ASSERT_EQ(pieSeries->count(), 1);
    EXPECT_EQ(pieSeries->slices().at(0)->label(), QStringLiteral("slice"));
    EXPECT_EQ(pieSeries->slices().at(0)->color(), QColor(0, 128, 0));
}

// A category axis drops repeated labels, so each point gets one of its own:
// its label followed by invisible characters only, a few however often the
// label repeats (20,000 points over 8 names once gave tails of 2,500).
TEST(ChartCategoryLabels, RepeatsEndInShortInvisibleTails)
{
    const QString z(QChar(0x200B)), w(QChar(0x2060));
    struct Case {
        const char* title;
        QStringList labels;
        QStringList expected;
    };
    const QString a = QStringLiteral("a");
    const Case cases[] = {
        {"labels of their own stay", {"a", "b"}, {"a", "b"}},
        {"an empty label is the point's index", {"", "x", ""}, {"0", "x", "2"}},
        {"repeats are counted", {"a", "a", "a", "a", "b", "a"}, {a, a + z, a + w, a + z + z, "b", a + w + z}},
        {"a label that looks like a repeat", {"a", a + z, "a", "a"}, {a, a + z, a + w, a + z + z}},
        {"an index a label has", {"1", ""}, {"1", "1" + z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TBarSeries bars(nullptr);
        for (const QString& label : c.labels)
            bars.Add(1, label, clTeeColor);
        EXPECT_EQ(ChartCategoryLabels(bars), c.expected);
    }

    const char* const names[] = {"苹果", "Lemons", "香蕉", "葡萄", "Cherries", "橙子", "梨", "Kiwi"};
    TBarSeries sales(nullptr);
    for (int i = 0; i < 20000; ++i)
        sales.Add(i % 10, QString::fromUtf8(names[i % 8]), clTeeColor);
    const QStringList labels = ChartCategoryLabels(sales);
    ASSERT_EQ(labels.size(), 20000);
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 20000);
    qsizetype longest = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QString::fromUtf8(names[i % 8]);
        ASSERT_TRUE(labels[i].startsWith(name)) << i;
        const QString tail = labels[i].mid(name.size());
        ASSERT_TRUE(std::all_of(tail.begin(), tail.end(), [](QChar c) { return c == u'\u200B' || c == u'\u2060'; }))
            << i;
        longest = std::max(longest, tail.size());
    }
    EXPECT_LE(longest, 12);
}
