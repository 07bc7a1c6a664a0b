// Cumulative extents of 100,000 lines (20–120 characters, about 40 % CJK,
// 10 pt) at 600 dpi through the platform's measurer, against
// QFontMetricsF::horizontalAdvance of the same lines. Caches are warm: each
// benchmark measures every line once before timing.
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Times two ways of measuring the same generated text, so that their rates can be compared. The
// lines are built on the first call and then shared by both benchmarks. Each benchmark's warm-up
// loop makes that first call, which keeps generation out of the timed part. The fixed seed gives
// the same text on every run.
const std::vector<QString>& Lines()
{
    static const std::vector<QString> lines = [] {
        QRandomGenerator random(20261212);
        const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789.,;:-()");
        std::vector<QString> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            // bounded(101) yields 0 to 100, so the length runs from 20 to 120 and no line is
            // empty.
            const int length = 20 + int(random.bounded(101));
            QString line;
            line.reserve(length);
            for (int c = 0; c < length; ++c) {
                // Values 0 to 39 of 0 to 99 pick an ideograph from U+4E00 to U+59B7, which fits
                // one QChar, so size() equals the character count.
                if (random.bounded(100) < 40)
                    line += QChar(char16_t(0x4E00 + random.bounded(3000)));
                else
                    line += latin[int(random.bounded(int(latin.size())))];
            }
            out.push_back(line);
        }
        return out;
    }();
    return lines;
}

qint64 CharacterCount()
{
    qint64 n = 0;
    for (const QString& line : Lines())
        n += line.size();
    return n;
}

void BM_MeasureExtents600(benchmark::State& state)
{
    platform::TFont font(96);
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    std::vector<int> extents;
    for (const QString& line : Lines())
        platform::MeasureExtents600(font, line, 0, extents);
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString& line : Lines()) {
            platform::MeasureExtents600(font, line, 0, extents);
            // The extents are cumulative, so the last one is the width of the whole line,
            // comparable to one horizontalAdvance.
            total += extents.back();
        }
        benchmark::DoNotOptimize(total);
    }
    // Items are characters, so the reported rate is characters per second.
    state.SetItemsProcessed(state.iterations() * CharacterCount());
}
BENCHMARK(BM_MeasureExtents600)->Unit(benchmark::kMillisecond);

void BM_QFontMetricsHorizontalAdvance(benchmark::State& state)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // 10 pt at 600 dpi is 10 * 600 / 72 = 83.33 pixels, and setPixelSize takes whole pixels only.
    font.setPixelSize(83);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    for (const QString& line : Lines())
        benchmark::DoNotOptimize(metrics.horizontalAdvance(line));
    for (auto _ : state) {
        double total = 0;
        for (const QString& line : Lines())
            total += metrics.horizontalAdvance(line);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * CharacterCount());
}
BENCHMARK(BM_QFontMetricsHorizontalAdvance)->Unit(benchmark::kMillisecond);

} // namespace
