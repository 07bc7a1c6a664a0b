/*
 * Draws a picture into a box on a canvas, either straight or by way of a temporary bitmap.
 * frxDrawGraphic chooses the route: the bitmap one paints the picture into a TBitmap, which the
 * frxStretchDraw functions then put on the canvas, opaque or with one colour masked out. For a
 * picture too large to be drawn whole, ShownThroughBitmap first works out a smaller bitmap holding
 * just the part in view. The stretch mode is changed for a single drawing at a time and then put
 * back.
 */
#include "platform/graphics/stretch_draw.h"

#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Sets a stretch mode for one drawing and puts the old one back.
class TStretchModeScope {
public:
    TStretchModeScope(TCanvas& canvas, TStretchMode mode) : canvas_(canvas), old_(canvas.StretchMode())
    {
        canvas_.SetStretchMode(mode);
    }
    // Runs on an exception too, so the canvas gets its earlier mode back however the drawing ends.
    ~TStretchModeScope() { canvas_.SetStretchMode(old_); }
    TStretchModeScope(const TStretchModeScope&) = delete;
    TStretchModeScope& operator=(const TStretchModeScope&) = delete;

private:
    TCanvas& canvas_;
    TStretchMode old_;
};

} // namespace

// Returns false, with dest, size and drawAt untouched, when none of the picture shows.
bool ShownThroughBitmap(const TCanvas& canvas, const TRect& r, const TGraphic& graphic, TRect& dest, QSize& size,
                        TRect& drawAt)
{
    const int width = graphic.Width(), height = graphic.Height();
    const QRect part = ShownPixels(r, width, height, canvas.VisibleRect());
    if (part.isEmpty())
        return false;
    dest = PartBox(r, width, height, part);
    // The bitmap is no larger than the part's own pixels, so enlarging is left to the final
    // stretch. The 64-bit difference cannot overflow, and its absolute value allows for a mirrored
    // box. The empty check above keeps the upper bound at 1 or more, as clamp needs.
    size = QSize(int(std::clamp<qint64>(std::abs(qint64(dest.Right) - dest.Left), 1, part.width())),
                 int(std::clamp<qint64>(std::abs(qint64(dest.Bottom) - dest.Top), 1, part.height())));
    const double sx = double(size.width()) / part.width(), sy = double(size.height()) / part.height();
    // Places the whole picture so that the part fills the bitmap. For a picture 8000 wide whose
    // part starts at 2000, is 2000 wide and covers 1000 of dest, sx is 0.5 and drawAt runs from
    // -1000 to 3000.
    drawAt = {int(std::lround(-part.left() * sx)), int(std::lround(-part.top() * sy)),
              int(std::lround((width - part.left()) * sx)), int(std::lround((height - part.top()) * sy))};
    return true;
}

void frxStretchDrawBitmap(TCanvas& canvas, const TRect& r, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    TStretchModeScope mode(canvas, TStretchMode::HALFTONE);
    canvas.StretchBlt(r, bitmap.ToImage(), {0, 0, bitmap.Width(), bitmap.Height()}, cmSrcCopy);
}

void frxStretchDrawDIB(TCanvas& canvas, const TRect& r, const TBitmap& bitmap)
{
    frxStretchDrawBitmap(canvas, r, bitmap);
}

void frxStretchDrawTransparent(TCanvas& canvas, const TRect& r, const TBitmap& bitmap, bool, TColor maskColor)
{
    if (bitmap.Empty())
        return;
    TStretchModeScope mode(canvas, bitmap.Monochrome() ? TStretchMode::BLACKONWHITE : TStretchMode::HALFTONE);
    TRect dest = r;
    const QImage pixels = bitmap.PixelsShown(canvas, dest);
    if (!pixels.isNull())
        canvas.DrawTransparent(dest, pixels, maskColor);
}

void frxDrawGraphic(TCanvas& canvas, const TRect& r, TGraphic& graphic, TColor transparentColor, bool transparent,
                    bool forceBitmap, bool useDIB)
{
    canvas.Brush()->SetColor(clWhite);
    if (graphic.Empty())
        return;
    const bool isMetafile = dynamic_cast<TMetafile*>(&graphic) != nullptr;
    auto* bitmap = dynamic_cast<TBitmap*>(&graphic);
    // Metafiles are drawn straight even when a bitmap is forced.
    if (!isMetafile && (useDIB || (transparent && !bitmap) || forceBitmap)) {
        TBitmap temp;
        temp.SetPixelFormat(useDIB ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
        // A picture larger than any ordinary one goes through a bitmap of
        // the part the canvas shows, at the box's size, not of its own size.
        TRect dest;
        QSize size;
        TRect drawAt;
        if (!ShownThroughBitmap(canvas, r, graphic, dest, size, drawAt))
            return;
        // 4096 × 4096 pixels still counts as whole; 5000 × 4000, at 80,000,000 bytes, does not.
        const bool whole = qint64(graphic.Width()) * graphic.Height() * 4 <= WholePictureBytes;
        if (whole) {
            dest = r;
            size = QSize(graphic.Width(), graphic.Height());
            drawAt = Rect(0, 0, size.width(), size.height());
        }
        temp.SetSize(size.width(), size.height());
        TCanvas* tc = temp.Canvas();
        if (transparentColor != clNone) {
            // Pixels the picture leaves unpainted keep this colour, which the masked drawing below
            // then leaves out.
            tc->Brush()->SetStyle(TBrushStyle::bsSolid);
            tc->Brush()->SetColor(transparentColor);
            tc->FillRect({0, 0, temp.Width(), temp.Height()});
        }
        if (whole)
            tc->Draw(0, 0, &graphic);
        else
            tc->StretchDraw(drawAt, &graphic);
        if (transparent && transparentColor != clNone)
            frxStretchDrawTransparent(canvas, dest, temp, useDIB, transparentColor);
        else if (useDIB)
            frxStretchDrawDIB(canvas, dest, temp);
        else
            frxStretchDrawBitmap(canvas, dest, temp);
        return;
    }
    // This setting stays on the caller's graphic after the drawing.
    graphic.SetTransparent(transparent);
    if (bitmap && transparent)
        frxStretchDrawTransparent(canvas, r, *bitmap, false,
                                  transparentColor != clNone ? transparentColor : bitmap->TransparentColor());
    else
        canvas.StretchDraw(r, &graphic);
}

} // namespace platform
