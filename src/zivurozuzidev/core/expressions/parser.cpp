/*
 * Compiles infix expression text to reverse-Polish text and evaluates that on a stack of Variants.
 * Calc chains the two steps: Str2OPZ orders operands and operators, then Evaluate walks the result
 * from left to right and turns to OnGetValue and OnFunction for names and calls. The compiled form
 * keeps calls and bracketed parts as source text, so both passes cut tokens with the same readers
 * and must agree on where a token ends. Evaluation can re-enter itself through the callbacks and
 * name[...] parts; a per-thread depth count bounds that.
 */
#include "zivurozuzidev/core/expressions/parser.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/typeinfo.h"

#include <vector>

using platform::Variant;

namespace zivurozuzidev {

namespace {

// GetParameters hands over at least this many slots, unused ones Null, so a function may look at
// an optional argument up to index 10 without checking the array's size.
constexpr int kParamSlots = 11;

bool IsDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u' ':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'[': return true;
    default: return false;
    }
}

bool IsOperatorChar(QChar c)
{
    switch (c.unicode()) {
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>': return true;
    default: return false;
    }
}

bool IsUnary(QChar op)
{
    return op == QChar(rmpNegate) || op == QChar(rmpPlus) || op == QChar(rmpNot);
}

// A smaller number binds tighter; "(" on the stack stops every operator.
int Priority(QChar op)
{
    // Equal numbers release each other, so operators group to the left: "8-3-2" becomes "8 3 -2
    // -", that is 3. In "1+2*3" the "*" (1) leaves the "+" (2) waiting, which gives "1 2 3 *+".
    // "(" falls to 5, above the operators, so nothing is released past it.
    switch (op.unicode()) {
    case rmpOr:
    case rmpAnd:
    case rmpNot:
    case rmpMod:
    case u'*':
    case u'/': return 1;
    case rmpNegate:
    case rmpPlus:
    case u'+':
    case u'-': return 2;
    case u'<':
    case u'=':
    case u'>':
    case rmpGreaterEqual:
    case rmpLessEqual:
    case rmpNotEqual: return 3;
    default: return 5;
    }
}

bool QuotedBy(const QString& text, QChar quote)
{
    return text.size() >= 2 && text.front() == quote && text.back() == quote;
}

[[noreturn]] void Fail(const QString& expression, const QString& reason)
{
    // Quoted as far as a message shows it: an expression of thousands of
    // brackets is named by its start.
    constexpr qsizetype kQuotedChars = 64;
    const QString quoted =
        expression.size() > kQuotedChars ? expression.left(kQuotedChars) + QStringLiteral("…") : expression;
    throw ERMParserError(QStringLiteral("表达式“%1”有误：%2").arg(quoted, reason));
}

// The token from i (0-based), i ending on the delimiter after it. A
// double-quoted part may hold delimiters: a field name with blanks stays
// one token. While an expression is compiled a ";" ends it, also right
// after a token.
QString ReadToken(const QString& text, int& i, bool semicolonEnds = false)
{
    const int n = int(text.size());
    while (i < n && text.at(i).unicode() <= 32)
        ++i;
    const int start = i;
    int quotes = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        // Inside an open double quote a delimiter is passed over, but one that is the last
        // character still ends the token. When i already stands on a delimiter, the token is empty
        // and i does not pass it, so the caller has to step on.
        if ((IsDelimiter(c) || (semicolonEnds && c == u';')) && ((quotes & 1) == 0 || i + 1 >= n))
            break;
        if (c == u'"')
            ++quotes;
    }
    return text.mid(start, i - start);
}

// The quoted text from the quote at i, quotes included ("''" inside is one
// quote); without a closing quote it runs to the end. i ends after it.
QString ReadQuoted(const QString& text, int& i)
{
    const int n = int(text.size());
    const int start = i++;
    while (i < n) {
        if (text.at(i) == u'\'') {
            if (i + 1 < n && text.at(i + 1) == u'\'') {
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        ++i;
    }
    return text.mid(start, i - start);
}

// The inner text of the bracketed part at i; i ends after its "]".
QString ReadBracketed(const QString& text, int& i, const QString& expression)
{
    int start = i + 1;
    int end = start;
    QString inner;
    RMNextBracketedExpr(text, start, end, inner);
    if (end <= start || start != i + 1)
        Fail(expression, QStringLiteral("方括号不配对"));
    i = end;
    return inner;
}

QString Unquoted(const QString& quoted)
{
    // ReadQuoted accepts text that runs to the end, so the closing quote is cut only if it is
    // there. 'it''s' gives it's.
    QString inner = quoted.mid(1);
    if (inner.endsWith(u'\''))
        inner.chop(1);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

// Depth of evaluations in progress on this thread: brackets, function
// arguments and dictionary variables evaluate inside an evaluation.
thread_local int evaluationDepth = 0;

class TDepthGuard {
public:
    explicit TDepthGuard(const QString& expression)
    {
        // The check comes before the increment: a constructor that throws gets no destructor call,
        // so a count raised first would stay raised for later evaluations on the thread.
        if (evaluationDepth >= platform::MaxRMExpressionDepth)
            Fail(expression, QStringLiteral("嵌套过深"));
        ++evaluationDepth;
    }
    ~TDepthGuard() { --evaluationDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
};

Variant ZeroLike(const Variant& other)
{
    // The kind matters to the operator: text beside a Null is joined with empty text, a boolean
    // meets a boolean. Other kinds, dates included, meet the integer 0.
    if (other.IsString())
        return Variant(QString());
    if (other.VarType() == platform::varBoolean)
        return Variant(false);
    return Variant(0);
}

Variant Compare(const Variant& left, const Variant& right, QChar op)
{
    const platform::TVariantRelationship r = platform::VarCompareValue(left, right);
    using R = platform::TVariantRelationship;
    bool holds = false;
    switch (op.unicode()) {
    case u'<': holds = r == R::vrLessThan; break;
    case u'>': holds = r == R::vrGreaterThan; break;
    case u'=': holds = r == R::vrEqual; break;
    case rmpNotEqual: holds = r != R::vrEqual; break;
    case rmpGreaterEqual: holds = r == R::vrGreaterThan || r == R::vrEqual; break;
    case rmpLessEqual: holds = r == R::vrLessThan || r == R::vrEqual; break;
    default: break;
    }
    return Variant(holds ? 1 : 0);
}

Variant Apply(const Variant& left, const Variant& right, QChar op)
{
    using platform::TVarOp;
    // An "or" of two true comparisons is 1 + 1 = 2, so a condition has to be tested against 0, not
    // against 1.
    switch (op.unicode()) {
    case u'+':
    case rmpOr: return platform::VarOp(left, right, TVarOp::opAdd);
    case u'-': return platform::VarOp(left, right, TVarOp::opSubtract);
    case u'*':
    case rmpAnd: return platform::VarOp(left, right, TVarOp::opMultiply);
    case u'/':
        if (platform::VarCompareValue(right, Variant(0)) == platform::TVariantRelationship::vrEqual)
            return Variant(0);
        return platform::VarOp(left, right, TVarOp::opDivide);
    case rmpMod: return platform::VarOp(left, right, TVarOp::opModulus);
    default: return Compare(left, right, op);
    }
}

bool IsBinary(QChar c)
{
    switch (c.unicode()) {
    case rmpGreaterEqual:
    case rmpLessEqual:
    case rmpNotEqual:
    case rmpOr:
    case rmpAnd:
    case rmpMod: return true;
    default: return IsOperatorChar(c);
    }
}

} // namespace

const platform::TClassInfo& TRMParser::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMParser"), TRMCustomParser::StaticClassInfo(), {});
    return info;
}

// position is 1-based on entry and exit, while ReadToken counts from 0. For "  Sum(x)" and
// position 1 the blanks are skipped, "Sum" comes back and position becomes 6, the place of the
// "(".
QString TRMParser::GetIdentify(const QString& text, int& position)
{
    int i = position - 1;
    const QString token = ReadToken(text, i);
    position = i + 1;
    return token;
}

// Splits the arguments of a call without evaluating them. position enters as the 1-based place of
// "(" and leaves one past the matching ")": for "F(a,b)" it goes from 2 to 7, and params starts
// with "a" and "b". A maximum below the slot count is raised to it, and a larger number of
// arguments grows the array.
void TRMParser::GetParameters(const QString& text, int& position, int maximum, TRMParamArray& params)
{
    const int n = int(text.size());
    int i = position; // 0-based: the character after "("
    int depth = 1;
    bool inQuote = false;
    int argStart = i;
    int count = 0;
    params.assign(size_t(qMax(maximum, kParamSlots)), Variant::Null());
    const auto add = [&](const Variant& argument) {
        if (count >= platform::MaxRMFunctionArguments)
            Fail(text, QStringLiteral("函数参数过多"));
        if (size_t(count) >= params.size())
            params.push_back(Variant::Null());
        params[size_t(count++)] = argument;
    };
    for (;; ++i) {
        if (i >= n)
            Fail(text, QStringLiteral("括号不配对"));
        const QChar c = text.at(i);
        // A doubled quote flips the flag twice and so leaves it as it was; quoted text may hold
        // commas and parentheses.
        if (c == u'\'') {
            inQuote = !inQuote;
        } else if (!inQuote) {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth == 0)
                    break;
            } else if (c == u',' && depth == 1) {
                add(Variant(text.mid(argStart, i - argStart)));
                argStart = i + 1;
            }
        }
    }
    const QString last = text.mid(argStart, i - argStart);
    // An empty last argument becomes Null, so "F()" delivers Nulls throughout, whereas an empty
    // one before a comma arrives as empty text.
    add(last.isEmpty() ? Variant::Null() : Variant(last));
    position = i + 2;
}

// Operands go straight to the output; operators wait on the stack until one that binds no tighter,
// a ")" or the end of the text releases them. "(1+2)*3" gives "1 2 +3 *": the ")" releases the
// "+", and the "*" waits for the 3.
QString TRMParser::Str2OPZ(const QString& text)
{
    if (QuotedBy(text, u'"'))
        return text;
    const int n = int(text.size());
    QString out;
    out.reserve(n + 8);
    QString stack; // its last character is the top
    bool operand = false;

    const auto handleOperator = [&](QChar op) {
        // operand tells whether a value has just been completed. Without one, "-" is a sign and
        // "+" has no effect: "2*-3" becomes "2 3 " followed by rmpNegate and "*".
        if (!operand) {
            if (op == u'-')
                op = QChar(rmpNegate);
            else if (op == u'+')
                op = QChar(rmpPlus);
        }
        // A prefix operator waits for its operand: it pops nothing, so
        // "2*-3" is 2 * (-3) instead of an operator without operands.
        if (!IsUnary(op) && !stack.isEmpty() && Priority(op) >= Priority(stack.back())) {
            while (!stack.isEmpty() && Priority(op) >= Priority(stack.back())) {
                out += stack.back();
                stack.chop(1);
            }
        }
        stack += op;
        operand = false;
    };

    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A tab between tokens is dropped here and cannot reach the output as an operator code;
        // the codes 1 to 9 lie in the same range.
        if (c.unicode() <= 32) {
            ++i;
        } else if (c == u';') {
            break;
        } else if (c == u'(') {
            stack += c;
            operand = false;
            ++i;
        } else if (c == u')') {
            // Releases the operators down to the nearest "(" and drops that too. operand is left
            // alone: the group now counts as a value, so the "-" in "(a)-b" subtracts.
            const qsizetype open = stack.lastIndexOf(u'(');
            if (open >= 0) {
                for (qsizetype k = stack.size() - 1; k > open; --k)
                    out += stack.at(k);
                stack.truncate(open);
            }
            ++i;
        } else if (IsOperatorChar(c)) {
            QChar op = c;
            if (i + 1 < n) {
                const QChar next = text.at(i + 1);
                if (c == u'<' && next == u'>')
                    op = QChar(rmpNotEqual);
                else if (c == u'>' && next == u'=')
                    op = QChar(rmpGreaterEqual);
                else if (c == u'<' && next == u'=')
                    op = QChar(rmpLessEqual);
                if (op != c)
                    ++i;
            }
            ++i;
            handleOperator(op);
        } else {
            const int start = i;
            QString token;
            if (c == u'%') {
                token = text.mid(i, 2);
                i += int(token.size());
            }
            if (i < n && text.at(i) == u'\'') {
                token += ReadQuoted(text, i);
            } else if (i < n && text.at(i) == u'[') {
                token += QLatin1Char('[') + ReadBracketed(text, i, text) + QLatin1Char(']');
            } else {
                token += ReadToken(text, i, true);
                if (i < n && text.at(i) == u'[')
                    token += QLatin1Char('[') + ReadBracketed(text, i, text) + QLatin1Char(']');
            }
            const QChar first = token.isEmpty() ? QChar() : token.front();
            if (first.isDigit() || first == u'.' || first == u',') {
                out += token + QLatin1Char(' ');
                operand = true;
            } else if (token.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0) {
                // The operator words are tested before the "(" of a call, otherwise "not(x)" would
                // be taken for a function. Whole tokens are compared, so "Order" stays a name.
                handleOperator(QChar(rmpOr));
            } else if (token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                handleOperator(QChar(rmpAnd));
            } else if (token.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0) {
                handleOperator(QChar(rmpNot));
            } else if (token.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0) {
                handleOperator(QChar(rmpMod));
            } else if (i < n && text.at(i) == u'(') {
                // The split arguments are thrown away; GetParameters serves here to find the
                // closing ")". The call is copied as written and split again during evaluation.
                TRMParamArray ignored;
                int position = i + 1;
                GetParameters(text, position, kParamSlots, ignored);
                i = position - 1;
                out += QStringView(text).mid(start, i - start);
                operand = true;
            } else if (token.isEmpty()) {
                // Nothing readable (a stray character): step over it.
                ++i;
            } else {
                out += token + QLatin1Char(' ');
                operand = true;
            }
        }
    }
    for (qsizetype k = stack.size() - 1; k >= 0; --k) {
        if (stack.at(k) == u'(')
            Fail(text, QStringLiteral("括号不配对"));
        out += stack.at(k);
    }
    return out;
}

Variant TRMParser::CalcOPZ(const QString& text)
{
    return Evaluate(text, text);
}

// An operand is pushed, and a two-operand operator leaves its result in the left operand's slot.
// "2 3 4 *+" goes from 2, 3, 4 to 2, 12 and then 14. top, not the vector's size, marks the live
// part; slots above it keep old values until a push overwrites them.
Variant TRMParser::Evaluate(const QString& text, const QString& source)
{
    if (QuotedBy(text, u'"'))
        return Variant(text);
    const TDepthGuard depth(source);
    // The report's Null rule, read once for the whole text.
    const auto* report = platform::DownCast<TRMCustomReport>(ParentReport());
    const bool nullsToZero = report != nullptr && !report->ConvertNulls();

    std::vector<Variant> stack;
    stack.reserve(kParamSlots);
    // Slot 0 holds 0 before anything is pushed, so an empty expression evaluates to 0 and the
    // return at the end has a value to read.
    stack.emplace_back(0);
    int top = -1;
    const auto push = [&](Variant value) {
        if (top + 1 >= platform::MaxRMExpressionStackEntries)
            Fail(source, QStringLiteral("表达式过于复杂"));
        ++top;
        if (size_t(top) < stack.size())
            stack[size_t(top)] = std::move(value);
        else
            stack.push_back(std::move(value));
    };

    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u' ' || c == QChar(rmpPlus)) {
            ++i;
        } else if (IsBinary(c)) {
            if (top < 1)
                Fail(source, QStringLiteral("运算符缺少运算数"));
            Variant& left = stack[size_t(top - 1)];
            Variant& right = stack[size_t(top)];
            // Replacing the Null side keeps the other one visible: Null + 5 gives 5, and 'abc' +
            // Null gives abc.
            if (nullsToZero) {
                if (left.IsNull() && right.IsNull())
                    left = Variant(0);
                else if (left.IsNull())
                    left = ZeroLike(right);
                else if (right.IsNull())
                    right = ZeroLike(left);
            }
            left = Apply(left, right, c);
            --top;
            ++i;
        } else if (c == QChar(rmpNegate) || c == QChar(rmpNot)) {
            if (top < 0)
                Fail(source, QStringLiteral("运算符缺少运算数"));
            Variant& value = stack[size_t(top)];
            if (c == QChar(rmpNegate)) {
                if (value.IsNull())
                    value = Variant(0);
                value = platform::VarNeg(value);
            } else {
                if (value.IsNull())
                    value = Variant(false);
                value = Variant(platform::VarCompareValue(value, Variant(0)) == platform::TVariantRelationship::vrEqual
                                    ? 1
                                    : 0);
            }
            ++i;
        } else if (c == u'[') {
            const QString inner = ReadBracketed(text, i, source);
            Variant value;
            if (OnGetValue)
                OnGetValue(inner, value);
            push(std::move(value));
        } else if (c == u'\'') {
            push(Variant(Unquoted(ReadQuoted(text, i))));
        } else {
            const int before = i;
            QString token = ReadToken(text, i);
            const QChar first = token.isEmpty() ? QChar() : token.front();
            if (first.isDigit() || first == u',' || first == u'.') {
                // Both marks become the locale's separator, the one StrToFloat expects. There is
                // no thousands mark: "1,000" reads as 1.
                const QChar separator = platform::FormatSettings().DecimalSeparator;
                token.replace(u',', separator).replace(u'.', separator);
                push(Variant(platform::StrToFloat(token)));
            } else if (token.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                push(Variant(1));
            } else if (token.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                push(Variant(0));
            } else if (i < n && text.at(i) == u'[') {
                // Outside a script the bracket is computed and its text joined to the token, so
                // Item[1+2] yields the text "Item3"; it is not looked up as a name here.
                const QString inner = ReadBracketed(text, i, source);
                push(Variant(token + platform::VarToStr(Calc(Variant(inner)))));
            } else if (i < n && text.at(i) == u'(') {
                TRMParamArray params;
                int position = i + 1;
                GetParameters(text, position, kParamSlots, params);
                i = position - 1;
                Variant value;
                bool found = false;
                // found is not examined: a call that nothing answers still fills a stack slot,
                // with an empty Variant if value was left alone.
                if (OnFunction)
                    OnFunction(token.toUpper(), params, value, found);
                push(std::move(value));
            } else if (token.isEmpty()) {
                // A character no operand starts with: step over it.
                i = qMax(i, before + 1);
            } else {
                Variant value;
                if (OnGetValue)
                    OnGetValue(token.toUpper(), value);
                push(std::move(value));
            }
        }
    }
    // The lowest slot, not the top one: if several operands remain without an operator, the first
    // of them is the result.
    return stack.front();
}

Variant TRMParser::CalcOPZ(const QString& text, const Variant& defaultValue)
{
    Variant value = CalcOPZ(text);
    return value.IsNull() ? defaultValue : value;
}

Variant TRMParser::Calc(const Variant& value)
{
    // A script passes values it has already computed; compiling their text would evaluate them a
    // second time, so a string "A+B" would be taken for a sum.
    if (inScript_)
        return value;
    const QString text = value.IsNull() ? QString() : platform::VarToStr(value);
    return Evaluate(Str2OPZ(text), text);
}

} // namespace zivurozuzidev
