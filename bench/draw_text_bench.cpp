// Wrapping speed of the text renderer: 100,000 lines of mixed Chinese and
// Latin text (20–120 characters, about 40 % ideographs, some tags) wrapped at
// 300 document units in 10 pt, in memos of 100 lines. Beside it, the floor
// (the bare cumulative 600-dpi measuring of the same lines) and a peer
// (QTextLayout breaking them at the same width), and the memory one memo of
// all 100,000 lines keeps.
#include "child_process.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_resolver.h"
#include "vizadivive/model/texts/draw_text.h"
#include "wrap_lines.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

namespace {

constexpr int kLines = 100000;
constexpr int kMemoLines = 100;
constexpr double kWidth = 300;

const QStringList& Lines()
{
    return bench::MixedWrapLines();
}

const platform::TFont& Font()
{
    static const std::unique_ptr<platform::TFont> font = [] {
        auto f = std::make_unique<platform::TFont>();
        f->SetName(QStringLiteral("宋体"));
        f->SetSize(10);
        return f;
    }();
    return *font;
}

void Configure(vizadivive::TfrxDrawText& text)
{
    text.SetFont(Font());
    text.SetOptions(true, true, false, false, false, true, 0);
    text.SetGaps(0, 0, 0);
    text.SetDimensions(1, 1, 1, {0, 0, kWidth, 1000}, {0, 0, int(kWidth), 1000});
}

void BM_DrawTextWrap(benchmark::State& state)
{
    const QStringList& lines = Lines();
    vizadivive::TfrxDrawText text;
    Configure(text);
    qint64 wrapped = 0;
    for (auto _ : state) {
        for (int start = 0; start < kLines; start += kMemoLines) {
            text.SetText(lines.mid(start, kMemoLines));
            wrapped += text.LineCount();
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
    state.counters["wrapped lines"] = double(wrapped) / double(state.iterations());
}
BENCHMARK(BM_DrawTextWrap)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: cumulative measuring alone.
void BM_DrawTextMeasureFloor(benchmark::State& state)
{
    const QStringList& lines = Lines();
    std::vector<int> extents;
    for (auto _ : state) {
        for (const QString& line : lines) {
            platform::MeasureExtents600(Font(), line, 0, extents);
            benchmark::DoNotOptimize(extents.data());
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawTextMeasureFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: Qt's own line breaking of the same lines at the same width.
void BM_DrawTextQTextLayoutPeer(benchmark::State& state)
{
    const QStringList& lines = Lines();
    QFont font(platform::SubstituteFontFamily(Font().Name()));
    font.setPixelSize(83);
    const double width = kWidth * 6.25;
    qint64 wrapped = 0;
    for (auto _ : state) {
        for (const QString& line : lines) {
            QTextLayout layout(line, font);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width);
                ++wrapped;
            }
            layout.endLayout();
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
    state.counters["wrapped lines"] = double(wrapped) / double(state.iterations());
}
BENCHMARK(BM_DrawTextQTextLayoutPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

// The memory one memo of all 100,000 lines keeps after SetText.
void BM_DrawTextOneBigMemo(benchmark::State& state)
{
    const QStringList& lines = Lines();
    qint64 grown = 0;
    for (auto _ : state) {
        auto text = std::make_unique<vizadivive::TfrxDrawText>();
        Configure(*text);
        const qint64 before = bench::StatusKiB("VmRSS");
        text->SetText(lines);
        grown = bench::StatusKiB("VmRSS") - before;
        benchmark::DoNotOptimize(text->LineCount());
    }
    state.counters["resident MiB"] = double(grown) / 1024.0;
}
BENCHMARK(BM_DrawTextOneBigMemo)->Unit(benchmark::kMillisecond)->Iterations(1);

// A text of megabytes in an object of 100 × 100 pixels drawn on a bitmap
// of that size: wrapping is linear in the text (one record per character),
// drawing follows what shows. Arguments: megabytes, word wrap.
void BM_DrawTextHugeInASmallBox(benchmark::State& state)
{
    const qsizetype characters = state.range(0) * 1000000;
    QString source;
    source.reserve(characters);
    while (source.size() < characters)
        source += QStringLiteral("报表 word ");
    platform::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    double peak = 0;
    for (auto _ : state) {
        bench::ResetPeakMemory();
        const double before = bench::StatusMiB("VmRSS");
        vizadivive::TfrxDrawText text;
        text.SetFont(font);
        text.SetOptions(state.range(1) != 0, false, false, false, true, true, 0);
        text.SetDimensions(1, 1, 1, {0, 0, 100, 100}, {0, 0, 100, 100});
        text.SetText({source});
        platform::TBitmap bitmap;
        bitmap.SetSize(100, 100);
        text.DrawText(*bitmap.Canvas(), vizadivive::TfrxHAlign::haLeft, vizadivive::TfrxVAlign::vaTop);
        peak = bench::StatusMiB("VmHWM") - before;
    }
    state.counters["peak MiB"] = peak;
}
BENCHMARK(BM_DrawTextHugeInASmallBox)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"MB", "wrap"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
