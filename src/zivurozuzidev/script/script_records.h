#pragma once

#include "zivurozuzidev/script/script_identifier.h"
#include "zivurozuzidev/script/script_values.h"

#include <QString>
#include <QtGlobal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

// Record values: a record type's description (registered by the host or
// declared by a script) and the data of one record, shared by every value
// that holds it. Numbers sit at their byte offsets as the host lays them
// out (a TPoint is two 32-bit integers in 8 bytes, a TRect four in 16);
// Variant and string fields are kept beside the bytes under their offsets.
namespace zivurozuzidev {

class TZsInterpreterRecord;

struct TZsInterpreterRecField {
    QString Identifier;
    qint32 Offset = 0;
    // 0: the field is a Variant.
    TVarType Typ = 0;
    // Initialises a Variant field of a new record; may be empty.
    TZsDataTypeRef DataType;
};

// One field for a record type's field list (no data type).
TZsInterpreterRecField ZsMakeRecField(const QString& identifier, qint32 offset, TVarType typ);
inline constexpr auto& ZsRecField = ZsMakeRecField;

class TZsRecordData {
public:
    explicit TZsRecordData(qint32 size = 0) : bytes_(size > 0 ? size_t(size) : 0) {}

    qint32 Size() const { return qint32(bytes_.size()); }

    // A number at a byte offset. An offset outside the data raises
    // EAccessViolation: record layouts come from registrations and scripts.
    template <class T>
    T Get(qint32 offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, At(offset, sizeof(T)), sizeof(T));
        return value;
    }
    template <class T>
    void Set(qint32 offset, T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(At(offset, sizeof(T)), &value, sizeof(T));
    }

    // size bytes at offset from source, which has the same layout.
    void CopyBytes(const TZsRecordData& source, qint32 offset, qint32 size);

    // The Variant or string field kept under offset (created Empty).
    Variant& Boxed(qint32 offset) { return boxed_[offset]; }
    const Variant& Boxed(qint32 offset) const;

private:
    friend void ZsCopyRecordData(TZsRecordData& dest, const TZsRecordData& source);
    unsigned char* At(qint32 offset, size_t size);
    const unsigned char* At(qint32 offset, size_t size) const;

    std::vector<unsigned char> bytes_;
    std::map<qint32, Variant> boxed_;
};

// Every byte and boxed field of source into dest (same layout assumed).
void ZsCopyRecordData(TZsRecordData& dest, const TZsRecordData& source);

using TZsRecordCreateFunc = std::function<void(TZsRecordData& rec)>;
using TZsRecordDestroyFunc = std::function<void(TZsRecordData& rec)>;
using TZsRecordCopyFunc = std::function<void(TZsRecordData& dest, const TZsRecordData& source)>;

// A record type: its size and fields, and optional routines that set up,
// tear down and copy its data where the bytes alone do not say it all.
class TZsInterpreterRecord : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    qint32 RecordSize = 0;
    std::vector<TZsInterpreterRecField> Fields;
    TZsRecordCreateFunc CreateFunc;
    TZsRecordDestroyFunc DestroyFunc;
    TZsRecordCopyFunc CopyFunc;

    int FieldCount() const { return int(Fields.size()); }
    // The field of that name (ASCII case ignored), in field order; nullptr when none.
    const TZsInterpreterRecField* FindField(const QString& name) const;
};
using TZsRecordRef = std::shared_ptr<const TZsInterpreterRecord>;

// The payload of a record value: the record type's name, its description
// once a registry has supplied it (SetRecord), and the data.
class TZsInterpreterRecHolder : public platform::TCustomVariantData {
public:
    TZsInterpreterRecHolder(QString recordType, TZsRecordData rec);
    ~TZsInterpreterRecHolder() override;

    const QString& RecordType() const { return recordType_; }
    const TZsRecordRef& ZsInterpreterRecord() const { return record_; }
    void SetZsInterpreterRecord(TZsRecordRef record) { record_ = std::move(record); }
    TZsRecordData Rec;

private:
    QString recordType_;
    TZsRecordRef record_;
};

// The record value of a holder.
Variant ZsRecordValue(std::shared_ptr<TZsInterpreterRecHolder> holder);
// A record value wrapping the data; the type name must not be empty.
Variant ZsRecordToVariant(const QString& recordType, TZsRecordData rec);
// The holder of a record value, or nullptr.
TZsInterpreterRecHolder* ZsRecordHolder(const Variant& v);
// The data of a record value; script error 109 for any other value.
TZsRecordData& ZsVariantToRecord(const Variant& v);
// The data of the record whose member a record getter or setter serves
// (the argument record's Obj); script error 109 when it is no record.
TZsRecordData& ZsRecHolderData(const Variant& obj);
inline constexpr auto& ZsRecordHolderData = ZsRecHolderData;

// A new record of a description: its CreateFunc, or zeroed data whose
// Variant fields are Null and then initialised by their data types.
Variant ZsNewRecord(const TZsRecordRef& record);

// Field access by the field's type; false when the record has no
// description, no such field, or a field of a type records do not hold.
bool ZsRecordGetField(const TZsInterpreterRecHolder& holder, const QString& name, Variant& value);
bool ZsRecordSetField(TZsInterpreterRecHolder& holder, const QString& name, const Variant& value);

// The record part of the assignment rule: source's data into dest, field by
// field (Variant fields by the assignment rule); records of different types
// or without description replace dest by a copy of source.
void ZsRecordAssign(Variant& dest, const Variant& source);

class TZsInterpreterRecordDataType : public IZsInterpreterDataType {
public:
    explicit TZsInterpreterRecordDataType(TZsRecordRef recordDesc) : recordDesc_(std::move(recordDesc)) {}
    void Init(Variant& v) const override { v = ZsNewRecord(recordDesc_); }
    TVarType GetTyp() const override { return 0; }
    const TZsRecordRef& RecordDesc() const { return recordDesc_; }

private:
    TZsRecordRef recordDesc_;
};

} // namespace zivurozuzidev
