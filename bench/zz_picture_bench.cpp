// Pictures in the second engine's prepared pages, each case in a child
// process that reports its own peak: the report is built, every page drawn
// at 100 % as the preview draws it (and let go again, as the preview lets
// go of a page it no longer shows), then exported as PDF.
//   band:      a 4,000 × 3,000 photograph (PNG) that a picture object in a
//              master-data band names, over 20 records;
//   named:     an 11,500 × 11,500 PNG that the picture object names, one
//              record;
//   catalogue: 1,000 records, each with a different photograph of a million
//              pixels (JPEG, about 150 KB) in a blob field of an SQLite table.
//   unstretched: a 1-bit PNG of 11,585 × 11,585 pixels (about 16 KB) in the
//              picture object itself, drawn at its own size (not stretched),
//              one record; also exported as a spreadsheet with its pictures
//              at high quality.
// The band, the named and the unstretched picture are exported as EMF and
// WMF too, and the photograph is then put into the picture object and the
// template saved.
// Counters: the child's peak and its peak when the preview had drawn every
// page, the prepared pages' bytes, the sizes of the PDF, the metafiles and
// the template saved, and the seconds of building, drawing and exporting.
#include "child_process.h"
#include "grainy_photo.h"
#include "orders_report.h"
#include "photo_png.h"
#include "timing.h"
#include "zz_picture_band.h"

#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zivurozuzidev;

// What the parent hands to a child: "case;folder;result file".
const char* const kChildVariable = "KELVORA_ZZ_PICTURE_BENCH_CHILD";

constexpr int kBandRecords = 20;
constexpr int kNamedRecords = 1;
constexpr int kCatalogueRecords = 1000;

// A JPEG of a million pixels of fine detail, about 150 KB at quality 75.
QByteArray CataloguePhoto()
{
    platform::TJPEGImage jpeg;
    jpeg.SetCompressionQuality(75);
    jpeg.SetImage(testsupport::GrainyPhoto(1155, 866));
    return jpeg.SaveToBytes();
}

// The photographs of the catalogue: one picture, made different for each
// record by a comment after its start marker.
void WriteCatalogue(const QString& path)
{
    const QByteArray photo = CataloguePhoto();
    platform::TSQLiteConnection connection;
    connection.SetDatabase(path);
    connection.ExecSQL(QStringLiteral("create table photos (id integer, photo blob)"));
    connection.StartTransaction();
    for (int i = 0; i < kCatalogueRecords; ++i) {
        const QByteArray text = "photograph " + QByteArray::number(i);
        QByteArray comment("\xFF\xFE", 2);
        comment += char((text.size() + 2) >> 8);
        comment += char((text.size() + 2) & 0xFF);
        comment += text;
        const QByteArray bytes = photo.left(2) + comment + photo.mid(2);
        connection.ExecSQL(QStringLiteral("insert into photos values (?, ?)"), {qint64(i), bytes});
    }
    connection.Commit();
}

// A 1-bit picture of 11,585 pixels square, a grid of lines on white with the
// white transparent, as a PNG file of a few kilobytes.
bool WriteLargeOneBitPng(const QString& path)
{
    QImage image(11585, 11585, QImage::Format_Mono);
    image.setColorTable({qRgba(255, 255, 255, 0), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = y % 97 == 0 ? 0 : 48; x < image.width(); x += y % 97 == 0 ? 1 : 97)
            image.setPixel(x, y, 1);
    return image.save(path, "PNG");
}

// The child: builds, draws every page, exports, and writes its figures.
void RunChild(const QStringList& args)
{
    RMCoreStartup();
    const QDir folder(args.value(1));
    platform::TComponent window(nullptr);
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    TRMReport* report = nullptr;
    const bool catalogue = args.value(0) == u"catalogue";
    const bool unstretched = args.value(0) == u"unstretched";
    if (!catalogue) {
        const int records = args.value(0) == u"band" ? kBandRecords : kNamedRecords;
        auto* dataset = new TRMUserDataset(&window);
        dataset->SetName(QStringLiteral("Records"));
        dataset->SetAliasName(QStringLiteral("records"));
        dataset->OnCheckEOF = [records](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= records; };
        report = bench::ZzPictureBandReport(window, QStringLiteral("records"),
                               unstretched ? QString() : folder.filePath(QStringLiteral("photo.png")),
                               unstretched ? TRMPictureSource::rmpsPicture : TRMPictureSource::rmpsFileName);
        if (unstretched) {
            auto* view = static_cast<TRMPictureView*>(report->FindObject(QStringLiteral("Picture1")));
            view->SetPictureStretched(false);
            view->Picture()->LoadFromFile(folder.filePath(QStringLiteral("photo.png")));
        }
    } else {
        connection.SetDatabase(folder.filePath(QStringLiteral("catalogue.db")));
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select id, photo from photos order by id"));
        auto* photos = new TRMDBDataSet(&window);
        photos->SetName(QStringLiteral("Photos"));
        photos->SetAliasName(QStringLiteral("photos"));
        photos->SetDataSet(query.get());
        report = bench::ZzPictureBandReport(window, QStringLiteral("photos"), QStringLiteral("[photos.\"photo\"]"),
                               TRMPictureSource::rmpsPicture);
    }
    double buildSeconds = 0, drawSeconds = 0, exportSeconds = 0;
    qint64 preparedBytes = 0;
    int pages = 0;
    buildSeconds = bench::Seconds([&] { report->PrepareReport(); });
    TRMEndPages& prepared = *report->EndPages();
    pages = prepared.Count();
    for (int i = 0; i < pages; ++i)
        preparedBytes += prepared.Pages(i)->EndPageStream().Size();
    drawSeconds = bench::Seconds([&] {
        platform::TBitmap screen;
        screen.SetSize(794, 1123);
        for (int i = 0; i < pages; ++i) {
            prepared.Pages(i)->Draw(report, screen.Canvas(), platform::TRect{0, 0, 794, 1123});
            prepared.Pages(i)->RemoveCachePage();
        }
    });
    const long previewPeakKiB = bench::StatusKiB("VmHWM");
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    exportSeconds = bench::Seconds([&] {
        TRMllPDFExport filter(nullptr);
        filter.SetShowDialog(false);
        report->ExportTo(&filter, pdf);
    });
    // The metafiles of every page, and the template that holds the
    // photograph itself.
    qint64 emfBytes = 0, wmfBytes = 0, templateBytes = 0;
    double metafileSeconds = 0, spreadsheetSeconds = 0;
    if (!catalogue) {
        TRMEMFExport emf(nullptr);
        TRMWMFExport wmf(nullptr);
        const std::pair<TRMExportFilter*, QString> filters[] = {{&emf, QStringLiteral("out.emf")},
                                                                {&wmf, QStringLiteral("out.wmf")}};
        metafileSeconds = bench::Seconds([&] {
            for (const auto& [filter, file] : filters) {
                filter->SetShowDialog(false);
                report->ExportTo(filter, folder.filePath(file));
            }
        });
        if (unstretched) {
            spreadsheetSeconds = bench::Seconds([&] {
                TRMXLSExport xls(nullptr);
                xls.SetShowDialog(false);
                xls.SetExportHighQualityPicture(true);
                xls.SetShowAfterExport(false);
                report->ExportTo(&xls, folder.filePath(QStringLiteral("out.xls")));
            });
        }
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("out*.emf")}, QDir::Files))
            emfBytes += file.size();
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("out*.wmf")}, QDir::Files))
            wmfBytes += file.size();
        auto* view = static_cast<TRMPictureView*>(report->FindObject(QStringLiteral("Picture1")));
        view->Picture()->LoadFromFile(folder.filePath(QStringLiteral("photo.png")));
        const QString saved = folder.filePath(QStringLiteral("saved.rls"));
        report->SaveToFile(saved);
        templateBytes = QFileInfo(saved).size();
    }
    QFile result(args.value(2));
    if (result.open(QIODevice::WriteOnly))
        result.write(QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;%12")
                         .arg(pages)
                         .arg(preparedBytes)
                         .arg(QFileInfo(pdf).size())
                         .arg(buildSeconds)
                         .arg(drawSeconds)
                         .arg(exportSeconds)
                         .arg(double(previewPeakKiB) / 1024.0)
                         .arg(emfBytes)
                         .arg(wmfBytes)
                         .arg(templateBytes)
                         .arg(metafileSeconds)
                         .arg(spreadsheetSeconds)
                         .toUtf8());
}

void BM_ZzPictures(benchmark::State& state, const char* which)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    if (QLatin1String(which) != QLatin1String("catalogue")) {
        const bool band = QLatin1String(which) == QLatin1String("band");
        const QString photo = dir.filePath(QStringLiteral("photo.png"));
        if (QLatin1String(which) == QLatin1String("unstretched") ? !WriteLargeOneBitPng(photo)
                                                                  : !testsupport::WritePhotoPng(photo, band ? 4000 : 11500,
                                                                                                band ? 3000 : 11500)) {
            state.SkipWithError("the photograph could not be written");
            return;
        }
    } else {
        WriteCatalogue(dir.filePath(QStringLiteral("catalogue.db")));
    }
    const QString resultFile = dir.filePath(QStringLiteral("result"));
    const auto run = bench::RunChildFigures(state, kChildVariable,
                                            {QLatin1String(which), dir.path(), resultFile},
                                            "BM_ZzPicturesChild", resultFile);
    if (!run)
        return;
    const QList<QByteArray>& figures = *run;
    state.counters["pages"] = figures.value(0).toDouble();
    state.counters["prepared_MiB"] = figures.value(1).toDouble() / 1048576.0;
    state.counters["pdf_MiB"] = figures.value(2).toDouble() / 1048576.0;
    state.counters["build_s"] = figures.value(3).toDouble();
    state.counters["draw_s"] = figures.value(4).toDouble();
    state.counters["export_s"] = figures.value(5).toDouble();
    state.counters["preview_peak_MiB"] = figures.value(6).toDouble();
    if (QLatin1String(which) != QLatin1String("catalogue")) {
        state.counters["emf_MiB"] = figures.value(7).toDouble() / 1048576.0;
        state.counters["wmf_MiB"] = figures.value(8).toDouble() / 1048576.0;
        state.counters["template_MiB"] = figures.value(9).toDouble() / 1048576.0;
        state.counters["metafiles_s"] = figures.value(10).toDouble();
    }
    if (QLatin1String(which) == QLatin1String("unstretched"))
        state.counters["xls_s"] = figures.value(11).toDouble();
}
BENCHMARK_CAPTURE(BM_ZzPictures, band, "band")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZzPictures, named, "named")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZzPictures, catalogue, "catalogue")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZzPictures, unstretched, "unstretched")->Unit(benchmark::kSecond)->Iterations(1);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzPicturesChild", RunChild);

} // namespace
