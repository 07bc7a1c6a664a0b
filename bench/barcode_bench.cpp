// Barcodes: element strings of 20-character Code 128 texts and of EAN-13
// numbers (goal: 500,000 a second each), PDF417 symbols of 30 characters
// (goal: 20,000 a second), QR Code symbols of 30 characters at level M with
// all eight masks scored (goal: 20,000 a second), Data Matrix symbols in the
// automatic encodation (goal: 50,000 a second), a preview page of 50
// barcodes drawn (goal: under 20 ms), and the orders report with a Code 128
// of the id, a PDF417 and a QR Code of the customer in every row, built and
// exported to PDF, beside the same report with text objects in their place,
// in the same run (goal: at most three times as long). The second engine's
// QR Code encoder at a fixed version 3-M with all eight masks scored, beside
// the first engine's (goal: at least its rate, no heap allocation while
// encoding), and its image component painting a connected block of 16
// symbols as a bitmap and as a metafile. The machine is shared: the figures
// are indicative, read them beside the load average.
#include "heap_allocations.h"
#include "orders_report.h"
#include "platform/graphics/bitmap.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_qr.h"
#include "vizadivive/objects/barcode_view.h"
#include "zivurozuzidev/objects/qrcode/qr_code.h"
#include "platform/barcodes/qr_encoder.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

void BM_BarcodeElementsCode128(benchmark::State& state)
{
    TfrxBarcode barcode(nullptr);
    barcode.SetTyp(TfrxBarcodeType::bcCode128);
    const QByteArray texts[] = {"ORDER-2024-000123-AB", "Invoice 98765432 x/y", "ab12cd34ef56gh78ij90"};
    size_t i = 0;
    for (auto _ : state) {
        barcode.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(barcode.BuildBarString());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeElementsCode128);

void BM_BarcodeElementsEAN13(benchmark::State& state)
{
    TfrxBarcode barcode(nullptr);
    barcode.SetTyp(TfrxBarcodeType::bcCodeEAN13);
    barcode.SetChecksum(true);
    const QByteArray texts[] = {"400638133393", "123456789012", "978020137962"};
    size_t i = 0;
    for (auto _ : state) {
        barcode.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(barcode.BuildBarString());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeElementsEAN13);

void BM_BarcodePDF417(benchmark::State& state)
{
    TfrxBarcodePDF417 symbol;
    const QString texts[] = {QStringLiteral("Customer 000123, Shanghai 2024"), QStringLiteral("李明 上海市浦东新区 订单 00012345"),
                             QStringLiteral("ID:12345678901234567890 ABCDE")};
    size_t i = 0;
    for (auto _ : state) {
        symbol.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(symbol.Columns2D());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodePDF417);

void BM_BarcodeQR(benchmark::State& state)
{
    TfrxBarcodeQR symbol;
    symbol.SetErrorLevels(TQRErrorLevels::ecM);
    const QString texts[] = {QStringLiteral("Customer 000123, Shanghai 2024"), QStringLiteral("https://kelvora.example/o/12345"),
                             QStringLiteral("ID:12345678901234567890 ABCDE")};
    size_t i = 0;
    const std::uint64_t before = bench::HeapAllocations();
    for (auto _ : state) {
        symbol.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(symbol.Code().MaskPattern);
    }
    state.counters["allocs_per_symbol"] = double(bench::HeapAllocations() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeQR);

// The same three texts as UTF-8 bytes at version 3-M, segmented with JIS on.
void BM_ZzQRCodeEncode(benchmark::State& state)
{
    auto encoder = std::make_unique<platform::TQREncoder>();
    encoder->SetVersion(3);
    encoder->SetEclevel(1);
    encoder->SetUseJIS(true);
    const QByteArray texts[] = {"Customer 000123, Shanghai 2024", "https://kelvora.example/o/12345",
                                "ID:12345678901234567890 ABCDE"};
    size_t i = 0;
    const std::uint64_t before = bench::HeapAllocations();
    for (auto _ : state) {
        const QByteArray& text = texts[i++ % 3];
        encoder->SetSource(reinterpret_cast<const quint8*>(text.constData()), int(text.size()));
        if (encoder->Encode() != 0) {
            state.SkipWithError("a text did not fit version 3-M");
            return;
        }
        benchmark::DoNotOptimize(encoder->MasktypeR());
    }
    state.counters["allocs_per_symbol"] = double(bench::HeapAllocations() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZzQRCodeEncode);

// A connected block of 16 symbols of 20 bytes, four to a row, painted again
// and again: 0 as a bitmap, 1 as a metafile.
void BM_ZzQRCodeBlock(benchmark::State& state)
{
    // The second engine's component, not the first engine's matrix class of the same name.
    auto code = std::make_unique<zivurozuzidev::TQRCode>(nullptr);
    code->SetSymbolEnabled(false);
    code->SetVersion(2);
    code->SetColumn(4);
    code->SetSymbolPicture(state.range(0) == 0 ? zivurozuzidev::picBMP : zivurozuzidev::picEMF);
    QByteArray data;
    for (int i = 0; i < 16; ++i)
        data += "KELVORA BLOCK " + QByteArray::number(100000 + i);
    code->SetCode(data);
    code->SetCount(16);
    code->SetSymbolEnabled(true);
    if (code->Count() != 16 || !code->SymbolDisped()) {
        state.SkipWithError("the block did not paint");
        return;
    }
    for (auto _ : state)
        code->PaintSymbolCode();
    state.SetItemsProcessed(state.iterations() * 16);
    state.SetLabel(state.range(0) == 0 ? "bitmap" : "metafile");
}
BENCHMARK(BM_ZzQRCodeBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The QR Code object's symbol for the same three texts at version 3-M: 0 as
// the object builds it, its settings inside one update bracket; 1 with a
// repaint after each setting, nine in all, the last one the same picture.
void BM_ZzQRObject(benchmark::State& state)
{
    const QByteArray texts[] = {"Customer 000123, Shanghai 2024", "https://kelvora.example/o/12345",
                                "ID:12345678901234567890 ABCDE"};
    zivurozuzidev::TRMBarcode2DView view;
    view.SetQR_Version(zivurozuzidev::TVersion(2));
    view.SetQR_EccLevel(zivurozuzidev::el_15_M);
    size_t i = 0;
    for (auto _ : state) {
        const QByteArray& text = texts[i++ % 3];
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(view.BuildBitmap(text));
            continue;
        }
        zivurozuzidev::TQRCode code(nullptr);
        code.SetEclevel(1);
        code.SetPxmag(1);
        code.SetVersion(3);
        code.SetSymbolPicture(zivurozuzidev::picBMP);
        code.SetMatch(true);
        code.SetUseJIS(false);
        code.SetCode(text);
        code.SetBackColor(platform::clWhite);
        code.SetSymbolColor(platform::clBlack);
        code.SetAngle(0);
        benchmark::DoNotOptimize(code.SymbolDisped());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "one paint" : "nine repaints");
}
BENCHMARK(BM_ZzQRObject)->Arg(0)->Arg(1);

void BM_BarcodeDataMatrix(benchmark::State& state)
{
    TfrxBarcodeDataMatrix symbol;
    const QString texts[] = {QStringLiteral("Customer 000123, Shanghai 2024"), QStringLiteral("KELVORA REPORT 2024-05-17"),
                             QStringLiteral("0109501101020917")};
    size_t i = 0;
    for (auto _ : state) {
        symbol.SetText(texts[i++ % 3]);
        benchmark::DoNotOptimize(symbol.SymbolCodewords().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeDataMatrix);

// Fifty objects on a page as the preview draws them: 25 Code 128 and 25
// PDF417, at 100%.
void BM_BarcodePreviewPage(benchmark::State& state)
{
    TfrxReportPage page(nullptr);
    for (int i = 0; i < 50; ++i) {
        const double x = 20 + (i % 2) * 360, y = 20 + (i / 2) * 40;
        if (i % 2 == 0) {
            auto* view = new TfrxBarCodeView(&page);
            view->ApplyDesignFlags(quint16(TfrxBarcodeType::bcCode128));
            view->SetBounds(x, y, 200, 36);
            view->SetText(QStringLiteral("ORDER-%1").arg(100000 + i));
        } else {
            auto* view = new TfrxBarcode2DView(&page);
            view->SetBounds(x, y, 0, 0);
            view->SetText(QStringLiteral("Customer %1").arg(i));
        }
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    for (auto _ : state) {
        for (TfrxComponent* object : page.Objects())
            static_cast<TfrxView*>(object)->Draw(bitmap.Canvas(), 1, 1, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_BarcodePreviewPage)->Unit(benchmark::kMillisecond);

// Seconds to build the orders report with the three barcodes (or three
// text objects) in its data band and export it to PDF.
double BuildAndExport(const QString& database, const QString& pdf, bool barcodes)
{
    QElapsedTimer timer;
    timer.start();
    const bench::OrdersReport orders(database);
    TfrxReport& report = orders.Report();
    auto* band = static_cast<TfrxBand*>(report.FindObject(QStringLiteral("MasterData1")));
    band->SetHeight(40);
    TfrxDataSet* dataSet = report.GetDataset(QStringLiteral("orders"));
    if (barcodes) {
        auto* id = new TfrxBarCodeView(band);
        id->SetName(QStringLiteral("IdBarcode"));
        id->ApplyDesignFlags(quint16(TfrxBarcodeType::bcCode128));
        id->SetBounds(480, 0, 150, 38);
        id->SetDataSet(dataSet);
        id->SetDataField(QStringLiteral("id"));
        auto* customer = new TfrxBarcode2DView(band);
        customer->SetName(QStringLiteral("CustomerPDF417"));
        customer->SetBounds(560, 0, 0, 0);
        customer->SetShowText(false);
        customer->SetDataSet(dataSet);
        customer->SetDataField(QStringLiteral("customer"));
        auto* qr = new TfrxBarcode2DView(band);
        qr->SetName(QStringLiteral("CustomerQR"));
        qr->SetBarType(TfrxBarcode2DType::bcCodeQR);
        qr->SetBounds(660, 0, 0, 0);
        qr->SetShowText(false);
        qr->SetDataSet(dataSet);
        qr->SetDataField(QStringLiteral("customer"));
    } else {
        const struct {
            const char* name;
            const char* field;
            double left;
        } texts[] = {{"Extra_id", "id", 480}, {"Extra_customer", "customer", 560}, {"Extra_qr", "customer", 660}};
        for (const auto& t : texts) {
            auto* text = new TfrxMemoView(band);
            text->SetName(QLatin1String(t.name));
            text->SetBounds(t.left, 0, 80, 38);
            text->SetText(QStringLiteral("[orders.\"%1\"]").arg(QLatin1String(t.field)));
        }
    }
    if (!report.PrepareReport())
        return 0;
    auto filter = TfrxPDFExport::CreateNoRegister();
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    filter->FileName = pdf;
    if (!report.PreviewPages()->Export(filter.get()))
        return 0;
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_BarcodeOrdersPdf(benchmark::State& state)
{
    bench::StartReportModules();
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString database = bench::OrdersFile(folder, rows, "db");
    double withBarcodes = 0, withTexts = 0;
    for (auto _ : state) {
        withTexts = BuildAndExport(database, QDir(folder).filePath(QStringLiteral("orders_texts.pdf")), false);
        withBarcodes = BuildAndExport(database, QDir(folder).filePath(QStringLiteral("orders_barcodes.pdf")), true);
        if (withTexts <= 0 || withBarcodes <= 0) {
            state.SkipWithError("a build or an export failed");
            return;
        }
        state.SetIterationTime(withBarcodes);
    }
    state.counters["barcodes_ms"] = withBarcodes * 1000;
    state.counters["texts_ms"] = withTexts * 1000;
    state.counters["x_texts"] = withBarcodes / withTexts;
}
BENCHMARK(BM_BarcodeOrdersPdf)->Arg(10000)->ArgName("rows")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
