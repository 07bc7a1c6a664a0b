// One picture that a picture object in a master-data band names by its file,
// over many records, in both engines, each case in a child process that
// reports its own peak. Only the build is timed: it loads the file for every
// record, and the prepared pages keep each printed copy.
//   noise: a 224 × 224 PNG of noise (about 151 KB, which no compressor
//          shrinks, as a photograph), over 1,000 to 100,000 records;
//   alpha: a 4,000 × 3,000 RGBA PNG of ramps, over 100 and 1,000 records;
//   dot:   a 1 × 1 PNG, the same band's cost without the picture's, over
//          each of these counts.
// Counters: the child's peak, the seconds of building, the pages and the
// bytes the prepared pages hold (the second engine's page streams, the
// first engine's picture entries).
#include "orders_report.h"
#include "child_process.h"
#include "timing.h"
#include "zz_picture_band.h"

#include "platform/graphics/raster_images.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/engine/preview_pages.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// What the parent hands to a child: "engine;picture;records;folder;result file".
const char* const kChildVariable = "KELVORA_PICTURE_BAND_BENCH_CHILD";

bool WritePicture(const QString& path, const QString& which)
{
    if (which == u"noise") {
        QImage image(224, 224, QImage::Format_RGB888);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y)
            for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
                image.scanLine(y)[x] = uchar(random.bounded(256));
        return image.save(path, "PNG", 0);
    }
    if (which == u"alpha") {
        QImage image(4000, 3000, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(x * 255 / image.width(), y * 255 / image.height(), 128,
                                (x / 500 + y / 500) % 2 ? 255 : 96);
        }
        return image.save(path, "PNG", 0);
    }
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(128, 128, 128));
    return dot.save(path, "PNG");
}

// The second engine: a master-data band 50 mm high with a picture 60 × 45 mm.
void RunZz(int records, const QString& picture, double& seconds, int& pages, qint64& bytes)
{
    using namespace zivurozuzidev;
    RMCoreStartup();
    platform::TComponent window(nullptr);
    auto* dataset = new TRMUserDataset(&window);
    dataset->SetName(QStringLiteral("Records"));
    dataset->SetAliasName(QStringLiteral("records"));
    dataset->OnCheckEOF = [records](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= records; };
    TRMReport* report = bench::ZzPictureBandReport(window, QStringLiteral("records"), picture,
                                                   TRMPictureSource::rmpsFileName);
    seconds = bench::Seconds([&] { report->PrepareReport(); });
    pages = report->EndPages()->Count();
    for (int i = 0; i < pages; ++i)
        bytes += report->EndPages()->Pages(i)->EndPageStream().Size();
}

// The first engine: the same band and picture.
void RunFrx(int records, const QString& picture, double& seconds, int& pages, qint64& bytes)
{
    using namespace vizadivive;
    bench::StartReportModules();
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    auto* data = new TfrxUserDataSet(&report);
    data->SetName(QStringLiteral("Rows"));
    data->SetUserName(QStringLiteral("R"));
    data->SetRangeEnd(reCount);
    data->SetRangeEndCount(records);
    report.DataSets().Add(data);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    master->SetBounds(0, 20, 700, 190);
    master->SetDataSet(data);
    auto* view = new TfrxPictureView(master);
    view->SetName(QStringLiteral("Picture1"));
    view->SetBounds(10, 5, 227, 170);
    view->SetFileLink(picture);
    seconds = bench::Seconds([&] { report.PrepareReport(); });
    auto* prepared = dynamic_cast<TfrxPreviewPages*>(report.PreviewPages());
    pages = report.PreviewPages()->Count();
    if (prepared != nullptr)
        for (int i = 1; i <= prepared->PictureCache().Count(); ++i) {
            platform::TPngImage png;
            prepared->PictureCache().GetPicture(&png, i);
            bytes += png.Pixels().Data().size();
        }
}

void RunChild(const QStringList& args)
{
    const QDir folder(args.value(3));
    const QString picture = folder.filePath(args.value(1) + QStringLiteral(".png"));
    const int records = args.value(2).toInt();
    double seconds = 0;
    int pages = 0;
    qint64 bytes = 0;
    if (args.value(0) == u"zz")
        RunZz(records, picture, seconds, pages, bytes);
    else
        RunFrx(records, picture, seconds, pages, bytes);
    QFile result(args.value(4));
    if (result.open(QIODevice::WriteOnly))
        result.write(QStringLiteral("%1;%2;%3").arg(seconds).arg(pages).arg(bytes).toUtf8());
}

void BM_PictureBand(benchmark::State& state, const char* engine, const char* which)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString name = QLatin1String(which);
    if (!WritePicture(dir.filePath(name + QStringLiteral(".png")), name)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    const QString resultFile = dir.filePath(QStringLiteral("result"));
    const auto run = bench::RunChildFigures(state, kChildVariable,
                                            {QLatin1String(engine), name, QString::number(state.range(0)), dir.path(), resultFile},
                                            "BM_PictureBandChild", resultFile);
    if (!run)
        return;
    const QList<QByteArray>& figures = *run;
    state.counters["build_s"] = figures.value(0).toDouble();
    state.counters["pages"] = figures.value(1).toDouble();
    state.counters["prepared_MiB"] = figures.value(2).toDouble() / 1048576.0;
}
// Noise and dots over 1,000, 10,000 and 100,000 records, the RGBA picture
// and dots over 100 and 1,000.
void ManyRecords(benchmark::internal::Benchmark* b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);
}
void SomeRecords(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1'000)->Unit(benchmark::kSecond)->Iterations(1);
}
BENCHMARK_CAPTURE(BM_PictureBand, zz_noise, "zz", "noise")->Apply(ManyRecords);
BENCHMARK_CAPTURE(BM_PictureBand, zz_dot, "zz", "dot")->Apply(ManyRecords);
BENCHMARK_CAPTURE(BM_PictureBand, zz_alpha, "zz", "alpha")->Apply(SomeRecords);
BENCHMARK_CAPTURE(BM_PictureBand, frx_noise, "frx", "noise")->Apply(ManyRecords);
BENCHMARK_CAPTURE(BM_PictureBand, frx_dot, "frx", "dot")->Apply(ManyRecords);
BENCHMARK_CAPTURE(BM_PictureBand, frx_alpha, "frx", "alpha")->Apply(SomeRecords);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_PictureBandChild", RunChild);

} // namespace
