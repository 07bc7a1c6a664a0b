/*
 * Writes an object's defined properties into a byte block and reads them back. In both directions
 * the object's DefineProperties is called with the filer: the writer appends a record for each
 * property that has data, while the reader calls it once per record and lets the property with the
 * matching name consume the value. Values carry a leading type byte, which the reading methods
 * check before they use what follows. The reader's position moves only forward, so a read
 * procedure must consume exactly the value its writer counterpart wrote.
 */
#include "platform/component_stream.h"

#include "platform/code_pages.h"
#include "platform/limits.h"

#include <QtEndian>

namespace platform {

namespace {

// An empty string counts as ASCII, so WriteString stores it as vaString with length 0.
bool IsAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

// --- TWriter ---------------------------------------------------------------

void TWriter::WriteProperties(TPersistent& object)
{
    object.DefineProperties(*this);
}

void TWriter::DefineProperty(const QString& name, const ReaderProc&, const WriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    // The name goes first and writeData must follow it with exactly one value. The reader takes
    // the byte after that value as the length of the next name, so a missing or extra value would
    // shift everything behind it.
    WritePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const QString& name, const BinaryReader&, const BinaryWriter& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    WriteBinary(writeData());
}

void TWriter::WritePropName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The limit is in UTF-8 bytes, not characters, because the length has to fit one byte. The
    // check precedes the first append, so a rejected name leaves the block as it was.
    if (utf8.size() > 255)
        throw EWriteError(QStringLiteral("Property name too long: %1").arg(name));
    bytes_.append(char(utf8.size()));
    bytes_.append(utf8);
}

void TWriter::WriteUInt32(quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    bytes_.append(b, 4);
}

void TWriter::WriteInteger(qint32 value)
{
    // The ranges are those of the signed types: 127 is written as 02 7F, 128 as 03 80 00 and 40000
    // as 04 40 9C 00 00.
    if (value >= -128 && value <= 127) {
        bytes_.append(char(TValueType::vaInt8));
        bytes_.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        bytes_.append(char(TValueType::vaInt16));
        char b[2];
        qToLittleEndian(qint16(value), b);
        bytes_.append(b, 2);
    } else {
        bytes_.append(char(TValueType::vaInt32));
        WriteUInt32(quint32(value));
    }
}

void TWriter::WriteString(const QString& value)
{
    if (IsAscii(value)) {
        const QByteArray latin = value.toLatin1();
        // A length of 255 still fits the single byte; 256 switches to the long form, whose length
        // is written as 00 01 00 00.
        if (latin.size() <= 255) {
            bytes_.append(char(TValueType::vaString));
            bytes_.append(char(latin.size()));
        } else {
            bytes_.append(char(TValueType::vaLString));
            WriteUInt32(quint32(latin.size()));
        }
        bytes_.append(latin);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    // UTF-8 is chosen only if it is strictly shorter than two bytes per UTF-16 unit. Two accented
    // Latin letters take 4 bytes either way and go to the wide form, while one such letter beside
    // a plain one takes 3 against 4 and stays UTF-8.
    if (utf8.size() < qsizetype(value.size()) * 2) {
        bytes_.append(char(TValueType::vaUTF8String));
        WriteUInt32(quint32(utf8.size()));
        bytes_.append(utf8);
        return;
    }
    bytes_.append(char(TValueType::vaWString));
    // The count is in UTF-16 units, so a character outside the basic plane counts as two.
    WriteUInt32(quint32(value.size()));
    for (QChar c : value) {
        char b[2];
        qToLittleEndian(quint16(c.unicode()), b);
        bytes_.append(b, 2);
    }
}

void TWriter::WriteBinary(const QByteArray& value)
{
    bytes_.append(char(TValueType::vaBinary));
    WriteUInt32(quint32(value.size()));
    bytes_.append(value);
}

void TWriter::WriteListBegin()
{
    bytes_.append(char(TValueType::vaList));
}

void TWriter::WriteListEnd()
{
    bytes_.append(char(TValueType::vaNull));
}

// --- TReader ---------------------------------------------------------------

void TReader::Need(qint64 count) const
{
    // Comparing with the remaining bytes avoids adding count to the position, which might
    // overflow. With 10 bytes and position 7, a request for 4 exceeds the 3 left and raises the
    // error before the position moves.
    if (count < 0 || count > bytes_.size() - position_)
        throw EReadError(QStringLiteral("Stream read error"));
}

quint8 TReader::ReadByte()
{
    Need(1);
    return quint8(bytes_.at(position_++));
}

quint32 TReader::ReadUInt32()
{
    Need(4);
    const quint32 v = qFromLittleEndian<quint32>(bytes_.constData() + position_);
    position_ += 4;
    return v;
}

QByteArray TReader::Take(qint64 count)
{
    Need(count);
    QByteArray out = bytes_.mid(position_, count);
    position_ += count;
    return out;
}

void TReader::InvalidValue(TValueType type) const
{
    throw EReadError(QStringLiteral("Invalid property value (type %1)").arg(int(type)));
}

void TReader::ReadProperties(TPersistent& object)
{
    // DefineProperties runs again for each record, so the order of records need not match the
    // order of definition. Properties read before an error keep their new values, as nothing is
    // rolled back.
    while (!AtEnd()) {
        currentName_ = ReadPropName();
        // Must be cleared for each record, otherwise the previous match would make all definitions
        // ignore this one and its value would stay unread.
        currentFound_ = false;
        object.DefineProperties(*this);
        if (!currentFound_)
            throw EReadError(QStringLiteral("Property %1 does not exist").arg(currentName_));
    }
}

void TReader::DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc&, bool)
{
    // The first definition with the name wins and later ones are passed over. A property defined
    // without a read procedure is treated as not defined, so its record ends in the "does not
    // exist" error.
    if (currentFound_ || !readData || name.compare(currentName_, Qt::CaseInsensitive) != 0)
        return;
    currentFound_ = true;
    readData(*this);
}

void TReader::DefineBinaryProperty(const QString& name, const BinaryReader& readData, const BinaryWriter&, bool)
{
    if (currentFound_ || !readData || name.compare(currentName_, Qt::CaseInsensitive) != 0)
        return;
    currentFound_ = true;
    readData(ReadBinary());
}

QString TReader::ReadPropName()
{
    const quint8 length = ReadByte();
    return QString::fromUtf8(Take(length));
}

TValueType TReader::NextValue() const
{
    Need(1);
    // The cast accepts any byte. A value outside the enumeration is caught by the default branch
    // or the type test of the method that uses it.
    return TValueType(quint8(bytes_.at(position_)));
}

TValueType TReader::ReadValue()
{
    return TValueType(ReadByte());
}

qint32 TReader::ReadInteger()
{
    const TValueType type = ReadValue();
    switch (type) {
    // The cast to qint8 restores the sign: the byte FF gives -1, where the plain quint8 would give
    // 255.
    case TValueType::vaInt8: return qint8(ReadByte());
    case TValueType::vaInt16: {
        Need(2);
        const qint16 v = qFromLittleEndian<qint16>(bytes_.constData() + position_);
        position_ += 2;
        return v;
    }
    case TValueType::vaInt32: return qint32(ReadUInt32());
    default: InvalidValue(type);
    }
}

QString TReader::ReadString()
{
    const TValueType type = ReadValue();
    switch (type) {
    // The 8-bit forms are written for ASCII only, but older streams carry
    // text in the ANSI code page there.
    case TValueType::vaString: return CodePageToUnicode(Take(ReadByte()), CP_ACP);
    case TValueType::vaLString: return CodePageToUnicode(Take(ReadUInt32()), CP_ACP);
    case TValueType::vaUTF8String: return QString::fromUtf8(Take(ReadUInt32()));
    case TValueType::vaWString: {
        // Held in 64 bits so that doubling cannot wrap. A count of 80000000 hexadecimal doubled in
        // 32 bits would be 0 and would pass the check below.
        const qint64 count = ReadUInt32();
        // Checked before the string is allocated, so a damaged count raises the error instead of
        // requesting a huge buffer.
        Need(count * 2);
        QString s(qsizetype(count), Qt::Uninitialized);
        for (qint64 i = 0; i < count; ++i)
            s[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(bytes_.constData() + position_ + i * 2));
        position_ += count * 2;
        return s;
    }
    default: InvalidValue(type);
    }
}

QByteArray TReader::ReadStringBytes()
{
    // Only looks at the type, because ReadString has to read the type byte itself for the wide
    // forms. The 8-bit branches consume it explicitly.
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaString: ReadValue(); return Take(ReadByte());
    case TValueType::vaLString: ReadValue(); return Take(ReadUInt32());
    case TValueType::vaUTF8String:
    case TValueType::vaWString: return ReadString().toUtf8();
    default: ReadValue(); InvalidValue(type);
    }
}

QByteArray TReader::ReadBinary()
{
    const TValueType type = ReadValue();
    if (type != TValueType::vaBinary)
        InvalidValue(type);
    return Take(ReadUInt32());
}

void TReader::ReadListBegin()
{
    const TValueType type = ReadValue();
    if (type != TValueType::vaList)
        InvalidValue(type);
}

void TReader::ReadListEnd()
{
    const TValueType type = ReadValue();
    if (type != TValueType::vaNull)
        InvalidValue(type);
}

void TReader::SkipValue()
{
    SkipValue(0);
}

void TReader::SkipValue(int depth)
{
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaList:
        // The outermost list has depth 0, so at most MaxComponentListDepth lists can be nested.
        // This bounds the recursion, which the block's contents would otherwise control.
        if (depth >= MaxComponentListDepth)
            throw EReadError(QStringLiteral("Lists nested too deeply"));
        ReadListBegin();
        // A list whose end marker is missing does not loop forever: EndOfList needs one more byte
        // and raises the read error once the block is used up.
        while (!EndOfList())
            SkipValue(depth + 1);
        ReadListEnd();
        return;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32: ReadInteger(); return;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
    case TValueType::vaWString: ReadString(); return;
    case TValueType::vaBinary: ReadBinary(); return;
    // vaNull lands here as well, so a caller walking a list must test EndOfList before it skips.
    default: ReadValue(); InvalidValue(type);
    }
}

} // namespace platform
