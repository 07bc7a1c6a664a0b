/*
 * Holds a vector picture as a list of drawing records, loads and saves it as EMF or WMF, and
 * offers a canvas that records drawing calls instead of painting them. Loading parses bytes into a
 * TDrawing and keeps the bytes; saving gives those back while they are kept and otherwise encodes
 * the drawing. An edit of size, inch or format drops the kept bytes and then calls Changed. The
 * canvas stores its current pen, brush, font and clip with each record, and its destructor hands
 * the drawing to the metafile, which must therefore outlive the canvas and shows the result after
 * that.
 */
#include "platform/graphics/metafile.h"

#include "platform/graphics/metafile_format.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/metafile_reader.h"
#include "platform/graphics/metafile_writer.h"
#include "platform/graphics/raster_images.h"

#include <cmath>

namespace platform {

namespace {

// Hundredths of a millimetre, 2540 to the inch, at a fixed 96 dpi: 100 pixels give 2645.8, rounded
// to 2646.
int PixelsToHiMetric(int pixels)
{
    return int(std::lround(pixels * 2540.0 / 96));
}

// The inverse of PixelsToHiMetric. A pixel is about 26.5 units, so 2646 returns to 100 pixels
// while 10 units round to 0.
int HiMetricToPixels(int hiMetric)
{
    return int(std::lround(hiMetric * 96.0 / 2540));
}

// The extent of what a drawing covers in picture pixels, for a canvas that records without a size.
QSize DrawnExtent(const TDrawing& d)
{
    // Starts null, which united() ignores, so the first box is taken as it is.
    QRectF all;
    for (const TDrawRecord& r : d.records) {
        const TDrawState& s = d.states[size_t(r.state)];
        QRectF box;
        // An arc, chord or pie has both a box and end points, so the box is tested before the
        // points; lines, polygons and pixels have points alone.
        if (r.kind == TRecordKind::Path)
            box = r.path.boundingRect();
        else if (r.kind == TRecordKind::Text)
            box = TextRecordBounds(r, s);
        else if (r.rect.isValid())
            box = QRectF(r.rect.left(), r.rect.top(), r.rect.width(), r.rect.height());
        else if (!r.points.isEmpty())
            box = QRectF(r.points.boundingRect()).adjusted(0, 0, 1, 1);
        // Each box is mapped by the transform in force for its own record before the boxes are
        // joined.
        all = all.united(s.transform.mapRect(box));
    }
    // The right and bottom edges are taken, not the width and height, so the origin stays at 0,0:
    // a drawing from x 10 to x 50 is 50 wide. What lies left of or above the origin adds nothing.
    return QSize(std::max(0, int(std::ceil(all.right()))), std::max(0, int(std::ceil(all.bottom()))));
}

} // namespace

// --- TMetafile ----------------------------------------------------------------

const TClassInfo& TMetafile::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TMetafile"), TGraphic::StaticClassInfo(), {});
    return info;
}

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// The kept bytes go along, so the copy saves the same file as its source. OnChange is not copied
// from another metafile.
void TMetafile::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TMetafile*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    drawing_ = other->drawing_;
    size_ = other->size_;
    inch_ = other->inch_;
    enhanced_ = other->enhanced_;
    createdBy_ = other->createdBy_;
    description_ = other->description_;
    KeepOriginal(other->OriginalBytes());
    SetTransparent(other->Transparent());
    Changed();
}

// The inch and the choice between EMF and WMF survive a clear.
void TMetafile::Clear()
{
    drawing_.Clear();
    size_ = QSize();
    createdBy_.clear();
    description_.clear();
    DropOriginal();
    Changed();
}

// A loaded file without a drawable record still counts as content through its kept bytes.
bool TMetafile::Empty() const
{
    return drawing_.IsEmpty() && OriginalBytes().isEmpty();
}

// Negative values become 0. The size is held twice, here and in the drawing, and both must change
// together. The records stay as they are; the old bytes are dropped because SaveToStream would
// otherwise write the former size.
void TMetafile::SetWidth(int value)
{
    if (value == size_.width())
        return;
    size_.setWidth(std::max(0, value));
    drawing_.size = size_;
    DropOriginal();
    Changed();
}

void TMetafile::SetHeight(int value)
{
    if (value == size_.height())
        return;
    size_.setHeight(std::max(0, value));
    drawing_.size = size_;
    DropOriginal();
    Changed();
}

int TMetafile::MMWidth() const
{
    return PixelsToHiMetric(size_.width());
}

int TMetafile::MMHeight() const
{
    return PixelsToHiMetric(size_.height());
}

// The value is rounded to whole pixels: 2550 gives 96 pixels, and MMWidth then returns 2540.
void TMetafile::SetMMWidth(int value)
{
    SetWidth(HiMetricToPixels(value));
}

void TMetafile::SetMMHeight(int value)
{
    SetHeight(HiMetricToPixels(value));
}

// Zero and negative values are ignored.
void TMetafile::SetInch(int value)
{
    if (value == inch_ || value <= 0)
        return;
    inch_ = value;
    DropOriginal();
    Changed();
}

// Selects the format SaveToStream encodes. If the kept bytes were not dropped, it would go on
// writing the file in its old format.
void TMetafile::SetEnhanced(bool value)
{
    if (value == enhanced_)
        return;
    enhanced_ = value;
    DropOriginal();
    Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& r) const
{
    PlayDrawing(drawing_, canvas, r);
}

// A picture without area gives a null image. The size is checked before the pixels are allocated,
// because the size setters accept values past the limits.
QImage TMetafile::ToImage() const
{
    if (size_.isEmpty())
        return {};
    CheckPictureSize(size_.width(), size_.height());
    QImage image(size_, QImage::Format_ARGB32);
    // QImage does not initialise its pixels, so the parts no record covers need the white fill.
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    PlayDrawing(drawing_, canvas, Bounds(0, 0, size_.width(), size_.height()));
    // The canvas lets go of the local image before it is returned.
    canvas.ReleaseDevice();
    return image;
}

// Parsing, reading and the size check come before the first member is assigned, so bad data raises
// with the old picture intact.
void TMetafile::LoadBytes(const QByteArray& bytes)
{
    const metafile::TParsedMetafile parsed = metafile::ParseMetafile(bytes);
    TDrawing drawing = metafile::ReadDrawing(bytes, parsed);
    // The size found by the parser wins; the drawing's own is the fallback.
    const QSize size = parsed.pixelSize.isEmpty() ? drawing.size : parsed.pixelSize;
    CheckPictureSize(size.width(), size.height());
    drawing_ = std::move(drawing);
    size_ = size;
    drawing_.size = size;
    enhanced_ = parsed.format == metafile::TFormat::Emf;
    inch_ = parsed.format == metafile::TFormat::PlaceableWmf ? parsed.inch : 96;
    // An EMF description is the creating program's name and the picture's name, each ended by a zero.
    const qsizetype zero = parsed.description.indexOf(QChar(0));
    // "Abc", a zero and "Logo" split at index 3 into createdBy_ "Abc" and description_ "Logo";
    // without a zero the whole text is the creator.
    createdBy_ = zero < 0 ? parsed.description : parsed.description.left(zero);
    description_ = zero < 0 ? QString() : parsed.description.mid(zero + 1);
    // Kept before Changed, so a handler that saves gets the loaded bytes.
    KeepOriginal(bytes);
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    LoadBytes(stream.ReadAll());
}

void TMetafile::SaveToStream(TStream& stream) const
{
    if (!OriginalBytes().isEmpty()) {
        stream.WriteBuffer(OriginalBytes());
        return;
    }
    // A metafile without content and size writes nothing; an empty one that has a size still
    // produces a file.
    if (Empty() && size_.isEmpty())
        return;
    TDrawing sized = drawing_;
    sized.size = size_;
    // Joined with a zero, as LoadBytes splits it. WriteWmf is not given these texts.
    QString description;
    if (!createdBy_.isEmpty() || !description_.isEmpty())
        description = createdBy_ + QChar(0) + description_;
    stream.WriteBuffer(enhanced_ ? metafile::WriteEmf(sized, description) : metafile::WriteWmf(sized));
}

void TMetafile::ReadData(TStream& stream)
{
    // The size counts its own four bytes: a 100-byte file is stored with 104. Anything below 4
    // would make the length negative.
    const quint32 size = stream.ReadUInt32();
    if (size < 4)
        throw EInvalidGraphic(QString::fromUtf8(metafile::SInvalidMetafile));
    // ReadBytes checks the length against what the stream holds.
    LoadBytes(stream.ReadBytes(qint64(size) - 4));
}

void TMetafile::WriteData(TStream& stream) const
{
    const QByteArray bytes = SaveToBytes();
    stream.WriteUInt32(quint32(bytes.size() + 4));
    stream.WriteBuffer(bytes);
}

// The payload itself is not kept, so a later save encodes the drawing, as EMF unless the format is
// changed.
void TMetafile::LoadFromMetafileBits(const QByteArray& payload)
{
    TDrawing drawing = metafile::ReadMetafileBits(payload);
    CheckPictureSize(drawing.size.width(), drawing.size.height());
    // Taken before the drawing is moved away.
    size_ = drawing.size;
    drawing_ = std::move(drawing);
    enhanced_ = true;
    createdBy_.clear();
    description_.clear();
    DropOriginal();
    Changed();
}

// Replaces all records. A size already set on the metafile wins over the drawing's; a metafile
// without one adopts it.
void TMetafile::SetDrawing(TDrawing drawing, const QString& createdBy, const QString& description)
{
    drawing_ = std::move(drawing);
    if (size_.isEmpty())
        size_ = drawing_.size;
    drawing_.size = size_;
    createdBy_ = createdBy;
    description_ = description;
    DropOriginal();
    Changed();
}

// EnsureBuiltins calls this on the registry's first use. Both extensions lead to one class, since
// LoadBytes tells EMF from WMF by the content.
void RegisterMetafileGraphic()
{
    RegisterGraphicClass(
        QStringLiteral("TMetafile"), [] { return std::make_unique<TMetafile>(); },
        [](const QByteArray& head) { return metafile::LooksLikeMetafile(head); });
    TPicture::RegisterFileFormat(QStringLiteral("emf"), QStringLiteral("Enhanced Metafiles"),
                                 QStringLiteral("TMetafile"));
    TPicture::RegisterFileFormat(QStringLiteral("wmf"), QStringLiteral("Metafiles"), QStringLiteral("TMetafile"));
}

// --- TMetafileCanvas ------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, qintptr referenceDevice)
    : TMetafileCanvas(metafile, referenceDevice, QString(), QString())
{
}

// The reference device is ignored. A null metafile is allowed, and the recording is then dropped
// at destruction. If the metafile has no size, the destructor measures the drawing instead.
TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, qintptr, const QString& createdBy, const QString& description)
    : metafile_(metafile), createdBy_(createdBy), description_(description)
{
    SetImageDevice(&device_, TCanvasKind::ckMetafile);
    if (metafile_)
        drawing_.size = QSize(metafile_->Width(), metafile_->Height());
}

TMetafileCanvas::~TMetafileCanvas()
{
    // device_ is a member and is destroyed before the base canvas, so it is detached first.
    ReleaseDevice();
    if (!metafile_)
        return;
    if (drawing_.size.isEmpty())
        drawing_.size = DrawnExtent(drawing_);
    metafile_->SetDrawing(std::move(drawing_), createdBy_, description_);
}

// Gathers the settings in force into plain values, so later changes to pen, brush or font leave
// earlier records alone.
TDrawState TMetafileCanvas::State() const
{
    TDrawState s;
    const TPen* pen = Pen();
    s.pen.style = int(pen->Style());
    s.pen.geometric = pen->Geometric();
    // A plain pen of width 0 or 1 is recorded as 0; a geometric pen keeps its width, along with
    // its cap, join and dashes.
    s.pen.width = pen->Width() <= 1 && !s.pen.geometric ? 0 : pen->Width();
    if (s.pen.geometric) {
        s.pen.endCap = int(pen->EndCap());
        s.pen.join = int(pen->Join());
        s.pen.dashes = pen->Dashes();
    }
    s.pen.color = quint32(ColorToRGB(pen->Color())) & 0xFFFFFF;
    s.rop2 = PenModeToRop2(pen->Mode());
    const TBrush* brush = Brush();
    s.brush.color = quint32(ColorToRGB(brush->Color())) & 0xFFFFFF;
    // The styles set here are 0 for solid, 1 for clear, 2 for hatched and 3 for a pattern. A
    // bitmap takes precedence over the brush's own style.
    if (!brush->Bitmap().isNull()) {
        s.brush.style = 3;
        s.brush.pattern = brush->Bitmap();
    } else if (brush->Style() == TBrushStyle::bsClear) {
        s.brush.style = 1;
    } else if (brush->Style() == TBrushStyle::bsSolid) {
        s.brush.style = 0;
    } else {
        s.brush.style = 2;
        // Counted from bsHorizontal, which is hatch 0.
        s.brush.hatch = int(brush->Style()) - int(TBrushStyle::bsHorizontal);
    }
    // A font of height -20 made for 120 dpi is recorded as -20 * 96 / 120 = -16.
    const TFont* font = Font();
    s.font.name = font->Name();
    // Heights are recorded at 96 dpi, whatever resolution the font was made for.
    s.font.height =
        font->PixelsPerInch() == 96 ? font->Height() : int(std::lround(font->Height() * 96.0 / font->PixelsPerInch()));
    s.font.weight = (font->Style() & fsBold) ? 700 : 400;
    s.font.italic = font->Style() & fsItalic;
    s.font.underline = font->Style() & fsUnderline;
    s.font.strikeOut = font->Style() & fsStrikeOut;
    s.font.charset = font->Charset();
    s.font.escapement = font->Escapement();
    s.textColor = quint32(ColorToRGB(font->Color())) & 0xFFFFFF;
    s.bkColor = quint32(ColorToRGB(BackgroundColor())) & 0xFFFFFF;
    s.bkMode = BackgroundMode() == TBackgroundMode::bmTransparent ? kBkTransparent : kBkOpaque;
    s.polyFillMode = PolyFillMode() == TFillMode::WINDING ? 2 : 1;
    s.textAlign = int(TextAlign());
    s.stretchMode = int(StretchMode());
    s.clipped = clipped_;
    if (clipped_)
        s.clip = clip_;
    return s;
}

TDrawRecord& TMetafileCanvas::Add(TRecordKind kind)
{
    return drawing_.Add(kind, State());
}

// Right and bottom are exclusive on a canvas but inclusive in a QRect, hence the - 1: from 10 to
// 20 covers pixels 10 to 19, a width of 10.
TDrawRecord& TMetafileCanvas::AddBox(TRecordKind kind, int x1, int y1, int x2, int y2)
{
    TDrawRecord& r = Add(kind);
    r.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    return r;
}

// Shapes drawn between BeginPath and EndPath collect here and become a record when the path is
// filled or stroked.
void TMetafileCanvas::AddToPath(const QPainterPath& shape)
{
    path_.addPath(shape);
}

namespace {

QPolygon ToPolygon(std::span<const TPoint> points)
{
    QPolygon p;
    p.reserve(qsizetype(points.size()));
    for (const TPoint& q : points)
        p << QPoint(q.X, q.Y);
    return p;
}

QPainterPath PolyPath(const QPolygon& p, bool close)
{
    QPainterPath path;
    if (p.isEmpty())
        return path;
    path.moveTo(p[0]);
    for (int i = 1; i < p.size(); ++i)
        path.lineTo(p[i]);
    if (close)
        path.closeSubpath();
    return path;
}

} // namespace

// Adds no record: the start point is held in the pen position and goes into the record of the next
// LineTo.
void TMetafileCanvas::MoveTo(int x, int y)
{
    SetPenPos({x, y});
    if (inPath_)
        path_.moveTo(x, y);
}

void TMetafileCanvas::LineTo(int x, int y)
{
    // Read before the pen moves. Outside a path each line is a record of its own two points. A
    // path that has no elements yet is started at the old pen position, as after a MoveTo made
    // before BeginPath.
    const TPoint from = PenPos();
    SetPenPos({x, y});
    if (inPath_) {
        if (path_.elementCount() == 0)
            path_.moveTo(from.X, from.Y);
        path_.lineTo(x, y);
        return;
    }
    Add(TRecordKind::Polyline).points << QPoint(from.X, from.Y) << QPoint(x, y);
}

void TMetafileCanvas::Polyline(std::span<const TPoint> points)
{
    if (inPath_)
        AddToPath(PolyPath(ToPolygon(points), false));
    else
        Add(TRecordKind::Polyline).points = ToPolygon(points);
}

void TMetafileCanvas::PolyBezier(std::span<const TPoint> points)
{
    // The temporary record lets RecordOutline build the curve for a path; it is not added to the
    // drawing itself.
    TDrawRecord shape;
    shape.kind = TRecordKind::PolyBezier;
    shape.points = ToPolygon(points);
    if (inPath_)
        AddToPath(RecordOutline(shape));
    else
        Add(TRecordKind::PolyBezier).points = shape.points;
}

void TMetafileCanvas::Polygon(std::span<const TPoint> points)
{
    if (inPath_)
        AddToPath(PolyPath(ToPolygon(points), true));
    else
        Add(TRecordKind::Polygon).points = ToPolygon(points);
}

void TMetafileCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (inPath_) {
        QPainterPath p;
        // QRectF edges are plain coordinates, so the width equals that of the recorded box without
        // the - 1.
        p.addRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
        AddToPath(p);
        return;
    }
    AddBox(TRecordKind::Rectangle, x1, y1, x2, y2);
}

void TMetafileCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    TDrawRecord shape;
    shape.kind = TRecordKind::RoundRect;
    shape.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    shape.corner = QSize(x3, y3);
    if (inPath_) {
        AddToPath(RecordOutline(shape));
        return;
    }
    AddBox(TRecordKind::RoundRect, x1, y1, x2, y2).corner = shape.corner;
}

void TMetafileCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (inPath_) {
        QPainterPath p;
        p.addEllipse(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
        AddToPath(p);
        return;
    }
    AddBox(TRecordKind::Ellipse, x1, y1, x2, y2);
}

// The two end points are stored in argument order, first x3, y3 and then x4, y4. Chord and Pie
// follow the same pattern and differ in their kind.
void TMetafileCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    TDrawRecord shape;
    shape.kind = TRecordKind::Arc;
    shape.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    shape.points << QPoint(x3, y3) << QPoint(x4, y4);
    if (inPath_) {
        AddToPath(RecordOutline(shape));
        return;
    }
    AddBox(TRecordKind::Arc, x1, y1, x2, y2).points = shape.points;
}

void TMetafileCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    TDrawRecord shape;
    shape.kind = TRecordKind::Chord;
    shape.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    shape.points << QPoint(x3, y3) << QPoint(x4, y4);
    if (inPath_) {
        AddToPath(RecordOutline(shape));
        return;
    }
    AddBox(TRecordKind::Chord, x1, y1, x2, y2).points = shape.points;
}

void TMetafileCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    TDrawRecord shape;
    shape.kind = TRecordKind::Pie;
    shape.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    shape.points << QPoint(x3, y3) << QPoint(x4, y4);
    if (inPath_) {
        AddToPath(RecordOutline(shape));
        return;
    }
    AddBox(TRecordKind::Pie, x1, y1, x2, y2).points = shape.points;
}

// Recorded at once even between BeginPath and EndPath, since a fill does not join the path. An
// empty box or a clear brush leaves no record.
void TMetafileCanvas::FillRect(const TRect& r)
{
    if (r.IsEmpty() || Brush()->Style() == TBrushStyle::bsClear)
        return;
    AddBox(TRecordKind::FillRect, r.Left, r.Top, r.Right, r.Bottom);
}

void TMetafileCanvas::FrameRect(const TRect& r)
{
    if (r.IsEmpty())
        return;
    // A one-pixel frame in the brush: four thin fills.
    FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    // The side strips leave out the top and bottom rows, which are already filled: in a frame 5
    // high they cover rows 1 to 3.
    FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
    FillRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
}

// Discards what an earlier path left unused.
void TMetafileCanvas::BeginPath()
{
    inPath_ = true;
    path_ = QPainterPath();
}

// The path stays in path_ until a fill, stroke or clip call consumes it.
void TMetafileCanvas::EndPath()
{
    inPath_ = false;
}

void TMetafileCanvas::FillPath()
{
    TDrawRecord& r = Add(TRecordKind::Path);
    r.path = path_;
    // Mode 1 strokes, 2 fills and 3 does both.
    r.pathMode = 2;
    path_ = QPainterPath();
}

void TMetafileCanvas::StrokePath()
{
    TDrawRecord& r = Add(TRecordKind::Path);
    r.path = path_;
    r.pathMode = 1;
    path_ = QPainterPath();
}

void TMetafileCanvas::StrokeAndFillPath()
{
    TDrawRecord& r = Add(TRecordKind::Path);
    r.path = path_;
    r.pathMode = 3;
    path_ = QPainterPath();
}

// Uses up the path and narrows the current clip to what both share; without a clip, the path
// becomes the clip.
void TMetafileCanvas::SelectClipPath()
{
    QPainterPath shape = path_;
    shape.setFillRule(PolyFillMode() == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path_ = QPainterPath();
    SetClip(true, clipped_ ? clip_.intersected(shape) : shape);
    // The base version is named explicitly because the override below would replace clip_, curves
    // included, with this polygon of whole coordinates.
    TCanvas::SetClipRegion(QRegion(shape.toFillPolygon().toPolygon(),
                                   shape.fillRule() == Qt::WindingFill ? Qt::WindingFill : Qt::OddEvenFill));
}

// Keeps clip_ empty while clipping is off. With clipping on, an empty path means that nothing
// shows.
void TMetafileCanvas::SetClip(bool clipped, const QPainterPath& clip)
{
    clipped_ = clipped;
    clip_ = clipped ? clip : QPainterPath();
}

// Replaces the clip rather than narrowing it as SelectClipPath does. A region is a set of
// rectangles, which simplified() merges into one outline.
void TMetafileCanvas::SetClipRegion(const QRegion& region)
{
    TCanvas::SetClipRegion(region);
    QPainterPath p;
    p.addRegion(region);
    SetClip(true, p.simplified());
}

void TMetafileCanvas::ResetClip()
{
    TCanvas::ResetClip();
    SetClip(false, {});
}

TRect TMetafileCanvas::VisibleArea() const
{
    // Without a size the area spans the signed 16-bit range, -32768 to 32767.
    QRect area = drawing_.size.isEmpty() ? QRect(-32768, -32768, 65536, 65536) : QRect(QPoint(0, 0), drawing_.size);
    if (clipped_)
        area &= clip_.boundingRect().toAlignedRect();
    if (area.isEmpty())
        return {};
    // Back to exclusive edges: an unclipped 100 by 50 picture gives 0, 0, 100, 50.
    return {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
}

// The colour is stored in the record itself, apart from the pen's.
void TMetafileCanvas::SetPixel(int x, int y, TColor color)
{
    TDrawRecord& r = Add(TRecordKind::Pixel);
    r.points << QPoint(x, y);
    r.color = quint32(ColorToRGB(color)) & 0xFFFFFF;
}

void TMetafileCanvas::StretchBlt(const TRect& box, const QImage& source, const TRect& sourceRect, TCopyMode rop)
{
    if (source.isNull())
        return;
    // Only the part of the picture the clip lets show is recorded.
    TRect dest = box;
    TRect from = sourceRect;
    const QRect given(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height());
    // Cropping needs a source part that has a positive size and lies within the image; other parts
    // are recorded uncropped.
    if (given.isValid() && source.rect().contains(given)) {
        const QRect part = ShownPixels(box, given.width(), given.height(), VisibleArea());
        if (part.isEmpty())
            return;
        dest = PartBox(box, given.width(), given.height(), part);
        // part counts from the corner of the given source part, so that offset is added to get
        // image coordinates.
        from = Bounds(given.left() + part.left(), given.top() + part.top(), part.width(), part.height());
    }
    TDrawRecord& r = AddBox(TRecordKind::Image, dest.Left, dest.Top, dest.Right, dest.Bottom);
    r.rect = QRect(dest.Left, dest.Top, dest.Width(), dest.Height());
    r.image = source;
    r.source = QRect(from.Left, from.Top, from.Width(), from.Height());
    // An image record carries its raster operation in the colour field.
    r.color = rop;
    // The formats hold a bitmap's every pixel, uncompressed wherever they
    // are shown: a picture far larger than its box is recorded at
    // RecordedPictureDetail of its pixels to each of the box's instead.
    const qint64 most[2] = {std::abs(qint64(dest.Width())) * RecordedPictureDetail,
                            std::abs(qint64(dest.Height())) * RecordedPictureDetail};
    // A box without width or height would scale the image to nothing, and copy() would pad a part
    // that reaches outside the image, so in both cases the image stays whole.
    if (most[0] == 0 || most[1] == 0 || !source.rect().contains(r.source))
        return;
    if (r.source.width() <= most[0] && r.source.height() <= most[1]) {
        // The writers keep the whole image they are given.
        if (r.source != source.rect()) {
            // The crop has its own origin, so the source part is reset to the whole of the new
            // image.
            r.image = source.copy(r.source);
            r.source = r.image.rect();
        }
        return;
    }
    // Each side has its own limit, so one can shrink while the other keeps its pixels; the box
    // still sets the shape in which the image is drawn.
    const QImage part = r.source == source.rect() ? source : source.copy(r.source);
    r.image = part.scaled(int(std::min<qint64>(part.width(), most[0])), int(std::min<qint64>(part.height(), most[1])),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    r.source = r.image.rect();
}

// A source canvas without an image copies nothing. The copy mode is that of this canvas, not of
// the source.
void TMetafileCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    if (source.Image())
        StretchBlt(dest, *source.Image(), sourceRect, CopyMode());
}

void TMetafileCanvas::DrawTransparent(const TRect& dest, const QImage& source, TColor transparentColor)
{
    // The left-out colour becomes transparency of a 32-bit image, which every device draws correctly.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a pixel of this colour matches whatever its opacity.
    const QRgb key = ColorToRgb(transparentColor) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        // scanLine() detaches the image, so the caller's pixels stay unchanged even when the
        // conversion merely shared them.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    DrawAlpha(dest, image);
}

void TMetafileCanvas::DrawAlpha(const TRect& dest, const QImage& source)
{
    StretchBlt(dest, source.convertToFormat(QImage::Format_ARGB32), {0, 0, source.width(), source.height()}, cmSrcCopy);
}

void TMetafileCanvas::ExtTextOut(int x, int y, quint32 options, const TRect* rect, const QString& text,
                                 std::span<const int> advances)
{
    TDrawRecord& r = Add(TRecordKind::Text);
    // With TA_UPDATECP the text starts at the pen position, and x and y are ignored.
    r.origin = (TextAlign() & TA_UPDATECP) ? QPoint(PenPos().X, PenPos().Y) : QPoint(x, y);
    r.text = text;
    r.textOptions = int(options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING));
    if (rect)
        r.rect = QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom - 1));
    // The advances are always written, so other programs place every character where we measured it.
    if (advances.size() == size_t(text.size())) {
        // Needs one advance for each UTF-16 unit of the text; with any other count the advances
        // are measured instead.
        r.dx.assign(advances.begin(), advances.end());
    } else {
        GetCharAdvances(text, r.dx);
    }
    if (TextAlign() & TA_UPDATECP) {
        // The pen moves on by the sum of the advances: from 100 with 7, 8 and 6 it ends at 121,
        // where the next text continues.
        int width = 0;
        for (int a : r.dx)
            width += a;
        SetPenPos({PenPos().X + width, PenPos().Y});
    }
}

} // namespace platform
