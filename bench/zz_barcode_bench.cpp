// The second engine's one-dimensional encoder: patterns per second for a
// 20-character Code 128 and an EAN-13 with its check digit, the same texts
// as the first engine's BM_BarcodeElementsCode128 and BM_BarcodeElementsEAN13
// in the same run.
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zivurozuzidev;

void BM_ZzBarcodeMakeDataCode128(benchmark::State& state)
{
    TAsBarcode barcode;
    barcode.SetTyp(TBarcodeType::bcCode128B);
    const QByteArray texts[] = {"ORDER-2024-000123-AB", "Invoice 98765432 x/y", "ab12cd34ef56gh78ij90"};
    size_t i = 0;
    for (auto _ : state) {
        barcode.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(barcode.MakeData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZzBarcodeMakeDataCode128);

void BM_ZzBarcodeMakeDataEAN13(benchmark::State& state)
{
    TAsBarcode barcode;
    barcode.SetTyp(TBarcodeType::bcCodeEAN13);
    barcode.SetChecksum(true);
    const QByteArray texts[] = {"400638133393", "123456789012", "978020137962"};
    size_t i = 0;
    for (auto _ : state) {
        barcode.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(barcode.MakeData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZzBarcodeMakeDataEAN13);

} // namespace
