#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"

#include "band_report_fixture.h"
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

// Pixels of the picture's red in an image, allowing for JPEG's losses.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 70 && c.blue() < 70;
        }
    return n;
}

TEST(PictureObjectExports, AStoredPictureShowsInThePageAndHtmlExports)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    const struct {
        const char* file;
        QImage image;
        const char* format;
    } kinds[] = {
        {"palette.png", red.convertToFormat(QImage::Format_Indexed8), "PNG"},
        {"photo.jpg", red, "JPEG"},
    };
    // Each 20 × 15 mm box is about 75 × 56 pixels at 96 pixels per inch.
    constexpr int kBoxPixels = 3500;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        QTemporaryDir dir;
        const QString source = dir.filePath(QString::fromLatin1(kind.file));
        ASSERT_TRUE(kind.image.save(source, kind.format));
        zztest::TBandReport paper(794, 400);
        TRMBand* title = paper.Band(TRMBandType::rmbtReportTitle, QStringLiteral("Title"), 0, 30000);
        auto* view = static_cast<TRMPictureView*>(paper.page->AddObject(std::make_unique<TRMPictureView>()));
        view->SetName(QStringLiteral("Picture1"));
        view->SetnmLeft(20000);
        view->SetnmTop(5000);
        view->SetnmWidth(20000);
        view->SetnmHeight(15000);
        view->Picture()->LoadFromFile(source);
        paper.Build([&] { paper.page->ShowBand(title); });

        const struct {
            const char* what;
            std::function<std::unique_ptr<TRMExportFilter>()> make;
            const char* target;
            const char* picture;
        } exports[] = {
            {"BMP", [] { return std::make_unique<TRMBMPExport>(nullptr); }, "page.bmp", "page0001.bmp"},
            {"JPEG", [] { return std::make_unique<TRMJPEGExport>(nullptr); }, "page.jpg", "page0001.jpg"},
            {"HTML",
             [] {
                 auto html = std::make_unique<TRMHTMExport>(nullptr);
                 html->SetExportImageFormat(TRMEFImageFormat::ifBMP);
                 return html;
             },
             "page.htm", "page_I0001.bmp"},
            {"PDF", [] { return std::make_unique<TRMllPDFExport>(nullptr); }, "page.pdf", "pdf-1.png"},
        };
        for (const auto& e : exports) {
            SCOPED_TRACE(e.what);
            QTemporaryDir out;
            const std::unique_ptr<TRMExportFilter> filter = e.make();
            filter->SetShowDialog(false);
            paper.report->ExportTo(filter.get(), out.filePath(QString::fromLatin1(e.target)));
            if (QString::fromLatin1(e.target).endsWith(QStringLiteral(".pdf"))) {
                int exitCode = -1;
                testsupport::RunTool(QStringLiteral("pdftoppm"),
                                     {"-r", "96", "-png", out.filePath(QStringLiteral("page.pdf")), out.filePath(QStringLiteral("pdf"))},
                                     &exitCode);
                ASSERT_EQ(exitCode, 0);
            }
            const QImage exported(out.filePath(QString::fromLatin1(e.picture)));
            ASSERT_FALSE(exported.isNull()) << QDir(out.path()).entryList(QDir::Files).join(u' ').toStdString();
            EXPECT_GT(RedPixels(exported), kBoxPixels);
        }
    }
}

} // namespace
