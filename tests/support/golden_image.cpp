/*
 * Draws test pictures and checks them against stored PNG files. CompareWithGolden first brings the
 * picture to ARGB32, then either stores it as the new golden or loads the golden, compares sizes
 * and finally walks both pixel by pixel. An empty string means success, and each failure comes
 * back as text for the caller to report. The environment is read at every call, so accepting
 * applies to all comparisons of a run.
 */
#include "golden_image.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// 96 dots per inch over 0.0254 m per inch is 3779.5, rounded up.
constexpr int DotsPerMeterAt96Dpi = 3780;

QString GoldenPath(const QString& name)
{
    return QStringLiteral(KELVORA_TEST_DATA "/golden/") + name + QStringLiteral(".png");
}

QString OutputPath(const QString& name, const char* suffix)
{
    return QStringLiteral(KELVORA_GOLDEN_OUTPUT "/") + name + QLatin1String(suffix);
}

bool Save(const QImage& image, const QString& path)
{
    // A name may hold folders, as in "canvas/thick_lines", and saving an image does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

int ChannelDifference(QRgb a, QRgb b)
{
    // The largest of the four differences, not their sum: channels off by 3, 5, 0 and 0 give 5,
    // which a tolerance of 5 still accepts.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

QImage RenderImage(QSize size, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

QString CompareWithGolden(const QImage& actualImage, const QString& name, int tolerance)
{
    const QString goldenPath = GoldenPath(name);
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIntValue("KELVORA_ACCEPT_GOLDEN") == 1) {
        if (!Save(actual, goldenPath))
            return QStringLiteral("cannot write the golden %1").arg(goldenPath);
        return {};
    }
    const QString actualPath = OutputPath(name, ".actual.png");
    QImage golden;
    // A golden that exists but cannot be read as PNG ends here too.
    if (!golden.load(goldenPath, "PNG")) {
        Save(actual, actualPath);
        return QStringLiteral("no golden %1; the actual image is %2 (KELVORA_ACCEPT_GOLDEN=1 accepts it)")
            .arg(goldenPath, actualPath);
    }
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    // The loop below indexes both images by the golden's width and height, so unequal sizes must
    // return before it.
    if (golden.size() != actual.size()) {
        Save(actual, actualPath);
        return QStringLiteral("size %1x%2 differs from the golden's %3x%4 (%5); the actual image is %6")
            .arg(actual.width())
            .arg(actual.height())
            .arg(golden.width())
            .arg(golden.height())
            .arg(goldenPath, actualPath);
    }
    QImage diff(golden.size(), QImage::Format_ARGB32);
    qint64 differing = 0;
    int largest = 0;
    for (int y = 0; y < golden.height(); ++y) {
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < golden.width(); ++x) {
            const int difference = ChannelDifference(g[x], a[x]);
            largest = std::max(largest, difference);
            if (difference > tolerance) {
                ++differing;
                d[x] = qRgb(255, 0, 0);
            } else {
                // Squeezes the golden's grey into 192 to 255 (black gives 192, white 192 + 63 =
                // 255), so red pixels stand out.
                const int grey = 192 + qGray(g[x]) / 4;
                d[x] = qRgb(grey, grey, grey);
            }
        }
    }
    if (differing == 0)
        return {};
    const QString diffPath = OutputPath(name, ".diff.png");
    Save(actual, actualPath);
    Save(diff, diffPath);
    return QStringLiteral("%1 of %2 pixels differ from %3 (largest channel difference %4, tolerance %5); "
                          "actual image %6, difference image %7")
        .arg(differing)
        .arg(qint64(golden.width()) * golden.height())
        .arg(goldenPath)
        .arg(largest)
        .arg(tolerance)
        .arg(actualPath, diffPath);
}

} // namespace testsupport
