#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/object_lists.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The component stream: the bytes a TPersistent's DefineProperties produces
// through a TWriter and consumes through a TReader, and the whole form in
// which a component is stored with its published properties.
//
// Defined properties (templates keep these bytes, as hexadecimal text, in
// their "PropData" attributes): property records one after another, with no
// count and no end marker; a record is the property name (one length byte,
// that many UTF-8 bytes) and one value, whose first byte is its TValueType.
// All numbers are little-endian.
//
// A component (WriteComponent/ReadComponent): "TPF0", then its record: the
// class name and the component name as short strings (a length byte and the
// bytes), its property records ended by vaNull, then the records of its
// children (GetChildren) ended by vaNull. On reading, a child is created by
// its registered class name, owned by the component's child owner.
// Published properties are written unless their stored test says no or they
// hold their default (an ordinal's declared default, 0, the empty text, nil,
// an empty collection; variants are always written):
// ordinals as integers, enumerations as identifiers (vaIdent; Boolean as
// vaFalse/vaTrue), sets as vaSet and member identifiers ended by an empty
// one, floats as 10-byte extended values, 64-bit integers as vaInt64 where
// 32 bits do not hold them, variants by their own type, component
// references as the referenced component's name, nested persistents as
// their own properties under dotted names ("Font.Name"), collections as
// vaCollection and one list of properties per item. Event properties are not
// streamed.
namespace platform {

class TReader;
class TWriter;

enum class TValueType : quint8 {
    vaNull = 0x00, // end of a list
    vaList = 0x01, // values up to a vaNull
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05, // 10-byte extended float
    vaString = 0x06, // ASCII, one length byte
    vaIdent = 0x07, // an identifier, one length byte
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A, // 32-bit length, bytes
    vaSet = 0x0B, // identifiers, ended by an empty one
    vaLString = 0x0C, // ASCII longer than 255 bytes, 32-bit length
    vaNil = 0x0D, // no object; an Empty variant
    vaCollection = 0x0E, // items, each a list of properties, ended by vaNull
    vaSingle = 0x0F,
    vaCurrency = 0x10, // 64-bit integer scaled by 10,000
    vaDate = 0x11, // 8-byte double, days
    vaWString = 0x12, // 32-bit count of UTF-16 units
    vaInt64 = 0x13,
    vaUTF8String = 0x14, // 32-bit length, UTF-8 bytes
    vaDouble = 0x15,
};

// What DefineProperties talks to: the writer asks each defined property for
// its data, the reader hands each one the record of its name.
class TFiler {
public:
    using ReaderProc = std::function<void(TReader&)>;
    using WriterProc = std::function<void(TWriter&)>;
    using BinaryReader = std::function<void(const QByteArray&)>;
    using BinaryWriter = std::function<QByteArray()>;

    virtual ~TFiler() = default;

    // hasData false: the writer skips the property (the reader ignores the flag).
    virtual void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                                bool hasData) = 0;
    virtual void DefineBinaryProperty(const QString& name, const BinaryReader& readData, const BinaryWriter& writeData,
                                      bool hasData) = 0;

    // The component references are resolved against (the template's report).
    TComponent* Root() const { return root_; }
    void SetRoot(TComponent* root) { root_ = root; }

private:
    TComponent* root_ = nullptr;
};

class TWriter final : public TFiler {
public:
    // Appends the defined properties of object to the bytes.
    void WriteProperties(TPersistent& object);
    // Appends component in the whole component form. A component with
    // children, or a reference to a component without a name, raises
    // EWriteError.
    void WriteComponent(TComponent& component);
    // WriteComponent, except that with an ancestor the component's own
    // published properties are written where they differ from the
    // ancestor's property of the same name (a default value too) and left
    // out where they do not.
    void WriteDescendent(TComponent& component, const TComponent* ancestor);

    void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const BinaryReader& readData, const BinaryWriter& writeData,
                              bool hasData) override;

    // Values, for the writer procedures. Integers take the smallest of 1, 2
    // or 4 bytes; strings the shortest of the string forms.
    void WritePropName(const QString& name);
    void WriteInteger(qint32 value);
    void WriteString(const QString& value);
    void WriteBinary(const QByteArray& value);
    void WriteListBegin();
    void WriteListEnd();
    void WriteIdent(const QString& ident);
    void WriteInt64(qint64 value);
    void WriteFloat(double value);
    void WriteVariant(const Variant& value);

    const QByteArray& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); }

private:
    void WriteUInt32(quint32 value);
    void WriteShortString(const QString& text);
    void WriteComponentRecord(TComponent& component, int depth);
    void WritePublished(TPersistent& object, const QString& prefix, int depth, const TPersistent* ancestor = nullptr);
    void WriteCollection(const TCollection& collection, int depth);
    QByteArray bytes_;
    // The ancestor of the component WriteDescendent writes, until its record begins.
    const TPersistent* ancestor_ = nullptr;
};

// Reads records from a byte block. Every length is checked against what
// remains before anything is taken, so a damaged block raises EReadError
// instead of reading past its end.
class TReader final : public TFiler {
public:
    explicit TReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // Reads records until the block ends, handing each to the defined
    // property of its name. A name the object does not define raises
    // EReadError "Property %s does not exist".
    void ReadProperties(TPersistent& object);
    // Reads a whole component record into component, which keeps its class
    // (a stream of another class, or one with children, raises EReadError
    // "Invalid stream format"). Property names may be dotted paths through
    // nested persistents. Damaged data raises EReadError; what was read
    // before the damage stays in place.
    void ReadComponent(TComponent& component);
    // With a list given, ReadComponent skips a property the object lacks and
    // a child of a class not registered, appending a line for each, instead
    // of raising EReadError. None: the strict reading.
    void SetSkippedList(QStringList* lines) { skipped_ = lines; }

    void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const BinaryReader& readData, const BinaryWriter& writeData,
                              bool hasData) override;

    bool AtEnd() const { return position_ >= bytes_.size(); }
    qint64 Position() const { return position_; }

    QString ReadPropName();
    // The type of the next value, without consuming it.
    TValueType NextValue() const;
    TValueType ReadValue();
    qint32 ReadInteger();
    // Any integer form, vaInt64 included.
    qint64 ReadInt64();
    double ReadFloat();
    QString ReadIdent();
    Variant ReadVariant();
    QString ReadString();
    // The next string value as bytes: the 8-bit forms exactly as stored, the
    // wide forms as UTF-8. For callers whose 8-bit strings are known to hold
    // UTF-8, which a round trip through the ANSI code page could damage.
    QByteArray ReadStringBytes();
    QByteArray ReadBinary();
    void ReadListBegin();
    // True (without consuming it) when the next byte ends the list.
    bool EndOfList() const { return NextValue() == TValueType::vaNull; }
    void ReadListEnd();
    // Skips one value of any type, lists included.
    void SkipValue();

private:
    void Need(qint64 count) const;
    quint8 ReadByte();
    quint32 ReadUInt32();
    QByteArray Take(qint64 count);
    void SkipValue(int depth);
    [[noreturn]] void InvalidValue(TValueType type) const;
    QString ReadShortString();
    void ReadComponentRecord(TComponent& component, int depth);
    void ReadComponentBody(TComponent& component, int depth);
    void SkipComponentBody(int depth);
    void ReadPublished(TPersistent& object, const QString& path, int depth);
    void ReadPropertyValue(TPersistent& object, const TPropInfo& prop, int depth);
    void ReadCollection(TCollection& collection, int depth);
    TComponent* FindReference(const QString& name) const;

    QByteArray bytes_;
    qint64 position_ = 0;
    QString currentName_;
    bool currentFound_ = false;
    QStringList* skipped_ = nullptr;
};

} // namespace platform
