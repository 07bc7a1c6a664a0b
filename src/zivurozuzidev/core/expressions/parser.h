#pragma once

#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/persistent.h"

#include <QString>
#include <functional>

// The evaluator of every report expression. Str2OPZ turns infix text into
// a compact reverse-Polish text (operands followed by a blank, function
// calls as their source text, operators as single characters), CalcOPZ
// evaluates such a text on a stack of Variants, and Calc does both. Names
// and function calls go to the two callbacks, which the owning report binds
// to its value and function resolution; arguments travel as unevaluated
// texts, so a function evaluates only what it needs.
//
// Rules templates depend on: "or" and "and" bind as tightly as "*" (they
// add and multiply), comparisons give the integers 1 and 0, "/" by zero gives
// 0, and with the report's ConvertNulls off a Null operand of a two-operand
// operator becomes the zero of the other operand's kind. A "-", "+" or "not"
// that follows another operator applies to the operand after it (2*-3 is
// -6). An operator without its operands, a call whose parentheses do not
// balance, an unclosed "(", or an expression past the limits of limits.h
// raises ERMParserError naming the expression.
namespace zivurozuzidev {

class ERMParserError : public platform::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "ERMParserError"; }
};

// The operator codes of the reverse-Polish text.
enum TRMParserCode : char16_t {
    rmpGreaterEqual = 1,
    rmpLessEqual = 2,
    rmpNotEqual = 3,
    rmpOr = 4,
    rmpAnd = 5,
    rmpNegate = 6,
    rmpPlus = 7,
    rmpNot = 8,
    rmpMod = 9,
};

// (name, value): the name upper-cased, or a bracketed text as written.
using TRMGetPValueEvent = std::function<void(const QString& name, platform::Variant& value)>;
// (upper-case name, argument texts, value, found).
using TRMFunctionEvent =
    std::function<void(const QString& name, TRMParamArray& params, platform::Variant& value, bool& found)>;

class TRMParser : public TRMCustomParser {
public:
    KELVORA_CLASS(TRMParser)

    QString Str2OPZ(const QString& text) override;
    platform::Variant CalcOPZ(const QString& text);
    // The default when the result is Null.
    platform::Variant CalcOPZ(const QString& text, const platform::Variant& defaultValue);
    // Returns value itself while a script calls (the argument is a value
    // already); otherwise its text (Null as the empty text) compiled and
    // evaluated.
    platform::Variant Calc(const platform::Variant& value) override;
    QString GetIdentify(const QString& text, int& position) override;
    void GetParameters(const QString& text, int& position, int maximum, TRMParamArray& params) override;

    bool InScript() const { return inScript_; }
    void SetInScript(bool value) { inScript_ = value; }
    TRMGetPValueEvent OnGetValue;
    TRMFunctionEvent OnFunction;

private:
    // Errors name source, the text the expression was written as.
    platform::Variant Evaluate(const QString& text, const QString& source);

    bool inScript_ = false;
};

} // namespace zivurozuzidev
