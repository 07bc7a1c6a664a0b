#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <new>
#include <vector>

// The dynamic value of both script engines and of every expression.
//
// A Variant is a type code plus a payload: integers, floats, currency,
// dates and Booleans inline; strings as an implicitly shared QString; arrays
// and custom values behind a shared pointer. Copies are cheap. Arrays are
// values: a copy shares the elements until one side writes (VarArrayPut,
// VarArrayRedim), which then copies them. Custom values share their payload.
//
// Conversions (AsInteger, AsDouble, …, AsType; rows: the value's kind):
//
// | from \ to  | integer kinds        | Double, Single | Currency        | Date            | Boolean                | String (VarToStr)   |
// |------------|----------------------|----------------|-----------------|-----------------|------------------------|---------------------|
// | Empty      | 0                    | 0              | 0               | 0               | False                  | ""                  |
// | Null       | cast error           | cast error     | cast error      | cast error      | cast error             | cast error ("")     |
// | integers   | range-checked        | exact          | x 10,000        | days            | <> 0                   | decimal             |
// | Double     | ties to even, range  | same           | ties to even    | days            | <> 0                   | FloatToStr          |
// | Currency   | ties to even         | / 10,000       | same            | days            | <> 0                   | CurrToStr           |
// | Date       | ties to even, range  | days           | ties to even    | same            | <> 0                   | DateTimeToStr       |
// | Boolean    | True -1, False 0     | -1 / 0         | -1 / 0          | -1 / 0          | same                   | "True" / "False"    |
// | String     | integer text ("$" hex), else float text rounded | float text | currency text, else float text | date text, else float text | "true"/"false" any case, else number <> 0 | same |
// | object     | handle number        | handle number  | handle number   | cast error      | handle <> 0            | handle in decimal   |
// | array      | cast error           | cast error     | cast error      | cast error      | cast error             | cast error          |
// | custom     | the type's CastTo    | CastTo         | CastTo          | CastTo          | CastTo                 | the type's Text     |
//
// "cast error" is EVariantTypeCastError "Could not convert variant of type
// (From) into type (To)"; "range" failures are EVariantOverflowError
// "Overflow while converting variant of type (From) into type (To)". VarToStr
// alone turns Null into "" (the column's value in brackets). An object handle
// reports varInteger: scripts treat objects as integers.
//
// Binary operators (VarOp and the C++ operators). Before the table applies:
// a custom value on either side hands the operation to its type (the left
// side's type first); an array on either side is EVariantInvalidOpError
// "Invalid variant operation"; Null on either side gives Null; Empty counts as
// the Integer 0, except that Empty + String is the concatenation with "".
// A String meeting a non-string is converted to the other side's kind,
// integers counting as Double, so '1' + 2 is 3 and 'a' + 2 is a cast error
// into (Double); facing a Boolean it becomes a Boolean. Booleans in
// arithmetic are the integers -1 and 0.
//
// Result kind of + - * (rows: one side, columns: the other):
//
// | kinds     | integers           | Double  | Currency | Date        | String                      |
// |-----------|--------------------|---------|----------|-------------|-----------------------------|
// | integers  | Integer, or Int64  | Double  | Currency | Date        | Double                      |
// | Double    | Double             | Double  | Double   | Date        | Double                      |
// | Currency  | Currency           | Double  | Currency | Date        | Currency                    |
// | Date      | Date               | Date    | Date     | Date; - Double | Date                     |
// | String    | Double             | Double  | Currency | Date        | + concatenates, else Double |
//
// "integers" includes Boolean and object handles (a String facing a Boolean
// therefore gives Integer). Integer results stay Integer while both sides are
// 32-bit-or-smaller kinds and the result fits, else Int64; an Int64 overflow
// raises EVariantOverflowError "Arithmetic overflow". Date * x is Double. A
// concatenation is varString only when both sides are varString, else
// varUString.
//
// | operator         | operands become          | result                                                   |
// |------------------|--------------------------|----------------------------------------------------------|
// | /                | Double                   | Double; x / 0 EZeroDivide, 0 / 0 EInvalidOp              |
// | div, mod         | integers (floats rounded)| Integer or Int64; by 0 EDivByZero "Division by zero"     |
// | shl, shr         | integers                 | Integer (count mod 32) or Int64 (count mod 64); shr fills with 0 |
// | and, or, xor     | both Boolean: logical    | Boolean; otherwise integers, bitwise                     |
// | not              | Boolean: logical         | Boolean; otherwise the integer's complement              |
// | unary -          | same kind                | same kind (Boolean gives Integer, String Double)         |
//
// Comparisons (VarCompareValue, ==, !=, <, <=, >, >=) use the same
// conversions: String with String is case-sensitive ordinal; a String with a
// number is compared as a number; Empty equals 0 and ""; Booleans order False
// before True; numbers and dates compare by value. Null equals Null and is
// less than every other value, so Null = x is False and Null <> x is True.
// A NaN compares as vrNotEqual.
namespace platform {

class TObject;

using TVarType = quint16;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varString = 0x0100;
constexpr TVarType varAny = 0x0101;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

enum class TVarOp {
    opAdd,
    opSubtract,
    opMultiply,
    opDivide,
    opIntDivide,
    opModulus,
    opShiftLeft,
    opShiftRight,
    opAnd,
    opOr,
    opXor,
    opNegate,
    opNot,
};

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// Payload of a custom value: whatever the custom type needs to keep alive.
class TCustomVariantData {
public:
    virtual ~TCustomVariantData();
};

class TCustomVariantType;
struct TVarArrayData;

class Variant {
public:
    Variant() = default;
    Variant(bool value) : value_(value), code_(varBoolean) {}
    Variant(int value) : value_(qint64(value)), code_(varInteger) {}
    Variant(qint64 value) : value_(value), code_(varInt64) {}
    Variant(double value) : value_(value), code_(varDouble) {}
    Variant(const QString& value) : value_(value), code_(varUString) {}
    Variant(QString&& value) : value_(std::move(value)), code_(varUString) {}
    Variant(const char* utf8);
    // Any other pointer would silently become a Boolean.
    Variant(const void*) = delete;

    static Variant Null()
    {
        Variant v;
        v.code_ = varNull;
        return v;
    }
    static Variant FromSmallint(qint16 value);
    static Variant FromShortInt(qint8 value);
    static Variant FromByte(quint8 value);
    static Variant FromWord(quint16 value);
    static Variant FromLongWord(quint32 value);
    static Variant FromUInt64(quint64 value);
    static Variant FromSingle(float value);
    static Variant FromCurrency(qint64 scaled);
    static Variant FromDateTime(double days);
    // code is varString, varOleStr or varUString.
    static Variant FromString(QString value, TVarType code);
    static Variant FromObject(const TObject* object);
    static Variant FromObjectHandle(quint64 handle);
    static Variant FromCustom(const TCustomVariantType& type, qint64 word,
                              std::shared_ptr<TCustomVariantData> data = {});

    // Object handles report varInteger.
    TVarType VarType() const { return code_ == kObjectCode ? varInteger : code_; }
    bool IsEmpty() const { return code_ == varEmpty; }
    bool IsNull() const { return code_ == varNull; }
    bool IsArray() const { return (code_ & varArray) != 0; }
    bool IsString() const { return code_ == varString || code_ == varOleStr || code_ == varUString; }
    bool IsObject() const { return code_ == kObjectCode; }
    bool IsCustom() const { return value_.IsCustom(); }

    int AsInteger() const;
    qint64 AsInt64() const;
    double AsDouble() const;
    qint64 AsCurrency() const;
    double AsDateTime() const;
    bool AsBoolean() const;
    // Null raises here; VarToStr gives "" for it.
    QString AsString() const;
    // The handle of an object value or the number of an integer value.
    quint64 AsObjectHandle() const;
    Variant AsType(TVarType code) const;
    // The concatenation this + tail of two strings, made in place, so that a
    // text built piece by piece grows in amortised constant time. False, and
    // nothing changed, unless both values are strings.
    bool AppendString(const Variant& tail);

    // Custom values: their type, inline word and shared payload.
    const TCustomVariantType* CustomType() const;
    qint64 CustomWord() const;
    const std::shared_ptr<TCustomVariantData>& CustomData() const;

private:
    friend struct VariantAccess;

    // Object handles report varInteger; this internal code tells them apart.
    static constexpr TVarType kObjectCode = 0x0FFE;

    struct CustomSlot {
        const TCustomVariantType* type = nullptr;
        qint64 word = 0;
        std::shared_ptr<TCustomVariantData> data;
    };

    // The payload, a tagged union. Copying, moving and destroying a number
    // are plain stores, which every operator and variable access does.
    class Payload {
    public:
        enum class Kind : quint8 { None, Int, Double, Bool, String, Array, Custom };

        Payload() noexcept : i_(0) {}
        explicit Payload(qint64 v) noexcept : i_(v), kind_(Kind::Int) {}
        explicit Payload(double v) noexcept : d_(v), kind_(Kind::Double) {}
        explicit Payload(bool v) noexcept : b_(v), kind_(Kind::Bool) {}
        explicit Payload(const QString& v) : s_(v), kind_(Kind::String) {}
        explicit Payload(QString&& v) noexcept : s_(std::move(v)), kind_(Kind::String) {}
        explicit Payload(std::shared_ptr<TVarArrayData> v) noexcept : a_(std::move(v)), kind_(Kind::Array) {}
        explicit Payload(CustomSlot v) noexcept : c_(std::move(v)), kind_(Kind::Custom) {}
        Payload(const Payload& other) : i_(0) { CopyFrom(other); }
        Payload(Payload&& other) noexcept : i_(0) { MoveFrom(other); }
        Payload& operator=(const Payload& other)
        {
            if (this != &other) {
                if (kind_ <= Kind::Bool && other.kind_ <= Kind::Bool) {
                    CopyTrivial(other);
                } else {
                    // What this held lives on until the copy is made: other
                    // may be part of it (an element of this array).
                    const Payload old(std::move(*this));
                    CopyFrom(other);
                }
            }
            return *this;
        }
        Payload& operator=(Payload&& other) noexcept
        {
            if (this != &other) {
                Reset();
                MoveFrom(other);
            }
            return *this;
        }
        ~Payload() { Reset(); }

        qint64 Int() const { return i_; }
        double Dbl() const { return d_; }
        bool Bool() const { return b_; }
        const QString& Str() const { return s_; }
        QString& Str() { return s_; }
        std::shared_ptr<TVarArrayData>& Arr() { return a_; }
        const std::shared_ptr<TVarArrayData>& Arr() const { return a_; }
        bool IsCustom() const { return kind_ == Kind::Custom; }
        const CustomSlot* CustomIf() const { return kind_ == Kind::Custom ? &c_ : nullptr; }

    private:
        void CopyTrivial(const Payload& other) noexcept
        {
            switch (other.kind_) {
            case Kind::Double: d_ = other.d_; break;
            case Kind::Bool: b_ = other.b_; break;
            default: i_ = other.i_; break;
            }
            kind_ = other.kind_;
        }
        // Into an empty payload.
        void CopyFrom(const Payload& other)
        {
            switch (other.kind_) {
            case Kind::String: new (&s_) QString(other.s_); break;
            case Kind::Array: new (&a_) std::shared_ptr<TVarArrayData>(other.a_); break;
            case Kind::Custom: new (&c_) CustomSlot(other.c_); break;
            default: CopyTrivial(other); return;
            }
            kind_ = other.kind_;
        }
        // Into an empty payload; other is left empty.
        void MoveFrom(Payload& other) noexcept
        {
            switch (other.kind_) {
            case Kind::String: new (&s_) QString(std::move(other.s_)); break;
            case Kind::Array: new (&a_) std::shared_ptr<TVarArrayData>(std::move(other.a_)); break;
            case Kind::Custom: new (&c_) CustomSlot(std::move(other.c_)); break;
            default: CopyTrivial(other); return;
            }
            kind_ = other.kind_;
            other.Reset();
        }
        void Reset() noexcept
        {
            switch (kind_) {
            case Kind::String: s_.~QString(); break;
            case Kind::Array: a_.~shared_ptr(); break;
            case Kind::Custom: c_.~CustomSlot(); break;
            default: break;
            }
            kind_ = Kind::None;
            i_ = 0;
        }

        union {
            qint64 i_;
            double d_;
            bool b_;
            QString s_;
            std::shared_ptr<TVarArrayData> a_;
            CustomSlot c_;
        };
        Kind kind_ = Kind::None;
    };

    // The type code sits in the room the payload leaves after its kind, so
    // a Variant is five words, not six.
    [[no_unique_address]] Payload value_;
    TVarType code_ = varEmpty;
};

// A custom kind of value, registered once at run time. Its operations are
// asked for whenever one of its values meets a conversion or an operator;
// the defaults refuse with the platform's errors.
class TCustomVariantType {
public:
    explicit TCustomVariantType(QString name);
    virtual ~TCustomVariantType();
    TCustomVariantType(const TCustomVariantType&) = delete;
    TCustomVariantType& operator=(const TCustomVariantType&) = delete;

    // Assigned by RegisterCustomVariantType.
    TVarType VarType() const { return code_; }
    // The name error messages use.
    const QString& Name() const { return name_; }

    // A value of this type into another type.
    virtual Variant CastTo(const Variant& source, TVarType target) const;
    // Any other value into this type.
    virtual Variant CastFrom(const Variant& source) const;
    // Either operand (or both) is of this type.
    virtual Variant BinaryOp(const Variant& left, const Variant& right, TVarOp op) const;
    virtual Variant UnaryOp(const Variant& operand, TVarOp op) const;
    virtual TVariantRelationship Compare(const Variant& left, const Variant& right) const;
    // The value's text; by default CastTo(varUString).
    virtual QString Text(const Variant& value) const;

private:
    friend TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> type);

    QString name_;
    TVarType code_ = 0;
};

// Takes the type and returns its new code.
TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> type);
// Frees a registered type, for a module's shut-down; its code is never given
// out again, so FindCustomVariantType answers nullptr for it. No value of
// the type may outlive it.
void UnregisterCustomVariantType(TVarType code);
const TCustomVariantType* FindCustomVariantType(TVarType code);

TVarType VarType(const Variant& value);
bool VarIsEmpty(const Variant& value);
bool VarIsNull(const Variant& value);
bool VarIsArray(const Variant& value);
bool VarIsStr(const Variant& value);
// Integer kinds, Single, Double and Currency.
bool VarIsNumeric(const Variant& value);
QString VarToStr(const Variant& value);
Variant VarAsType(const Variant& value, TVarType code);
// "Integer", "UnicodeString", "Array of Variant", a custom type's name …
QString VarTypeAsText(TVarType code);

Variant VarOp(const Variant& left, const Variant& right, TVarOp op);
Variant VarNeg(const Variant& value);
Variant VarNot(const Variant& value);
TVariantRelationship VarCompareValue(const Variant& left, const Variant& right);

Variant operator+(const Variant& left, const Variant& right);
Variant operator-(const Variant& left, const Variant& right);
Variant operator*(const Variant& left, const Variant& right);
Variant operator/(const Variant& left, const Variant& right);
Variant operator%(const Variant& left, const Variant& right); // mod
Variant operator<<(const Variant& left, const Variant& right);
Variant operator>>(const Variant& left, const Variant& right);
Variant operator&(const Variant& left, const Variant& right);
Variant operator|(const Variant& left, const Variant& right);
Variant operator^(const Variant& left, const Variant& right);
Variant operator-(const Variant& value);
Variant operator~(const Variant& value); // not
Variant VarIntDiv(const Variant& left, const Variant& right);
bool operator==(const Variant& left, const Variant& right);
bool operator!=(const Variant& left, const Variant& right);
bool operator<(const Variant& left, const Variant& right);
bool operator<=(const Variant& left, const Variant& right);
bool operator>(const Variant& left, const Variant& right);
bool operator>=(const Variant& left, const Variant& right);

// Arrays. Bounds come in (low, high) pairs, one pair per dimension; a
// dimension may be empty (high = low - 1). Elements of varVariant start
// Empty, typed elements start as their type's zero and convert on VarArrayPut.
Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType);
// One dimension from 0, varVariant elements.
Variant VarArrayOf(const std::vector<Variant>& values);
// 0 for a value that is no array.
int VarArrayDimCount(const Variant& value);
// Dimensions count from 1.
int VarArrayLowBound(const Variant& value, int dim);
int VarArrayHighBound(const Variant& value, int dim);
// New high bound of the last dimension; the elements that remain keep their values.
void VarArrayRedim(Variant& value, int highBound);
Variant VarArrayGet(const Variant& value, const std::vector<int>& indices);
void VarArrayPut(Variant& value, const Variant& element, const std::vector<int>& indices);

// Strings that scripts and expressions build stay below MaxScriptStringChars:
// a longer one raises EOutOfMemory "Out of memory", which scripts can catch,
// before any memory is taken for it.
void CheckStringLength(qint64 length);

} // namespace platform
