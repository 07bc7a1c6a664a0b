// Text on the canvas: aliased glyphs at explicit per-character advances,
// the alignment and output options, and DrawText's flags.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font_resolver.h"
#include "text_strokes.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform;

namespace {

struct TInk {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN; // inclusive
    int Pixels = 0;
    QSet<quint32> Colors;
};

TInk InkOf(TBitmap& bitmap, TColor paper = clWhite)
{
    TInk ink;
    const QImage image = bitmap.ToImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint32 c = image.pixel(x, y) & 0xFFFFFF;
            ink.Colors.insert(c);
            if (RgbToColor(c) == paper)
                continue;
            ink.Left = std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
            ++ink.Pixels;
        }
    return ink;
}

TCanvas& Prepared(TBitmap& bitmap, int w = 200, int h = 60)
{
    bitmap.SetSize(w, h);
    TCanvas& c = *bitmap.Canvas();
    c.Font()->SetName(QStringLiteral("Arial"));
    c.Font()->SetHeight(-20);
    c.SetBackgroundMode(TBackgroundMode::bmTransparent);
    return c;
}

TEST(CanvasText, GlyphsAreAliasedAndStayInTheirCell)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    c.TextOut(10, 10, QStringLiteral("Kelvora 报表"));
    const TInk ink = InkOf(bitmap);
    EXPECT_EQ(ink.Colors.size(), 2) << "antialiased text";
    EXPECT_GE(ink.Left, 10);
    EXPECT_LT(ink.Right, 10 + c.TextWidth(QStringLiteral("Kelvora 报表")));
    EXPECT_GE(ink.Top, 10);
    EXPECT_LT(ink.Bottom, 10 + c.TextHeight(QStringLiteral("K")));
}

TEST(CanvasText, ExplicitAdvancesPlaceEveryCharacter)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap, 120, 40);
    const int advances[] = {40, 40, 40};
    c.ExtTextOut(0, 5, 0, nullptr, QStringLiteral("III"), advances);
    const QImage image = bitmap.ToImage();
    // The inked columns fall into three groups, 40 pixels apart.
    std::vector<int> starts;
    bool previous = false;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height(); ++y)
            any = any || (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (any && !previous)
            starts.push_back(x);
        previous = any;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 40);
    EXPECT_EQ(starts[2] - starts[1], 40);
}

TEST(CanvasText, AlignmentFlagsMoveTheReferencePoint)
{
    const QString text = QStringLiteral("Hello");
    struct TCase {
        quint32 Align;
        int LeftOffset; // expected left edge of the cell relative to x, in text widths (×2)
        bool AboveBaseline;
    };
    for (const TCase& t : {TCase{TA_LEFT | TA_TOP, 0, false}, TCase{TA_RIGHT | TA_TOP, -2, false},
                           TCase{TA_CENTER | TA_TOP, -1, false}, TCase{TA_LEFT | TA_BASELINE, 0, true}}) {
        TBitmap bitmap;
        TCanvas& c = Prepared(bitmap, 300, 80);
        c.SetTextAlign(t.Align);
        const int w = c.TextWidth(text);
        c.TextOut(150, 40, text);
        const TInk ink = InkOf(bitmap);
        const int cellLeft = 150 + t.LeftOffset * w / 2;
        EXPECT_GE(ink.Left, cellLeft - 1) << t.Align;
        EXPECT_LE(ink.Right, cellLeft + w) << t.Align;
        if (t.AboveBaseline)
            EXPECT_LT(ink.Bottom, 40) << t.Align;
        else
            EXPECT_GE(ink.Top, 40) << t.Align;
    }
}

TEST(CanvasText, UpdatePositionAdvancesThePen)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    c.SetTextAlign(TA_UPDATECP);
    c.MoveTo(5, 5);
    c.TextOut(0, 0, QStringLiteral("ab"));
    EXPECT_EQ(c.PenPos(), (TPoint{5 + c.TextWidth(QStringLiteral("ab")), 5}));
}

TEST(CanvasText, ClippedAndOpaqueOutputKeepToTheBox)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    const TRect box = Rect(10, 10, 40, 40);
    c.SetBackgroundColor(clYellow);
    c.ExtTextOut(10, 10, ETO_CLIPPED | ETO_OPAQUE, &box, QStringLiteral("WWWWWWWW"));
    const TInk ink = InkOf(bitmap);
    EXPECT_EQ(ink.Left, 10);
    EXPECT_EQ(ink.Top, 10);
    EXPECT_EQ(ink.Right, 39);
    EXPECT_EQ(ink.Bottom, 39);
    EXPECT_EQ(bitmap.Canvas()->Pixel(39, 39), clYellow);
}

// Glyphs drawn again at a place they were drawn before reuse their pixels:
// a text cut by its box is the whole text with the pixels outside the box
// left out, whichever of the two was drawn first, for plain, bold, slanted
// and centred (half-pixel) text.
TEST(CanvasText, ATextCutByItsBoxIsTheWholeTextWithinTheBox)
{
    struct TCase {
        const char16_t* Text;
        quint8 Style;
        quint32 Align;
        bool CutFirst;
        TRect Box;
    };
    const TCase cases[] = {
        {u"Kelvora WAVE 0123", 0, TA_LEFT, true, Rect(105, 14, 170, 27)},
        {u"Kelvora WAVE 0123", 0, TA_LEFT, false, Rect(106, 19, 215, 33)},
        {u"订单合计 Total", fsBold, TA_CENTER, true, Rect(60, 12, 133, 24)},
        {u"订单合计 Total", fsItalic, TA_CENTER, false, Rect(47, 20, 121, 40)},
        {u"客户 fgjQ", fsBold | fsItalic, TA_RIGHT, true, Rect(60, 16, 105, 30)},
    };
    int at = 0;
    for (const TCase& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        // Each case at its own place, so the first draw there fills afresh.
        const int x = 100 + 3 * at, y = 10 + at;
        ++at;
        const auto draw = [&](bool cut) {
            TBitmap bitmap;
            TCanvas& canvas = Prepared(bitmap, 260, 60);
            canvas.Font()->SetStyle(c.Style);
            canvas.SetTextAlign(c.Align);
            canvas.ExtTextOut(x, y, cut ? ETO_CLIPPED : 0, cut ? &c.Box : nullptr, text);
            return bitmap.ToImage();
        };
        QImage first = draw(c.CutFirst);
        QImage second = draw(!c.CutFirst);
        const QImage& cut = c.CutFirst ? first : second;
        QImage whole = c.CutFirst ? second : first;
        int inside = 0, outside = 0;
        for (int py = 0; py < whole.height(); ++py)
            for (int px = 0; px < whole.width(); ++px) {
                const bool in = px >= c.Box.Left && px < c.Box.Right && py >= c.Box.Top && py < c.Box.Bottom;
                const bool inked = (whole.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF;
                (in ? inside : outside) += inked ? 1 : 0;
                if (!in)
                    whole.setPixel(px, py, 0xFFFFFFFF);
            }
        EXPECT_GT(inside, 20) << text.toStdString();
        EXPECT_GT(outside, 20) << "the whole text drawn after the cut one: " << text.toStdString();
        EXPECT_EQ(cut, whole) << text.toStdString();
        EXPECT_EQ(draw(false), c.CutFirst ? second : first) << "drawn again: " << text.toStdString();
    }
}

TEST(CanvasText, OpaqueBackgroundFillsTheCell)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    c.SetBackgroundMode(TBackgroundMode::bmOpaque);
    c.SetBackgroundColor(clYellow);
    c.TextOut(10, 10, QStringLiteral("i"));
    const TInk ink = InkOf(bitmap);
    EXPECT_EQ(ink.Left, 10);
    EXPECT_EQ(ink.Top, 10);
    EXPECT_EQ(ink.Right, 10 + c.TextWidth(QStringLiteral("i")) - 1);
    EXPECT_EQ(ink.Bottom, 10 + c.TextHeight(QStringLiteral("i")) - 1);
}

// The x of each character's ink: the leftmost inked column inside its own
// advance, for characters drawn at explicit advances of 30 pixels.
std::vector<int> InkStarts(const QString& text, const QString& font, quint32 options)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap, 40 * int(text.size()), 40);
    c.Font()->SetName(font);
    const std::vector<int> advances(size_t(text.size()), 30);
    c.ExtTextOut(0, 5, options, nullptr, text, advances);
    const QImage image = bitmap.ToImage();
    std::vector<int> starts;
    for (qsizetype cell = 0; cell < text.size(); ++cell) {
        int start = -1;
        for (int x = int(cell) * 30; x < int(cell + 1) * 30 && start < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    start = x;
                    break;
                }
        starts.push_back(start);
    }
    return starts;
}

// Characters are ordered by the bidirectional algorithm: a right-to-left
// script runs from the right, a left-to-right run keeps its order even in
// right-to-left reading, and a neutral at the paragraph's end goes to the
// side right-to-left reading ends on. Cells hold the characters from left to
// right ("." for a blank, whose cell stays empty).
TEST(CanvasText, CharactersAreOrderedByTheBidirectionalAlgorithm)
{
    struct TCase {
        QString Text;
        quint32 Options;
        QString Cells; // which character each 30-pixel cell shows, left to right
    } cases[] = {
        {QStringLiteral("I."), 0, QStringLiteral("I.")},
        {QStringLiteral("I."), ETO_RTLREADING, QStringLiteral(".I")},
        {QStringLiteral("AB"), ETO_RTLREADING, QStringLiteral("AB")},
        {QStringLiteral("אב"), 0, QStringLiteral("בא")},
        {QStringLiteral("אב"), ETO_RTLREADING, QStringLiteral("בא")},
        {QStringLiteral("AB אב 12"), ETO_RTLREADING, QStringLiteral("12 בא AB")},
        {QStringLiteral("AB אב 12"), 0, QStringLiteral("AB 12 בא")}, // numbers after Hebrew join its run
    };
    for (const TCase& t : cases) {
        // Each character drawn alone gives the ink start it has in its cell.
        std::vector<int> expected;
        for (qsizetype i = 0; i < t.Cells.size(); ++i) {
            const std::vector<int> alone = InkStarts(t.Cells.mid(i, 1), QStringLiteral("DejaVu Sans"), 0);
            expected.push_back(alone[0] < 0 ? -1 : alone[0] + 30 * int(i));
        }
        EXPECT_EQ(InkStarts(t.Text, QStringLiteral("DejaVu Sans"), t.Options), expected)
            << t.Text.toStdString() << " " << t.Options;
    }
}

// Chinese at screen sizes keeps every stroke: the reference is the outline
// filled at eight times the resolution and reduced, a pixel counting when a
// quarter of it is covered; each such pixel has ink within one pixel. The
// middle column of 一, 二 and 三 crosses one, two and three strokes.
TEST(CanvasText, SmallChineseLosesNoStroke)
{
    const QString characters = QStringLiteral("一二三十正确中国报表");
    for (const char* family : {"宋体", "黑体"}) {
        for (const int em : {12, 14, 16}) { // 9, 10.5 and 12 points at 96 dpi
            for (const QChar ch : characters) {
                const QString text(ch);
                SCOPED_TRACE(QStringLiteral("%1 %2 px %3").arg(QString::fromUtf8(family)).arg(em).arg(text).toStdString());
                TBitmap bitmap;
                TCanvas& c = Prepared(bitmap, 2 * em, 2 * em);
                c.Font()->SetName(QString::fromUtf8(family));
                c.Font()->SetHeight(-em);
                const int x0 = 4, y0 = 4;
                c.TextOut(x0, y0, text);
                const QImage drawn = bitmap.ToImage();
                const testsupport::TStrokeCheck check = testsupport::CheckStrokes(drawn, {x0, y0}, *c.Font(), text);
                EXPECT_GT(check.References, 0);
                EXPECT_TRUE(check.Missing.isEmpty()) << check.Missing.join(QLatin1Char(' ')).toStdString();

                const int strokes = int(characters.indexOf(ch)) + 1;
                if (strokes <= 3) {
                    const auto inked = [&](int x, int y) {
                        return y >= 0 && y < drawn.height() && (drawn.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                    };
                    const int middle = x0 + c.TextWidth(text) / 2;
                    int bands = 0;
                    for (int y = 0; y < drawn.height(); ++y)
                        bands += inked(middle, y) && !inked(middle, y - 1);
                    EXPECT_EQ(bands, strokes);
                }
            }
        }
    }
}

// Styles come from the faces' own files: a family with a bold or italic face
// draws it, one without is thickened or slanted, face by face (Chinese in
// bold Arial falls back to a face without bold). On the screen and on a
// printer's bitmap the bold text has clearly more ink and the italic leans
// to the right.
TEST(CanvasText, BoldAndItalicShowOnEveryFace)
{
    struct TCase {
        const char* Family;
        QString Text;
        bool RealBold;
        bool RealItalic;
    } cases[] = {
        {"宋体", QStringLiteral("报表中国"), false, false},
        {"黑体", QStringLiteral("报表中国"), false, false},
        {"Arial", QStringLiteral("Report"), true, true},
        {"Arial", QStringLiteral("报表中国"), false, false},
    };
    struct TInkShape {
        qint64 Pixels = 0;
        double Lean = 0; // mean x of the upper half's ink less the lower half's
    };
    const auto draw = [](const TCase& t, quint8 style, int dpi) {
        TBitmap bitmap;
        const int em = 13 * dpi / 96;
        TCanvas& c = Prepared(bitmap, 8 * em, 2 * em);
        if (dpi != 96) {
            c.SetKind(TCanvasKind::ckPrinter);
            c.SetDpi(dpi, dpi);
        }
        c.Font()->SetName(QString::fromUtf8(t.Family));
        c.Font()->SetHeight(-em);
        c.Font()->SetStyle(style);
        c.TextOut(em / 4, em / 4, t.Text);
        const QImage image = bitmap.ToImage();
        TInkShape ink;
        double upper = 0, lower = 0;
        qint64 upperCount = 0, lowerCount = 0;
        const int half = em / 4 + SizedFont(*c.Font())->Ascent() / 2;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                ++ink.Pixels;
                (y < half ? upper : lower) += x;
                ++(y < half ? upperCount : lowerCount);
            }
        if (upperCount > 0 && lowerCount > 0)
            ink.Lean = upper / double(upperCount) - lower / double(lowerCount);
        return ink;
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(t.Family), t.Text).toStdString());
        const char32_t first = t.Text.at(0).unicode();
        const auto bold = SizedFont(QString::fromUtf8(t.Family), fsBold, 20);
        const auto italic = SizedFont(QString::fromUtf8(t.Family), fsItalic, 20);
        EXPECT_EQ(bold->SyntheticBold(bold->FaceIndexFor(first)), !t.RealBold);
        EXPECT_EQ(italic->SyntheticItalic(italic->FaceIndexFor(first)), !t.RealItalic);
        for (const int dpi : {96, 600}) {
            SCOPED_TRACE(dpi);
            const TInkShape regular = draw(t, 0, dpi);
            EXPECT_GE(double(draw(t, fsBold, dpi).Pixels), 1.15 * double(regular.Pixels));
            EXPECT_GT(draw(t, fsItalic, dpi).Lean, regular.Lean + 0.05 * 13 * dpi / 96);
        }
    }
}

// A line of Chinese in a face without bold, an em of em pixels, at a
// quarter em from the corner.
void DrawBoldSample(TCanvas& c, int em, quint8 style)
{
    c.Font()->SetName(QStringLiteral("宋体"));
    c.Font()->SetHeight(-em);
    c.Font()->SetStyle(style);
    c.SetBackgroundMode(TBackgroundMode::bmTransparent);
    c.TextOut(em / 4, em / 4, QStringLiteral("粗体中文报表"));
}

// A face without bold is thickened alike on every device with pixels: text
// drawn through a painter on a window's or picture's pixels (the grid
// designer) has the weight of the same text on a bitmap (the preview, the
// picture exports), and so has its regular form.
TEST(CanvasText, ThickenedBoldWeighsTheSameThroughAPainterOnPixels)
{
    const auto dark = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    for (const int em : {13, 21, 32}) {
        SCOPED_TRACE(em);
        int onBitmap[2] = {}, onPainter[2] = {};
        for (int bold = 0; bold < 2; ++bold) {
            const quint8 style = bold ? fsBold : 0;
            TBitmap bitmap;
            bitmap.SetSize(8 * em, 2 * em);
            DrawBoldSample(*bitmap.Canvas(), em, style);
            onBitmap[bold] = dark(bitmap.ToImage());
            QImage pixels(8 * em, 2 * em, QImage::Format_RGB32);
            pixels.fill(Qt::white);
            {
                QPainter painter(&pixels);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                TCanvas c;
                c.SetPainterDevice(&painter, TCanvasKind::ckBitmap);
                DrawBoldSample(c, em, style);
                c.ReleaseDevice();
            }
            onPainter[bold] = dark(pixels);
        }
        EXPECT_GE(double(onBitmap[1]), 1.15 * onBitmap[0]);
        const int thickenedOnBitmap = onBitmap[1] - onBitmap[0];
        const int thickenedOnPainter = onPainter[1] - onPainter[0];
        EXPECT_NEAR(thickenedOnPainter, thickenedOnBitmap, 0.35 * thickenedOnBitmap)
            << onPainter[0] << " " << onPainter[1] << " / " << onBitmap[0] << " " << onBitmap[1];
    }
}

// A face without bold thickens its strokes by a 35th of the em on paper;
// on pixels every size at every scale a page is drawn at shows that weight,
// rounded to whole pixels: along the line at least a pixel, and across it
// too once the paper's thickening passes a pixel (large text, or a page
// drawn at three times its size for a picture).
TEST(CanvasText, BoldThickensByItsWidthRoundedToPixelsAtEverySize)
{
    for (const int points : {9, 10, 12, 16, 22, 30}) {
        for (const int scale : {1, 2, 3, 4}) {
            const int em = int(points * 96.0 / 72 * scale);
            for (const bool painter : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 pt at %2: em %3 %4")
                                 .arg(points)
                                 .arg(scale)
                                 .arg(em)
                                 .arg(painter ? "painter" : "bitmap")
                                 .toStdString());
                testsupport::TStrokeWidths seen[2];
                for (int bold = 0; bold < 2; ++bold) {
                    const quint8 style = bold ? fsBold : 0;
                    QImage image;
                    if (painter) {
                        image = QImage(7 * em, 2 * em, QImage::Format_RGB32);
                        image.fill(Qt::white);
                        QPainter p(&image);
                        TCanvas c;
                        c.SetPainterDevice(&p, TCanvasKind::ckBitmap);
                        DrawBoldSample(c, em, style);
                        c.ReleaseDevice();
                    } else {
                        TBitmap bitmap;
                        bitmap.SetSize(7 * em, 2 * em);
                        DrawBoldSample(*bitmap.Canvas(), em, style);
                        image = bitmap.ToImage();
                    }
                    seen[bold] = testsupport::MiddleStrokeWidths(image, 0, image.height());
                }
                // At least the whole pixels of the paper's thickening, and
                // no more than the paper's thickening and a pixel.
                const double paper = em / 35.0;
                const int across = std::max(1, int(paper));
                const int down = paper > 1 ? int(paper) : 0;
                const int most = int(std::ceil(paper)) + 1;
                EXPECT_GE(seen[1].Across - seen[0].Across, across) << seen[0].Across << " " << seen[1].Across;
                EXPECT_GE(seen[1].Down - seen[0].Down, down) << seen[0].Down << " " << seen[1].Down;
                EXPECT_LE(seen[1].Across - seen[0].Across, most) << seen[0].Across << " " << seen[1].Across;
                EXPECT_LE(seen[1].Down - seen[0].Down, most) << seen[0].Down << " " << seen[1].Down;
            }
        }
    }
}

TEST(CanvasDrawText, CalcRectMeasuresWithoutDrawing)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    TRect r = Rect(0, 0, 1000, 0);
    const int h = c.DrawText(QStringLiteral("one line"), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Width(), c.TextWidth(QStringLiteral("one line")));
    EXPECT_EQ(h, c.TextHeight(QStringLiteral("o")));
    EXPECT_EQ(InkOf(bitmap).Pixels, 0);

    TRect narrow = Rect(0, 0, c.TextWidth(QStringLiteral("word")) + 2, 0);
    c.DrawText(QStringLiteral("word word word"), narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.Height(), 3 * c.TextHeight(QStringLiteral("w")));
}

TEST(CanvasDrawText, PrefixEllipsisAndAlignment)
{
    TBitmap bitmap;
    TCanvas& c = Prepared(bitmap);
    TRect withPrefix = Rect(0, 0, 1000, 0);
    TRect without = Rect(0, 0, 1000, 0);
    c.DrawText(QStringLiteral("&File"), withPrefix, DT_CALCRECT);
    c.DrawText(QStringLiteral("&File"), without, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(withPrefix.Width(), c.TextWidth(QStringLiteral("File")));
    EXPECT_EQ(without.Width(), c.TextWidth(QStringLiteral("&File")));

    const int boxWidth = c.TextWidth(QStringLiteral("abcdef"));
    TRect cut = Rect(0, 0, boxWidth, 0);
    c.DrawText(QStringLiteral("abcdefghijklmnop"), cut, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(cut.Width(), boxWidth);

    TRect box = Rect(0, 0, 200, 60);
    c.DrawText(QStringLiteral("mid"), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TInk ink = InkOf(bitmap);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 100, 3);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 30, 6);
}

} // namespace
