/*
 * Moves bytes between typed values, memory and files. The typed readers and writers reduce to
 * ReadBuffer and WriteBuffer, which make one call to the concrete stream's Read or Write and turn
 * a short transfer into an exception. A memory stream keeps a byte array and its own position,
 * which may lie outside the array; the file streams leave the position to the Qt device. A
 * TSaveFileStream changes its target only in Commit, so Commit has to come before the stream is
 * destroyed.
 */
#include "platform/runtime/streams.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"

#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

[[noreturn]] void ReadError()
{
    RaiseReadError();
}

[[noreturn]] void WriteError()
{
    RaiseWriteError();
}

// Goes through a byte array, so neither the host's byte order nor alignment matters: the bytes 34
// 12 read as quint16 give 0x1234. A short stream raises before a value is formed.
template <typename T>
T ReadLE(TStream& stream)
{
    uchar bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    return qFromLittleEndian<T>(bytes);
}

template <typename T>
void WriteLE(TStream& stream, T value)
{
    uchar bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    stream.WriteBuffer(bytes, sizeof(T));
}

// Most reads and writes of a memory stream are single numbers, for which a
// copy of a fixed size is a move or two where memcpy is a call.
inline void CopyBytes(void* to, const void* from, qint64 count)
{
    // The count must be positive and already limited to both buffers, since a negative one would
    // turn into a huge size_t in the default branch.
    switch (count) {
    case 1:
        std::memcpy(to, from, 1);
        break;
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, size_t(count));
    }
}

// Copies go through a bounded buffer so that a huge count costs no memory.
constexpr qint64 CopyChunk = 64 * 1024;

} // namespace

// The info is built on the first call and asks for the base class's info while doing so, so it
// does not depend on the order in which source files initialise their statics.
const TClassInfo& TStream::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TStream"), TObject::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TCustomMemoryStream::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCustomMemoryStream"), TStream::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TMemoryStream::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TMemoryStream"), TCustomMemoryStream::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TStringStream::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TStringStream"), TCustomMemoryStream::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TFileStream::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TFileStream"), TStream::StaticClassInfo(), {});
    return info;
}

qint64 TStream::Remaining() const
{
    const qint64 rest = Size() - Position();
    return rest > 0 ? rest : 0;
}

// A zero count succeeds without calling Read, so it is valid at the end of the stream. Read is
// called once and not retried: fewer bytes than asked count as a failure, and the position stays
// wherever that call left it.
void TStream::ReadBuffer(void* buffer, qint64 count)
{
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        ReadError();
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        WriteError();
}

qint64 TStream::CopyFrom(TStream& source, qint64 count)
{
    // Zero stands for the whole source, so a caller whose computed count may be 0 has to skip the
    // call if it means to copy nothing.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0)
        return 0;
    // 150000 bytes travel as 65536, 65536 and 18928. If the source ends early, ReadBuffer raises
    // after the earlier chunks have already been written here.
    QByteArray buffer(qMin(count, CopyChunk), Qt::Uninitialized);
    qint64 left = count;
    while (left > 0) {
        const qint64 n = qMin(left, CopyChunk);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        left -= n;
    }
    return count;
}

QByteArray TStream::ReadBytes(qint64 n)
{
    if (n < 0 || n > Remaining())
        ReadError();
    QByteArray bytes(n, Qt::Uninitialized);
    ReadBuffer(bytes.data(), n);
    return bytes;
}

QByteArray TStream::ReadAll()
{
    // A memory stream read whole gives its own bytes, shared, so that what
    // a reader keeps of a file it loads through one is held once.
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(this); memory != nullptr && Position() == 0) {
        // Leaves the position where an ordinary read to the end would. The returned array is
        // implicitly shared, so a later write to this stream detaches its own copy and does not
        // change what the caller holds.
        Seek(0, soEnd);
        return memory->Bytes();
    }
    return ReadBytes(Remaining());
}

qint8 TStream::ReadInt8()
{
    // The byte is taken unsigned and then converted, so 0xFF gives -1.
    return qint8(ReadLE<quint8>(*this));
}
quint8 TStream::ReadUInt8()
{
    return ReadLE<quint8>(*this);
}
qint16 TStream::ReadInt16()
{
    return ReadLE<qint16>(*this);
}
quint16 TStream::ReadUInt16()
{
    return ReadLE<quint16>(*this);
}
qint32 TStream::ReadInt32()
{
    return ReadLE<qint32>(*this);
}
quint32 TStream::ReadUInt32()
{
    return ReadLE<quint32>(*this);
}
qint64 TStream::ReadInt64()
{
    return ReadLE<qint64>(*this);
}

float TStream::ReadSingle()
{
    // The bit pattern is assembled as an integer first, which settles the byte order, and then
    // copied with memcpy because a pointer cast would break the aliasing rules. The bytes 00 00 80
    // 3F give 0x3F800000, which is 1.0.
    const quint32 bits = ReadLE<quint32>(*this);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TStream::ReadDouble()
{
    const quint64 bits = ReadLE<quint64>(*this);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TStream::ReadExtended()
{
    char bytes[10];
    ReadBuffer(bytes, 10);
    return ExtendedToDouble(bytes);
}

void TStream::WriteInt8(qint8 value)
{
    WriteLE<quint8>(*this, quint8(value));
}
void TStream::WriteUInt8(quint8 value)
{
    WriteLE<quint8>(*this, value);
}
void TStream::WriteInt16(qint16 value)
{
    WriteLE<qint16>(*this, value);
}
void TStream::WriteUInt16(quint16 value)
{
    WriteLE<quint16>(*this, value);
}
void TStream::WriteInt32(qint32 value)
{
    WriteLE<qint32>(*this, value);
}
void TStream::WriteUInt32(quint32 value)
{
    WriteLE<quint32>(*this, value);
}
void TStream::WriteInt64(qint64 value)
{
    WriteLE<qint64>(*this, value);
}

void TStream::WriteSingle(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLE<quint32>(*this, bits);
}

void TStream::WriteDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLE<quint64>(*this, bits);
}

void TStream::WriteExtended(double value)
{
    WriteBuffer(DoubleToExtended(value));
}

// The extended format: 64-bit mantissa with an explicit integer bit, 15-bit
// exponent biased by 16383, sign in the top bit of the last byte.
QByteArray DoubleToExtended(double value)
{
    quint64 mantissa = 0;
    // signbit instead of a comparison with 0, so that -0.0 keeps its sign: it is written as nine
    // zero bytes and a last byte of 0x80.
    quint16 signExp = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        signExp |= 0x7FFF;
        // Every NaN is written as this one quiet NaN; its payload is not kept.
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        // frexp gives a fraction from 0.5 up to 1, while the extended format counts its mantissa
        // from 1 up to 2, hence the exponent less one below. For 1.0 the fraction is 0.5 and exp
        // is 1, so the mantissa is 0x8000000000000000 and the exponent field 16383. The scaled
        // fraction is at least 2^63, which sets the explicit integer bit, and below 2^64, so it
        // fits. Exponents of a double run from -1073 to 1024 here, well inside the 15 bits.
        int exp = 0;
        const double fraction = std::frexp(std::fabs(value), &exp); // [0.5, 1)
        // fraction * 2^64 is an integer for every double, subnormals included.
        mantissa = quint64(std::ldexp(fraction, 64));
        signExp |= quint16(exp - 1 + 16383);
    }
    QByteArray bytes(10, '\0');
    qToLittleEndian<quint64>(mantissa, bytes.data());
    qToLittleEndian<quint16>(signExp, bytes.data() + 8);
    return bytes;
}

double ExtendedToDouble(const char bytes[10])
{
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes);
    const quint16 signExp = qFromLittleEndian<quint16>(bytes + 8);
    const bool negative = signExp & 0x8000;
    const int exp = signExp & 0x7FFF;
    double value;
    if (exp == 0x7FFF) {
        // The explicit integer bit is masked out, so only the fraction bits decide between
        // infinity and NaN.
        const bool infinity = (mantissa & 0x7FFFFFFFFFFFFFFFULL) == 0;
        value = infinity ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    } else {
        // Converting the 64-bit mantissa to double rounds to nearest; ldexp
        // is then exact, or overflows to infinity, or rounds a subnormal.
        const int e = (exp == 0 ? 1 : exp) - 16383 - 63;
        value = std::ldexp(double(mantissa), e);
    }
    // The sign comes last, so that it also reaches zero and infinity.
    return negative ? -value : value;
}

// ---- TCustomMemoryStream ----

qint64 TCustomMemoryStream::Read(void* buffer, qint64 count)
{
    if (count <= 0 || position_ < 0 || position_ >= bytes_.size())
        return 0;
    const qint64 n = qMin(count, bytes_.size() - position_);
    CopyBytes(buffer, bytes_.constData() + position_, n);
    position_ += n;
    return n;
}

// A buffer that points into bytes_ must be kept alive by the caller, because the resize may move
// the array; SaveToStream does this with its shared copy.
qint64 TCustomMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0 || position_ < 0)
        return 0;
    // Written as a subtraction because position_ + count could overflow. A position that Seek
    // saturated at the maximum makes the right side negative, so the write is refused before
    // anything is allocated.
    if (count > MaxMemoryStreamBytes - position_)
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    const qint64 end = position_ + count;
    const qint64 oldSize = bytes_.size();
    if (end > oldSize) {
        // Zeros only for a gap left by a seek past the end: the rest is
        // written over at once.
        bytes_.resize(end);
        // With 4 bytes and position 6, writing 2 bytes grows the array to 8 and zeroes bytes 4 and
        // 5.
        if (position_ > oldSize)
            std::memset(bytes_.data() + oldSize, 0, size_t(position_ - oldSize));
    }
    CopyBytes(bytes_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

qint64 TCustomMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // The offset is added for each origin, so -4 from soEnd lands four bytes before the end. A
    // negative result is stored as it is, and Read and Write then transfer nothing.
    const qint64 base = origin == soCurrent ? position_ : origin == soEnd ? bytes_.size() : 0;
    // A position from a script or a damaged file may be anything; saturate
    // instead of overflowing, since Write refuses far positions anyway.
    if (qAddOverflow(base, offset, &position_))
        position_ = offset > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return position_;
}

void TCustomMemoryStream::SetSize(qint64 newSize)
{
    if (newSize < 0 || newSize > MaxMemoryStreamBytes)
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    const qint64 oldSize = bytes_.size();
    bytes_.resize(newSize);
    // resize leaves the new bytes uninitialised, so they are zeroed here to keep stale memory out
    // of the contents.
    if (newSize > oldSize)
        std::memset(bytes_.data() + oldSize, 0, size_t(newSize - oldSize));
    if (position_ > newSize)
        position_ = newSize;
}

void TCustomMemoryStream::SetBytes(QByteArray bytes)
{
    if (bytes.size() > MaxMemoryStreamBytes)
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    bytes_ = std::move(bytes);
    position_ = 0;
}

void TCustomMemoryStream::Clear()
{
    bytes_.clear();
    position_ = 0;
}

void TCustomMemoryStream::LoadFromStream(TStream& stream)
{
    // Loading from itself only rewinds, since going on would copy the array onto itself with
    // memcpy.
    if (&stream == this) {
        position_ = 0;
        return;
    }
    stream.SetPosition(0);
    const qint64 size = stream.Size();
    // Raises for a size above the limit while the old contents are still in place. After this line
    // they are gone, even if the read below fails.
    SetSize(size);
    position_ = 0;
    stream.ReadBuffer(bytes_.data(), size);
}

void TCustomMemoryStream::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const
{
    // A shared copy: when stream is this one, writing grows bytes_ and the
    // copy keeps what is being written.
    const QByteArray bytes = bytes_;
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TCustomMemoryStream::SaveToFile(const QString& fileName) const
{
    // fmCreate truncates the target before the first byte is written; SaveFileAtomically is the
    // way to keep the old file until the new one is complete.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---- TStringStream ----

TStringStream::TStringStream(const QString& text) : TCustomMemoryStream(UnicodeToAnsi(text)) {}

QString TStringStream::ReadString(qint64 count)
{
    // The count is of bytes in the ANSI code page, not of characters. It is limited to what
    // remains, so a short stream gives less text instead of raising, and a negative count gives
    // none.
    return AnsiToUnicode(ReadBytes(qBound<qint64>(0, count, Remaining())));
}

void TStringStream::WriteString(const QString& text)
{
    WriteBuffer(UnicodeToAnsi(text));
}

QString TStringStream::DataString() const
{
    return AnsiToUnicode(Bytes());
}

// ---- TFileStream ----

TFileStream::TFileStream(const QString& fileName, quint16 mode) : fileName_(fileName), file_(fileName)
{
    // Must be tested before the low bits are looked at: 0xFF00 & 3 is 0, which would pass for
    // fmOpenRead.
    if ((mode & fmCreate) == fmCreate) {
        canRead_ = canWrite_ = true;
        if (!OpenRegularFile(file_, QIODevice::ReadWrite | QIODevice::Truncate))
            RaiseFileCreateError(fileName);
        return;
    }
    QIODevice::OpenMode openMode;
    // The share constants lie above these two bits and drop out: fmOpenRead | fmShareDenyWrite is
    // 0x0020 and gives 0. The value 3 is treated as read and write.
    switch (mode & 0x0003) {
    case fmOpenRead:
        canRead_ = true;
        openMode = QIODevice::ReadOnly;
        break;
    case fmOpenWrite:
        // Qt's write-only mode truncates; the platform's keeps the contents.
        canWrite_ = true;
        // The device can read in this mode, but canRead_ stays false, so Read still returns 0.
        // ExistingOnly keeps a missing file from being created.
        openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
        break;
    default:
        canRead_ = canWrite_ = true;
        openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
        break;
    }
    if (!OpenRegularFile(file_, openMode))
        RaiseFileOpenError(fileName);
}

TFileStream::~TFileStream() = default;

qint64 TFileStream::Read(void* buffer, qint64 count)
{
    if (!canRead_ || count <= 0)
        return 0;
    const qint64 n = file_.read(static_cast<char*>(buffer), count);
    // Qt reports an error as -1; passing on 0 keeps to the contract of Read, and ReadBuffer then
    // raises.
    return n > 0 ? n : 0;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
    if (!canWrite_ || count <= 0)
        return 0;
    const qint64 n = file_.write(static_cast<const char*>(buffer), count);
    return n > 0 ? n : 0;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 base = origin == soCurrent ? file_.pos() : origin == soEnd ? file_.size() : 0;
    qint64 target;
    if (qAddOverflow(base, offset, &target))
        return file_.pos();
    // The platform refuses a position before the start and leaves the
    // current one; beyond the end is allowed and grows the file on writing.
    if (target >= 0)
        file_.seek(target);
    return file_.pos();
}

qint64 TFileStream::Position() const
{
    return file_.pos();
}

qint64 TFileStream::Size() const
{
    return file_.size();
}

void TFileStream::SetSize(qint64 newSize)
{
    if (!canWrite_ || newSize < 0 || !file_.resize(newSize))
        WriteError();
    // Keeps the position within a shortened file, as the memory stream does.
    if (file_.pos() > newSize)
        file_.seek(newSize);
}

qint64 TFileDeviceStream::Read(void* buffer, qint64 count)
{
    return count <= 0 ? 0 : std::max<qint64>(0, file_.read(static_cast<char*>(buffer), count));
}

qint64 TFileDeviceStream::Write(const void* buffer, qint64 count)
{
    return count <= 0 ? 0 : std::max<qint64>(0, file_.write(static_cast<const char*>(buffer), count));
}

// A target before the start goes to 0 here, while TFileStream stays where it was. On overflow the
// position does not move.
qint64 TFileDeviceStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 base = origin == soCurrent ? file_.pos() : origin == soEnd ? file_.size() : 0;
    qint64 target;
    if (!qAddOverflow(base, offset, &target))
        file_.seek(std::max<qint64>(0, target));
    return file_.pos();
}

// The base receives a reference to file_ before file_ is constructed, so the base constructor may
// only store it.
TSaveFileStream::TSaveFileStream(const QString& fileName)
    : TFileDeviceStream(file_), fileName_(fileName), file_(fileName)
{
    CheckRegularFile(fileName, true);
    if (!file_.open(QIODevice::WriteOnly))
        RaiseFileCreateError(fileName, file_.errorString());
}

TSaveFileStream::~TSaveFileStream()
{
    // Runs while file_ still exists. After a Commit or an earlier Discard the file is closed, and
    // this does nothing.
    Discard();
}

void TSaveFileStream::Commit()
{
    // The open test makes a second Commit, or one after Discard, raise instead of passing for a
    // success.
    if (!file_.isOpen() || !file_.commit())
        RaiseFileCreateError(fileName_, file_.errorString());
}

void TSaveFileStream::Discard()
{
    // A cancelled file is removed by the commit that follows.
    if (file_.isOpen()) {
        file_.cancelWriting();
        file_.commit();
    }
}

void SaveFileAtomically(const QString& fileName, const std::function<void(TStream&)>& write)
{
    CheckRegularFile(fileName, true);
    // The contents are complete in memory before a temporary file exists, so an exception from
    // write leaves nothing on disk. They are therefore bound by the memory stream's size limit.
    TMemoryStream contents;
    write(contents);
    const QByteArray& bytes = contents.Bytes();
    QSaveFile file(fileName);
    // The order matters: the rename in commit is reached only when every byte was accepted. On any
    // failure, the QSaveFile's destructor drops the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        RaiseFileCreateError(fileName, file.errorString());
}

QByteArray TextBytes(const QString& text, qint64 count)
{
    const qint64 n = std::clamp<qint64>(count, 0, text.size());
    QByteArray bytes(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // Tests UTF-16 units: é (233) becomes the byte 0xE9, while a character stored as a
        // surrogate pair fails at its first half. The reported position counts from 1.
        if (c > 255)
            throw EConvertError(
                QStringLiteral("Character %1 at position %2 does not fit in a byte").arg(int(c)).arg(i + 1));
        bytes[i] = char(c);
    }
    return bytes;
}

QByteArray ReadAvailable(TStream& stream, qint64 count)
{
    QByteArray bytes(std::clamp<qint64>(count, 0, stream.Remaining()), Qt::Uninitialized);
    // Read may deliver less than Remaining promised; the cut removes the uninitialised tail.
    bytes.truncate(stream.Read(bytes.data(), bytes.size()));
    return bytes;
}

TSeekOrigin SeekOriginOf(qint64 origin)
{
    switch (origin) {
    case 0: return soBeginning;
    case 1: return soCurrent;
    case 2: return soEnd;
    default: throw EStreamError(QStringLiteral("Invalid seek origin %1").arg(origin));
    }
}

} // namespace platform
