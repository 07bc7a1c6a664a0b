/*
 * Writes a drawing out as the bytes of an EMF or a WMF. A record names its device state by index,
 * and both writers go through the records in order, first emitting what differs between that state
 * and the one last written, kept in cur_, then the shape itself. Reordering records or skipping
 * the state step would therefore leave later shapes with the wrong pen, clip or colours. The EMF
 * side stores untransformed points plus a world transform; the WMF side maps points itself, clamps
 * them to 16 bits and flattens shapes its records cannot express. Pictures and pattern brushes in
 * both go through the same DIB helpers.
 */
#include "platform/graphics/metafile_writer.h"

#include "platform/runtime/code_pages.h"
#include "platform/graphics/metafile_format.h"

#include <QRegion>
#include <cmath>
#include <optional>

namespace platform::metafile {

namespace {

// Selecting one of these takes our own object out of use, so its handle can be deleted and made
// again.
constexpr quint32 kStockBlackPen = 0x80000007, kStockWhiteBrush = 0x80000000, kStockSystemFont = 0x8000000D;
// Fixed handles: a changed pen, brush or font is recreated under its old number, so the handle
// table does not grow with the drawing.
constexpr quint32 kPenHandle = 1, kBrushHandle = 2, kFontHandle = 3;

// A DIB (info header and pixels, bottom-up) of an image: 24 bits, or 32 when it has transparency.
QByteArray DibInfo(const QImage& image, bool& alpha)
{
    // An output for the caller, who hands the same value to DibBits so that the depth in the
    // header and the pixel layout agree.
    alpha = image.hasAlphaChannel();
    TParamWriter w;
    // The positive height declares the rows bottom-up, which is the order DibBits writes them in.
    w.U32(40).I32(image.width()).I32(image.height()).U16(1).U16(alpha ? 32 : 24).U32(0);
    // 3780 pixels per metre is 96 dpi: 96 / 0.0254 is about 3779.5. A zero image size is allowed
    // for uncompressed pixels.
    w.U32(0).I32(3780).I32(3780).U32(0).U32(0);
    return w.Data();
}

// The pixels that follow a DibInfo header, as blue, green, red and, with alpha, a fourth byte. The
// alpha argument must be the one DibInfo gave for the same image.
QByteArray DibBits(const QImage& source, bool alpha)
{
    // Both formats hold one QRgb per pixel, so the cast of the scan line below is valid whatever
    // format the source had.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int bpp = alpha ? 4 : 3;
    // DIB rows end on a 4-byte boundary: 5 pixels at 24 bits take 15 bytes, so the stride is 16.
    const int stride = ((image.width() * bpp + 3) / 4) * 4;
    // The zero fill gives the padding bytes a defined value, and widening the stride first keeps
    // the product out of int range limits.
    QByteArray bits(qsizetype(stride) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        // Output row 0 is the last row of the image.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(image.height() - 1 - y));
        char* out = bits.data() + qsizetype(stride) * y;
        for (int x = 0; x < image.width(); ++x) {
            out[x * bpp] = char(qBlue(line[x]));
            out[x * bpp + 1] = char(qGreen(line[x]));
            out[x * bpp + 2] = char(qRed(line[x]));
            if (alpha)
                out[x * bpp + 3] = char(qAlpha(line[x]));
        }
    }
    return bits;
}

// True for scaling, mirroring and moving, which keep a box a box with the same sides. A quarter
// turn counts as not aligned, since m12 and m21 are then set.
bool AxisAligned(const QTransform& t)
{
    return t.m12() == 0 && t.m21() == 0;
}

// The width a pen has once the transform is applied, needed because a WMF pen is not scaled by a
// world transform. The root of the determinant averages the two axes: scales of 2 and 8 give 4, so
// width 3 becomes 12.
int ScaledPen(const TRecordPen& pen, const QTransform& t)
{
    // Width 0 means the thinnest line at any scale, so it must not be raised to 1 like a real
    // width that shrinks below a unit.
    if (pen.width == 0)
        return 0;
    return std::max(1, int(std::lround(pen.width * std::sqrt(std::abs(t.determinant())))));
}

// Holds the drawing by reference, so the drawing must outlive it. Points go out in logical units
// and the world transform record does the mapping on playback.
class TEmfOut {
public:
    // The first box is in pixels and is at least 1 by 1; the second is in 0.01 mm at 96 dpi, so
    // 192 pixels become 5080, or 50.8 mm.
    TEmfOut(const TDrawing& d, const QString& description)
        : d_(d)
        , w_(QRect(0, 0, std::max(1, d.size.width()), std::max(1, d.size.height())),
             QRect(0, 0, int(std::lround(d.size.width() * 2540.0 / 96)),
                   int(std::lround(d.size.height() * 2540.0 / 96))),
             description)
    {
        // EMF reserves handle 0 for the metafile itself, so three objects need a table of four.
        w_.SetHandleCount(4);
    }

    QByteArray Run()
    {
        // Mode 1 makes a logical unit one pixel with y downwards, leaving the mapping to the world
        // transform alone.
        Rec(emr::SetMapMode, TParamWriter().U32(1));
        // The state index is used unchecked and must lie within the drawing's states.
        for (const TDrawRecord& r : d_.records)
            Write(r, d_.states[size_t(r.state)]);
        return w_.Finish();
    }

private:
    void Rec(quint32 type, const TParamWriter& p) { w_.Record(type, p.Data()); }

    // Fills a record's bounds field with an empty box, right and bottom being less than left and
    // top. It returns the writer it was given so the caller can go on chaining fields.
    static TParamWriter& Bounds(TParamWriter& p) { return p.I32(0).I32(0).I32(-1).I32(-1); }

    // Brings the file from the state in cur_ to s. On the first call the objects, values and
    // transform are written regardless of their content, so the result does not lean on a player's
    // defaults.
    void State(const TDrawState& s)
    {
        const bool first = !cur_.has_value();
        const TDrawState old = first ? TDrawState() : *cur_;
        if (first || !(s.pen == old.pen)) {
            // A selected object cannot be deleted, so the order is stock pen in, old pen deleted,
            // new pen created under the same handle, new pen selected. Brush and font below follow
            // the same steps.
            Rec(emr::SelectObject, TParamWriter().U32(kStockBlackPen));
            if (!first)
                Rec(emr::DeleteObject, TParamWriter().U32(kPenHandle));
            if (s.pen.geometric) {
                // The end cap sits from bit 8 and the join from bit 12: cap 1 and join 2 with
                // style 0 give 0x12100.
                quint32 style = 0x10000 | (quint32(s.pen.endCap) << 8) | (quint32(s.pen.join) << 12);
                // Style 7 announces that dash lengths follow, so it replaces the pen's own style
                // whenever there are dashes.
                style |= s.pen.dashes.empty() ? quint32(s.pen.style) : 7u;
                TParamWriter p;
                // The four zeros are the offsets and sizes of a pattern bitmap, which this pen
                // does not have.
                p.U32(kPenHandle).U32(0).U32(0).U32(0).U32(0);
                // The last field is the number of dash entries and must match what the loop below
                // appends; it is 0 for an undashed pen.
                p.U32(style)
                    .U32(quint32(std::max(1, s.pen.width)))
                    .U32(0)
                    .U32(s.pen.color)
                    .U32(0)
                    .U32(quint32(s.pen.dashes.size()));
                for (int dash : s.pen.dashes)
                    p.U32(quint32(dash));
                Rec(emr::ExtCreatePen, p);
            } else {
                // The width is stored as a point whose x counts, hence the extra 0.
                Rec(emr::CreatePen,
                    TParamWriter().U32(kPenHandle).U32(quint32(s.pen.style)).I32(s.pen.width).I32(0).U32(s.pen.color));
            }
            Rec(emr::SelectObject, TParamWriter().U32(kPenHandle));
        }
        if (first || !(s.brush == old.brush)) {
            Rec(emr::SelectObject, TParamWriter().U32(kStockWhiteBrush));
            if (!first)
                Rec(emr::DeleteObject, TParamWriter().U32(kBrushHandle));
            if (s.brush.style == 3 && !s.brush.pattern.isNull()) {
                bool alpha = false;
                const QByteArray info = DibInfo(s.brush.pattern, alpha);
                const QByteArray bits = DibBits(s.brush.pattern, alpha);
                // Offsets count from the start of the record: 8 bytes of record header and six
                // 4-byte fields make 32. With a 40-byte info header the pixels start at 72.
                Rec(emr::CreateDIBPatternBrushPt,
                    TParamWriter()
                        .U32(kBrushHandle)
                        .U32(0)
                        .U32(32)
                        .U32(quint32(info.size()))
                        .U32(quint32(32 + info.size()))
                        .U32(quint32(bits.size()))
                        .Bytes(info)
                        .Bytes(bits));
            } else {
                // A pattern brush whose image is null comes here too and is written as style 0, a
                // solid brush in its colour, because this record cannot hold a pattern.
                Rec(emr::CreateBrushIndirect,
                    TParamWriter()
                        .U32(kBrushHandle)
                        .U32(quint32(s.brush.style == 3 ? 0 : s.brush.style))
                        .U32(s.brush.color)
                        .U32(quint32(s.brush.hatch)));
            }
            Rec(emr::SelectObject, TParamWriter().U32(kBrushHandle));
        }
        if (first || !(s.font == old.font)) {
            Rec(emr::SelectObject, TParamWriter().U32(kStockSystemFont));
            if (!first)
                Rec(emr::DeleteObject, TParamWriter().U32(kFontHandle));
            TParamWriter f;
            // The escapement goes out twice, as the angle of the line and as the angle of the
            // characters, so glyphs turn with their baseline.
            f.U32(kFontHandle)
                .I32(s.font.height)
                .I32(s.font.width)
                .I32(s.font.escapement)
                .I32(s.font.escapement)
                .I32(s.font.weight);
            // Single-byte fields are written in pairs, the first in the low byte: italic with
            // underline, then strike-out with charset. Charset 204 without strike-out gives
            // 0xCC00.
            f.U16(quint32(s.font.italic ? 1 : 0) | quint32(s.font.underline ? 0x100 : 0));
            f.U16(quint32(s.font.strikeOut ? 1 : 0) | (quint32(s.font.charset & 0xFF) << 8));
            f.U32(0x00020000); // out precision default, clip default, quality antialiased-off default, pitch default
            // The name field is 32 units long; the last is kept zero, so longer names are cut to
            // 31.
            for (int i = 0; i < 32; ++i)
                f.U16(i < s.font.name.size() && i < 31 ? s.font.name[i].unicode() : 0);
            Rec(emr::ExtCreateFontIndirectW, f);
            Rec(emr::SelectObject, TParamWriter().U32(kFontHandle));
        }
        // Emits a one-value record when the value changed, or unconditionally for the first state.
        auto value = [&](quint32 type, quint32 now, quint32 before) {
            if (first || now != before)
                Rec(type, TParamWriter().U32(now));
        };
        value(emr::SetTextColor, s.textColor, old.textColor);
        value(emr::SetBkColor, s.bkColor, old.bkColor);
        value(emr::SetBkMode, quint32(s.bkMode), quint32(old.bkMode));
        value(emr::SetRop2, quint32(s.rop2), quint32(old.rop2));
        value(emr::SetPolyFillMode, quint32(s.polyFillMode), quint32(old.polyFillMode));
        value(emr::SetTextAlign, quint32(s.textAlign), quint32(old.textAlign));
        value(emr::SetStretchBltMode, quint32(s.stretchMode), quint32(old.stretchMode));
        // The record replaces the whole matrix instead of multiplying into it, so the old
        // transform needs no undoing.
        if (first || s.transform != old.transform) {
            const QTransform& t = s.transform;
            Rec(emr::SetWorldTransform,
                TParamWriter()
                    .F32(float(t.m11()))
                    .F32(float(t.m12()))
                    .F32(float(t.m21()))
                    .F32(float(t.m22()))
                    .F32(float(t.dx()))
                    .F32(float(t.dy())));
        }
        // Playback starts unclipped, so a first state without a clip needs no record. Later the
        // clip shapes are compared only while clipping is on, so a leftover path in an unclipped
        // state causes no output.
        if (first ? s.clipped : (s.clipped != old.clipped || (s.clipped && s.clip != old.clip))) {
            if (!s.clipped) {
                // Copy mode (5) with no region data takes the clip away.
                Rec(emr::ExtSelectClipRgn, TParamWriter().U32(0).U32(5));
            } else {
                // The region is a list of whole-pixel rectangles, so a curved clip comes out as
                // steps. It is not mapped through the transform here, so the clip is taken to be
                // in device units.
                const QRegion region = ClipPathRegion(s.clip);
                TParamWriter data;
                const QRect b = region.boundingRect();
                // A 32-byte header precedes the rectangles at 16 bytes each: three rectangles give
                // 48 bytes of list and 80 in all.
                data.U32(32).U32(1).U32(quint32(region.rectCount())).U32(quint32(region.rectCount() * 16));
                // QRect::right() is the last pixel inside, while the file wants the edge after it:
                // left 10 and width 5 give right() 14, written as 15.
                data.I32(b.left()).I32(b.top()).I32(b.right() + 1).I32(b.bottom() + 1);
                for (const QRect& r : region)
                    data.I32(r.left()).I32(r.top()).I32(r.right() + 1).I32(r.bottom() + 1);
                Rec(emr::ExtSelectClipRgn, TParamWriter().U32(quint32(data.Size())).U32(5).Bytes(data.Data()));
            }
        }
        // Must come last, as the comparisons above need the state the file held before this call.
        cur_ = s;
    }

    void Points(quint32 type, const QPolygon& pts)
    {
        TParamWriter p;
        Bounds(p).U32(quint32(pts.size()));
        for (const QPoint& q : pts)
            p.I32(q.x()).I32(q.y());
        Rec(type, p);
    }

    // The counts must add up to the number of points, since a player cuts the single point list
    // into shapes by them.
    void PolyPoly(quint32 type, const QPolygon& pts, const std::vector<int>& counts)
    {
        TParamWriter p;
        Bounds(p).U32(quint32(counts.size())).U32(quint32(pts.size()));
        for (int c : counts)
            p.U32(quint32(c));
        for (const QPoint& q : pts)
            p.I32(q.x()).I32(q.y());
        Rec(type, p);
    }

    // What a shape needs beyond its box, such as the corner size or the arc's end points, follows
    // the box as extra.
    void Box(quint32 type, const QRect& r, TParamWriter extra = {})
    {
        TParamWriter p;
        p.I32(r.left()).I32(r.top()).I32(r.right() + 1).I32(r.bottom() + 1).Bytes(extra.Data());
        Rec(type, p);
    }

    void Write(const TDrawRecord& r, const TDrawState& s)
    {
        // Object and state records may not fall inside a shape or a path bracket, so the state is
        // settled before the record kind is looked at.
        State(s);
        switch (r.kind) {
        case TRecordKind::Polyline: Points(emr::Polyline, r.points); break;
        case TRecordKind::Polygon: Points(emr::Polygon, r.points); break;
        case TRecordKind::PolyBezier: Points(emr::PolyBezier, r.points); break;
        case TRecordKind::PolyPolygon: PolyPoly(emr::PolyPolygon, r.points, r.counts); break;
        case TRecordKind::PolyPolyline: PolyPoly(emr::PolyPolyline, r.points, r.counts); break;
        case TRecordKind::Rectangle: Box(emr::Rectangle, r.rect); break;
        case TRecordKind::Ellipse: Box(emr::Ellipse, r.rect); break;
        case TRecordKind::RoundRect:
            Box(emr::RoundRect, r.rect, TParamWriter().I32(r.corner.width()).I32(r.corner.height()));
            break;
        case TRecordKind::Arc:
        case TRecordKind::Chord:
        case TRecordKind::Pie: {
            const quint32 type = r.kind == TRecordKind::Arc ? emr::Arc
                : r.kind == TRecordKind::Chord              ? emr::Chord
                                                            : emr::Pie;
            // For arcs pathMode holds the direction, 1 being clockwise. Direction is not part of
            // cur_, so it is set just around the shape and put back to counterclockwise for the
            // next one.
            const bool clockwise = r.pathMode == 1;
            if (clockwise)
                Rec(emr::SetArcDirection, TParamWriter().U32(2));
            // Point 0 gives the start and point 1 the end; value() yields (0, 0) for a missing
            // point instead of reading past the list.
            Box(type, r.rect,
                TParamWriter()
                    .I32(r.points.value(0).x())
                    .I32(r.points.value(0).y())
                    .I32(r.points.value(1).x())
                    .I32(r.points.value(1).y()));
            if (clockwise)
                Rec(emr::SetArcDirection, TParamWriter().U32(1));
            break;
        }
        case TRecordKind::FillRect: {
            TParamWriter p;
            // A fill is a block transfer that takes its colour from the selected brush, so it
            // carries a width and height and not a right and bottom edge.
            Bounds(p).I32(r.rect.left()).I32(r.rect.top()).I32(r.rect.width()).I32(r.rect.height()).U32(0x00F00021);
            // The source part is an origin, an identity matrix and zero offsets and sizes, which
            // tell the player there is no source bitmap.
            p.I32(0).I32(0).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
            Rec(emr::BitBlt, p);
            break;
        }
        case TRecordKind::Pixel:
            Rec(emr::SetPixelV, TParamWriter().I32(r.points.value(0).x()).I32(r.points.value(0).y()).U32(r.color));
            break;
        case TRecordKind::Path: {
            // Shapes between BeginPath and EndPath are collected, not drawn. Curves become line
            // segments first, and the subpaths go into one record so the fill mode treats them
            // together and holes stay open.
            Rec(emr::BeginPath, {});
            std::vector<int> counts;
            QPolygon pts;
            for (const QPolygonF& poly : r.path.toSubpathPolygons()) {
                counts.push_back(int(poly.size()));
                pts += poly.toPolygon();
            }
            if (!counts.empty())
                PolyPoly(emr::PolyPolygon, pts, counts);
            Rec(emr::EndPath, {});
            // Mode 1 strokes, 2 fills and any other value does both. The record holds nothing but
            // empty bounds.
            Rec(r.pathMode == 1       ? emr::StrokePath
                    : r.pathMode == 2 ? emr::FillPath
                                      : emr::StrokeAndFillPath,
                TParamWriter().I32(0).I32(0).I32(-1).I32(-1));
            break;
        }
        case TRecordKind::Text: {
            const qint32 n = qint32(r.text.size());
            // Advances are used only when there is exactly one per character; otherwise they are
            // left out and their offset is written as 0.
            const bool hasDx = r.dx.size() == size_t(n);
            // 8 bytes of record header and 68 of fixed fields: bounds 16, mode and scales 12,
            // origin 8, count, offset and options 12, box 16, advance offset 4. A field added
            // below must be counted here.
            const quint32 offString = 8 + 68;
            // Rounds up to 4 bytes to agree with Pad4 below: 3 characters take 6 bytes, padded to
            // 8, so the advances start at 84.
            const quint32 stringBytes = quint32((n * 2 + 3) & ~3);
            TParamWriter p;
            Bounds(p).U32(1).F32(0).F32(0); // compatible graphics mode; scales unused
            p.I32(r.origin.x()).I32(r.origin.y()).U32(quint32(n)).U32(offString).U32(quint32(r.textOptions));
            // The box has meaning only for opaque or clipped text, but its 16 bytes are always
            // present, so other text gets an empty one.
            if (r.textOptions & (kEtoOpaque | kEtoClipped))
                p.I32(r.rect.left()).I32(r.rect.top()).I32(r.rect.right() + 1).I32(r.rect.bottom() + 1);
            else
                p.I32(0).I32(0).I32(-1).I32(-1);
            p.U32(hasDx ? offString + stringBytes : 0);
            for (QChar c : r.text)
                p.U16(c.unicode());
            p.Pad4();
            if (hasDx)
                for (int a : r.dx)
                    p.I32(a);
            Rec(emr::ExtTextOutW, p);
            break;
        }
        case TRecordKind::Image: {
            bool alpha = false;
            const QByteArray info = DibInfo(r.image, alpha);
            const QByteArray bits = DibBits(r.image, alpha);
            // The source box counts rows from the top; DIBs count from the bottom.
            const QRect src = r.source.isValid() ? r.source : r.image.rect();
            TParamWriter p;
            // In an image 100 rows high, a source box with top 10 and height 30 gets the bottom-up
            // y 100 - 10 - 30 = 60.
            Bounds(p)
                .I32(r.rect.left())
                .I32(r.rect.top())
                .I32(src.left())
                .I32(r.image.height() - src.top() - src.height());
            // The info header starts at 80: 8 bytes of record header and 72 of fields, counting
            // the four still written on the next statement.
            p.I32(src.width())
                .I32(src.height())
                .U32(80)
                .U32(quint32(info.size()))
                .U32(quint32(80 + info.size()))
                .U32(quint32(bits.size()));
            // For images the colour field carries the raster operation, with 0 standing for a
            // plain copy.
            p.U32(0).U32(r.color ? r.color : 0x00CC0020).I32(r.rect.width()).I32(r.rect.height());
            p.Bytes(info).Bytes(bits);
            Rec(emr::StretchDIBits, p);
            break;
        }
        }
    }

    const TDrawing& d_;
    TEmfWriter w_;
    // Empty until the first record is written, then the state the file is in.
    std::optional<TDrawState> cur_;
};

// WMF has no world transform and 16-bit coordinates, so each point is mapped and rounded here.
// Since widths and font heights depend on the transform too, a change of transform alone can force
// a new pen or font.
class TWmfOut {
public:
    explicit TWmfOut(const TDrawing& d)
        : d_(d), w_(QRect(0, 0, std::max(1, d.size.width()), std::max(1, d.size.height())), 96)
    {
        w_.SetObjectCount(3);
    }

    QByteArray Run()
    {
        // Mode 8 lets a player stretch the window to any size, each axis on its own.
        Rec(wmf::SetMapMode, TParamWriter().U16(8));
        Rec(wmf::SetWindowOrg, TParamWriter().I16(0).I16(0));
        // WMF stores parameters in the reverse of call order, so height precedes width: a 200 by
        // 100 drawing writes 100, then 200. Later records swap x and y for the same reason.
        Rec(wmf::SetWindowExt, TParamWriter().I16(std::max(1, d_.size.height())).I16(std::max(1, d_.size.width())));
        // The baseline State returns to when the clip changes. It comes after the window setup so
        // that a restore keeps the mapping.
        Rec(wmf::SaveDC, {});
        for (const TDrawRecord& r : d_.records)
            Write(r, d_.states[size_t(r.state)]);
        // State saves again after each restore, so exactly one save is open here.
        Rec(wmf::RestoreDC, TParamWriter().I16(-1));
        return w_.Finish();
    }

private:
    void Rec(quint16 f, const TParamWriter& p) { w_.Record(f, p.Data()); }

    // Rounds and limits to the 16-bit range: 40000 becomes 32767, where plain truncation would
    // wrap to a negative number and throw the point across the picture.
    static qint32 C(double v) { return std::clamp<qint32>(qint32(std::lround(v)), -32768, 32767); }

    QPolygon Map(const QPolygon& pts, const QTransform& t)
    {
        QPolygon out;
        for (const QPoint& p : pts) {
            const QPointF q = t.map(QPointF(p));
            out << QPoint(C(q.x()), C(q.y()));
        }
        return out;
    }

    // The object slots: the pen, the brush and the font are made in slots 0, 1 and 2 and remade on change.
    void State(const TDrawState& s)
    {
        // The first state always counts as changed, so it begins with a restore and save even when
        // unclipped.
        const bool clipChanged = !cur_ || s.clipped != cur_->clipped || (s.clipped && s.clip != cur_->clip);
        if (clipChanged) {
            // IntersectClipRect can only narrow a clip, so the old one is dropped by going back to
            // the baseline, which is saved again at once for the next change. Objects stay in the
            // player's table through a restore, so made_ is kept and Remake frees the slots.
            Rec(wmf::RestoreDC, TParamWriter().I16(-1));
            Rec(wmf::SaveDC, {});
            if (s.clipped) {
                // Only the bounding box survives: a round clip becomes the rectangle around it.
                const QRect b = ClipPathRegion(s.clip).boundingRect();
                Rec(wmf::IntersectClipRect,
                    TParamWriter().I16(C(b.bottom() + 1)).I16(C(b.right() + 1)).I16(C(b.top())).I16(C(b.left())));
            }
            // The restore put back the selection and values of the save: everything is made and set again.
            cur_.reset();
        }
        const bool first = !cur_.has_value();
        const TDrawState old = first ? TDrawState() : *cur_;
        const double scale = std::sqrt(std::abs(s.transform.determinant()));
        // The scaled widths are compared as well, because the same pen under another transform
        // needs another record.
        if (first || !(s.pen == old.pen) || ScaledPen(s.pen, s.transform) != ScaledPen(old.pen, old.transform)) {
            Remake(0, [&] {
                // WMF pens carry caps and joins but no user dashes.
                const quint32 bits = s.pen.geometric ? (quint32(s.pen.endCap) << 8) | (quint32(s.pen.join) << 12) : 0;
                Rec(wmf::CreatePenIndirect,
                    TParamWriter()
                        .U16(quint32(s.pen.style) | bits)
                        .I16(ScaledPen(s.pen, s.transform))
                        .I16(0)
                        .U32(s.pen.color));
            });
        }
        if (first || !(s.brush == old.brush)) {
            Remake(1, [&] {
                if (s.brush.style == 3 && !s.brush.pattern.isNull()) {
                    bool alpha = false;
                    // With an opaque format alpha is false before and after DibInfo, so header and
                    // pixels both use 24 bits.
                    const QImage pattern = s.brush.pattern.convertToFormat(QImage::Format_RGB32);
                    Rec(wmf::DibCreatePatternBrush,
                        TParamWriter().U16(5).U16(0).Bytes(DibInfo(pattern, alpha)).Bytes(DibBits(pattern, alpha)));
                } else {
                    Rec(wmf::CreateBrushIndirect,
                        TParamWriter()
                            .U16(quint32(s.brush.style == 3 ? 0 : s.brush.style))
                            .U32(s.brush.color)
                            .U16(quint32(s.brush.hatch)));
                }
            });
        }
        // The rounded heights are compared, so a slight change of scale costs nothing: height 12
        // at a vertical scale of 1.01 is still 12.
        const int fontHeight = C(s.font.height * VerticalScale(s.transform));
        if (first || !(s.font == old.font) || fontHeight != C(old.font.height * VerticalScale(old.transform))) {
            Remake(2, [&] {
                TParamWriter f;
                f.I16(fontHeight)
                    .I16(C(s.font.width * scale))
                    .I16(s.font.escapement)
                    .I16(s.font.escapement)
                    .I16(s.font.weight);
                f.U16(quint32(s.font.italic ? 1 : 0) | quint32(s.font.underline ? 0x100 : 0));
                // The record names the code page its 8-bit texts are in, so
                // other programs decode them as we encoded them.
                const int codePage = FontCodePage(s.font.charset);
                const int named = CodePageToCharset(codePage);
                // A code page that maps to no particular charset leaves the font's own charset in
                // place.
                const int charset = named != DEFAULT_CHARSET ? named : s.font.charset;
                f.U16(quint32(s.font.strikeOut ? 1 : 0) | (quint32(charset & 0xFF) << 8));
                f.U32(0x00020000);
                // The limit of 31 applies to encoded bytes, not characters, and leaves at least
                // one zero byte to end the name.
                QByteArray face = UnicodeToCodePage(s.font.name, codePage).left(31);
                face.append(32 - face.size(), '\0');
                f.Bytes(face);
                Rec(wmf::CreateFontIndirect, f);
            });
        }
        // Colours take 32 bits and the modes 16, hence two helpers with the same rule.
        auto value32 = [&](quint16 fn, quint32 now, quint32 before) {
            if (first || now != before)
                Rec(fn, TParamWriter().U32(now));
        };
        auto value16 = [&](quint16 fn, quint32 now, quint32 before) {
            if (first || now != before)
                Rec(fn, TParamWriter().U16(now));
        };
        value32(wmf::SetTextColor, s.textColor, old.textColor);
        value32(wmf::SetBkColor, s.bkColor, old.bkColor);
        value16(wmf::SetBkMode, quint32(s.bkMode), quint32(old.bkMode));
        value16(wmf::SetRop2, quint32(s.rop2), quint32(old.rop2));
        value16(wmf::SetPolyFillMode, quint32(s.polyFillMode), quint32(old.polyFillMode));
        value16(wmf::SetTextAlign, quint32(s.textAlign), quint32(old.textAlign));
        value16(wmf::SetStretchBltMode, quint32(s.stretchMode), quint32(old.stretchMode));
        cur_ = s;
    }

    // Frees the slot, lets make create the replacement and selects it. The create record carries
    // no slot number, so make must emit exactly one object; otherwise later slot numbers no longer
    // match the player's table.
    template <typename Make>
    void Remake(quint32 slot, Make make)
    {
        if (made_[slot])
            Rec(wmf::DeleteObject, TParamWriter().U16(slot));
        // A new object takes the lowest free slot: the one just freed, or on the
        // first state the next one, as pen, brush and font are made in that order.
        make();
        made_[slot] = true;
        Rec(wmf::SelectObject, TParamWriter().U16(slot));
    }

    // Points must already be mapped and clamped, since they are written as 16-bit values.
    void Poly(quint16 fn, const QPolygon& pts)
    {
        TParamWriter p;
        p.I16(pts.size());
        for (const QPoint& q : pts)
            p.I16(q.x()).I16(q.y());
        Rec(fn, p);
    }

    // Unlike its EMF counterpart, this record has no total point count; a player derives it from
    // the counts.
    void PolyPoly(const QPolygon& pts, const std::vector<int>& counts)
    {
        TParamWriter p;
        p.I16(qint32(counts.size()));
        for (int c : counts)
            p.I16(c);
        for (const QPoint& q : pts)
            p.I16(q.x()).I16(q.y());
        Rec(wmf::PolyPolygon, p);
    }

    // Edges go out bottom, right, top, left. Because of the reversed order, values that follow the
    // box in a drawing call are passed as before and written ahead of it.
    void BoxRec(quint16 fn, const QRect& box, TParamWriter before = {})
    {
        TParamWriter p;
        p.Bytes(before.Data()).I16(box.bottom() + 1).I16(box.right() + 1).I16(box.top()).I16(box.left());
        Rec(fn, p);
    }

    // mapRect returns a box with positive size even for a mirrored transform. The 1 taken off here
    // is added back by BoxRec: left 0 and width 10 at scale 2 give right() 19, written as 20.
    QRect MapBox(const QRect& r, const QTransform& t)
    {
        const QRectF m = t.mapRect(QRectF(r.left(), r.top(), r.width(), r.height()));
        return QRect(QPoint(C(m.left()), C(m.top())), QPoint(C(m.right()) - 1, C(m.bottom()) - 1));
    }

    // Mapping comes before flattening, so curves are split finely enough for their final size.
    // Open outlines give one polyline per subpath; closed ones go into a single PolyPolygon so
    // that inner outlines can cut holes.
    void Flattened(const QPainterPath& logical, const QTransform& t, bool closed)
    {
        std::vector<int> counts;
        QPolygon pts;
        for (const QPolygonF& poly : t.map(logical).toSubpathPolygons()) {
            QPolygon p;
            for (const QPointF& q : poly)
                p << QPoint(C(q.x()), C(q.y()));
            if (!closed) {
                Poly(wmf::Polyline, p);
                continue;
            }
            counts.push_back(int(p.size()));
            pts += p;
        }
        if (closed && !counts.empty())
            PolyPoly(pts, counts);
    }

    void Write(const TDrawRecord& r, const TDrawState& s)
    {
        State(s);
        const QTransform& t = s.transform;
        const bool aligned = AxisAligned(t);
        switch (r.kind) {
        case TRecordKind::Polyline: Poly(wmf::Polyline, Map(r.points, t)); break;
        case TRecordKind::Polygon: Poly(wmf::Polygon, Map(r.points, t)); break;
        case TRecordKind::PolyPolygon: PolyPoly(Map(r.points, t), r.counts); break;
        case TRecordKind::PolyPolyline: {
            // WMF has no record for several polylines at once, so the list is cut up: counts 3 and
            // 2 take points 0 to 2, then 3 and 4.
            int at = 0;
            for (int c : r.counts) {
                Poly(wmf::Polyline, Map(r.points.mid(at, c), t));
                at += c;
            }
            break;
        }
        case TRecordKind::PolyBezier: Flattened(RecordOutline(r), t, false); break;
        case TRecordKind::Rectangle:
        case TRecordKind::Ellipse:
        case TRecordKind::RoundRect:
            // Box records can only describe upright shapes, so a turned or sheared one is written
            // as a polygon of its outline.
            if (!aligned) {
                Flattened(RecordOutline(r), t, true);
            } else if (r.kind == TRecordKind::RoundRect) {
                // The corner scales per axis, and the absolute value keeps its size positive under
                // mirroring.
                const QSizeF c = QSizeF(r.corner.width() * std::abs(t.m11()), r.corner.height() * std::abs(t.m22()));
                BoxRec(wmf::RoundRect, MapBox(r.rect, t), TParamWriter().I16(C(c.height())).I16(C(c.width())));
            } else {
                BoxRec(r.kind == TRecordKind::Rectangle ? wmf::Rectangle : wmf::Ellipse, MapBox(r.rect, t));
            }
            break;
        case TRecordKind::Arc:
        case TRecordKind::Chord:
        case TRecordKind::Pie:
            // The arc records used here have no direction and run counterclockwise. Clockwise
            // arcs, and mirrored ones whose sweep may turn round, are therefore flattened; chords
            // and pies are closed, plain arcs stay open.
            if (!aligned || r.pathMode == 1 || t.m11() < 0 || t.m22() < 0) {
                Flattened(RecordOutline(r), t, r.kind != TRecordKind::Arc);
            } else {
                const QPolygon p = Map(r.points, t);
                const quint16 fn = r.kind == TRecordKind::Arc ? wmf::Arc
                    : r.kind == TRecordKind::Chord            ? wmf::Chord
                                                              : wmf::Pie;
                // Reversed order again: the end point before the start point, and y before x in
                // each.
                BoxRec(fn, MapBox(r.rect, t),
                       TParamWriter().I16(p.value(1).y()).I16(p.value(1).x()).I16(p.value(0).y()).I16(p.value(0).x()));
            }
            break;
        case TRecordKind::FillRect: {
            const QRect b = MapBox(r.rect, t);
            Rec(wmf::PatBlt, TParamWriter().U32(0x00F00021).I16(b.height()).I16(b.width()).I16(b.top()).I16(b.left()));
            break;
        }
        case TRecordKind::Pixel: {
            const QPoint p = Map(r.points, t).value(0);
            Rec(wmf::SetPixel, TParamWriter().U32(r.color).I16(p.y()).I16(p.x()));
            break;
        }
        case TRecordKind::Path:
            if (r.pathMode != 1) {
                std::vector<int> counts;
                QPolygon pts;
                for (const QPolygonF& poly : t.map(r.path).toSubpathPolygons()) {
                    counts.push_back(int(poly.size()));
                    pts += poly.toPolygon();
                }
                if (!counts.empty())
                    PolyPoly(pts, counts);
            } else {
                // Polylines do not use the brush, so a stroke-only path stays unfilled.
                Flattened(r.path, t, false);
            }
            break;
        case TRecordKind::Text: {
            const QPointF o = t.map(QPointF(r.origin));
            // Must be the same choice as in the font record written by State, or the bytes would
            // be read in another code page.
            const int codePage = FontCodePage(s.font.charset);
            QByteArray bytes;
            std::vector<int> dx;
            for (qsizetype i = 0; i < r.text.size(); ++i) {
                // Encoding one character at a time shows how many bytes each gives. The advance
                // goes on the first byte and 0 on the rest, so there is one entry per byte: an
                // advance of 10 at scale 2 for a two-byte character becomes 20, 0.
                const QByteArray b = UnicodeToCodePage(QString(r.text[i]), codePage);
                bytes += b;
                if (r.dx.size() == size_t(r.text.size()))
                    for (int k = 0; k < b.size(); ++k)
                        dx.push_back(k == 0 ? C(r.dx[size_t(i)] * std::abs(t.m11())) : 0);
            }
            TParamWriter p;
            // The length counts encoded bytes, not characters, and option bits other than these
            // two are dropped.
            p.I16(C(o.y())).I16(C(o.x())).I16(bytes.size()).U16(quint32(r.textOptions & (kEtoOpaque | kEtoClipped)));
            if (r.textOptions & (kEtoOpaque | kEtoClipped)) {
                const QRect b = MapBox(r.rect, t);
                // This box is stored left, top, right, bottom, not reversed like the shape
                // records, and is present only with one of the two options.
                p.I16(b.left()).I16(b.top()).I16(b.right() + 1).I16(b.bottom() + 1);
            }
            // The advances are 16-bit words and must start on an even byte, so 5 bytes of text are
            // padded to 6.
            p.Bytes(bytes).Pad2();
            for (int a : dx)
                p.I16(a);
            Rec(wmf::ExtTextOut, p);
            break;
        }
        case TRecordKind::Image: {
            bool alpha = false;
            const QImage image = r.image.hasAlphaChannel() ? r.image.convertToFormat(QImage::Format_ARGB32) : r.image;
            const QRect b = MapBox(r.rect, t);
            const QRect src = r.source.isValid() ? r.source : r.image.rect();
            TParamWriter p;
            // Source size and position come before the destination, with heights and y values
            // first. The source y is turned bottom-up as in the EMF writer.
            p.U32(r.color ? r.color : 0x00CC0020)
                .U16(0)
                .I16(src.height())
                .I16(src.width())
                .I16(r.image.height() - src.top() - src.height())
                .I16(src.left());
            p.I16(b.height()).I16(b.width()).I16(b.top()).I16(b.left());
            const QByteArray info = DibInfo(image, alpha);
            p.Bytes(info).Bytes(DibBits(image, alpha));
            Rec(wmf::StretchDib, p);
            break;
        }
        }
    }

    const TDrawing& d_;
    TWmfWriter w_;
    std::optional<TDrawState> cur_;
    // Which slots hold an object that must be deleted before a new one can take its place. Unlike
    // cur_, it is not cleared by a clip change.
    bool made_[3] = {false, false, false};
};

} // namespace

// The description is handed to the EMF writer at construction; WMF output below takes none.
QByteArray WriteEmf(const TDrawing& drawing, const QString& description)
{
    return TEmfOut(drawing, description).Run();
}

QByteArray WriteWmf(const TDrawing& drawing)
{
    return TWmfOut(drawing).Run();
}

} // namespace platform::metafile
