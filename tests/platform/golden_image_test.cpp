#include "golden_image.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using testsupport::CompareWithGolden;
using testsupport::MatchesGolden;
using testsupport::RenderImage;

namespace {

QImage Square(QColor colour)
{
    return RenderImage({16, 12}, [&](QPainter& p) { p.fillRect(4, 3, 8, 6, colour); });
}

// The runner itself: a drawing that matches its golden passes; one that does
// not fails and leaves the actual and the difference image for a reviewer.
TEST(GoldenImage, MatchesAndReportsDifferences)
{
    if (qEnvironmentVariableIntValue("KELVORA_ACCEPT_GOLDEN") == 1)
        GTEST_SKIP() << "the mismatches below would become goldens";
    EXPECT_TRUE(MatchesGolden(Square(Qt::blue), "testing/square"));

    const QString actual = QStringLiteral(KELVORA_GOLDEN_OUTPUT "/testing/square.actual.png");
    const QString diff = QStringLiteral(KELVORA_GOLDEN_OUTPUT "/testing/square.diff.png");
    QFile::remove(actual);
    QFile::remove(diff);
    const QString failure = CompareWithGolden(Square(Qt::red), "testing/square");
    EXPECT_TRUE(failure.startsWith("48 of 192 pixels differ")) << failure.toStdString();
    QImage written(actual);
    EXPECT_EQ(written.pixel(5, 4), QColor(Qt::red).rgb());
    QImage marked(diff);
    EXPECT_EQ(marked.pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_NE(marked.pixel(0, 0), qRgb(255, 0, 0));

    // A faint difference passes within the tolerance.
    EXPECT_TRUE(MatchesGolden(Square(QColor(0, 0, 250)), "testing/square", 5));
    EXPECT_FALSE(MatchesGolden(Square(QColor(0, 0, 250)), "testing/square", 4));

    EXPECT_FALSE(MatchesGolden(RenderImage({4, 4}, [](QPainter&) {}), "testing/square"));
    EXPECT_FALSE(MatchesGolden(Square(Qt::blue), "testing/no_such_golden"));
}

} // namespace
