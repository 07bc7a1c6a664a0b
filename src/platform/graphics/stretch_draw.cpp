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
    ~TStretchModeScope() { canvas_.SetStretchMode(old_); }
    TStretchModeScope(const TStretchModeScope&) = delete;
    TStretchModeScope& operator=(const TStretchModeScope&) = delete;

private:
    TCanvas& canvas_;
    TStretchMode old_;
};

} // namespace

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
    canvas.DrawTransparent(r, bitmap.ToImage(), maskColor);
}

void frxDrawGraphic(TCanvas& canvas, const TRect& r, TGraphic& graphic, TColor transparentColor, bool transparent,
                    bool forceBitmap, bool useDIB)
{
    canvas.Brush()->SetColor(clWhite);
    if (graphic.Empty())
        return;
    const bool isMetafile = dynamic_cast<TMetafile*>(&graphic) != nullptr;
    auto* bitmap = dynamic_cast<TBitmap*>(&graphic);
    if (!isMetafile && (useDIB || (transparent && !bitmap) || forceBitmap)) {
        TBitmap temp;
        temp.SetPixelFormat(useDIB ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
        // A picture larger than any ordinary one goes through a bitmap of
        // the box, not of its own size.
        const bool whole = qint64(graphic.Width()) * graphic.Height() * 4 <= WholePictureBytes;
        const int boxWidth = int(std::clamp<qint64>(std::abs(qint64(r.Right) - r.Left), 1, graphic.Width()));
        const int boxHeight = int(std::clamp<qint64>(std::abs(qint64(r.Bottom) - r.Top), 1, graphic.Height()));
        temp.SetSize(whole ? graphic.Width() : boxWidth, whole ? graphic.Height() : boxHeight);
        TCanvas* tc = temp.Canvas();
        if (transparentColor != clNone) {
            tc->Brush()->SetStyle(TBrushStyle::bsSolid);
            tc->Brush()->SetColor(transparentColor);
            tc->FillRect({0, 0, temp.Width(), temp.Height()});
        }
        if (whole)
            tc->Draw(0, 0, &graphic);
        else
            tc->StretchDraw({0, 0, temp.Width(), temp.Height()}, &graphic);
        if (transparent && transparentColor != clNone)
            frxStretchDrawTransparent(canvas, r, temp, useDIB, transparentColor);
        else if (useDIB)
            frxStretchDrawDIB(canvas, r, temp);
        else
            frxStretchDrawBitmap(canvas, r, temp);
        return;
    }
    graphic.SetTransparent(transparent);
    if (bitmap && transparent)
        frxStretchDrawTransparent(canvas, r, *bitmap, false,
                                  transparentColor != clNone ? transparentColor : bitmap->TransparentColor());
    else
        canvas.StretchDraw(r, &graphic);
}

} // namespace platform
