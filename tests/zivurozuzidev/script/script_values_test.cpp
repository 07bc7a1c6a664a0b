/*
 * Checks the values scripts work with directly, without running a script: conversion to declared
 * types, objects held by handle, sets, records, arrays and the first values of declared variables.
 * Records and arrays sit behind a Variant, so two Variants can share one of them; several tests
 * compare addresses to tell sharing from copying. PointType supplies a small record layout, and
 * Field and SetField reach a record's data through its holder. Failures come in two kinds with a
 * helper for each: ExpectScriptError for the interpreter's coded errors and ExpectRaises for
 * platform exceptions with their text.
 */
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_arrays.h"
#include "zivurozuzidev/script/script_records.h"
#include "zivurozuzidev/script/script_values.h"

#include "expect_raises.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zivurozuzidev;
using platform::TVarType;
using platform::Variant;
using testsupport::ExpectRaises;

namespace {

// Runs call and expects the script error code.
void ExpectScriptError(const std::function<void()>& call, qint32 code)
{
    // Just the interpreter's own error class is caught. An exception of another class leaves the
    // helper and fails the running test, so a platform error cannot pass for a script error.
    try {
        call();
        // Reached when the call returns normally. It notes a failure without stopping, so the
        // remaining checks of the test still run.
        ADD_FAILURE() << "expected script error " << code << ", nothing raised";
    } catch (const EZsInterpreterError& e) {
        // The message is printed on a mismatch, as the number alone says little about which check
        // refused the call.
        EXPECT_EQ(e.ErrCode(), code) << e.Message().toStdString();
    }
}

// Each call builds a new description, shared by the records made from it; records from two calls
// have equal layouts but not the same description.
TZsRecordRef PointType()
{
    auto rec = std::make_shared<TZsInterpreterRecord>(QString(), QStringLiteral("TPoint"));
    // Two integers of 4 bytes, at offsets 0 and 4, fill these 8 bytes. Adding a field means
    // raising the size along with it.
    rec->RecordSize = 8;
    rec->Fields = {ZsRecField(QStringLiteral("X"), 0, platform::varInteger),
                   ZsRecField(QStringLiteral("Y"), 4, platform::varInteger)};
    return rec;
}

// The value must hold a record, as its holder is dereferenced at once. An unknown field notes a
// failure and gives an Empty Variant, so the caller's comparison goes on with that.
Variant Field(const Variant& record, const char* name)
{
    Variant v;
    EXPECT_TRUE(ZsRecordGetField(*ZsRecordHolder(record), QLatin1String(name), v)) << name;
    return v;
}

// The Variant can be const because the write goes to the record behind it. Every Variant that
// shares the holder sees the change, which the copy tests rely on.
void SetField(const Variant& record, const char* name, const Variant& value)
{
    EXPECT_TRUE(ZsRecordSetField(*ZsRecordHolder(record), QLatin1String(name), value)) << name;
}

// Ten type codes are tried from Empty and from Null, through both conversion functions, which
// makes 40 conversions with the same expectations.
TEST(ZsValues, DefaultsOfEachTypeFromEmptyAndNull)
{
    // The type asked for and the type received differ in places: the floating-point kinds and
    // dates start as a Currency 0, and both string kinds start as an empty varUString.
    const struct {
        TVarType code;
        TVarType type;
        Variant value;
    } cases[] = {
        // Integers are 0 of their own kind, so a fresh integer passes the
        // integer checks of for loops and case labels.
        {platform::varSmallint, platform::varSmallint, Variant(0)},
        {platform::varInteger, platform::varInteger, Variant(0)},
        {platform::varByte, platform::varByte, Variant(0)},
        {platform::varSingle, platform::varCurrency, Variant(0)},
        {platform::varDouble, platform::varCurrency, Variant(0)},
        {platform::varCurrency, platform::varCurrency, Variant(0)},
        {platform::varDate, platform::varCurrency, Variant(0)},
        {platform::varOleStr, platform::varUString, Variant("")},
        {platform::varString, platform::varUString, Variant("")},
        {platform::varBoolean, platform::varBoolean, Variant(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (const Variant& from : {Variant(), Variant::Null()}) {
            // Both functions must agree here; for a Boolean turned into an integer they do not, as
            // the next test shows.
            for (const Variant& v : {ZsVarAsType(from, c.code), ZsVariantToType(from, c.code)}) {
                // The type needs a check of its own, because == compares across types: the
                // Currency 0 has to equal Variant(0) in the line after it.
                EXPECT_EQ(v.VarType(), c.type);
                EXPECT_TRUE(v == c.value);
            }
        }
    }
    // Other codes take the platform's conversion, which refuses Null.
    EXPECT_EQ(ZsVarAsType(Variant(), platform::varShortInt).VarType(), platform::varShortInt);
    // The same code accepts Empty and refuses Null, unlike the codes of the table, where both give
    // the default.
    EXPECT_THROW(ZsVarAsType(Variant::Null(), platform::varShortInt), platform::EVariantTypeCastError);
    // Asking for a Variant turns Empty into Null, whereas code 0 below changes neither of them.
    EXPECT_TRUE(ZsVarAsType(Variant(), platform::varVariant).IsNull());
    EXPECT_TRUE(ZsVarAsType(Variant(), 0).IsEmpty());
    EXPECT_TRUE(ZsVarAsType(Variant::Null(), 0).IsNull());
    // Empty becomes a value of the object kind, and Null reads back as a nil object.
    EXPECT_EQ(ZsVarAsType(Variant(), ZsObjectVarType()).VarType(), ZsObjectVarType());
    EXPECT_EQ(ZsVariantToObject(ZsVarAsType(Variant::Null(), ZsObjectVarType())), nullptr);
}

// Covers values that already hold something, where the conversion has to keep the content and not
// give a default.
TEST(ZsValues, ConversionsToADeclaredType)
{
    // A Boolean made an integer is 1 by ZsVariantToType, -1 by the platform rule.
    EXPECT_TRUE(ZsVariantToType(Variant(true), platform::varInteger) == Variant(1));
    EXPECT_TRUE(ZsVarAsType(Variant(true), platform::varInteger) == Variant(-1));
    EXPECT_TRUE(ZsVarAsType(Variant("12"), platform::varInteger) == Variant(12));
    // A converted value is a varString, while the default for the same code in the test before is
    // a varUString.
    EXPECT_EQ(ZsVarAsType(Variant(5), platform::varString).VarType(), platform::varString);
    // Code 0 asks for no type in particular, so the integer stays an integer.
    EXPECT_EQ(ZsVarAsType(Variant(5), 0).VarType(), platform::varInteger);
    ExpectRaises<platform::EVariantTypeCastError>(
        [] { ZsVarAsType(Variant("abc"), platform::varInteger); },
        QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
    // A script array stays the array whatever the target type.
    const Variant a = ZsArrayCreate(1, {0}, {2}, nullptr, platform::varInteger);
    // The addresses are compared, so this fails for an equal copy as well as for a converted
    // value.
    EXPECT_EQ(ZsVariantToArray(ZsVarAsType(a, platform::varInteger)), ZsVariantToArray(a));
}

// Names are matched in any letter case, and several names share a code: "dword" gives the code of
// Integer and "word" that of SmallInt.
TEST(ZsValues, TypeNames)
{
    // 0 is the answer for Variant, but also for Single, Currency, a record type and the empty
    // name, so a caller cannot take it as proof that the name was Variant.
    const struct {
        const char* name;
        TVarType code;
    } cases[] = {
        {"Integer", 3},  {"LONGINT", 3},   {"dword", 3},      {"SmallInt", 2},  {"word", 2},
        {"Byte", 17},    {"Boolean", 11},  {"bool", 11},      {"LongBool", 11}, {"wordbool", 11},
        {"Double", 5},   {"TDateTime", 7}, {"String", 256},   {"ansistring", 256}, {"ShortString", 256},
        {"pchar", 256},  {"Char", 256},    {"Variant", 0},    {"Single", 0},    {"Currency", 0},
        {"TPoint", 0},   {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZsTypeNameToVarType(QLatin1String(c.name)), c.code) << c.name;
    EXPECT_EQ(ZsTypeNameToVarType(QStringLiteral("tobject")), ZsObjectVarType());
}

// A set is a mask of 32 bits, and the input decides how it is read: array elements name bits,
// while an integer is the mask.
TEST(ZsValues, SetMasks)
{
    // Elements 0 and 2 give 1 + 4 = 5. Element 33 counts as 33 - 32 = 1 and sets bit value 2;
    // element 31 sets the top bit, which makes the qint32 negative, hence the unsigned literal
    // with a cast.
    const struct {
        const char* name;
        Variant value;
        qint32 mask;
    } cases[] = {
        {"an array of ordinals sets their bits", platform::VarArrayOf({Variant(0), Variant(2)}), 5},
        {"elements count modulo 32", platform::VarArrayOf({Variant(33), Variant(31)}), qint32(0x80000002u)},
        {"an empty array", platform::VarArrayOf({}), 0},
        {"an integer is the mask itself", Variant(6), 6},
        {"a set value", ZsSetToVariant(0x11), 0x11},
        {"Empty", Variant(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZsVariantToSet(c.value), c.mask) << c.name;
    // Script arrays follow the same rule as platform arrays: elements 1 and 4 give 2 + 16 = 18, or
    // 0x12.
    Variant ordinals = ZsArrayCreate(1, {0}, {1}, nullptr, platform::varInteger);
    ZsArraySetElement(*ZsVariantToArray(ordinals), {0}, Variant(1));
    ZsArraySetElement(*ZsVariantToArray(ordinals), {1}, Variant(4));
    EXPECT_EQ(ZsVariantToSet(ordinals), 0x12);
    // Converting to the set kind takes the same rule.
    EXPECT_EQ(Variant(9).AsType(ZsSetVarType()).CustomWord(), 9);
    EXPECT_EQ(ZsSetToVariant(3).AsInteger(), 3);
}

// An object value is looked up by its handle on every use, so a value that outlives its object
// raises an exception instead of giving a dangling pointer.
TEST(ZsValues, ObjectValuesGoThroughCheckedHandles)
{
    // Held by a pointer so that the test can destroy the object halfway while the Variant v lives
    // on.
    auto object = std::make_unique<platform::TObject>();
    const Variant v = ZsObjectToVariant(object.get());
    EXPECT_TRUE(ZsIsObject(v));
    EXPECT_EQ(ZsVariantToObject(v), object.get());
    // The platform's own object values and handle numbers are taken too.
    EXPECT_EQ(ZsVariantToObject(Variant::FromObject(object.get())), object.get());
    // A plain integer is taken as a handle number, which is why any text is refused below but a
    // number is looked up.
    EXPECT_EQ(ZsVariantToObject(Variant(qint64(object->Handle()))), object.get());
    EXPECT_TRUE(ZsIsObject(ZsScriptValue(Variant::FromObject(object.get()))));
    // nil in every spelling.
    for (const Variant& nil : {ZsObjectToVariant(nullptr), ZsPointerToVariant(0), Variant(), Variant::Null()})
        EXPECT_EQ(ZsVariantToObject(nil), nullptr);

    // Read while the object still exists, since the expected message needs the number after it is
    // gone.
    const quint64 handle = object->Handle();
    object.reset();
    // The same v gave the object before the reset; what changed is that its handle no longer names
    // a live one.
    ExpectRaises<platform::EAccessViolation>(
        [&] { ZsVariantToObject(v); },
        QStringLiteral("Access violation: object value %1 names no live object").arg(handle));
    // A handle not backed by an object fails in the same way as that of a destroyed one. The 1 is
    // widened before the shift, as 40 places exceed an int.
    ExpectRaises<platform::EAccessViolation>(
        [] { ZsVariantToObject(ZsHandleToVariant(quint64(1) << 40)); },
        QStringLiteral("Access violation: object value %1 names no live object").arg(quint64(1) << 40));
    // A value of the wrong kind is a cast error, not an access violation: no handle was there to
    // look up.
    ExpectRaises<platform::EInvalidCast>([] { ZsVariantToObject(Variant("x")); },
                                         QStringLiteral("Invalid class typecast"));
}

// Equality goes by the object, class or mask a value stands for, and nil is equal to nil across
// the object and pointer kinds.
TEST(ZsValues, ObjectsClassesSetsAndPointersCompareByWhatTheyStandFor)
{
    // Two objects of one class: they must differ as objects, yet give equal class values.
    platform::TObject a;
    platform::TObject b;
    EXPECT_TRUE(ZsObjectToVariant(&a) == ZsObjectToVariant(&a));
    EXPECT_TRUE(ZsObjectToVariant(&a) != ZsObjectToVariant(&b));
    EXPECT_TRUE(ZsObjectToVariant(nullptr) == ZsPointerToVariant(0));
    EXPECT_TRUE(ZsObjectToVariant(&a) != ZsPointerToVariant(0));
    EXPECT_TRUE(ZsClassToVariant(&a.ClassInfo()) == ZsClassToVariant(&b.ClassInfo()));
    EXPECT_TRUE(ZsSetToVariant(5) == ZsSetToVariant(5));
    EXPECT_TRUE(ZsSetToVariant(5) != ZsSetToVariant(4));
    EXPECT_EQ(ZsVariantToClass(ZsClassToVariant(&a.ClassInfo())), &a.ClassInfo());
    // A value that is no class gives nullptr without raising, unlike ZsVariantToObject, which
    // raises for a text.
    EXPECT_EQ(ZsVariantToClass(Variant(1)), nullptr);
    EXPECT_EQ(ZsVariantToPointer(ZsPointerToVariant(77)), 77);
    // Records and arrays are no numbers.
    ExpectRaises<platform::EVariantTypeCastError>(
        [] { ZsClassToVariant(nullptr).AsInteger(); },
        QStringLiteral("Could not convert variant of type (Class) into type (Integer)"));
}

// Writes one value into a field of each type and checks that it comes back in the field's type,
// whatever type was written.
TEST(ZsValues, RecordFieldsKeepTheirTypes)
{
    auto rec = std::make_shared<TZsInterpreterRecord>(QString(), QStringLiteral("TAll"));
    // Large enough for the last field, which starts at offset 61. The offsets rise in the order of
    // the list, so no two fields start at the same place.
    rec->RecordSize = 64;
    rec->Fields = {
        ZsRecField(QStringLiteral("S"), 0, platform::varSmallint),
        ZsRecField(QStringLiteral("I"), 4, platform::varInteger),
        ZsRecField(QStringLiteral("F"), 8, platform::varSingle),
        ZsRecField(QStringLiteral("D"), 16, platform::varDouble),
        ZsRecField(QStringLiteral("C"), 24, platform::varCurrency),
        ZsRecField(QStringLiteral("T"), 32, platform::varDate),
        ZsRecField(QStringLiteral("W"), 40, platform::varOleStr),
        ZsRecField(QStringLiteral("B"), 44, platform::varBoolean),
        ZsRecField(QStringLiteral("Y"), 48, platform::varByte),
        ZsRecField(QStringLiteral("O"), 52, ZsObjectVarType()),
        ZsRecField(QStringLiteral("V"), 60, 0),
        ZsRecField(QStringLiteral("A"), 61, platform::varString),
    };
    // Declared before the record that refers to it, so it is destroyed later and its handle stays
    // valid for the whole test.
    platform::TObject object;
    const struct {
        const char* field;
        Variant written;
        TVarType type;
        Variant read;
        Variant fresh;
    } cases[] = {
        {"S", Variant(-5), platform::varSmallint, Variant(-5), Variant(0)},
        {"I", Variant("42"), platform::varInteger, Variant(42), Variant(0)},
        {"F", Variant(1.5), platform::varSingle, Variant(1.5), Variant(0)},
        {"D", Variant(2.25), platform::varDouble, Variant(2.25), Variant(0)},
        {"C", Variant(3.5), platform::varCurrency, Variant(3.5), Variant(0)},
        {"T", Variant::FromDateTime(45000.5), platform::varDate, Variant(45000.5), Variant(0)},
        {"W", Variant(123), platform::varOleStr, Variant("123"), Variant("")},
        {"B", Variant(true), platform::varBoolean, Variant(true), Variant(false)},
        {"Y", Variant(200), platform::varByte, Variant(200), Variant(0)},
        {"O", ZsObjectToVariant(&object), ZsObjectVarType(), ZsObjectToVariant(&object), ZsObjectToVariant(nullptr)},
        {"V", Variant("v"), platform::varUString, Variant("v"), Variant::Null()},
        {"A", Variant(7), platform::varString, Variant("7"), Variant("")},
    };
    // One record serves all rows. A field's fresh value is read after the rows before it have
    // written theirs, so a write that spilled into a later field would show up there.
    const Variant r = ZsNewRecord(rec);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const Variant fresh = Field(r, c.field);
        // The V field starts as Null, which is asked for directly; the others are compared by
        // value.
        EXPECT_TRUE(c.fresh.IsNull() ? fresh.IsNull() : fresh == c.fresh);
        SetField(r, c.field, c.written);
        const Variant v = Field(r, c.field);
        EXPECT_EQ(v.VarType(), c.type);
        EXPECT_TRUE(v == c.read);
    }
    // Called directly, since Field would note the missing name as a failure. Here the false return
    // is the expected answer, and nothing is raised.
    Variant none;
    EXPECT_FALSE(ZsRecordGetField(*ZsRecordHolder(r), QStringLiteral("Missing"), none));
    // A field reads the same under any letter case.
    EXPECT_TRUE(Field(r, "i") == Variant(42));
}

// Three ways to pass a value on: ZsVarAssign copies a record's fields, ZsVarCopy shares the
// record, and ZsVarAssign of an array leaves the target as it is.
TEST(ZsValues, RecordsCopyOnAssignmentArraysAreNeverReplaced)
{
    const TZsRecordRef point = PointType();
    Variant a = ZsNewRecord(point);
    Variant b = ZsNewRecord(point);
    SetField(a, "X", Variant(1));
    // Remembered to show that the assignment fills b's own record and does not swap in another, so
    // whoever shares b's holder sees the new fields too.
    const TZsInterpreterRecHolder* target = ZsRecordHolder(b);
    ZsVarAssign(b, a);
    EXPECT_EQ(ZsRecordHolder(b), target);
    EXPECT_TRUE(Field(b, "X") == Variant(1));
    // Writing to b after the assignment must not reach a, whose X stays 1.
    SetField(b, "X", Variant(5));
    EXPECT_TRUE(Field(a, "X") == Variant(1));

    // A target that holds no record gets a copy of its own.
    Variant empty;
    // Without a record to fill, one is made; its address differs from a's, and a's Y is still 0
    // after the write to the copy.
    ZsVarAssign(empty, a);
    EXPECT_NE(ZsRecordHolder(empty), ZsRecordHolder(a));
    SetField(empty, "Y", Variant(9));
    EXPECT_TRUE(Field(a, "Y") == Variant(0));

    // A copy of the value itself shares the record.
    Variant shared;
    // From here shared and a are the same record, so 3 written through one is read through the
    // other.
    ZsVarCopy(shared, a);
    SetField(shared, "Y", Variant(3));
    EXPECT_TRUE(Field(a, "Y") == Variant(3));

    // x has three elements and y one, so the length tells afterwards whose array y holds.
    Variant x = ZsArrayCreate(1, {0}, {2}, nullptr, platform::varInteger);
    Variant y = ZsArrayCreate(1, {0}, {0}, nullptr, platform::varInteger);
    const TZsInterpreterArrayRec* yArray = ZsVariantToArray(y);
    ZsVarAssign(y, x);
    EXPECT_EQ(ZsVariantToArray(y), yArray);
    EXPECT_EQ(ZsArrayLength(y), 1);
    Variant z;
    // An Empty target does not take the array either and stays Empty, in contrast to the record
    // case above.
    ZsVarAssign(z, x);
    EXPECT_TRUE(z.IsEmpty());
}

TEST(ZsValues, ARecordOutlivesTheVariableThatMadeIt)
{
    // A script stores its record variable in a host object's property,
    // then the variable goes at the end of the function.
    Variant property;
    {
        Variant variable = ZsNewRecord(PointType());
        SetField(variable, "X", Variant(11));
        ZsVarCopy(property, variable);
        // Empties this Variant alone. The record stays, because property still shares its holder.
        ZsVarFree(variable);
        EXPECT_TRUE(variable.IsEmpty());
    }
    EXPECT_TRUE(Field(property, "X") == Variant(11));
    // The record can still be written as well as read after its first variable is gone.
    SetField(property, "Y", Variant(12));
    EXPECT_TRUE(Field(property, "Y") == Variant(12));
}

// Covers the hooks of a record type and the access of host code to the raw data by offset.
TEST(ZsValues, RecordRoutinesAndHostData)
{
    // Counts the runs of DestroyFunc, which holds a reference to it; declared first so that it
    // outlives the type and its records.
    int destroyed = 0;
    auto rec = std::make_shared<TZsInterpreterRecord>(QString(), QStringLiteral("TRect"));
    rec->RecordSize = 16;
    rec->Fields = {ZsRecField(QStringLiteral("Left"), 0, platform::varInteger),
                   ZsRecField(QStringLiteral("Right"), 8, platform::varInteger)};
    // Runs when a record is made, on data that already has its full size: it presets the 4 bytes
    // at offset 8, so Right starts at 100 and not at 0.
    rec->CreateFunc = [](TZsRecordData& d) { d.Set<qint32>(8, 100); };
    rec->DestroyFunc = [&destroyed](TZsRecordData&) { ++destroyed; };
    {
        const Variant r = ZsNewRecord(rec);
        EXPECT_TRUE(Field(r, "Right") == Variant(100));
        // Host code reads the data at the layout's offsets.
        EXPECT_EQ(ZsVariantToRecord(r).Get<qint32>(8), 100);
        EXPECT_EQ(ZsRecHolderData(r).Size(), 16);
        const Variant copy = r;
        // r and copy are both alive here, so the hook must not have run yet.
        EXPECT_EQ(destroyed, 0);
    }
    // Two Variants went but one record was destroyed: they shared it, and the hook runs when the
    // last of them lets go.
    EXPECT_EQ(destroyed, 1);
    // Code 109 answers a value that is no record, be it a number or a nil object.
    ExpectScriptError([] { ZsVariantToRecord(Variant(1)); }, 109);
    ExpectScriptError([] { ZsRecHolderData(ZsObjectToVariant(nullptr)); }, 109);
    // Eight bytes from offset 4 would end at 12, beyond the 8 bytes of data, and the access is
    // checked before it reads.
    ExpectRaises<platform::EAccessViolation>([] { TZsRecordData(8).Get<double>(4); },
                                             QStringLiteral("Access violation: 8 bytes at offset 4 of a record of 8 bytes"));
    // A record made by the host carries its type's name until a registry
    // gives it the description.
    const Variant host = ZsRecordToVariant(QStringLiteral("TPoint"), TZsRecordData(8));
    EXPECT_EQ(ZsRecordHolder(host)->RecordType(), QStringLiteral("TPoint"));
    // The name alone is known at this point, so fields cannot be found through the description
    // yet.
    EXPECT_EQ(ZsRecordHolder(host)->ZsInterpreterRecord(), nullptr);
    // Without a type name the description could not be looked up later, so an empty one is
    // refused.
    ExpectScriptError([] { ZsRecordToVariant(QString(), TZsRecordData(4)); }, 2);
}

// An element's place is (i - 1) + 3 * j for the bounds 1..3 and 0..1: {3, 0} gives 2, and {2, 1}
// gives 1 + 3 = 4.
TEST(ZsValues, ArraysIndexTheFirstDimensionFastest)
{
    Variant v = ZsArrayCreate(2, {1, 0}, {3, 1}, nullptr, platform::varInteger);
    // Refers to the array that v holds, so v has to stay as it is while a and the lambdas below
    // are in use.
    TZsInterpreterArrayRec& a = *ZsVariantToArray(v);
    EXPECT_EQ(a.Size, 6);
    EXPECT_EQ(ZsArrayElementIndex(a, {1, 0}), 0);
    EXPECT_EQ(ZsArrayElementIndex(a, {3, 0}), 2);
    EXPECT_EQ(ZsArrayElementIndex(a, {2, 1}), 4);
    EXPECT_EQ(ZsArrayGetElement(a, {2, 1}).VarType(), platform::varInteger);
    // The text is converted to the array's element type on the way in and reads back as the number
    // 7.
    ZsArraySetElement(a, {2, 1}, Variant("7"));
    EXPECT_TRUE(ZsArrayGetElement(a, {2, 1}) == Variant(7));
    // Copies of the value share the elements.
    const Variant copy = v;
    EXPECT_TRUE(ZsArrayGetElement(*ZsVariantToArray(copy), {2, 1}) == Variant(7));

    // An index outside its bounds, too many and too few indexes have separate codes, while 175
    // covers both reversed bounds and a size that is too large, here 100000 * 100000 elements.
    const struct {
        const char* name;
        std::function<void()> call;
        qint32 code;
    } cases[] = {
        {"index below", [&] { ZsArrayElementIndex(a, {0, 0}); }, 171},
        {"index above", [&] { ZsArrayElementIndex(a, {1, 2}); }, 171},
        {"too many", [&] { ZsArrayElementIndex(a, {1, 0, 0}); }, 172},
        {"not enough", [&] { ZsArrayElementIndex(a, {1}); }, 173},
        {"no dimension", [] { ZsArrayCreate(0, {}, {}, nullptr, 3); }, 174},
        {"eleven dimensions",
         [] { ZsArrayCreate(11, std::vector<qint32>(11, 0), std::vector<qint32>(11, 0), nullptr, 3); }, 174},
        {"upper below lower", [] { ZsArrayCreate(1, {5}, {2}, nullptr, 3); }, 175},
        {"too many elements", [] { ZsArrayCreate(2, {0, 0}, {99999, 99999}, nullptr, 3); }, 175},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectScriptError(c.call, c.code);
    }
}

// An array with one dimension can change its length; the bounds 0..-1 stand for an empty one,
// although 5..2 was refused in the test before.
TEST(ZsValues, OpenArraysGrowAndShrink)
{
    // Passed as the data type while the element code is 0, so elements are Variants that start as
    // integers but may later hold other types, as the texts below show.
    const TZsDataTypeRef integer = std::make_shared<TZsInterpreterSimpleDataType>(platform::varInteger);
    Variant v = ZsArrayCreate(1, {0}, {-1}, integer, 0);
    EXPECT_EQ(ZsArrayLength(v), 0);
    ZsArraySetLength(v, 3);
    EXPECT_EQ(ZsArrayLow(v), 0);
    EXPECT_EQ(ZsArrayHigh(v), 2);
    // New Variant elements take their data type's first value.
    EXPECT_EQ(ZsArrayGetElement(*ZsVariantToArray(v), {2}).VarType(), platform::varInteger);
    // Fills the elements with "a", "b" and "c".
    for (int i = 0; i < 3; ++i)
        ZsArraySetElement(*ZsVariantToArray(v), {i}, Variant(QString(QChar(u'a' + i))));
    // Inserting at 1 gives a, x, b, c; deleting index 3 then removes the c.
    ZsArrayInsert(v, 1, Variant("x"));
    ZsArrayDelete(v, 3);
    QStringList items;
    for (const Variant& e : ZsVariantToArray(v)->Items)
        items << e.AsString();
    EXPECT_EQ(items, QStringList({"a", "x", "b"}));
    // With three elements left the last index is 2, so 3 is already outside.
    ExpectScriptError([&] { ZsArrayDelete(v, 3); }, 171);
    ExpectScriptError([&] { ZsArrayInsert(v, -1, Variant(1)); }, 171);
    ExpectScriptError([&] { ZsArraySetLength(v, -1); }, 175);
    // The highest index is asked for again each time, as it falls from 2 to 1 to 0 while the array
    // shrinks.
    for (int i = 0; i < 3; ++i)
        ZsArrayDelete(v, ZsArrayHigh(v));
    EXPECT_EQ(ZsArrayLength(v), 0);
    EXPECT_EQ(ZsArrayHigh(v), -1);

    // More than one dimension is refused with a plain platform exception that has a text but no
    // script error code, hence the other helper.
    const Variant grid = ZsArrayCreate(2, {0, 0}, {1, 1}, nullptr, 0);
    ExpectRaises<platform::Exception>([&] { ZsArraySetLength(grid, 4); },
                                      QStringLiteral("Sorry. Dynamic arrays support is made for one-dimensional arrays only"));
    ExpectRaises<platform::Exception>([&] { ZsArrayLength(grid); },
                                      QStringLiteral("Sorry, for one-dimensional arrays only"));
    ExpectScriptError([] { ZsArrayLength(Variant(1)); }, 176);
}

TEST(ZsValues, ElementsOfEachKind)
{
    // The lower bound is 1, so the indexes below are 1 and 2 and not 0 and 1.
    const Variant strings = ZsArrayCreate(1, {1}, {2}, nullptr, platform::varString);
    TZsInterpreterArrayRec& s = *ZsVariantToArray(strings);
    EXPECT_TRUE(ZsArrayGetElement(s, {1}) == Variant(""));
    ZsArraySetElement(s, {2}, Variant(5));
    EXPECT_TRUE(ZsArrayGetElement(s, {2}) == Variant("5"));

    // Elements of a record type are records of their own.
    const TZsDataTypeRef point = std::make_shared<TZsInterpreterRecordDataType>(PointType());
    const Variant records = ZsArrayCreate(1, {0}, {1}, point, 0);
    const TZsInterpreterArrayRec& r = *ZsVariantToArray(records);
    // The element returned is a temporary Variant, but it shares the record inside the array, so
    // the write lasts.
    SetField(ZsArrayGetElement(r, {0}), "X", Variant(4));
    EXPECT_TRUE(Field(ZsArrayGetElement(r, {0}), "X") == Variant(4));
    // Both elements come from one description, yet the write to the first must not show in the
    // second.
    EXPECT_TRUE(Field(ZsArrayGetElement(r, {1}), "X") == Variant(0));

    const Variant booleans = ZsArrayCreate(1, {0}, {0}, nullptr, platform::varBoolean);
    EXPECT_TRUE(ZsArrayGetElement(*ZsVariantToArray(booleans), {0}) == Variant(false));
}

TEST(ZsValues, DataTypesGiveDeclaredVariablesTheirFirstValue)
{
    // Starts with a value and is used again for each type, so every Init has to replace what it
    // finds and not just fill an Empty variable.
    Variant v(5);
    TZsInterpreterSimpleDataType(platform::varInteger).Init(v);
    EXPECT_EQ(v.VarType(), platform::varInteger);
    TZsInterpreterSimpleDataType(0).Init(v);
    EXPECT_TRUE(v.IsEmpty());
    // A declared object variable starts Empty, whereas converting Empty to the object type gives a
    // value of the object kind.
    TZsInterpreterSimpleDataType(ZsObjectVarType()).Init(v);
    EXPECT_TRUE(v.IsEmpty());
    TZsInterpreterRecordDataType(PointType()).Init(v);
    EXPECT_TRUE(ZsIsRecord(v));
    // The bounds are 1..2 and 0..3, so there are 2 * 4 = 8 elements.
    const TZsInterpreterArrayDataType arrays({1, 0}, {2, 3}, platform::varDouble, nullptr);
    arrays.Init(v);
    // The type is that of an array, not the varDouble of its elements.
    EXPECT_EQ(arrays.GetTyp(), ZsArrayVarType());
    EXPECT_EQ(ZsVariantToArray(v)->Size, 8);
    EXPECT_EQ(ZsArrayGetElement(*ZsVariantToArray(v), {2, 3}).VarType(), platform::varDouble);
}

// Each element gets a tag by its type; Null and Currency have none of their own here and are
// passed on as Variants.
TEST(ZsValues, OpenArrayItemsAreTaggedByKind)
{
    const Variant list = platform::VarArrayOf({Variant(1), Variant(2.5), Variant(true), Variant("s"), Variant::Null(),
                                               Variant::FromCurrency(10000)});
    const std::vector<TZsOpenArrayItem> items = ZsVariantToOpenArray(list);
    // Stops the test on a wrong count, since the loop below uses the same index in kinds, which
    // has six entries.
    ASSERT_EQ(items.size(), 6u);
    const TZsOpenArrayKind kinds[] = {TZsOpenArrayKind::vtInteger, TZsOpenArrayKind::vtExtended,
                                      TZsOpenArrayKind::vtBoolean, TZsOpenArrayKind::vtString,
                                      TZsOpenArrayKind::vtVariant, TZsOpenArrayKind::vtVariant};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].VType, kinds[i]) << i;
    // Elements nobody has written still have the declared type, so a fresh varDouble is tagged as
    // a floating-point number.
    const Variant script = ZsArrayCreate(1, {0}, {1}, nullptr, platform::varDouble);
    EXPECT_EQ(ZsVariantToOpenArray(script)[1].VType, TZsOpenArrayKind::vtExtended);
    // A value that is no array gives an empty list and raises nothing.
    EXPECT_TRUE(ZsVariantToOpenArray(Variant(1)).empty());
}

} // namespace
