/*
 * Turns the parsed records of an EMF or WMF into a TDrawing that can be played on a canvas.
 * TInterpreter keeps a device context as GDI would, with mapping, clip, current position, selected
 * objects and an object table. Run sets up the picture size and mapping, then passes each record
 * to Emf or Wmf, which change that state or add drawing records stamped with it; between BeginPath
 * and EndPath shapes such as polygons join a path instead. Bitmaps and gradients become images. A
 * field outside its record throws TBadRecord, which ends reading and keeps what was drawn so far.
 */
#include "platform/graphics/metafile_reader.h"
#include "platform/graphics/toolkit_decode_cap.h"

#include "platform/runtime/code_pages.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/limits.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <cmath>
#include <optional>
#include <variant>

namespace platform::metafile {

namespace {

// Reading stops at the first field that is not inside its record.
struct TBadRecord {};

// Turns a failed bounds check into TBadRecord. Run catches it around the record loop, so use Need
// only in code that runs inside that loop.
void Need(bool ok)
{
    if (!ok)
        throw TBadRecord();
}

// This reader and its siblings below throw when the field is not inside the record, so a caller
// never sees the uninitialised value.
qint32 I32At(const TRecordData& d, qint64 at)
{
    qint32 v;
    Need(d.I32(at, v));
    return v;
}

quint32 U32At(const TRecordData& d, qint64 at)
{
    quint32 v;
    Need(d.U32(at, v));
    return v;
}

qint16 I16At(const TRecordData& d, qint64 at)
{
    qint16 v;
    Need(d.I16(at, v));
    return v;
}

quint16 U16At(const TRecordData& d, qint64 at)
{
    quint16 v;
    Need(d.U16(at, v));
    return v;
}

float F32At(const TRecordData& d, qint64 at)
{
    float v;
    Need(d.F32(at, v));
    return v;
}

// Coordinates are held to ±2^28, far beyond any drawing, so sums and
// extents of them never overflow.
qint32 CoordAt(const TRecordData& d, qint64 at)
{
    return std::clamp(I32At(d, at), -(1 << 28), 1 << 28);
}

// The far edges lie outside the box, and QRect stores the last pixel inside, hence the minus one:
// edges 10 and 20 give width 10 with right() at 19. Edges in reverse order give a negative width.
QRect RectL(const TRecordData& d, qint64 at)
{
    return QRect(QPoint(CoordAt(d, at), CoordAt(d, at + 4)), QPoint(CoordAt(d, at + 8) - 1, CoordAt(d, at + 12) - 1));
}

// The same edge rule as RectL, for the 16-bit coordinates of WMF records.
QRect RectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A device-independent bitmap (header, colours, pixels) inside a record,
// decoded after its dimensions and sizes are checked against the record.
QImage DecodeDib(const TRecordData& bmi, const TRecordData& bits)
{
    // An unusable bitmap gives a null image and no TBadRecord, so one bad picture does not end the
    // reading. AddImage drops null images, and the pattern brushes fall back to a solid style.
    quint32 headerSize = 0;
    if (!bmi.U32(0, headerSize))
        return {};
    qint64 width = 0, height = 0;
    int bitCount = 0;
    quint32 compression = 0, colorsUsed = 0;
    // The short header holds unsigned 16-bit sizes and no compression or colour count, so those
    // stay zero. The longer ones hold signed 32-bit sizes.
    if (headerSize == 12) {
        quint16 w, h, bc;
        if (!bmi.U16(4, w) || !bmi.U16(6, h) || !bmi.U16(10, bc))
            return {};
        width = w;
        height = h;
        bitCount = bc;
    } else if (headerSize >= 40 && headerSize <= 124) {
        qint32 w, h;
        quint16 bc;
        if (!bmi.I32(4, w) || !bmi.I32(8, h) || !bmi.U16(14, bc) || !bmi.U32(16, compression)
            || !bmi.U32(32, colorsUsed))
            return {};
        width = w;
        height = h;
        bitCount = bc;
    } else {
        return {};
    }
    // A negative height marks rows stored from the top down. The value is 64 bits wide here, so
    // even the lowest 32-bit height has a positive counterpart.
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows <= 0 || width > MaxPictureSidePixels || rows > MaxPictureSidePixels
        || width * rows > MaxMetafileBitmapPixels)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    if (compression != 0 && compression != 1 && compression != 2 && compression != 3)
        return {};
    // Rows stored without run lengths are padded to four bytes: 5 pixels of 24 bits are 120 bits,
    // and (120 + 31) / 32 * 4 gives 16 bytes. In the other branch a run of two bytes yields at
    // most 255 pixels, just under 128 per byte, which is where the factor comes from.
    if (compression == 0 || compression == 3) {
        const qint64 stride = ((width * bitCount + 31) / 32) * 4;
        if (stride * rows > bits.Size())
            return {};
    } else if (width * rows > 128 * bits.Size() + 4096) {
        // Run-length data cannot expand further than this without skips.
        return {};
    }
    // A colour count of zero means a full table: 4 bits give 16 entries. Above 8 bits the pixels
    // hold their colours themselves, and no table is counted.
    qint64 colors = bitCount <= 8 ? (colorsUsed ? qint64(colorsUsed) : (qint64(1) << bitCount)) : 0;
    if (colors > 256)
        return {};
    qint64 tableBytes = colors * (headerSize == 12 ? 3 : 4);
    // Bit-field pixels under a 40-byte header are preceded by three masks of four bytes; longer
    // headers hold the masks inside themselves.
    if (compression == 3 && headerSize == 40)
        tableBytes += 12;
    // Guards the copy further down, which takes this many bytes from the start of bmi without
    // another check.
    if (!bmi.Has(0, headerSize + tableBytes))
        return {};
    if (bitCount == 32 && compression == 0) {
        // Read here: the file decoder drops the fourth byte, which carries the
        // transparency of the pictures we write. All zero means no transparency.
        const qint64 stride = width * 4;
        // The row size here equals the stride checked against the data above, because 32-bit rows
        // need no padding, so the loops read without bounds checks.
        QImage image(int(width), int(rows), QImage::Format_ARGB32);
        bool anyAlpha = false;
        for (qint64 y = 0; y < rows; ++y) {
            // Rows with a positive height are stored bottom first: with three rows, output row 0
            // comes from stored row 2. The bytes of a pixel are blue, green, red and alpha.
            const char* in = bits.Data() + stride * (height > 0 ? rows - 1 - y : y);
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (qint64 x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const quint8*>(in + 4 * x);
                out[x] = qRgba(p[2], p[1], p[0], p[3]);
                anyAlpha = anyAlpha || p[3] != 0;
            }
        }
        // Without this conversion a bitmap whose fourth bytes are all zero would come out fully
        // transparent.
        return anyAlpha ? image : image.convertToFormat(QImage::Format_RGB32);
    }
    // The decoder reads a whole file, so the record's parts are put behind a file header.
    QByteArray file;
    // The pixel offset written into the file header is 14 + infoSize; with a 40-byte header and 16
    // colours that is 14 + 40 + 64 = 118.
    const qint64 infoSize = headerSize + tableBytes;
    file.reserve(14 + infoSize + bits.Size());
    char head[14] = {'B', 'M'};
    qToLittleEndian<quint32>(quint32(14 + infoSize + bits.Size()), head + 2);
    qToLittleEndian<quint32>(0, head + 6);
    qToLittleEndian<quint32>(quint32(14 + infoSize), head + 10);
    file.append(head, 14);
    file.append(bmi.Data(), infoSize);
    file.append(bits.Data(), bits.Size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    HoldToolkitDecodeCap();
    QImageReader reader(&buffer, "BMP");
    QImage image;
    if (!reader.read(&image))
        return {};
    // Leaves no alpha channel, so only the 32-bit branch above can return an image that has one.
    // Blended and PlayRecord decide by that.
    return image.convertToFormat(QImage::Format_RGB32);
}

// An alpha-blended bitmap as an image drawn through its alpha channel: the
// blend function's constant alpha (third byte) applies to every pixel, and
// with per-pixel alpha (fourth byte 1) the bitmap holds colours already
// multiplied by their own alpha.
QImage Blended(const QImage& source, quint32 blend)
{
    // A blend value of 0x01800000 gives a constant alpha of 128 and asks for per-pixel alpha,
    // which is honoured only if DecodeDib kept an alpha channel.
    const int constant = int((blend >> 16) & 0xFF);
    const bool perPixel = ((blend >> 24) & 0xFF) == 1 && source.hasAlphaChannel();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            // Without per-pixel alpha a is 255, and a red of 200 under constant 128 becomes 200 *
            // 128 / 255 = 100 beside an alpha of 128. With it the colours are already multiplied,
            // so only the constant is applied.
            const int a = perPixel ? qAlpha(p) : 255;
            // Premultiplied colours beyond their alpha are damage: held to it.
            const auto scaled = [&](int v) { return std::min(perPixel ? v : v * a / 255, a) * constant / 255; };
            line[x] = qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), a * constant / 255);
        }
    }
    // Divides the colours by their alpha again, so the 100 over 128 from such a pixel returns to
    // about 199.
    return out.convertToFormat(QImage::Format_ARGB32);
}

// A bitmap with the pixels of one colour (a colour reference) left out.
QImage KeyedOut(const QImage& source, quint32 key)
{
    // A colour reference keeps red in its lowest byte and QRgb keeps blue there, so the channels
    // are swapped: key 0x0000FF, pure red, is compared as 0xFF0000.
    const QRgb keyRgb = qRgb(int(key & 0xFF), int((key >> 8) & 0xFF), int((key >> 16) & 0xFF)) & 0xFFFFFF;
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Alpha is masked off for the comparison. A matching pixel becomes fully transparent, and
        // the others are made opaque whatever alpha the bitmap carried.
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0xFFFFFF) == keyRgb ? 0 : (line[x] | 0xFF000000u);
    }
    return out;
}

struct TGradientVertex {
    QPoint At; // logical units
    QRgb Color = 0;
};

// One shape of a gradient fill as an image over its box (logical units),
// at scale device pixels per logical unit: a rectangle shading from its
// first corner's colour to its second's, across (mode 0) or down (mode 1),
// or a triangle shading between its three corners, transparent outside.
QImage GradientImage(const std::vector<TGradientVertex>& corners, quint32 mode, double scale, QRect& box,
                     qint64& budget)
{
    // The caller must pass three corners for mode 2 and two for modes 0 and 1. An unknown mode
    // leaves before any corner is read.
    if (mode > 2)
        return {};
    int left = corners[0].At.x(), top = corners[0].At.y(), right = left, bottom = top;
    for (const TGradientVertex& v : corners) {
        left = std::min(left, v.At.x());
        top = std::min(top, v.At.y());
        right = std::max(right, v.At.x());
        bottom = std::max(bottom, v.At.y());
    }
    // Handed back to the caller, which uses it as the destination of the finished image.
    box = QRect(left, top, right - left, bottom - top);
    // A shape without width or height has nothing to shade and would divide by zero below. Written
    // as a negated comparison, the scale test also turns away a NaN.
    if (box.width() <= 0 || box.height() <= 0 || !(scale > 0))
        return {};
    // Clamped while still floating point: a box of billions of pixels is no int.
    const double side = 4096;
    int w = int(std::clamp(std::ceil(box.width() * scale), 1.0, side));
    int h = int(std::clamp(std::ceil(box.height() * scale), 1.0, side));
    // Even with the budget spent, a shape may use the minimum, so late gradients turn coarser but
    // do not vanish.
    const qint64 allowed = std::max(budget, MinGradientShapePixels);
    if (qint64(w) * h > allowed) {
        // Coarser in both directions alike, so the shading keeps its shape.
        const double shrink = std::sqrt(double(allowed) / (double(w) * h));
        // With 1000000 pixels allowed, a shape of 4000 by 1000 gets the factor 0.5 and is shaded
        // at 2000 by 500.
        w = std::max(1, int(w * shrink));
        h = std::max(1, int(h * shrink));
    }
    // Takes off no more than is left, so the budget ends at zero and never below it.
    budget -= std::min(budget, qint64(w) * h);
    QImage image(w, h, QImage::Format_ARGB32);
    const auto mix = [](QRgb a, QRgb b, double t) {
        const auto channel = [&](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
    };
    const QPointF a = corners[0].At, b = corners[1].At, c = mode == 2 ? QPointF(corners[2].At) : QPointF();
    // Twice the signed area of the triangle, and zero when its corners lie on one line. Modes 0
    // and 1 do not use it.
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    for (int j = 0; j < h; ++j) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
        // Each image pixel is judged at its centre, converted back to logical units.
        const double y = box.top() + (j + 0.5) * box.height() / h;
        for (int i = 0; i < w; ++i) {
            const double x = box.left() + (i + 0.5) * box.width() / w;
            if (mode == 0) {
                // The divisor cannot be zero: there are two corners and the box has a width, so
                // their x values differ. If the first corner lies on the right both differences
                // are negative, and the shading still runs from first to second.
                line[i] = mix(corners[0].Color, corners[1].Color, std::clamp((x - a.x()) / (b.x() - a.x()), 0.0, 1.0));
            } else if (mode == 1) {
                // The same reasoning holds here for the height of the box.
                line[i] = mix(corners[0].Color, corners[1].Color, std::clamp((y - a.y()) / (b.y() - a.y()), 0.0, 1.0));
            } else if (area == 0) {
                line[i] = 0;
            } else {
                // Barycentric weights of the three corners.
                const double wb = ((x - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (y - a.y())) / area;
                // Numerator and area change sign together when the corners are listed the other
                // way round, so both orders work.
                const double wc = ((b.x() - a.x()) * (y - a.y()) - (x - a.x()) * (b.y() - a.y())) / area;
                const double wa = 1 - wb - wc;
                // A negative weight means the pixel centre lies beyond the edge opposite that
                // corner.
                if (wa < 0 || wb < 0 || wc < 0) {
                    line[i] = 0;
                    continue;
                }
                // Receives qRed, qGreen or qBlue and blends that channel by the three weights. The
                // resulting qRgb is opaque, in contrast to the transparent pixels outside.
                const auto channel = [&](int (*part)(QRgb)) {
                    return std::clamp(int(std::lround(wa * part(corners[0].Color) + wb * part(corners[1].Color)
                                                      + wc * part(corners[2].Color))),
                                      0, 255);
                };
                line[i] = qRgb(channel(qRed), channel(qGreen), channel(qBlue));
            }
        }
    }
    return image;
}

// GDI objects of the object table.
struct TRegionObject {
    QPainterPath path; // device units
};
// An object that takes a slot but draws nothing here (palettes, bitmap brushes of old files).
struct TPlaceholder {};
using TGdiObject = std::variant<std::monostate, TPlaceholder, TRecordPen, TRecordBrush, TRecordFont, TRegionObject>;

// All that SaveDC stores and RestoreDC brings back. The object table and the path are kept outside
// it, so restoring leaves them alone.
struct TDcState {
    // Copied into the drawing with each record. Its transform and clip are derived from the fields
    // below by UpdateTransform and are stale until that runs.
    TDrawState draw;
    int mapMode = 1;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    // Kept in logical units and mapped when used, so a later change of mapping moves it.
    QPointF current;
    bool clockwise = false;
    bool hasClip = false;
    QPainterPath clip; // device units
};

// Good for one file and one run: Run moves the finished drawing out.
class TInterpreter {
public:
    TInterpreter(const QByteArray& bytes, const TParsedMetafile& parsed) : bytes_(bytes), parsed_(parsed) {}

    TDrawing Run();
    // Plain WMF records with a given mapping mode and suggested size.
    void SetOldStyleFrame(int mapMode, int xExt, int yExt);

private:
    void SetupEmf();
    void SetupWmf();
    void Emf(const TRawRecord& raw, const TRecordData& d, int number);
    void Wmf(const TRawRecord& raw, const TRecordData& d, int number);

    // Must be called after every change to the mapping mode, origins, extents, world transform or
    // clip; otherwise the next record is stamped with the old ones.
    void UpdateTransform();
    QPointF ToDevice(QPointF p) const { return dc_.world.map(Page().map(p)); }
    QTransform Page() const;
    TDrawRecord& Add(TRecordKind kind, int number);
    void AddPoly(TRecordKind kind, const QPolygon& pts, int number);
    void AddPolyPoly(TRecordKind kind, const QPolygon& pts, std::vector<int> counts, int number);
    void AddText(QPoint origin, const QString& text, std::vector<int> dx, int options, QRect rect, int number);
    void AddImage(QRect dest, QImage image, QRect source, quint32 rop, int number);
    void ClipCombine(const QPainterPath& logicalOrDevice, int mode, bool deviceUnits);

    // Path building (between BeginPath and EndPath) happens in device units.
    void PathAddPolygon(const QPolygon& pts, bool close);
    void PathAddShape(const QPainterPath& logical);

    int NewObjectSlot();
    void StoreObject(quint32 index, TGdiObject object);
    void Select(quint32 index);
    void Delete(quint32 index);

    QString Text8(const QByteArray& bytes) const;

    // Held by reference, as is parsed_, so both must outlive the interpreter.
    const QByteArray& bytes_;
    const TParsedMetafile& parsed_;
    TDrawing drawing_;
    TDcState dc_;
    // A stack whose last element is the newest state. Its depth is limited where SaveDC is
    // handled.
    std::vector<TDcState> saved_;
    std::vector<TGdiObject> objects_;
    // Reference-device pixels to picture pixels. Set once for EMF, and left as identity for WMF,
    // whose viewport is already the picture.
    QTransform deviceToPicture_;
    bool inPath_ = false;
    // Outlives EndPath, because the fill, stroke and clip records that use it come afterwards;
    // they empty it when done.
    QPainterPath path_;
    bool oldStyle_ = false;
    int oldMapMode_ = 8;
    // In hundredths of a millimetre for mapping modes 7 and 8, and in logical units for the
    // others, as SetupWmf reads it.
    QSizeF oldExtent_;
    // Pixels the gradient fills of this file may still be shaded into at
    // their full resolution.
    qint64 shadingBudget_ = MaxGradientShadingPixels;
};

void TInterpreter::SetOldStyleFrame(int mapMode, int xExt, int yExt)
{
    oldStyle_ = true;
    oldMapMode_ = mapMode;
    oldExtent_ = QSizeF(xExt, yExt);
}

QTransform TInterpreter::Page() const
{
    // Maps x to (x - window origin) * sx + viewport origin. With window origin 100, window extent
    // 200 and viewport extent 400, x = 150 lands at 50 * 2 = 100.
    double sx = 1, sy = 1;
    // Records may set an extent of zero, and one stands in for it to avoid a division by zero.
    const double wx = dc_.windowExt.width() == 0 ? 1 : dc_.windowExt.width();
    const double wy = dc_.windowExt.height() == 0 ? 1 : dc_.windowExt.height();
    switch (dc_.mapMode) {
    case 7:
    case 8:
        sx = dc_.viewportExt.width() / wx;
        sy = dc_.viewportExt.height() / wy;
        if (dc_.mapMode == 7) {
            // Mode 7 keeps both axes equally long by taking the smaller scale for both, each with
            // its own sign: 2 and -3 become 2 and -2.
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
        break;
    default: {
        // Fixed modes: logical units of a known physical size on the device, y upwards.
        double mmPerUnit = 0;
        switch (dc_.mapMode) {
        case 2: mmPerUnit = 0.1; break;
        case 3: mmPerUnit = 0.01; break;
        case 4: mmPerUnit = 0.254; break;
        case 5: mmPerUnit = 0.0254; break;
        case 6: mmPerUnit = 25.4 / 1440; break;
        default: break;
        }
        if (mmPerUnit > 0) {
            // Without usable device sizes 96 dots per inch are taken, about 3.78 pixels per
            // millimetre, so 10 units of mode 2 span 3.78 pixels.
            double pxPerMmX = 96 / 25.4, pxPerMmY = 96 / 25.4;
            if (parsed_.format == TFormat::Emf && parsed_.deviceMillimeters.width() > 0
                && parsed_.deviceMillimeters.height() > 0 && parsed_.deviceSize.width() > 0
                && parsed_.deviceSize.height() > 0) {
                pxPerMmX = double(parsed_.deviceSize.width()) / parsed_.deviceMillimeters.width();
                pxPerMmY = double(parsed_.deviceSize.height()) / parsed_.deviceMillimeters.height();
            }
            sx = mmPerUnit * pxPerMmX;
            sy = -mmPerUnit * pxPerMmY;
        }
    }
    }
    const bool scaled = dc_.mapMode != 1;
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - (scaled ? dc_.windowOrg.x() * sx : dc_.windowOrg.x()),
                      dc_.viewportOrg.y() - (scaled ? dc_.windowOrg.y() * sy : dc_.windowOrg.y()));
}

void TInterpreter::UpdateTransform()
{
    // The result leads to picture pixels. PlayDrawing adds only the target scaling, for the clip
    // as well, which is why the clip is converted here too.
    dc_.draw.transform = Page() * dc_.world * deviceToPicture_;
    dc_.draw.clipped = dc_.hasClip;
    dc_.draw.clip = dc_.hasClip ? deviceToPicture_.map(dc_.clip) : QPainterPath();
}

TDrawRecord& TInterpreter::Add(TRecordKind kind, int number)
{
    // Stamps the record with the state as it stands now, so UpdateTransform must have run since
    // the last change.
    TDrawRecord& r = drawing_.Add(kind, dc_.draw);
    r.sourceRecord = number;
    return r;
}

void TInterpreter::AddPoly(TRecordKind kind, const QPolygon& pts, int number)
{
    // While a path is open the points extend it and no record is added; the later fill or stroke
    // record adds one for the whole path.
    if (inPath_) {
        PathAddPolygon(pts, kind == TRecordKind::Polygon);
        return;
    }
    Add(kind, number).points = pts;
}

void TInterpreter::AddPolyPoly(TRecordKind kind, const QPolygon& pts, std::vector<int> counts, int number)
{
    if (inPath_) {
        // Each part becomes a figure of its own within the one path, closed for polygons and left
        // open for polylines.
        int at = 0;
        for (int c : counts) {
            PathAddPolygon(pts.mid(at, c), kind == TRecordKind::PolyPolygon);
            at += c;
        }
        return;
    }
    TDrawRecord& r = Add(kind, number);
    r.points = pts;
    r.counts = std::move(counts);
}

void TInterpreter::PathAddPolygon(const QPolygon& pts, bool close)
{
    if (pts.isEmpty())
        return;
    // Mapped as it is added, so mapping changes between BeginPath and EndPath affect only the
    // figures that follow.
    const QTransform t = Page() * dc_.world;
    path_.moveTo(t.map(QPointF(pts[0])));
    for (int i = 1; i < pts.size(); ++i)
        path_.lineTo(t.map(QPointF(pts[i])));
    if (close)
        path_.closeSubpath();
}

void TInterpreter::PathAddShape(const QPainterPath& logical)
{
    path_.addPath((Page() * dc_.world).map(logical));
}

void TInterpreter::AddText(QPoint origin, const QString& text, std::vector<int> dx, int options, QRect rect, int number)
{
    if (inPath_)
        return;
    TDrawRecord& r = Add(TRecordKind::Text, number);
    r.origin = origin;
    r.text = text;
    r.dx = std::move(dx);
    r.textOptions = options;
    r.rect = rect;
}

void TInterpreter::AddImage(QRect dest, QImage image, QRect source, quint32 rop, int number)
{
    if (image.isNull() || inPath_)
        return;
    TDrawRecord& r = Add(TRecordKind::Image, number);
    r.rect = dest;
    r.image = std::move(image);
    // A source without a positive size stands for the whole picture. The size is taken from
    // r.image, as the parameter has just been moved from.
    r.source = source.isValid() ? source : r.image.rect();
    // For images the colour field holds the raster operation, and PlayRecord reads it as such.
    r.color = rop;
}

void TInterpreter::ClipCombine(const QPainterPath& shape, int mode, bool deviceUnits)
{
    // Clips are combined and kept in device units, so later changes of mapping do not move what
    // was clipped before.
    const QPainterPath dev = deviceUnits ? shape : (Page() * dc_.world).map(shape);
    // 1 and, 2 or, 3 xor, 4 diff, 5 copy
    if (mode == 5) {
        dc_.hasClip = true;
        dc_.clip = dev;
    } else if (!dc_.hasClip) {
        // With no clip yet, combining by and, or or xor simply starts with the new shape.
        if (mode == 1 || mode == 2 || mode == 3) {
            dc_.hasClip = true;
            dc_.clip = dev;
        } else if (mode == 4) {
            // Excluding needs something to cut from, so a square reaching 10 million units each
            // way takes the place of the whole plane.
            QPainterPath all;
            all.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
            dc_.hasClip = true;
            dc_.clip = all.subtracted(dev);
        }
    } else if (mode == 1) {
        dc_.clip = dc_.clip.intersected(dev);
    } else if (mode == 2) {
        dc_.clip = dc_.clip.united(dev);
    } else if (mode == 3) {
        // Either shape without their overlap: the union less the intersection.
        dc_.clip = dc_.clip.united(dev).subtracted(dc_.clip.intersected(dev));
    } else if (mode == 4) {
        dc_.clip = dc_.clip.subtracted(dev);
    }
    // Hostile files can grow a clip without bound through repeated combining.
    if (dc_.clip.elementCount() > 20000) {
        QPainterPath box;
        // The bounding box encloses the former clip, so the fallback may show more than the file
        // asked for but hides nothing that was visible.
        box.addRect(dc_.clip.boundingRect());
        dc_.clip = box;
    }
    UpdateTransform();
}

int TInterpreter::NewObjectSlot()
{
    // WMF creation records carry no index; later records count on the lowest free slot having been
    // used. After creating slots 0, 1 and 2 and deleting 1, the next object must land in 1.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (std::holds_alternative<std::monostate>(objects_[i]))
            return int(i);
    return -1;
}

void TInterpreter::StoreObject(quint32 index, TGdiObject object)
{
    // EMF records name their own slot. The table was sized from the header and does not grow here,
    // so an index beyond it ends the reading. An object already in the slot is replaced.
    Need(index < quint32(MaxMetafileHandles) && index < objects_.size());
    objects_[index] = std::move(object);
}

void TInterpreter::Select(quint32 index)
{
    // The high bit marks stock objects, which need no slot: 0x80000005 selects the brush that
    // paints nothing, and 0x80000007 the black pen.
    if (index & 0x80000000u) {
        switch (index & 0x7FFFFFFFu) {
        case 0: dc_.draw.brush = {0, 0, 0xFFFFFF, {}}; break;
        case 1: dc_.draw.brush = {0, 0, 0xC0C0C0, {}}; break;
        case 2: dc_.draw.brush = {0, 0, 0x808080, {}}; break;
        case 3: dc_.draw.brush = {0, 0, 0x404040, {}}; break;
        case 4: dc_.draw.brush = {0, 0, 0x000000, {}}; break;
        case 5: dc_.draw.brush = {1, 0, 0, {}}; break;
        case 6: dc_.draw.pen = {0, 0, 0xFFFFFF}; break;
        case 7: dc_.draw.pen = {0, 0, 0}; break;
        case 8: dc_.draw.pen = {5, 0, 0}; break;
        // The stock fonts listed here all select the default record font.
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17: dc_.draw.font = TRecordFont(); break;
        default: break;
        }
        return;
    }
    // A missing object is passed over and the previous selection stays; it does not end the
    // reading.
    if (index >= objects_.size())
        return;
    // Selecting copies the object into the drawing state, so deleting or replacing the slot later
    // leaves the selection intact. Empty slots and placeholders change nothing.
    const TGdiObject& o = objects_[index];
    if (const auto* pen = std::get_if<TRecordPen>(&o))
        dc_.draw.pen = *pen;
    else if (const auto* brush = std::get_if<TRecordBrush>(&o))
        dc_.draw.brush = *brush;
    else if (const auto* font = std::get_if<TRecordFont>(&o))
        dc_.draw.font = *font;
    else if (const auto* region = std::get_if<TRegionObject>(&o)) {
        // Selecting a region (WMF) makes it the clip.
        dc_.hasClip = true;
        // The path was mapped to device units when the region was created, so it is taken over as
        // it is.
        dc_.clip = region->path;
        UpdateTransform();
    }
}

void TInterpreter::Delete(quint32 index)
{
    // Frees the slot for NewObjectSlot. An index beyond the table is ignored.
    if (index < objects_.size())
        objects_[index] = std::monostate();
}

QString TInterpreter::Text8(const QByteArray& bytes) const
{
    // The code page comes from the font selected at this moment, so 8-bit text has to be converted
    // while its own record is being handled.
    return CodePageToUnicode(bytes, FontCodePage(dc_.draw.font.charset));
}

void TInterpreter::SetupEmf()
{
    // The table keeps at least one slot, whatever handle count the header gives.
    objects_.assign(size_t(std::clamp(parsed_.handles, 1, MaxMetafileHandles)), std::monostate());
    // Reference-device pixels to picture pixels: the frame (0.01 mm) on the
    // reference device is the picture; without a usable frame, the bounds are.
    QRectF frameDev;
    const QSize px = parsed_.deviceSize, mm = parsed_.deviceMillimeters;
    if (parsed_.frame.width() > 1 && parsed_.frame.height() > 1 && px.width() > 0 && px.height() > 0 && mm.width() > 0
        && mm.height() > 0) {
        // Pixels per hundredth of a millimetre. A device 1920 pixels and 508 mm wide gives 1920 /
        // 50800, so a frame of 10000, which is 100 mm, measures about 378 pixels.
        const double kx = double(px.width()) / (mm.width() * 100.0), ky = double(px.height()) / (mm.height() * 100.0);
        frameDev = QRectF(QPointF(parsed_.frame.left() * kx, parsed_.frame.top() * ky),
                          QPointF(parsed_.frame.right() * kx, parsed_.frame.bottom() * ky));
    } else if (parsed_.bounds.width() > 0 && parsed_.bounds.height() > 0) {
        frameDev = QRectF(parsed_.bounds);
    }
    // The size found by the parser comes first and the frame's own size is the substitute. Both
    // are held to the largest side a picture may have.
    QSizeF size = parsed_.pixelSize;
    if (size.isEmpty())
        size = frameDev.size();
    size = size.boundedTo(QSizeF(MaxPictureSidePixels, MaxPictureSidePixels));
    if (frameDev.width() > 0 && frameDev.height() > 0 && !size.isEmpty()) {
        // A frame within half a pixel of the size differs from it only by its
        // rounding to 0.01 mm: the drawing is then not scaled at all.
        const double sx = std::abs(frameDev.width() - size.width()) <= 0.5 ? 1 : size.width() / frameDev.width();
        const double sy = std::abs(frameDev.height() - size.height()) <= 0.5 ? 1 : size.height() / frameDev.height();
        // Moves the frame's corner to zero and scales afterwards. The corner is rounded to half
        // pixels, so a left edge of 10.3 is shifted by 10.5. Without a frame or size the transform
        // stays identity.
        deviceToPicture_ =
            QTransform::fromTranslate(-std::round(frameDev.left() * 2) / 2, -std::round(frameDev.top() * 2) / 2)
            * QTransform::fromScale(sx, sy);
    }
    drawing_.size = size.toSize();
}

void TInterpreter::SetupWmf()
{
    // The table may start empty, because creating WMF objects lets it grow.
    objects_.assign(size_t(std::clamp(parsed_.handles, 0, MaxMetafileHandles)), std::monostate());
    dc_.mapMode = 8;
    if (parsed_.format == TFormat::PlaceableWmf) {
        // The window is the box from the file's header and the viewport is the picture in pixels,
        // so the content fills the picture unless later records change the window.
        dc_.windowOrg = parsed_.bounds.topLeft();
        dc_.windowExt = QSizeF(parsed_.bounds.width(), parsed_.bounds.height());
        dc_.viewportExt = parsed_.pixelSize;
        drawing_.size = parsed_.pixelSize;
        return;
    }
    if (oldStyle_ && oldMapMode_ != 7 && oldMapMode_ != 8) {
        dc_.mapMode = oldMapMode_;
        // Taken after the mode is set and before the viewport is shifted, because the shift is
        // worked out from this unshifted mapping.
        QTransform t = Page();
        const QRectF box = t.mapRect(QRectF(0, 0, oldExtent_.width(), oldExtent_.height()));
        drawing_.size = box.size().toSize();
        // Modes 2 to 6 point y upwards, so the box lies above zero. In mode 2 with a height of 50
        // it runs from -18.9 to 0, and the shift of 18.9 brings it into the picture.
        dc_.viewportOrg = QPointF(-box.left(), -box.top());
        return;
    }
    // Plain WMF: the size comes from the first window extent (and the
    // suggested size of old-style bits); the window maps onto it.
    for (const TRawRecord& r : parsed_.records) {
        // Reads with the plain accessors and skips a short record, because this runs before Run's
        // try block and a TBadRecord thrown here would escape.
        const TRecordData d(bytes_, r);
        qint16 y, x;
        if (r.type == wmf::SetWindowExt && d.I16(0, y) && d.I16(2, x)) {
            // Only the first window extent decides the size. It is needed before playing starts,
            // since every record is mapped through it.
            dc_.windowExt = QSizeF(x == 0 ? 1 : x, y == 0 ? 1 : y);
            break;
        }
    }
    QSizeF size(std::abs(dc_.windowExt.width()), std::abs(dc_.windowExt.height()));
    // Hundredths of a millimetre to pixels at 96 per inch: 2540 units are one inch and give 96.
    if (oldStyle_ && oldExtent_.width() > 0 && oldExtent_.height() > 0)
        size = QSizeF(oldExtent_.width() * 96 / 2540, oldExtent_.height() * 96 / 2540);
    // The viewport takes the signs of the window, so their ratio is positive and a window with a
    // negative height is not flipped.
    dc_.viewportExt = QSizeF(dc_.windowExt.width() < 0 ? -size.width() : size.width(),
                             dc_.windowExt.height() < 0 ? -size.height() : size.height());
    drawing_.size = size.toSize();
}

TDrawing TInterpreter::Run()
{
    const bool emf = parsed_.format == TFormat::Emf;
    if (emf)
        SetupEmf();
    else
        SetupWmf();
    // Needed before the first record, which may draw without setting any mapping.
    UpdateTransform();
    int number = 0;
    // A bad record ends the loop, but the records added before it stay in the drawing.
    try {
        for (const TRawRecord& raw : parsed_.records) {
            const TRecordData d(bytes_, raw);
            if (emf)
                Emf(raw, d, number);
            else
                Wmf(raw, d, number);
            // Counts records that draw nothing as well, so sourceRecord is an index into the
            // parsed records.
            ++number;
        }
    } catch (const TBadRecord&) {
    }
    return std::move(drawing_);
}

// A world transform; factors and offsets past a million are damage (they
// would carry coordinates beyond what doubles and pixels hold).
QTransform Xform(const TRecordData& d)
{
    // The six values are the two rows of factors and then the offsets. A NaN fails the comparison
    // below and is rejected with the values that are too large.
    float f[6];
    for (int i = 0; i < 6; ++i) {
        f[i] = F32At(d, 4 * i);
        Need(std::abs(f[i]) <= 1e6f);
    }
    return QTransform(f[0], f[1], f[2], f[3], f[4], f[5]);
}

QPolygon ReadPoints32(const TRecordData& d, qint64 at, quint32 count)
{
    // The count is compared with the record's size before the polygon is resized, so a forged
    // count cannot cause a huge allocation. The first test also keeps it within int.
    Need(count <= quint32(d.Size() / 8) && d.Has(at, qint64(count) * 8));
    QPolygon p;
    p.resize(int(count));
    for (quint32 i = 0; i < count; ++i)
        p[int(i)] = QPoint(CoordAt(d, at + 8 * i), CoordAt(d, at + 8 * i + 4));
    return p;
}

QPolygon ReadPoints16(const TRecordData& d, qint64 at, quint32 count)
{
    // As ReadPoints32, with four bytes for each point. Sixteen-bit values need no clamping.
    Need(count <= quint32(d.Size() / 4) && d.Has(at, qint64(count) * 4));
    QPolygon p;
    p.resize(int(count));
    for (quint32 i = 0; i < count; ++i)
        p[int(i)] = QPoint(I16At(d, at + 4 * i), I16At(d, at + 4 * i + 2));
    return p;
}

void TInterpreter::Emf(const TRawRecord& raw, const TRecordData& d, int number)
{
    // Offsets into d start after the record's type and size, eight bytes that the file's own
    // offsets include. That is why 8 is taken from each stored offset in the cases below.
    switch (raw.type) {
    case emr::PolyBezier:
    case emr::Polygon:
    case emr::Polyline:
    case emr::PolyBezierTo:
    case emr::PolyLineTo:
    case emr::PolyBezier16:
    case emr::Polygon16:
    case emr::Polyline16:
    case emr::PolyBezierTo16:
    case emr::PolyLineTo16: {
        const bool small = raw.type >= emr::PolyBezier16;
        // The 16-bit variants follow the same order as the 32-bit ones, so type 88 becomes 88 - 85
        // + 2 = 5, the PolyBezierTo. The code after this needs only the base type.
        const quint32 base = small ? raw.type - emr::PolyBezier16 + emr::PolyBezier : raw.type;
        const quint32 count = U32At(d, 16);
        QPolygon pts = small ? ReadPoints16(d, 20, count) : ReadPoints32(d, 20, count);
        if (base == emr::PolyBezierTo || base == emr::PolyLineTo) {
            // The To variants begin at the current position and leave it at their last point. With
            // no points the list holds just the current position.
            pts.prepend(dc_.current.toPoint());
            if (!pts.isEmpty())
                dc_.current = pts.last();
        }
        if (base == emr::PolyBezier || base == emr::PolyBezierTo) {
            if (inPath_) {
                if (pts.size() >= 1) {
                    const QTransform t = Page() * dc_.world;
                    // PolyBezierTo carries on the open figure and starts one only in an empty
                    // path; PolyBezier always starts its own.
                    if (path_.elementCount() == 0 || base == emr::PolyBezier)
                        path_.moveTo(t.map(QPointF(pts[0])));
                    // After the start point each curve takes three points: seven points give
                    // curves starting at index 1 and 4. Points left over at the end are dropped.
                    for (int i = 1; i + 2 < pts.size(); i += 3)
                        path_.cubicTo(t.map(QPointF(pts[i])), t.map(QPointF(pts[i + 1])), t.map(QPointF(pts[i + 2])));
                }
            } else {
                Add(TRecordKind::PolyBezier, number).points = pts;
            }
        } else if (inPath_ && base == emr::PolyLineTo) {
            // Handled apart from AddPoly, which would start a new figure instead of extending the
            // open one.
            const QTransform t = Page() * dc_.world;
            if (path_.elementCount() == 0 && !pts.isEmpty())
                path_.moveTo(t.map(QPointF(pts[0])));
            for (int i = 1; i < pts.size(); ++i)
                path_.lineTo(t.map(QPointF(pts[i])));
        } else {
            AddPoly(base == emr::Polygon ? TRecordKind::Polygon : TRecordKind::Polyline, pts, number);
        }
        break;
    }
    case emr::PolyPolyline:
    case emr::PolyPolygon:
    case emr::PolyPolyline16:
    case emr::PolyPolygon16: {
        const bool small = raw.type == emr::PolyPolyline16 || raw.type == emr::PolyPolygon16;
        const quint32 polys = U32At(d, 16), total = U32At(d, 20);
        Need(polys <= quint32(d.Size() / 4) && d.Has(24, qint64(polys) * 4));
        std::vector<int> counts;
        quint64 sum = 0;
        for (quint32 i = 0; i < polys; ++i) {
            // Capped at the record's size so that the value fits an int and the sum cannot
            // overflow.
            counts.push_back(int(std::min<quint32>(U32At(d, 24 + 4 * i), quint32(d.Size()))));
            sum += quint32(counts.back());
        }
        // The parts must use up the points exactly, because the player slices the list by these
        // counts without checking them.
        Need(sum == total);
        const qint64 at = 24 + qint64(polys) * 4;
        const QPolygon pts = small ? ReadPoints16(d, at, total) : ReadPoints32(d, at, total);
        const bool polygon = raw.type == emr::PolyPolygon || raw.type == emr::PolyPolygon16;
        AddPolyPoly(polygon ? TRecordKind::PolyPolygon : TRecordKind::PolyPolyline, pts, std::move(counts), number);
        break;
    }
    case emr::SetWindowExtEx:
        dc_.windowExt = QSizeF(I32At(d, 0), I32At(d, 4));
        UpdateTransform();
        break;
    case emr::SetWindowOrgEx:
        dc_.windowOrg = QPointF(I32At(d, 0), I32At(d, 4));
        UpdateTransform();
        break;
    case emr::SetViewportExtEx:
        dc_.viewportExt = QSizeF(I32At(d, 0), I32At(d, 4));
        UpdateTransform();
        break;
    case emr::SetViewportOrgEx:
        dc_.viewportOrg = QPointF(I32At(d, 0), I32At(d, 4));
        UpdateTransform();
        break;
    case emr::ScaleViewportExtEx:
    case emr::ScaleWindowExtEx: {
        // Numerator and denominator for each axis: an extent of 100 with 3 and 2 becomes 150. A
        // zero denominator leaves the extents as they were.
        const qint32 xn = I32At(d, 0), xd = I32At(d, 4), yn = I32At(d, 8), yd = I32At(d, 12);
        if (xd == 0 || yd == 0)
            break;
        QSizeF& ext = raw.type == emr::ScaleViewportExtEx ? dc_.viewportExt : dc_.windowExt;
        ext = QSizeF(ext.width() * xn / xd, ext.height() * yn / yd);
        UpdateTransform();
        break;
    }
    case emr::SetMapMode: {
        const quint32 m = U32At(d, 0);
        // An unknown mode is ignored and the previous one stays in force.
        if (m >= 1 && m <= 8) {
            dc_.mapMode = int(m);
            UpdateTransform();
        }
        break;
    }
    // These settings are stored nearly as read. ApplyState puts a default in place of values it
    // does not know, so no checks are made here.
    case emr::SetBkMode: dc_.draw.bkMode = int(U32At(d, 0)); break;
    case emr::SetPolyFillMode: dc_.draw.polyFillMode = int(U32At(d, 0)); break;
    case emr::SetRop2: dc_.draw.rop2 = int(U32At(d, 0)); break;
    case emr::SetStretchBltMode: dc_.draw.stretchMode = int(U32At(d, 0)); break;
    case emr::SetTextAlign: dc_.draw.textAlign = int(U32At(d, 0)); break;
    case emr::SetTextColor: dc_.draw.textColor = U32At(d, 0) & 0xFFFFFF; break;
    case emr::SetBkColor: dc_.draw.bkColor = U32At(d, 0) & 0xFFFFFF; break;
    case emr::SetArcDirection: dc_.clockwise = U32At(d, 0) == 2; break;
    case emr::MoveToEx:
        dc_.current = QPointF(CoordAt(d, 0), CoordAt(d, 4));
        // Starts a new figure in the open path; outside a path only the position changes.
        if (inPath_)
            path_.moveTo((Page() * dc_.world).map(dc_.current));
        break;
    case emr::LineTo: {
        const QPoint to(CoordAt(d, 0), CoordAt(d, 4));
        if (inPath_) {
            const QTransform t = Page() * dc_.world;
            // A line that comes first in a path needs its start point put in, as no MoveTo has
            // done it.
            if (path_.elementCount() == 0)
                path_.moveTo(t.map(dc_.current));
            path_.lineTo(t.map(QPointF(to)));
        } else {
            QPolygon line;
            line << dc_.current.toPoint() << to;
            Add(TRecordKind::Polyline, number).points = line;
        }
        dc_.current = to;
        break;
    }
    case emr::SetPixelV: {
        TDrawRecord& r = Add(TRecordKind::Pixel, number);
        r.points << QPoint(CoordAt(d, 0), CoordAt(d, 4));
        r.color = U32At(d, 8) & 0xFFFFFF;
        break;
    }
    case emr::SaveDC:
        // The limit ends the reading of a file that saves without restoring, instead of letting
        // the stack grow.
        Need(saved_.size() < size_t(MaxMetafileSavedStates));
        saved_.push_back(dc_);
        break;
    case emr::RestoreDC: {
        // Negative numbers count back from the newest state. With three saved, -2 restores the
        // second and leaves one on the stack, the restored state and those above it being dropped.
        // Zero, positive and too large values are ignored.
        const qint32 rel = I32At(d, 0);
        if (rel >= 0 || qint64(-rel) > qint64(saved_.size()))
            break;
        dc_ = saved_[saved_.size() - size_t(-rel)];
        saved_.resize(saved_.size() - size_t(-rel));
        UpdateTransform();
        break;
    }
    case emr::SetWorldTransform:
        dc_.world = Xform(d);
        UpdateTransform();
        break;
    case emr::ModifyWorldTransform: {
        // Read and checked before the mode is looked at, so a bad matrix ends the reading even
        // where mode 1 would not use it.
        const QTransform x = Xform(d);
        switch (U32At(d, 24)) {
        case 1: dc_.world = QTransform(); break;
        // In Qt the left factor is applied first, so mode 2 puts the new transform before the
        // present one and mode 3 puts it after.
        case 2: dc_.world = x * dc_.world; break;
        case 3: dc_.world = dc_.world * x; break;
        case 4: dc_.world = x; break;
        default: break;
        }
        UpdateTransform();
        break;
    }
    case emr::SelectObject: Select(U32At(d, 0)); break;
    case emr::DeleteObject: Delete(U32At(d, 0)); break;
    case emr::CreatePen:
        StoreObject(U32At(d, 0),
                    TRecordPen{int(U32At(d, 4) & 0xF), std::clamp(I32At(d, 8), 0, 1 << 24), U32At(d, 16) & 0xFFFFFF});
        break;
    case emr::ExtCreatePen: {
        // One word holds several fields: 0x11100 means geometric, with end cap 1, join 1 and style
        // 0.
        const quint32 style = U32At(d, 20);
        TRecordPen pen{int(style & 0xF), int(std::min<quint32>(U32At(d, 24), 1u << 24)), U32At(d, 32) & 0xFFFFFF};
        pen.geometric = style & 0x10000;
        pen.endCap = std::min<int>((style >> 8) & 0xF, 2);
        pen.join = std::min<int>((style >> 12) & 0xF, 2);
        // The lengths go into the dash list and the style becomes 0, since ApplyState passes
        // dashes on separately and would not know style 7.
        if (pen.style == 7) {
            // User dashes: a count and the dash and gap lengths.
            const quint32 entries = U32At(d, 40);
            Need(entries <= 16);
            for (quint32 i = 0; i < entries; ++i)
                pen.dashes.push_back(int(std::min<quint32>(U32At(d, 44 + 4 * i), 1u << 20)));
            pen.style = 0;
        }
        if (U32At(d, 28) == 1) // a null brush draws nothing
            pen.style = 5;
        StoreObject(U32At(d, 0), pen);
        break;
    }
    case emr::CreateBrushIndirect: {
        const quint32 style = U32At(d, 4);
        // Styles above 2 have no counterpart in this record and become solid.
        StoreObject(U32At(d, 0),
                    TRecordBrush{int(style > 2 ? 0 : style), int(U32At(d, 12)), U32At(d, 8) & 0xFFFFFF, {}});
        break;
    }
    case emr::CreateMonoBrush:
    case emr::CreateDIBPatternBrushPt: {
        TRecordData bmi, bits;
        Need(d.Slice(qint64(U32At(d, 8)) - 8, U32At(d, 12), bmi)
             && d.Slice(qint64(U32At(d, 16)) - 8, U32At(d, 20), bits));
        // A pattern that cannot be decoded gives a solid brush, so the object still fills its slot
        // and later selections find it.
        TRecordBrush brush{3, 0, 0, DecodeDib(bmi, bits)};
        if (brush.pattern.isNull())
            brush.style = 0;
        StoreObject(U32At(d, 0), brush);
        break;
    }
    case emr::ExtCreateFontIndirectW: {
        TRecordFont f;
        f.height = std::clamp(I32At(d, 4), -(1 << 24), 1 << 24);
        f.width = std::clamp(I32At(d, 8), -(1 << 24), 1 << 24);
        f.escapement = I32At(d, 12) % 3600;
        f.weight = std::clamp(I32At(d, 20), 0, 1000);
        quint8 b;
        Need(d.U8(24, b));
        f.italic = b != 0;
        Need(d.U8(25, b));
        f.underline = b != 0;
        Need(d.U8(26, b));
        f.strikeOut = b != 0;
        Need(d.U8(27, b));
        f.charset = b;
        QString name;
        // The name ends at the first zero or after 32 units. Reading stops at the zero, so a
        // record cut off behind it is still accepted.
        for (int i = 0; i < 32; ++i) {
            const quint16 c = U16At(d, 32 + 2 * i);
            if (c == 0)
                break;
            name += QChar(c);
        }
        f.name = name;
        StoreObject(U32At(d, 0), f);
        break;
    }
    case emr::Rectangle:
    case emr::Ellipse: {
        const QRect box = RectL(d, 0);
        if (inPath_) {
            // Built in logical units; PathAddShape maps it, so under a turned world transform an
            // ellipse joins the path turned.
            QPainterPath p;
            if (raw.type == emr::Rectangle)
                p.addRect(QRectF(box.left(), box.top(), box.width(), box.height()));
            else
                p.addEllipse(QRectF(box.left(), box.top(), box.width(), box.height()));
            PathAddShape(p);
        } else {
            Add(raw.type == emr::Rectangle ? TRecordKind::Rectangle : TRecordKind::Ellipse, number).rect = box;
        }
        break;
    }
    case emr::RoundRect: {
        TDrawRecord& r = Add(TRecordKind::RoundRect, number);
        r.rect = RectL(d, 0);
        r.corner = QSize(CoordAt(d, 16), CoordAt(d, 20));
        break;
    }
    case emr::Arc:
    case emr::Chord:
    case emr::Pie:
    case emr::ArcTo: {
        const QRect box = RectL(d, 0);
        // The two points only give the directions from the centre at which the arc starts and
        // ends; they need not lie on the ellipse.
        const QPoint s(CoordAt(d, 16), CoordAt(d, 20)), e(CoordAt(d, 24), CoordAt(d, 28));
        if (inPath_) {
            // A temporary record lets RecordOutline compute the curve, the same function the
            // player uses for turned arcs.
            TDrawRecord shape;
            shape.kind = raw.type == emr::Pie ? TRecordKind::Pie
                : raw.type == emr::Chord      ? TRecordKind::Chord
                                              : TRecordKind::Arc;
            shape.rect = box;
            shape.points << s << e;
            shape.pathMode = dc_.clockwise ? 1 : 0;
            PathAddShape(RecordOutline(shape));
            break;
        }
        const TRecordKind kind = raw.type == emr::Chord ? TRecordKind::Chord
            : raw.type == emr::Pie                      ? TRecordKind::Pie
                                                        : TRecordKind::Arc;
        TDrawRecord& r = Add(kind, number);
        r.rect = box;
        r.points << s << e;
        // The direction is kept as the sign of the record's pathMode.
        r.pathMode = dc_.clockwise ? 1 : 0;
        break;
    }
    case emr::BeginPath:
        inPath_ = true;
        // Anything left from an earlier path that was not used is dropped.
        path_ = QPainterPath();
        break;
    // Only the collecting ends; path_ stays for the record that fills, strokes or clips with it.
    case emr::EndPath: inPath_ = false; break;
    case emr::AbortPath:
        inPath_ = false;
        path_ = QPainterPath();
        break;
    case emr::CloseFigure: path_.closeSubpath(); break;
    case emr::FillPath:
    case emr::StrokePath:
    case emr::StrokeAndFillPath: {
        if (path_.isEmpty())
            break;
        // The changes below go into a copy, so the current state is not disturbed.
        TDrawState s = dc_.draw;
        // The path is already in device units; the pen width follows the transform it was set under.
        const QTransform logicalToPicture = s.transform;
        const double scale = std::sqrt(std::abs(logicalToPicture.determinant()));
        // Since the record's transform becomes identity, the pen is scaled here instead: a width
        // of 10 at scale 0.5 is stored as 5, and the player then applies only the target scaling.
        s.pen.width = int(std::lround(std::min(s.pen.width * scale, 1e6)));
        s.transform = QTransform();
        TDrawRecord& r = drawing_.Add(TRecordKind::Path, s);
        r.sourceRecord = number;
        r.path = deviceToPicture_.map(path_);
        r.path.setFillRule(dc_.draw.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        // The player reads 1 as stroke, 2 as fill and 3 as both.
        r.pathMode = raw.type == emr::StrokePath ? 1 : raw.type == emr::FillPath ? 2 : 3;
        path_ = QPainterPath();
        break;
    }
    case emr::SelectClipPath: {
        QPainterPath p = path_;
        // Set before combining, because the rule decides which parts of a self-crossing path
        // belong to the clip.
        p.setFillRule(dc_.draw.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        ClipCombine(p, int(U32At(d, 0)), true);
        path_ = QPainterPath();
        break;
    }
    case emr::IntersectClipRect:
    case emr::ExcludeClipRect: {
        QPainterPath p;
        const QRect r = RectL(d, 0);
        p.addRect(QRectF(r.left(), r.top(), double(r.width()), double(r.height())));
        // The rectangle is in logical units, unlike the region data of ExtSelectClipRgn, which
        // already is in device units.
        ClipCombine(p, raw.type == emr::IntersectClipRect ? 1 : 4, false);
        break;
    }
    case emr::OffsetClipRgn:
        if (dc_.hasClip) {
            const QTransform t = Page() * dc_.world;
            // The offset is a distance, so the mapped zero point is subtracted to cancel the
            // origins: 10 units at scale 2 move the clip by 20.
            const QPointF o = t.map(QPointF(I32At(d, 0), I32At(d, 4))) - t.map(QPointF(0, 0));
            dc_.clip.translate(o);
            UpdateTransform();
        }
        break;
    case emr::ExtSelectClipRgn: {
        const quint32 size = U32At(d, 0), mode = U32At(d, 4);
        if (size == 0) {
            // No region: the clip is reset (the mode is copy by definition).
            dc_.hasClip = false;
            dc_.clip = QPainterPath();
            UpdateTransform();
            break;
        }
        TRecordData rgn;
        Need(d.Slice(8, size, rgn));
        // Region data has a header of 32 bytes with the rectangle count at 8, followed by 16 bytes
        // for each rectangle. The count is checked against the size before the loop.
        const quint32 count = U32At(rgn, 8);
        Need(count <= quint32(rgn.Size() / 16) && rgn.Has(32, qint64(count) * 16));
        QPainterPath p;
        for (quint32 i = 0; i < count; ++i) {
            const QRect r = RectL(rgn, 32 + 16 * i);
            p.addRect(QRectF(r.left(), r.top(), double(r.width()), double(r.height())));
        }
        ClipCombine(p.simplified(), int(mode), true);
        break;
    }
    case emr::FillRgn:
    case emr::PaintRgn: {
        // FillRgn has a brush index in front of the region data, so its data starts four bytes
        // later.
        const qint64 dataAt = raw.type == emr::FillRgn ? 24 : 20;
        const quint32 size = U32At(d, 16);
        TRecordData rgn;
        Need(d.Slice(dataAt, size, rgn));
        const quint32 count = U32At(rgn, 8);
        Need(count <= quint32(rgn.Size() / 16) && rgn.Has(32, qint64(count) * 16));
        TDrawState s = dc_.draw;
        // Uses the named brush for this record only. PaintRgn, or an index that holds no brush,
        // keeps the selected one.
        if (raw.type == emr::FillRgn) {
            const quint32 brush = U32At(d, 20);
            if (brush < objects_.size())
                if (const auto* b = std::get_if<TRecordBrush>(&objects_[brush]))
                    s.brush = *b;
        }
        QPainterPath p;
        for (quint32 i = 0; i < count; ++i) {
            const QRect r = RectL(rgn, 32 + 16 * i);
            p.addRect(QRectF(r.left(), r.top(), double(r.width()), double(r.height())));
        }
        // The region is already in device units and is converted to picture pixels below, so the
        // record needs no transform. Pen style 5 and path mode 2 leave just the filling.
        s.transform = QTransform();
        s.pen.style = 5;
        TDrawRecord& r = drawing_.Add(TRecordKind::Path, s);
        r.sourceRecord = number;
        r.path = deviceToPicture_.map(p.simplified());
        r.pathMode = 2;
        break;
    }
    case emr::BitBlt:
    case emr::StretchBlt: {
        const QRect dest(CoordAt(d, 16), CoordAt(d, 20), CoordAt(d, 24), CoordAt(d, 28));
        const quint32 rop = U32At(d, 32);
        const quint32 offBmi = U32At(d, 76), cbBmi = U32At(d, 80), offBits = U32At(d, 84), cbBits = U32At(d, 88);
        if (cbBmi == 0) {
            // No source: a pattern fill of the destination with the brush.
            if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062) {
                // The state is copied because two of these operations replace the brush, with
                // black or white, for this fill alone. Other operations without a source draw
                // nothing.
                TDrawState s = dc_.draw;
                if (rop != 0x00F00021)
                    s.brush = {0, 0, rop == 0x00000042 ? 0u : 0xFFFFFFu, {}};
                TDrawRecord& r = drawing_.Add(TRecordKind::FillRect, s);
                r.sourceRecord = number;
                r.rect = dest;
            }
            break;
        }
        TRecordData bmi, bits;
        Need(d.Slice(qint64(offBmi) - 8, cbBmi, bmi) && d.Slice(qint64(offBits) - 8, cbBits, bits));
        QImage image = DecodeDib(bmi, bits);
        // BitBlt does not scale, so its source has the size of the destination; StretchBlt stores
        // a size of its own.
        QRect source(CoordAt(d, 36), CoordAt(d, 40), dest.width(), dest.height());
        if (raw.type == emr::StretchBlt)
            source.setSize(QSize(CoordAt(d, 92), CoordAt(d, 96)));
        AddImage(dest, std::move(image), source, rop, number);
        break;
    }
    case emr::StretchDIBits: {
        TRecordData bmi, bits;
        Need(d.Slice(qint64(U32At(d, 40)) - 8, U32At(d, 44), bmi)
             && d.Slice(qint64(U32At(d, 48)) - 8, U32At(d, 52), bits));
        const QRect dest(CoordAt(d, 16), CoordAt(d, 20), CoordAt(d, 64), CoordAt(d, 68));
        const QRect source(CoordAt(d, 24), CoordAt(d, 28), CoordAt(d, 32), CoordAt(d, 36));
        AddImage(dest, DecodeDib(bmi, bits), source, U32At(d, 60), number);
        break;
    }
    case emr::SetDIBitsToDevice: {
        TRecordData bmi, bits;
        Need(d.Slice(qint64(U32At(d, 40)) - 8, U32At(d, 44), bmi)
             && d.Slice(qint64(U32At(d, 48)) - 8, U32At(d, 52), bits));
        const QRect dest(CoordAt(d, 16), CoordAt(d, 20), CoordAt(d, 32), CoordAt(d, 36));
        const QRect source(CoordAt(d, 24), CoordAt(d, 28), CoordAt(d, 32), CoordAt(d, 36));
        AddImage(dest, DecodeDib(bmi, bits), source, 0x00CC0020, number);
        break;
    }
    case emr::AlphaBlend:
    case emr::TransparentBlt: {
        // Laid out as StretchBlt, with the blend function or the colour key
        // in place of the raster operation.
        const QRect dest(CoordAt(d, 16), CoordAt(d, 20), CoordAt(d, 24), CoordAt(d, 28));
        const quint32 how = U32At(d, 32);
        TRecordData bmi, bits;
        Need(d.Slice(qint64(U32At(d, 76)) - 8, U32At(d, 80), bmi) && d.Slice(qint64(U32At(d, 84)) - 8, U32At(d, 88), bits));
        QImage image = DecodeDib(bmi, bits);
        // Checked before the conversion, which works on the pixels of a real image.
        if (image.isNull())
            break;
        image = raw.type == emr::AlphaBlend ? Blended(image, how) : KeyedOut(image, how);
        const QRect source(CoordAt(d, 36), CoordAt(d, 40), CoordAt(d, 92), CoordAt(d, 96));
        AddImage(dest, std::move(image), source, 0x00CC0020, number);
        break;
    }
    case emr::GradientFill: {
        const quint32 vertices = U32At(d, 16), shapes = U32At(d, 20), mode = U32At(d, 24);
        // The counts are held against the record's size before the vertex list is allocated or the
        // shapes are looped over.
        Need(vertices <= quint32(d.Size() / 16) && shapes <= quint32(d.Size() / 8));
        std::vector<TGradientVertex> vertex(vertices);
        for (quint32 i = 0; i < vertices; ++i) {
            const qint64 at = 28 + 16 * qint64(i);
            vertex[i].At = QPoint(CoordAt(d, at), CoordAt(d, at + 4));
            // Colour channels have 16 bits and their high byte is used: 0xFF00 becomes 255.
            vertex[i].Color = qRgb(U16At(d, at + 8) >> 8, U16At(d, at + 10) >> 8, U16At(d, at + 12) >> 8);
        }
        const qint64 objects = 28 + 16 * qint64(vertices);
        // Shaded at the resolution of the picture's pixels.
        const QTransform toPicture = Page() * dc_.world * deviceToPicture_;
        // The length of each mapped axis, so turned transforms count correctly; the larger is
        // taken so that neither direction is shaded too coarsely.
        const double scale = std::max(std::hypot(toPicture.m11(), toPicture.m12()),
                                      std::hypot(toPicture.m21(), toPicture.m22()));
        for (quint32 k = 0; k < shapes; ++k) {
            std::vector<TGradientVertex> corners;
            const int count = mode == 2 ? 3 : 2;
            for (int c = 0; c < count; ++c) {
                // A shape is two or three indices of four bytes: the last corner of the second
                // triangle lies at 12 + 8 = 20 behind the vertices.
                const quint32 index = U32At(d, objects + qint64(k) * 4 * count + 4 * c);
                Need(index < vertices);
                corners.push_back(vertex[index]);
            }
            QRect box;
            // The budget is passed by reference and shared by all gradients of the file, so many
            // large fills cannot add up without limit.
            QImage image = GradientImage(corners, mode, scale, box, shadingBudget_);
            if (!image.isNull())
                AddImage(box, std::move(image), image.rect(), 0x00CC0020, number);
        }
        break;
    }
    case emr::ExtTextOutA:
    case emr::ExtTextOutW: {
        // EMRTEXT follows the bounds, graphics mode and two scales.
        const QPoint ref(CoordAt(d, 28), CoordAt(d, 32));
        const quint32 chars = U32At(d, 36), offString = U32At(d, 40), options = U32At(d, 44);
        const QRect rect = RectL(d, 48);
        const quint32 offDx = U32At(d, 64);
        const bool wide = raw.type == emr::ExtTextOutW;
        // Bounds the length before the text and the advances are allocated.
        Need(chars <= quint32(d.Size()));
        TRecordData str;
        Need(d.Slice(qint64(offString) - 8, qint64(chars) * (wide ? 2 : 1), str));
        QString text;
        if (wide) {
            text.resize(qsizetype(chars));
            for (quint32 i = 0; i < chars; ++i)
                text[qsizetype(i)] = QChar(U16At(str, 2 * i));
        } else {
            text = Text8(QByteArray(str.Data(), str.Size()));
        }
        std::vector<int> dx;
        const int step = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
        TRecordData dxData;
        // Advances are optional. If they are absent or do not fit in the record the list stays
        // empty, and the text is still kept.
        if (offDx != 0 && d.Slice(qint64(offDx) - 8, qint64(chars) * step, dxData)) {
            dx.reserve(chars);
            for (quint32 i = 0; i < chars; ++i)
                dx.push_back(std::clamp(I32At(dxData, qint64(i) * step), -(1 << 24), 1 << 24));
            // 8-bit text of a double-byte code page has one advance per byte; the text has fewer characters.
            if (!wide && int(dx.size()) != text.size())
                dx.clear();
        }
        QPoint origin = ref;
        // With this alignment flag the text starts at the current position, and the point in the
        // record is ignored.
        if (dc_.draw.textAlign & kTaUpdateCp)
            origin = dc_.current.toPoint();
        AddText(origin, text, std::move(dx), int(options), rect, number);
        break;
    }
    default:
        // Comments (with any EMF+ records inside), palettes and records we do not draw.
        break;
    }
}

void TInterpreter::Wmf(const TRawRecord& raw, const TRecordData& d, int number)
{
    // WMF records store their arguments in reverse, so y comes before x and the bottom edge before
    // the others. The offsets in the cases below follow that order.
    auto rectArgs = [&](qint64 at) {
        // bottom, right, top, left
        return RectFromEdges(I16At(d, at + 6), I16At(d, at + 4), I16At(d, at + 2), I16At(d, at));
    };
    auto newObject = [&](TGdiObject o) {
        int slot = NewObjectSlot();
        // The table grows only when no slot is free, and not beyond the handle limit, where
        // reading ends.
        if (slot < 0) {
            Need(objects_.size() < size_t(MaxMetafileHandles));
            objects_.emplace_back();
            slot = int(objects_.size()) - 1;
        }
        objects_[size_t(slot)] = std::move(o);
        // A created object that stays empty still occupies its slot.
        if (std::holds_alternative<std::monostate>(objects_[size_t(slot)]))
            objects_[size_t(slot)] = TPlaceholder();
    };
    switch (raw.type) {
    case wmf::SetBkColor: dc_.draw.bkColor = U32At(d, 0) & 0xFFFFFF; break;
    case wmf::SetTextColor: dc_.draw.textColor = U32At(d, 0) & 0xFFFFFF; break;
    case wmf::SetBkMode: dc_.draw.bkMode = U16At(d, 0); break;
    case wmf::SetRop2: dc_.draw.rop2 = U16At(d, 0); break;
    case wmf::SetPolyFillMode: dc_.draw.polyFillMode = U16At(d, 0); break;
    case wmf::SetStretchBltMode: dc_.draw.stretchMode = U16At(d, 0); break;
    case wmf::SetTextAlign: dc_.draw.textAlign = U16At(d, 0); break;
    case wmf::SetMapMode: {
        const quint16 m = U16At(d, 0);
        // A placeable file is always played into its box.
        if (m >= 1 && m <= 8 && parsed_.format == TFormat::Wmf && !oldStyle_) {
            // In mode 1 one unit would be one pixel and the viewport extents would be ignored.
            // Played as mode 8, the window still fills the picture size that SetupWmf chose.
            dc_.mapMode = m == 1 ? 8 : m;
            UpdateTransform();
        }
        break;
    }
    case wmf::SetWindowOrg:
        dc_.windowOrg = QPointF(I16At(d, 2), I16At(d, 0));
        UpdateTransform();
        break;
    case wmf::SetWindowExt:
        dc_.windowExt = QSizeF(I16At(d, 2), I16At(d, 0));
        UpdateTransform();
        break;
    case wmf::OffsetWindowOrg:
        // Adds to the present origin, where SetWindowOrg replaces it.
        dc_.windowOrg += QPointF(I16At(d, 2), I16At(d, 0));
        UpdateTransform();
        break;
    case wmf::ScaleWindowExt: {
        // The denominator comes before the numerator here, the reverse of the EMF record.
        const qint16 yd = I16At(d, 0), yn = I16At(d, 2), xd = I16At(d, 4), xn = I16At(d, 6);
        if (xd != 0 && yd != 0) {
            dc_.windowExt = QSizeF(dc_.windowExt.width() * xn / xd, dc_.windowExt.height() * yn / yd);
            UpdateTransform();
        }
        break;
    }
    case wmf::SetViewportOrg:
    case wmf::SetViewportExt:
    case wmf::OffsetViewportOrg:
    case wmf::ScaleViewportExt:
        // The player owns the viewport: the picture is played into its box.
        break;
    case wmf::MoveTo: dc_.current = QPointF(I16At(d, 2), I16At(d, 0)); break;
    case wmf::LineTo: {
        const QPoint to(I16At(d, 2), I16At(d, 0));
        QPolygon line;
        line << dc_.current.toPoint() << to;
        Add(TRecordKind::Polyline, number).points = line;
        dc_.current = to;
        break;
    }
    case wmf::Rectangle: Add(TRecordKind::Rectangle, number).rect = rectArgs(0); break;
    case wmf::Ellipse: Add(TRecordKind::Ellipse, number).rect = rectArgs(0); break;
    case wmf::RoundRect: {
        TDrawRecord& r = Add(TRecordKind::RoundRect, number);
        // The corner size comes first in the record, so the rectangle starts at 4.
        r.corner = QSize(I16At(d, 2), I16At(d, 0));
        r.rect = rectArgs(4);
        break;
    }
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord: {
        const TRecordKind kind = raw.type == wmf::Arc ? TRecordKind::Arc
            : raw.type == wmf::Pie                    ? TRecordKind::Pie
                                                      : TRecordKind::Chord;
        TDrawRecord& r = Add(kind, number);
        // The end point is stored before the start point; they are put back in order, because the
        // player takes the first as the start.
        r.points << QPoint(I16At(d, 6), I16At(d, 4)) << QPoint(I16At(d, 2), I16At(d, 0));
        r.rect = rectArgs(8);
        break;
    }
    case wmf::Polygon:
    case wmf::Polyline: {
        const qint16 n = I16At(d, 0);
        // The count is signed, and a negative one would turn into a huge number in the conversion
        // below.
        Need(n >= 0);
        AddPoly(raw.type == wmf::Polygon ? TRecordKind::Polygon : TRecordKind::Polyline, ReadPoints16(d, 2, quint32(n)),
                number);
        break;
    }
    case wmf::PolyPolygon: {
        const qint16 polys = I16At(d, 0);
        Need(polys >= 0);
        std::vector<int> counts;
        quint32 total = 0;
        for (int i = 0; i < polys; ++i) {
            const quint16 c = U16At(d, 2 + 2 * i);
            counts.push_back(c);
            // The sum fits in 32 bits: at most 32767 parts of 65535 points make 2147385345.
            // ReadPoints16 then checks it against the record.
            total += c;
        }
        AddPolyPoly(TRecordKind::PolyPolygon, ReadPoints16(d, 2 + 2 * qint64(polys), total), std::move(counts), number);
        break;
    }
    case wmf::SetPixel: {
        TDrawRecord& r = Add(TRecordKind::Pixel, number);
        r.color = U32At(d, 0) & 0xFFFFFF;
        r.points << QPoint(I16At(d, 6), I16At(d, 4));
        break;
    }
    case wmf::SaveDC:
        Need(saved_.size() < size_t(MaxMetafileSavedStates));
        saved_.push_back(dc_);
        break;
    case wmf::RestoreDC: {
        const qint16 rel = I16At(d, 0);
        // The same counting as in the EMF record: -1 is the newest state, and values that reach
        // past the stack are ignored.
        if (rel >= 0 || size_t(-rel) > saved_.size())
            break;
        dc_ = saved_[saved_.size() - size_t(-rel)];
        saved_.resize(saved_.size() - size_t(-rel));
        UpdateTransform();
        break;
    }
    case wmf::IntersectClipRect:
    case wmf::ExcludeClipRect: {
        QPainterPath p;
        const QRect r = rectArgs(0);
        p.addRect(QRectF(r.left(), r.top(), double(r.width()), double(r.height())));
        ClipCombine(p, raw.type == wmf::IntersectClipRect ? 1 : 4, false);
        break;
    }
    case wmf::SelectClipRegion: {
        const quint16 index = U16At(d, 0);
        // Index 0, or one outside the table, removes the clip; UpdateTransform then hands an empty
        // path to the drawing state.
        if (index == 0 || index >= objects_.size()) {
            dc_.hasClip = false;
            UpdateTransform();
        } else {
            Select(index);
        }
        break;
    }
    case wmf::SelectObject: Select(U16At(d, 0)); break;
    case wmf::DeleteObject: Delete(U16At(d, 0)); break;
    case wmf::CreatePenIndirect: {
        const quint16 style = U16At(d, 0);
        // Only the horizontal part of the stored width is used, and a negative one counts as zero,
        // which the player draws one pixel wide.
        TRecordPen pen{int(style & 0xF), std::max<int>(0, I16At(d, 2)), U32At(d, 6) & 0xFFFFFF};
        // End-cap or join bits make a wide pen geometric.
        pen.endCap = std::min((style >> 8) & 0xF, 2);
        pen.join = std::min((style >> 12) & 0xF, 2);
        pen.geometric = (style & 0xFF00) != 0;
        newObject(pen);
        break;
    }
    case wmf::CreateBrushIndirect: {
        const quint16 style = U16At(d, 0);
        newObject(TRecordBrush{style > 2 ? 0 : int(style), int(U16At(d, 6)), U32At(d, 2) & 0xFFFFFF, {}});
        break;
    }
    case wmf::DibCreatePatternBrush: {
        TRecordData dib;
        Need(d.Slice(4, d.Size() - 4, dib));
        TRecordData bits;
        // The record does not say where the pixels begin, so the place is computed from the header
        // and the colour table: 40 bytes and 16 colours of four bytes give 104.
        quint32 headerSize = U32At(dib, 0);
        quint16 bitCount = headerSize == 12 ? U16At(dib, 10) : U16At(dib, 14);
        quint32 used = headerSize >= 40 ? U32At(dib, 32) : 0;
        qint64 colors = bitCount <= 8 ? (used ? used : (1u << bitCount)) : 0;
        // Checked before it enters the size, so a forged colour count cannot push the start of the
        // pixels far away.
        Need(colors <= 256);
        const qint64 infoSize = qint64(headerSize) + colors * (headerSize == 12 ? 3 : 4);
        Need(dib.Slice(infoSize, dib.Size() - infoSize, bits));
        TRecordBrush brush{3, 0, 0, DecodeDib(dib, bits)};
        if (brush.pattern.isNull())
            brush.style = 0;
        newObject(brush);
        break;
    }
    case wmf::CreateFontIndirect: {
        TRecordFont f;
        f.height = I16At(d, 0);
        f.width = I16At(d, 2);
        f.escapement = I16At(d, 4);
        f.weight = I16At(d, 8);
        quint8 b;
        Need(d.U8(10, b));
        f.italic = b != 0;
        Need(d.U8(11, b));
        f.underline = b != 0;
        Need(d.U8(12, b));
        f.strikeOut = b != 0;
        Need(d.U8(13, b));
        f.charset = b;
        QByteArray face;
        // The name has at most 32 bytes and may stop earlier, at a zero or at the end of the
        // record.
        for (qint64 i = 18; i < std::min<qint64>(d.Size(), 18 + 32); ++i) {
            Need(d.U8(i, b));
            if (b == 0)
                break;
            face.append(char(b));
        }
        // Uses the charset of the font being created. Text8 would take that of the selected font,
        // which may be another.
        f.name = CodePageToUnicode(face, FontCodePage(f.charset));
        newObject(f);
        break;
    }
    case wmf::CreatePalette:
    // The placeholder keeps the slot taken; without it later objects would move down and be found
    // under the wrong index.
    case wmf::CreatePatternBrush: newObject(TPlaceholder()); break;
    case wmf::CreateRegion: {
        // The bounding box (at 14) and the scans: each a count of edges, top,
        // bottom, the left and right edges, and the count again.
        const QRect box = RectFromEdges(I16At(d, 14), I16At(d, 16), I16At(d, 18), I16At(d, 20));
        const qint16 scans = I16At(d, 10);
        QPainterPath path;
        qint64 at = 22;
        // Stays true only while every scan fits in the record and has an even number of edges. No
        // scans at all also leads to the bounding box.
        bool whole = scans > 0;
        for (int i = 0; i < scans && whole; ++i) {
            quint16 edges = 0, top = 0, bottom = 0;
            whole = d.U16(at, edges) && d.U16(at + 2, top) && d.U16(at + 4, bottom) && edges % 2 == 0
                && d.Has(at + 6, qint64(edges) * 2 + 2);
            for (int e = 0; whole && e + 1 < edges; e += 2) {
                // Edges come in pairs, each giving one rectangle of the scan between top and
                // bottom.
                const qint16 left = I16At(d, at + 6 + 2 * e), right = I16At(d, at + 8 + 2 * e);
                path.addRect(QRectF(left, qint16(top), double(right) - left, double(qint16(bottom)) - qint16(top)));
            }
            // Three words, the edges and the repeated count: a scan with two edges takes 6 + 4 + 2
            // = 12 bytes.
            at += 6 + qint64(edges) * 2 + 2;
        }
        if (!whole) {
            // Scans already collected are thrown away, so a damaged region becomes the whole box
            // and not a part of its shape.
            path = QPainterPath();
            path.addRect(QRectF(box.left(), box.top(), box.width(), box.height()));
        }
        // WMF regions are in logical units; the clip keeps device units.
        newObject(TRegionObject{(Page() * dc_.world).map(path.simplified())});
        break;
    }
    case wmf::TextOut: {
        const qint16 n = I16At(d, 0);
        Need(n >= 0 && d.Has(2, n));
        // The text is padded to an even length: five characters take six bytes, and the position
        // follows at 8.
        const qint64 after = 2 + ((n + 1) & ~1);
        const QPoint origin(I16At(d, after + 2), I16At(d, after));
        AddText(origin, Text8(QByteArray(d.Data() + 2, n)), {}, 0, {}, number);
        break;
    }
    case wmf::ExtTextOut: {
        const QPoint origin(I16At(d, 2), I16At(d, 0));
        const qint16 n = I16At(d, 4);
        const quint16 options = U16At(d, 6);
        Need(n >= 0);
        qint64 at = 8;
        QRect rect;
        // The rectangle is stored only when one of these options is set; otherwise the text starts
        // right behind the options.
        if (options & (kEtoOpaque | kEtoClipped)) {
            rect = RectFromEdges(I16At(d, 8), I16At(d, 10), I16At(d, 12), I16At(d, 14));
            at += 8;
        }
        Need(d.Has(at, n));
        const QByteArray bytes(d.Data() + at, n);
        at += (n + 1) & ~1;
        std::vector<int> dx;
        // Advances follow the padded text if the record is long enough. A record without them is
        // valid and leaves the list empty.
        if (d.Has(at, qint64(n) * 2)) {
            for (int i = 0; i < n; ++i)
                dx.push_back(I16At(d, at + 2 * i));
        }
        const QString text = Text8(bytes);
        if (int(dx.size()) != text.size()) {
            // Double-byte text: one advance per byte, summed per character.
            std::vector<int> perChar;
            if (!dx.empty()) {
                const QByteArray encoded = UnicodeToCodePage(text, FontCodePage(dc_.draw.font.charset));
                // The bytes can be assigned to characters only if encoding the text again gives
                // exactly what was read; otherwise the advances are dropped.
                if (encoded == bytes) {
                    size_t byte = 0;
                    for (QChar c : text) {
                        const int len = UnicodeToCodePage(QString(c), FontCodePage(dc_.draw.font.charset)).size();
                        int sum = 0;
                        // Two characters of two bytes each with advances 6, 6, 6, 6 end up as 12
                        // and 12.
                        for (int k = 0; k < len && byte < dx.size(); ++k)
                            sum += dx[byte++];
                        perChar.push_back(sum);
                    }
                }
            }
            dx = int(perChar.size()) == text.size() ? perChar : std::vector<int>();
        }
        AddText(origin, text, std::move(dx), options, rect, number);
        break;
    }
    case wmf::PatBlt: {
        const quint32 rop = U32At(d, 0);
        const QRect dest(I16At(d, 10), I16At(d, 8), I16At(d, 6), I16At(d, 4));
        // The brush is replaced in a copy, so the selected brush is back for the next record.
        // Operations other than these three are skipped.
        TDrawState s = dc_.draw;
        if (rop == 0x00000042 || rop == 0x00FF0062)
            s.brush = {0, 0, rop == 0x00000042 ? 0u : 0xFFFFFFu, {}};
        else if (rop != 0x00F00021)
            break;
        TDrawRecord& r = drawing_.Add(TRecordKind::FillRect, s);
        r.sourceRecord = number;
        r.rect = dest;
        break;
    }
    case wmf::StretchDib:
    case wmf::DibStretchBlt:
    case wmf::DibBitBlt:
    case wmf::SetDibToDev: {
        const quint32 rop = raw.type == wmf::SetDibToDev ? 0x00CC0020 : U32At(d, 0);
        // The four records differ in the order of their fields and in where the bitmap starts. The
        // two that do not stretch take the source size from the destination.
        QRect dest, source;
        qint64 dibAt = 0;
        if (raw.type == wmf::StretchDib) {
            source = QRect(I16At(d, 12), I16At(d, 10), I16At(d, 8), I16At(d, 6));
            dest = QRect(I16At(d, 20), I16At(d, 18), I16At(d, 16), I16At(d, 14));
            dibAt = 22;
        } else if (raw.type == wmf::DibStretchBlt) {
            source = QRect(I16At(d, 10), I16At(d, 8), I16At(d, 6), I16At(d, 4));
            dest = QRect(I16At(d, 18), I16At(d, 16), I16At(d, 14), I16At(d, 12));
            dibAt = 20;
        } else if (raw.type == wmf::DibBitBlt) {
            dest = QRect(I16At(d, 14), I16At(d, 12), I16At(d, 10), I16At(d, 8));
            source = QRect(I16At(d, 6), I16At(d, 4), dest.width(), dest.height());
            dibAt = 16;
        } else {
            dest = QRect(I16At(d, 16), I16At(d, 14), I16At(d, 12), I16At(d, 10));
            source = QRect(I16At(d, 8), I16At(d, 6), dest.width(), dest.height());
            dibAt = 18;
        }
        TRecordData dib;
        Need(d.Slice(dibAt, d.Size() - dibAt, dib));
        // The pixels follow the header, the masks and the colour table directly, so their start is
        // computed as for the pattern brush. DecodeDib checks the header again for itself.
        const quint32 headerSize = U32At(dib, 0);
        const quint16 bitCount = headerSize == 12 ? U16At(dib, 10) : U16At(dib, 14);
        const quint32 compression = headerSize >= 40 ? U32At(dib, 16) : 0;
        const quint32 used = headerSize >= 40 ? U32At(dib, 32) : 0;
        qint64 colors = bitCount <= 8 ? (used ? used : (1u << std::min<quint16>(bitCount, 16))) : 0;
        Need(colors <= 256);
        // For 16-bit pixels with masks under a 40-byte header this gives 40 + 0 + 12 = 52.
        qint64 infoSize =
            qint64(headerSize) + colors * (headerSize == 12 ? 3 : 4) + (compression == 3 && headerSize == 40 ? 12 : 0);
        TRecordData bits;
        Need(dib.Slice(infoSize, dib.Size() - infoSize, bits));
        AddImage(dest, DecodeDib(dib, bits), source, rop, number);
        break;
    }
    default:
        // Escapes (comments), palettes and records we do not draw.
        break;
    }
}

} // namespace

TDrawing ReadDrawing(const QByteArray& bytes, const TParsedMetafile& parsed)
{
    TInterpreter interpreter(bytes, parsed);
    return interpreter.Run();
}

TDrawing ReadMetafileBits(const QByteArray& payload)
{
    // Eight bytes of mapping mode and extents stand before the WMF itself. Unlike a bad record, a
    // payload without them is an error for the caller.
    if (payload.size() < 8)
        throw EInvalidGraphic(QString::fromUtf8(SInvalidMetafile));
    const int mapMode = qFromLittleEndian<qint16>(payload.constData());
    const int xExt = qFromLittleEndian<qint16>(payload.constData() + 2);
    const int yExt = qFromLittleEndian<qint16>(payload.constData() + 4);
    // A named copy, because the interpreter refers to these bytes until Run has finished.
    const QByteArray wmfBytes = payload.mid(8);
    const TParsedMetafile parsed = ParseMetafile(wmfBytes);
    // Bits of this old style hold a plain WMF; a placeable one or an EMF is refused, as the frame
    // given here would compete with its own.
    if (parsed.format != TFormat::Wmf)
        throw EInvalidGraphic(QString::fromUtf8(SInvalidMetafile));
    TInterpreter interpreter(wmfBytes, parsed);
    // Must come before Run, which reads the frame during its setup. The extents may be negative,
    // and only their magnitude is used.
    interpreter.SetOldStyleFrame(mapMode, std::abs(xExt), std::abs(yExt));
    return interpreter.Run();
}

} // namespace platform::metafile
