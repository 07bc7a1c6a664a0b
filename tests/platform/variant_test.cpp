/*
 * Pins down how Variant converts, calculates and compares, mostly through tables of cases run by
 * parameterised tests. An expected result is built with Is or Fails, and Check runs the operation
 * and compares either type code, value and text, or exception class and message. A result with the
 * right number but the wrong kind therefore fails. Comparisons have their own test body, because
 * they give a relationship and not a Variant. Object handles, arrays and custom types follow in
 * tests of their own; the two shared custom types are registered on first use and stay registered,
 * so other tests can rely on their codes.
 */
#include "platform/runtime/variant.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/object.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>

namespace {

using platform::TVariantRelationship;
using platform::TVarOp;
using platform::Variant;

// What a case expects: a value of a given type code, or an exception of a
// given class with a given message.
struct Outcome {
    // Used only while errorClass is null; for an expected failure it stays Empty and is not looked
    // at.
    Variant value;
    // Chooses between the two forms of outcome: null means a value is expected, anything else an
    // exception.
    const char* errorClass = nullptr;
    const char* message = nullptr;
};

// The C++ type of the argument selects the expected type code: Is(3) wants an Integer, Is(3.0) a
// Double and Is(false) a Boolean.
Outcome Is(Variant v)
{
    return {std::move(v), nullptr, nullptr};
}

// Keeps the pointers and not copies of the text, so pass string literals or other storage that
// outlives the outcome.
Outcome Fails(const char* errorClass, const char* message)
{
    return {Variant(), errorClass, message};
}

// Compared as text with ClassName(), so the exact class must be raised; a descendant with another
// name does not pass.
const char* const kCastError = "EVariantTypeCastError";
const char* const kOverflow = "EVariantOverflowError";

// Takes the operation as a callable, so that an exception is raised inside the try block and not
// while the arguments are being built. Its ASSERT macros leave this function only; the calling
// test goes on.
void Check(const std::function<Variant()>& run, const Outcome& expected)
{
    // Stays empty when the operation throws. The handler returns in that case, so the code below
    // may dereference it.
    std::optional<Variant> result;
    try {
        result = run();
    } catch (const platform::Exception& e) {
        // Without an expected class there is no text to compare with, so this has to come before
        // the comparisons that read it.
        ASSERT_NE(expected.errorClass, nullptr) << "unexpected " << e.ClassName() << ": " << e.what();
        EXPECT_STREQ(e.ClassName(), expected.errorClass);
        EXPECT_EQ(e.Message(), QString::fromUtf8(expected.message));
        return;
    }
    // Getting here means nothing was thrown, which is a failure if an exception was expected. The
    // message shows the value that came back.
    ASSERT_EQ(expected.errorClass, nullptr)
        << "expected " << expected.errorClass << ", got " << platform::VarToStr(*result).toStdString();
    // Equality crosses kinds, as Integer 1 equals Double 1.0, so the type code needs a check of
    // its own.
    EXPECT_EQ(result->VarType(), expected.value.VarType()) << platform::VarTypeAsText(result->VarType()).toStdString();
    // For Null and Empty the type code says everything, so there is no value left to compare.
    if (!expected.value.IsNull() && !expected.value.IsEmpty()) {
        EXPECT_TRUE(*result == expected.value)
            << platform::VarToStr(*result).toStdString() << " vs " << platform::VarToStr(expected.value).toStdString();
        // A second look at the value that does not depend on the comparison operator.
        EXPECT_EQ(platform::VarToStr(*result), platform::VarToStr(expected.value));
    }
}

// Gives text with the varString code. Variant(text) would carry the UnicodeString code, and
// several cases depend on the difference.
Variant Str8(const char* text)
{
    return Variant::FromString(QString::fromUtf8(text), platform::varString);
}

// Currency is stored as an integer count of ten-thousandths: 1.2345 becomes 12345. Rounding is
// needed because the product in floating point may fall just beside the whole number.
Variant Curr(double value)
{
    return Variant::FromCurrency(static_cast<qint64>(std::llround(value * 10000)));
}

// ---- conversions ---------------------------------------------------------------

struct ConversionCase {
    // Becomes part of the test name, so it must be unique in its table and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    Variant from;
    platform::TVarType to;
    Outcome expected;
};

class VariantConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(VariantConversion, FollowsTheTable)
{
    const ConversionCase& c = GetParam();
    Check([&] { return c.from.AsType(c.to); }, c.expected);
}

// Empty converts to 0, "" or False, but Null refuses. Halves go to the even neighbour: 2.5 gives
// 2, 3.5 gives 4. A number that does not fit, such as 300 into Byte, raises an overflow error,
// while text that is no number raises a cast error. True is -1 as a number. Currency keeps four
// decimals, so 1.23456 becomes 1.2346. The source type in a message follows the constructor:
// qint64(300) is reported as Int64.
const ConversionCase kConversions[] = {
    {"EmptyToInteger", Variant(), platform::varInteger, Is(0)},
    {"EmptyToString", Variant(), platform::varUString, Is(Variant(""))},
    {"EmptyToBoolean", Variant(), platform::varBoolean, Is(false)},
    {"NullToInteger", Variant::Null(), platform::varInteger,
     Fails(kCastError, "Could not convert variant of type (Null) into type (Integer)")},
    {"NullToString", Variant::Null(), platform::varUString,
     Fails(kCastError, "Could not convert variant of type (Null) into type (UnicodeString)")},
    {"DoubleTieToEvenDown", Variant(2.5), platform::varInteger, Is(2)},
    {"DoubleTieToEvenUp", Variant(3.5), platform::varInteger, Is(4)},
    {"NegativeTie", Variant(-2.5), platform::varInteger, Is(-2)},
    {"DoubleRounds", Variant(3.7), platform::varInteger, Is(4)},
    {"DoubleTooLargeForInteger", Variant(1e10), platform::varInteger,
     Fails(kOverflow, "Overflow while converting variant of type (Double) into type (Integer)")},
    {"NaNToInteger", Variant(std::nan("")), platform::varInt64,
     Fails(kOverflow, "Overflow while converting variant of type (Double) into type (Int64)")},
    {"IntegerToByte", Variant(255), platform::varByte, Is(Variant::FromByte(255))},
    {"IntegerTooLargeForByte", Variant(qint64(300)), platform::varByte,
     Fails(kOverflow, "Overflow while converting variant of type (Int64) into type (Byte)")},
    {"NegativeToWord", Variant(-1), platform::varWord,
     Fails(kOverflow, "Overflow while converting variant of type (Integer) into type (Word)")},
    {"UInt64BeyondInt64", Variant::FromUInt64(std::numeric_limits<quint64>::max()), platform::varInt64,
     Fails(kOverflow, "Overflow while converting variant of type (UInt64) into type (Int64)")},
    {"TextInteger", Variant("42"), platform::varInteger, Is(42)},
    {"TextHex", Variant("$FF"), platform::varInteger, Is(255)},
    {"TextFloatRounded", Variant("3.7"), platform::varInteger, Is(4)},
    {"TextNotANumber", Variant("abc"), platform::varInteger,
     Fails(kCastError, "Could not convert variant of type (UnicodeString) into type (Integer)")},
    {"EmptyTextToInteger", Variant(""), platform::varInteger,
     Fails(kCastError, "Could not convert variant of type (UnicodeString) into type (Integer)")},
    {"AnsiTextToDouble", Str8("abc"), platform::varDouble,
     Fails(kCastError, "Could not convert variant of type (String) into type (Double)")},
    {"TextToDouble", Variant("1.25"), platform::varDouble, Is(1.25)},
    {"TextTrueAnyCase", Variant("TRUE"), platform::varBoolean, Is(true)},
    {"TextFalse", Variant("false"), platform::varBoolean, Is(false)},
    {"NumericTextZero", Variant("0"), platform::varBoolean, Is(false)},
    {"NumericTextNonZero", Variant("-2.5"), platform::varBoolean, Is(true)},
    {"OtherTextToBoolean", Variant("yes"), platform::varBoolean,
     Fails(kCastError, "Could not convert variant of type (UnicodeString) into type (Boolean)")},
    {"TrueToInteger", Variant(true), platform::varInteger, Is(-1)},
    {"TrueToText", Variant(true), platform::varUString, Is(Variant("True"))},
    {"FalseToText", Variant(false), platform::varUString, Is(Variant("False"))},
    {"IntegerToOleStr", Variant(42), platform::varOleStr,
     Is(Variant::FromString(QStringLiteral("42"), platform::varOleStr))},
    {"DoubleToText", Variant(0.5), platform::varUString, Is(Variant("0.5"))},
    {"SingleKeepsItsPrecision", Variant::FromSingle(0.1f), platform::varDouble, Is(double(0.1f))},
    {"DoubleTooLargeForSingle", Variant(1e39), platform::varSingle,
     Fails(kOverflow, "Overflow while converting variant of type (Double) into type (Single)")},
    {"CurrencyToDouble", Curr(1.2345), platform::varDouble, Is(1.2345)},
    {"CurrencyTieToInteger", Curr(2.5), platform::varInteger, Is(2)},
    {"DoubleToCurrencyRounds", Variant(1.23456), platform::varCurrency, Is(Curr(1.2346))},
    {"TextToCurrency", Variant("1.5"), platform::varCurrency, Is(Curr(1.5))},
    {"IntegerTooLargeForCurrency", Variant(std::numeric_limits<qint64>::max()), platform::varCurrency,
     Fails(kOverflow, "Overflow while converting variant of type (Int64) into type (Currency)")},
    {"IntegerToDate", Variant(5), platform::varDate, Is(Variant::FromDateTime(5))},
    {"ObjectHandleToDate", Variant::FromObjectHandle(7), platform::varDate,
     Fails(kCastError, "Could not convert variant of type (Integer) into type (Date)")},
    {"ArrayToInteger", platform::VarArrayOf({Variant(1)}), platform::varInteger,
     Fails(kCastError, "Could not convert variant of type (Array of Variant) into type (Integer)")},
    {"ArrayToText", platform::VarArrayOf({Variant(1)}), platform::varUString,
     Fails(kCastError, "Could not convert variant of type (Array of Variant) into type (UnicodeString)")},
};

// Without this instantiation the parameterised test would not run on the table. The lambda names
// each case after its row, so a failure shows which row broke.
INSTANTIATE_TEST_SUITE_P(Table, VariantConversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(VariantText, NullAndEmptyAreEmptyTextOnlyThroughVarToStr)
{
    // VarToStr is the lenient way to text and turns Null into an empty string; AsString on the
    // same value raises.
    EXPECT_EQ(platform::VarToStr(Variant::Null()), QString());
    EXPECT_EQ(platform::VarToStr(Variant()), QString());
    EXPECT_THROW(Variant::Null().AsString(), platform::EVariantTypeCastError);
    const double when = 45292.75;
    EXPECT_EQ(platform::VarToStr(Variant::FromDateTime(when)), platform::DateTimeToStr(when));
    // CurrToStr takes the scaled integer, so 1.5 is passed as 15000.
    EXPECT_EQ(platform::VarToStr(Curr(1.5)), platform::CurrToStr(15000));
    // The largest unsigned value would print as -1 if it went through a signed 64-bit integer.
    EXPECT_EQ(platform::VarToStr(Variant::FromUInt64(std::numeric_limits<quint64>::max())),
              QStringLiteral("18446744073709551615"));
}

TEST(VariantText, TypeNames)
{
    // varArray is a flag combined with the element's code, and the text names both: Array of
    // Double.
    const struct {
        platform::TVarType code;
        const char* name;
    } names[] = {
        {platform::varEmpty, "Empty"},           {platform::varSmallint, "Smallint"},
        {platform::varOleStr, "OleStr"},         {platform::varShortInt, "ShortInt"},
        {platform::varLongWord, "LongWord"},     {platform::varString, "String"},
        {platform::varUString, "UnicodeString"}, {platform::varArray | platform::varDouble, "Array of Double"},
    };
    for (const auto& n : names)
        EXPECT_EQ(platform::VarTypeAsText(n.code), QString::fromUtf8(n.name));
}

TEST(VariantKinds, NumbersAreTheIntegerFloatAndCurrencyKindsOnly)
{
    // The type code decides and not the content. The text "3" converts to a number but is not
    // numeric, and neither are Booleans and dates, though they take part in arithmetic.
    const struct {
        Variant value;
        bool numeric;
    } rows[] = {
        {Variant(3), true},
        {Variant::FromByte(3), true},
        {Variant(qint64(3)), true},
        {Variant::FromUInt64(3), true},
        {Variant::FromSingle(0.5f), true},
        {Variant(0.5), true},
        {Curr(1.5), true},
        {Variant(QStringLiteral("3")), false},
        {Variant(true), false},
        {Variant::FromDateTime(45292.75), false},
        {Variant::Null(), false},
        {Variant(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::VarIsNumeric(row.value), row.numeric)
            << platform::VarTypeAsText(row.value.VarType()).toStdString();
}

// ---- operators -------------------------------------------------------------------

struct OperatorCase {
    const char* name;
    Variant left;
    // With two Booleans, And, Or and Xor give a Boolean, and text facing a Boolean is read as one.
    // A Boolean facing an Integer works bitwise with True as -1, so True and 6 is 6.
    TVarOp op;
    Variant right;
    // The kind is part of the expectation: Currency plus Integer stays Currency, but Currency plus
    // Double gives a Double.
    Outcome expected;
};

class VariantOperator : public testing::TestWithParam<OperatorCase> {};

// Integer division rounds its operands first and then truncates toward zero: 7.5 becomes 8 and
// gives 4, and -7 by 2 gives -3 with remainder -1. For an Integer the shift count wraps at 32, so
// 33 acts as 1, while an Int64 can shift by 40. Shifting right brings in zeros: -1 by 28 leaves
// the top four bits, 15.
TEST_P(VariantOperator, FollowsTheTable)
{
    const OperatorCase& c = GetParam();
    // VarOp takes the operator last, unlike the row, which reads left, operator, right. Division
    // has three different errors: EZeroDivide for 1 / 0, EInvalidOp for 0 / 0 and EDivByZero for
    // the integer operators.
    Check([&] { return platform::VarOp(c.left, c.right, c.op); }, c.expected);
}

// Adding one to it must raise an error, since no wider integer kind takes over from Int64.
const qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Two Integers give an Integer, or an Int64 when the result does not fit: 2147483647 + 1 is
// 2147483648. Text plus text joins, but text facing a number is read as a Double, so "1" + 2 is
// 3.0. Null on either side gives Null, and Empty acts as 0 or "". Divide gives a Double even for 6
// / 3. A date minus a date is a plain number, while a date plus a number stays a date. Currency
// products round halves to even: 0.0001 * 0.5 is 0.00005 and becomes 0.
const OperatorCase kOperators[] = {
    {"IntegerAdd", Variant(2), TVarOp::opAdd, Variant(3), Is(5)},
    {"IntegerOverflowBecomesInt64", Variant(2147483647), TVarOp::opAdd, Variant(1), Is(Variant(qint64(2147483648)))},
    {"Int64StaysInt64", Variant(qint64(1)), TVarOp::opAdd, Variant(1), Is(Variant(qint64(2)))},
    {"Int64Overflow", Variant(kInt64Max), TVarOp::opAdd, Variant(1), Fails(kOverflow, "Arithmetic overflow")},
    {"Int64MultiplyOverflow", Variant(kInt64Max), TVarOp::opMultiply, Variant(2),
     Fails(kOverflow, "Arithmetic overflow")},
    {"SmallKindsGiveInteger", Variant::FromByte(200), TVarOp::opAdd, Variant::FromSmallint(100), Is(300)},
    {"IntegerAndDouble", Variant(2), TVarOp::opAdd, Variant(0.5), Is(2.5)},
    {"NumericTextAndInteger", Variant("1"), TVarOp::opAdd, Variant(2), Is(3.0)},
    {"TextAndInteger", Variant("a"), TVarOp::opAdd, Variant(2),
     Fails(kCastError, "Could not convert variant of type (UnicodeString) into type (Double)")},
    {"Concatenation", Variant("ab"), TVarOp::opAdd, Variant("cd"), Is(Variant("abcd"))},
    {"AnsiConcatenationStaysAnsi", Str8("ab"), TVarOp::opAdd, Str8("cd"), Is(Str8("abcd"))},
    {"MixedConcatenationIsUnicode", Str8("ab"), TVarOp::opAdd, Variant("cd"), Is(Variant("abcd"))},
    {"TextTimesText", Variant("3"), TVarOp::opMultiply, Variant("4"), Is(12.0)},
    {"NullLeft", Variant::Null(), TVarOp::opAdd, Variant(1), Is(Variant::Null())},
    {"NullRight", Variant("x"), TVarOp::opMultiply, Variant::Null(), Is(Variant::Null())},
    {"NullAnd", Variant(true), TVarOp::opAnd, Variant::Null(), Is(Variant::Null())},
    {"EmptyIsZero", Variant(), TVarOp::opAdd, Variant(5), Is(5)},
    {"EmptyConcatenates", Variant(), TVarOp::opAdd, Variant("x"), Is(Variant("x"))},
    {"CurrencyAdd", Curr(1.5), TVarOp::opAdd, Curr(2.25), Is(Curr(3.75))},
    {"CurrencyMultiply", Curr(1.5), TVarOp::opMultiply, Curr(1.5), Is(Curr(2.25))},
    {"CurrencyMultiplyRoundsToEven", Curr(0.0001), TVarOp::opMultiply, Curr(0.5), Is(Curr(0))},
    {"CurrencyAndInteger", Curr(1.5), TVarOp::opAdd, Variant(1), Is(Curr(2.5))},
    {"CurrencyAndDouble", Curr(1.5), TVarOp::opAdd, Variant(0.25), Is(1.75)},
    {"DatePlusDays", Variant::FromDateTime(45000), TVarOp::opAdd, Variant(1), Is(Variant::FromDateTime(45001))},
    {"DaysPlusDate", Variant(0.5), TVarOp::opAdd, Variant::FromDateTime(45000), Is(Variant::FromDateTime(45000.5))},
    {"DateMinusDate", Variant::FromDateTime(45003), TVarOp::opSubtract, Variant::FromDateTime(45000), Is(3.0)},
    {"DateTimesNumber", Variant::FromDateTime(2), TVarOp::opMultiply, Variant(3), Is(6.0)},
    {"DivideIsAlwaysDouble", Variant(6), TVarOp::opDivide, Variant(3), Is(2.0)},
    {"DivideFraction", Variant(7), TVarOp::opDivide, Variant(2), Is(3.5)},
    {"DivideByZero", Variant(1), TVarOp::opDivide, Variant(0), Fails("EZeroDivide", "Floating point division by zero")},
    {"ZeroByZero", Variant(0.0), TVarOp::opDivide, Variant(0), Fails("EInvalidOp", "Invalid floating point operation")},
    {"FloatOverflow", Variant(1e308), TVarOp::opMultiply, Variant(10), Fails("EOverflow", "Floating point overflow")},
    {"IntDiv", Variant(7), TVarOp::opIntDivide, Variant(2), Is(3)},
    {"IntDivTruncates", Variant(-7), TVarOp::opIntDivide, Variant(2), Is(-3)},
    {"ModSignOfDividend", Variant(-7), TVarOp::opModulus, Variant(2), Is(-1)},
    {"IntDivRoundsFloats", Variant(7.5), TVarOp::opIntDivide, Variant(2), Is(4)},
    {"IntDivByZero", Variant(7), TVarOp::opIntDivide, Variant(0), Fails("EDivByZero", "Division by zero")},
    {"ModByZero", Variant(7), TVarOp::opModulus, Variant(), Fails("EDivByZero", "Division by zero")},
    {"Int64MinDivMinusOne", Variant(std::numeric_limits<qint64>::min()), TVarOp::opIntDivide, Variant(-1),
     Fails(kOverflow, "Arithmetic overflow")},
    {"ShiftLeft", Variant(1), TVarOp::opShiftLeft, Variant(4), Is(16)},
    {"ShiftCountWrapsAt32", Variant(1), TVarOp::opShiftLeft, Variant(33), Is(2)},
    {"ShiftRightIsLogical", Variant(-1), TVarOp::opShiftRight, Variant(28), Is(15)},
    {"Int64Shift", Variant(qint64(1)), TVarOp::opShiftLeft, Variant(40), Is(Variant(qint64(1) << 40))},
    {"IntegerOr", Variant(5), TVarOp::opOr, Variant(2), Is(7)},
    {"IntegerAnd", Variant(6), TVarOp::opAnd, Variant(3), Is(2)},
    {"IntegerXor", Variant(6), TVarOp::opXor, Variant(3), Is(5)},
    {"BooleanAnd", Variant(true), TVarOp::opAnd, Variant(false), Is(false)},
    {"BooleanOr", Variant(false), TVarOp::opOr, Variant(true), Is(true)},
    {"BooleanXor", Variant(true), TVarOp::opXor, Variant(true), Is(false)},
    {"BooleanAndIntegerIsBitwise", Variant(true), TVarOp::opAnd, Variant(6), Is(6)},
    {"TextFacingBooleanIsBoolean", Variant("True"), TVarOp::opAnd, Variant(false), Is(false)},
    {"BooleansAddAsIntegers", Variant(true), TVarOp::opAdd, Variant(true), Is(-2)},
    {"ArrayOperand", platform::VarArrayOf({Variant(1)}), TVarOp::opAdd, Variant(1),
     Fails("EVariantInvalidOpError", "Invalid variant operation")},
    {"ObjectHandleIsAnInteger", Variant::FromObjectHandle(41), TVarOp::opAdd, Variant(1), Is(42)},
};

INSTANTIATE_TEST_SUITE_P(Table, VariantOperator, testing::ValuesIn(kOperators),
                         [](const testing::TestParamInfo<OperatorCase>& info) { return info.param.name; });

TEST(VariantUnary, NotAndNegate)
{
    // Not is the bitwise complement for integers, so 0 gives -1 and 5 gives -6, and logical for
    // Booleans and for text that reads as one. Negating the smallest Integer needs 2147483648 and
    // moves to Int64; the smallest Int64 has nowhere to go and raises. -True is 1 because True
    // counts as -1.
    const struct {
        const char* name;
        Variant operand;
        // True runs VarNot on the operand, false runs VarNeg.
        bool isNot;
        Outcome expected;
    } cases[] = {
        {"not True", Variant(true), true, Is(false)},
        {"not 0", Variant(0), true, Is(-1)},
        {"not Int64", Variant(qint64(5)), true, Is(Variant(qint64(-6)))},
        {"not Null", Variant::Null(), true, Is(Variant::Null())},
        {"not 'false'", Variant("false"), true, Is(true)},
        {"not 'x'", Variant("x"), true,
         Fails(kCastError, "Could not convert variant of type (UnicodeString) into type (Int64)")},
        {"-5", Variant(5), false, Is(-5)},
        {"-MinInt", Variant(std::numeric_limits<qint32>::min()), false, Is(Variant(qint64(2147483648)))},
        {"-MinInt64", Variant(std::numeric_limits<qint64>::min()), false, Fails(kOverflow, "Arithmetic overflow")},
        {"-Currency", Curr(1.5), false, Is(Curr(-1.5))},
        {"-Date", Variant::FromDateTime(2), false, Is(Variant::FromDateTime(-2))},
        {"-'3'", Variant("3"), false, Is(-3.0)},
        {"-True", Variant(true), false, Is(1)},
        {"-Null", Variant::Null(), false, Is(Variant::Null())},
    };
    for (const auto& c : cases) {
        // All rows run inside one test, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        Check([&] { return c.isNot ? platform::VarNot(c.operand) : platform::VarNeg(c.operand); }, c.expected);
    }
}

// ---- comparisons -----------------------------------------------------------------

struct ComparisonCase {
    const char* name;
    Variant left;
    Variant right;
    TVariantRelationship expected;
};

class VariantComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(VariantComparison, FollowsTheRules)
{
    const ComparisonCase& c = GetParam();
    // The six operators below are checked against this result and not against the table, so a
    // wrong relationship and a disagreeing operator show up as separate failures.
    const TVariantRelationship r = platform::VarCompareValue(c.left, c.right);
    EXPECT_EQ(r, c.expected);
    // The six operators agree with the relationship.
    EXPECT_EQ(c.left == c.right, r == TVariantRelationship::vrEqual);
    EXPECT_EQ(c.left != c.right, r != TVariantRelationship::vrEqual);
    EXPECT_EQ(c.left < c.right, r == TVariantRelationship::vrLessThan);
    EXPECT_EQ(c.left > c.right, r == TVariantRelationship::vrGreaterThan);
    // Must be built from less or equal and not as "not greater": for NaN the relationship is
    // vrNotEqual, and both <= and >= have to be false.
    EXPECT_EQ(c.left <= c.right, r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual);
    EXPECT_EQ(c.left >= c.right, r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual);
}

// Text compares by character code, so "a" (97) is greater than "B" (66). Null equals Null and
// sorts before values. True is greater than False, yet equals -1 when it faces a number.
// 9007199254740993 is 2^53 + 1, which a Double cannot hold, so two Int64 values must be compared
// as integers. The largest UInt64 has the same 64 bits as Int64 -1 and must still be greater.
const ComparisonCase kComparisons[] = {
    {"TextIsOrdinal", Variant("a"), Variant("B"), TVariantRelationship::vrGreaterThan},
    {"TextIsCaseSensitive", Variant("abc"), Variant("ABC"), TVariantRelationship::vrGreaterThan},
    {"SameText", Variant("abc"), Str8("abc"), TVariantRelationship::vrEqual},
    {"NumericTextAgainstNumber", Variant("10"), Variant(9), TVariantRelationship::vrGreaterThan},
    {"NumberAgainstNumericText", Variant(2.5), Variant("2.5"), TVariantRelationship::vrEqual},
    {"NullEqualsNull", Variant::Null(), Variant::Null(), TVariantRelationship::vrEqual},
    {"NullBeforeValues", Variant::Null(), Variant(0), TVariantRelationship::vrLessThan},
    {"ValuesAfterNull", Variant(""), Variant::Null(), TVariantRelationship::vrGreaterThan},
    {"EmptyIsZero", Variant(), Variant(0), TVariantRelationship::vrEqual},
    {"EmptyIsEmptyText", Variant(), Variant(""), TVariantRelationship::vrEqual},
    {"IntegerAndDouble", Variant(1), Variant(1.0), TVariantRelationship::vrEqual},
    {"DoubleOrder", Variant(2), Variant(1.5), TVariantRelationship::vrGreaterThan},
    {"CurrencyAndDouble", Curr(1.5), Variant(1.5), TVariantRelationship::vrEqual},
    {"CurrencyAndInteger", Curr(1.5), Variant(2), TVariantRelationship::vrLessThan},
    {"DateAndNumber", Variant::FromDateTime(45000), Variant(45000), TVariantRelationship::vrEqual},
    {"BooleanOrder", Variant(true), Variant(false), TVariantRelationship::vrGreaterThan},
    {"TrueIsMinusOne", Variant(true), Variant(-1), TVariantRelationship::vrEqual},
    {"TextFacingBoolean", Variant("TRUE"), Variant(true), TVariantRelationship::vrEqual},
    {"UInt64BeyondInt64", Variant::FromUInt64(std::numeric_limits<quint64>::max()), Variant(qint64(-1)),
     TVariantRelationship::vrGreaterThan},
    {"Int64Precision", Variant(qint64(9007199254740993)), Variant(qint64(9007199254740992)),
     TVariantRelationship::vrGreaterThan},
    {"NaN", Variant(std::nan("")), Variant(1), TVariantRelationship::vrNotEqual},
    {"ObjectHandleAndItsNumber", Variant::FromObjectHandle(12), Variant(12), TVariantRelationship::vrEqual},
};

INSTANTIATE_TEST_SUITE_P(Table, VariantComparison, testing::ValuesIn(kComparisons),
                         [](const testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

TEST(VariantComparisonErrors, TextThatIsNoNumberAgainstANumber)
{
    // Raises instead of answering false when the text cannot be read as a number. The cast to void
    // only discards the unused result.
    EXPECT_THROW((void)(Variant("x") < Variant(1)), platform::EVariantTypeCastError);
    // Arrays take no part in comparisons, not even in a test for equality with an empty array.
    EXPECT_THROW((void)(platform::VarArrayOf({}) == Variant(1)), platform::EVariantInvalidOpError);
}

// ---- object handles ----------------------------------------------------------------

TEST(VariantObject, TravelsAsAnIntegerAndResolvesOnlyWhileAlive)
{
    // Held by a unique_ptr so that the test can end the object's life while Variants still carry
    // its handle.
    auto object = std::make_unique<platform::TObject>();
    const Variant v = Variant::FromObject(object.get());
    EXPECT_TRUE(v.IsObject());
    // The type code is that of an ordinary Integer, so only IsObject tells the two apart.
    EXPECT_EQ(v.VarType(), platform::varInteger);
    EXPECT_EQ(platform::ObjectFromHandle(v.AsObjectHandle()), object.get());
    EXPECT_EQ(platform::VarToStr(v), QString::number(object->Handle()));

    // A number computed by a script names the same object.
    const Variant computed = v + Variant(0);
    // Arithmetic gives a plain Integer and loses the object mark, but the number is unchanged and
    // still resolves.
    EXPECT_FALSE(computed.IsObject());
    EXPECT_EQ(platform::ObjectFromHandle(computed.AsObjectHandle()), object.get());

    object.reset();
    // The Variant does not keep the object alive. Its old handle now resolves to null and not to a
    // dangling pointer.
    EXPECT_EQ(platform::ObjectFromHandle(v.AsObjectHandle()), nullptr);
    EXPECT_EQ(Variant::FromObject(nullptr).AsObjectHandle(), 0u);
    // Handles are unsigned, so a negative number is refused as an overflow and not wrapped round
    // to a large handle. Zero stands for no object.
    EXPECT_THROW(Variant(-1).AsObjectHandle(), platform::EVariantOverflowError);
}

// ---- arrays ----------------------------------------------------------------------------

TEST(VariantArray, BoundsElementsAndConversionOnPut)
{
    // Bounds come as pairs of low and high, one pair for each dimension: 1..3 by -1..1, nine
    // elements.
    Variant a = platform::VarArrayCreate({1, 3, -1, 1}, platform::varInteger);
    EXPECT_EQ(a.VarType(), platform::varArray | platform::varInteger);
    EXPECT_EQ(platform::VarArrayDimCount(a), 2);
    // Dimensions are numbered from 1, whatever the element bounds are.
    EXPECT_EQ(platform::VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(platform::VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(platform::VarArrayLowBound(a, 2), -1);
    EXPECT_EQ(platform::VarArrayHighBound(a, 2), 1);

    // An element that was not written reads as the zero of the element type and not as Empty.
    const Variant fresh = platform::VarArrayGet(a, {2, 0});
    EXPECT_EQ(fresh.VarType(), platform::varInteger);
    EXPECT_EQ(fresh.AsInteger(), 0);

    // The array has a fixed element type, so the text is converted as it is stored and reads back
    // as an Integer.
    platform::VarArrayPut(a, Variant("7"), {3, 1});
    const Variant put = platform::VarArrayGet(a, {3, 1});
    EXPECT_EQ(put.VarType(), platform::varInteger);
    EXPECT_EQ(put.AsInteger(), 7);
    // Another cell in the same column is still 0, so the write went to the right place.
    EXPECT_EQ(platform::VarArrayGet(a, {1, 1}).AsInteger(), 0);
    EXPECT_THROW(platform::VarArrayPut(a, Variant("x"), {1, 1}), platform::EVariantTypeCastError);
}

TEST(VariantArray, CopiesAreIndependentValues)
{
    // VarArrayOf numbers its elements from 0 and lets them differ in kind, so index 1 is the text.
    Variant a = platform::VarArrayOf({Variant(1), Variant("two")});
    const Variant copy = a;
    platform::VarArrayPut(a, Variant(3.5), {1});
    // The write through the original must not show in a copy taken before it.
    EXPECT_EQ(platform::VarArrayGet(copy, {1}).AsString(), QStringLiteral("two"));
    EXPECT_EQ(platform::VarArrayGet(a, {1}).AsDouble(), 3.5);

    // An array may hold itself as an element without either seeing later writes.
    platform::VarArrayPut(a, a, {0});
    platform::VarArrayPut(a, Variant(9), {1});
    // The element is a snapshot from the moment it was stored. It keeps 3.5 at index 1, although
    // the outer array has 9 there by now.
    const Variant inner = platform::VarArrayGet(a, {0});
    EXPECT_EQ(platform::VarArrayGet(inner, {1}).AsDouble(), 3.5);
}

TEST(VariantArray, RedimKeepsElements)
{
    Variant one = platform::VarArrayCreate({0, 9}, platform::varVariant);
    for (int i = 0; i <= 9; ++i)
        platform::VarArrayPut(one, Variant(i * 10), {i});
    // The argument is the new high bound of the last dimension and not a count: 2 leaves the three
    // elements 0..2.
    platform::VarArrayRedim(one, 2);
    EXPECT_EQ(platform::VarArrayHighBound(one, 1), 2);
    EXPECT_EQ(platform::VarArrayGet(one, {2}).AsInteger(), 20);
    EXPECT_THROW(platform::VarArrayGet(one, {3}), platform::EVariantBadIndexError);
    platform::VarArrayRedim(one, 4);
    // Index 4 held 40 before the array shrank. Growing it again gives an Empty cell and does not
    // bring the old value back.
    EXPECT_TRUE(platform::VarArrayGet(one, {4}).IsEmpty());
    EXPECT_EQ(platform::VarArrayGet(one, {1}).AsInteger(), 10);

    // Growing the last dimension of a table keeps every cell in place.
    Variant table = platform::VarArrayCreate({0, 1, 5, 6}, platform::varVariant);
    // Each value spells out its own position, so (1, 5) holds 105 and a cell that moved is
    // recognised at once.
    for (int i = 0; i <= 1; ++i)
        for (int j = 5; j <= 6; ++j)
            platform::VarArrayPut(table, Variant(i * 100 + j), {i, j});
    // The second dimension grows from two cells to four, so a row's distance from the next one
    // changes. Copying the elements as one flat block would put some under the wrong indexes.
    platform::VarArrayRedim(table, 8);
    for (int i = 0; i <= 1; ++i)
        for (int j = 5; j <= 6; ++j)
            EXPECT_EQ(platform::VarArrayGet(table, {i, j}).AsInteger(), i * 100 + j);
    EXPECT_TRUE(platform::VarArrayGet(table, {1, 8}).IsEmpty());

    // A one-dimension array may become empty.
    platform::VarArrayRedim(one, -1);
    // A high bound one below the low bound is how an empty dimension is written.
    EXPECT_EQ(platform::VarArrayHighBound(one, 1), -1);
}

TEST(VariantArray, RejectsBadBoundsAndIndexes)
{
    const char* const createError = "Error creating variant or safe array";
    const char* const badIndex = "Variant or safe array index out of bounds";
    // Several rows capture this array by reference, so it must live until the loop below has run
    // them.
    Variant a = platform::VarArrayCreate({0, 4}, platform::varVariant);
    const struct {
        const char* name;
        std::function<Variant()> run;
        Outcome expected;
    } cases[] = {
        {"odd bound count",
         [] {
             // The third bound has no partner, so the list does not describe whole dimensions.
             return platform::VarArrayCreate({0, 1, 2}, platform::varVariant);
         },
         Fails("EVariantArrayCreateError", createError)},
        {"high below low - 1",
         [] {
             // With a low bound of 5, a high bound of 4 would mean an empty dimension; 3 is one
             // too low.
             return platform::VarArrayCreate({5, 3}, platform::varVariant);
         },
         Fails("EVariantArrayCreateError", createError)},
        {"element type Null",
         [] {
             return platform::VarArrayCreate({0, 1}, platform::varNull);
         },
         Fails("EVariantArrayCreateError", createError)},
        {"too many elements",
         [] {
             // 100000 by 100000 elements is 10,000,000,000, which is refused although either
             // dimension alone is modest.
             return platform::VarArrayCreate({0, 99999, 0, 99999}, platform::varByte);
         },
         Fails("EVariantArrayCreateError", createError)},
        {"empty then huge",
         [] {
             // The empty first dimension makes the total zero, but the second is 2147483648 long.
             // The size check must not be satisfied by the zero product.
             return platform::VarArrayCreate({0, -1, 0, 2147483647}, platform::varByte);
         },
         Fails("EVariantArrayCreateError", createError)},
        {"index above", [&] { return platform::VarArrayGet(a, {5}); }, Fails("EVariantBadIndexError", badIndex)},
        {"index below", [&] { return platform::VarArrayGet(a, {-1}); }, Fails("EVariantBadIndexError", badIndex)},
        {"index count",
         [&] {
             // Two indexes for one dimension raise an argument error; the index error is kept for
             // the right number of indexes with a wrong value.
             return platform::VarArrayGet(a, {0, 0});
         },
         Fails("EVariantInvalidArgError", "Invalid argument")},
        {"dimension 2 of 1", [&] { return Variant(platform::VarArrayLowBound(a, 2)); },
         Fails("EVariantBadIndexError", badIndex)},
        {"not an array", [] { return platform::VarArrayGet(Variant(1), {0}); },
         Fails("EVariantNotAnArrayError", "Variant is not an array")},
        {"redim below low",
         [&] {
             // Works on a copy, so the check of the high bound after the loop is about the
             // untouched array.
             Variant b = a;
             platform::VarArrayRedim(b, -2);
             return b;
         },
         Fails("EVariantArrayCreateError", createError)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Check(c.run, c.expected);
    }
    // Asking for the number of dimensions is allowed for a plain value and gives 0, unlike reading
    // an element, which raises.
    EXPECT_EQ(platform::VarArrayDimCount(Variant("x")), 0);
    EXPECT_EQ(platform::VarArrayHighBound(a, 1), 4);
    // Handlers written for the general variant error still catch both array errors.
    EXPECT_THROW(platform::VarArrayCreate({5, 3}, platform::varVariant), platform::EVariantError);
    EXPECT_THROW(platform::VarArrayGet(Variant(1), {0}), platform::EVariantError);
}

// ---- custom types ----------------------------------------------------------------------

// A set of small ordinals kept as a bit mask, as a script interpreter keeps them.
class SetType : public platform::TCustomVariantType {
public:
    SetType() : TCustomVariantType(QStringLiteral("Set")) {}

    // Unwraps the mask to a plain number and leaves the rest to the ordinary conversion rules,
    // including their errors.
    Variant CastTo(const Variant& source, platform::TVarType target) const override
    {
        return Variant(source.CustomWord()).AsType(target);
    }
    // AsInt64 raises for a source that is no number, so such a value does not become a set.
    Variant CastFrom(const Variant& source) const override { return Variant::FromCustom(*this, source.AsInt64()); }
    Variant BinaryOp(const Variant& left, const Variant& right, TVarOp op) const override
    {
        // Addition is the one operator handled here; the base class answers the others by raising
        // the invalid operation error.
        if (op != TVarOp::opAdd)
            return TCustomVariantType::BinaryOp(left, right, op);
        // Adding is a union of bits: 5 with 2 gives 7, and a bit present on both sides is counted
        // once.
        return Variant::FromCustom(*this, Mask(left) | Mask(right));
    }
    TVariantRelationship Compare(const Variant& left, const Variant& right) const override
    {
        // There is no order between sets, so unequal ones answer vrNotEqual and neither side is
        // less.
        return Mask(left) == Mask(right) ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    }
    QString Text(const Variant& value) const override { return QStringLiteral("[%1]").arg(value.CustomWord()); }

private:
    // Lets either operand be a plain number. A value of this very type gives its stored word
    // directly, and anything else goes through the integer conversion.
    qint64 Mask(const Variant& v) const { return v.CustomType() == this ? v.CustomWord() : v.AsInt64(); }
};

// A type that only names itself: every operation is refused.
class BareType : public platform::TCustomVariantType {
public:
    BareType() : TCustomVariantType(QStringLiteral("Bare")) {}
};

// A payload must derive from TCustomVariantData to be carried by a Variant.
struct Holder : platform::TCustomVariantData {
    QString field;
};

const SetType& TheSetType()
{
    // The initialiser runs once. Registering on every call would make a new type each time, and
    // values made earlier would belong to a different one.
    static const SetType* type = [] {
        auto owned = std::make_unique<SetType>();
        // Taken before the move, because the unique_ptr is empty afterwards. The registry owns the
        // type from then on, so the pointer holds as long as the type stays registered.
        const SetType* raw = owned.get();
        platform::RegisterCustomVariantType(std::move(owned));
        return raw;
    }();
    return *type;
}

const BareType& TheBareType()
{
    // Registered once and left in place, in the same way as the set type. A test that needs to
    // unregister must bring its own instance.
    static const BareType* type = [] {
        auto owned = std::make_unique<BareType>();
        const BareType* raw = owned.get();
        platform::RegisterCustomVariantType(std::move(owned));
        return raw;
    }();
    return *type;
}

TEST(VariantCustom, RegisteredTypesGetTheirOwnCodes)
{
    const platform::TVarType set = TheSetType().VarType();
    const platform::TVarType bare = TheBareType().VarType();
    // Codes are handed out at registration, so the test checks their range and that they differ,
    // not exact numbers.
    EXPECT_GE(set, 0x010F);
    EXPECT_LE(set, platform::varTypeMask);
    EXPECT_NE(set, bare);
    EXPECT_NE(set, platform::varUString);
    EXPECT_EQ(platform::FindCustomVariantType(set), &TheSetType());
    EXPECT_EQ(platform::VarTypeAsText(set), QStringLiteral("Set"));
    // A built-in code belongs to no custom type, and the lookup says so with null.
    EXPECT_EQ(platform::FindCustomVariantType(platform::varUString), nullptr);
}

TEST(VariantCustom, OperationsGoToTheType)
{
    const SetType& type = TheSetType();
    const Variant ac = Variant::FromCustom(type, 0b101);
    EXPECT_EQ(ac.VarType(), type.VarType());
    EXPECT_TRUE(ac.IsCustom());
    EXPECT_EQ(platform::VarToStr(ac), QStringLiteral("[5]"));
    // Goes through CastTo of the type, as does the conversion to Double on the next line.
    EXPECT_EQ(ac.AsInteger(), 5);
    EXPECT_EQ(ac.AsType(platform::varDouble).VarType(), platform::varDouble);

    // The custom side decides whichever side it is on.
    const Variant union1 = ac + Variant::FromCustom(type, 0b010);
    // The left side is a plain Integer, but the custom type still decides: 2 | 5 is 7, where
    // ordinary addition would give the same number without the custom kind.
    const Variant union2 = Variant(2) + ac;
    EXPECT_EQ(union1.CustomWord(), 7);
    EXPECT_EQ(union2.CustomWord(), 7);
    EXPECT_TRUE(union1 == union2);
    // Both operators rest on the type's Compare, which reports only equal or not equal.
    EXPECT_TRUE(ac != union1);

    // Converting to a custom code calls CastFrom of the type registered under it.
    const Variant fromInteger = Variant(6).AsType(type.VarType());
    EXPECT_EQ(fromInteger.CustomType(), &type);
    EXPECT_EQ(fromInteger.CustomWord(), 6);
    // Multiplication falls through to the base class, whose refusal must reach the caller
    // unchanged.
    Check([&] { return ac * ac; }, Fails("EVariantInvalidOpError", "Invalid variant operation"));
}

TEST(VariantCustom, DefaultsRefuseWithThePlatformErrors)
{
    const Variant bare = Variant::FromCustom(TheBareType(), 1);
    Check([&] { return Variant(bare.AsInteger()); },
          Fails(kCastError, "Could not convert variant of type (Bare) into type (Integer)"));
    // VarToStr forgives Null but not a type without a text form; it raises the same error as any
    // other failed conversion.
    Check([&] { return Variant(platform::VarToStr(bare)); },
          Fails(kCastError, "Could not convert variant of type (Bare) into type (UnicodeString)"));
    Check([&] { return Variant(1).AsType(TheBareType().VarType()); },
          Fails(kCastError, "Could not convert variant of type (Integer) into type (Bare)"));
    Check([&] { return bare + Variant(1); }, Fails("EVariantInvalidOpError", "Invalid variant operation"));
    // Even comparing a value with itself is refused, so there is no shortcut for identical
    // operands. The bool is wrapped in a Variant because Check needs one.
    Check([&] { return Variant(bare == bare); }, Fails("EVariantInvalidOpError", "Invalid variant operation"));
    Check([&] { return -bare; }, Fails("EVariantInvalidOpError", "Invalid variant operation"));
}

TEST(VariantCustom, AnUnregisteredTypeIsGoneAndItsCodeNeverReturns)
{
    // A separate instance of the same class, so that unregistering it does not touch the one other
    // tests share.
    const platform::TVarType first = platform::RegisterCustomVariantType(std::make_unique<BareType>());
    platform::UnregisterCustomVariantType(first);
    EXPECT_EQ(platform::FindCustomVariantType(first), nullptr);
    const platform::TVarType second = platform::RegisterCustomVariantType(std::make_unique<BareType>());
    // If the code were given out again, a Variant left over from the first type would be handled
    // by the second.
    EXPECT_NE(second, first);
    EXPECT_NE(platform::FindCustomVariantType(second), nullptr);
    platform::UnregisterCustomVariantType(second);
}

TEST(VariantCustom, CopiesShareThePayload)
{
    auto holder = std::make_shared<Holder>();
    const Variant record = Variant::FromCustom(TheBareType(), 0, holder);
    const Variant copy = record;
    // The cast relies on the payload having been created as a Holder. Writing through one copy
    // changes what the other sees, in contrast to arrays, whose copies are independent.
    static_cast<Holder&>(*copy.CustomData()).field = QStringLiteral("x");
    EXPECT_EQ(static_cast<const Holder&>(*record.CustomData()).field, QStringLiteral("x"));
    // A value that is not custom has no payload and answers null.
    EXPECT_EQ(Variant(1).CustomData(), nullptr);
}

} // namespace
