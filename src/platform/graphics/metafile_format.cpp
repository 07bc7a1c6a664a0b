/*
 * Turns metafile bytes into a list of record positions, and builds EMF and placeable WMF files
 * from packed parameters. ParseMetafile picks the format from the header and passes the bytes to
 * ParseEmf or ParseWmf, which walk the records by their own sizes until an end record or the first
 * size that does not fit. TRecordData then reads fields out of the same bytes, so those must
 * outlive it. In the other direction TParamWriter packs little-endian parameters, Record adds head
 * and padding, and Finish, called once and last, adds the end record and the totals.
 */
#include "platform/graphics/metafile_format.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace platform::metafile {

namespace {

// Checks no bounds, so callers first make sure that sizeof(T) bytes are there. p may be unaligned:
// WMF records start on 2-byte boundaries, even for their 32-bit fields.
template <typename T>
T Le(const char* p)
{
    return qFromLittleEndian<T>(p);
}

bool IsEmfHeader(const QByteArray& b)
{
    return b.size() >= 88 && Le<quint32>(b.constData()) == emr::Header
        && Le<quint32>(b.constData() + 40) == kEmfSignature;
}

// A start beyond the end gives a negative remainder, which the size test refuses as well.
bool IsWmfHeaderAt(const QByteArray& b, qint64 at)
{
    if (b.size() - at < 18)
        return false;
    const char* p = b.constData() + at;
    const quint16 type = Le<quint16>(p);
    const quint16 headerWords = Le<quint16>(p + 2);
    const quint16 version = Le<quint16>(p + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool IsPlaceable(const QByteArray& b)
{
    return b.size() >= 22 && Le<quint32>(b.constData()) == kPlaceableKey;
}

int RoundToInt(double v)
{
    return int(std::lround(v));
}

// Only a bad header size raises here; damage in the records sets damaged and keeps those already
// listed. The walk starts at byte 0, so the header is itself the first record in the list.
void ParseEmf(const QByteArray& bytes, TParsedMetafile& out)
{
    out.format = TFormat::Emf;
    const char* p = bytes.constData();
    const quint32 headerSize = Le<quint32>(p + 4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > quint32(bytes.size()))
        throw EInvalidGraphic(QString::fromUtf8(SInvalidMetafile));
    // Held to ±2^28 like every coordinate, so their extents never overflow.
    auto c = [&](int at) { return std::clamp(Le<qint32>(p + at), -(1 << 28), 1 << 28); };
    out.bounds = QRect(QPoint(c(8), c(12)), QPoint(c(16), c(20)));
    out.frame = QRect(QPoint(c(24), c(28)), QPoint(c(32), c(36)));
    out.handles = Le<quint16>(p + 56);
    const quint32 descChars = Le<quint32>(p + 60);
    const quint32 descOffset = Le<quint32>(p + 64);
    out.deviceSize = QSize(c(72), c(76));
    out.deviceMillimeters = QSize(c(80), c(84));
    // Dividing the room left instead of doubling descChars keeps a huge count from overflowing.
    // With a 116-byte header and the text at 108, at most (116 - 108) / 2 = 4 characters pass. A
    // description that does not fit is left empty.
    if (descChars > 0 && descOffset >= 88 && descOffset <= headerSize && descChars <= (headerSize - descOffset) / 2) {
        QString text(qsizetype(descChars), Qt::Uninitialized);
        for (quint32 i = 0; i < descChars; ++i)
            text[qsizetype(i)] = QChar(Le<quint16>(p + descOffset + 2 * i));
        while (text.endsWith(QChar(0)))
            text.chop(1);
        out.description = text;
    }
    // Right minus left, not QRect::width(), which would add one for the inclusive corner. A frame
    // 2540 wide (one inch in 0.01 mm) gives 96 pixels; an empty or reversed one leaves pixelSize
    // unset.
    const double w = double(out.frame.right()) - out.frame.left();
    const double h = double(out.frame.bottom()) - out.frame.top();
    if (w > 0 && h > 0)
        out.pixelSize = QSize(RoundToInt(w * 96 / 2540), RoundToInt(h * 96 / 2540));

    qint64 at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            out.damaged = true;
            return;
        }
        const quint32 type = Le<quint32>(p + at);
        const quint32 size = Le<quint32>(p + at + 4);
        // A size under 8 could not cover the record's own head, and a size of 0 would keep the
        // loop at the same place forever.
        if (size < 8 || size % 4 != 0 || size > quint64(bytes.size() - at)
            || out.records.size() >= size_t(MaxMetafileRecords)) {
            out.damaged = true;
            return;
        }
        out.records.push_back({type, qint32(at + 8), qint32(size - 8)});
        at += size;
        // Bytes after the end record are ignored and do not count as damage; running out of bytes
        // without one does.
        if (type == emr::Eof)
            return;
    }
    out.damaged = true;
}

// start is where the standard WMF header lies: 22 behind a placeable header, otherwise 0. The
// caller has checked that its 18 bytes are there.
void ParseWmf(const QByteArray& bytes, qint64 start, TParsedMetafile& out)
{
    const char* p = bytes.constData();
    const quint16 headerWords = Le<quint16>(p + start + 2);
    out.handles = Le<quint16>(p + start + 10);
    qint64 at = start + qint64(headerWords) * 2;
    while (at < bytes.size()) {
        if (bytes.size() - at < 6) {
            out.damaged = true;
            return;
        }
        const quint32 words = Le<quint32>(p + at);
        const quint16 function = Le<quint16>(p + at + 4);
        // Sizes count 16-bit words and include the 6-byte head, hence at least 3. Comparing with
        // half the remaining bytes avoids doubling an unchecked value.
        if (words < 3 || words > quint64(bytes.size() - at) / 2 || out.records.size() >= size_t(MaxMetafileRecords)) {
            out.damaged = true;
            return;
        }
        out.records.push_back({function, qint32(at + 6), qint32(words * 2 - 6)});
        at += qint64(words) * 2;
        if (function == wmf::Eof)
            return;
    }
    out.damaged = true;
}

} // namespace

// Looser than ParseMetafile for EMF: 44 bytes reach past the signature, while parsing needs the
// full 88-byte header. A true result can therefore still end in EInvalidGraphic.
bool LooksLikeMetafile(const QByteArray& bytes)
{
    const bool emf = bytes.size() >= 44 && Le<quint32>(bytes.constData()) == emr::Header
        && Le<quint32>(bytes.constData() + 40) == kEmfSignature;
    return emf || (IsPlaceable(bytes) && IsWmfHeaderAt(bytes, 22)) || IsWmfHeaderAt(bytes, 0);
}

TParsedMetafile ParseMetafile(const QByteArray& bytes)
{
    // Record offsets and sizes are stored as qint32, so the file has to stay within that range.
    if (bytes.size() > std::numeric_limits<qint32>::max() / 2)
        throw EInvalidGraphic(QString::fromUtf8(SInvalidMetafile));
    TParsedMetafile out;
    if (IsEmfHeader(bytes)) {
        ParseEmf(bytes, out);
        return out;
    }
    if (IsPlaceable(bytes) && IsWmfHeaderAt(bytes, 22)) {
        out.format = TFormat::PlaceableWmf;
        const char* p = bytes.constData();
        const qint16 left = Le<qint16>(p + 6), top = Le<qint16>(p + 8);
        const qint16 right = Le<qint16>(p + 10), bottom = Le<qint16>(p + 12);
        out.bounds = QRect(left, top, right - left, bottom - top);
        out.inch = Le<quint16>(p + 14);
        // Zero units per inch would divide by zero below.
        if (out.inch == 0)
            out.inch = 1440;
        // The box may run right to left or bottom to top, so its size is taken without sign. 2880
        // units at 1440 per inch give 192 pixels.
        out.pixelSize = QSize(RoundToInt(std::abs(double(right) - left) * 96 / out.inch),
                              RoundToInt(std::abs(double(bottom) - top) * 96 / out.inch));
        ParseWmf(bytes, 22, out);
        return out;
    }
    if (IsWmfHeaderAt(bytes, 0)) {
        out.format = TFormat::Wmf;
        ParseWmf(bytes, 0, out);
        return out;
    }
    throw EInvalidGraphic(QString::fromUtf8(SInvalidMetafile));
}

// Copies nothing and checks nothing: the record must come from parsing these same bytes.
TRecordData::TRecordData(const QByteArray& bytes, const TRawRecord& record)
    : data_(bytes.constData() + record.offset), size_(record.size)
{
}

bool TRecordData::U8(qint64 offset, quint8& value) const
{
    value = 0;
    if (!Has(offset, 1))
        return false;
    value = quint8(data_[offset]);
    return true;
}

bool TRecordData::I16(qint64 offset, qint16& value) const
{
    value = 0;
    if (!Has(offset, 2))
        return false;
    value = Le<qint16>(data_ + offset);
    return true;
}

bool TRecordData::U16(qint64 offset, quint16& value) const
{
    value = 0;
    if (!Has(offset, 2))
        return false;
    value = Le<quint16>(data_ + offset);
    return true;
}

bool TRecordData::I32(qint64 offset, qint32& value) const
{
    value = 0;
    if (!Has(offset, 4))
        return false;
    value = Le<qint32>(data_ + offset);
    return true;
}

bool TRecordData::U32(qint64 offset, quint32& value) const
{
    value = 0;
    if (!Has(offset, 4))
        return false;
    value = Le<quint32>(data_ + offset);
    return true;
}

bool TRecordData::F32(qint64 offset, float& value) const
{
    value = 0;
    quint32 bits = 0;
    if (!U32(offset, bits))
        return false;
    std::memcpy(&value, &bits, 4);
    // Infinities and NaN count as unreadable, so they never reach coordinate arithmetic.
    if (!std::isfinite(value)) {
        value = 0;
        return false;
    }
    return true;
}

// The slice points into the same bytes. When it does not fit, out keeps what it held, so go by the
// result.
bool TRecordData::Slice(qint64 offset, qint64 count, TRecordData& out) const
{
    if (!Has(offset, count))
        return false;
    out = TRecordData(data_ + offset, count);
    return true;
}

quint16 PlaceableChecksum(const char* header20)
{
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= Le<quint16>(header20 + 2 * i);
    return sum;
}

// Keeps the low 16 bits only: -1 is written as FFFF, and 40000 would read back as -25536. Callers
// keep values in range.
TParamWriter& TParamWriter::I16(qint32 v)
{
    return U16(quint32(quint16(qint16(v))));
}

TParamWriter& TParamWriter::U16(quint32 v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    data_.append(b, 2);
    return *this;
}

TParamWriter& TParamWriter::I32(qint32 v)
{
    return U32(quint32(v));
}

TParamWriter& TParamWriter::U32(quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    data_.append(b, 4);
    return *this;
}

TParamWriter& TParamWriter::F32(float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

TParamWriter& TParamWriter::Bytes(const QByteArray& b)
{
    data_.append(b);
    return *this;
}

// Pads the length of the whole buffer, not of the last item added.
TParamWriter& TParamWriter::Pad4()
{
    while (data_.size() % 4 != 0)
        data_.append('\0');
    return *this;
}

TParamWriter& TParamWriter::Pad2()
{
    if (data_.size() % 2 != 0)
        data_.append('\0');
    return *this;
}

// Writes the header as an ordinary record. The description starts at 108: the 8-byte head plus 100
// bytes of fixed fields. "ab" with its closing null takes 6 bytes, and padding brings the record
// to 116.
TEmfWriter::TEmfWriter(const QRect& bounds, const QRect& frame, const QString& description)
{
    QString desc = description;
    if (!desc.isEmpty())
        desc += QChar(0);
    TParamWriter h;
    h.I32(bounds.left()).I32(bounds.top()).I32(bounds.right()).I32(bounds.bottom());
    h.I32(frame.left()).I32(frame.top()).I32(frame.right()).I32(frame.bottom());
    h.U32(kEmfSignature).U32(0x10000);
    h.U32(0).U32(0); // total bytes and records, filled in by Finish
    h.U16(0).U16(0); // handles, reserved
    const quint32 descOffset = desc.isEmpty() ? 0 : 108;
    h.U32(quint32(desc.size())).U32(descOffset).U32(0);
    h.I32(ReferencePixels().width()).I32(ReferencePixels().height());
    h.I32(ReferenceMillimeters().width()).I32(ReferenceMillimeters().height());
    h.U32(0).U32(0).U32(0); // no pixel format, no OpenGL
    h.U32(quint32(ReferenceMillimeters().width()) * 1000).U32(quint32(ReferenceMillimeters().height()) * 1000);
    for (QChar c : desc)
        h.U16(c.unicode());
    h.Pad4();
    Record(emr::Header, h.Data());
}

void TEmfWriter::Record(quint32 type, const QByteArray& params)
{
    TParamWriter r;
    r.U32(type).U32(quint32(params.size() + 8)).Bytes(params).Pad4();
    QByteArray rec = r.Data();
    // The size has to include the padding, known only now: 5 parameter bytes make 13 with the
    // head, stored as 16.
    qToLittleEndian<quint32>(quint32(rec.size()), rec.data() + 4);
    bytes_.append(rec);
    ++records_;
}

QByteArray TEmfWriter::Finish()
{
    // The end record has no palette entries, and its last field repeats its own size, 8 + 12 = 20
    // bytes.
    Record(emr::Eof, TParamWriter().U32(0).U32(16).U32(20).Data());
    char* p = bytes_.data();
    // Offsets 48, 52 and 56 are the places the constructor left at zero. They are filled after the
    // end record is added, so that it is counted.
    qToLittleEndian<quint32>(quint32(bytes_.size()), p + 48);
    qToLittleEndian<quint32>(quint32(records_), p + 52);
    qToLittleEndian<quint16>(quint16(std::min(handles_, 0xFFFF)), p + 56);
    return bytes_;
}

TWmfWriter::TWmfWriter(const QRect& box, int inch) : box_(box), inch_(inch) {}

void TWmfWriter::Record(quint16 function, const QByteArray& params)
{
    TParamWriter r;
    r.U32(0).U16(function).Bytes(params).Pad2();
    QByteArray rec = r.Data();
    const quint32 words = quint32(rec.size() / 2);
    qToLittleEndian<quint32>(words, rec.data());
    // The file header states the largest record, so it is tracked here; the starting value of 3 is
    // the size of the end record.
    maxRecordWords_ = std::max(maxRecordWords_, words);
    records_.append(rec);
}

QByteArray TWmfWriter::Finish()
{
    Record(wmf::Eof, {});
    TParamWriter placeable;
    placeable.U32(kPlaceableKey).U16(0).I16(box_.left()).I16(box_.top());
    placeable.I16(box_.left() + box_.width()).I16(box_.top() + box_.height()).U16(quint32(inch_)).U32(0);
    // The checksum covers the 20 bytes packed so far, so it must be added last.
    placeable.U16(PlaceableChecksum(placeable.Data().constData()));
    TParamWriter header;
    // The size in words counts this 9-word header and the records, but not the 22 placeable bytes
    // before it.
    header.U16(1).U16(9).U16(0x0300).U32(quint32(9 + records_.size() / 2));
    header.U16(quint32(objects_)).U32(maxRecordWords_).U16(0);
    return placeable.Data() + header.Data() + records_;
}

} // namespace platform::metafile
