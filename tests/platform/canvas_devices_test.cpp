// Canvases over devices without pixels: a painter on a page image (printer

#include "child_peak.h"
// kind) and a PDF writer, checked by the PDF tools.
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace platform;

namespace {

// The page is declared outside the block, so it outlives the painter and is examined only once
// painting has ended.
TEST(CanvasDevices, APainterDeviceGetsShapesAndText)
{
    QImage page(120, 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        // The canvas is declared after the painter it draws through, so it is destroyed first and
        // never outlives it.
        QPainter painter(&page);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        canvas.Brush()->SetColor(clYellow);
        canvas.Rectangle(10, 10, 50, 40);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        canvas.Font()->SetHeight(-14);
        canvas.TextOut(60, 10, QStringLiteral("Text"));
        // The painter's target happens to be an image with pixels, yet the canvas answers clNone:
        // it knows just the painter.
        EXPECT_EQ(canvas.Pixel(0, 0), clNone) << "no pixels to read on this device";
    }
    // (10, 10) is the rectangle's corner, where the outline lies, and (30, 25) its centre, where
    // the brush shows. The mask drops the alpha byte that pixel() returns on top.
    EXPECT_EQ(page.pixel(10, 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(page.pixel(30, 25) & 0xFFFFFF, 0xFFFF00u);
    // One non-white pixel right of and below the text's origin is enough, so the check does not
    // depend on the font found. The rectangle ends at x = 50 and cannot supply that ink.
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
        // The block has to close before the tools run: the end of the PDF is written when painting
        // ends, and until then the file is incomplete.
        QPdfWriter writer(file);
        writer.setResolution(600);
        QPainter painter(&writer);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        // The same resolution as the writer's, so canvas units are its dots: 600 of them make an
        // inch, and 12 points are 12 * 600 / 72 = 100.
        canvas.SetDpi(600, 600);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetSize(12);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        canvas.TextOut(600, 600, QStringLiteral("Kelvora canvas"));
        canvas.Font()->SetName(QStringLiteral("宋体"));
        canvas.TextOut(600, 900, QStringLiteral("报表"));
        // The dashed line and the hatched rectangle are judged just by the file check below. How
        // they look is not tested here.
        canvas.Pen()->SetStyle(TPenStyle::psDash);
        canvas.MoveTo(600, 1200);
        canvas.LineTo(3000, 1200);
        canvas.Brush()->SetStyle(TBrushStyle::bsDiagCross);
        canvas.Rectangle(600, 1300, 2000, 2000);
    }
    QProcess check;
    // With --check, qpdf exits with 0 only if it found neither errors nor warnings.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    ASSERT_TRUE(testsupport::WaitForExit(check, 60));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess text;
    // The "-" sends the text to standard output. Finding the strings there shows they were written
    // as characters, Chinese ones included, not as outlines. The test uses contains() because the
    // tool adds its own white space.
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(testsupport::WaitForExit(text, 60));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Kelvora canvas"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("报表"))) << out.toStdString();
}

// Text on a painter device keeps to its box and to the canvas's clip: where
// the box leaves room, the page is the same as with no clip at all; where the
// text (its advance, its slant, its turn) reaches beyond, it is cut there.
TEST(CanvasDevices, PainterTextKeepsToItsBoxAndTheClip)
{
    struct TCase {
        const char* Name;
        QString Text;
        quint8 Style;
        // In tenths of a degree, counter-clockwise: 900 is a quarter turn, text running upwards.
        int Escapement;
        TRect Box;
        int Indent; // of the text from the box's left
        TRect CanvasClip; // empty: none
        bool Reaches; // whether the text, drawn without a clip, inks beyond both
    } cases[] = {
        {"room all round", QStringLiteral("Kelvora"), 0, 0, Rect(10, 10, 290, 90), 0, {}, false},
        {"longer than its box", QStringLiteral("WWWWWWWW"), 0, 0, Rect(20, 20, 120, 80), 0, {}, true},
        {"slanted past its advance", QStringLiteral("报表报表"), fsItalic, 0, Rect(16, 14, 182, 80), 4, {}, true},
        {"turned out of its box", QStringLiteral("Kelvora"), 0, 900, Rect(40, 10, 120, 60), 0, {}, true},
        {"a canvas clip inside the box", QStringLiteral("Kelvora"), 0, 0, Rect(10, 10, 290, 90), 0,
         Rect(30, 10, 90, 90), true},
    };
    // Draws a case with both clips or with neither. Without them the box is still passed, but with
    // no option that makes it cut the text, so the two pages differ by clipping alone.
    const auto draw = [](const TCase& t, bool clipped) {
        QImage page(300, 100, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetHeight(-40);
        canvas.Font()->SetStyle(t.Style);
        canvas.Font()->SetEscapement(t.Escapement);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        if (clipped && !t.CanvasClip.IsEmpty())
            canvas.SetClipRect(t.CanvasClip);
        // Upright text hangs from the box's top. Turned text climbs from its origin, so it starts
        // at the bottom: from y = 60 it has to pass y = 10 to leave the box.
        const int y = t.Escapement == 0 ? t.Box.Top : t.Box.Bottom;
        canvas.ExtTextOut(t.Box.Left + t.Indent, y, clipped ? ETO_CLIPPED : 0, &t.Box, t.Text);
        // The return value is made before the locals are destroyed, so the painter is ended by
        // hand to let go of the page first.
        painter.end();
        return page;
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const QImage page = draw(t, true);
        const QImage free = draw(t, false);
        // The pixels that may be inked. In the last case the clip lies within the box, which
        // leaves x from 30 to 89 and y from 10 to 89.
        QRect allowed(t.Box.Left, t.Box.Top, t.Box.Width(), t.Box.Height());
        if (!t.CanvasClip.IsEmpty())
            allowed &= QRect(t.CanvasClip.Left, t.CanvasClip.Top, t.CanvasClip.Width(), t.CanvasClip.Height());
        int inked = 0, beyond = 0, freeBeyond = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const bool ink = (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                inked += ink;
                beyond += ink && !allowed.contains(x, y);
                freeBeyond += (free.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF && !allowed.contains(x, y);
            }
        // Without this, a page left blank would pass the next check.
        EXPECT_GT(inked, 0);
        EXPECT_EQ(beyond, 0);
        // Proves the case itself: text expected to reach beyond must do so when unclipped, or
        // finding nothing beyond would say nothing about the clip.
        EXPECT_EQ(freeBeyond > 0, t.Reaches);
        if (!t.Reaches) {
            // A clip with nothing to cut must not shift the text or change the shading of its
            // edges.
            EXPECT_EQ(page, free);
        }
    }
}

} // namespace
