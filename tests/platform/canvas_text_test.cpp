// Text on the canvas: aliased glyphs at explicit per-character advances,
// the alignment and output options, and DrawText's flags.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font_resolver.h"

#include <gtest/gtest.h>

#include <QSet>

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

TEST(CanvasText, RightToLeftPutsTheFirstCharacterOnTheRight)
{
    TBitmap left, right;
    const int advances[] = {30, 30};
    Prepared(left, 80, 40).ExtTextOut(0, 5, 0, nullptr, QStringLiteral("I."), advances);
    Prepared(right, 80, 40).ExtTextOut(0, 5, ETO_RTLREADING, nullptr, QStringLiteral("I."), advances);
    // The tall stroke of "I" reaches the top of the ink; find its column.
    auto stroke = [](TBitmap& b) {
        const TInk ink = InkOf(b);
        const QImage image = b.ToImage();
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, ink.Top) & 0xFFFFFF) != 0xFFFFFF)
                return x;
        return -1;
    };
    EXPECT_LT(stroke(left), 30);
    EXPECT_GE(stroke(right), 30);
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
