/*
 * Turns component trees into a tagged binary stream and back. The writer starts with a signature,
 * then nests one record per component: class name, name, a list of properties, a list of children.
 * Published properties are found through class information; what an object defines itself goes
 * through DefineProperties, which calls back into the same reader or writer. Each value carries a
 * type byte, so the reader can check it, choose among several widths, or pass over it. Both sides
 * share the position in one byte buffer and must agree on order exactly, since records carry no
 * total length. One depth limit bounds the recursion on both sides.
 */
#include "platform/runtime/component_stream.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/streams.h"

#include <QScopedValueRollback>
#include <QStringList>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// An empty string counts as ASCII, so WriteString gives it the short form with length 0.
bool IsAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Four characters with no terminating zero, so it is appended and compared with an explicit length
// of 4.
constexpr char Signature[4] = {'T', 'P', 'F', '0'};

// A property the object does not have: a reader that skips such records
// notes them and reads on.
class EUnknownProperty : public EReadError {
public:
    using EReadError::EReadError;
};

[[noreturn]] void Nested(const char* what)
{
    throw EReadError(QStringLiteral("%1 nested too deeply").arg(QLatin1String(what)));
}

// Whether a property holds the value it would have in a new object, so that
// writing it can be left out.
bool HoldsDefault(const TObject& object, const TPropInfo& prop)
{
    // The answer depends on the kind because each kind has its own getter. An integer with a
    // declared default of 5 is left out while it holds 5 and written when it holds 0; one without
    // a declared default is written even at 0.
    const TTypeKind kind = prop.Kind();
    if (IsOrdinalKind(kind)) {
        const qint64 value = prop.GetOrd(object);
        if (prop.HasDefault())
            return value == prop.DefaultValue();
        // Sets and 64-bit integers default to empty and 0; other ordinals
        // without a declared default are always written.
        return (kind == TTypeKind::tkSet || kind == TTypeKind::tkInt64) && value == 0;
    }
    if (kind == TTypeKind::tkFloat)
        return prop.GetFloat(object) == 0;
    if (IsStringKind(kind))
        return prop.GetStr(object).isEmpty();
    // Variants are always written: a new object's variant need not start
    // Empty, so leaving Empty out would not read back as Empty.
    return false;
}

// Whether object's property holds what ancestor's property of that name
// holds; false when the ancestor has no such property.
bool SameAsAncestor(const TObject& object, const TPropInfo& prop, const TObject& ancestor)
{
    // The property is looked up by name in the ancestor's own class, so the two objects may be of
    // different classes. The kinds must match before any value is compared, because the getter is
    // chosen by the kind of the first property and then used on both.
    const TPropInfo* other = ancestor.ClassInfo().FindProperty(prop.Name());
    if (other == nullptr || other->Kind() != prop.Kind())
        return false;
    const TTypeKind kind = prop.Kind();
    if (IsOrdinalKind(kind))
        return prop.GetOrd(object) == other->GetOrd(ancestor);
    if (kind == TTypeKind::tkFloat)
        return prop.GetFloat(object) == other->GetFloat(ancestor);
    if (IsStringKind(kind))
        return prop.GetStr(object) == other->GetStr(ancestor);
    if (kind == TTypeKind::tkVariant)
        return prop.GetVariant(object) == other->GetVariant(ancestor);
    return false;
}

} // namespace

// --- TWriter ---------------------------------------------------------------

void TWriter::WriteProperties(TPersistent& object)
{
    // The object answers by calling DefineProperty or DefineBinaryProperty on this writer once for
    // each property of its own, and those calls append the records.
    object.DefineProperties(*this);
}

void TWriter::DefineProperty(const QString& name, const ReaderProc&, const WriterProc& writeData, bool hasData)
{
    // Nothing at all is appended here, not even the name: a name without a value after it would
    // make the reader take the next record's bytes for the value.
    if (!hasData || !writeData)
        return;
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
    // The limit is on UTF-8 bytes, not characters, because the length goes into a single byte. A
    // name of 100 Chinese characters takes 300 bytes and is refused, while 255 ASCII letters still
    // fit.
    const QByteArray utf8 = name.toUtf8();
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
    // The narrowest form that holds the value is chosen: 127 takes two bytes with its type, 128
    // takes three and 40000 takes five. ReadInteger accepts all three, so the width never has to
    // match the property's declared type.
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
        // The short form has a one-byte length, so 255 characters still use it and 256 go to the
        // long form with a four-byte length.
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
    // UTF-8 is used only when it is strictly shorter than two bytes per UTF-16 unit. "abcé" takes
    // 5 bytes against 8 and goes as UTF-8; "é" alone takes 2 against 2, and a text of Chinese
    // characters 3 against 2 for each, so both go as wide strings.
    if (utf8.size() < qsizetype(value.size()) * 2) {
        bytes_.append(char(TValueType::vaUTF8String));
        WriteUInt32(quint32(utf8.size()));
        bytes_.append(utf8);
        return;
    }
    bytes_.append(char(TValueType::vaWString));
    // The count is in UTF-16 units, not bytes; ReadString doubles it to find how many bytes
    // follow. A character outside the basic plane counts as two.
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
    // The same marker closes a property list, a child list, a collection item and a collection, so
    // a missing or extra one shifts the meaning of everything after it.
    bytes_.append(char(TValueType::vaNull));
}

void TWriter::WriteShortString(const QString& text)
{
    // No type byte goes in front: the reader must know from its place in the record that a short
    // string follows. Class names, component names and set members are written this way.
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > 255)
        throw EWriteError(QStringLiteral("Identifier too long: %1").arg(text));
    bytes_.append(char(utf8.size()));
    bytes_.append(utf8);
}

void TWriter::WriteIdent(const QString& ident)
{
    bytes_.append(char(TValueType::vaIdent));
    WriteShortString(ident);
}

void TWriter::WriteInt64(qint64 value)
{
    // A value that fits 32 bits goes through WriteInteger, so 5 in a 64-bit property takes two
    // bytes rather than nine. ReadInt64 looks at the type byte and accepts the narrow forms for
    // this reason.
    if (value >= INT_MIN && value <= INT_MAX) {
        WriteInteger(qint32(value));
        return;
    }
    bytes_.append(char(TValueType::vaInt64));
    char b[8];
    qToLittleEndian(value, b);
    bytes_.append(b, 8);
}

void TWriter::WriteFloat(double value)
{
    // Every float property takes eleven bytes, the type and a ten-byte extended number, even for
    // whole values.
    bytes_.append(char(TValueType::vaExtended));
    bytes_.append(DoubleToExtended(value));
}

void TWriter::WriteVariant(const Variant& value)
{
    // Appends a type byte and eight bytes, lowest first. Doubles and dates are passed in as their
    // bit pattern, so no numeric conversion touches them.
    const auto writeRaw = [this](TValueType type, qint64 bits) {
        bytes_.append(char(type));
        char b[8];
        qToLittleEndian(bits, b);
        bytes_.append(b, 8);
    };
    // Only the value and its broad kind survive, not the exact variant type: all integer types
    // share the integer forms, and a single is widened to a double. Dates and currency have type
    // bytes of their own, so that they do not come back as plain numbers.
    switch (value.VarType()) {
    case varEmpty: bytes_.append(char(TValueType::vaNil)); return;
    case varNull: bytes_.append(char(TValueType::vaNull)); return;
    case varBoolean: bytes_.append(char(value.AsBoolean() ? TValueType::vaTrue : TValueType::vaFalse)); return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64: WriteInt64(value.AsInt64()); return;
    case varSingle:
    case varDouble: {
        qint64 bits;
        const double d = value.AsDouble();
        // Copies the bits. A cast to qint64 would convert the number instead and drop its
        // fraction.
        std::memcpy(&bits, &d, 8);
        writeRaw(TValueType::vaDouble, bits);
        return;
    }
    case varCurrency: writeRaw(TValueType::vaCurrency, value.AsCurrency()); return;
    case varDate: {
        qint64 bits;
        const double d = value.AsDateTime();
        std::memcpy(&bits, &d, 8);
        writeRaw(TValueType::vaDate, bits);
        return;
    }
    default:
        if (value.IsString()) {
            WriteString(value.AsString());
            return;
        }
        throw EWriteError(QStringLiteral("Cannot write a variant of type %1").arg(VarTypeAsText(value.VarType())));
    }
}

void TWriter::WriteComponent(TComponent& component)
{
    WriteDescendent(component, nullptr);
}

void TWriter::WriteDescendent(TComponent& component, const TComponent* ancestor)
{
    // The signature stands once, before the outermost record. Children are written by
    // WriteComponentRecord directly and have none.
    bytes_.append(Signature, 4);
    // A root set beforehand is kept, so a part of a larger tree can be written with the whole tree
    // as its root. The root is what GetChildren is given at each level.
    if (Root() == nullptr)
        SetRoot(&component);
    // Puts the previous ancestor back on leaving, also when writing throws, so the writer does not
    // go on comparing with an ancestor of this call.
    const QScopedValueRollback<const TPersistent*> keep(ancestor_, ancestor);
    WriteComponentRecord(component, 0);
}

void TWriter::WriteComponentRecord(TComponent& component, int depth)
{
    if (depth > MaxComponentListDepth)
        throw EWriteError(QStringLiteral("Components nested too deeply"));
    WriteShortString(component.ClassName());
    WriteShortString(component.Name());
    // The ancestor stands beside the component itself only, not its children.
    const TPersistent* ancestor = std::exchange(ancestor_, nullptr);
    // Published and self-defined properties share one list, closed by the first list end. The
    // children form a second list, closed by the last one. Both ends are written even when the
    // lists are empty, because the reader expects both.
    WritePublished(component, QString(), depth, ancestor);
    WriteProperties(component);
    WriteListEnd();
    component.GetChildren([&](TComponent* child) { WriteComponentRecord(*child, depth + 1); }, Root());
    WriteListEnd();
}

void TWriter::WritePublished(TPersistent& object, const QString& prefix, int depth, const TPersistent* ancestor)
{
    // The depth counts on from the component's own level: nested objects, collections and child
    // components all draw on the same limit.
    if (depth > MaxComponentListDepth)
        throw EWriteError(QStringLiteral("Properties nested too deeply"));
    for (const TPropInfo* prop : object.ClassInfo().Properties()) {
        if (!prop->IsStored(object) || prop->Kind() == TTypeKind::tkMethod)
            continue;
        // Properties of nested objects are written flat under dotted names: the Size of an object
        // held in Font becomes "Font.Size". ReadPublished splits the name again.
        const QString name = prefix + prop->Name();
        const TTypeKind kind = prop->Kind();
        if (kind == TTypeKind::tkClass) {
            TObject* value = prop->GetObject(object);
            if (value == nullptr)
                continue;
            if (auto* component = DownCast<TComponent>(value)) {
                // A reference: the component is stored elsewhere, by its owner.
                if (component->Name().isEmpty())
                    throw EWriteError(QStringLiteral("Cannot write a reference to an unnamed component (%1)").arg(name));
                WritePropName(name);
                WriteIdent(component->Name());
            } else if (auto* collection = DownCast<TCollection>(value)) {
                if (collection->Count() == 0)
                    continue;
                WritePropName(name);
                WriteCollection(*collection, depth + 1);
            } else if (auto* nested = DownCast<TPersistent>(value)) {
                // The nested object is compared with the object the ancestor holds in the property
                // of the same name. When the ancestor has none, the nested ancestor is null and
                // the inner properties are compared with their defaults instead.
                const TPropInfo* other = ancestor != nullptr ? ancestor->ClassInfo().FindProperty(prop->Name()) : nullptr;
                const TPersistent* nestedAncestor =
                    other != nullptr && other->Kind() == TTypeKind::tkClass
                        ? DownCast<TPersistent>(other->GetObject(*ancestor))
                        : nullptr;
                // The nested object gets no record of its own, only those of its properties that
                // are written. On reading, the owner must therefore already hold the object; it is
                // never created from the stream.
                WritePublished(*nested, name + QLatin1Char('.'), depth + 1, nestedAncestor);
            }
            continue;
        }
        // With an ancestor the declared default plays no part: a property at its default is still
        // written when the ancestor holds something else, or reading would leave the ancestor's
        // value standing.
        if (ancestor != nullptr ? SameAsAncestor(object, *prop, *ancestor) : HoldsDefault(object, *prop))
            continue;
        WritePropName(name);
        const TTypeInfo& type = prop->PropType();
        switch (kind) {
        case TTypeKind::tkEnumeration:
            // Boolean is recognised by the address of its type information, not by its kind, since
            // it is an enumeration like the others. ReadPropertyValue makes the same test.
            if (&type == &TypeInfoBoolean())
                bytes_.append(char(prop->GetOrd(object) != 0 ? TValueType::vaTrue : TValueType::vaFalse));
            else
                WriteIdent(type.EnumName(prop->GetOrd(object)));
            break;
        case TTypeKind::tkSet: {
            // Members follow as short strings, and an empty one ends the set. A set of two members
            // is thus two names and a zero length byte; an empty set is the zero byte alone.
            bytes_.append(char(TValueType::vaSet));
            const QString members = SetToString(type, prop->GetOrd(object), false);
            for (const QString& member : members.split(QLatin1Char(','), Qt::SkipEmptyParts))
                WriteShortString(member);
            WriteShortString(QString());
            break;
        }
        case TTypeKind::tkFloat: WriteFloat(prop->GetFloat(object)); break;
        case TTypeKind::tkVariant: WriteVariant(prop->GetVariant(object)); break;
        default:
            if (IsStringKind(kind))
                WriteString(prop->GetStr(object));
            else
                WriteInt64(prop->GetOrd(object));
            break;
        }
    }
}

void TWriter::WriteCollection(const TCollection& collection, int depth)
{
    if (depth > MaxComponentListDepth)
        throw EWriteError(QStringLiteral("Collections nested too deeply"));
    // Each item is a list of published properties between its own begin and end markers, without a
    // class name: the reader gets its items from the collection's Add.
    bytes_.append(char(TValueType::vaCollection));
    for (int i = 0; i < collection.Count(); ++i) {
        WriteListBegin();
        WritePublished(*collection.Items(i), QString(), depth + 1);
        WriteListEnd();
    }
    WriteListEnd();
}

// --- TReader ---------------------------------------------------------------

void TReader::Need(qint64 count) const
{
    // Compares with the bytes left instead of adding to the position, so a huge length from the
    // stream cannot overflow the sum. With 10 bytes left, a count of 10 passes and 11 raises the
    // read error.
    if (count < 0 || count > bytes_.size() - position_)
        RaiseReadError();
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
    // The check comes before the copy, so a damaged length fails without a large allocation and
    // without moving the position.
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
    // Runs to the end of the data, not to a list end, so the buffer must hold nothing after the
    // properties. Only properties the object defines itself are matched here; published ones are
    // not looked up.
    while (!AtEnd()) {
        currentName_ = ReadPropName();
        currentFound_ = false;
        object.DefineProperties(*this);
        if (!currentFound_)
            throw EReadError(StandardMessage(SUnknownProperty, {currentName_}));
    }
}

void TReader::DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc&, bool)
{
    // The object offers all its properties for every name in the stream, and only the first match
    // reads. Later matches must do nothing, because the value has already been taken. The stream's
    // order need not be the object's.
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
    // Looks at the type byte without moving on, so the caller can pick the method that will read
    // that byte itself.
    Need(1);
    return TValueType(quint8(bytes_.at(position_)));
}

TValueType TReader::ReadValue()
{
    // The byte is not checked against the known types; an unknown one falls to the default case of
    // the switch that receives it.
    return TValueType(ReadByte());
}

qint32 TReader::ReadInteger()
{
    const TValueType type = ReadValue();
    switch (type) {
    // The cast to a signed byte restores the sign: 0xFF is read as -1, not 255.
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
        // Held in 64 bits so that doubling cannot wrap: a count of 0x80000000 asks for 4 GB of
        // bytes and fails the check, where 32-bit arithmetic would ask for 0. The check also comes
        // before the string is allocated.
        const qint64 count = ReadUInt32();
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
    // The 8-bit forms are returned as stored, without decoding through the ANSI code page; the
    // other two forms come back as UTF-8. The caller cannot tell from the result which form it
    // was.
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
    // EndOfList only tells that the marker is next; this call takes it. Every loop over a list
    // must be followed by it, or the marker would be read as part of the next record.
    const TValueType type = ReadValue();
    if (type != TValueType::vaNull)
        InvalidValue(type);
}

qint64 TReader::ReadInt64()
{
    // The narrow forms are left to ReadInteger with their type byte still unread, which is why
    // this only peeks first.
    if (NextValue() != TValueType::vaInt64)
        return ReadInteger();
    ReadValue();
    Need(8);
    const qint64 v = qFromLittleEndian<qint64>(bytes_.constData() + position_);
    position_ += 8;
    return v;
}

double TReader::ReadFloat()
{
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaExtended: {
        ReadValue();
        Need(10);
        const double v = ExtendedToDouble(bytes_.constData() + position_);
        position_ += 10;
        return v;
    }
    case TValueType::vaDouble:
    case TValueType::vaDate: {
        ReadValue();
        Need(8);
        double v;
        std::memcpy(&v, bytes_.constData() + position_, 8);
        position_ += 8;
        return v;
    }
    case TValueType::vaSingle: {
        ReadValue();
        Need(4);
        float v;
        std::memcpy(&v, bytes_.constData() + position_, 4);
        position_ += 4;
        return v;
    }
    // Integers are accepted where a float is expected, so a stored integer 3 reads as 3.0. Any
    // other type is rejected further down, in ReadInteger.
    default: return double(ReadInt64());
    }
}

QString TReader::ReadShortString()
{
    const quint8 length = ReadByte();
    return QString::fromUtf8(Take(length));
}

QString TReader::ReadIdent()
{
    // The constants have type bytes of their own and no text, so they are turned into words here.
    // A caller that must tell the constant True from an identifier "True" has to peek at the type
    // first.
    const TValueType type = ReadValue();
    switch (type) {
    case TValueType::vaIdent: return ReadShortString();
    case TValueType::vaFalse: return QStringLiteral("False");
    case TValueType::vaTrue: return QStringLiteral("True");
    case TValueType::vaNil: return QStringLiteral("nil");
    case TValueType::vaNull: return QStringLiteral("Null");
    default: InvalidValue(type);
    }
}

Variant TReader::ReadVariant()
{
    // Cases that hand over to another read method leave the type byte for it; cases that finish
    // here must take the byte themselves, or the next read would meet it again.
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaNil: ReadValue(); return {};
    case TValueType::vaNull: ReadValue(); return Variant::Null();
    case TValueType::vaFalse: ReadValue(); return Variant(false);
    case TValueType::vaTrue: ReadValue(); return Variant(true);
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32: return Variant(ReadInteger());
    case TValueType::vaInt64: return Variant(ReadInt64());
    case TValueType::vaExtended:
    case TValueType::vaDouble:
    case TValueType::vaSingle: return Variant(ReadFloat());
    case TValueType::vaDate: return Variant::FromDateTime(ReadFloat());
    case TValueType::vaCurrency: {
        ReadValue();
        Need(8);
        const qint64 v = qFromLittleEndian<qint64>(bytes_.constData() + position_);
        position_ += 8;
        return Variant::FromCurrency(v);
    }
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String: return Variant(ReadString());
    default: ReadValue(); InvalidValue(type);
    }
}

void TReader::ReadComponent(TComponent& component)
{
    Need(4);
    // The position moves past the signature only when it matches.
    if (std::memcmp(bytes_.constData() + position_, Signature, 4) != 0)
        throw EReadError(QStringLiteral("Invalid stream format"));
    position_ += 4;
    if (Root() == nullptr)
        SetRoot(&component);
    ReadComponentRecord(component, 0);
}

void TReader::ReadComponentRecord(TComponent& component, int depth)
{
    // The class named in the stream may be the component's own or one it descends from, so a
    // stream of a base class can be read into a derived object. Children skip this test, since
    // they are created from the name they carry.
    const QString className = ReadShortString();
    if (!component.ClassInfo().InheritsFrom(className) && !SameName(component.ClassName(), className))
        throw EReadError(QStringLiteral("Invalid stream format"));
    ReadComponentBody(component, depth);
}

void TReader::ReadComponentBody(TComponent& component, int depth)
{
    // Children nest by recursion: a stream of children inside children
    // must end before the stack does.
    if (depth > MaxComponentListDepth)
        Nested("Components");
    const QString name = ReadShortString();
    // An empty name in the stream leaves the component the name it has. A name the component
    // refuses is reported as a read error, so callers need to handle one kind of failure only.
    if (!name.isEmpty() && name != component.Name()) {
        try {
            component.SetName(name);
        } catch (const EComponentError& e) {
            throw EReadError(e.Message());
        }
    }
    while (!EndOfList()) {
        const QString path = ReadPropName();
        try {
            // Published properties first, then what the object defines itself.
            if (component.ClassInfo().FindProperty(path.section(QLatin1Char('.'), 0, 0)) != nullptr) {
                ReadPublished(component, path, depth);
                continue;
            }
            currentName_ = path;
            currentFound_ = false;
            component.DefineProperties(*this);
            if (!currentFound_)
                throw EUnknownProperty(StandardMessage(SUnknownProperty, {path}));
        } catch (const EUnknownProperty& e) {
            if (skipped_ == nullptr)
                throw;
            skipped_->append(e.Message());
            SkipValue();
        }
    }
    ReadListEnd();
    while (!EndOfList()) {
        const QString className = ReadShortString();
        const TClassInfo* info = GetClass(className);
        // Some components hand their children to another owner through GetChildOwner; otherwise
        // the component being read owns them.
        TComponent* owner = component.GetChildOwner() != nullptr ? component.GetChildOwner() : &component;
        if (info == nullptr || !info->CanCreate()) {
            if (skipped_ == nullptr)
                throw EReadError(StandardMessage(SClassNotFound, {className}));
            skipped_->append(StandardMessage(SClassNotFound, {className}));
            // The class name is already taken, so what remains is exactly a body. The unknown
            // component's own children go with it, even those of known classes.
            SkipComponentBody(depth + 1);
            continue;
        }
        TComponent* child = info->CreateComponent(owner);
        ReadComponentBody(*child, depth + 1);
    }
    ReadListEnd();
}

void TReader::SkipComponentBody(int depth)
{
    if (depth > MaxComponentListDepth)
        Nested("Components");
    // Follows the layout of ReadComponentBody step by step: name, properties, end, children, end.
    // The two must change together, as a skipped record has no length to jump by.
    ReadShortString();
    while (!EndOfList()) {
        ReadPropName();
        SkipValue();
    }
    ReadListEnd();
    while (!EndOfList()) {
        ReadShortString();
        SkipComponentBody(depth + 1);
    }
    ReadListEnd();
}

void TReader::ReadPublished(TPersistent& object, const QString& path, int depth)
{
    TPersistent* target = &object;
    const QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() > MaxComponentListDepth)
        Nested("Properties");
    // Walks all parts but the last. For "Font.Size" the loop steps once, into the object held in
    // Font, and Size is then looked up there; a path without dots skips the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const TPropInfo* prop = target->ClassInfo().FindProperty(parts.at(i));
        TPersistent* nested = prop != nullptr && prop->Kind() == TTypeKind::tkClass
            ? DownCast<TPersistent>(prop->GetObject(*target))
            : nullptr;
        if (nested == nullptr)
            throw EUnknownProperty(StandardMessage(SUnknownProperty, {path}));
        target = nested;
    }
    const TPropInfo* prop = target->ClassInfo().FindProperty(parts.last());
    if (prop == nullptr || prop->Kind() == TTypeKind::tkMethod)
        throw EUnknownProperty(StandardMessage(SUnknownProperty, {path}));
    ReadPropertyValue(*target, *prop, depth);
}

void TReader::ReadPropertyValue(TPersistent& object, const TPropInfo& prop, int depth)
{
    const TTypeKind kind = prop.Kind();
    const TTypeInfo& type = prop.PropType();
    // Throws EReadError, which the handlers below pass on unchanged.
    const auto invalid = [] { throw EReadError(QStringLiteral("Invalid property value")); };
    // The setters' own errors (an ordinal outside its type, a read-only
    // property) are damage in the stream too.
    try {
        switch (kind) {
        case TTypeKind::tkEnumeration: {
            const TValueType next = NextValue();
            if (&type == &TypeInfoBoolean() && (next == TValueType::vaTrue || next == TValueType::vaFalse)) {
                prop.SetOrd(object, ReadValue() == TValueType::vaTrue ? 1 : 0);
            } else if (next == TValueType::vaIdent) {
                // EnumValue gives a negative number for a name the type does not have.
                // Enumerations may also be stored as numbers, which the last branch takes.
                const int value = type.EnumValue(ReadIdent());
                if (value < 0)
                    invalid();
                prop.SetOrd(object, value);
            } else {
                prop.SetOrd(object, ReadInteger());
            }
            return;
        }
        case TTypeKind::tkSet: {
            const TValueType next = ReadValue();
            if (next != TValueType::vaSet)
                InvalidValue(next);
            QStringList members;
            // Ends on the empty string that closes the set. The names are joined with commas, the
            // form WritePublished got them in from SetToString.
            for (QString member = ReadShortString(); !member.isEmpty(); member = ReadShortString())
                members << member;
            prop.SetOrd(object, StringToSet(type, members.join(QLatin1Char(','))));
            return;
        }
        case TTypeKind::tkFloat: prop.SetFloat(object, ReadFloat()); return;
        case TTypeKind::tkVariant: prop.SetVariant(object, ReadVariant()); return;
        case TTypeKind::tkClass: {
            const TValueType next = NextValue();
            if (next == TValueType::vaCollection) {
                // The collection the object already holds is filled in place; the property itself
                // is not assigned.
                auto* collection = DownCast<TCollection>(prop.GetObject(object));
                if (collection == nullptr)
                    invalid();
                ReadCollection(*collection, depth + 1);
            } else if (next == TValueType::vaNil) {
                ReadValue();
                prop.SetObject(object, nullptr);
            } else {
                // The name is looked up at once, among the components the root can find at this
                // point of the reading.
                prop.SetObject(object, FindReference(ReadIdent()));
            }
            return;
        }
        default:
            if (IsStringKind(kind))
                prop.SetStr(object, ReadString());
            else if (kind == TTypeKind::tkInt64)
                prop.SetOrd(object, ReadInt64());
            else
                prop.SetOrd(object, ReadInteger());
            return;
        }
    } catch (const EReadError&) {
        // Read errors already say what is wrong and keep their own type; the handler below would
        // wrap them in a second message.
        throw;
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Invalid property value: %1").arg(e.Message()));
    }
}

void TReader::ReadCollection(TCollection& collection, int depth)
{
    if (depth > MaxComponentListDepth)
        Nested("Collections");
    const TValueType type = ReadValue();
    if (type != TValueType::vaCollection)
        InvalidValue(type);
    // BeginUpdate and EndUpdate must balance, so the failing path calls EndUpdate too before
    // passing the error on.
    collection.BeginUpdate();
    try {
        // Items from the stream replace those already there rather than being added to them.
        collection.Clear();
        while (!EndOfList()) {
            ReadListBegin();
            TCollectionItem* item = collection.Add();
            while (!EndOfList())
                ReadPublished(*item, ReadPropName(), depth + 1);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        collection.EndUpdate();
        throw;
    }
    collection.EndUpdate();
}

TComponent* TReader::FindReference(const QString& name) const
{
    TComponent* root = Root();
    if (root == nullptr)
        throw EReadError(QStringLiteral("Invalid property value"));
    // The root is compared by its own name first, so a property may refer to the root itself as
    // well as to a component found through it.
    if (SameName(root->Name(), name))
        return root;
    TComponent* found = root->FindComponent(name);
    if (found == nullptr)
        throw EReadError(QStringLiteral("Invalid reference: %1").arg(name));
    return found;
}

void TReader::SkipValue()
{
    SkipValue(0);
}

void TReader::SkipValue(int depth)
{
    // Each kind is passed over by the method that reads it, and the result is dropped. Skipping
    // therefore makes the same length checks as reading and stops at the same byte.
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaList:
        // The outermost list is at depth 0, so as many levels pass as the limit says. With a limit
        // of 3, depths 0, 1 and 2 are allowed and a fourth list raises the error.
        if (depth >= MaxComponentListDepth)
            throw EReadError(QStringLiteral("Lists nested too deeply"));
        ReadListBegin();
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
    case TValueType::vaIdent:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
    case TValueType::vaNull: ReadIdent(); return;
    case TValueType::vaInt64:
    case TValueType::vaExtended:
    case TValueType::vaDouble:
    case TValueType::vaSingle:
    case TValueType::vaDate:
    case TValueType::vaCurrency: ReadVariant(); return;
    case TValueType::vaSet:
        ReadValue();
        // The condition does the reading: each pass takes one member, and the empty string that
        // stops the loop is the set's end.
        while (!ReadShortString().isEmpty()) {
        }
        return;
    case TValueType::vaCollection:
        if (depth >= MaxComponentListDepth)
            Nested("Lists");
        // Only the type byte opens a collection, with no list marker after it; each item then has
        // its own begin and end, and one more end closes the whole.
        ReadValue();
        while (!EndOfList()) {
            ReadListBegin();
            while (!EndOfList()) {
                ReadPropName();
                SkipValue(depth + 1);
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    // The length of a value of unknown type cannot be told, so skipping cannot go on past it and
    // reading ends with an error.
    default: ReadValue(); InvalidValue(type);
    }
}

} // namespace platform
