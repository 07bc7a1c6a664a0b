#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

class QPainter;

// Golden-image tests for anything that draws: render into a QImage, then
// compare it pixel by pixel with tests/data/golden/<name>.png.
//
//     const QImage image = testsupport::RenderImage({200, 100}, [](QPainter& p) { ... });
//     EXPECT_TRUE(testsupport::MatchesGolden(image, "canvas/thick_lines"));
//
// - On a mismatch (or a missing golden) the actual image and a difference
//   image (differing pixels red over a faded copy of the golden) are written
//   to <build>/golden-output/<name>.actual.png and <name>.diff.png, and the
//   failure message names both.
// - KELVORA_ACCEPT_GOLDEN=1 in the environment writes the actual image as the
//   new golden instead of comparing; review the PNG before committing it.
// - tolerance is the largest difference per colour channel (0–255) still
//   counted as equal, for drawing that antialiases differently between runs.
//   Text goldens should draw with the fonts the tests ship, not the machine's.
namespace testsupport {

// A white image of the given size in pixels (ARGB32, 96 dpi) after paint has
// drawn on it; the painter is ended before the image is returned.
QImage RenderImage(QSize size, const std::function<void(QPainter&)>& paint);

// Compares actual with the golden of that name. Returns an empty string when
// they match (or the golden was accepted), else the failure message.
QString CompareWithGolden(const QImage& actual, const QString& name, int tolerance = 0);

inline ::testing::AssertionResult MatchesGolden(const QImage& actual, const QString& name, int tolerance = 0)
{
    const QString failure = CompareWithGolden(actual, name, tolerance);
    if (failure.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure.toStdString();
}

} // namespace testsupport
