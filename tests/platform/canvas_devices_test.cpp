// Canvases over devices without pixels: a painter on a page image (printer
// kind) and a PDF writer, checked by the PDF tools.
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace platform;

namespace {

TEST(CanvasDevices, APainterDeviceGetsShapesAndText)
{
    QImage page(120, 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        canvas.Brush()->SetColor(clYellow);
        canvas.Rectangle(10, 10, 50, 40);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        canvas.Font()->SetHeight(-14);
        canvas.TextOut(60, 10, QStringLiteral("Text"));
        EXPECT_EQ(canvas.Pixel(0, 0), clNone) << "no pixels to read on this device";
    }
    EXPECT_EQ(page.pixel(10, 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(page.pixel(30, 25) & 0xFFFFFF, 0xFFFF00u);
    bool ink = false;
    for (int y = 10; y < 30; ++y)
        for (int x = 60; x < 110; ++x)
            ink = ink || (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(ink);
}

TEST(CanvasDevices, PdfOutputKeepsTextAsTextAndPassesTheChecker)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("canvas.pdf"));
    {
        QPdfWriter writer(file);
        writer.setResolution(600);
        QPainter painter(&writer);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        canvas.SetDpi(600, 600);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetSize(12);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        canvas.TextOut(600, 600, QStringLiteral("Kelvora canvas"));
        canvas.Font()->SetName(QStringLiteral("宋体"));
        canvas.TextOut(600, 900, QStringLiteral("报表"));
        canvas.Pen()->SetStyle(TPenStyle::psDash);
        canvas.MoveTo(600, 1200);
        canvas.LineTo(3000, 1200);
        canvas.Brush()->SetStyle(TBrushStyle::bsDiagCross);
        canvas.Rectangle(600, 1300, 2000, 2000);
    }
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Kelvora canvas"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("报表"))) << out.toStdString();
}

} // namespace
