// JPEG files that are cheap to store and costly to decode, in both engines,
// each case in a child process that reports its own peak:
//   zz:  the second engine's template holding the picture itself (a picture
//        object in a master-data band over one record), opened from its
//        file, built, and its first page drawn at 100 % as the preview
//        draws it;
//   frx: the first engine's template whose picture object names the file,
//        opened, built (which loads the file) and its first page drawn.
// Pictures:
//   scans500:  11,585 px square, grey, progressive, 500 scans of end-of-band
//              runs (96 KB);
//   scans2000: the same with 2,000 scans (379 KB);
//   cmyk:      11,585 px square in four components, progressive, one
//              all-zero scan (1.05 MB);
//   colour:    the same in three components (787 KB);
//   scans:     8,192 px square, grey, 200 scans of end-of-band runs (20 KB):
//              coefficients within the bound, their work past it;
//   arith:     10,000 px square, grey, a DC and 84 AC scans, arithmetic-coded
//              (1 KB): 133 Mi blocks walked, refused before any;
//   huffman:   the same Huffman-coded (203 KB);
//   edge:      2,048 px square, grey, a DC and 110 AC scans of end-of-band
//              runs: about as much work as a small file may take, the slowest
//              small file accepted;
//   floor:     12,288 × 8,192, grey, progressive, one all-zero scan
//              (400 KB with comments): as many coefficients as any file may
//              hold;
//   photo:     an ordinary progressive photograph of 24 megapixels;
//   photo48:   one of 48 megapixels.
// Counters: the child's peak, the seconds of opening, building and drawing,
// the JPEG decodes made in all, and whether the picture was refused (what
// the user was told).
#include "child_process.h"
#include "grainy_photo.h"
#include "hostile_jpeg.h"
#include "orders_report.h"
#include "timing.h"
#include "zz_picture_band.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// What the parent hands to a child: "engine;picture;folder;result file".
const char* const kChildVariable = "KELVORA_HOSTILE_JPEG_BENCH_CHILD";

QByteArray MakePicture(const QString& which)
{
    if (which == u"scans500")
        return testsupport::ManyScansJpeg(11585, 11585, 500, false);
    if (which == u"scans2000")
        return testsupport::ManyScansJpeg(11585, 11585, 2000, false);
    if (which == u"cmyk")
        return testsupport::ZeroProgressiveJpeg(11585, 11585, 4);
    if (which == u"colour")
        return testsupport::ZeroProgressiveJpeg(11585, 11585, 3);
    if (which == u"scans")
        return testsupport::ManyScansJpeg(8192, 8192, 200, false);
    if (which == u"arith")
        return testsupport::ArithmeticScansJpeg(10000, 10000, 84);
    if (which == u"huffman")
        return testsupport::ManyScansJpeg(10000, 10000, 84, true);
    if (which == u"edge")
        return testsupport::ManyScansJpeg(2048, 2048, 110, true);
    if (which == u"floor")
        return testsupport::ZeroProgressiveJpeg(12288, 8192, 1, 400'000);
    platform::TJPEGImage jpeg;
    jpeg.SetProgressiveEncoding(true);
    jpeg.SetImage(which == u"photo48" ? testsupport::GrainyPhoto(8000, 6000) : testsupport::GrainyPhoto(6000, 4000));
    return jpeg.SaveToBytes();
}

struct TFigures {
    double OpenSeconds = 0;
    double BuildSeconds = 0;
    double DrawSeconds = 0;
    qint64 Decodes = 0;
    bool Refused = false;
};

// The second engine: the picture in a box of 60 × 45 mm, saved and opened
// again.
TFigures RunZz(const QDir& folder, const QByteArray& file)
{
    using namespace zivurozuzidev;
    RMCoreStartup();
    TFigures figures;
    const QString path = folder.filePath(QStringLiteral("picture.rls"));
    platform::TComponent window(nullptr);
    auto* dataset = new TRMUserDataset(&window);
    dataset->SetName(QStringLiteral("Records"));
    dataset->SetAliasName(QStringLiteral("records"));
    dataset->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= 1; };
    {
        TRMReport* made =
            bench::ZzPictureBandReport(window, QStringLiteral("records"), QString(), TRMPictureSource::rmpsPicture);
        auto* view = static_cast<TRMPictureView*>(made->FindObject(QStringLiteral("Picture1")));
        view->Picture()->SetGraphic(testsupport::UncheckedJpeg(file));
        made->SaveToFile(path);
        delete made;
    }
    auto* report = new TRMReport(&window);
    report->SetShowProgress(false);
    report->SetShowLoadMessages(false);
    figures.OpenSeconds = bench::Seconds([&] { report->LoadFromFile(path); });
    figures.Refused = !report->LoadErrors().isEmpty();
    figures.BuildSeconds = bench::Seconds([&] { report->PrepareReport(); });
    figures.DrawSeconds = bench::Seconds([&] {
        if (report->EndPages()->Count() == 0)
            return;
        platform::TBitmap screen;
        screen.SetSize(794, 1123);
        report->EndPages()->Pages(0)->Draw(report, screen.Canvas(), platform::TRect{0, 0, 794, 1123});
    });
    return figures;
}

// The first engine: a report title whose picture object names the file.
TFigures RunFrx(const QDir& folder)
{
    using namespace vizadivive;
    bench::StartReportModules();
    TFigures figures;
    const QString path = folder.filePath(QStringLiteral("picture.fr3"));
    {
        TfrxReport made(nullptr);
        auto* page = new TfrxReportPage(&made);
        page->SetName(QStringLiteral("Page1"));
        auto* title = new TfrxReportTitle(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 20, 700, 300);
        auto* view = new TfrxPictureView(title);
        view->SetName(QStringLiteral("Picture1"));
        view->SetBounds(10, 30, 250, 250);
        view->SetFileLink(folder.filePath(QStringLiteral("picture.jpg")));
        made.SaveToFile(path);
    }
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    figures.OpenSeconds = bench::Seconds([&] { report.LoadFromFile(path); });
    figures.BuildSeconds = bench::Seconds([&] { report.PrepareReport(); });
    figures.Refused = !report.Errors().isEmpty();
    figures.DrawSeconds = bench::Seconds([&] {
        if (report.PreviewPages()->Count() == 0)
            return;
        platform::TBitmap screen;
        screen.SetSize(794, 1123);
        report.PreviewPages()->DrawPage(0, screen.Canvas(), 1, 1, 0, 0);
    });
    return figures;
}

void RunChild(const QStringList& args)
{
    const QDir folder(args.value(2));
    QFile picture(folder.filePath(QStringLiteral("picture.jpg")));
    if (!picture.open(QIODevice::ReadOnly))
        return;
    const qint64 before = platform::JpegDecodesMade();
    TFigures figures = args.value(0) == u"zz" ? RunZz(folder, picture.readAll()) : RunFrx(folder);
    figures.Decodes = platform::JpegDecodesMade() - before;
    bench::WriteChildFigures(args.value(3), {figures.OpenSeconds, figures.BuildSeconds, figures.DrawSeconds,
                                             figures.Refused ? 1.0 : 0.0, double(figures.Decodes)});
}

void BM_HostileJpeg(benchmark::State& state, const char* engine, const char* which)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QByteArray picture = MakePicture(QLatin1String(which));
    QFile file(dir.filePath(QStringLiteral("picture.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    file.close();
    const QString resultFile = dir.filePath(QStringLiteral("result"));
    const auto run = bench::RunChildFigures(state, kChildVariable,
                                            {QLatin1String(engine), QLatin1String(which), dir.path(), resultFile},
                                            "BM_HostileJpegChild", resultFile);
    if (!run)
        return;
    const QList<QByteArray>& figures = *run;
    state.counters["file_KiB"] = double(picture.size()) / 1024.0;
    state.counters["open_s"] = figures.value(0).toDouble();
    state.counters["build_s"] = figures.value(1).toDouble();
    state.counters["draw_s"] = figures.value(2).toDouble();
    state.counters["refused"] = figures.value(3).toDouble();
    state.counters["decodes"] = figures.value(4).toDouble();
}
#define HOSTILE_JPEG(which)                                                                                            \
    BENCHMARK_CAPTURE(BM_HostileJpeg, zz_##which, "zz", #which)->Unit(benchmark::kSecond)->Iterations(1);              \
    BENCHMARK_CAPTURE(BM_HostileJpeg, frx_##which, "frx", #which)->Unit(benchmark::kSecond)->Iterations(1)
HOSTILE_JPEG(scans500);
HOSTILE_JPEG(scans2000);
HOSTILE_JPEG(cmyk);
HOSTILE_JPEG(colour);
HOSTILE_JPEG(scans);
HOSTILE_JPEG(arith);
HOSTILE_JPEG(huffman);
HOSTILE_JPEG(edge);
HOSTILE_JPEG(floor);
HOSTILE_JPEG(photo);
HOSTILE_JPEG(photo48);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_HostileJpegChild", RunChild);

} // namespace
