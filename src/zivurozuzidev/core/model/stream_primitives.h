#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <QtGlobal>
#include <array>
#include <cstring>

// The byte forms every ZivuroZuzidev stream is made of (report, template,
// dictionary and prepared-report files, and the records inside them): fixed
// little-endian numbers, strings, string lists, fonts, patched end offsets
// and whole-stream compression.
//
// Every reader checks each count against what remains of the stream before
// it allocates anything, and a short or negative count raises EReadError,
// so a damaged file is refused instead of read past its end. Writers refuse
// a text that the 16-bit string form cannot hold rather than storing a
// wrapped length.
namespace zivurozuzidev {

// Code units of the longest text the string form holds (its length word
// counts two more).
constexpr int RMMaxStringChars = 65533;
// The largest point size a font record may store (older files stored sizes
// instead of heights).
constexpr int RMMaxFontPoints = 32767;
// Files of older versions stored 8-bit text in this code page.
constexpr int RMLegacyCodePage = 936;

// A record the reader cannot trust at all (a grid whose ranges overlap or
// leave the grid, an end position inside its own record): the whole file is
// refused with "文件格式无效" and the report that was reading it
// stays as it was.
class ERMInvalidFileFormat : public platform::EReadError {
public:
    explicit ERMInvalidFileFormat(QString message = QStringLiteral("文件格式无效"))
        : platform::EReadError(std::move(message))
    {
    }
    const char* ClassName() const override { return "ERMInvalidFileFormat"; }
};

quint8 RMReadByte(platform::TStream& stream);
void RMWriteByte(platform::TStream& stream, quint8 value);
// Any non-zero byte reads as true; true is written as 1.
bool RMReadBoolean(platform::TStream& stream);
void RMWriteBoolean(platform::TStream& stream, bool value);
quint16 RMReadWord(platform::TStream& stream);
void RMWriteWord(platform::TStream& stream, quint16 value);
qint32 RMReadInt32(platform::TStream& stream);
void RMWriteInt32(platform::TStream& stream, qint32 value);
quint32 RMReadLongWord(platform::TStream& stream);
void RMWriteLongWord(platform::TStream& stream, quint32 value);
float RMReadFloat(platform::TStream& stream);
void RMWriteFloat(platform::TStream& stream, float value);

// A length word n, then for a non-empty text n = length + 2, FF FF and the
// text as UTF-16LE. Reading also takes the older form without FF FF: n bytes
// of 8-bit text. A text longer than RMMaxStringChars raises EWriteError
// naming the text.
QString RMReadString(platform::TStream& stream);
void RMWriteString(platform::TStream& stream, const QString& text);
// Older files: a signed 32-bit count and that many bytes of 8-bit text; a
// count of 0 is the empty text.
QString RMReadLongAnsiString(platform::TStream& stream);

// A string list as its text (every line followed by CR LF): tag 18, a byte
// count and UTF-8 when that is strictly shorter than UTF-16, else tag 16, a
// count of code units and UTF-16LE. Reading replaces the list's lines.
void RMReadMemo(platform::TStream& stream, platform::TStrings& list);
void RMWriteMemo(platform::TStream& stream, const platform::TStrings& list);
// The older long form: a signed 32-bit count of 0 for the empty list, else
// count = length + 2, FF FF and UTF-16LE; read also as count bytes of 8-bit
// text when FF FF is missing.
void RMReadLongMemo(platform::TStream& stream, platform::TStrings& list);
void RMWriteLongMemo(platform::TStream& stream, const platform::TStrings& list);
// The same forms over the text itself, for callers that keep no list.
QString RMReadMemoText(platform::TStream& stream);
void RMWriteMemoText(platform::TStream& stream, const QString& text);

// Font style bits as the font record stores them: italic 1, bold 2,
// underline 4, strike-out 8 (italic and bold swapped against TFont's).
quint8 RMIntToFontStyles(int mask);
int RMFontStylesToInt(quint8 styles);

// Name, height (pixels at 96 per inch; a stored height of 0 or more is a
// point size, up to RMMaxFontPoints), style bits, colour and character set.
// font should be a 96-per-inch font.
void RMReadFont(platform::TStream& stream, platform::TFont& font);
void RMWriteFont(platform::TStream& stream, const platform::TFont& font);

// Patched end offsets: a record that a reader must be able to skip is
// preceded by the absolute position in the stream just after it.
// RMBeginEndOffset reserves the place and returns where it is; RMEndEndOffset
// stores the current position there and returns to the end of the stream.
qint64 RMBeginEndOffset(platform::TStream& stream);
void RMEndEndOffset(platform::TStream& stream, qint64 placeholder);
// Reads an end offset; one before the reader's position or past the end of
// the stream raises EReadError.
qint64 RMReadEndOffset(platform::TStream& stream);

// The zlib level of a compression index (taken modulo 128): 0 store,
// 1 fastest, 2 zlib's default, 3 best, 4 to 12 the levels 1 to 9.
int RMCompressionLevel(int index);
// All of source, from its start, as one zlib stream into dest at its
// position.
void RMCompressStream(platform::TStream& source, platform::TStream& dest, int levelIndex);
// Inflates all of source, from its start, into dest at its position. A cut,
// damaged or foreign stream, or one that would expand past maxSize, raises
// platform::EDecompressionError and writes nothing.
void RMDecompressStream(platform::TStream& source, platform::TStream& dest,
                        qint64 maxSize = platform::MaxInflatedBytes);

// A record's fields gathered here and written to the stream in one call. A
// write to a stream costs a virtual call and a resize whatever its size, and
// a view's record is a hundred small numbers, so the records and the undo
// images are written through this. The bytes are those of the single-field
// writers above. Flush before the stream is written by anything else and at
// the end of the record: what is still gathered when the writer goes is
// lost, so a record cut short by an error leaves out its last fields.
class TRMRecordWriter {
public:
    explicit TRMRecordWriter(platform::TStream& stream) : stream_(stream) {}
    TRMRecordWriter(const TRMRecordWriter&) = delete;
    TRMRecordWriter& operator=(const TRMRecordWriter&) = delete;

    void Byte(quint8 value) { Put(value); }
    void Boolean(bool value) { Put(quint8(value ? 1 : 0)); }
    void Word(quint16 value) { Put(value); }
    void Int32(qint32 value) { Put(value); }
    void LongWord(quint32 value) { Put(value); }
    // The forms of RMWriteString, RMWriteMemoText and RMWriteFont.
    void String(const QString& text);
    void MemoText(const QString& text);
    void Font(const platform::TFont& font);
    // Writes what is gathered to the stream.
    void Flush();

private:
    template <typename T>
    void Put(T value)
    {
        if (size_ + qsizetype(sizeof(T)) > qsizetype(sizeof bytes_))
            Flush();
        qToLittleEndian<T>(value, bytes_ + size_);
        size_ += qsizetype(sizeof(T));
    }
    void PutBytes(const void* data, qint64 count);

    platform::TStream& stream_;
    qsizetype size_ = 0;
    uchar bytes_[512];
};

// A record's fields read straight from a memory stream's bytes, the
// stream's position moved once at the end; over another stream each field
// is read from it. Every read checks what remains and raises EReadError as
// the single-field readers do. Done puts the stream's position after the
// fields read; call it before anything else reads the stream, and Resume
// after, to go on from where that left it. The memory
// stream must not be written while the reader reads it.
class TRMRecordReader {
public:
    explicit TRMRecordReader(platform::TStream& stream);
    TRMRecordReader(const TRMRecordReader&) = delete;
    TRMRecordReader& operator=(const TRMRecordReader&) = delete;

    quint8 Byte() { return Take<quint8>(); }
    bool Boolean() { return Take<quint8>() != 0; }
    quint16 Word() { return Take<quint16>(); }
    qint32 Int32() { return Take<qint32>(); }
    quint32 LongWord() { return Take<quint32>(); }
    // The forms of RMReadString, RMReadLongAnsiString, RMReadMemoText,
    // RMReadMemo and RMReadFont.
    QString String();
    QString LongAnsiString();
    QString MemoText();
    void Memo(platform::TStrings& list);
    void Font(platform::TFont& font);
    // The pieces of the string forms: count UTF-16LE code units, count
    // bytes of 8-bit text in the legacy code page, and whether FF FF comes
    // next (taken when it does).
    QString Utf16(qint64 count);
    QString Legacy(qint64 count);
    bool UnicodeMark();
    // Bytes between the position and the end (0 when beyond the end).
    qint64 Remaining() const;

    void Done();
    void Resume();

private:
    template <typename T>
    T Take()
    {
        uchar bytes[sizeof(T)];
        if (inMemory_) {
            if (end_ - at_ < qint64(sizeof(T)))
                Short();
            std::memcpy(bytes, data_ + at_, sizeof(T));
            at_ += qint64(sizeof(T));
        } else {
            stream_.ReadBuffer(bytes, sizeof(T));
        }
        return qFromLittleEndian<T>(bytes);
    }
    // count bytes, after a check against what remains: straight from the
    // memory stream's bytes, else copied into holder.
    QByteArrayView View(qint64 count, QByteArray& holder);
    [[noreturn]] static void Short();

    platform::TStream& stream_;
    const platform::TCustomMemoryStream* memory_ = nullptr;
    bool inMemory_ = false;
    const char* data_ = nullptr;
    qint64 at_ = 0;
    qint64 end_ = 0;
};

// A set of the character codes 0 to 255, as the expression parser's
// character classes are kept: bit i of byte i div 8.
using TRMCharSet = std::array<quint8, 32>;
// True when code is at most 255 and its bit is set.
bool RMCharInSet(char16_t code, const TRMCharSet& set);

} // namespace zivurozuzidev
