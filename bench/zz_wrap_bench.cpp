// Memo line breaking of the second engine: the 100,000 mixed lines of the
// first engine's wrapping benchmark (bench/wrap_lines.h) broken at 300
// pixels in 10 pt, tags on, in memos of 100 lines. Beside it, the floor (the
// bare measuring of the same lines) and the peer (the first engine's text
// renderer wrapping them, as in BM_DrawTextWrap).
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "vizadivive/model/texts/draw_text.h"
#include "wrap_lines.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

constexpr int kMemoLines = 100;
constexpr int kWidth = 300;

void SetFont(platform::TFont& font)
{
    font.SetName(QStringLiteral("宋体"));
    font.SetSize(10);
}

void BM_ZzWrapMemoLines(benchmark::State& state)
{
    const QStringList& lines = bench::MixedWrapLines();
    QImage image(4, 4, QImage::Format_ARGB32);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    SetFont(*canvas.Font());
    qint64 wrapped = 0;
    for (auto _ : state) {
        for (qsizetype start = 0; start < lines.size(); start += kMemoLines) {
            QStringList out;
            zivurozuzidev::RMWrapMemoLines(lines.mid(start, kMemoLines), out, canvas, true, true, true, false, true,
                                           2, kWidth);
            wrapped += out.size();
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * double(lines.size()), benchmark::Counter::kIsRate);
    state.counters["wrapped lines"] = double(wrapped) / double(state.iterations());
}
BENCHMARK(BM_ZzWrapMemoLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: measuring every line once on the same canvas.
void BM_ZzWrapMeasureFloor(benchmark::State& state)
{
    const QStringList& lines = bench::MixedWrapLines();
    QImage image(4, 4, QImage::Format_ARGB32);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    SetFont(*canvas.Font());
    std::vector<int> advances;
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(canvas.GetCharAdvances(line, advances));
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * double(lines.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZzWrapMeasureFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the first engine's renderer wrapping the same lines.
void BM_ZzWrapDrawTextPeer(benchmark::State& state)
{
    const QStringList& lines = bench::MixedWrapLines();
    platform::TFont font;
    SetFont(font);
    vizadivive::TfrxDrawText text;
    text.SetFont(font);
    text.SetOptions(true, true, false, false, false, true, 0);
    text.SetGaps(0, 0, 0);
    text.SetDimensions(1, 1, 1, {0, 0, double(kWidth), 1000}, {0, 0, kWidth, 1000});
    qint64 wrapped = 0;
    for (auto _ : state) {
        for (qsizetype start = 0; start < lines.size(); start += kMemoLines) {
            text.SetText(lines.mid(start, kMemoLines));
            wrapped += text.LineCount();
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * double(lines.size()), benchmark::Counter::kIsRate);
    state.counters["wrapped lines"] = double(wrapped) / double(state.iterations());
}
BENCHMARK(BM_ZzWrapDrawTextPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
