#pragma once

#include "platform/runtime/typeinfo.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QtGlobal>
#include <functional>

// Byte streams: the abstract TStream with little-endian readers and writers,
// a memory stream, a file stream and an 8-bit string stream. Offsets and
// sizes are 64-bit everywhere, because templates embed pictures and exports
// write files that do not fit a 32-bit count.
namespace platform {

// A fixed underlying type, because scripts pass the origin as any number.
enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// Open and share modes of TFileStream, with the platform's numbers; a mode
// is one open constant plus one share constant. Sharing is accepted and
// ignored: the files we open are not locked against other processes.
constexpr quint16 fmCreate = 0xFF00;
constexpr quint16 fmOpenRead = 0x0000;
constexpr quint16 fmOpenWrite = 0x0001;
constexpr quint16 fmOpenReadWrite = 0x0002;
constexpr quint16 fmShareCompat = 0x0000;
constexpr quint16 fmShareExclusive = 0x0010;
constexpr quint16 fmShareDenyWrite = 0x0020;
constexpr quint16 fmShareDenyRead = 0x0030;
constexpr quint16 fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
    KELVORA_CLASS(TStream)

    // Transfer up to count bytes; the result is the number transferred,
    // 0 at the end or for a count <= 0.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    // Moves the position and returns the new one.
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    virtual qint64 Position() const = 0;
    virtual qint64 Size() const = 0;
    virtual void SetSize(qint64 newSize) = 0;

    void SetPosition(qint64 position) { Seek(position, soBeginning); }
    // Bytes between the position and the end (0 when beyond the end).
    qint64 Remaining() const;

    // Exactly count bytes, or EReadError / EWriteError with the standard
    // messages (messages.h).
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    void WriteBuffer(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

    // Copies count bytes from source's position; count 0 copies the whole
    // source from its start. Returns the number copied.
    qint64 CopyFrom(TStream& source, qint64 count);

    // Exactly n bytes. n is checked against what remains before anything is
    // allocated, so a length read from a damaged file cannot ask for
    // gigabytes; a short stream raises EReadError.
    QByteArray ReadBytes(qint64 n);
    // The rest of the stream from the position.
    QByteArray ReadAll();

    // Little-endian values; a short stream raises EReadError.
    qint8 ReadInt8();
    quint8 ReadUInt8();
    qint16 ReadInt16();
    quint16 ReadUInt16();
    qint32 ReadInt32();
    quint32 ReadUInt32();
    qint64 ReadInt64();
    float ReadSingle();
    double ReadDouble();
    // The platform's 10-byte extended float, rounded to the nearest double;
    // values beyond double's range become infinities.
    double ReadExtended();

    void WriteInt8(qint8 value);
    void WriteUInt8(quint8 value);
    void WriteInt16(qint16 value);
    void WriteUInt16(quint16 value);
    void WriteInt32(qint32 value);
    void WriteUInt32(quint32 value);
    void WriteInt64(qint64 value);
    void WriteSingle(float value);
    void WriteDouble(double value);
    // Every double is exactly representable as an extended, so this loses nothing.
    void WriteExtended(double value);
};

// The 10-byte extended encoding of a double and back, for readers that hold
// the bytes already.
QByteArray DoubleToExtended(double value);
double ExtendedToDouble(const char bytes[10]);

// A stream over a byte array it owns. The array never grows beyond
// MaxMemoryStreamBytes (limits.h); a larger request raises EOutOfMemory
// "Out of memory while expanding memory stream".
class TCustomMemoryStream : public TStream {
public:
    KELVORA_CLASS(TCustomMemoryStream)

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Position() const override { return position_; }
    qint64 Size() const override { return bytes_.size(); }
    void SetSize(qint64 newSize) override;

    // The contents; valid until the next write or resize.
    char* Memory() { return bytes_.data(); }
    const char* Memory() const { return bytes_.constData(); }
    const QByteArray& Bytes() const { return bytes_; }
    // Replaces the contents and rewinds.
    void SetBytes(QByteArray bytes);

    void Clear();
    // Replaces the contents with all of stream (from its start) or the file,
    // and rewinds.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const QString& fileName);
    // Writes all the contents, whatever the position.
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const QString& fileName) const;

protected:
    TCustomMemoryStream() = default;
    explicit TCustomMemoryStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

private:
    QByteArray bytes_;
    // May lie beyond the end after a Seek; the next Write fills the gap with zeros.
    qint64 position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    KELVORA_CLASS(TMemoryStream)
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : TCustomMemoryStream(std::move(bytes)) {}
};

// A memory stream whose contents start as the given bytes.
using TBytesStream = TMemoryStream;

// The platform's string stream: 8-bit text, converted to and from QString
// through the ANSI code page.
class TStringStream : public TCustomMemoryStream {
public:
    KELVORA_CLASS(TStringStream)
    TStringStream() = default;
    explicit TStringStream(const QString& text);
    explicit TStringStream(QByteArray bytes) : TCustomMemoryStream(std::move(bytes)) {}

    // The next count bytes (fewer at the end) as text.
    QString ReadString(qint64 count);
    void WriteString(const QString& text);
    // The whole contents as text.
    QString DataString() const;
};

// A file opened with the platform's modes. fmCreate creates or truncates;
// the open modes require an existing file. Failures raise
// EFCreateError "无法创建文件“%s”" or EFOpenError "无法打开文件“%s”"; a
// name that is no regular file is refused at once (regular_file.h).
class TFileStream : public TStream {
public:
    KELVORA_CLASS(TFileStream)
    TFileStream(const QString& fileName, quint16 mode);
    ~TFileStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Position() const override;
    qint64 Size() const override;
    void SetSize(qint64 newSize) override;

    const QString& FileName() const { return fileName_; }

private:
    QString fileName_;
    QFile file_;
    bool canRead_ = false;
    bool canWrite_ = false;
};

// The stream operations over an open file device of Qt's, which stays the
// caller's: reads, writes and seeks go straight to the device.
class TFileDeviceStream : public TStream {
public:
    explicit TFileDeviceStream(QFileDevice& file) : file_(file) {}

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Position() const override { return file_.pos(); }
    qint64 Size() const override { return file_.size(); }
    void SetSize(qint64 newSize) override { file_.resize(newSize); }

private:
    QFileDevice& file_;
};

// A file written under a temporary name beside its target (write only), put
// in the target's place by a rename in Commit. Until then the old file stays
// whole, so a save or an export that fails or is cancelled part way leaves
// it as it was; destroying the stream uncommitted removes the temporary
// file. A file that cannot be created raises EFCreateError, and so does a
// name that is no regular file, which the rename would replace.
class TSaveFileStream : public TFileDeviceStream {
public:
    explicit TSaveFileStream(const QString& fileName);
    ~TSaveFileStream() override;

    const QString& FileName() const { return fileName_; }
    // Renames the file over its target; EFCreateError, with the old file
    // left whole, when the bytes did not all reach the disk or the rename
    // failed.
    void Commit();
    // Drops the unfinished file.
    void Discard();

private:
    QString fileName_;
    QSaveFile file_;
};

// What scripts of both engines move through streams: a text carries one
// byte per character. TextBytes gives the first count characters (count
// taken within 0 and the text's length) and raises EConvertError
// "Character %d at position %d does not fit in a byte" for one above 255.
QByteArray TextBytes(const QString& text, qint64 count);
// Up to count bytes from the stream's position: never more than remain,
// so a huge count allocates nothing.
QByteArray ReadAvailable(TStream& stream, qint64 count);
// A script's seek origin: 0, 1 or 2; another number raises EStreamError
// "Invalid seek origin %d".
TSeekOrigin SeekOriginOf(qint64 origin);

// Saves a file so that it is replaced in one step: write fills a memory
// stream, which goes to a temporary file beside fileName that a rename then
// puts in its place. A failure raises EFCreateError "无法创建文件“%s”"
// with the system's reason and leaves the old file whole; a name that is no
// regular file raises it before anything is written.
void SaveFileAtomically(const QString& fileName, const std::function<void(TStream&)>& write);

} // namespace platform
