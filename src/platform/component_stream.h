#pragma once

#include "platform/components.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The component stream of defined properties: the bytes a TPersistent's
// DefineProperties produces through a TWriter and consumes through a
// TReader. Templates keep these bytes, as hexadecimal text, in their
// "PropData" attributes.
//
// Layout: property records one after another, with no count and no end
// marker; a record is the property name (one length byte, that many UTF-8
// bytes) and one value, whose first byte is its TValueType. All numbers are
// little-endian.
namespace platform {

class TReader;
class TWriter;

enum class TValueType : quint8 {
    vaNull = 0x00, // end of a list
    vaList = 0x01, // values up to a vaNull
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06, // ASCII, one length byte
    vaBinary = 0x0A, // 32-bit length, bytes
    vaLString = 0x0C, // ASCII longer than 255 bytes, 32-bit length
    vaWString = 0x12, // 32-bit count of UTF-16 units
    vaUTF8String = 0x14, // 32-bit length, UTF-8 bytes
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

    const QByteArray& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); }

private:
    void WriteUInt32(quint32 value);
    QByteArray bytes_;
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

    QByteArray bytes_;
    qint64 position_ = 0;
    QString currentName_;
    bool currentFound_ = false;
};

} // namespace platform
