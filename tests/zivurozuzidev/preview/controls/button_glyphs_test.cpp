#include "zivurozuzidev/preview/controls/button_glyphs.h"

#include "expect_raises.h"
#include "platform/graphics/bitmap.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace zivurozuzidev;

constexpr QRgb O = 0xFF808000; // the strip's transparent (lower-left) colour
constexpr QRgb K = 0xFF000000;
constexpr QRgb W = 0xFFFFFFFF;
constexpr QRgb S = 0xFFC0C0C0; // silver
constexpr QRgb G = 0xFF808080; // grey
constexpr QRgb R = 0xFFFF0000;
// In a made image: transparent, button highlight, button shadow.
constexpr QRgb T = 0;
constexpr QRgb H = 0xFFFFFFFF;
constexpr QRgb D = 0xFFA0A0A0;

QImage Pixels(int w, int h, const std::vector<QRgb>& rows, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, rows[size_t(y * w + x)]);
    return image;
}

std::string Dump(const QImage& image)
{
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            char buf[12];
            std::snprintf(buf, sizeof buf, "%08X ", qAlpha(p) == 0 ? 0u : p);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

// The disabled look is made per pixel from the glyph: the new style embosses
// every pixel that is not white, silver or transparent, the old style only
// the black ones; a two-image strip brings its own disabled column, whose
// white turns to the highlight and grey to the shadow. Expected images are
// worked out by hand from the two raster operations.
TEST(ButtonGlyph, DisabledImagesAreEmbossedPixelByPixel)
{
    const QImage oneGlyph = Pixels(3, 2, {K, W, R, O, S, K});
    const QImage twoGlyphs = Pixels(6, 2, {K, K, K, W, G, K, O, O, O, O, R, G});
    struct Case {
        const char* name;
        QImage strip;
        int numGlyphs;
        bool oldStyle;
        QImage expected;
    } cases[] = {
        {"new style", oneGlyph, 1, false, Pixels(4, 3, {D, T, D, T, T, H, D, H, T, T, T, H}, QImage::Format_ARGB32)},
        {"old style", oneGlyph, 1, true, Pixels(4, 3, {D, T, T, T, T, H, D, T, T, T, T, H}, QImage::Format_ARGB32)},
        {"own column", twoGlyphs, 2, false,
         Pixels(4, 3, {H, D, K, T, T, R, D, T, T, T, T, T}, QImage::Format_ARGB32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TButtonGlyph glyph;
        glyph.Glyph()->SetImage(c.strip);
        glyph.SetNumGlyphs(c.numGlyphs);
        glyph.SetOldDisabledStyle(c.oldStyle);
        const QImage* made = glyph.StateImage(rmbsDisabled);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Dump(*made), Dump(c.expected));
    }
}

TEST(ButtonGlyph, GlyphCountFollowsTheStripsShape)
{
    struct Case {
        int width, height, numGlyphs;
    } cases[] = {{64, 16, 4}, {96, 16, 1}, {20, 16, 1}, {16, 16, 1}, {80, 16, 5}, {32, 16, 2}};
    for (const Case& c : cases) {
        TButtonGlyph glyph;
        QImage strip(c.width, c.height, QImage::Format_RGB32);
        strip.fill(O);
        glyph.Glyph()->SetImage(strip);
        EXPECT_EQ(glyph.AutoNumGlyphs(), c.numGlyphs) << c.width << " x " << c.height;
    }
}

// Enabled states draw their own column of the strip; a state the strip has
// no image for draws the up image; an image list's image keeps its own
// transparency.
TEST(ButtonGlyph, StatesTakeTheirColumnOrTheUpImage)
{
    TButtonGlyph glyph;
    glyph.Glyph()->SetImage(Pixels(4, 2, {R, K, W, O, O, O, O, O}));
    glyph.SetNumGlyphs(4);
    EXPECT_EQ(glyph.StateImage(rmbsUp)->pixel(0, 0), R);
    EXPECT_EQ(glyph.StateImage(rmbsDown)->pixel(0, 0), W);
    EXPECT_EQ(qAlpha(glyph.StateImage(rmbsExclusive)->pixel(0, 0)), 0);
    EXPECT_EQ(glyph.StateImage(rmbsMouseIn)->pixel(0, 0), R);

    TImageList list(nullptr, 2, 1);
    TBitmap picture;
    picture.SetImage(Pixels(2, 1, {O, R}));
    list.AddMasked(&picture, clDefault);
    glyph.SetImageList(&list);
    EXPECT_EQ(glyph.NumGlyphs(), 1);
    glyph.SetImageIndex(0);
    const QImage* up = glyph.StateImage(rmbsUp);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(qAlpha(up->pixel(0, 0)), 0);
    EXPECT_EQ(up->pixel(1, 0), R);
    // A change of the list drops the made images; an index past it draws nothing.
    list.Clear();
    EXPECT_EQ(glyph.StateImage(rmbsUp), nullptr);
}

// Buttons whose glyphs have one size share one list per size (one for
// enabled images, one for the larger disabled ones); a freed slot is taken
// again, and the cache goes with the last glyph.
TEST(GlyphCache, GlyphsOfOneSizeShareListsAndReuseSlots)
{
    {
        TButtonGlyph a;
        TButtonGlyph b;
        QImage strip(16, 16, QImage::Format_RGB32);
        strip.fill(R);
        a.Glyph()->SetImage(strip);
        b.Glyph()->SetImage(strip);
        a.StateImage(rmbsUp);
        b.StateImage(rmbsUp);
        a.StateImage(rmbsDisabled);
        TGlyphCache* cache = RMGlyphCache();
        ASSERT_NE(cache, nullptr);
        TGlyphList* list = cache->GetList(16, 16);
        EXPECT_EQ(list->Count(), 2);
        EXPECT_EQ(cache->GetList(17, 17)->Count(), 1);
        a.Invalidate();
        EXPECT_EQ(list->Count(), 1);
        a.StateImage(rmbsUp);
        EXPECT_EQ(list->Capacity(), 2);
    }
    EXPECT_EQ(RMGlyphCache(), nullptr);
}

TEST(GlyphList, SmallImagesAreRefused)
{
    TGlyphList list(16, 16);
    const QImage small(8, 16, QImage::Format_RGB32);
    testsupport::ExpectRaises<EInvalidOperation>([&] { list.Add(small, QImage()); }, "nvalidImageSize");
    testsupport::ExpectRaises<EInvalidOperation>([&] { list.AddMasked(small, clDefault); }, "SReplaceImage");
    EXPECT_EQ(list.Count(), 0);
}

// Margin −1 centres glyph and caption together, Spacing −1 spreads the
// room between them, and both −1 leave three equal gaps.
TEST(ButtonLayout, MarginAndSpacingSplitTheFreeRoom)
{
    QImage image(100, 30, QImage::Format_RGB32);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    const int tw = canvas.TextWidth(QStringLiteral("Ab"));
    const int cw = 100;
    struct Case {
        int margin, spacing;
        int glyphX, textX;
    } cases[] = {
        {-1, 4, (cw - (16 + 4 + tw) + 1) / 2, (cw - (16 + 4 + tw) + 1) / 2 + 20},
        {3, -1, 3, 3 + 16 + ((cw - 3 - 16) - tw) / 2},
        {-1, -1, (cw - 16 - tw) / 3, (cw - 16 - tw) / 3 * 2 + 16},
        {5, 2, 5, 23},
    };
    for (const Case& c : cases) {
        TRMButtonLayoutInput in;
        in.Client = Rect(0, 0, cw, 30);
        in.GlyphSize = QSize(16, 16);
        in.Caption = QStringLiteral("Ab");
        in.Margin = c.margin;
        in.Spacing = c.spacing;
        const TRMButtonLayout out = RMCalcButtonLayout(canvas, in);
        EXPECT_EQ(out.GlyphPos.X, c.glyphX) << c.margin << " " << c.spacing;
        EXPECT_EQ(out.TextBounds.Left, c.textX) << c.margin << " " << c.spacing;
        EXPECT_EQ(out.GlyphPos.Y, 7);
    }
    // Both −1: the gap after the caption is the other two's, within rounding.
    TRMButtonLayoutInput in;
    in.Client = Rect(0, 0, cw, 30);
    in.GlyphSize = QSize(16, 16);
    in.Caption = QStringLiteral("Ab");
    in.Margin = in.Spacing = -1;
    const TRMButtonLayout out = RMCalcButtonLayout(canvas, in);
    EXPECT_LE(std::abs((cw - out.TextBounds.Right) - out.GlyphPos.X), 2);
    // Without a glyph a top layout is a left one; the arrow follows the caption.
    in.GlyphSize = QSize(0, 0);
    in.Layout = blGlyphTop;
    in.DrawArrow = true;
    in.ArrowWidth = 11;
    in.Margin = 2;
    in.Spacing = 4;
    const TRMButtonLayout noGlyph = RMCalcButtonLayout(canvas, in);
    EXPECT_EQ(noGlyph.TextBounds.Left, 2);
    EXPECT_EQ(noGlyph.ArrowPos.X, 2 + tw + 1);
}

} // namespace
