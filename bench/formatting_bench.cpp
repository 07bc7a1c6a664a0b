#include "platform/runtime/formatting.h"

#include <benchmark/benchmark.h>

// Number text is written once per printed cell, so these sit on the hot path
// of every report that shows amounts.
static void BM_FormatFloatThousands(benchmark::State& state)
{
    const QString picture = QStringLiteral("#,##0.00");
    double value = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::FormatFloat(picture, value));
        value += 0.37;
    }
}
BENCHMARK(BM_FormatFloatThousands);

static void BM_FloatToStr(benchmark::State& state)
{
    double value = 1.0 / 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::FloatToStr(value));
        value += 0.37;
    }
}
BENCHMARK(BM_FloatToStr);
