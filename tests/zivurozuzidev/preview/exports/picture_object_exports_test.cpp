#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"

#include "zz_picture_report.h"
#include "test_support.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A picture the user loaded into a picture object, built into a report and
// exported: every export that draws the page or the object shows it.
namespace {

using namespace zivurozuzidev;

// Each box is about 75 × 56 pixels: most of it shows the picture's red.
constexpr int kBoxPixels = 3500;

TEST(PictureObjectExports, AStoredPictureShowsInThePageAndHtmlExports)
{
    QTemporaryDir dir;
    zztest::TBandReport paper(800, 200);
    TRMBand* title = zztest::PutRedPictures(paper, dir.path());
    paper.Build([&] { paper.page->ShowBand(title); });

    // Each export with the picture file it writes for the first page (page
    // pictures) or for the object of each kind (HTML).
    const struct {
        const char* what;
        std::function<std::unique_ptr<TRMExportFilter>()> make;
        const char* target;
        const char* picture;
    } exports[] = {
        {"BMP", [] { return std::make_unique<TRMBMPExport>(nullptr); }, "page.bmp", "page0001.bmp"},
        {"JPEG", [] { return std::make_unique<TRMJPEGExport>(nullptr); }, "page.jpg", "page0001.jpg"},
        {"PDF", [] { return std::make_unique<TRMllPDFExport>(nullptr); }, "page.pdf", "pdf-1.png"},
        {"HTML",
         [] {
             auto html = std::make_unique<TRMHTMExport>(nullptr);
             html->SetExportImageFormat(TRMEFImageFormat::ifBMP);
             return html;
         },
         "page.htm", "page_I%1.bmp"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        QTemporaryDir out;
        const std::unique_ptr<TRMExportFilter> filter = e.make();
        filter->SetShowDialog(false);
        paper.report->ExportTo(filter.get(), out.filePath(QString::fromLatin1(e.target)));
        const QString listing = QDir(out.path()).entryList(QDir::Files).join(u' ');
        if (QString::fromLatin1(e.target).endsWith(QStringLiteral(".pdf"))) {
            int exitCode = -1;
            testsupport::RunTool(QStringLiteral("pdftoppm"),
                                 {"-r", "96", "-png", out.filePath(QStringLiteral("page.pdf")), out.filePath(QStringLiteral("pdf"))},
                                 &exitCode);
            ASSERT_EQ(exitCode, 0);
        }
        const QString picture = QString::fromLatin1(e.picture);
        for (int i = 0; i < zztest::kPictureCount; ++i) {
            SCOPED_TRACE(zztest::kPictureKinds[i].file);
            const bool perObject = picture.contains(QStringLiteral("%1"));
            const QImage exported(out.filePath(perObject ? picture.arg(i + 1, 4, 10, QLatin1Char('0')) : picture));
            ASSERT_FALSE(exported.isNull()) << listing.toStdString();
            EXPECT_GT(zztest::RedPixels(exported, perObject ? exported.rect() : zztest::PictureArea(i)), kBoxPixels);
        }
    }
}

} // namespace
