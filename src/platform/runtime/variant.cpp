/*
 * Implements a dynamically typed value: conversions between kinds, arithmetic, comparison, arrays
 * and a registry of custom kinds. A value pairs a type code with a payload, and several codes
 * share one payload form, so the code has to be looked at before the payload is read. Binary
 * operators meet in VarOp, which tries fast paths, then custom types, arrays and Null, and after
 * that sorts the operands into a few Kinds that choose date, double, currency or integer
 * arithmetic. Conversions widen to a 128-bit integer or a double first and check the range before
 * narrowing. Array elements sit in a shared block that is copied before a write when another value
 * holds it too. A custom type has to be registered before values of it can be made, because
 * registration assigns its code.
 */
#include "platform/runtime/variant.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <mutex>

namespace platform {

// The block behind an array value: one bound per dimension, and as many items as the product of
// the counts. Counts 2 and 3 with low bounds 1 and 0 give six items, stored as [1,0], [2,0],
// [1,1], [2,1] and so on.
struct TVarArrayData {
    struct Bound {
        int low;
        // A count rather than a high bound, so an empty dimension is simply 0. The high bound is
        // low + count - 1, which is -1 for low 0 and count 0.
        int count;
    };
    std::vector<Bound> bounds;
    TVarType elementType = varVariant;
    // The first index varies fastest, so resizing the last dimension keeps
    // every element where it is.
    std::vector<Variant> items;
};

// Gives the free functions below direct use of a value's code and payload. The readers do not
// check the code themselves, so the caller must know the payload form first: integers, Currency
// and object handles use Int, while Single, Double and Date use Dbl.
struct VariantAccess {
    static const TVarType kObjectCode = Variant::kObjectCode;
    static TVarType Code(const Variant& v) { return v.code_; }
    static qint64 Int(const Variant& v) { return v.value_.Int(); }
    static double Dbl(const Variant& v) { return v.value_.Dbl(); }
    static bool Bool(const Variant& v) { return v.value_.Bool(); }
    static const QString& Str(const Variant& v) { return v.value_.Str(); }
    static const TVarArrayData& Array(const Variant& v) { return *v.value_.Arr(); }
    // The array for writing; copies the elements first when another Variant shares them.
    static TVarArrayData& MutableArray(Variant& v)
    {
        // Taken by reference so that replacing p changes this value alone; the other holders keep
        // the old block.
        auto& p = v.value_.Arr();
        if (p.use_count() > 1)
            p = std::make_shared<TVarArrayData>(*p);
        return *p;
    }
    // Code and payload are set with no check that they agree, so the code must be one whose values
    // live in the 64-bit integer slot. Unsigned values arrive as their bit pattern: 2^64 - 1 is
    // stored as -1.
    static Variant Make(TVarType code, qint64 value)
    {
        Variant v;
        v.code_ = code;
        v.value_ = Variant::Payload(value);
        return v;
    }
    static Variant MakeDouble(TVarType code, double value)
    {
        Variant v;
        v.code_ = code;
        v.value_ = Variant::Payload(value);
        return v;
    }
    static Variant MakeArray(std::shared_ptr<TVarArrayData> data)
    {
        Variant v;
        // The element type is repeated in the code, and the two must stay equal. It has to be read
        // here, before data is moved away on the next line.
        v.code_ = varArray | data->elementType;
        v.value_ = Variant::Payload(std::move(data));
        return v;
    }
};

namespace {

using A = VariantAccess;
// Wide enough for every integer kind, Int64 and UInt64 alike, and for the
// product of two of them.
using Wide = __int128;

// Currency is held as a whole number of ten-thousandths: 12.5 is stored as 125000.
constexpr qint64 kCurrencyScale = 10000;
// Registered types get codes from here up to kLastCustomCode, both included, which leaves room for
// 3823 of them.
constexpr TVarType kFirstCustomCode = 0x010F;
constexpr TVarType kLastCustomCode = 0x0FFD;

// Currency uses the integer payload too but is left out, because its number is scaled. Object
// handles count as integers, so they can take part in arithmetic.
bool IsIntegerCode(TVarType code)
{
    switch (code) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case A::kObjectCode: return true;
    default: return false;
    }
}

// Date belongs here because it is held as a double counting days.
bool IsFloatCode(TVarType code)
{
    return code == varSingle || code == varDouble || code == varDate;
}

QString BaseTypeName(TVarType code)
{
    switch (code) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varUInt64: return QStringLiteral("UInt64");
    case varString: return QStringLiteral("String");
    case varAny: return QStringLiteral("Any");
    case varUString: return QStringLiteral("UnicodeString");
    // Object handles go by the name Integer, so messages do not tell them apart from a real
    // Integer.
    case A::kObjectCode: return QStringLiteral("Integer");
    default:
        if (const TCustomVariantType* type = FindCustomVariantType(code))
            return type->Name();
        // A code with no known name prints as a dollar sign and at least four upper-case hex
        // digits: 300 gives $012C.
        return QStringLiteral("$") + QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
}

// The noreturn mark on this and the next helpers lets a function that returns a value end in one
// of them without a return statement after it.
[[noreturn]] void CastError(const Variant& from, TVarType to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from.VarType()), VarTypeAsText(to)));
}

[[noreturn]] void ConvertOverflow(const Variant& from, TVarType to)
{
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from.VarType()), VarTypeAsText(to)));
}

[[noreturn]] void ArithmeticOverflow()
{
    throw EVariantOverflowError(QStringLiteral("Arithmetic overflow"));
}

[[noreturn]] void InvalidOp()
{
    throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
}

[[noreturn]] void ArrayCreateError()
{
    throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
}

[[noreturn]] void BadIndex()
{
    throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

// A custom value converted by its own type; the result must have left the
// custom kinds, or the caller would ask again forever.
Variant CustomCast(const Variant& v, TVarType target)
{
    // Callers test IsCustom() first, since CustomType() is null for other kinds and is used here
    // without a check.
    Variant result = v.CustomType()->CastTo(v, target);
    if (result.IsCustom())
        CastError(v, target);
    return result;
}

// Ties to even, as the platform's FPU rounds.
Wide DivRoundEven(Wide numerator, Wide denominator)
{
    Wide q = numerator / denominator;
    Wide r = numerator % denominator;
    // Doubling the remainder avoids halving the denominator, which would lose the half of an odd
    // one.
    Wide twice = (r < 0 ? -r : r) * 2;
    Wide d = denominator < 0 ? -denominator : denominator;
    // The direction comes from the signs of the operands and not from q, because q can be 0: -7000
    // / 10000 truncates to 0 and must become -1.
    if (twice > d || (twice == d && (q % 2) != 0))
        q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return q;
}

bool EqualsIgnoringCase(const QString& text, QLatin1String word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

Wide RoundToWide(const Variant& from, double d, TVarType target)
{
    const double r = RoundTiesToEven(d);
    // 2^64 bounds every integer kind; the exact range check follows.
    if (!std::isfinite(r) || std::fabs(r) >= 18446744073709551616.0)
        ConvertOverflow(from, target);
    return static_cast<Wide>(r);
}

Wide ToWide(const Variant& v, TVarType target);
double ToDouble(const Variant& v, TVarType target);

// Exact integer parsing goes first because a double keeps just 53 significant bits and would
// change the low digits of a long number. Text such as "2.5" takes the floating route and is
// rounded.
Wide StringToWide(const Variant& v, TVarType target)
{
    const QString& text = A::Str(v);
    qint64 i = 0;
    if (TryStrToInt64(text, i))
        return i;
    double d = 0;
    if (TryStrToFloat(text, d))
        return RoundToWide(v, d, target);
    CastError(v, target);
}

// The value as a whole number, not yet checked against the range of target; ToIntegerKind does
// that. Here target names the wanted type in errors and tells a custom type what to cast to. Null
// and arrays end in the cast error.
Wide ToWide(const Variant& v, TVarType target)
{
    const TVarType code = A::Code(v);
    if (IsIntegerCode(code)) {
        const qint64 i = A::Int(v);
        // These two use all 64 bits for an unsigned number, so a stored -1 must widen to 2^64 - 1
        // and not to -1.
        if (code == varUInt64 || code == A::kObjectCode)
            return static_cast<quint64>(i);
        return i;
    }
    switch (code) {
    case varEmpty: return 0;
    // True counts as -1, the number with all bits set, so a bitwise and with an integer leaves
    // that integer unchanged.
    case varBoolean: return A::Bool(v) ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate: return RoundToWide(v, A::Dbl(v), target);
    // The scale is divided out with ties to even: 2.5 is held as 25000 and gives 2.
    case varCurrency: return DivRoundEven(A::Int(v), kCurrencyScale);
    case varString:
    case varOleStr:
    case varUString: return StringToWide(v, target);
    default:
        // CustomCast rejects a result that is still custom, so this recursion goes one level deep
        // and ends.
        if (v.IsCustom())
            return ToWide(CustomCast(v, target), target);
        CastError(v, target);
    }
}

void IntRange(TVarType target, Wide& low, Wide& high)
{
    switch (target) {
    case varSmallint:
        low = -32768;
        high = 32767;
        return;
    case varShortInt:
        low = -128;
        high = 127;
        return;
    case varByte:
        low = 0;
        high = 255;
        return;
    case varWord:
        low = 0;
        high = 65535;
        return;
    case varInteger:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        return;
    case varLongWord:
        low = 0;
        high = std::numeric_limits<quint32>::max();
        return;
    // Handles share the unsigned range, so a negative number cannot be turned into one.
    case varUInt64:
    case A::kObjectCode:
        low = 0;
        high = std::numeric_limits<quint64>::max();
        return;
    // Every target not listed above gets the Int64 range, varInt64 itself included.
    default:
        low = std::numeric_limits<qint64>::min();
        high = std::numeric_limits<qint64>::max();
        return;
    }
}

// The integer of the target kind, stored as the 64-bit pattern of the payload.
qint64 ToIntegerKind(const Variant& v, TVarType target)
{
    const Wide w = ToWide(v, target);
    Wide low = 0;
    Wide high = 0;
    IntRange(target, low, high);
    // Compared in 128 bits before narrowing, so 300 as a Byte throws instead of wrapping round to
    // 44.
    if (w < low || w > high)
        ConvertOverflow(v, target);
    // Going through quint64 keeps the upper half of UInt64 as a bit pattern: 2^63 is stored as the
    // smallest qint64, and ToWide turns it back.
    return static_cast<qint64>(static_cast<quint64>(w));
}

double ToDouble(const Variant& v, TVarType target)
{
    const TVarType code = A::Code(v);
    // Whole numbers beyond 2^53 may be rounded here, as a double cannot hold all of them.
    if (IsIntegerCode(code))
        return static_cast<double>(ToWide(v, target));
    switch (code) {
    case varEmpty: return 0;
    case varBoolean: return A::Bool(v) ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate: return A::Dbl(v);
    case varCurrency: return static_cast<double>(A::Int(v)) / kCurrencyScale;
    case varString:
    case varOleStr:
    case varUString: {
        double d = 0;
        // Text is read as a date only when a date is wanted, and before it is tried as a number.
        // Text that is a number but no date then counts as days.
        if (target == varDate && TryStrToDateTime(A::Str(v), d))
            return d;
        if (TryStrToFloat(A::Str(v), d))
            return d;
        CastError(v, target);
    }
    default:
        if (v.IsCustom())
            return ToDouble(CustomCast(v, target), target);
        CastError(v, target);
    }
}

// Returns the amount times kCurrencyScale. Whole numbers share the range check at the end; the
// other branches return on their own or throw.
qint64 ToCurrencyScaled(const Variant& v)
{
    const TVarType code = A::Code(v);
    Wide scaled = 0;
    if (IsIntegerCode(code) || code == varBoolean || code == varEmpty) {
        // Multiplied in 128 bits so that the check below sees the true product: 10^15 scales to
        // 10^19, which is past the Int64 limit of about 9.22 * 10^18, and throws.
        scaled = ToWide(v, varCurrency) * kCurrencyScale;
    } else if (code == varCurrency) {
        return A::Int(v);
    } else if (v.IsString()) {
        qint64 s = 0;
        // Direct parsing spares decimal text the detour through a double. Text refused here gets a
        // second try as a floating-point number.
        if (TryStrToCurr(A::Str(v), s))
            return s;
        return ToCurrencyScaled(Variant(ToDouble(v, varCurrency)));
    } else if (IsFloatCode(code)) {
        const double r = RoundTiesToEven(A::Dbl(v) * kCurrencyScale);
        // 2^63 is the first double past the Int64 range. The largest Int64 has no exact double,
        // hence the test with >= against the next power of two.
        if (!std::isfinite(r) || std::fabs(r) >= 9223372036854775808.0)
            ConvertOverflow(v, varCurrency);
        return static_cast<qint64>(r);
    } else if (v.IsCustom()) {
        return ToCurrencyScaled(CustomCast(v, varCurrency));
    } else {
        CastError(v, varCurrency);
    }
    if (scaled < std::numeric_limits<qint64>::min() || scaled > std::numeric_limits<qint64>::max())
        ConvertOverflow(v, varCurrency);
    return static_cast<qint64>(scaled);
}

bool ToBool(const Variant& v)
{
    const TVarType code = A::Code(v);
    // The raw payload is enough even for the unsigned kinds, because a bit pattern is zero exactly
    // when its number is.
    if (IsIntegerCode(code))
        return A::Int(v) != 0;
    switch (code) {
    case varEmpty: return false;
    case varBoolean: return A::Bool(v);
    case varSingle:
    case varDouble:
    case varDate: return A::Dbl(v) != 0;
    case varCurrency: return A::Int(v) != 0;
    case varString:
    case varOleStr:
    case varUString: {
        const QString& text = A::Str(v);
        // The two words are tried before the number, in upper or lower case. Numeric text is true
        // unless it is zero, and text that is neither raises a cast error.
        if (EqualsIgnoringCase(text, QLatin1String("true")))
            return true;
        if (EqualsIgnoringCase(text, QLatin1String("false")))
            return false;
        double d = 0;
        if (TryStrToFloat(text, d))
            return d != 0;
        CastError(v, varBoolean);
    }
    default:
        if (v.IsCustom())
            return ToBool(CustomCast(v, varBoolean));
        CastError(v, varBoolean);
    }
}

QString ToText(const Variant& v, TVarType target)
{
    const TVarType code = A::Code(v);
    switch (code) {
    case varEmpty: return QString();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return QString::number(A::Int(v));
    // Read back as unsigned, or values from 2^63 upwards would print with a minus sign.
    case varUInt64:
    case A::kObjectCode: return QString::number(static_cast<quint64>(A::Int(v)));
    case varBoolean: return A::Bool(v) ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle:
    case varDouble: return FloatToStr(A::Dbl(v));
    case varDate: return DateTimeToStr(A::Dbl(v));
    case varCurrency: return CurrToStr(A::Int(v));
    case varString:
    case varOleStr:
    case varUString: return A::Str(v);
    default:
        // A custom type supplies its own text; if it does not replace Text, the default one goes
        // through its CastTo.
        if (v.IsCustom())
            return v.CustomType()->Text(v);
        CastError(v, target);
    }
}

// Converts to a built-in kind. AsType deals with equal codes and custom types before it calls
// this, but array items come here directly, so an item of a custom kind is left to the To helpers.
Variant Convert(const Variant& v, TVarType target)
{
    // Null converts to nothing but Null, so the helpers called further down do not meet it.
    if (v.IsNull()) {
        if (target == varNull)
            return v;
        CastError(v, target);
    }
    switch (target) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varVariant: return v;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return A::Make(target, ToIntegerKind(v, target));
    case varSingle: {
        const double d = ToDouble(v, varSingle);
        // Tested before the cast because a finite double such as 1e39 has no float value.
        // Infinities and NaN are let through as they are.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            ConvertOverflow(v, varSingle);
        return Variant::FromSingle(static_cast<float>(d));
    }
    case varDouble:
    case varDate: {
        // A value that IsObject() reports as an object may become a Double but not a Date,
        // although both end up as a double.
        if (v.IsObject() && target == varDate)
            CastError(v, target);
        return A::MakeDouble(target, ToDouble(v, target));
    }
    case varCurrency: return Variant::FromCurrency(ToCurrencyScaled(v));
    case varBoolean: return Variant(ToBool(v));
    case varString:
    case varOleStr:
    case varUString: return Variant::FromString(ToText(v, target), target);
    default: break;
    }
    // From one array type to another: the bounds are copied and the items converted in storage
    // order, so indices keep their meaning. If one item cannot be converted the whole conversion
    // throws, and the source is unchanged.
    if ((target & varArray) != 0 && v.IsArray()) {
        const TVarType element = target & varTypeMask;
        const TVarArrayData& source = A::Array(v);
        // With equal element types no item is touched, and the value itself is returned.
        if (source.elementType == element)
            return v;
        auto data = std::make_shared<TVarArrayData>();
        data->bounds = source.bounds;
        data->elementType = element;
        data->items.reserve(source.items.size());
        // Items for a Variant array are copied as they are, since Convert would refuse a Null item
        // even when asked for varVariant.
        for (const Variant& item : source.items)
            data->items.push_back(element == varVariant ? item : Convert(item, element));
        return A::MakeArray(std::move(data));
    }
    CastError(v, target);
}

// ---- operators ------------------------------------------------------------

// The kinds the operator rules distinguish.
enum class Kind { Empty, Int, Bool, Double, Currency, Date, String };

Kind KindOf(const Variant& v)
{
    const TVarType code = A::Code(v);
    if (IsIntegerCode(code))
        return Kind::Int;
    switch (code) {
    case varEmpty: return Kind::Empty;
    case varBoolean: return Kind::Bool;
    case varSingle:
    case varDouble: return Kind::Double;
    case varCurrency: return Kind::Currency;
    case varDate: return Kind::Date;
    // Whatever is left counts as a string and may later be read as one, so Null, arrays and custom
    // values must be gone by now.
    default: return Kind::String;
    }
}

// A string meets a non-string as the other side's kind, integers as Double.
Kind EffectiveKind(Kind self, Kind other)
{
    if (self == Kind::Empty)
        return Kind::Int;
    if (self != Kind::String)
        return self;
    switch (other) {
    case Kind::Bool: return Kind::Bool;
    case Kind::Currency: return Kind::Currency;
    case Kind::Date: return Kind::Date;
    default: return Kind::Double;
    }
}

// Integer results stay Integer unless a side is one of these.
bool IsWideInteger(const Variant& v)
{
    const TVarType code = A::Code(v);
    // The smaller kinds are missing because Integer can hold all their values. These three count
    // as wide whatever number they hold.
    if (code == varLongWord || code == varInt64 || code == varUInt64)
        return true;
    // A handle is judged by its number: up to 2147483647 it behaves like an Integer, above that
    // like an Int64.
    return code == A::kObjectCode && static_cast<quint64>(A::Int(v)) > quint64(std::numeric_limits<qint32>::max());
}

// An operand of an integer operation; a string facing a Boolean counts as a Boolean.
Wide IntOperand(const Variant& v, Kind effective, TVarType target)
{
    // ToWide would try to parse the word "true" as a number; through ToBool it gives the same -1
    // as a real True.
    if (v.IsString() && effective == Kind::Bool)
        return ToBool(v) ? -1 : 0;
    return ToWide(v, target);
}

// Chooses the kind of an integer result. With wide false, 2 becomes an Integer and 4000000000 an
// Int64; with wide true even 2 is an Int64. A result beyond Int64 throws, also when the operands
// were UInt64.
Variant IntResult(Wide value, bool wide)
{
    if (!wide && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        return Variant(static_cast<int>(value));
    if (value < std::numeric_limits<qint64>::min() || value > std::numeric_limits<qint64>::max())
        ArithmeticOverflow();
    return Variant(static_cast<qint64>(value));
}

// An infinity is an error only when finite operands produced it. One that was already in an
// operand passes through, and so does NaN.
double CheckedDouble(double result, double left, double right)
{
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return result;
}

Variant Concatenate(const Variant& left, const Variant& right)
{
    // Two varString operands keep that code; any other pair, two varOleStr included, gives
    // varUString.
    const TVarType code = (left.VarType() == varString && right.VarType() == varString) ? varString : varUString;
    const QString& l = A::Str(left);
    const QString& r = A::Str(right);
    // Checked before the buffer is allocated, so a result over the limit takes no memory.
    CheckStringLength(l.size() + r.size());
    // The buffer starts out unfilled, so the two copies below must together write every character
    // of it.
    QString text(l.size() + r.size(), Qt::Uninitialized);
    std::copy(l.cbegin(), l.cend(), text.begin());
    std::copy(r.cbegin(), r.cend(), text.begin() + l.size());
    return Variant::FromString(std::move(text), code);
}

// Add, subtract and multiply for operands that VarOp has already tested for Null, arrays and
// custom types. Kinds are tried in the order Date, Double, Currency, integer, and the first one
// found on either side decides: Currency times Double is Double. The default branches multiply, so
// no other operator may be passed in.
Variant Arithmetic(const Variant& left, const Variant& right, TVarOp op)
{
    const Kind kl = KindOf(left);
    const Kind kr = KindOf(right);
    // Plus is the one operator that joins strings. Empty gives way to the string here; further
    // down it would count as 0 and the text would have to be a number.
    if (op == TVarOp::opAdd) {
        if (kl == Kind::String && kr == Kind::String)
            return Concatenate(left, right);
        if (kl == Kind::Empty && kr == Kind::String)
            return right;
        if (kl == Kind::String && kr == Kind::Empty)
            return left;
    }
    // Under minus and times two strings are numbers: "7" - "2" is the Double 5. The repeated call
    // carries Doubles, so it cannot arrive here again.
    if (kl == Kind::String && kr == Kind::String) {
        const double l = ToDouble(left, varDouble);
        const double r = ToDouble(right, varDouble);
        return Arithmetic(Variant(l), Variant(r), op);
    }
    const Kind el = EffectiveKind(kl, kr);
    const Kind er = EffectiveKind(kr, kl);

    if (el == Kind::Date || er == Kind::Date) {
        // Asking for varDate lets a string operand be read as date text.
        const double l = ToDouble(left, varDate);
        const double r = ToDouble(right, varDate);
        switch (op) {
        case TVarOp::opAdd: return Variant::FromDateTime(CheckedDouble(l + r, l, r));
        case TVarOp::opSubtract: {
            const double d = CheckedDouble(l - r, l, r);
            // Two dates differ by a plain number of days, while a date less a number is a date
            // again. A string facing a Date counts as a Date, so subtracting date text gives days
            // too.
            return (el == Kind::Date && er == Kind::Date) ? Variant(d) : Variant::FromDateTime(d);
        }
        default: return Variant(CheckedDouble(l * r, l, r));
        }
    }
    if (el == Kind::Double || er == Kind::Double) {
        const double l = ToDouble(left, varDouble);
        const double r = ToDouble(right, varDouble);
        switch (op) {
        case TVarOp::opAdd: return Variant(CheckedDouble(l + r, l, r));
        case TVarOp::opSubtract: return Variant(CheckedDouble(l - r, l, r));
        default: return Variant(CheckedDouble(l * r, l, r));
        }
    }
    if (el == Kind::Currency || er == Kind::Currency) {
        const Wide l = ToCurrencyScaled(left);
        const Wide r = ToCurrencyScaled(right);
        Wide result = 0;
        switch (op) {
        case TVarOp::opAdd: result = l + r; break;
        case TVarOp::opSubtract: result = l - r; break;
        // Both factors carry the scale, so one scale is divided out: 1.5 * 2 is 15000 * 20000 =
        // 300000000, and dividing by 10000 leaves 30000, which is 3.
        default: result = DivRoundEven(l * r, kCurrencyScale); break;
        }
        if (result < std::numeric_limits<qint64>::min() || result > std::numeric_limits<qint64>::max())
            ArithmeticOverflow();
        return Variant::FromCurrency(static_cast<qint64>(result));
    }
    // Integers, Booleans and Empty end up here, so True + True is the Integer -2.
    const Wide l = IntOperand(left, el, varInt64);
    const Wide r = IntOperand(right, er, varInt64);
    Wide result = 0;
    switch (op) {
    case TVarOp::opAdd: result = l + r; break;
    case TVarOp::opSubtract: result = l - r; break;
    default:
        // Two operands near 2^64 multiply to almost 2^128, past the signed 128-bit limit of 2^127.
        // Sums and differences of such operands stay far below it and need no test.
        if (__builtin_mul_overflow(l, r, &result))
            ArithmeticOverflow();
        break;
    }
    return IntResult(result, IsWideInteger(left) || IsWideInteger(right));
}

// Works in Double whatever the operands are, so 7 / 2 is 3.5 and Currency divided by Currency is a
// Double.
Variant Divide(const Variant& left, const Variant& right)
{
    const double l = ToDouble(left, varDouble);
    const double r = ToDouble(right, varDouble);
    // A zero divisor raises instead of producing an infinity or NaN. 0 / 0 and NaN / 0 count as
    // invalid operations, and other numerators as division by zero.
    if (r == 0) {
        if (l == 0 || std::isnan(l))
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    }
    return Variant(CheckedDouble(l / r, l, r));
}

bool FitsInt64(Wide value)
{
    return value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max();
}

// div and mod; 64-bit division where both operands fit, which is every case
// but the unsigned kinds' upper half.
Wide DivideOrModulus(Wide l, Wide r, TVarOp op)
{
    if (r == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    if (FitsInt64(l) && FitsInt64(r)) {
        const qint64 a = static_cast<qint64>(l);
        // For a divisor of -1 the negation below uses the 128-bit l, so the smallest Int64 gives
        // 2^63, which IntResult then reports as an overflow.
        const qint64 b = static_cast<qint64>(r);
        // The one quotient that leaves 64 bits: the smallest Int64 div -1.
        if (b == -1)
            return op == TVarOp::opIntDivide ? -l : 0;
        // C++ truncates toward zero and the remainder takes the sign of the left operand: -7 div 2
        // is -3 and -7 mod 2 is -1.
        return op == TVarOp::opIntDivide ? a / b : a % b;
    }
    return op == TVarOp::opIntDivide ? l / r : l % r;
}

// Div, mod, shifts and bitwise operators. Both operands become whole numbers first, so 7.6 mod 4
// works on 8 and gives 0.
Variant IntegerOp(const Variant& left, const Variant& right, TVarOp op)
{
    const Kind el = EffectiveKind(KindOf(left), KindOf(right));
    const Kind er = EffectiveKind(KindOf(right), KindOf(left));
    const bool wide = IsWideInteger(left) || IsWideInteger(right);
    const Wide l = IntOperand(left, el, varInt64);
    const Wide r = IntOperand(right, er, varInt64);
    switch (op) {
    case TVarOp::opIntDivide:
    case TVarOp::opModulus: return IntResult(DivideOrModulus(l, r, op), wide);
    case TVarOp::opShiftLeft:
    case TVarOp::opShiftRight: {
        // The shift uses 32 bits only if neither side is a wide kind and the left value fits
        // Integer. A Double of 3000000000 is therefore shifted in 64 bits.
        if (!wide && l >= std::numeric_limits<qint32>::min() && l <= std::numeric_limits<qint32>::max()) {
            const quint32 bits = static_cast<quint32>(static_cast<qint32>(l));
            // Shifting by the full width or more is undefined in C++, so the count is cut to
            // 0..31: a count of 33 shifts by 1.
            const unsigned count = static_cast<unsigned>(r) & 31;
            // The bits are unsigned, so a right shift fills with zeros: -1 shifted right by 28
            // gives 15.
            const quint32 shifted = op == TVarOp::opShiftLeft ? bits << count : bits >> count;
            return Variant(static_cast<int>(static_cast<qint32>(shifted)));
        }
        const quint64 bits = static_cast<quint64>(l);
        const unsigned count = static_cast<unsigned>(r) & 63;
        const quint64 shifted = op == TVarOp::opShiftLeft ? bits << count : bits >> count;
        // Returned as Int64 however small it is, because it does not pass through IntResult.
        return Variant(static_cast<qint64>(shifted));
    }
    default: {
        // Two Booleans, or a Boolean and a string read as one, give a Boolean. A Boolean beside a
        // number goes on to the bitwise code as 0 or -1.
        if (el == Kind::Bool && er == Kind::Bool) {
            const bool lb = l != 0;
            const bool rb = r != 0;
            switch (op) {
            case TVarOp::opAnd: return Variant(lb && rb);
            case TVarOp::opOr: return Variant(lb || rb);
            default: return Variant(lb != rb);
            }
        }
        const quint64 lb = static_cast<quint64>(l);
        const quint64 rb = static_cast<quint64>(r);
        quint64 bits = 0;
        switch (op) {
        case TVarOp::opAnd: bits = lb & rb; break;
        case TVarOp::opOr: bits = lb | rb; break;
        default: bits = lb ^ rb; break;
        }
        // The pattern is read as signed before the range test, so a result with the top bit set
        // comes out negative and does not raise an overflow.
        return IntResult(static_cast<qint64>(bits), wide);
    }
    }
}

// When both operands are custom the left one's type handles the operation; null means neither is.
const TCustomVariantType* CustomOperandType(const Variant& left, const Variant& right)
{
    if (left.IsCustom())
        return left.CustomType();
    if (right.IsCustom())
        return right.CustomType();
    return nullptr;
}

// NaN would come out as 0, that is equal, because no less-than test on it holds. Callers with
// doubles must test for NaN first.
template <typename T>
int Sign(T l, T r)
{
    return l < r ? -1 : (r < l ? 1 : 0);
}

TVariantRelationship FromSign(int sign)
{
    return sign < 0 ? TVariantRelationship::vrLessThan
                    : (sign > 0 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual);
}

} // namespace

// ---- TCustomVariantData, TCustomVariantType, registry ---------------------------

TCustomVariantData::~TCustomVariantData() = default;

TCustomVariantType::TCustomVariantType(QString name) : name_(std::move(name)) {}

TCustomVariantType::~TCustomVariantType() = default;

// The base versions refuse every operation. A derived type replaces those it supports, and the
// rest keep raising a cast or invalid operation error.
Variant TCustomVariantType::CastTo(const Variant& source, TVarType target) const
{
    CastError(source, target);
}

Variant TCustomVariantType::CastFrom(const Variant& source) const
{
    CastError(source, code_);
}

Variant TCustomVariantType::BinaryOp(const Variant&, const Variant&, TVarOp) const
{
    InvalidOp();
}

Variant TCustomVariantType::UnaryOp(const Variant&, TVarOp) const
{
    InvalidOp();
}

TVariantRelationship TCustomVariantType::Compare(const Variant&, const Variant&) const
{
    InvalidOp();
}

QString TCustomVariantType::Text(const Variant& value) const
{
    // A type whose CastTo can produce varUString gets its text from that. CustomCast rules out a
    // custom result, so AsString does not lead back here.
    return CustomCast(value, varUString).AsString();
}

namespace {

// The position in types is the code minus kFirstCustomCode. Slots are emptied but not erased, so
// the codes of other types stay valid and a freed code is not handed out again.
struct CustomRegistry {
    std::mutex lock;
    std::vector<std::unique_ptr<TCustomVariantType>> types;
};

CustomRegistry& Registry()
{
    // Built on the first call, so a type registered while other static objects are still being set
    // up finds it ready.
    static CustomRegistry registry;
    return registry;
}

} // namespace

TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> type)
{
    CustomRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Emptied slots are counted as well, so the limit applies to all registrations made and not to
    // the types now present.
    const std::size_t next = kFirstCustomCode + registry.types.size();
    if (next > kLastCustomCode)
        throw EVariantError(QStringLiteral("Too many custom variant types have been registered"));
    // Has to be set before type is moved away. FromCustom takes a code of 0 to mean that the type
    // is not registered.
    type->code_ = static_cast<TVarType>(next);
    registry.types.push_back(std::move(type));
    return static_cast<TVarType>(next);
}

void UnregisterCustomVariantType(TVarType code)
{
    if (code < kFirstCustomCode || code > kLastCustomCode)
        return;
    // Declared outside the locked block so that the type is destroyed after the lock is released.
    // Its destructor could otherwise hang by calling FindCustomVariantType, since the mutex is not
    // recursive.
    std::unique_ptr<TCustomVariantType> freed;
    {
        CustomRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        const std::size_t index = code - kFirstCustomCode;
        // A second call with the same code moves out a null pointer and changes nothing.
        if (index < registry.types.size())
            freed = std::move(registry.types[index]);
    }
}

// The registry keeps ownership, so the pointer is good until the type is unregistered; the lock
// covers just the lookup. A code that was freed or not yet given out yields null.
const TCustomVariantType* FindCustomVariantType(TVarType code)
{
    if (code < kFirstCustomCode || code > kLastCustomCode)
        return nullptr;
    CustomRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const std::size_t index = code - kFirstCustomCode;
    return index < registry.types.size() ? registry.types[index].get() : nullptr;
}

// ---- Variant ----------------------------------------------------------------

Variant::Variant(const char* utf8) : value_(QString::fromUtf8(utf8)), code_(varUString) {}

Variant Variant::FromSmallint(qint16 value)
{
    return A::Make(varSmallint, value);
}
Variant Variant::FromShortInt(qint8 value)
{
    return A::Make(varShortInt, value);
}
Variant Variant::FromByte(quint8 value)
{
    return A::Make(varByte, value);
}
Variant Variant::FromWord(quint16 value)
{
    return A::Make(varWord, value);
}
Variant Variant::FromLongWord(quint32 value)
{
    return A::Make(varLongWord, value);
}
Variant Variant::FromUInt64(quint64 value)
{
    return A::Make(varUInt64, static_cast<qint64>(value));
}
Variant Variant::FromSingle(float value)
{
    // Every float has an exact double, so widening it for storage loses nothing.
    return A::MakeDouble(varSingle, value);
}
Variant Variant::FromCurrency(qint64 scaled)
{
    // Expects the scaled number: 5000 stands for 0.5.
    return A::Make(varCurrency, scaled);
}
Variant Variant::FromDateTime(double days)
{
    return A::MakeDouble(varDate, days);
}

Variant Variant::FromString(QString value, TVarType code)
{
    Variant v(std::move(value));
    // Any other code, even one that names no string kind, leaves the code that the QString
    // constructor chose.
    if (code == varString || code == varOleStr)
        v.code_ = code;
    return v;
}

Variant Variant::FromObject(const TObject* object)
{
    // What is stored is the number from HandleOf, so the value itself holds no pointer to the
    // object.
    return FromObjectHandle(HandleOf(object));
}

Variant Variant::FromObjectHandle(quint64 handle)
{
    return A::Make(kObjectCode, static_cast<qint64>(handle));
}

Variant Variant::FromCustom(const TCustomVariantType& type, qint64 word, std::shared_ptr<TCustomVariantData> data)
{
    if (type.VarType() == 0)
        throw EVariantError(QStringLiteral("Custom variant type %1 is not registered").arg(type.Name()));
    Variant v;
    v.code_ = type.VarType();
    // The address of type is kept, so type must outlive every value made from it. word and data
    // are carried along without being interpreted.
    v.value_ = Payload(CustomSlot{&type, word, std::move(data)});
    return v;
}

int Variant::AsInteger() const
{
    if (code_ == varInteger)
        return static_cast<int>(value_.Int());
    if (code_ == varEmpty)
        return 0;
    // For built-in kinds AsType has already checked the Integer range, so the narrowing here loses
    // nothing.
    return static_cast<int>(AsType(varInteger).AsInt64());
}

qint64 Variant::AsInt64() const
{
    if (code_ == varInteger || code_ == varInt64)
        return value_.Int();
    if (IsNull())
        CastError(*this, varInt64);
    return ToIntegerKind(*this, varInt64);
}

double Variant::AsDouble() const
{
    if (code_ == varDouble)
        return value_.Dbl();
    if (IsNull())
        CastError(*this, varDouble);
    return ToDouble(*this, varDouble);
}

qint64 Variant::AsCurrency() const
{
    if (IsNull())
        CastError(*this, varCurrency);
    return ToCurrencyScaled(*this);
}

double Variant::AsDateTime() const
{
    const Variant date = AsType(varDate);
    // Guards against a custom type whose CastTo answers with some other kind, since the double is
    // read directly after this.
    if (date.code_ != varDate)
        CastError(*this, varDate);
    return date.value_.Dbl();
}

bool Variant::AsBoolean() const
{
    if (code_ == varBoolean)
        return value_.Bool();
    if (IsNull())
        CastError(*this, varBoolean);
    return ToBool(*this);
}

QString Variant::AsString() const
{
    if (IsString())
        return value_.Str();
    // Null raises here, while VarToStr turns it into an empty string.
    if (IsNull())
        CastError(*this, varUString);
    return ToText(*this, varUString);
}

quint64 Variant::AsObjectHandle() const
{
    if (IsNull())
        CastError(*this, kObjectCode);
    return static_cast<quint64>(ToIntegerKind(*this, kObjectCode));
}

// The order of the tests matters: an equal code returns the value as it is, a custom source
// decides for itself, and then a custom target reads the source. CastFrom may therefore be handed
// a Null or an array. What is left goes to Convert.
Variant Variant::AsType(TVarType code) const
{
    if (code == code_)
        return *this;
    if (IsCustom())
        return code == varVariant ? *this : CustomType()->CastTo(*this, code);
    if (const TCustomVariantType* type = FindCustomVariantType(code))
        return type->CastFrom(*this);
    return Convert(*this, code);
}

// Appends in place, where Concatenate would build a new string. False means that one side is no
// string and nothing was changed, so the caller has to add the values another way.
bool Variant::AppendString(const Variant& tail)
{
    if (!IsString() || !tail.IsString())
        return false;
    QString& text = value_.Str();
    const QString& added = tail.value_.Str();
    // Comes before any change, so a result that is too long leaves both code and text as they
    // were.
    CheckStringLength(text.size() + added.size());
    // The same rule as in Concatenate: varString survives only when both sides have it.
    if (!(code_ == varString && tail.code_ == varString))
        code_ = varUString;
    text.append(added);
    return true;
}

void CheckStringLength(qint64 length)
{
    // A length equal to the limit is still accepted. It counts UTF-16 units, as QString::size()
    // does.
    if (length > MaxScriptStringChars)
        RaiseOutOfMemory();
}

const TCustomVariantType* Variant::CustomType() const
{
    const CustomSlot* slot = value_.CustomIf();
    return slot ? slot->type : nullptr;
}

qint64 Variant::CustomWord() const
{
    const CustomSlot* slot = value_.CustomIf();
    return slot ? slot->word : 0;
}

const std::shared_ptr<TCustomVariantData>& Variant::CustomData() const
{
    // A reference is returned, so values that are not custom need a lasting empty pointer to refer
    // to; a temporary would be gone on return.
    static const std::shared_ptr<TCustomVariantData> none;
    const CustomSlot* slot = value_.CustomIf();
    return slot ? slot->data : none;
}

// ---- free functions -----------------------------------------------------------

TVarType VarType(const Variant& value)
{
    return value.VarType();
}
bool VarIsEmpty(const Variant& value)
{
    return value.IsEmpty();
}
bool VarIsNull(const Variant& value)
{
    return value.IsNull();
}
bool VarIsArray(const Variant& value)
{
    return value.IsArray();
}
bool VarIsStr(const Variant& value)
{
    return value.IsString();
}

// Boolean, Date and strings of digits are not numeric here, although the operators accept them.
bool VarIsNumeric(const Variant& value)
{
    switch (value.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}

QString VarToStr(const Variant& value)
{
    if (value.IsNull())
        return QString();
    return value.AsString();
}

Variant VarAsType(const Variant& value, TVarType code)
{
    return value.AsType(code);
}

QString VarTypeAsText(TVarType code)
{
    if ((code & varArray) != 0)
        return QStringLiteral("Array of ") + BaseTypeName(code & varTypeMask);
    return BaseTypeName(code & varTypeMask);
}

namespace {

// Two Integers: what script loops compute most. The result follows the
// general rules (Integer while it fits, else Int64), in 64-bit arithmetic,
// which two 32-bit operands cannot overflow.
Variant IntegerPair(qint64 l, qint64 r, TVarOp op)
{
    qint64 result = 0;
    switch (op) {
    case TVarOp::opAdd: result = l + r; break;
    case TVarOp::opSubtract: result = l - r; break;
    case TVarOp::opMultiply: result = l * r; break;
    case TVarOp::opIntDivide:
    case TVarOp::opModulus:
        if (r == 0)
            throw EDivByZero(QStringLiteral("Division by zero"));
        // In 64 bits -2147483648 div -1 is simply 2147483648 and is returned as an Int64; in 32
        // bits it would overflow.
        result = op == TVarOp::opIntDivide ? l / r : l % r;
        break;
    case TVarOp::opShiftLeft:
    case TVarOp::opShiftRight: {
        // Must follow the 32-bit branch of IntegerOp, or two Integers would shift differently from
        // two Smallints.
        const quint32 bits = static_cast<quint32>(static_cast<qint32>(l));
        const unsigned count = static_cast<unsigned>(r) & 31;
        const quint32 shifted = op == TVarOp::opShiftLeft ? bits << count : bits >> count;
        return Variant(static_cast<int>(static_cast<qint32>(shifted)));
    }
    case TVarOp::opAnd: result = l & r; break;
    case TVarOp::opOr: result = l | r; break;
    case TVarOp::opXor: result = l ^ r; break;
    // Reached by opDivide, as VarOp keeps opNegate and opNot away from here.
    default: return Divide(Variant(static_cast<int>(l)), Variant(static_cast<int>(r)));
    }
    if (result >= std::numeric_limits<qint32>::min() && result <= std::numeric_limits<qint32>::max())
        return Variant(static_cast<int>(result));
    return Variant(result);
}

// Two Doubles under + - * /.
Variant DoublePair(double l, double r, TVarOp op)
{
    switch (op) {
    case TVarOp::opAdd: return Variant(CheckedDouble(l + r, l, r));
    case TVarOp::opSubtract: return Variant(CheckedDouble(l - r, l, r));
    case TVarOp::opMultiply: return Variant(CheckedDouble(l * r, l, r));
    default: return Divide(Variant(l), Variant(r));
    }
}

} // namespace

// Every binary operator enters here. The fast paths must give the same results as the general
// route, because they only save time.
Variant VarOp(const Variant& left, const Variant& right, TVarOp op)
{
    const TVarType lc = A::Code(left);
    const TVarType rc = A::Code(right);
    if (lc == varInteger && rc == varInteger && op != TVarOp::opNegate && op != TVarOp::opNot)
        return IntegerPair(A::Int(left), A::Int(right), op);
    if (lc == varDouble && rc == varDouble
        && (op == TVarOp::opAdd || op == TVarOp::opSubtract || op == TVarOp::opMultiply || op == TVarOp::opDivide))
        return DoublePair(A::Dbl(left), A::Dbl(right), op);
    // Asked before the array and Null tests, so a custom type gets to see such an operand itself.
    if (const TCustomVariantType* type = CustomOperandType(left, right))
        return type->BinaryOp(left, right, op);
    // Tested before Null, so an array combined with Null raises instead of giving Null.
    if (left.IsArray() || right.IsArray())
        InvalidOp();
    // Null spreads through every binary operator: Null + 1 is Null, and so is Null and False.
    if (left.IsNull() || right.IsNull())
        return Variant::Null();
    switch (op) {
    case TVarOp::opAdd:
    case TVarOp::opSubtract:
    case TVarOp::opMultiply: return Arithmetic(left, right, op);
    case TVarOp::opDivide: return Divide(left, right);
    case TVarOp::opIntDivide:
    case TVarOp::opModulus:
    case TVarOp::opShiftLeft:
    case TVarOp::opShiftRight:
    case TVarOp::opAnd:
    case TVarOp::opOr:
    case TVarOp::opXor: return IntegerOp(left, right, op);
    // The unary operators are served by VarNeg and VarNot; passed here they are invalid.
    case TVarOp::opNegate:
    case TVarOp::opNot: break;
    }
    InvalidOp();
}

Variant VarNeg(const Variant& value)
{
    if (value.IsCustom())
        return value.CustomType()->UnaryOp(value, TVarOp::opNegate);
    if (value.IsArray())
        InvalidOp();
    const TVarType code = A::Code(value);
    switch (code) {
    case varNull: return value;
    case varSingle:
    case varDouble:
    // The code is kept, so a negated Date is still a Date and a Single still a Single.
    case varDate: return A::MakeDouble(code, -A::Dbl(value));
    case varCurrency:
        // The smallest Int64 has no positive counterpart, so negating it would overflow.
        if (A::Int(value) == std::numeric_limits<qint64>::min())
            ArithmeticOverflow();
        return Variant::FromCurrency(-A::Int(value));
    default: break;
    }
    if (value.IsString())
        return Variant(-ToDouble(value, varDouble));
    // Negated in 128 bits, so the smallest Integer gives 2147483648 as an Int64. Empty gives 0 and
    // True gives 1.
    return IntResult(-ToWide(value, varInt64), IsWideInteger(value));
}

Variant VarNot(const Variant& value)
{
    if (value.IsCustom())
        return value.CustomType()->UnaryOp(value, TVarOp::opNot);
    if (value.IsArray())
        InvalidOp();
    if (value.IsNull())
        return value;
    if (A::Code(value) == varBoolean)
        return Variant(!A::Bool(value));
    if (value.IsString()) {
        const QString& text = A::Str(value);
        // Just these two words are negated as Booleans. Other text must be a number and has its
        // bits inverted: "5" gives -6.
        if (EqualsIgnoringCase(text, QLatin1String("true")) || EqualsIgnoringCase(text, QLatin1String("false")))
            return Variant(!ToBool(value));
    }
    const Wide w = ToWide(value, varInt64);
    return IntResult(static_cast<qint64>(~static_cast<quint64>(w)), IsWideInteger(value));
}

// For built-in kinds vrNotEqual comes back only when a NaN is involved, and it makes every
// ordering test false. Other pairs get less, equal or greater, or raise an error when an operand
// is an array or cannot be converted.
TVariantRelationship VarCompareValue(const Variant& left, const Variant& right)
{
    const TVarType lc = A::Code(left);
    const TVarType rc = A::Code(right);
    // Both kinds hold a signed number in the same slot, so the payloads compare directly. UInt64
    // is left out because its payload can be a negative bit pattern.
    if ((lc == varInteger || lc == varInt64) && (rc == varInteger || rc == varInt64))
        return FromSign(Sign(A::Int(left), A::Int(right)));
    if (lc == varDouble && rc == varDouble) {
        const double l = A::Dbl(left);
        const double r = A::Dbl(right);
        if (std::isnan(l) || std::isnan(r))
            return TVariantRelationship::vrNotEqual;
        return FromSign(Sign(l, r));
    }
    if (const TCustomVariantType* type = CustomOperandType(left, right))
        return type->Compare(left, right);
    if (left.IsArray() || right.IsArray())
        InvalidOp();
    // Unlike in arithmetic, Null has a definite place: equal to Null and below any other value
    // that gets this far.
    if (left.IsNull() || right.IsNull()) {
        if (left.IsNull() && right.IsNull())
            return TVariantRelationship::vrEqual;
        return left.IsNull() ? TVariantRelationship::vrLessThan : TVariantRelationship::vrGreaterThan;
    }
    const Kind kl = KindOf(left);
    const Kind kr = KindOf(right);
    // Two strings compare as text with case, so "10" is less than "9" and "B" less than "a".
    if (kl == Kind::String && kr == Kind::String)
        return FromSign(A::Str(left).compare(A::Str(right), Qt::CaseSensitive));
    // Beside a string, Empty acts as empty text and not as 0: it equals "" and sorts before all
    // other text.
    if (kl == Kind::Empty && kr == Kind::String)
        return A::Str(right).isEmpty() ? TVariantRelationship::vrEqual : TVariantRelationship::vrLessThan;
    if (kl == Kind::String && kr == Kind::Empty)
        return A::Str(left).isEmpty() ? TVariantRelationship::vrEqual : TVariantRelationship::vrGreaterThan;
    const Kind el = EffectiveKind(kl, kr);
    const Kind er = EffectiveKind(kr, kl);
    // Between Booleans False is below True. Against an integer True counts as -1, so there it is
    // below 0.
    if (el == Kind::Bool && er == Kind::Bool)
        return FromSign(Sign(ToBool(left), ToBool(right)));
    if (el == Kind::Double || er == Kind::Double || el == Kind::Date || er == Kind::Date) {
        const TVarType target = (el == Kind::Date || er == Kind::Date) ? varDate : varDouble;
        const double l = ToDouble(left, target);
        const double r = ToDouble(right, target);
        if (std::isnan(l) || std::isnan(r))
            return TVariantRelationship::vrNotEqual;
        return FromSign(Sign(l, r));
    }
    if (el == Kind::Currency || er == Kind::Currency) {
        // The whole-number side is scaled in 128 bits instead of by ToCurrencyScaled, which would
        // raise an overflow for 10^16; this way such a number still compares.
        const Wide l =
            el == Kind::Currency ? Wide(ToCurrencyScaled(left)) : IntOperand(left, el, varCurrency) * kCurrencyScale;
        const Wide r =
            er == Kind::Currency ? Wide(ToCurrencyScaled(right)) : IntOperand(right, er, varCurrency) * kCurrencyScale;
        return FromSign(Sign(l, r));
    }
    // In 128 bits a UInt64 of 2^63 or more ranks above every Int64.
    return FromSign(Sign(IntOperand(left, el, varInt64), IntOperand(right, er, varInt64)));
}

// The operator forms add no rules of their own. Note that / is floating-point division and % is
// mod; integer division has no symbol and is reached through VarIntDiv.
Variant operator+(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opAdd);
}
Variant operator-(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opSubtract);
}
Variant operator*(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opMultiply);
}
Variant operator/(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opDivide);
}
Variant operator%(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opModulus);
}
Variant operator<<(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opShiftLeft);
}
Variant operator>>(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opShiftRight);
}
Variant operator&(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opAnd);
}
Variant operator|(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opOr);
}
Variant operator^(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opXor);
}
Variant operator-(const Variant& value)
{
    return VarNeg(value);
}
Variant operator~(const Variant& value)
{
    return VarNot(value);
}
Variant VarIntDiv(const Variant& left, const Variant& right)
{
    return VarOp(left, right, TVarOp::opIntDivide);
}

bool operator==(const Variant& left, const Variant& right)
{
    return VarCompareValue(left, right) == TVariantRelationship::vrEqual;
}

bool operator!=(const Variant& left, const Variant& right)
{
    return VarCompareValue(left, right) != TVariantRelationship::vrEqual;
}

bool operator<(const Variant& left, const Variant& right)
{
    return VarCompareValue(left, right) == TVariantRelationship::vrLessThan;
}

bool operator<=(const Variant& left, const Variant& right)
{
    // Not the same as negating >: for a NaN both < and > are false, and the negation would wrongly
    // be true.
    const TVariantRelationship r = VarCompareValue(left, right);
    return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
}

bool operator>(const Variant& left, const Variant& right)
{
    return VarCompareValue(left, right) == TVariantRelationship::vrGreaterThan;
}

bool operator>=(const Variant& left, const Variant& right)
{
    const TVariantRelationship r = VarCompareValue(left, right);
    return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
}

// ---- arrays -------------------------------------------------------------------

namespace {

// Each kind accepted here must be one that Convert can make from Empty, because ElementDefault
// fills new arrays that way.
bool IsArrayElementType(TVarType code)
{
    switch (code) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varBoolean:
    case varVariant:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varString:
    case varUString: return true;
    default: return false;
    }
}

// New elements are Empty converted to the element type: 0 for numbers, False for Boolean, empty
// text for strings. A Variant array starts out with Empty itself.
Variant ElementDefault(TVarType elementType)
{
    return elementType == varVariant ? Variant() : Convert(Variant(), elementType);
}

const TVarArrayData& ArrayOf(const Variant& value)
{
    if (!value.IsArray())
        throw EVariantNotAnArrayError(QStringLiteral("Variant is not an array"));
    return A::Array(value);
}

// Turns one index per dimension into a position in items, with stride as the product of the counts
// passed so far. With counts 2 and 3 and low bounds 1 and 0, the indices 2 and 1 give 1 * 1 + 1 *
// 2 = 3.
std::size_t ElementIndex(const TVarArrayData& data, const std::vector<int>& indices)
{
    if (indices.size() != data.bounds.size())
        throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
    std::size_t index = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        // Subtracted in 64 bits, since a large index less a negative low bound can exceed an int.
        const qint64 offset = qint64(indices[d]) - data.bounds[d].low;
        // An empty dimension has count 0, so every index into it is refused.
        if (offset < 0 || offset >= data.bounds[d].count)
            BadIndex();
        index += static_cast<std::size_t>(offset) * stride;
        stride *= static_cast<std::size_t>(data.bounds[d].count);
    }
    return index;
}

const TVarArrayData::Bound& BoundOf(const Variant& value, int dim)
{
    const TVarArrayData& data = ArrayOf(value);
    // Dimensions are numbered from 1, while the vector starts at 0.
    if (dim < 1 || dim > int(data.bounds.size()))
        BadIndex();
    return data.bounds[static_cast<std::size_t>(dim - 1)];
}

} // namespace

// bounds holds a low and a high bound for each dimension in turn: {1, 2, 0, 2} makes a 2 by 3
// array.
Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType)
{
    if (bounds.empty() || bounds.size() % 2 != 0 || !IsArrayElementType(elementType))
        ArrayCreateError();
    auto data = std::make_shared<TVarArrayData>();
    data->elementType = elementType;
    qint64 total = 1;
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
        // A high bound one below the low bound is allowed and makes an empty dimension; anything
        // lower gives a negative count and throws.
        const qint64 count = qint64(bounds[i + 1]) - bounds[i] + 1;
        if (count < 0 || count > MaxVariantArrayElements)
            ArrayCreateError();
        total *= count;
        // Checked after every factor, so the product cannot keep growing over many dimensions
        // before it is refused.
        if (total > MaxVariantArrayElements)
            ArrayCreateError();
        data->bounds.push_back({bounds[i], static_cast<int>(count)});
    }
    data->items.assign(static_cast<std::size_t>(total), ElementDefault(elementType));
    return A::MakeArray(std::move(data));
}

Variant VarArrayOf(const std::vector<Variant>& values)
{
    auto data = std::make_shared<TVarArrayData>();
    // One dimension starting at 0. No values give count 0 and a high bound of -1, and the element
    // type stays at its varVariant default.
    data->bounds.push_back({0, static_cast<int>(values.size())});
    data->items = values;
    return A::MakeArray(std::move(data));
}

int VarArrayDimCount(const Variant& value)
{
    // A value that is no array has 0 dimensions here, while the bound functions raise an error for
    // it.
    return value.IsArray() ? static_cast<int>(A::Array(value).bounds.size()) : 0;
}

int VarArrayLowBound(const Variant& value, int dim)
{
    return BoundOf(value, dim).low;
}

int VarArrayHighBound(const Variant& value, int dim)
{
    const TVarArrayData::Bound& b = BoundOf(value, dim);
    return static_cast<int>(qint64(b.low) + b.count - 1);
}

void VarArrayRedim(Variant& value, int highBound)
{
    // Called for its check alone, because MutableArray does not test whether the value is an
    // array.
    ArrayOf(value);
    TVarArrayData& data = A::MutableArray(value);
    TVarArrayData::Bound& last = data.bounds.back();
    const qint64 count = qint64(highBound) - last.low + 1;
    if (count < 0 || count > MaxVariantArrayElements)
        ArrayCreateError();
    // The size is worked out and checked in full before last.count changes, so a refused size
    // leaves bounds and items matching. With a single dimension the loop does not run.
    qint64 total = count;
    for (std::size_t d = 0; d + 1 < data.bounds.size(); ++d) {
        total *= data.bounds[d].count;
        if (total > MaxVariantArrayElements)
            ArrayCreateError();
    }
    if (total > MaxVariantArrayElements)
        ArrayCreateError();
    last.count = static_cast<int>(count);
    // Growing adds defaults at the end and shrinking drops the tail: going from 2 by 3 to 2 by 4
    // keeps six items and adds two.
    data.items.resize(static_cast<std::size_t>(total), ElementDefault(data.elementType));
}

Variant VarArrayGet(const Variant& value, const std::vector<int>& indices)
{
    const TVarArrayData& data = ArrayOf(value);
    return data.items[ElementIndex(data, indices)];
}

void VarArrayPut(Variant& value, const Variant& element, const std::vector<int>& indices)
{
    const TVarArrayData& shared = ArrayOf(value);
    // Index and conversion come before MutableArray, so a bad index or an element that cannot be
    // converted neither copies nor changes the array.
    const std::size_t index = ElementIndex(shared, indices);
    Variant converted = shared.elementType == varVariant ? element : element.AsType(shared.elementType);
    // From here on shared may refer to the block kept by the other holders, so the write has to go
    // through data.
    TVarArrayData& data = A::MutableArray(value);
    data.items[index] = std::move(converted);
}

} // namespace platform
