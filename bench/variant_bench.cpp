/*
 * Measures the cost of Variant arithmetic, string building, mixed-kind addition and copying. The
 * arithmetic and text benchmarks chain 1,000 operations, each using the previous result, and start
 * from a new value in each pass. DoNotOptimize keeps the results from being discarded, and the
 * item counts turn the times into rates per step.
 */
#include "platform/runtime/variant.h"

#include <benchmark/benchmark.h>

namespace {

using platform::Variant;

// The inner loop of a script summing a column: v := v + i.
void BM_VariantIntegerAdd(benchmark::State& state)
{
    for (auto _ : state) {
        Variant sum(0);
        for (int i = 0; i < 1000; ++i)
            sum = sum + Variant(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VariantIntegerAdd);

void BM_VariantIntegerMultiply(benchmark::State& state)
{
    const Variant three(3);
    for (auto _ : state) {
        Variant product(1);
        // The remainder keeps each product at or below 3,000,006. Without it, powers of 3 would
        // pass the 32-bit signed range at the 20th step. Each step therefore times a
        // multiplication, a remainder and the making of a Variant.
        for (int i = 0; i < 1000; ++i)
            product = (product * three) % Variant(1000003);
        benchmark::DoNotOptimize(product);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VariantIntegerMultiply);

void BM_VariantDoubleAddMultiply(benchmark::State& state)
{
    const Variant factor(1.0001);
    for (auto _ : state) {
        Variant x(1.5);
        for (int i = 0; i < 1000; ++i)
            x = x * factor + Variant(0.25);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VariantDoubleAddMultiply);

// Building a text piece by piece, as report scripts do with "+".
void BM_VariantStringConcatenate(benchmark::State& state)
{
    const Variant piece(QStringLiteral("abc"));
    for (auto _ : state) {
        // The braces matter: with QString() this line would declare a function, not a variable.
        // The text grows to 3,000 characters, so later steps handle longer strings than early
        // ones.
        Variant text(QString{});
        for (int i = 0; i < 1000; ++i)
            text = text + piece;
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VariantStringConcatenate);

// Mixed kinds take the conversion path: numeric text meets a number.
void BM_VariantTextPlusNumber(benchmark::State& state)
{
    const Variant text(QStringLiteral("12.5"));
    for (auto _ : state) {
        // The operand stays a string, so each step meets mixed kinds again; numerically the sum
        // reaches 12,500.
        Variant sum(0);
        for (int i = 0; i < 1000; ++i)
            sum = sum + text;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VariantTextPlusNumber);

void BM_VariantCopy(benchmark::State& state)
{
    const Variant values[] = {Variant(7), Variant(2.5), Variant(QStringLiteral("shared text")),
                              platform::VarArrayOf({Variant(1), Variant(2)})};
    for (auto _ : state) {
        // Bound by reference, so the only copy made per value is the one being timed.
        for (const Variant& v : values) {
            Variant copy = v;
            benchmark::DoNotOptimize(copy);
        }
    }
    // The 4 has to match the number of entries in values.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_VariantCopy);

} // namespace
