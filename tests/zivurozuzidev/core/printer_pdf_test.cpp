/*
 * Prints two pages on different papers into one PDF and judges the file by what outside tools
 * report about it. The test installs a printer system of its own, drives TRMPrinter from BeginDoc
 * to EndDoc and changes the paper between the pages. DrawPage puts the same figures on both pages,
 * so one set of sample points serves both. RunTool then runs qpdf, pdfinfo, pdftotext and pdftoppm
 * on the finished file, so these programs must be installed.
 */
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/engine/printers.h"

#include "child_peak.h"
#include "golden_image.h"
#include "printer_system_fake.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Pages printed to a PDF file through the system's own job code, checked by
// the PDF tools: structure, page sizes, text, and the pixels of each page.
namespace {

using namespace zivurozuzidev;

struct Tool {
    int exitCode;
    QString out;
};

// Gives exit code -1 and no text when the wait for the program fails, so a caller that checks the
// code or looks for a text fails too. Error output follows normal output, which puts a tool's
// complaint into the failure message.
Tool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!testsupport::WaitForExit(process, 60))
        return {-1, {}};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

void DrawPage(platform::TCanvas& canvas, const QString& caption)
{
    canvas.Brush()->SetColor(platform::clRed);
    canvas.Pen()->SetColor(platform::clBlack);
    canvas.Rectangle(20, 20, 140, 80);
    canvas.Brush()->SetColor(platform::clBlue);
    // The box is centred on (210, 60), the point the test samples for blue.
    canvas.Ellipse(160, 20, 260, 100);
    canvas.Brush()->SetColor(platform::clLime);
    canvas.FillRect(platform::TRect{20, 100, 140, 140});
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetSize(14);
    canvas.Font()->SetColor(platform::clBlack);
    canvas.TextOut(20, 160, caption);
}

TEST(PrinterPdf, PagesOfTheirOwnSizeReachThePdfWithColoursAndText)
{
    testsupport::FileWritingPrinterSystem system;
    system.destinations = {"Office"};
    platform::PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}};
    caps.dpiX = caps.dpiY = 96;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    system.capabilities["Office"] = caps;
    system.margins = QMarginsF(0, 0, 0, 0);
    // The system is passed by address and must outlive the printer; the inner block ends the
    // printer before the system is taken away again.
    RMSetPrinterSystem(&system);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    {
        TRMPrinter printer(RMPrinters());
        // Indexes 0 and 1 are the pseudo entries, so the only destination is 2.
        printer.SetPrinterIndex(2);
        printer.SetFileName(file);
        printer.SetTitle(QStringLiteral("Kelvora"));
        printer.SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoPortrait, true);
        printer.BeginDoc();
        printer.NewPage();
        DrawPage(*printer.Canvas(), QStringLiteral("Page one A4"));
        printer.EndPage();
        // While printing, the paper changes through the device mode.
        platform::TDeviceMode mode;
        ASSERT_TRUE(printer.GetDevMode(mode));
        mode.dmPaperSize = RMCustomPaperSize;
        // Tenths of a millimetre: 200 mm is 567 points, or 756 pixels at 96 dpi, and 150 mm is 425
        // points, or 567 pixels.
        mode.dmPaperWidth = 2000;
        mode.dmPaperLength = 1500;
        printer.SetDevMode(mode);
        printer.NewPage();
        DrawPage(*printer.Canvas(), QStringLiteral("Page two custom"));
        ASSERT_TRUE(printer.EndDoc()) << printer.LastError().toStdString();
    }
    RMSetPrinterSystem(nullptr);

    const Tool check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const Tool info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("2"), file});
    EXPECT_TRUE(info.out.contains(QStringLiteral("Page    1 size:  595 x 842 pts (A4)"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Page    2 size:  567 x 425 pts"))) << info.out.toStdString();
    const Tool text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Page one A4"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Page two custom"))) << text.out.toStdString();

    // 96 dpi is also the resolution in the capabilities, so one image pixel is one canvas unit and
    // the coordinates of DrawPage hold in the image.
    const Tool render = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                                         QStringLiteral("-png"), file, dir.filePath("page")});
    ASSERT_EQ(render.exitCode, 0) << render.out.toStdString();
    const struct {
        const char* file;
        QSize size;
        const char* golden;
    } pages[] = {{"page-1.png", {794, 1123}, "zz_printer/pdf_a4"}, {"page-2.png", {756, 567}, "zz_printer/pdf_custom"}};
    for (const auto& p : pages) {
        // A page that was not rendered loads as a null image, and its size fails the next check
        // before a pixel is read.
        const QImage image = QImage(dir.filePath(QLatin1String(p.file))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), p.size) << p.file;
        // Red stays red: a swap of channels shows here before any golden.
        EXPECT_EQ(image.pixelColor(80, 50), QColor(255, 0, 0)) << p.file;
        EXPECT_EQ(image.pixelColor(210, 60), QColor(0, 0, 255)) << p.file;
        EXPECT_TRUE(testsupport::MatchesGolden(image, QLatin1String(p.golden), 8)) << p.file;
    }
}

} // namespace
