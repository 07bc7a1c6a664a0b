/*
 * Draws the small pictures for the colour and frame-style buttons in code and hands them out by
 * name. RMPickerImage looks the name up in a table of drawing functions; each function starts from
 * a magenta TPixels canvas, sets lines and points on it and returns the image. Later strokes cover
 * earlier ones, so fills come before outlines where the two could touch.
 */
#include "zivurozuzidev/preview/controls/pickers.h"

#include <QHash>
#include <functional>

// The pickers' pictures, drawn pixel by pixel. The colour pictures are
// 16 × 16 with their lower rows 12 to 14 left for the colour bar the picker
// paints; the frame-style pictures are 80 × 10 lines. Magenta, the colour of
// every lower-left pixel, is what the buttons leave out.
namespace zivurozuzidev {

namespace {

constexpr QRgb kBack = 0xFFFF00FF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDark = 0xFF808080;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kYellow = 0xFFFFE000;

class TPixels {
public:
    TPixels(int w, int h) : image_(w, h, QImage::Format_RGB32) { image_.fill(kBack); }

    // Points outside the picture are dropped, so a line may run over the edge.
    void Put(int x, int y, QRgb c)
    {
        if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
            image_.setPixel(x, y, c);
    }
    // Bresenham's line, with both ends drawn; err tells which axis steps next. From (3, 10) to (7,
    // 1), dx is 4, dy is -9 and err starts at -5: the first step only moves y, to (3, 9), the next
    // moves both, to (4, 8).
    void Line(int x1, int y1, int x2, int y2, QRgb c)
    {
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Put(x1, y1, c);
            if (x1 == x2 && y1 == y2)
                return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x1 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y1 += sy;
            }
        }
    }
    // A horizontal line in a pattern of on and off runs, repeated.
    void Dashes(int y, std::initializer_list<int> pattern)
    {
        int x = 0;
        bool on = true;
        while (x < image_.width())
            for (int run : pattern) {
                for (int i = 0; i < run && x < image_.width(); ++i, ++x)
                    if (on)
                        Put(x, y, kBlack);
                on = !on;
            }
    }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

QImage FontColor()
{
    TPixels p(16, 16);
    // A capital A.
    p.Line(3, 10, 7, 1, kBlack);
    p.Line(4, 10, 8, 1, kBlack);
    p.Line(8, 1, 12, 10, kBlack);
    p.Line(9, 1, 13, 10, kBlack);
    p.Line(5, 7, 11, 7, kBlack);
    return p.Image();
}

QImage LineColor()
{
    TPixels p(16, 16);
    // A pencil drawn to the lower left.
    for (int i = 0; i < 3; ++i)
        p.Line(5 + i, 9, 12 + i, 2, kYellow);
    // The yellow strokes lie on the diagonals x + y = 14 to 16, and the two long black edges on 13
    // and 17, just outside them.
    p.Line(4, 9, 12, 1, kBlack);
    p.Line(7, 10, 15, 2, kBlack);
    p.Line(3, 10, 5, 10, kBlack);
    p.Put(3, 9, kBlack);
    return p.Image();
}

QImage FillColor()
{
    TPixels p(16, 16);
    // A tilted paint pot with a drop.
    p.Line(6, 1, 1, 6, kBlack);
    p.Line(6, 1, 11, 6, kBlack);
    p.Line(1, 6, 6, 11, kBlack);
    p.Line(11, 6, 6, 11, kBlack);
    // The outline lies at a distance of 5 from (6, 6), counted as |x - 6| + |y - 6|, so testing
    // for less than 5 leaves it black. Row 6 is filled from x = 2 to 10, row 3 from 5 to 7.
    for (int y = 3; y <= 9; ++y)
        for (int x = 2; x <= 10; ++x)
            if (std::abs(x - 6) + std::abs(y - 6) < 5)
                p.Put(x, y, kWhite);
    p.Line(12, 6, 12, 9, kDark);
    p.Line(13, 7, 13, 9, kDark);
    return p.Image();
}

QImage HighlightColor()
{
    TPixels p(16, 16);
    // A marker pen.
    for (int i = 0; i < 4; ++i)
        p.Line(4 + i, 8, 10 + i, 2, kWhite);
    p.Line(3, 8, 10, 1, kBlack);
    p.Line(7, 9, 14, 2, kBlack);
    p.Line(10, 1, 14, 2, kBlack);
    p.Line(3, 8, 2, 10, kBlack);
    p.Line(2, 10, 5, 10, kBlack);
    return p.Image();
}

QImage BorderStyle(int style)
{
    // A style outside 1 to 6 leaves the picture all magenta.
    TPixels p(80, 10);
    switch (style) {
    case 1: p.Dashes(4, {80}); break;
    case 2: p.Dashes(4, {8, 4}); break;
    case 3: p.Dashes(4, {2, 2}); break;
    case 4: p.Dashes(4, {8, 3, 2, 3}); break;
    case 5: p.Dashes(4, {8, 3, 2, 3, 2, 3}); break;
    case 6:
        p.Dashes(2, {80});
        p.Dashes(6, {80});
        break;
    default: break;
    }
    return p.Image();
}

} // namespace

QImage RMPickerImage(const QString& name)
{
    // The table is built once, but a picture is drawn anew on each call. The keys must be spelled
    // exactly as SetColorType and TRMFrameStyleButton::DropDownPanel spell them; an unknown name
    // gives a null image.
    static const QHash<QString, std::function<QImage()>> drawings = {
        {QStringLiteral("RM_FONTCOLOR"), FontColor},
        {QStringLiteral("RM_LINECOLOR"), LineColor},
        {QStringLiteral("RM_BACKGROUDCOLOR"), FillColor},
        {QStringLiteral("RM_HIGHLIGHTCOLOR"), HighlightColor},
        {QStringLiteral("RM_BORDERSTYLE1"), [] { return BorderStyle(1); }},
        {QStringLiteral("RM_BORDERSTYLE2"), [] { return BorderStyle(2); }},
        {QStringLiteral("RM_BORDERSTYLE3"), [] { return BorderStyle(3); }},
        {QStringLiteral("RM_BORDERSTYLE4"), [] { return BorderStyle(4); }},
        {QStringLiteral("RM_BORDERSTYLE5"), [] { return BorderStyle(5); }},
        {QStringLiteral("RM_BORDERSTYLE6"), [] { return BorderStyle(6); }},
    };
    const auto it = drawings.find(name);
    return it != drawings.end() ? it.value()() : QImage();
}

} // namespace zivurozuzidev
