#include "zivurozuzidev/core/model/stream_primitives.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/zlib_streams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

using platform::TStream;

namespace zivurozuzidev {

namespace {

[[noreturn]] void ReadError()
{
    throw platform::EReadError(QStringLiteral("Stream read error"));
}

// A count read from the stream, which must not ask for more bytes than
// remain.
void CheckCount(TStream& stream, qint64 count, qint64 unitBytes)
{
    if (count < 0 || count * unitBytes > stream.Remaining())
        ReadError();
}

// UTF-16LE is the machine's own order, so text moves as it is.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

// count UTF-16LE code units.
QString ReadUtf16(TStream& stream, qint64 count)
{
    CheckCount(stream, count, 2);
    QString text(qsizetype(count), Qt::Uninitialized);
    stream.ReadBuffer(text.data(), count * 2);
    return text;
}

void WriteUtf16(TStream& stream, const QString& text)
{
    stream.WriteBuffer(text.constData(), qint64(text.size()) * 2);
}

// count bytes: straight from a memory stream's contents, else copied into
// buffer.
QByteArrayView ReadView(TStream& stream, qint64 count, QByteArray& buffer)
{
    CheckCount(stream, count, 1);
    if (auto* memory = dynamic_cast<platform::TCustomMemoryStream*>(&stream)) {
        const qint64 at = memory->Position();
        memory->Seek(count, platform::soCurrent);
        return QByteArrayView(memory->Bytes().constData() + at, qsizetype(count));
    }
    buffer = stream.ReadBytes(count);
    return buffer;
}

QString ReadLegacy(TStream& stream, qint64 count)
{
    QByteArray buffer;
    const QByteArrayView bytes = ReadView(stream, count, buffer);
    return platform::CodePageToUnicode(bytes.toByteArray(), RMLegacyCodePage);
}

// Whether the next two bytes are FF FF; they are put back when not.
bool ReadUnicodeMark(TStream& stream)
{
    quint8 mark[2];
    if (stream.Read(mark, 2) != 2)
        ReadError();
    if (mark[0] == 0xFF && mark[1] == 0xFF)
        return true;
    stream.Seek(-2, platform::soCurrent);
    return false;
}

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
    const quint16 n = stream.ReadUInt16();
    if (n == 0)
        return {};
    if (n >= 2 && stream.Remaining() >= 2 && ReadUnicodeMark(stream))
        return ReadUtf16(stream, n - 2);
    return ReadLegacy(stream, n);
}

void RMWriteString(TStream& stream, const QString& text)
{
    if (text.isEmpty()) {
        stream.WriteUInt16(0);
        return;
    }
    if (text.size() > RMMaxStringChars) {
        throw platform::EWriteError(QStringLiteral("文本过长（%1 个字符，最多 %2 个），无法保存：“%3…”")
                                        .arg(text.size())
                                        .arg(RMMaxStringChars)
                                        .arg(text.left(32)));
    }
    stream.WriteUInt16(quint16(text.size() + 2));
    stream.WriteUInt16(0xFFFF);
    WriteUtf16(stream, text);
}

QString RMReadLongAnsiString(TStream& stream)
{
    const qint32 count = stream.ReadInt32();
    if (count == 0)
        return {};
    return ReadLegacy(stream, count);
}

QString RMReadMemoText(TStream& stream)
{
    const quint8 tag = stream.ReadUInt8();
    const qint32 count = stream.ReadInt32();
    if (tag == MemoUtf8Tag) {
        QByteArray buffer;
        return QString::fromUtf8(ReadView(stream, count, buffer));
    }
    return ReadUtf16(stream, count);
}

void RMWriteMemoText(TStream& stream, const QString& text)
{
    // Most texts are mostly ASCII: UTF-8 is then shorter and needs no
    // encoding to find out; a text of CJK alone would take a third more.
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() < 2 * text.size()) {
        stream.WriteUInt8(MemoUtf8Tag);
        stream.WriteInt32(qint32(utf8.size()));
        stream.WriteBuffer(utf8);
    } else {
        stream.WriteUInt8(MemoUtf16Tag);
        stream.WriteInt32(qint32(text.size()));
        WriteUtf16(stream, text);
    }
}

void RMReadMemo(TStream& stream, platform::TStrings& list)
{
    list.Clear();
    list.SetText(RMReadMemoText(stream));
}

void RMWriteMemo(TStream& stream, const platform::TStrings& list)
{
    RMWriteMemoText(stream, list.Text());
}

void RMReadLongMemo(TStream& stream, platform::TStrings& list)
{
    list.Clear();
    const qint32 count = stream.ReadInt32();
    if (count == 0)
        return;
    if (count >= 2 && stream.Remaining() >= 2 && ReadUnicodeMark(stream))
        list.SetText(ReadUtf16(stream, qint64(count) - 2));
    else
        list.SetText(ReadLegacy(stream, count));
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
    const QString name = RMReadString(stream);
    const qint32 height = stream.ReadInt32();
    const quint16 style = stream.ReadUInt16();
    const qint32 color = stream.ReadInt32();
    const quint16 charset = stream.ReadUInt16();
    // A stored point size past any real font is damage, and would not fit
    // the font's height.
    if (height > RMMaxFontPoints)
        ReadError();
    font.SetName(name);
    if (height < 0)
        font.SetHeight(height);
    else
        font.SetSize(height);
    font.SetStyle(RMIntToFontStyles(style));
    font.SetColor(color);
    font.SetCharset(charset & 0xFF);
}

void RMWriteFont(TStream& stream, const platform::TFont& font)
{
    RMWriteString(stream, font.Name());
    stream.WriteInt32(font.Height());
    stream.WriteUInt16(quint16(RMFontStylesToInt(font.Style())));
    stream.WriteInt32(font.Color());
    stream.WriteUInt16(quint16(font.Charset() & 0xFF));
}

qint64 RMBeginEndOffset(TStream& stream)
{
    const qint64 placeholder = stream.Position();
    stream.WriteInt32(0);
    return placeholder;
}

void RMEndEndOffset(TStream& stream, qint64 placeholder)
{
    const qint64 end = stream.Position();
    stream.SetPosition(placeholder);
    stream.WriteInt32(qint32(end));
    stream.Seek(0, platform::soEnd);
}

qint64 RMReadEndOffset(TStream& stream)
{
    const qint64 end = stream.ReadInt32();
    if (end < stream.Position() || end > stream.Size())
        ReadError();
    return end;
}

int RMCompressionLevel(int index)
{
    static constexpr int levels[13] = {0, 1, -1, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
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
    if (memory != nullptr && memory->Size() == 0 && memory->Position() == 0) {
        memory->SetBytes(std::move(bytes));
        memory->Seek(0, platform::soEnd);
        return;
    }
    dest.WriteBuffer(bytes);
}

} // namespace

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
    return code <= 255 && (set[code / 8] & (1u << (code % 8))) != 0;
}

} // namespace zivurozuzidev
