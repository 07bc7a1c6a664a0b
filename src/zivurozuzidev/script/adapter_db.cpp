/*
 * Makes the dataset layer usable from scripts by pairing script names with small lambdas that
 * unpack an Args record, call the platform object and store the answer in a Variant.
 * ZsRegisterDbAdapter is the entry point: it hands the constant and member tables to the
 * interpreter adapter under one unit name, then binds event type names to TZsInterpreterDbEvent
 * methods. Events run the other way: the platform's argument list goes to the script function, and
 * some values the script may change are copied back into it. The member tables are function-local
 * statics, built on first use and shared afterwards.
 */
#include "zivurozuzidev/script/adapter_db.h"

#include "platform/data/dataset_defs.h"
#include "platform/data/field_classes.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/script_exceptions.h"

#include <cmath>

// The Db unit: every class with its constructor and members, the dataset
// layer's enumerations as constants, and the seven event types.
namespace zivurozuzidev {

using platform::TBlobField;
using platform::TBooleanField;
using platform::TCheckConstraint;
using platform::TCheckConstraints;
using platform::TDataLink;
using platform::TDataSet;
using platform::TDataSource;
using platform::TDateTimeField;
using platform::TField;
using platform::TFieldDefItem;
using platform::TFieldDefs;
using platform::TFieldType;
using platform::TFloatField;
using platform::TIndexDef;
using platform::TIndexDefs;
using platform::TIntegerField;
using platform::TNumericField;
using platform::TStringField;

namespace {

using namespace adapter_members;

// The unit name given with the constants, classes and event handlers registered below, so they end
// up grouped under the same unit.
const QString kUnit = QStringLiteral("Db");

// Hands a script a reference to an object that somebody else keeps, such as a definition held by
// its list. Objects created for the script go through ZsAdoptObject instead. A null pointer is an
// accepted argument and stands for "no object", as when a field has no dataset.
Variant Object(const platform::TObject* object)
{
    return ZsObjectToVariant(object);
}

// Byte arrays: a new array of bytes out, the bytes of any one-dimensional
// array of numbers in.
Variant BytesToArray(const QByteArray& bytes)
{
    // The bounds are inclusive, so three bytes give 0 to 2. An empty byte array gives 0 to -1, an
    // array without elements, and the loop below is then skipped.
    Variant array = platform::VarArrayCreate({0, int(bytes.size()) - 1}, platform::varByte);
    // The cast to quint8 matters because char may be signed: byte 0xFF has to reach the script as
    // 255, not as -1.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        platform::VarArrayPut(array, Variant::FromByte(quint8(bytes[i])), {int(i)});
    return array;
}

// The inverse of BytesToArray, used where a script writes a blob's Value or a dataset's Bookmark.
// The element type is not checked up front; each element is converted to an integer as it is read.
QByteArray ArrayToBytes(const Variant& value)
{
    // A plain value or an array with two or more dimensions is refused before its bounds are read.
    // The error text names the type that was given and the byte array that was wanted.
    if (!value.IsArray() || platform::VarArrayDimCount(value) != 1)
        throw platform::EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                                  .arg(platform::VarTypeAsText(value.VarType()),
                                                       platform::VarTypeAsText(platform::varArray | platform::varByte)));
    QByteArray bytes;
    // The bounds are read rather than assumed to start at zero, because a script may declare its
    // array differently. An array from 1 to 3 yields three bytes, with element 1 landing at byte
    // 0.
    const int low = platform::VarArrayLowBound(value, 1);
    const int high = platform::VarArrayHighBound(value, 1);
    // An empty array has its high bound below the low one, as with 0 and -1, where the sum gives
    // 0. The max keeps a still lower high bound from turning into a negative reservation.
    bytes.reserve(std::max(0, high - low + 1));
    // The mask in the loop keeps the low eight bits of each element and drops the rest without an
    // error: 300 is stored as 44 and -1 as 255.
    for (int i = low; i <= high; ++i)
        bytes.append(char(platform::VarArrayGet(value, {i}).AsInteger() & 0xFF));
    return bytes;
}

// Turns a double into the currency form of a Variant, a 64-bit integer counting ten-thousandths.
// 12.34567 becomes 123457 and so reads back as 12.3457.
Variant Currency(double value)
{
    // llround goes to the nearest whole number, with halves away from zero. A plain cast would cut
    // the fraction off, and a product that lands just under a whole number in binary would lose a
    // ten-thousandth.
    return Variant::FromCurrency(qint64(std::llround(value * 10000)));
}

// Undoes the scaling of Currency: a stored 123457 becomes 12.3457. Whatever the script passes is
// first brought to currency form by AsCurrency, so the double that results carries at most four
// decimals of meaning.
double CurrencyValue(const Variant& v)
{
    return double(v.AsCurrency()) / 10000;
}

// A field type number as the platform's enumeration: 0 to ftWideMemo.
TFieldType FieldTypeOf(const Variant& v)
{
    // The number comes straight from the script, so it is tested before the cast to the
    // enumeration. -1 raises the range error, while 0 and the upper bound itself are accepted.
    const int type = v.AsInteger();
    if (type < platform::ftUnknown || type > platform::ftWideMemo)
        throw platform::ERangeError(QStringLiteral("Range check error"));
    return TFieldType(type);
}

// The values of an array argument, one per field, as the list of typed
// constants the platform takes.
std::vector<Variant> ValueList(Args& a, int index)
{
    // OpenArray has to run first, because it fills a.OA for the argument at this index and the
    // lines below read their size and items from there.
    a.OpenArray(index);
    // The values are copied out of a.OA into a list of their own, in the order the script wrote
    // them. That order is what ties a value to its field in AppendRecord, InsertRecord and
    // SetFields.
    std::vector<Variant> values;
    values.reserve(a.OA.size());
    for (const TZsOpenArrayItem& item : a.OA)
        values.push_back(item.Value);
    return values;
}

// Members of the classes that only have their constructor.
template <class C>
std::vector<Member> Constructor()
{
    // Returned by value on purpose of reuse: the result can be registered as it is, or a caller
    // such as StringFieldMembers can take it as a starting list and append its own properties.
    return {Read("Create", 1, CreateComponent<C>)};
}

// A property read and written.
void Property(std::vector<Member>& m, const char* name, Get get, Set set)
{
    // Both entries carry the same name and are told apart by being a read or a write. The
    // accessors arrive by value and are moved on, so a caller may pass one stored getter to
    // several properties, as FieldMembers does.
    m.push_back(Read(name, 0, std::move(get)));
    m.push_back(Write(name, std::move(set)));
}

// Members of a single field definition. Setters here write straight into the record returned by
// Data(), without going through a method that could check or announce the change. FieldNo is
// derived from the position in the list, counting from one: the definition at index 0 reports 1.
const std::vector<Member>& FieldDefMembers()
{
    // Built during the first call and kept until the program ends, so the returned reference stays
    // valid for whoever holds it. The other member tables follow the same pattern.
    static const std::vector<Member> members = {
        Read("Create", 6,
             [](Variant& r, Args& a) {
                 // Create takes six arguments, of which five are read here: the owning list, name,
                 // type, size and the required flag. The sixth is accepted so that the script's
                 // call matches, but it has no effect.
                 TFieldDefs& owner = Required<TFieldDefs>(a.Values[0]);
                 owner.AddDef(Text(a, 1), FieldTypeOf(a.Values[2]), Int(a, 3), Bool(a.Values[4]));
                 // The new definition is fetched back as the last entry, which relies on AddDef
                 // appending: with two definitions present, the new one is found at index 2. It is
                 // passed on through Object rather than adopted, since it belongs to the list.
                 r = Object(owner.Def(owner.Count() - 1));
             }),
        Read("CreateField", 1,
             [](Variant& r, Args& a) {
                 // A nil owner is allowed and decides below who is responsible for the new field.
                 platform::TComponent* owner = CastOrNil<platform::TComponent>(a.Values[0]);
                 TField* field = Self<TFieldDefItem>(a).CreateField(owner);
                 // With an owner the field is handed over as an owned component, so it is not
                 // wrapped in a second owner. Without one, the raw pointer goes into a unique_ptr
                 // and ownership moves into ZsAdoptObject. Mixing up the two branches would leave
                 // the field with two owners or with none.
                 r = owner != nullptr ? ZsAdoptOwnedComponent(field)
                                      : ZsAdoptObject(std::unique_ptr<platform::TObject>(field));
             }),
        Read("InternalCalcField", 0,
             [](Variant& r, Args& a) { r = Variant(Self<TFieldDefItem>(a).Data().InternalCalcField); }),
        Write("InternalCalcField",
              [](const Variant& v, Args& a) { Self<TFieldDefItem>(a).Data().InternalCalcField = Bool(v); }),
        Read("DataType", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TFieldDefItem>(a).Data().DataType)); }),
        Read("FieldClass", 0,
             [](Variant& r, Args& a) { r = ZsClassToVariant(&Self<TFieldDefItem>(a).FieldClass()); }),
        Read("FieldNo", 0, [](Variant& r, Args& a) { r = Variant(Self<TFieldDefItem>(a).Index() + 1); }),
        Read("Name", 0, [](Variant& r, Args& a) { r = TextResult(Self<TFieldDefItem>(a).Data().Name); }),
        Read("Precision", 0, [](Variant& r, Args& a) { r = Variant(Self<TFieldDefItem>(a).Data().Precision); }),
        Write("Precision", [](const Variant& v, Args& a) { Self<TFieldDefItem>(a).Data().Precision = v.AsInteger(); }),
        Read("Required", 0, [](Variant& r, Args& a) { r = Variant(Self<TFieldDefItem>(a).Data().Required); }),
        Read("Size", 0, [](Variant& r, Args& a) { r = Variant(Self<TFieldDefItem>(a).Data().Size); }),
    };
    return members;
}

// Members of the list of field definitions. Find hands back an object and IndexOf a number for the
// same kind of name, and Assign needs a real list because it goes through Required. A list made by
// Create is adopted, as it was allocated for the script and no dataset member holds it.
const std::vector<Member>& FieldDefsMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1,
             [](Variant& r, Args& a) { r = ZsAdoptObject(std::make_unique<TFieldDefs>(Required<TDataSet>(a.Values[0]))); }),
        Read("Add", 4,
             [](Variant&, Args& a) {
                 // The same four values as in the definition's own Create, but without the owner
                 // in front, so each index is one lower: name 0, type 1, size 2, required 3.
                 Self<TFieldDefs>(a).AddDef(Text(a, 0), FieldTypeOf(a.Values[1]), Int(a, 2), Bool(a.Values[3]));
             }),
        Read("Assign", 1, [](Variant&, Args& a) { Self<TFieldDefs>(a).AssignDefs(Required<TFieldDefs>(a.Values[0])); }),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TFieldDefs>(a).ClearDefs(); }),
        Read("Find", 1, [](Variant& r, Args& a) { r = Object(&Self<TFieldDefs>(a).Find(Text(a, 0))); }),
        Read("IndexOf", 1, [](Variant& r, Args& a) { r = Variant(Self<TFieldDefs>(a).IndexOf(Text(a, 0))); }),
        Read("Update", 0, [](Variant&, Args& a) { Self<TFieldDefs>(a).Update(); }),
        Read("Count", 0,
             [](Variant& r, Args& a) {
                 TFieldDefs& defs = Self<TFieldDefs>(a);
                 // Sync comes before the count is taken, so the script gets the number of
                 // definitions after syncing. With the two steps swapped it would see the earlier
                 // count.
                 defs.Sync();
                 r = Variant(defs.Count());
             }),
        IndexedRead("Items", 1, [](Variant& r, Args& a) { r = Object(Self<TFieldDefs>(a).Def(Int(a, 0))); }),
    };
    return members;
}

// Members shared by fields in general; the tables of the specific field classes below add typed
// forms of Value and their own settings. Members registered through RefusedRead are known by name
// but have no working accessor here. Object properties such as DataSet and LookupDataSet accept
// nil on writing through CastOrNil.
const std::vector<Member>& FieldMembers()
{
    // The lambda is called on the spot, so the list can be filled step by step by Property and
    // still be stored as a constant. It runs once, on the first call.
    static const std::vector<Member> members = [] {
        // The opening list holds methods and properties without a setter. RefreshLookupList, like
        // FocusControl, resolves the field and then does nothing more, so a script may call it
        // without any effect on the field.
        std::vector<Member> m = {
            Read("Create", 1, CreateComponent<TField>),
            Read("Assign", 1,
                 [](Variant&, Args& a) { Self<TField>(a).Assign(CastOrNil<platform::TPersistent>(a.Values[0])); }),
            Read("Clear", 0, [](Variant&, Args& a) { Self<TField>(a).Clear(); }),
            // Fields here are shown by no control.
            Read("FocusControl", 0, [](Variant&, Args& a) { Self<TField>(a); }),
            RefusedRead("TField", "GetData", 1),
            Read("IsBlob", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).IsBlob()); }),
            Read("IsValidChar", 1,
                 [](Variant& r, Args& a) {
                     // Scripts pass the character as a string, and only its first character is
                     // tested: "7a" is judged by "7".
                     const QString text = Text(a, 0);
                     // The emptiness test must stay on the left. It makes an empty string answer
                     // False and keeps at(0), which needs an existing character, from being
                     // reached.
                     r = Variant(!text.isEmpty() && Self<TField>(a).IsValidChar(text.at(0)));
                 }),
            Read("RefreshLookupList", 0, [](Variant&, Args& a) { Self<TField>(a); }),
            RefusedRead("TField", "SetData", 1),
            Read("SetFieldType", 1, [](Variant&, Args& a) { Self<TField>(a).SetFieldType(FieldTypeOf(a.Values[0])); }),
            RefusedRead("TField", "Validate", 1),
            Read("CanModify", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).CanModify()); }),
            Read("CurValue", 0, [](Variant& r, Args& a) { r = Self<TField>(a).AsVariant(); }),
            Read("DataSize", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).DataSize()); }),
            Read("DataType", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TField>(a).DataType())); }),
            Read("DisplayName", 0, [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).DisplayName()); }),
            Read("DisplayText", 0, [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).DisplayText()); }),
            Read("EditMaskPtr", 0, [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).EditMask()); }),
            Read("FieldNo", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).FieldNo()); }),
            Read("IsIndexField", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).IsIndexField()); }),
            Read("IsNull", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).IsNull()); }),
            Read("Offset", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Offset()); }),
            Read("OldValue", 0, [](Variant& r, Args& a) { r = Self<TField>(a).OldValue(); }),
            Read("HasConstraints", 0, [](Variant& r, Args& a) { r = Variant(Self<TField>(a).HasConstraints()); }),
        };
        Property(
            m, "AsBoolean", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).AsBoolean()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsBoolean(v.AsBoolean()); });
        // Travels through the field's double value, so it is held to four decimals in both
        // directions: a field holding 1.23456 is read as 1.2346. AsFloat below passes the double
        // unscaled and has no such limit.
        Property(
            m, "AsCurrency", [](Variant& r, Args& a) { r = Currency(Self<TField>(a).AsFloat()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsFloat(CurrencyValue(v)); });
        Property(
            m, "AsDateTime", [](Variant& r, Args& a) { r = Variant::FromDateTime(Self<TField>(a).AsDateTime()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsDateTime(v.AsDateTime()); });
        Property(
            m, "AsFloat", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).AsFloat()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsFloat(v.AsDouble()); });
        // The field's integer is cast to int so that the Variant is built in its int form, the
        // same one that v.AsInteger() supplies on the way back.
        Property(
            m, "AsInteger", [](Variant& r, Args& a) { r = Variant(int(Self<TField>(a).AsInteger())); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsInteger(v.AsInteger()); });
        Property(
            m, "AsString", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).AsString()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAsString(platform::VarToStr(v)); });
        // Stored once because three properties below share this pair: AsVariant, NewValue and
        // Value. A change to either lambda changes all three.
        const Get value = [](Variant& r, Args& a) { r = Self<TField>(a).AsVariant(); };
        const Set setValue = [](const Variant& v, Args& a) { Self<TField>(a).SetAsVariant(v); };
        Property(m, "AsVariant", value, setValue);
        Property(
            m, "AttributeSet", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).AttributeSet()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAttributeSet(platform::VarToStr(v)); });
        Property(
            m, "Calculated", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Calculated()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetCalculated(Bool(v)); });
        // Reading gives nil for a field without a dataset, and writing nil is accepted, so a
        // script can both test for the link and pass "no dataset".
        Property(
            m, "DataSet",
            [](Variant& r, Args& a) {
                // DataSet() returns a reference and so has no way to say "none". HasDataSet must
                // be asked first, and the accessor is called only when the answer is yes.
                const TField& field = Self<TField>(a);
                r = Object(field.HasDataSet() ? &field.DataSet() : nullptr);
            },
            [](const Variant& v, Args& a) { Self<TField>(a).SetDataSet(CastOrNil<TDataSet>(v)); });
        Property(
            m, "EditMask", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).EditMask()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetEditMask(platform::VarToStr(v)); });
        Property(
            m, "Lookup", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Lookup()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetLookup(Bool(v)); });
        // NewValue is the same as Value here, in reading and in writing, and CurValue reads the
        // same AsVariant too. OldValue is the one that asks the field for something different.
        Property(m, "NewValue", value, setValue);
        Property(
            m, "Size", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Size()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetSize(v.AsInteger()); });
        Property(
            m, "Text", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).Text()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetText(platform::VarToStr(v)); });
        Property(m, "Value", value, setValue);
        Property(
            m, "Alignment", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Alignment()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetAlignment(v.AsInteger()); });
        Property(
            m, "CustomConstraint", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).CustomConstraint()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetCustomConstraint(platform::VarToStr(v)); });
        Property(
            m, "ConstraintErrorMessage",
            [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).ConstraintErrorMessage()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetConstraintErrorMessage(platform::VarToStr(v)); });
        Property(
            m, "DefaultExpression", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).DefaultExpression()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetDefaultExpression(platform::VarToStr(v)); });
        Property(
            m, "DisplayLabel", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).DisplayLabel()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetDisplayLabel(platform::VarToStr(v)); });
        Property(
            m, "DisplayWidth", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).DisplayWidth()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetDisplayWidth(v.AsInteger()); });
        // Read as a plain number so that it can be compared with the fkData to fkInternalCalc
        // constants, which scripts get as numbers as well.
        Property(
            m, "FieldKind", [](Variant& r, Args& a) { r = Variant(int(Self<TField>(a).FieldKind())); },
            [](const Variant& v, Args& a) {
                const int kind = v.AsInteger();
                // Checked before the cast below, for the same reason as in FieldTypeOf: the script
                // can supply any integer. By the constants registered for scripts, 0 to 3 pass and
                // 4 raises the range error.
                if (kind < platform::fkData || kind > platform::fkInternalCalc)
                    throw platform::ERangeError(QStringLiteral("Range check error"));
                Self<TField>(a).SetFieldKind(platform::TFieldKind(kind));
            });
        Property(
            m, "FieldName", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).FieldName()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetFieldName(platform::VarToStr(v)); });
        Property(
            m, "Index", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Index()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetIndex(v.AsInteger()); });
        Property(
            m, "ImportedConstraint", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).ImportedConstraint()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetImportedConstraint(platform::VarToStr(v)); });
        // LookupDataSet already returns a pointer, so a missing dataset passes through Object as
        // nil without the extra question that DataSet needs.
        Property(
            m, "LookupDataSet", [](Variant& r, Args& a) { r = Object(Self<TField>(a).LookupDataSet()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetLookupDataSet(CastOrNil<TDataSet>(v)); });
        Property(
            m, "LookupKeyFields", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).LookupKeyFields()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetLookupKeyFields(platform::VarToStr(v)); });
        Property(
            m, "LookupResultField", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).LookupResultField()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetLookupResultField(platform::VarToStr(v)); });
        Property(
            m, "KeyFields", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).KeyFields()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetKeyFields(platform::VarToStr(v)); });
        Property(
            m, "LookupCache", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).LookupCache()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetLookupCache(Bool(v)); });
        Property(
            m, "Origin", [](Variant& r, Args& a) { r = TextResult(Self<TField>(a).Origin()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetOrigin(platform::VarToStr(v)); });
        Property(
            m, "ReadOnly", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).ReadOnly()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetReadOnly(Bool(v)); });
        Property(
            m, "Required", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Required()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetRequired(Bool(v)); });
        Property(
            m, "Visible", [](Variant& r, Args& a) { r = Variant(Self<TField>(a).Visible()); },
            [](const Variant& v, Args& a) { Self<TField>(a).SetVisible(Bool(v)); });
        return m;
    }();
    return members;
}

// Registers a Value of its own for string fields. It goes through Value8 and SetValue8 and deals
// in text, where the Value in FieldMembers passes a Variant of whatever type the field holds.
const std::vector<Member>& StringFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TStringField>();
        Property(
            m, "Value", [](Variant& r, Args& a) { r = TextResult(Self<TStringField>(a).Value8()); },
            [](const Variant& v, Args& a) { Self<TStringField>(a).SetValue8(platform::VarToStr(v)); });
        Property(
            m, "Transliterate", [](Variant& r, Args& a) { r = Variant(Self<TStringField>(a).Transliterate()); },
            [](const Variant& v, Args& a) { Self<TStringField>(a).SetTransliterate(Bool(v)); });
        return m;
    }();
    return members;
}

// Holds the two format strings only. The limits are left to the tables below because their type
// differs: int for integer fields, double for float fields and currency for BCD fields.
const std::vector<Member>& NumericFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TNumericField>();
        Property(
            m, "DisplayFormat", [](Variant& r, Args& a) { r = TextResult(Self<TNumericField>(a).DisplayFormat()); },
            [](const Variant& v, Args& a) { Self<TNumericField>(a).SetDisplayFormat(platform::VarToStr(v)); });
        Property(
            m, "EditFormat", [](Variant& r, Args& a) { r = TextResult(Self<TNumericField>(a).EditFormat()); },
            [](const Variant& v, Args& a) { Self<TNumericField>(a).SetEditFormat(platform::VarToStr(v)); });
        return m;
    }();
    return members;
}

// Value and both limits are whole numbers here. A script value is converted by AsInteger before it
// reaches the field, so the field is not handed a fraction.
const std::vector<Member>& IntegerFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TIntegerField>();
        Property(
            m, "Value", [](Variant& r, Args& a) { r = Variant(int(Self<TIntegerField>(a).AsInteger())); },
            [](const Variant& v, Args& a) { Self<TIntegerField>(a).SetAsInteger(v.AsInteger()); });
        Property(
            m, "MaxValue", [](Variant& r, Args& a) { r = Variant(Self<TIntegerField>(a).MaxValue()); },
            [](const Variant& v, Args& a) { Self<TIntegerField>(a).SetMaxValue(v.AsInteger()); });
        Property(
            m, "MinValue", [](Variant& r, Args& a) { r = Variant(Self<TIntegerField>(a).MinValue()); },
            [](const Variant& v, Args& a) { Self<TIntegerField>(a).SetMinValue(v.AsInteger()); });
        return m;
    }();
    return members;
}

// Value and both limits pass as doubles without the four-decimal scaling that BCD fields get, so
// 1.23456 is handed over unrounded.
const std::vector<Member>& FloatFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TFloatField>();
        Property(
            m, "Value", [](Variant& r, Args& a) { r = Variant(Self<TFloatField>(a).AsFloat()); },
            [](const Variant& v, Args& a) { Self<TFloatField>(a).SetAsFloat(v.AsDouble()); });
        Property(
            m, "MaxValue", [](Variant& r, Args& a) { r = Variant(Self<TFloatField>(a).MaxValue()); },
            [](const Variant& v, Args& a) { Self<TFloatField>(a).SetMaxValue(v.AsDouble()); });
        Property(
            m, "MinValue", [](Variant& r, Args& a) { r = Variant(Self<TFloatField>(a).MinValue()); },
            [](const Variant& v, Args& a) { Self<TFloatField>(a).SetMinValue(v.AsDouble()); });
        // A Boolean property of the field, unrelated to the Currency helper above, which converts
        // amounts. The same holds for the property of this name in BCDFieldMembers.
        Property(
            m, "Currency", [](Variant& r, Args& a) { r = Variant(Self<TFloatField>(a).Currency()); },
            [](const Variant& v, Args& a) { Self<TFloatField>(a).SetCurrency(Bool(v)); });
        Property(
            m, "Precision", [](Variant& r, Args& a) { r = Variant(Self<TFloatField>(a).Precision()); },
            [](const Variant& v, Args& a) { Self<TFloatField>(a).SetPrecision(v.AsInteger()); });
        return m;
    }();
    return members;
}

// DisplayValues is one string, passed on without being split here; what its parts mean is left to
// the field.
const std::vector<Member>& BooleanFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TBooleanField>();
        Property(
            m, "Value", [](Variant& r, Args& a) { r = Variant(Self<TBooleanField>(a).AsBoolean()); },
            [](const Variant& v, Args& a) { Self<TBooleanField>(a).SetAsBoolean(v.AsBoolean()); });
        Property(
            m, "DisplayValues", [](Variant& r, Args& a) { r = TextResult(Self<TBooleanField>(a).DisplayValues()); },
            [](const Variant& v, Args& a) { Self<TBooleanField>(a).SetDisplayValues(platform::VarToStr(v)); });
        return m;
    }();
    return members;
}

const std::vector<Member>& DateTimeFieldMembers()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TDateTimeField>();
        // FromDateTime marks the result as a date. A bare double would reach the script as an
        // ordinary number, and converting it to text would show digits instead of a date.
        Property(
            m, "Value", [](Variant& r, Args& a) { r = Variant::FromDateTime(Self<TDateTimeField>(a).AsDateTime()); },
            [](const Variant& v, Args& a) { Self<TDateTimeField>(a).SetAsDateTime(v.AsDateTime()); });
        Property(
            m, "DisplayFormat", [](Variant& r, Args& a) { r = TextResult(Self<TDateTimeField>(a).DisplayFormat()); },
            [](const Variant& v, Args& a) { Self<TDateTimeField>(a).SetDisplayFormat(platform::VarToStr(v)); });
        return m;
    }();
    return members;
}

// Value, MaxValue and MinValue go through Currency and CurrencyValue, although the field works
// with doubles. Setting MaxValue to 99.99 travels as 999900 and arrives as 99.99 again; a fifth
// decimal would be rounded away. Keep the two helpers paired, since dropping one of them would
// shift amounts by a factor of 10000.
const std::vector<Member>& BCDFieldMembers()
{
    using platform::TBCDField;
    static const std::vector<Member> members = [] {
        std::vector<Member> m = Constructor<TBCDField>();
        Property(
            m, "Value", [](Variant& r, Args& a) { r = Currency(Self<TBCDField>(a).AsFloat()); },
            [](const Variant& v, Args& a) { Self<TBCDField>(a).SetAsFloat(CurrencyValue(v)); });
        Property(
            m, "MaxValue", [](Variant& r, Args& a) { r = Currency(Self<TBCDField>(a).MaxValue()); },
            [](const Variant& v, Args& a) { Self<TBCDField>(a).SetMaxValue(CurrencyValue(v)); });
        Property(
            m, "MinValue", [](Variant& r, Args& a) { r = Currency(Self<TBCDField>(a).MinValue()); },
            [](const Variant& v, Args& a) { Self<TBCDField>(a).SetMinValue(CurrencyValue(v)); });
        Property(
            m, "Currency", [](Variant& r, Args& a) { r = Variant(Self<TBCDField>(a).Currency()); },
            [](const Variant& v, Args& a) { Self<TBCDField>(a).SetCurrency(Bool(v)); });
        return m;
    }();
    return members;
}

// Relative file names land in the template's folder; the user's rights
// are the script's.
const std::vector<Member>& BlobFieldMembers()
{
    static const std::vector<Member> members = [] {
        // Assign, Clear, IsBlob and SetFieldType appear in FieldMembers too, but are registered
        // again here so that they are called on a TBlobField. The stream members need a real
        // stream, as Required is used, while Assign lets nil through. Both file members send the
        // name through ZsScriptFilePath before the field sees it, and a new file member has to do
        // the same.
        std::vector<Member> m = {
            Read("Create", 1, CreateComponent<TBlobField>),
            Read("Assign", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).Assign(CastOrNil<platform::TPersistent>(a.Values[0])); }),
            Read("Clear", 0, [](Variant&, Args& a) { Self<TBlobField>(a).Clear(); }),
            Read("IsBlob", 0, [](Variant& r, Args& a) { r = Variant(Self<TBlobField>(a).IsBlob()); }),
            Read("LoadFromFile", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).LoadFromFile(ZsScriptFilePath(Text(a, 0))); }),
            Read("LoadFromStream", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).LoadFromStream(Required<platform::TStream>(a.Values[0])); }),
            Read("SaveToFile", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).SaveToFile(ZsScriptFilePath(Text(a, 0))); }),
            Read("SaveToStream", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).SaveToStream(Required<platform::TStream>(a.Values[0])); }),
            Read("SetFieldType", 1,
                 [](Variant&, Args& a) { Self<TBlobField>(a).SetFieldType(FieldTypeOf(a.Values[0])); }),
            Read("BlobSize", 0, [](Variant& r, Args& a) { r = Variant(Self<TBlobField>(a).BlobSize()); }),
        };
        Property(
            m, "Modified", [](Variant& r, Args& a) { r = Variant(Self<TBlobField>(a).Modified()); },
            [](const Variant& v, Args& a) { Self<TBlobField>(a).SetModified(Bool(v)); });
        // The content crosses over as an array of bytes. Writing a plain string is therefore
        // refused by ArrayToBytes with the cast error; text has to go through AsString instead.
        Property(
            m, "Value", [](Variant& r, Args& a) { r = BytesToArray(Self<TBlobField>(a).AsBytes()); },
            [](const Variant& v, Args& a) { Self<TBlobField>(a).SetAsBytes(ArrayToBytes(v)); });
        Property(
            m, "Transliterate", [](Variant& r, Args& a) { r = Variant(Self<TBlobField>(a).Transliterate()); },
            [](const Variant& v, Args& a) { Self<TBlobField>(a).SetTransliterate(Bool(v)); });
        // The written number gets the same range check as in SetFieldType, so a value outside the
        // enumeration raises an error before the field is touched.
        Property(
            m, "BlobType", [](Variant& r, Args& a) { r = Variant(int(Self<TBlobField>(a).BlobType())); },
            [](const Variant& v, Args& a) { Self<TBlobField>(a).SetBlobType(FieldTypeOf(v)); });
        return m;
    }();
    return members;
}

// Members of a single index definition. Only Source can be written; name, fields, expression and
// options are fixed by what Create passes in.
const std::vector<Member>& IndexDefMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 4,
             [](Variant& r, Args& a) {
                 // The definition is created inside the given list, which keeps it, so it is
                 // returned through Object and not adopted. AddDef hands back a reference to the
                 // new entry, so there is no need to look it up by position as with field
                 // definitions.
                 r = Object(&Required<TIndexDefs>(a.Values[0])
                                 .AddDef(Text(a, 1), Text(a, 2), platform::TIndexOptions(ZsVariantToSet(a.Values[3]))));
             }),
        Read("Expression", 0, [](Variant& r, Args& a) { r = TextResult(Self<TIndexDef>(a).Expression()); }),
        Read("Fields", 0, [](Variant& r, Args& a) { r = TextResult(Self<TIndexDef>(a).Fields()); }),
        Read("Name", 0, [](Variant& r, Args& a) { r = TextResult(Self<TIndexDef>(a).Name()); }),
        Read("Options", 0, [](Variant& r, Args& a) { r = ZsSetToVariant(Self<TIndexDef>(a).Options()); }),
        Read("Source", 0, [](Variant& r, Args& a) { r = TextResult(Self<TIndexDef>(a).Source()); }),
        Write("Source", [](const Variant& v, Args& a) { Self<TIndexDef>(a).SetSource(platform::VarToStr(v)); }),
    };
    return members;
}

const std::vector<Member>& IndexDefsMembers()
{
    // Shared by two entries of the table: Items and the nameless DGet entry, so indexing the list
    // itself gives the same result as going through Items. The table copies the getter, which is
    // why it may be an ordinary local.
    const Get item = [](Variant& r, Args& a) { r = Object(Self<TIndexDefs>(a).Def(Int(a, 0))); };
    static const std::vector<Member> members = {
        Read("Create", 1,
             [](Variant& r, Args& a) {
                 // The list is allocated for the script, so ownership moves into ZsAdoptObject.
                 // The dataset is required: unlike in CheckConstraintsMembers, the argument is
                 // really used by the new object.
                 r = ZsAdoptObject(std::make_unique<TIndexDefs>(&Required<TDataSet>(a.Values[0])));
             }),
        Read("Add", 3,
             [](Variant&, Args& a) {
                 Self<TIndexDefs>(a).AddDef(Text(a, 0), Text(a, 1), platform::TIndexOptions(ZsVariantToSet(a.Values[2])));
             }),
        Read("Assign", 1, [](Variant&, Args& a) { Self<TIndexDefs>(a).Assign(&Required<TIndexDefs>(a.Values[0])); }),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TIndexDefs>(a).Clear(); }),
        Read("FindIndexForFields", 1,
             [](Variant& r, Args& a) { r = Object(&Self<TIndexDefs>(a).FindIndexForFields(Text(a, 0))); }),
        Read("GetIndexForFields", 2,
             [](Variant& r, Args& a) {
                 // The result is a pointer, so "nothing suitable" can be passed on as nil.
                 // FindIndexForFields above returns a reference and leaves no room for that
                 // answer.
                 r = Object(Self<TIndexDefs>(a).GetIndexForFields(Text(a, 0), Bool(a.Values[1])));
             }),
        Read("IndexOf", 1, [](Variant& r, Args& a) { r = Variant(Self<TIndexDefs>(a).IndexOf(Text(a, 0))); }),
        Read("Update", 0, [](Variant&, Args& a) { Self<TIndexDefs>(a).Update(); }),
        Read("Count", 0, [](Variant& r, Args& a) { r = Variant(Self<TIndexDefs>(a).Count()); }),
        IndexedRead("Items", 1, item),
        {Kind::DGet, "", 1, {0}, 0, item, {}},
        Read("Updated", 0, [](Variant& r, Args& a) { r = Variant(Self<TIndexDefs>(a).Updated()); }),
        Write("Updated", [](const Variant& v, Args& a) { Self<TIndexDefs>(a).SetUpdated(Bool(v)); }),
    };
    return members;
}

// Members of the link between a data source and whatever uses it. A link takes no owner, so Create
// has no arguments and the script's new object is adopted. DataSet can only be read: a script
// points the link elsewhere by writing DataSource, where nil is accepted.
const std::vector<Member>& DataLinkMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 0, [](Variant& r, Args&) { r = ZsAdoptObject(std::make_unique<TDataLink>()); }),
        Read("Edit", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).Edit()); }),
        Read("UpdateRecord", 0, [](Variant&, Args& a) { Self<TDataLink>(a).UpdateRecord(); }),
        Read("Active", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).Active()); }),
        Read("ActiveRecord", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).ActiveRecord()); }),
        Write("ActiveRecord", [](const Variant& v, Args& a) { Self<TDataLink>(a).SetActiveRecord(v.AsInteger()); }),
        Read("BufferCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).BufferCount()); }),
        Write("BufferCount", [](const Variant& v, Args& a) { Self<TDataLink>(a).SetBufferCount(v.AsInteger()); }),
        Read("DataSet", 0, [](Variant& r, Args& a) { r = Object(Self<TDataLink>(a).DataSet()); }),
        Read("DataSource", 0, [](Variant& r, Args& a) { r = Object(Self<TDataLink>(a).DataSource()); }),
        Write("DataSource",
              [](const Variant& v, Args& a) { Self<TDataLink>(a).SetDataSource(CastOrNil<TDataSource>(v)); }),
        Read("DataSourceFixed", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).DataSourceFixed()); }),
        Write("DataSourceFixed", [](const Variant& v, Args& a) { Self<TDataLink>(a).SetDataSourceFixed(Bool(v)); }),
        Read("Editing", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).Editing()); }),
        Read("ReadOnly", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).ReadOnly()); }),
        Write("ReadOnly", [](const Variant& v, Args& a) { Self<TDataLink>(a).SetReadOnly(Bool(v)); }),
        Read("RecordCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataLink>(a).RecordCount()); }),
    };
    return members;
}

// Members of the data source. State is returned as a number so that it compares with the ds
// constants, where 1 is dsBrowse. Edit returns nothing here, while the Edit of a data link answers
// with a Boolean. DataSet accepts nil on writing.
const std::vector<Member>& DataSourceMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TDataSource>),
        Read("Edit", 0, [](Variant&, Args& a) { Self<TDataSource>(a).Edit(); }),
        Read("IsLinkedTo", 1,
             [](Variant& r, Args& a) { r = Variant(Self<TDataSource>(a).IsLinkedTo(CastOrNil<TDataSet>(a.Values[0]))); }),
        Read("State", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TDataSource>(a).State())); }),
        Read("AutoEdit", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSource>(a).AutoEdit()); }),
        Write("AutoEdit", [](const Variant& v, Args& a) { Self<TDataSource>(a).SetAutoEdit(Bool(v)); }),
        Read("DataSet", 0, [](Variant& r, Args& a) { r = Object(Self<TDataSource>(a).DataSet()); }),
        Write("DataSet", [](const Variant& v, Args& a) { Self<TDataSource>(a).SetDataSet(CastOrNil<TDataSet>(v)); }),
        Read("Enabled", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSource>(a).Enabled()); }),
        Write("Enabled", [](const Variant& v, Args& a) { Self<TDataSource>(a).SetEnabled(Bool(v)); }),
    };
    return members;
}

// Members of a single constraint. There is no Create entry in this table; a script obtains a
// constraint from the Add or Items member of the collection.
const std::vector<Member>& CheckConstraintMembers()
{
    static const std::vector<Member> members = {
        Read("Assign", 1,
             [](Variant&, Args& a) {
                 Self<TCheckConstraint>(a).Assign(CastOrNil<platform::TPersistent>(a.Values[0]));
             }),
        Read("GetDisplayName", 0, [](Variant& r, Args& a) { r = TextResult(Self<TCheckConstraint>(a).DisplayName()); }),
        Read("CustomConstraint", 0,
             [](Variant& r, Args& a) { r = TextResult(Self<TCheckConstraint>(a).CustomConstraint()); }),
        Write("CustomConstraint",
              [](const Variant& v, Args& a) { Self<TCheckConstraint>(a).SetCustomConstraint(platform::VarToStr(v)); }),
        Read("ErrorMessage", 0, [](Variant& r, Args& a) { r = TextResult(Self<TCheckConstraint>(a).ErrorMessage()); }),
        Write("ErrorMessage",
              [](const Variant& v, Args& a) { Self<TCheckConstraint>(a).SetErrorMessage(platform::VarToStr(v)); }),
        Read("ImportedConstraint", 0,
             [](Variant& r, Args& a) { r = TextResult(Self<TCheckConstraint>(a).ImportedConstraint()); }),
        Write("ImportedConstraint",
              [](const Variant& v, Args& a) { Self<TCheckConstraint>(a).SetImportedConstraint(platform::VarToStr(v)); }),
        Read("FromDictionary", 0, [](Variant& r, Args& a) { r = Variant(Self<TCheckConstraint>(a).FromDictionary()); }),
        Write("FromDictionary", [](const Variant& v, Args& a) { Self<TCheckConstraint>(a).SetFromDictionary(Bool(v)); }),
    };
    return members;
}

const std::vector<Member>& CheckConstraintsMembers()
{
    static const std::vector<Member> members = {
        // The owner only names whom the list belongs to; scripts free it.
        Read("Create", 1,
             [](Variant& r, Args& a) {
                 // The argument is still converted, as in the other constructors, but the result
                 // is dropped because the new list is made without an owner.
                 CastOrNil<platform::TPersistent>(a.Values[0]);
                 r = ZsAdoptObject(std::make_unique<TCheckConstraints>());
             }),
        Read("Add", 0, [](Variant& r, Args& a) { r = Object(&Self<TCheckConstraints>(a).AddConstraint()); }),
        IndexedRead("Items", 1,
                    [](Variant& r, Args& a) { r = Object(Self<TCheckConstraints>(a).Constraint(Int(a, 0))); }),
        {Kind::ISet, "Items", 1, {1}, 0, {},
         [](const Variant& v, Args& a) {
             // Assigning to an element copies the contents into the constraint already at that
             // index. The list keeps its own object and the source stays separate, so later
             // changes to one do not show in the other. The index must name an existing element,
             // because nothing is added here.
             Self<TCheckConstraints>(a).Constraint(Int(a, 0))->Assign(CastOrNil<TCheckConstraint>(v));
         }},
    };
    return members;
}

// A bookmark as a byte array: read as the platform gives it, written back
// only when it is one of this dataset's as it is now (GotoBookmark refuses
// the rest with "Record not found").
Variant BookmarkOf(const TDataSet& dataSet)
{
    // The bytes are copied into a new array, so a bookmark the script has stored keeps its value
    // while the dataset moves on.
    return BytesToArray(dataSet.GetBookmark());
}

// Members of datasets in general. Most lambdas forward to the method of the same name; the ones
// with more steps check a mode, fill a list supplied by the script or copy definitions. Bookmarks
// work through the Bookmark property, as byte arrays.
const std::vector<Member>& DataSetMembers()
{
    // Reads a field's value by its name, argument 0. It serves both FieldValues and the nameless
    // DGet entry, so a script can index the dataset directly by field name.
    const Get fieldValues = [](Variant& r, Args& a) { r = Self<TDataSet>(a).FieldValues(Text(a, 0)); };
    // The writing side of the same pair, used for FieldValues and for the nameless DSet entry. The
    // field name is still argument 0; the new value arrives separately as v.
    const Set setFieldValues = [](const Variant& v, Args& a) { Self<TDataSet>(a).SetFieldValues(Text(a, 0), v); };
    // Resolves the dataset and leaves the result untouched. It stands in for the bookmark methods
    // that take pointers, so calling them changes nothing in the dataset.
    const Get ignored = [](Variant&, Args& a) { Self<TDataSet>(a); };
    // Capturing by reference is fine because the lambda runs at once, during the first call, while
    // the three getters and setters above still exist. The entries hold copies of them, not
    // references.
    static const std::vector<Member> members = [&] {
        std::vector<Member> m = {
            RefusedRead("TDataSet", "ActiveBuffer", 0),
            Read("Append", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Append(); }),
            Read("AppendRecord", 1, [](Variant&, Args& a) { Self<TDataSet>(a).AppendRecord(ValueList(a, 0)); }),
            // The pointer forms of bookmarks reach nothing here: only
            // GetBookmark's refused value could be given to them.
            Read("BookmarkValid", 1, ignored),
            Read("Cancel", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Cancel(); }),
            Read("CheckBrowseMode", 0, [](Variant&, Args& a) { Self<TDataSet>(a).CheckBrowseMode(); }),
            Read("ClearFields", 0, [](Variant&, Args& a) { Self<TDataSet>(a).ClearFields(); }),
            Read("Close", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Close(); }),
            Read("ControlsDisabled", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).ControlsDisabled()); }),
            Read("CompareBookmarks", 2, ignored),
            Read("CreateBlobStream", 2,
                 [](Variant& r, Args& a) {
                     const int mode = Int(a, 1);
                     // Tested before the cast to the stream mode. bmRead, bmWrite and bmReadWrite
                     // are registered as 0, 1 and 2, so a 3 from a script raises the range error
                     // and no stream is created.
                     if (mode < platform::bmRead || mode > platform::bmReadWrite)
                         throw platform::ERangeError(QStringLiteral("Range check error"));
                     // The stream is made for this call and its ownership passes to ZsAdoptObject.
                     // The field is required, so nil does not get as far as CreateBlobStream.
                     r = ZsAdoptObject(Self<TDataSet>(a).CreateBlobStream(Required<TField>(a.Values[0]),
                                                                          platform::TBlobStreamMode(mode)));
                 }),
            Read("CursorPosChanged", 0, [](Variant&, Args& a) { Self<TDataSet>(a).CursorPosChanged(); }),
            Read("Delete", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Delete(); }),
            Read("DisableControls", 0, [](Variant&, Args& a) { Self<TDataSet>(a).DisableControls(); }),
            Read("Edit", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Edit(); }),
            Read("EnableControls", 0, [](Variant&, Args& a) { Self<TDataSet>(a).EnableControls(); }),
            Read("FieldByName", 1, [](Variant& r, Args& a) { r = Object(&Self<TDataSet>(a).FieldByName(Text(a, 0))); }),
            Read("FindField", 1, [](Variant& r, Args& a) { r = Object(Self<TDataSet>(a).FindField(Text(a, 0))); }),
            Read("FindFirst", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).FindFirst()); }),
            Read("FindLast", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).FindLast()); }),
            Read("FindNext", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).FindNext()); }),
            Read("FindPrior", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).FindPrior()); }),
            Read("First", 0, [](Variant&, Args& a) { Self<TDataSet>(a).First(); }),
            Read("FreeBookmark", 1, ignored),
            RefusedRead("TDataSet", "GetBookmark", 0),
            RefusedRead("TDataSet", "GetCurrentRecord", 1),
            Read("GetFieldList", 2,
                 [](Variant&, Args& a) {
                     // Fields are added to whatever the list already holds; it is not cleared,
                     // unlike the name list in GetFieldNames. Calling this twice with the same
                     // list leaves the fields in it twice. The list receives plain pointers, and
                     // the fields remain the dataset's.
                     platform::TList& list = Required<platform::TList>(a.Values[0]);
                     for (TField* field : Self<TDataSet>(a).GetFieldList(Text(a, 1)))
                         list.Add(field);
                 }),
            Read("GetFieldNames", 1,
                 [](Variant&, Args& a) {
                     // The names are gathered in a local list first. If the dataset raises an
                     // error while supplying them, the script's list has not been touched yet.
                     QStringList names;
                     Self<TDataSet>(a).GetFieldNames(names);
                     platform::TStrings& list = Required<platform::TStrings>(a.Values[0]);
                     // Clearing and refilling happen between BeginUpdate and EndUpdate, so a list
                     // that notifies others can treat them as one change. The two calls must stay
                     // paired, with EndUpdate after the last name.
                     list.BeginUpdate();
                     list.Clear();
                     for (const QString& name : names)
                         list.Add(name);
                     list.EndUpdate();
                 }),
            Read("GotoBookmark", 1, ignored),
            Read("Insert", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Insert(); }),
            Read("InsertRecord", 1, [](Variant&, Args& a) { Self<TDataSet>(a).InsertRecord(ValueList(a, 0)); }),
            Read("IsEmpty", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).IsEmpty()); }),
            Read("IsLinkedTo", 1,
                 [](Variant& r, Args& a) {
                     r = Variant(Self<TDataSet>(a).IsLinkedTo(CastOrNil<TDataSource>(a.Values[0])));
                 }),
            Read("IsSequenced", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).IsSequenced()); }),
            Read("Last", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Last(); }),
            Read("Locate", 3,
                 [](Variant& r, Args& a) {
                     // The key values are passed on as the Variant the script gave, a single value
                     // or an array for several fields. The options arrive as a set and are turned
                     // into bits: with loCaseInsensitive and loPartialKey both present the mask is
                     // 1 + 2 = 3.
                     r = Variant(Self<TDataSet>(a).Locate(Text(a, 0), a.Values[1],
                                                          platform::TLocateOptions(ZsVariantToSet(a.Values[2]))));
                 }),
            Read("Lookup", 3,
                 [](Variant& r, Args& a) { r = Self<TDataSet>(a).Lookup(Text(a, 0), a.Values[1], Text(a, 2)); }),
            Read("MoveBy", 1, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).MoveBy(Int(a, 0))); }),
            Read("Next", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Next(); }),
            Read("Open", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Open(); }),
            Read("Post", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Post(); }),
            Read("Prior", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Prior(); }),
            Read("Refresh", 0, [](Variant&, Args& a) { Self<TDataSet>(a).Refresh(); }),
            Read("Resync", 1,
                 [](Variant&, Args& a) {
                     // The mode argument is read as a set and then dropped, since the platform's
                     // Resync takes none. Different modes from a script therefore lead to the same
                     // call.
                     ZsVariantToSet(a.Values[0]);
                     Self<TDataSet>(a).Resync();
                 }),
            Read("SetFields", 1, [](Variant&, Args& a) { Self<TDataSet>(a).SetFields(ValueList(a, 0)); }),
            RefusedRead("TDataSet", "Translate", 3),
            Read("UpdateCursorPos", 0, [](Variant&, Args& a) { Self<TDataSet>(a).UpdateCursorPos(); }),
            Read("UpdateRecord", 0, [](Variant&, Args& a) { Self<TDataSet>(a).UpdateRecord(); }),
            Read("BOF", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Bof()); }),
            Read("Bookmark", 0, [](Variant& r, Args& a) { r = BookmarkOf(Self<TDataSet>(a)); }),
            Write("Bookmark", [](const Variant& v, Args& a) { Self<TDataSet>(a).GotoBookmark(ArrayToBytes(v)); }),
            Read("CanModify", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).CanModify()); }),
            Read("DataSource", 0, [](Variant& r, Args& a) { r = Object(Self<TDataSet>(a).MasterSource()); }),
            Read("DefaultFields", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).DefaultFields()); }),
            // Datasets here have no design-time designer.
            Read("Designer", 0,
                 [](Variant& r, Args& a) {
                     // Called for the sake of resolving the dataset, as with the other members,
                     // even though the answer is nil whatever the dataset is.
                     Self<TDataSet>(a);
                     r = Object(nullptr);
                 }),
            Read("EOF", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Eof()); }),
            Read("FieldCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).FieldCount()); }),
            Read("FieldDefs", 0, [](Variant& r, Args& a) { r = Object(Self<TDataSet>(a).FieldDefList()); }),
            Write("FieldDefs",
                  [](const Variant& v, Args& a) {
                      // Writing copies the definitions into the dataset's own list and does not
                      // swap the list object, so references to FieldDefs held elsewhere remain
                      // good. Writing nil changes nothing: it does not clear the existing
                      // definitions.
                      if (const TFieldDefs* defs = CastOrNil<TFieldDefs>(v))
                          Self<TDataSet>(a).FieldDefList()->AssignDefs(*defs);
                  }),
            IndexedRead("Fields", 1, [](Variant& r, Args& a) { r = Object(&Self<TDataSet>(a).Fields(Int(a, 0))); }),
            IndexedRead("FieldValues", 1, fieldValues),
            {Kind::ISet, "FieldValues", 1, {1}, 0, {}, setFieldValues},
            {Kind::DGet, "", 1, {0}, 0, fieldValues, {}},
            {Kind::DSet, "", 1, {1}, 0, {}, setFieldValues},
            Read("Found", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Found()); }),
            Read("Modified", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Modified()); }),
            Read("RecordCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).RecordCount()); }),
            Read("RecNo", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).RecNo()); }),
            Write("RecNo", [](const Variant& v, Args& a) { Self<TDataSet>(a).SetRecNo(v.AsInteger()); }),
            RefusedRead("TDataSet", "RecordSize", 0),
            Read("State", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TDataSet>(a).State())); }),
            Read("Filter", 0, [](Variant& r, Args& a) { r = TextResult(Self<TDataSet>(a).Filter()); }),
            Write("Filter", [](const Variant& v, Args& a) { Self<TDataSet>(a).SetFilter(platform::VarToStr(v)); }),
            Read("Filtered", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Filtered()); }),
            Write("Filtered", [](const Variant& v, Args& a) { Self<TDataSet>(a).SetFiltered(Bool(v)); }),
            Read("FilterOptions", 0, [](Variant& r, Args& a) { r = ZsSetToVariant(Self<TDataSet>(a).FilterOptions()); }),
            Write("FilterOptions",
                  [](const Variant& v, Args& a) {
                      // Two options exist, registered as positions 0 and 1, so their bits are 1
                      // and 2 and the mask 3 keeps just those. A set worth 7 is cut to 3, and one
                      // worth 4 becomes empty instead of reaching the dataset as an unknown
                      // option. A third option would need a wider mask.
                      Self<TDataSet>(a).SetFilterOptions(platform::TFilterOptions(ZsVariantToSet(v) & 3));
                  }),
            Read("Active", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).Active()); }),
            Write("Active", [](const Variant& v, Args& a) { Self<TDataSet>(a).SetActive(Bool(v)); }),
            Read("AutoCalcFields", 0, [](Variant& r, Args& a) { r = Variant(Self<TDataSet>(a).AutoCalcFields()); }),
            Write("AutoCalcFields", [](const Variant& v, Args& a) { Self<TDataSet>(a).SetAutoCalcFields(Bool(v)); }),
        };
        return m;
    }();
    return members;
}

// These numbers must agree with the platform's state enumeration, because State is returned as a
// bare integer and scripts compare it with these names.
const Constant kDataSetStates[] = {
    {"dsInactive", 0}, {"dsBrowse", 1},     {"dsEdit", 2},   {"dsInsert", 3},     {"dsSetKey", 4},
    {"dsCalcFields", 5}, {"dsFilter", 6}, {"dsNewValue", 7}, {"dsOldValue", 8}, {"dsCurValue", 9},
};
// Positions of an enumeration, numbered without gaps from 0 to 10. Changing the order of the rows
// does no harm, but changing a number changes what a script compares against.
const Constant kDataEvents[] = {
    {"deFieldChange", 0},     {"deRecordChange", 1}, {"deDataSetChange", 2},   {"deDataSetScroll", 3},
    {"deLayoutChange", 4},    {"deUpdateRecord", 5}, {"deUpdateState", 6},     {"deCheckBrowseMode", 7},
    {"dePropertyChange", 8},  {"deFieldListChange", 9}, {"deFocusControl", 10},
};
const Constant kUpdateStatuses[] = {{"usUnmodified", 0}, {"usModified", 1}, {"usInserted", 2}, {"usDeleted", 3}};
// Used in both directions: DataType returns such a number, and FieldTypeOf casts one back to the
// platform's enumeration. A number that differed from the platform's would make a script create or
// recognise the wrong type of field.
const Constant kFieldTypes[] = {
    {"ftUnknown", 0},     {"ftString", 1},      {"ftSmallint", 2},      {"ftInteger", 3},   {"ftWord", 4},
    {"ftBoolean", 5},     {"ftFloat", 6},       {"ftCurrency", 7},      {"ftBCD", 8},       {"ftDate", 9},
    {"ftTime", 10},       {"ftDateTime", 11},   {"ftBytes", 12},        {"ftVarBytes", 13}, {"ftAutoInc", 14},
    {"ftBlob", 15},       {"ftMemo", 16},       {"ftGraphic", 17},      {"ftFmtMemo", 18},  {"ftParadoxOle", 19},
    {"ftDBaseOle", 20},   {"ftTypedBinary", 21}, {"ftCursor", 22},
};
// The first and last entries correspond to the limits tested by the FieldKind setter, so a kind
// added here needs that check widened too.
const Constant kFieldKinds[] = {{"fkData", 0}, {"fkCalculated", 1}, {"fkLookup", 2}, {"fkInternalCalc", 3}};
// Positions within a set, not ready-made masks. A set of ixUnique and ixCaseInsensitive has the
// bits 2 and 8, which makes 10; adding the constants themselves would give 4, which is a different
// option.
const Constant kIndexOptions[] = {
    {"ixPrimary", 0}, {"ixUnique", 1}, {"ixDescending", 2}, {"ixCaseInsensitive", 3}, {"ixExpression", 4},
};
// Several small enumerations in one table, told apart by their prefix, and so the numbers start
// again at 0 for each. The bm values are range-checked in CreateBlobStream, the da values are what
// DataSetErrorEvent returns, and the lo and fo values are positions within a set.
const Constant kCursorConstants[] = {
    {"bfCurrent", 0}, {"bfBOF", 1},   {"bfEOF", 2}, {"bfInserted", 3}, {"gmCurrent", 0}, {"gmNext", 1},
    {"gmPrior", 2},   {"grOK", 0},    {"grBOF", 1}, {"grEOF", 2},      {"grError", 3},   {"rmExact", 0},
    {"rmCenter", 1},  {"daFail", 0},  {"daAbort", 1}, {"daRetry", 2},  {"ukModify", 0},  {"ukInsert", 1},
    {"ukDelete", 2},  {"bmRead", 0},  {"bmWrite", 1}, {"bmReadWrite", 2}, {"loCaseInsensitive", 0},
    {"loPartialKey", 1}, {"foCaseInsensitive", 0}, {"foNoPartialCompare", 1},
};

// Registers a class under its own ClassName(), then its members against the same class info. Using
// one class info for both calls is what ties the members to the class.
void AddClass(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const std::vector<Member>& members)
{
    a.AddClass(kUnit, c, c.ClassName());
    RegisterAll(a, c, members);
}

} // namespace

// Forwards the arguments unchanged, whatever their number, which lets four event types share it.
// What the script leaves in its parameters ends up in a local and is dropped, so this handler does
// not suit an event whose parameters must come back to the caller.
Variant TZsInterpreterDbEvent::NotifyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, args);
    return Variant();
}

// Lets a script supply the text shown for a field. Three arguments are expected, and at() raises
// an error if one is missing. Of the three, only the text is copied back.
Variant TZsInterpreterDbEvent::FieldGetTextEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    // The text is turned into a string before the call, so the script's parameter starts out as
    // text even if the platform passed some other kind of value.
    event.CallScriptFunction(&after, {args.at(0), TextResult(platform::VarToStr(args.at(1))), args.at(2)});
    // Must follow the call, since after.Values then holds the parameters as the script left them.
    // Writing into args is how the new text gets back to the caller; the return value stays empty.
    args[1] = TextResult(platform::VarToStr(after.Values[1]));
    return Variant();
}

// Passes a database error to the script as an exception object and brings back the action the
// script chose. The error arrives in argument 1 as an array, with the exception's class name at
// index 0 and its message at index 1.
Variant TZsInterpreterDbEvent::DataSetErrorEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    const Variant& e = args.at(1);
    // The exception object lives on the stack and exists just for this call. The script receives a
    // reference to it, so that reference must not be used after the handler has returned.
    TZsExceptionObject error(ZsExceptionClassInfo(platform::VarToStr(platform::VarArrayGet(e, {0}))),
                             platform::VarToStr(platform::VarArrayGet(e, {1})));
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), ZsObjectToVariant(&error), args.at(2)});
    // The action goes back as an integer. A script that sets its parameter to daRetry leaves 2
    // here; one that does not touch it returns the value the platform passed in.
    args[2] = Variant(after.Values[2].AsInteger());
    return Variant();
}

// Asks the script whether a record is accepted. If argument 1 comes in as True and the script sets
// it to False, args[1] is False afterwards and that is what the caller reads.
Variant TZsInterpreterDbEvent::FilterRecordEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1)});
    // Bool reduces whatever the script assigned to a plain Boolean before it replaces the caller's
    // value.
    args[1] = Variant(Bool(after.Values[1]));
    return Variant();
}

// Registers the unit with one adapter. A new field class has to be added in two places: an
// AddClass call for scripts, and the RegisterClasses list at the end if streamed forms are to
// create it by name. That list leaves out TField, TDataSet, TDataLink and the definition classes,
// which are registered for scripts only.
void ZsRegisterDbAdapter(TZsInterpreterAdapter& a)
{
    using namespace platform;
    AddConstants(a, kUnit, kDataSetStates);
    AddConstants(a, kUnit, kDataEvents);
    AddConstants(a, kUnit, kUpdateStatuses);
    // Calls the adapter directly rather than the AddClass helper, because this class info is
    // looked up by name and there is no member table to go with it.
    a.AddClass(kUnit, ZsExceptionClassInfo(QStringLiteral("EDatabaseError")), QStringLiteral("EDatabaseError"));
    AddConstants(a, kUnit, kFieldTypes);
    AddClass(a, TFieldDefItem::StaticClassInfo(), FieldDefMembers());
    AddClass(a, TFieldDefs::StaticClassInfo(), FieldDefsMembers());
    AddConstants(a, kUnit, kFieldKinds);
    // The general field class comes before the specific ones, and the same order holds within the
    // groups below, such as TFloatField ahead of TCurrencyField. Keep it when inserting a class.
    AddClass(a, TField::StaticClassInfo(), FieldMembers());
    AddClass(a, TStringField::StaticClassInfo(), StringFieldMembers());
    AddClass(a, TNumericField::StaticClassInfo(), NumericFieldMembers());
    AddClass(a, TIntegerField::StaticClassInfo(), IntegerFieldMembers());
    // These three contribute only a constructor. Value and the limits are not repeated for them;
    // they stand in the integer field's table just above.
    AddClass(a, TSmallintField::StaticClassInfo(), Constructor<TSmallintField>());
    AddClass(a, TWordField::StaticClassInfo(), Constructor<TWordField>());
    AddClass(a, TAutoIncField::StaticClassInfo(), Constructor<TAutoIncField>());
    AddClass(a, TFloatField::StaticClassInfo(), FloatFieldMembers());
    AddClass(a, TCurrencyField::StaticClassInfo(), Constructor<TCurrencyField>());
    AddClass(a, TBooleanField::StaticClassInfo(), BooleanFieldMembers());
    AddClass(a, TDateTimeField::StaticClassInfo(), DateTimeFieldMembers());
    AddClass(a, TDateField::StaticClassInfo(), Constructor<TDateField>());
    AddClass(a, TTimeField::StaticClassInfo(), Constructor<TTimeField>());
    AddClass(a, TBinaryField::StaticClassInfo(), Constructor<TBinaryField>());
    AddClass(a, TBytesField::StaticClassInfo(), Constructor<TBytesField>());
    AddClass(a, TVarBytesField::StaticClassInfo(), Constructor<TVarBytesField>());
    AddClass(a, TBCDField::StaticClassInfo(), BCDFieldMembers());
    AddClass(a, TBlobField::StaticClassInfo(), BlobFieldMembers());
    AddClass(a, TMemoField::StaticClassInfo(), Constructor<TMemoField>());
    AddClass(a, TGraphicField::StaticClassInfo(), Constructor<TGraphicField>());
    AddConstants(a, kUnit, kIndexOptions);
    AddClass(a, TIndexDef::StaticClassInfo(), IndexDefMembers());
    AddClass(a, TIndexDefs::StaticClassInfo(), IndexDefsMembers());
    AddClass(a, TDataLink::StaticClassInfo(), DataLinkMembers());
    AddClass(a, TDataSource::StaticClassInfo(), DataSourceMembers());
    AddClass(a, TCheckConstraint::StaticClassInfo(), CheckConstraintMembers());
    AddClass(a, TCheckConstraints::StaticClassInfo(), CheckConstraintsMembers());
    AddConstants(a, kUnit, kCursorConstants);
    AddClass(a, TDataSet::StaticClassInfo(), DataSetMembers());
    // One event class serves all the handlers below; which method runs is settled by the code
    // passed along with each type name.
    const TZsEventClass events = ZsEventClassOf<TZsInterpreterDbEvent>();
    // The lambda refers to the adapter and the event class by reference, which holds because it is
    // used only inside this function.
    const auto handler = [&](const char* name, TZsEventCode code) {
        a.AddHandler(kUnit, QString::fromLatin1(name), events, code);
    };
    // Type names whose arguments need no copying back are bound to NotifyEvent. The other three
    // have methods of their own because a value the script changes must return to the caller.
    // Binding a name to the wrong method would lose that value or read arguments that are not
    // there.
    handler("TFieldNotifyEvent", &TZsInterpreterDbEvent::NotifyEvent);
    handler("TFieldGetTextEvent", &TZsInterpreterDbEvent::FieldGetTextEvent);
    handler("TFieldSetTextEvent", &TZsInterpreterDbEvent::NotifyEvent);
    handler("TDataChangeEvent", &TZsInterpreterDbEvent::NotifyEvent);
    handler("TDataSetNotifyEvent", &TZsInterpreterDbEvent::NotifyEvent);
    handler("TDataSetErrorEvent", &TZsInterpreterDbEvent::DataSetErrorEvent);
    handler("TFilterRecordEvent", &TZsInterpreterDbEvent::FilterRecordEvent);
    // Streamed forms and data modules make these by name.
    RegisterClasses({&TStringField::StaticClassInfo(), &TNumericField::StaticClassInfo(),
                     &TIntegerField::StaticClassInfo(), &TSmallintField::StaticClassInfo(),
                     &TWordField::StaticClassInfo(), &TAutoIncField::StaticClassInfo(),
                     &TFloatField::StaticClassInfo(), &TCurrencyField::StaticClassInfo(),
                     &TBooleanField::StaticClassInfo(), &TDateTimeField::StaticClassInfo(),
                     &TDateField::StaticClassInfo(), &TTimeField::StaticClassInfo(),
                     &TBinaryField::StaticClassInfo(), &TBytesField::StaticClassInfo(),
                     &TVarBytesField::StaticClassInfo(), &TBCDField::StaticClassInfo(),
                     &TBlobField::StaticClassInfo(), &TMemoField::StaticClassInfo(),
                     &TGraphicField::StaticClassInfo(), &TDataSource::StaticClassInfo(),
                     &TCheckConstraint::StaticClassInfo(), &TCheckConstraints::StaticClassInfo()});
}

} // namespace zivurozuzidev
