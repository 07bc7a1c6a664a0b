/*
 * Reads and writes the values that stored records are made of (numbers, texts, string lists,
 * fonts, end offsets) and compresses or expands whole streams. The free functions for single texts
 * and fonts put a TRMRecordReader or TRMRecordWriter on the stream for one value and finish it at
 * once. The writer gathers bytes until Flush; the reader takes a memory stream's bytes in place
 * and moves the stream's position only in Done. Either call must therefore come before other code
 * uses the same stream. Lengths are checked against what remains, so a damaged record ends in a
 * read error.
 */
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/zlib_streams.h"
#include "platform/runtime/messages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstring>

using platform::TStream;

namespace zivurozuzidev {

namespace {

[[noreturn]] void ReadError()
{
    platform::RaiseReadError();
}

// UTF-16LE is the machine's own order, so text moves as it is.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

void WriteUtf16(TStream& stream, const QString& text)
{
    stream.WriteBuffer(text.constData(), qint64(text.size()) * 2);
}

// String stores the length plus 2 in a 16-bit word, so a text that is too long has to be refused
// before the cast there cuts its length.
void CheckStringLength(const QString& text)
{
    if (text.size() > RMMaxStringChars) {
        throw platform::EWriteError(QStringLiteral("文本过长（%1 个字符，最多 %2 个），无法保存：“%3…”")
                                        .arg(text.size())
                                        .arg(RMMaxStringChars)
                                        .arg(text.left(32)));
    }
}

// The tag also sets the unit of the count behind it: characters after 16, bytes after 18.
constexpr quint8 MemoUtf16Tag = 16;
constexpr quint8 MemoUtf8Tag = 18;

} // namespace

quint8 RMReadByte(TStream& stream)
{
    return stream.ReadUInt8();
}

void RMWriteByte(TStream& stream, quint8 value)
{
    stream.WriteUInt8(value);
}

bool RMReadBoolean(TStream& stream)
{
    return stream.ReadUInt8() != 0;
}

void RMWriteBoolean(TStream& stream, bool value)
{
    stream.WriteUInt8(value ? 1 : 0);
}

quint16 RMReadWord(TStream& stream)
{
    return stream.ReadUInt16();
}

void RMWriteWord(TStream& stream, quint16 value)
{
    stream.WriteUInt16(value);
}

qint32 RMReadInt32(TStream& stream)
{
    return stream.ReadInt32();
}

void RMWriteInt32(TStream& stream, qint32 value)
{
    stream.WriteInt32(value);
}

quint32 RMReadLongWord(TStream& stream)
{
    return stream.ReadUInt32();
}

void RMWriteLongWord(TStream& stream, quint32 value)
{
    stream.WriteUInt32(value);
}

float RMReadFloat(TStream& stream)
{
    return stream.ReadSingle();
}

void RMWriteFloat(TStream& stream, float value)
{
    stream.WriteSingle(value);
}

QString RMReadString(TStream& stream)
{
    TRMRecordReader in(stream);
    QString text = in.String();
    in.Done();
    return text;
}

void RMWriteString(TStream& stream, const QString& text)
{
    TRMRecordWriter out(stream);
    out.String(text);
    out.Flush();
}

QString RMReadLongAnsiString(TStream& stream)
{
    TRMRecordReader in(stream);
    QString text = in.LongAnsiString();
    in.Done();
    return text;
}

QString RMReadMemoText(TStream& stream)
{
    TRMRecordReader in(stream);
    QString text = in.MemoText();
    in.Done();
    return text;
}

void RMWriteMemoText(TStream& stream, const QString& text)
{
    TRMRecordWriter out(stream);
    out.MemoText(text);
    out.Flush();
}

void RMReadMemo(TStream& stream, platform::TStrings& list)
{
    TRMRecordReader in(stream);
    in.Memo(list);
    in.Done();
}

void RMWriteMemo(TStream& stream, const platform::TStrings& list)
{
    RMWriteMemoText(stream, list.Text());
}

void RMReadLongMemo(TStream& stream, platform::TStrings& list)
{
    // The list is emptied before anything is read, so a read error leaves it empty and not with
    // its old lines.
    list.Clear();
    TRMRecordReader in(stream);
    const qint32 count = in.Int32();
    if (count == 0) {
        in.Done();
        return;
    }
    // For marked text the count is the characters plus 2: "abc" is stored as 5, the mark and six
    // bytes, and 5 - 2 characters are read back. Without the mark the count is in bytes. A
    // negative count also goes to Legacy, where View refuses it.
    QString text = count >= 2 && in.Remaining() >= 2 && in.UnicodeMark() ? in.Utf16(qint64(count) - 2)
                                                                          : in.Legacy(count);
    in.Done();
    list.SetText(text);
}

void RMWriteLongMemo(TStream& stream, const platform::TStrings& list)
{
    const QString text = list.Text();
    if (text.isEmpty()) {
        stream.WriteInt32(0);
        return;
    }
    stream.WriteInt32(qint32(text.size() + 2));
    stream.WriteUInt16(0xFFFF);
    WriteUtf16(stream, text);
}

// The stored bits are mapped one by one, so the format doesn't depend on the values of the
// platform's flags. A mask of 3 gives bold italic; bits above 8 are dropped.
quint8 RMIntToFontStyles(int mask)
{
    quint8 styles = 0;
    if (mask & 1)
        styles |= platform::fsItalic;
    if (mask & 2)
        styles |= platform::fsBold;
    if (mask & 4)
        styles |= platform::fsUnderline;
    if (mask & 8)
        styles |= platform::fsStrikeOut;
    return styles;
}

int RMFontStylesToInt(quint8 styles)
{
    int mask = 0;
    if (styles & platform::fsItalic)
        mask |= 1;
    if (styles & platform::fsBold)
        mask |= 2;
    if (styles & platform::fsUnderline)
        mask |= 4;
    if (styles & platform::fsStrikeOut)
        mask |= 8;
    return mask;
}

void RMReadFont(TStream& stream, platform::TFont& font)
{
    TRMRecordReader in(stream);
    in.Font(font);
    in.Done();
}

void RMWriteFont(TStream& stream, const platform::TFont& font)
{
    TRMRecordWriter out(stream);
    out.Font(font);
    out.Flush();
}

// --- TRMRecordWriter

void TRMRecordWriter::Flush()
{
    // The size is reset before the write, so a write that throws doesn't leave the same bytes to
    // be written again by a later Flush.
    const qsizetype size = size_;
    size_ = 0;
    stream_.WriteBuffer(bytes_, size);
}

void TRMRecordWriter::PutBytes(const void* data, qint64 count)
{
    // What is already gathered goes out first, which keeps the bytes in order. A block that fits
    // the emptied buffer is then copied to its start; one that exactly fills the free space needs
    // no Flush.
    if (count > qint64(sizeof bytes_) - size_) {
        Flush();
        // A long text goes on its own.
        if (count > qint64(sizeof bytes_)) {
            stream_.WriteBuffer(data, count);
            return;
        }
    }
    std::memcpy(bytes_ + size_, data, size_t(count));
    size_ += qsizetype(count);
}

void TRMRecordWriter::String(const QString& text)
{
    if (text.isEmpty()) {
        Word(0);
        return;
    }
    CheckStringLength(text);
    // The length counts characters, not bytes, and adds 2 for the mark: "ab" becomes 4, 0xFFFF and
    // four bytes of text. An empty text is the zero word alone, without a mark.
    Word(quint16(text.size() + 2));
    Word(0xFFFF);
    PutBytes(text.constData(), qint64(text.size()) * 2);
}

void TRMRecordWriter::MemoText(const QString& text)
{
    // Most texts are mostly ASCII: UTF-8 is then shorter and needs no
    // encoding to find out; a text of CJK alone would take a third more.
    // A short text of ASCII alone is its own UTF-8 and goes in as it is,
    // without a converted copy.
    const qsizetype length = text.size();
    // The 5 is the tag and the length. With this limit the text fits the buffer whole once it is
    // flushed, so the copying loop needs no check of its own.
    if (length > 0 && length <= qsizetype(sizeof bytes_) - 5
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        Byte(MemoUtf8Tag);
        Int32(qint32(length));
        if (length > qsizetype(sizeof bytes_) - size_)
            Flush();
        for (const QChar c : text)
            bytes_[size_++] = uchar(c.unicode());
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // UTF-8 is taken only when strictly shorter: "aé" needs 3 bytes against 4 and gets it, "é"
    // alone needs 2 against 2 and stays UTF-16. An empty text is also stored as UTF-16, with a
    // count of 0.
    if (utf8.size() < 2 * text.size()) {
        Byte(MemoUtf8Tag);
        Int32(qint32(utf8.size()));
        PutBytes(utf8.constData(), utf8.size());
    } else {
        Byte(MemoUtf16Tag);
        Int32(qint32(text.size()));
        PutBytes(text.constData(), qint64(text.size()) * 2);
    }
}

void TRMRecordWriter::Font(const platform::TFont& font)
{
    // TRMRecordReader::Font reads these fields in the same order and widths; change both together.
    String(font.Name());
    Int32(font.Height());
    Word(quint16(RMFontStylesToInt(font.Style())));
    Int32(font.Color());
    Word(quint16(font.Charset() & 0xFF));
}

// --- TRMRecordReader

TRMRecordReader::TRMRecordReader(TStream& stream)
    : stream_(stream), memory_(dynamic_cast<const platform::TCustomMemoryStream*>(&stream))
{
    Resume();
}

// Takes the buffer, position and size from the memory stream afresh. The reader works on its own
// copies of them, so it needs this after the stream has been moved or changed directly.
void TRMRecordReader::Resume()
{
    // A position before the start reads nothing, as the stream's own Read does.
    inMemory_ = memory_ != nullptr && memory_->Position() >= 0;
    if (inMemory_) {
        data_ = memory_->Bytes().constData();
        at_ = memory_->Position();
        end_ = memory_->Size();
    }
}

void TRMRecordReader::Done()
{
    // Other streams have moved with each read; a memory stream still stands where the reader
    // began. If a read throws before this point, it stays there.
    if (inMemory_)
        stream_.SetPosition(at_);
}

void TRMRecordReader::Short()
{
    ReadError();
}

qint64 TRMRecordReader::Remaining() const
{
    if (!inMemory_)
        return stream_.Remaining();
    return end_ > at_ ? end_ - at_ : 0;
}

// The view points into the stream's own buffer or into holder, so it is valid only while holder
// lives and the stream's contents stay unchanged.
QByteArrayView TRMRecordReader::View(qint64 count, QByteArray& holder)
{
    if (count < 0 || count > Remaining())
        ReadError();
    if (inMemory_) {
        const QByteArrayView bytes(data_ + at_, qsizetype(count));
        at_ += count;
        return bytes;
    }
    holder = stream_.ReadBytes(count);
    return holder;
}

QString TRMRecordReader::Utf16(qint64 count)
{
    // The count is in characters, two bytes each. Checking it before the allocation keeps a
    // damaged length from asking for a huge string.
    if (count < 0 || count * 2 > Remaining())
        ReadError();
    QString text(qsizetype(count), Qt::Uninitialized);
    if (inMemory_) {
        std::memcpy(text.data(), data_ + at_, size_t(count * 2));
        at_ += count * 2;
    } else {
        stream_.ReadBuffer(text.data(), count * 2);
    }
    return text;
}

QString TRMRecordReader::Legacy(qint64 count)
{
    QByteArray holder;
    return platform::CodePageToUnicode(View(count, holder).toByteArray(), RMLegacyCodePage);
}

// Consumes the two 0xFF bytes if they are next, else leaves the position as it was. Fewer than two
// bytes left is an error, which is why callers test Remaining first.
bool TRMRecordReader::UnicodeMark()
{
    if (inMemory_) {
        if (end_ - at_ < 2)
            ReadError();
        if (quint8(data_[at_]) != 0xFF || quint8(data_[at_ + 1]) != 0xFF)
            return false;
        at_ += 2;
        return true;
    }
    quint8 mark[2];
    if (stream_.Read(mark, 2) != 2)
        ReadError();
    if (mark[0] == 0xFF && mark[1] == 0xFF)
        return true;
    // The two bytes belong to the legacy text, so they are given back for Legacy to read.
    stream_.Seek(-2, platform::soCurrent);
    return false;
}

QString TRMRecordReader::String()
{
    const quint16 n = Word();
    if (n == 0)
        return {};
    // With the mark, a length of 5 means 3 characters in six bytes; without it, 5 bytes in the
    // legacy code page. A length of 1 has no room for a mark.
    if (n >= 2 && Remaining() >= 2 && UnicodeMark())
        return Utf16(n - 2);
    return Legacy(n);
}

QString TRMRecordReader::LongAnsiString()
{
    const qint32 count = Int32();
    if (count == 0)
        return {};
    return Legacy(count);
}

QString TRMRecordReader::MemoText()
{
    const quint8 tag = Byte();
    const qint32 count = Int32();
    if (tag == MemoUtf8Tag) {
        QByteArray holder;
        return QString::fromUtf8(View(count, holder));
    }
    // Every tag other than MemoUtf8Tag is read as UTF-16.
    return Utf16(count);
}

void TRMRecordReader::Memo(platform::TStrings& list)
{
    list.Clear();
    list.SetText(MemoText());
}

void TRMRecordReader::Font(platform::TFont& font)
{
    // All fields are read and the height checked before the font is touched, so a damaged record
    // leaves it unchanged.
    const QString name = String();
    const qint32 height = Int32();
    const quint16 style = Word();
    const qint32 color = Int32();
    const quint16 charset = Word();
    // A stored point size past any real font is damage, and would not fit
    // the font's height.
    if (height > RMMaxFontPoints)
        ReadError();
    font.SetName(name);
    // The sign tells the unit: -13 is set as a height, 10 as a size in points.
    if (height < 0)
        font.SetHeight(height);
    else
        font.SetSize(height);
    font.SetStyle(RMIntToFontStyles(style));
    font.SetColor(color);
    font.SetCharset(charset & 0xFF);
}

// Reserves four bytes for the end offset and returns their position, which RMEndEndOffset needs to
// fill them in.
qint64 RMBeginEndOffset(TStream& stream)
{
    const qint64 placeholder = stream.Position();
    stream.WriteInt32(0);
    return placeholder;
}

void RMEndEndOffset(TStream& stream, qint64 placeholder)
{
    // The stored value is an absolute position, not a length: with the placeholder at 100 and the
    // record ending at 150, 150 is written at 100. The stream is left at its end, ready for the
    // next record.
    const qint64 end = stream.Position();
    stream.SetPosition(placeholder);
    stream.WriteInt32(qint32(end));
    stream.Seek(0, platform::soEnd);
}

qint64 RMReadEndOffset(TStream& stream)
{
    const qint64 end = stream.ReadInt32();
    // The end may not lie before the byte after the offset itself, nor past the stream, so a
    // caller that jumps to it never goes backwards.
    if (end < stream.Position() || end > stream.Size())
        ReadError();
    return end;
}

int RMCompressionLevel(int index)
{
    static constexpr int levels[13] = {0, 1, -1, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The remainder of a negative number is negative in C++, so 128 is added and the remainder
    // taken again: -1 becomes 127, which is past the table and gives -1, zlib's default level. 131
    // becomes 3 and gives 9.
    const int i = ((index % 128) + 128) % 128;
    return i < 13 ? levels[i] : -1;
}

namespace {

// All of a stream from its start: a memory stream's own contents, else a
// copy in holder. Prepared pages are megabytes, so copies show.
QByteArrayView WholeStream(TStream& stream, QByteArray& holder)
{
    stream.SetPosition(0);
    if (auto* memory = dynamic_cast<platform::TCustomMemoryStream*>(&stream)) {
        // Leaves the stream at its end, as reading all of it would.
        stream.Seek(0, platform::soEnd);
        return QByteArrayView(memory->Bytes().constData(), memory->Size());
    }
    holder = stream.ReadAll();
    return holder;
}

// Appends bytes at dest's position; an empty memory stream takes them over
// without a copy.
void WriteWhole(TStream& dest, QByteArray&& bytes)
{
    auto* memory = dynamic_cast<platform::TCustomMemoryStream*>(&dest);
    // SetBytes replaces the whole contents, so this way is open only when there is nothing to
    // lose; otherwise the bytes are written at the current position.
    if (memory != nullptr && memory->Size() == 0 && memory->Position() == 0) {
        memory->SetBytes(std::move(bytes));
        memory->Seek(0, platform::soEnd);
        return;
    }
    dest.WriteBuffer(bytes);
}

} // namespace

// Takes the source from its start, whatever its position. The result is complete before dest is
// written, so a failure while compressing adds nothing to it.
void RMCompressStream(TStream& source, TStream& dest, int levelIndex)
{
    QByteArray holder;
    WriteWhole(dest, platform::ZlibDeflate(WholeStream(source, holder), RMCompressionLevel(levelIndex)));
}

void RMDecompressStream(TStream& source, TStream& dest, qint64 maxSize)
{
    QByteArray holder;
    WriteWhole(dest, platform::ZlibInflate(WholeStream(source, holder), platform::TZlibFormat::Zlib, maxSize));
}

bool RMCharInSet(char16_t code, const TRMCharSet& set)
{
    // The set holds one bit per code, lowest bit first: code 65 is bit 1 of byte 8. The range test
    // must come first, as larger codes would index past byte 31.
    return code <= 255 && (set[code / 8] & (1u << (code % 8))) != 0;
}

} // namespace zivurozuzidev
