// The second engine's one-dimensional encoder: patterns per second for a
// 20-character Code 128 and an EAN-13 with its check digit, the same texts
// as the first engine's BM_BarcodeElementsCode128 and BM_BarcodeElementsEAN13
// in the same run.
// And the orders report (orders_report.h) at 10,000 rows with a Code 128 of
// the order id in each row, saved as a report file and read back, built and
// every page drawn at 96 dpi, beside the same report with the id's memo in
// its place (BM_ZzBarcodeOrdersReport/barcode:0), and with a QR Code object
// of the customer in place of the customer's memo (barcode:2, beside
// barcode:0). Seconds per build and draw.
// And the two-dimensional components (BM_Zz2DBarcode, at the end).
#include "orders_report.h"
#include "platform/barcodes/barcode_components.h"
#include "platform/barcodes/st2d_barcode.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/as_barcode.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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

class QuietPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

void BM_ZzBarcodeOrdersReport(benchmark::State& state)
{
    const int rows = 10000;
    const bool barcode = state.range(0) == 1;
    const bool qrCode = state.range(0) == 2;
    const QString database = bench::ZzOrdersDatabase(rows);
    if (database.isEmpty()) {
        state.SkipWithError("the orders data cannot be made");
        return;
    }
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<QuietPrompts>());
        zsLibraryAdaptersStartup();
        RMCoreStartup();
        RMObjectsStartup();
        return true;
    }();
    (void)started;
    const bench::ZzOrdersReport orders(database);
    TRMReport& report = orders.Report();
    if (barcode) {
        // The id's memo gives its place to a Code 128 of the id.
        auto* memo = static_cast<TRMView*>(report.FindObject(QStringLiteral("Field0")));
        auto* bar = static_cast<TRMAsBarCodeView*>(memo->ParentPage()->AddObject(std::make_unique<TRMAsBarCodeView>()));
        bar->SetName(QStringLiteral("IdBar"));
        bar->SetnmLeft(memo->nmLeft());
        bar->SetnmTop(memo->nmTop());
        bar->SetnmWidth(memo->nmWidth());
        bar->SetnmHeight(memo->nmHeight());
        bar->Memo()->SetText(QStringLiteral("[orders.\"id\"]"));
        bar->BarInfo()->SetBarType(TBarcodeType::bcCode128B);
        bar->BarInfo()->SetShowText(false);
        memo->ParentPage()->DeleteObj(memo);
    }
    if (qrCode) {
        // The customer's memo gives its place to a QR Code of the customer,
        // as wide as the memo is high.
        auto* memo = static_cast<TRMView*>(report.FindObject(QStringLiteral("Field1")));
        auto* qr = static_cast<TRMBarcode2DView*>(memo->ParentPage()->AddObject(std::make_unique<TRMBarcode2DView>()));
        qr->SetName(QStringLiteral("CustomerQR"));
        qr->SetnmLeft(memo->nmLeft());
        qr->SetnmTop(memo->nmTop());
        qr->SetnmWidth(memo->nmHeight());
        qr->SetnmHeight(memo->nmHeight());
        qr->Memo()->SetText(QStringLiteral("[orders.\"customer\"]"));
        qr->SetQR_Version(TVersion(3));
        memo->ParentPage()->DeleteObj(memo);
    }
    platform::TMemoryStream file;
    report.SaveToStream(file);
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        file.SetPosition(0);
        if (!report.LoadFromStream(file) || !report.PrepareReport()) {
            state.SkipWithError("the report did not build");
            return;
        }
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        pages = report.EndPages()->Count();
        for (int p = 0; p < pages; ++p) {
            TRMEndPage* page = report.EndPages()->Pages(p);
            const int width = page->PrinterInfo.ScreenPageWidth, height = page->PrinterInfo.ScreenPageHeight;
            platform::TBitmap bitmap;
            bitmap.SetSize(width, height);
            page->Draw(&report, bitmap.Canvas(), {0, 0, width, height});
            page->RemoveCachePage();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ZzBarcodeOrdersReport)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("barcode")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

// The two-dimensional object's components: a 100-character PDF417 (symbol:0)
// and a mode-4 MaxiCode (symbol:1) encoded and drawn into their 300 x 80
// bitmap, symbols per second, beside the first engine's BM_BarcodePDF417
// (encoding only) in the same run.
void BM_Zz2DBarcode(benchmark::State& state)
{
    const bool maxi = state.range(0) != 0;
    std::unique_ptr<platform::TStCustom2DBarcode> symbol;
    if (maxi)
        symbol = std::make_unique<platform::TStMaxiCodeBarcode>(nullptr);
    else
        symbol = std::make_unique<platform::TStPDF417Barcode>(nullptr);
    symbol->SetBounds(0, 0, 300, 80);
    const QString base = QStringLiteral("Customer 000123, Shanghai 2024; order 00012345; ship to Pudong dock 7, gate B. ");
    const QString texts[] = {(base + base).left(100), (QStringLiteral("KV-1001 ") + base + base).left(100)};
    size_t i = 0;
    for (auto _ : state) {
        symbol->SetCode(maxi ? texts[i++ % 2].left(80) : texts[i++ % 2]);
        symbol->PaintToBitmap();
        benchmark::DoNotOptimize(symbol->BarCodeWidth());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Zz2DBarcode)->ArgName("symbol")->Arg(0)->Arg(1);

// The 55-symbology control's own symbols: PDF417 (kind:0), Data Matrix
// (kind:1) and QR Code (kind:2) of the first engine's texts encoded and
// drawn into a 240 x 240 bitmap, symbols per second, beside the first
// engine's BM_BarcodePDF417, BM_BarcodeDataMatrix and BM_BarcodeQR
// (encoding only) in the same run.
void BM_ZzPsBarcode(benchmark::State& state)
{
    static constexpr platform::TpsBarcodeSymbology kinds[] = {platform::ps::bcPDF417, platform::ps::bcDataMatrix,
                                                              platform::ps::bcQRCode};
    platform::TpsBarcode control(nullptr);
    control.BarcodeSymbology = kinds[state.range(0)];
    control.Options = platform::boAutoCheckDigit;
    platform::TBitmap bitmap;
    bitmap.SetSize(240, 240);
    const QString texts[] = {QStringLiteral("Customer 000123, Shanghai 2024"), QStringLiteral("KELVORA REPORT 2024-05-17"),
                             QStringLiteral("ID:12345678901234567890 ABCDE")};
    size_t i = 0;
    for (auto _ : state) {
        control.BarCode = texts[i++ % 3];
        control.PaintBarCode(*bitmap.Canvas(), {0, 0, 240, 240});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZzPsBarcode)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2);

} // namespace
