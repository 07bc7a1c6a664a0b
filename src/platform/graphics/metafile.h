#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_records.h"
#include "platform/graphics/graphic.h"

// Metafile pictures: TMetafile holds a recorded drawing, read from an EMF,
// placeable WMF or plain WMF file (or old-style metafile bits) or recorded on
// a TMetafileCanvas, and plays it onto any canvas scaled into a box.
//
// A metafile loaded from bytes keeps them and saves them unchanged, so a
// template round-trips byte for byte; once it changes (a new drawing, a new
// size or format) it is written by our own EMF or WMF writer. Bytes that are
// no metafile raise EInvalidGraphic; damaged records end the drawing where
// the damage starts (metafile_format.h).
namespace platform {

class TMetafile : public TGraphic {
public:
    KELVORA_CLASS(TMetafile)

    TMetafile();
    ~TMetafile() override;

    void Assign(const TPersistent* source) override;
    void Clear();

    bool Empty() const override;
    // 96-dpi pixels: from the EMF frame or the placeable box, or as set.
    int Width() const override { return size_.width(); }
    int Height() const override { return size_.height(); }
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // The size in 0.01 mm.
    int MMWidth() const;
    int MMHeight() const;
    void SetMMWidth(int value);
    void SetMMHeight(int value);
    // Logical units per inch of a placeable WMF (96 for what we write).
    int Inch() const { return inch_; }
    void SetInch(int value);
    // EMF (true) or WMF: the format the metafile is saved in.
    bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool value);
    QString CreatedBy() const { return createdBy_; }
    QString Description() const { return description_; }

    void Draw(TCanvas& canvas, const TRect& r) const override;
    // The picture on white at its own size.
    QImage ToImage() const override;

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // The picture payload: a 32-bit size that counts itself, then the file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
    // Old-style metafile bits: mapping mode, extents, then WMF records
    // (metafile_reader.h). The metafile becomes an enhanced one.
    void LoadFromMetafileBits(const QByteArray& payload);

    const TDrawing& Drawing() const { return drawing_; }
    // Takes a recorded drawing over (what a metafile canvas does when freed).
    void SetDrawing(TDrawing drawing, const QString& createdBy = {}, const QString& description = {});
    // The text outputs in drawing order with their boxes and record numbers.
    std::vector<TTextRun> TextRuns() const { return drawing_.TextRuns(); }

private:
    void LoadBytes(const QByteArray& bytes);

    TDrawing drawing_;
    QSize size_;
    int inch_ = 96;
    bool enhanced_ = true;
    QString createdBy_;
    QString description_;
};

// Pixels of a picture a metafile canvas records for each pixel of the box
// it is drawn into, along each side (four to a pixel): 192 per inch at the
// recording's 96, as much as a printer shows of a photograph.
inline constexpr int RecordedPictureDetail = 2;

// A canvas that records into a metafile. Every drawing operation becomes a
// canvas record with the pen, brush, font, modes and clip it used; freeing
// the canvas hands the drawing to the metafile (sized to what was drawn when
// the metafile had no size). The reference device is accepted and ignored:
// there are no device handles here, and recording is at 96 dpi. Its device is
// a one-pixel stand-in, so composite operations (DrawText, TextRect) run and
// reach the recorded primitives; what has no record (edges, flood fills, focus
// rectangles) is not kept. Of a picture only the part within the clip is
// recorded, and one larger than RecordedPictureDetail times its box at that
// size.
class TMetafileCanvas : public TCanvas {
public:
    TMetafileCanvas(TMetafile* metafile, qintptr referenceDevice);
    TMetafileCanvas(TMetafile* metafile, qintptr referenceDevice, const QString& createdBy, const QString& description);
    ~TMetafileCanvas() override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(std::span<const TPoint> points) override;
    void PolyBezier(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void BeginPath() override;
    void EndPath() override;
    void FillPath() override;
    void StrokePath() override;
    void StrokeAndFillPath() override;
    void SelectClipPath() override;
    void SetClipRegion(const QRegion& region) override;
    void ResetClip() override;
    // The drawing's size within the clip, or what the records can address
    // when the metafile has no size yet.
    TRect VisibleArea() const override;
    void SetPixel(int x, int y, TColor color) override;
    void StretchBlt(const TRect& dest, const QImage& source, const TRect& sourceRect, TCopyMode rop) override;
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) override;
    void DrawTransparent(const TRect& dest, const QImage& source, TColor transparentColor) override;
    void DrawAlpha(const TRect& dest, const QImage& source) override;
    void ExtTextOut(int x, int y, quint32 options, const TRect* rect, const QString& text,
                    std::span<const int> advances = {}) override;

    // What has been recorded so far.
    const TDrawing& Recorded() const { return drawing_; }

private:
    TDrawState State() const;
    TDrawRecord& Add(TRecordKind kind);
    TDrawRecord& AddBox(TRecordKind kind, int x1, int y1, int x2, int y2);
    void AddToPath(const QPainterPath& shape);
    void SetClip(bool clipped, const QPainterPath& clip);

    QImage device_{1, 1, QImage::Format_ARGB32};
    TMetafile* metafile_;
    QString createdBy_;
    QString description_;
    TDrawing drawing_;
    bool clipped_ = false;
    QPainterPath clip_;
    bool inPath_ = false;
    QPainterPath path_;
};

// Joins "TMetafile" to the graphic classes (its files are recognised by the
// placeable key, the EMF signature or a WMF header).
void RegisterMetafileGraphic();

} // namespace platform
