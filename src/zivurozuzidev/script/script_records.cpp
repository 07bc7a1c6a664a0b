/*
 * Creates script records, reads and writes their fields by name, and assigns one record to
 * another. A field's type decides where its value lives: numbers, Booleans and object handles in
 * the byte block, strings and Variants in the boxed map under the same offset. Field access needs
 * the type's description attached to the holder. ZsNewRecord attaches it, while ZsRecordToVariant
 * leaves that to its caller.
 */
#include "zivurozuzidev/script/script_records.h"

#include "platform/runtime/names.h"
#include "zivurozuzidev/script/interpreter_errors.h"

namespace zivurozuzidev {

using platform::varBoolean;
using platform::varByte;
using platform::varCurrency;
using platform::varDate;
using platform::varDouble;
using platform::varInteger;
using platform::varOleStr;
using platform::varSingle;
using platform::varSmallint;
using platform::varString;
using platform::varVariant;

namespace {

bool IsVariantField(TVarType typ)
{
    return typ == 0 || typ == varVariant;
}

bool IsStringField(TVarType typ)
{
    return typ == varOleStr || typ == varString;
}

// The kinds kept as bytes: numbers, Booleans and object handles.
bool IsNumberField(TVarType typ)
{
    // The object type comes from a function call, so it is compared in the default branch.
    // ZsRecordGetField and ZsRecordSetField have their own switches over these kinds, and a new
    // kind has to be added there too.
    switch (typ) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
    case varByte: return true;
    default: return typ == ZsObjectVarType();
    }
}

[[noreturn]] void RaiseOutside(qint32 offset, size_t size, qint32 recordSize)
{
    throw platform::EAccessViolation(QStringLiteral("Access violation: %1 bytes at offset %2 of a record of %3 bytes")
                                         .arg(size)
                                         .arg(offset)
                                         .arg(recordSize));
}

} // namespace

TZsInterpreterRecField ZsMakeRecField(const QString& identifier, qint32 offset, TVarType typ)
{
    TZsInterpreterRecField field;
    field.Identifier = identifier;
    field.Offset = offset;
    field.Typ = typ;
    return field;
}

unsigned char* TZsRecordData::At(qint32 offset, size_t size)
{
    // The sign is tested first, since a negative offset cast to size_t would become huge and the
    // sum could wrap round. In an 8-byte record, 4 bytes at offset 4 just fit (8 is not above 8),
    // while at offset 6 they would end at 10 and raise.
    if (offset < 0 || size_t(offset) + size > bytes_.size())
        RaiseOutside(offset, size, Size());
    return bytes_.data() + offset;
}

const unsigned char* TZsRecordData::At(qint32 offset, size_t size) const
{
    return const_cast<TZsRecordData*>(this)->At(offset, size);
}

void TZsRecordData::CopyBytes(const TZsRecordData& source, qint32 offset, qint32 size)
{
    // A size of zero or less copies nothing; a negative one would otherwise become a huge size_t.
    // Both records are checked against their own length before any byte moves.
    if (size > 0)
        std::memcpy(At(offset, size_t(size)), source.At(offset, size_t(size)), size_t(size));
}

const Variant& TZsRecordData::Boxed(qint32 offset) const
{
    // An offset that was never written yields this shared Empty value, so reading through a const
    // record adds no entry to the map.
    static const Variant none;
    const auto it = boxed_.find(offset);
    return it == boxed_.end() ? none : it->second;
}

void ZsCopyRecordData(TZsRecordData& dest, const TZsRecordData& source)
{
    dest.bytes_ = source.bytes_;
    dest.boxed_ = source.boxed_;
}

// When two fields share a name, the first one wins. The pointer refers into Fields and is valid as
// long as that vector is unchanged.
const TZsInterpreterRecField* TZsInterpreterRecord::FindField(const QString& name) const
{
    for (const TZsInterpreterRecField& f : Fields)
        if (platform::SameName(f.Identifier, name))
            return &f;
    return nullptr;
}

TZsInterpreterRecHolder::TZsInterpreterRecHolder(QString recordType, TZsRecordData rec)
    : Rec(std::move(rec)), recordType_(std::move(recordType))
{
}

TZsInterpreterRecHolder::~TZsInterpreterRecHolder()
{
    // A holder without a description has no teardown routine to run. Destructors are noexcept by
    // default, so an exception leaving this one would end the program.
    if (record_ && record_->DestroyFunc) {
        // The last value holding the record is going: nothing is left to
        // report a failure to.
        try {
            record_->DestroyFunc(Rec);
        } catch (const std::exception&) {
        }
    }
}

// The new holder has no description yet, so field access by name returns false until
// SetZsInterpreterRecord is called on it.
Variant ZsRecordToVariant(const QString& recordType, TZsRecordData rec)
{
    if (recordType.isEmpty())
        ZsRaiseError(zeInternal, -1, QStringLiteral("record value without a record type"));
    return ZsRecordValue(std::make_shared<TZsInterpreterRecHolder>(recordType, std::move(rec)));
}

// The reference points into the holder, so it is valid only while some value keeps the record
// alive, and writes through it are seen by every value sharing that record.
TZsRecordData& ZsVariantToRecord(const Variant& v)
{
    TZsInterpreterRecHolder* holder = ZsRecordHolder(v);
    if (holder == nullptr)
        ZsRaiseError(zeRecordObjectOrClassRequired, -1);
    return holder->Rec;
}

TZsRecordData& ZsRecHolderData(const Variant& obj)
{
    return ZsVariantToRecord(obj);
}

Variant ZsNewRecord(const TZsRecordRef& record)
{
    TZsRecordData data(record->RecordSize);
    // CreateFunc replaces the default setup entirely, so it must also fill the string and Variant
    // fields.
    if (record->CreateFunc) {
        record->CreateFunc(data);
    } else {
        // Number fields need no step here, because the byte block starts zeroed and so reads as 0
        // or false.
        for (const TZsInterpreterRecField& f : record->Fields) {
            if (IsStringField(f.Typ)) {
                data.Boxed(f.Offset) = Variant::FromString(QString(), f.Typ);
            } else if (IsVariantField(f.Typ)) {
                data.Boxed(f.Offset) = Variant::Null();
                if (f.DataType)
                    f.DataType->Init(data.Boxed(f.Offset));
            }
        }
    }
    auto holder = std::make_shared<TZsInterpreterRecHolder>(record->Identifier, std::move(data));
    // Without this the record would have no accessible fields and its DestroyFunc would not run.
    holder->SetZsInterpreterRecord(record);
    return ZsRecordValue(std::move(holder));
}

bool ZsRecordGetField(const TZsInterpreterRecHolder& holder, const QString& name, Variant& value)
{
    const TZsRecordRef& record = holder.ZsInterpreterRecord();
    const TZsInterpreterRecField* f = record ? record->FindField(name) : nullptr;
    if (f == nullptr)
        return false;
    // The const reference selects the const Boxed, which doesn't create missing entries.
    const TZsRecordData& d = holder.Rec;
    const qint32 at = f->Offset;
    switch (f->Typ) {
    case 0:
    case varVariant: value = d.Boxed(at); return true;
    case varOleStr:
    // A boxed value that isn't a string, such as a field never set, reads as an empty string of
    // the field's type.
    case varString: value = Variant::FromString(d.Boxed(at).IsString() ? d.Boxed(at).AsString() : QString(), f->Typ); return true;
    case varSmallint: value = Variant::FromSmallint(d.Get<qint16>(at)); return true;
    case varInteger: value = Variant(d.Get<qint32>(at)); return true;
    case varSingle: value = Variant::FromSingle(d.Get<float>(at)); return true;
    case varDouble: value = Variant(d.Get<double>(at)); return true;
    case varCurrency: value = Variant::FromCurrency(d.Get<qint64>(at)); return true;
    case varDate: value = Variant::FromDateTime(d.Get<double>(at)); return true;
    // Booleans occupy four bytes here; any nonzero value reads as true, and ZsRecordSetField
    // stores 1 or 0.
    case varBoolean: value = Variant(d.Get<qint32>(at) != 0); return true;
    case varByte: value = Variant::FromByte(d.Get<quint8>(at)); return true;
    default:
        if (f->Typ != ZsObjectVarType())
            return false;
        value = ZsHandleToVariant(d.Get<quint64>(at));
        return true;
    }
}

bool ZsRecordSetField(TZsInterpreterRecHolder& holder, const QString& name, const Variant& value)
{
    const TZsRecordRef& record = holder.ZsInterpreterRecord();
    const TZsInterpreterRecField* f = record ? record->FindField(name) : nullptr;
    if (f == nullptr)
        return false;
    TZsRecordData& d = holder.Rec;
    const qint32 at = f->Offset;
    if (IsVariantField(f->Typ)) {
        ZsVarAssign(d.Boxed(at), value);
        return true;
    }
    // Tested before the conversion, so a field of an unsupported type gives false whatever the
    // value is.
    if (!IsStringField(f->Typ) && !IsNumberField(f->Typ))
        return false;
    // The conversion comes before the write, so if it throws, the field keeps its old value.
    const Variant v = ZsVarAsType(value, f->Typ);
    switch (f->Typ) {
    case varOleStr:
    case varString: d.Boxed(at) = Variant::FromString(v.AsString(), f->Typ); break;
    case varSmallint: d.Set<qint16>(at, qint16(v.AsInteger())); break;
    case varInteger: d.Set<qint32>(at, v.AsInteger()); break;
    case varSingle: d.Set<float>(at, float(v.AsDouble())); break;
    case varDouble: d.Set<double>(at, v.AsDouble()); break;
    case varCurrency: d.Set<qint64>(at, v.AsCurrency()); break;
    case varDate: d.Set<double>(at, v.AsDateTime()); break;
    case varBoolean: d.Set<qint32>(at, v.AsBoolean() ? 1 : 0); break;
    case varByte: d.Set<quint8>(at, quint8(v.AsInteger())); break;
    default: d.Set<quint64>(at, ZsObjectHandle(v)); break;
    }
    return true;
}

// The source must hold a record. When dest has a record of the same type name and both are
// described, its data is overwritten in place and every value sharing that record sees the change;
// otherwise only dest is pointed at a new record.
void ZsRecordAssign(Variant& dest, const Variant& source)
{
    TZsInterpreterRecHolder* from = ZsRecordHolder(source);
    TZsInterpreterRecHolder* to = ZsRecordHolder(dest);
    if (from == to)
        return;
    const TZsRecordRef& record = from->ZsInterpreterRecord();
    if (to != nullptr && record && to->ZsInterpreterRecord()
        && platform::SameName(from->RecordType(), to->RecordType())) {
        // A type with its own CopyFunc takes over the whole copy, and the field loop is skipped.
        if (record->CopyFunc) {
            record->CopyFunc(to->Rec, from->Rec);
            return;
        }
        // Field by field, strings and the number kinds of every size
        // included: a copy loses nothing the record holds.
        for (const TZsInterpreterRecField& f : record->Fields) {
            // The source's description drives the loop for both sides. Two varInteger fields at
            // offsets 0 and 4, for example, are copied as two separate pieces; bytes that belong
            // to no field are left alone.
            if (IsVariantField(f.Typ))
                ZsVarAssign(to->Rec.Boxed(f.Offset), from->Rec.Boxed(f.Offset));
            else if (IsStringField(f.Typ))
                to->Rec.Boxed(f.Offset) = from->Rec.Boxed(f.Offset);
            else if (IsNumberField(f.Typ))
                to->Rec.CopyBytes(from->Rec, f.Offset, ZsTypeSize(f.Typ));
        }
        return;
    }
    // Any other target becomes a record of its own with the source's values.
    if (record) {
        // The nested call fills the new record through the in-place branch above. That needs the
        // source's type name to match its description's Identifier, which names the new holder.
        // Since dest is replaced last, a failure on the way leaves it as it was.
        Variant copy = ZsNewRecord(record);
        ZsRecordAssign(copy, source);
        dest = std::move(copy);
        return;
    }
    // With no field list to follow, bytes and boxed values are copied wholesale, and the result
    // has no description either.
    TZsRecordData data;
    ZsCopyRecordData(data, from->Rec);
    dest = ZsRecordToVariant(from->RecordType(), std::move(data));
}

} // namespace zivurozuzidev
