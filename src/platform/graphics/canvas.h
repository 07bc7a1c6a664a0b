#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/process.h"

#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <climits>
#include <memory>
#include <span>
#include <vector>

class QPainter;

// The canvas every drawing of the system goes through: report objects, fills
// and frames, text, the designer, the preview, printing and the image and PDF
// exports. It draws over QPainter, but by the platform's pixel rules, so a
// report looks the same pixel for pixel on a bitmap, and the same in shape on
// a printer or in a PDF.
//
// Pixel rules (the one table; tests/platform/canvas_pixel_rules_test.cpp checks each row):
//
//   primitive                         pixels touched
//   --------------------------------  ----------------------------------------------------------
//   FillRect(L, T, R, B)              x in [L, R), y in [T, B): right and bottom edge excluded
//   Rectangle(L, T, R, B)             a 1-pixel pen outlines x in [L, R − 1], y in [T, B − 1] and
//                                     the brush fills inside; without a pen the brush fills
//                                     x in [L, R − 1), y in [T, B − 1)
//   Ellipse, RoundRect, Chord, Pie    the shape inscribed in [L, R) × [T, B), taken by pixel
//   (1-pixel pen or none)             centres; the pen is its boundary pixels, the brush the rest
//   Arc; wider pens on any box        the pen is centred on the line through the centres of the
//                                     box's outer pixels; psInsideFrame keeps it inside the box
//   areas (polygons, paths, fills)    every pixel whose centre lies inside, by the fill mode
//   MoveTo(a); LineTo(b); Polyline    every pixel from a towards b except b itself
//   width-1 dashes                    psDash 18-6, psDot 3-3, psDashDot 9-6-3-6,
//                                     psDashDotDot 9-3-3-3-3-3 pixels, on/off; the pattern runs
//                                     on from segment to segment of one Polyline
//   cosmetic pen wider than 1         solid, round ends and joins, whatever its style
//   geometric pen, square cap         reaches w/2 past each end; round cap: a half disc;
//                                     user dashes (0, 2w) with round caps: dots of diameter w
//   hatch brush                       8 × 8 pattern anchored at the device origin; lines in the
//                                     brush colour; gaps in the background colour when
//                                     BackgroundMode is opaque, untouched when transparent
//   antialiasing                      none: glyph outlines are filled by pixel centres too, and
//                                     a stroke thinner than a pixel sets the pixel nearest its
//                                     middle in each row and column it crosses (no stroke lost)
//   device coordinates                computed by callers with ties to even (RoundTiesToEven)
//
// Devices: a canvas knows its kind (bitmap, printer, metafile) and resolution
// (a bitmap is 96 dpi unless set). Drawing without a device raises
// EInvalidOperation "Canvas does not allow drawing". Raster operations and
// pen modes act on the pixels of a bitmap canvas; a printer or metafile
// canvas (no pixels to read) receives the result composed over white.
//
// Interception: every drawing operation and every state setter below the
// line "drawing" is virtual. A recording canvas (metafiles) derives from
// TCanvas, overrides the operations it records, reads Pen(), Brush() and
// Font() at each call (their OnChange is the canvas's own), and may call the
// base operation too when it also draws. A canvas created without a device
// is the natural base for such a recorder: set the kind to ckMetafile.
namespace platform {

class TGraphic;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle by its edges; Right and Bottom are outside it (Width = Right − Left).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Saturated, so a box from a damaged template cannot overflow.
    int Width() const { return Saturate(qint64(Right) - Left); }
    int Height() const { return Saturate(qint64(Bottom) - Top); }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;

private:
    static int Saturate(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }
};

inline TRect Rect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}
inline TRect Bounds(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

enum class TCanvasKind : quint8 { ckNone, ckBitmap, ckPrinter, ckMetafile };
enum class TBackgroundMode : quint8 { bmTransparent = 1, bmOpaque = 2 };

// Text output options (ExtTextOut).
constexpr quint32 ETO_OPAQUE = 0x2;
constexpr quint32 ETO_CLIPPED = 0x4;
constexpr quint32 ETO_RTLREADING = 0x80;
// Text alignment (SetTextAlign): horizontal, vertical, update position.
constexpr quint32 TA_NOUPDATECP = 0, TA_UPDATECP = 1;
constexpr quint32 TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6;
constexpr quint32 TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
// DrawText flags.
constexpr quint32 DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8;
constexpr quint32 DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100;
constexpr quint32 DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;
// DrawEdge: edges and sides.
constexpr quint32 BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8;
constexpr quint32 EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9;
constexpr quint32 BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF;
// Raster operations of CopyRect and the blits (destination D, source S, pattern = brush P).
using TCopyMode = quint32;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;
// The two mask operations: $B8074A puts P where S is black and keeps D where
// S is white; $E20746 puts P where S is white and keeps D where S is black.
constexpr TCopyMode ropPSDPxax = 0x00B8074A, ropDSPDxax = 0x00E20746;
// The result bits of a ternary raster operation for destination, source and pattern bits.
quint32 ApplyRop3(TCopyMode rop, quint32 dst, quint32 src, quint32 pat);

enum class TStretchMode : quint8 { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum class TFillMode : quint8 { ALTERNATE = 1, WINDING = 2 };
enum class TFloodFillStyle : quint8 { fsSurface, fsBorder };

// Whether a line holds right-to-left text or the controls that embed or
// isolate runs; a line without them and without right-to-left reading is
// drawn in its logical order.
bool NeedsReordering(QStringView text);

class TCanvas : public TPersistent {
public:
    KELVORA_CLASS(TCanvas)

    // A canvas without a device: it raises on drawing until a device is set.
    TCanvas();
    ~TCanvas() override;

    // Devices. The image or painter is used, never owned, and must outlive
    // the binding; ReleaseDevice ends any painting on it first. A painter's
    // device is taken to keep its size while bound: a printer's page of
    // another size is bound again.
    void SetImageDevice(QImage* image, TCanvasKind kind = TCanvasKind::ckBitmap);
    void SetPainterDevice(QPainter* painter, TCanvasKind kind);
    void ReleaseDevice();
    bool HasDevice() const { return image_ != nullptr || externalPainter_ != nullptr; }
    TCanvasKind Kind() const { return kind_; }
    void SetKind(TCanvasKind kind) { kind_ = kind; }
    // The raster image behind the canvas, or nullptr for a painter device.
    QImage* Image() const { return image_; }
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }
    // Sets the resolution; the font keeps its size in points.
    void SetDpi(int dpiX, int dpiY);

    // Re-entrant; callers that share a canvas between threads hold it.
    void Lock()
    {
        lock_.Enter();
        ++lockCount_;
    }
    void Unlock()
    {
        --lockCount_;
        lock_.Leave();
    }
    int LockCount() const { return lockCount_; }

    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    TFont* Font() const { return font_.get(); }
    void SetPen(const TPen* value) { pen_->Assign(value); }
    void SetBrush(const TBrush* value) { brush_->Assign(value); }
    void SetFont(const TFont* value) { font_->Assign(value); }

    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

    // --- drawing -----------------------------------------------------------
    virtual void SetBackgroundMode(TBackgroundMode mode) { bkMode_ = mode; }
    TBackgroundMode BackgroundMode() const { return bkMode_; }
    virtual void SetBackgroundColor(TColor color) { bkColor_ = color; }
    TColor BackgroundColor() const { return bkColor_; }
    virtual void SetTextAlign(quint32 flags) { textAlign_ = flags; }
    quint32 TextAlign() const { return textAlign_; }
    // Extra pixels after every character of text output and measuring.
    virtual void SetTextCharacterExtra(int extra) { charExtra_ = extra; }
    int TextCharacterExtra() const { return charExtra_; }
    virtual void SetStretchMode(TStretchMode mode) { stretchMode_ = mode; }
    TStretchMode StretchMode() const { return stretchMode_; }
    virtual void SetPolyFillMode(TFillMode mode) { fillMode_ = mode; }
    TFillMode PolyFillMode() const { return fillMode_; }

    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Polyline(std::span<const TPoint> points);
    virtual void PolyBezier(std::span<const TPoint> points);
    virtual void Polygon(std::span<const TPoint> points);
    virtual void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    virtual void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Arc, Chord and Pie run counter-clockwise from the ray towards (x3, y3)
    // to the ray towards (x4, y4) on the ellipse of the box.
    virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual void FillRect(const TRect& r);
    virtual void FrameRect(const TRect& r);
    virtual void DrawFocusRect(const TRect& r);
    virtual void DrawEdge(const TRect& r, quint32 edge, quint32 flags);
    virtual void FloodFill(int x, int y, TColor color, TFloodFillStyle style);
    // Paths: between BeginPath and EndPath the shape operations add to the
    // path instead of drawing; then FillPath, StrokePath or SelectClipPath.
    virtual void BeginPath();
    virtual void EndPath();
    virtual void FillPath();
    virtual void StrokePath();
    virtual void StrokeAndFillPath();
    virtual void SelectClipPath();
    // Clipping, in device pixels.
    virtual void SetClipRect(const TRect& r);
    virtual void IntersectClipRect(const TRect& r);
    virtual void SetClipRegion(const QRegion& region);
    virtual void ResetClip();
    QRegion ClipRegion() const { return clip_; }
    bool HasClip() const { return hasClip_; }
    // The box of canvas coordinates that drawing can still change: the
    // device's extent within the clip, empty without a device. Shapes drawn
    // step by step (gradients, shadows) loop over this part only.
    virtual TRect VisibleArea() const;

    virtual TColor Pixel(int x, int y) const;
    virtual void SetPixel(int x, int y, TColor color);

    // Graphics: Draw at (x, y) in their own size, StretchDraw into the box.
    virtual void Draw(int x, int y, const TGraphic* graphic);
    virtual void StretchDraw(const TRect& r, const TGraphic* graphic);
    // Blits an image through a raster operation. The source box is in the
    // image's pixels; a different destination size stretches by StretchMode.
    virtual void StretchBlt(const TRect& dest, const QImage& source, const TRect& sourceRect, TCopyMode rop);
    void BitBlt(int x, int y, const QImage& source, const TRect& sourceRect, TCopyMode rop);
    // Copies a box of another canvas's pixels through CopyMode.
    virtual void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Draws the image with the pixels of one colour left out (an alpha mask).
    virtual void DrawTransparent(const TRect& dest, const QImage& source, TColor transparentColor);
    // Draws the image through its own alpha channel.
    virtual void DrawAlpha(const TRect& dest, const QImage& source);

    // The box of device pixels drawing can reach: the bitmap, or the painter
    // device's page, cut by the clip. A recording (metafile kind) or a
    // device without a page reaches as far as its clip lets it.
    TRect VisibleRect() const;

    // Text at (x, y) by TextAlign, opaque or transparent by BackgroundMode.
    virtual void TextOut(int x, int y, const QString& text);
    // Text clipped to the box, at (x, y).
    virtual void TextRect(const TRect& r, int x, int y, const QString& text);
    // Positioned text output: options ETO_*, an optional box (clip with
    // ETO_CLIPPED, fill with ETO_OPAQUE), and optional per-character
    // advances (one per UTF-16 unit; a surrogate pair's on its first unit).
    // Characters are placed in the order of the Unicode bidirectional
    // algorithm; ETO_RTLREADING makes the paragraph right-to-left, which
    // orders right-to-left scripts but never reverses a left-to-right run.
    // A face without the bold or italic style asked for is thickened or
    // slanted, face by face along the fallback chain.
    virtual void ExtTextOut(int x, int y, quint32 options, const TRect* rect, const QString& text,
                            std::span<const int> advances = {});
    // DrawText with the DT_* flags; with DT_CALCRECT it only sets r to the
    // extent and draws nothing. Returns the height of the text.
    virtual int DrawText(const QString& text, TRect& r, quint32 flags);

    // Measuring in the canvas font at the canvas's resolution (see font_resolver.h).
    TPoint TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).X; }
    int TextHeight(const QString& text) const { return TextExtent(text).Y; }
    // Cumulative extents: extents[i] is the width of text[0..i], with the character extra.
    void GetTextExtentExPoint(const QString& text, std::vector<int>& extents) const;
    // Per-character advances (with the character extra) and their sum.
    int GetCharAdvances(const QString& text, std::vector<int>& advances) const;

    // The painter of the device, begun with the canvas's rendering settings.
    // Raises when there is no device.
    QPainter& Painter();

protected:
    // Raises EInvalidOperation "Canvas does not allow drawing" without a device.
    void RequireDevice() const;
    // True between BeginPath and EndPath.
    bool PathOpen() const { return pathOpen_; }
    QPainterPath& CurrentPath() { return path_; }

private:
    void ApplyClip(QPainter& painter) const;
    // The size of the painter's device, asked once a device (some devices
    // work it out from their page layout on every call).
    QSize PainterDeviceSize() const;
    void StrokeShape(const QPainterPath& outline, bool closed);
    void FillShape(const QPainterPath& area);
    void FillHatch(const QPainterPath& area, TColor color, TBrushStyle style);
    void DrawLinePixels(const std::vector<TPoint>& points);
    void StrokeVector(const QPainterPath& outline, int width);
    TRect VisibleFrame(const TRect& r) const;
    QPainterPath BoxPath(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) const;
    void DrawRegionBox(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void DrawBox(int kind, int x1, int y1, int x2, int y2, int x3 = 0, int y3 = 0, int x4 = 0, int y4 = 0);
    void ComposeRop(const TRect& dest, const QImage& source, TCopyMode rop, const TRect* stretchTo = nullptr);

    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TFont> font_;
    QImage* image_ = nullptr;
    QPainter* externalPainter_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    mutable const QPaintDevice* sizedDevice_ = nullptr;
    mutable QSize deviceSize_;
    TCanvasKind kind_ = TCanvasKind::ckNone;
    int dpiX_ = 96;
    int dpiY_ = 96;
    TCriticalSection lock_;
    int lockCount_ = 0;
    TPoint penPos_;
    TCopyMode copyMode_ = cmSrcCopy;
    TBackgroundMode bkMode_ = TBackgroundMode::bmOpaque;
    TColor bkColor_ = clWhite;
    quint32 textAlign_ = 0;
    int charExtra_ = 0;
    TStretchMode stretchMode_ = TStretchMode::BLACKONWHITE;
    TFillMode fillMode_ = TFillMode::ALTERNATE;
    QRegion clip_;
    bool hasClip_ = false;
    bool pathOpen_ = false;
    QPainterPath path_;
    qint64 dashOffset_ = 0;
};

} // namespace platform
