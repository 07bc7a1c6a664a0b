#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <vector>

// The byte level of the two metafile formats: a reader that splits EMF,
// placeable WMF and plain WMF files into records, checking every size before
// anything is read, and the writers of their headers and records.
//
// Safety promise: metafiles come from templates and databases. The reader
// never reads outside the bytes it was given; a record whose size does not
// fit what remains ends the record list there (Damaged is set) instead of
// raising, so a damaged picture still shows what came before the damage.
// Only bytes that are no metafile at all raise EInvalidGraphic.
namespace platform {

namespace metafile {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr quint32 kEmfSignature = 0x464D4520u;

// What a reader says of bytes that are no metafile it can read.
inline constexpr char SInvalidMetafile[] = "图元文件无效";

enum class TFormat { Emf, PlaceableWmf, Wmf };

// One record: its type (EMF iType or WMF function number) and where its
// parameters lie in the file (after the 8-byte EMF or 6-byte WMF record head).
struct TRawRecord {
    quint32 type = 0;
    qint32 offset = 0;
    qint32 size = 0;
};

struct TParsedMetafile {
    TFormat format = TFormat::Emf;
    std::vector<TRawRecord> records;
    bool damaged = false;
    // EMF: the header's bounds (device pixels of the reference device), frame
    // (0.01 mm), reference device in pixels and millimetres, handle count,
    // description. WMF: the placeable box in logical units and units per inch,
    // object count.
    QRect bounds;
    QRect frame;
    QSize deviceSize;
    QSize deviceMillimeters;
    int handles = 0;
    QString description;
    int inch = 0;
    // The drawing's size in 96-dpi pixels, 0 × 0 when the file does not say.
    QSize pixelSize;
};

// Splits bytes into records; raises EInvalidGraphic ("图元文件无效") for
// bytes that start like no metafile. The records refer into the same bytes.
TParsedMetafile ParseMetafile(const QByteArray& bytes);

// True when the first bytes (44 are enough) start like an EMF, placeable WMF or WMF file.
bool LooksLikeMetafile(const QByteArray& bytes);

// Checked little-endian access to one record's parameters. Every reader
// returns false (and leaves the value at 0) when the bytes are not there,
// so playback can stop at the first bad field.
class TRecordData {
public:
    TRecordData() = default;
    TRecordData(const QByteArray& bytes, const TRawRecord& record);
    TRecordData(const char* data, qint64 size) : data_(data), size_(size) {}

    qint64 Size() const { return size_; }
    const char* Data() const { return data_; }
    bool Has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
    }

    bool U8(qint64 offset, quint8& value) const;
    bool I16(qint64 offset, qint16& value) const;
    bool U16(qint64 offset, quint16& value) const;
    bool I32(qint64 offset, qint32& value) const;
    bool U32(qint64 offset, quint32& value) const;
    bool F32(qint64 offset, float& value) const;
    // A slice of count bytes at offset, empty when it does not fit.
    bool Slice(qint64 offset, qint64 count, TRecordData& out) const;

private:
    const char* data_ = nullptr;
    qint64 size_ = 0;
};

// The header of a placeable WMF (22 bytes) with its checksum, the XOR of its
// first ten 16-bit words.
quint16 PlaceableChecksum(const char* header20);

// Builds one file record by record. Output depends only on what was added,
// so the same drawing always gives the same bytes.
class TEmfWriter {
public:
    // bounds in device pixels, frame in 0.01 mm; the reference device is a
    // fixed 96-dpi screen so files do not depend on the machine.
    TEmfWriter(const QRect& bounds, const QRect& frame, const QString& description);

    void Record(quint32 type, const QByteArray& params);
    void SetHandleCount(int handles) { handles_ = handles; }
    // Adds the end record and fills in the header's totals.
    QByteArray Finish();

    static QSize ReferencePixels() { return {1920, 1440}; }
    static QSize ReferenceMillimeters() { return {508, 381}; }

private:
    QByteArray bytes_;
    int records_ = 0;
    int handles_ = 1;
};

class TWmfWriter {
public:
    // box in logical units with inch logical units per inch.
    TWmfWriter(const QRect& box, int inch);

    void Record(quint16 function, const QByteArray& params);
    void SetObjectCount(int objects) { objects_ = objects; }
    QByteArray Finish();

private:
    QRect box_;
    int inch_;
    QByteArray records_;
    quint32 maxRecordWords_ = 3;
    int objects_ = 0;
};

// Little-endian parameter packing for the writers.
class TParamWriter {
public:
    TParamWriter& I16(qint32 v);
    TParamWriter& U16(quint32 v);
    TParamWriter& I32(qint32 v);
    TParamWriter& U32(quint32 v);
    TParamWriter& F32(float v);
    TParamWriter& Bytes(const QByteArray& b);
    TParamWriter& Pad4();
    TParamWriter& Pad2();
    const QByteArray& Data() const { return data_; }
    qint32 Size() const { return qint32(data_.size()); }

private:
    QByteArray data_;
};

// Record numbers of the two formats that the player and the writers use.
namespace emr {
enum : quint32 {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolyLineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetBrushOrgEx = 13,
    Eof = 14,
    SetPixelV = 15,
    SetMapperFlags = 16,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetRop2 = 20,
    SetStretchBltMode = 21,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    SetMetaRgn = 28,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDC = 33,
    RestoreDC = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    SelectPalette = 48,
    LineTo = 54,
    ArcTo = 55,
    SetArcDirection = 57,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    FlattenPath = 65,
    WidenPath = 66,
    SelectClipPath = 67,
    AbortPath = 68,
    GdiComment = 70,
    FillRgn = 71,
    FrameRgn = 72,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    SetDIBitsToDevice = 80,
    StretchDIBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolyLineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    CreateMonoBrush = 93,
    CreateDIBPatternBrushPt = 94,
    ExtCreatePen = 95,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
};
} // namespace emr

namespace wmf {
enum : quint16 {
    Eof = 0x0000,
    SaveDC = 0x001E,
    RealizePalette = 0x0035,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    RestoreDC = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    Escape = 0x0626,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
};
} // namespace wmf

} // namespace metafile
} // namespace platform
