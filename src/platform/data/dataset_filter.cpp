/*
 * Compiles a filter text into a tree of nodes and tests records against it. The constructor runs a
 * recursive-descent parser that reads one token at a time, turns field names into indexes and
 * prepares literals, so mistakes in the text surface there. Matches then only walks the tree,
 * which no longer changes. Because fields are kept as indexes, each record must list its values in
 * the order of the definitions the filter was built with.
 */
#include "platform/data/dataset_filter.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/names.h"

#include <cmath>
#include <variant>

namespace platform {

namespace {

// An operand's value while a record is compared: null, a number or text.
struct TValue {
    enum Kind { Null, Number, Text } kind = Null;
    double number = 0;
    QString text;
};

// Like is the one operator that does not rest on an order; Evaluate answers it before Holds is
// reached.
enum class TCompare { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

// Reduces the stored types to the three kinds a comparison knows. A bool becomes 1 or 0, which is
// why "[Paid Flag] = 1" works, and bytes become text with one Latin-1 character each. Integers
// pass through double, so those beyond 2^53 may lose their last digits. Whatever matches no branch
// stays Null.
TValue ValueOf(const TFieldValue& stored)
{
    TValue value;
    if (const auto* i = std::get_if<qint64>(&stored)) {
        value.kind = TValue::Number;
        value.number = double(*i);
    } else if (const auto* d = std::get_if<double>(&stored)) {
        value.kind = TValue::Number;
        value.number = *d;
    } else if (const auto* b = std::get_if<bool>(&stored)) {
        value.kind = TValue::Number;
        value.number = *b ? 1 : 0;
    } else if (const auto* t = std::get_if<QString>(&stored)) {
        value.kind = TValue::Text;
        value.text = *t;
    } else if (const auto* bytes = std::get_if<QByteArray>(&stored)) {
        value.kind = TValue::Text;
        value.text = QString::fromLatin1(*bytes);
    }
    return value;
}

// Reads the sign of an order: -1 satisfies Less, LessEqual and NotEqual.
bool Holds(TCompare op, int order)
{
    switch (op) {
    case TCompare::Equal: return order == 0;
    case TCompare::NotEqual: return order != 0;
    case TCompare::Less: return order < 0;
    case TCompare::Greater: return order > 0;
    case TCompare::LessEqual: return order <= 0;
    case TCompare::GreaterEqual: return order >= 0;
    case TCompare::Like: break;
    }
    return false;
}

int NumberOrder(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// And and Or use both children, Not uses only left, and Compare uses neither but reads the
// operands, operator and flags below.
struct TDataSetFilter::TNode {
    enum Kind { And, Or, Not, Compare } kind = Compare;
    std::unique_ptr<TNode> left;
    std::unique_ptr<TNode> right;
    // A comparison: each side a field (its index) or a literal.
    struct TOperand {
        // A value of -1 marks the operand as a literal; Operand and the null test in Evaluate rely
        // on it.
        int field = -1;
        TValue literal;
    };
    TOperand a;
    TOperand b;
    TCompare op = TCompare::Equal;
    // The right-hand literal's text without its star, matched as a prefix.
    bool partial = false;
    bool caseInsensitive = false;

    // Up to 15 significant digits, without padding: 12.0 gives "12" and 0.1 gives "0.1". Null
    // would come out as "0", so Evaluate deals with nulls before calling this.
    static QString TextOf(const TValue& value)
    {
        return value.kind == TValue::Text ? value.text : QString::number(value.number, 'g', 15);
    }

    TValue Operand(const TOperand& operand, const std::vector<TFieldValue>& record) const
    {
        if (operand.field < 0)
            return operand.literal;
        // A record shorter than the definitions reads as null in the places it lacks.
        if (std::size_t(operand.field) >= record.size())
            return {};
        return ValueOf(record[std::size_t(operand.field)]);
    }

    bool Evaluate(const std::vector<TFieldValue>& record) const
    {
        switch (kind) {
        case And: return left->Evaluate(record) && right->Evaluate(record);
        case Or: return left->Evaluate(record) || right->Evaluate(record);
        // Plain two-valued logic: for a null City, "City = 'Rome'" is false, so "not City =
        // 'Rome'" is true, although "City <> 'Rome'" is false.
        case Not: return !left->Evaluate(record);
        case Compare: break;
        }
        const TValue x = Operand(a, record);
        const TValue y = Operand(b, record);
        if (x.kind == TValue::Null || y.kind == TValue::Null) {
            // Only the word NULL tests for null; comparing a null field with
            // anything else is false either way.
            const bool bothNull = x.kind == y.kind;
            // Tells the written word NULL from a field that happens to be null. Two null fields
            // compared with each other therefore give false, while a null City makes "City = NULL"
            // true.
            const bool literalNull = (a.field < 0 && a.literal.kind == TValue::Null)
                || (b.field < 0 && b.literal.kind == TValue::Null);
            if (!literalNull)
                return false;
            if (op == TCompare::Equal)
                return bothNull;
            // "City <> NULL" holds for any City with a value. Orderings and "like" against NULL
            // are false.
            return op == TCompare::NotEqual && !bothNull;
        }
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Works on the text of both sides, so "Amount like '2'" is true for 12.
        if (op == TCompare::Like)
            return TextOf(x).contains(TextOf(y), cs);
        // One number is enough to get here: 10 equals '10.0', and '9' is less than 10. Two texts
        // skip this and compare as texts, where '10' comes before '9'. Text that is no number
        // falls through to the text comparison.
        if (x.kind == TValue::Number || y.kind == TValue::Number) {
            // A number against text compares as numbers when the text is one.
            bool okX = true;
            bool okY = true;
            const double nx = x.kind == TValue::Number ? x.number : x.text.trimmed().toDouble(&okX);
            const double ny = y.kind == TValue::Number ? y.number : y.text.trimmed().toDouble(&okY);
            // A star match needs text even when the rest is a number: "Code = '12*'" must find the
            // number 123 by its leading digits.
            if (okX && okY && !partial)
                return Holds(op, NumberOrder(nx, ny));
        }
        const QString tx = TextOf(x);
        const QString ty = TextOf(y);
        // ParseNot sets partial only for Equal and NotEqual, so these two answers cover it.
        if (partial) {
            const bool starts = tx.startsWith(ty, cs);
            return op == TCompare::Equal ? starts : !starts;
        }
        const int order = QString::compare(tx, ty, cs);
        return Holds(op, order < 0 ? -1 : (order > 0 ? 1 : 0));
    }
};

namespace {

// Keeps references to the text and the definitions, so both must outlive it. The position only
// moves forward, so one parser serves one Parse call.
class TFilterParser {
public:
    TFilterParser(const QString& text, const std::vector<TFieldDef>& fields, TFilterOptions options)
        : text_(text), fields_(fields), options_(options)
    {
    }

    // Next loads the first token before any rule runs. Each Parse method expects its first token
    // to be current and leaves the first one it did not use.
    std::unique_ptr<TDataSetFilter::TNode> Parse()
    {
        Next();
        auto root = ParseOr(0);
        // Without this test, "A = 1 B = 2" would pass with everything after the 1 ignored.
        if (token_ != TToken::End)
            Fail(QStringLiteral("“and”、“or”或结尾"));
        return root;
    }

private:
    using TNode = TDataSetFilter::TNode;
    enum class TToken { End, Open, Close, Compare, And, Or, Not, Null, Field, Text, Number };

    [[noreturn]] void Fail(const QString& expected) const
    {
        // The position is shown counting from 1. The expected words and the filter text go in with
        // a single arg call, so a "%1" inside the user's text is not taken for a place marker.
        throw EDatabaseError(QStringLiteral("过滤条件有误：第 %1 个字符处应为%2：%3")
                                 .arg(tokenStart_ + 1)
                                 .arg(expected, text_));
    }

    // Reads the token at pos_ and moves past it. Besides token_ it sets value_, number_ or
    // compare_ as the token needs; the next call may overwrite them, so callers copy what they
    // want to keep.
    void Next()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        tokenStart_ = pos_;
        value_.clear();
        if (pos_ >= text_.size()) {
            token_ = TToken::End;
            return;
        }
        const QChar c = text_[pos_];
        if (c == u'(' || c == u')') {
            token_ = c == u'(' ? TToken::Open : TToken::Close;
            ++pos_;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            token_ = TToken::Compare;
            ++pos_;
            // "=" stands alone; "<" and ">" look one character further, so that "<>", "<=" and
            // ">=" become one token each.
            if (c == u'=') {
                compare_ = TCompare::Equal;
            } else if (pos_ < text_.size() && c == u'<' && text_[pos_] == u'>') {
                compare_ = TCompare::NotEqual;
                ++pos_;
            } else if (pos_ < text_.size() && text_[pos_] == u'=') {
                compare_ = c == u'<' ? TCompare::LessEqual : TCompare::GreaterEqual;
                ++pos_;
            } else {
                compare_ = c == u'<' ? TCompare::Less : TCompare::Greater;
            }
        } else if (c == u'\'') {
            token_ = TToken::Text;
            for (++pos_;; ++pos_) {
                if (pos_ >= text_.size())
                    Fail(QStringLiteral("结束的单引号"));
                if (text_[pos_] == u'\'') {
                    // A doubled quote adds one quote and steps over both characters: 'Xi''an'
                    // yields Xi'an. A single quote ends the literal.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                        value_ += u'\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value_ += text_[pos_];
            }
        } else if (c == u'[') {
            token_ = TToken::Field;
            const qsizetype close = text_.indexOf(u']', pos_ + 1);
            if (close < 0)
                Fail(QStringLiteral("结束的方括号"));
            value_ = text_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        } else if (c.isDigit() || c == u'.' || c == u'-' || c == u'+') {
            token_ = TToken::Number;
            const qsizetype start = pos_;
            ++pos_;
            while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.' || text_[pos_] == u'e'
                                           || text_[pos_] == u'E'
                                           || ((text_[pos_] == u'-' || text_[pos_] == u'+')
                                               && (text_[pos_ - 1] == u'e' || text_[pos_ - 1] == u'E'))))
                ++pos_;
            value_ = text_.mid(start, pos_ - start);
            bool ok = false;
            number_ = value_.toDouble(&ok);
            // The loop accepts shapes such as "1.2.3"; the conversion rejects them here.
            if (!ok || !std::isfinite(number_))
                Fail(QStringLiteral("数字"));
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
                ++pos_;
            value_ = text_.mid(start, pos_ - start);
            if (SameName(value_, QStringLiteral("and")))
                token_ = TToken::And;
            else if (SameName(value_, QStringLiteral("or")))
                token_ = TToken::Or;
            else if (SameName(value_, QStringLiteral("not")))
                token_ = TToken::Not;
            else if (SameName(value_, QStringLiteral("null")))
                token_ = TToken::Null;
            else if (SameName(value_, QStringLiteral("like"))) {
                token_ = TToken::Compare;
                compare_ = TCompare::Like;
            }
            else
                token_ = TToken::Field;
        } else {
            Fail(QStringLiteral("字段、值或运算符"));
        }
    }

    // Bounds the parser's recursion, so deeply nested text ends in an error instead of using up
    // the stack. Chains of "and" or "or" run in loops and do not add depth.
    void Enter(int depth) const
    {
        if (depth > MaxFilterNestingDepth)
            Fail(QStringLiteral("更少的括号嵌套"));
    }

    std::unique_ptr<TNode> Join(TNode::Kind kind, std::unique_ptr<TNode> left, std::unique_ptr<TNode> right)
    {
        auto node = std::make_unique<TNode>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Groups from the left: "a or b or c" becomes (a or b) or c. Since each side comes from
    // ParseAnd, "a or b and c" becomes a or (b and c).
    std::unique_ptr<TNode> ParseOr(int depth)
    {
        auto left = ParseAnd(depth);
        while (token_ == TToken::Or) {
            Next();
            left = Join(TNode::Or, std::move(left), ParseAnd(depth));
        }
        return left;
    }

    std::unique_ptr<TNode> ParseAnd(int depth)
    {
        auto left = ParseNot(depth);
        while (token_ == TToken::And) {
            Next();
            left = Join(TNode::And, std::move(left), ParseNot(depth));
        }
        return left;
    }

    // Handles "not", a bracketed group or one comparison. "not" takes just the next such unit, so
    // "not A = 1 and B = 2" negates only the first comparison.
    std::unique_ptr<TNode> ParseNot(int depth)
    {
        Enter(depth);
        if (token_ == TToken::Not) {
            Next();
            // Repeated "not" recurses as brackets do, so it counts towards the depth limit as
            // well.
            return Join(TNode::Not, ParseNot(depth + 1), nullptr);
        }
        if (token_ == TToken::Open) {
            Next();
            auto inner = ParseOr(depth + 1);
            if (token_ != TToken::Close)
                Fail(QStringLiteral("右括号"));
            Next();
            return inner;
        }
        auto node = std::make_unique<TNode>();
        node->caseInsensitive = (options_ & foCaseInsensitive) != 0;
        node->a = ParseOperand();
        if (token_ != TToken::Compare)
            Fail(QStringLiteral("比较运算符"));
        // Copied before the parser moves on, since a later comparison token would overwrite
        // compare_.
        node->op = compare_;
        Next();
        // Noted now because ParseOperand moves on to the following token.
        const bool rightIsText = token_ == TToken::Text;
        node->b = ParseOperand();
        // The literal may stand on either side, hence two calls. "like" keeps its text
        // unconverted.
        if (node->op != TCompare::Like) {
            ReadDateLiteral(node->a, node->b);
            ReadDateLiteral(node->b, node->a);
        }
        // Runs after the date reading, so '2024-01*' against a date field has already been refused
        // as no date. Only a literal on the right can carry a star, and one star is removed:
        // 'Bei*' becomes the prefix Bei.
        if (rightIsText && node->b.literal.kind == TValue::Text && (options_ & foNoPartialCompare) == 0
            && node->b.literal.text.endsWith(u'*') && (node->op == TCompare::Equal || node->op == TCompare::NotEqual)) {
            node->b.literal.text.chop(1);
            node->partial = true;
        }
        return node;
    }

    // A text compared with a date or time field stands for a date, a time or
    // both in ISO form ("2024-01-05", "08:30:00", "2024-01-05 08:30:00"),
    // and is compared as the number the field holds.
    void ReadDateLiteral(TNode::TOperand& literal, const TNode::TOperand& other) const
    {
        // Leaves numbers, NULL, pairs of fields and fields of other types alone. The test for
        // other.field comes before the lookup it protects.
        if (literal.field >= 0 || literal.literal.kind != TValue::Text || other.field < 0
            || !IsDateKind(fields_[std::size_t(other.field)].DataType))
            return;
        // A time alone is read as the time of the day the dates count from.
        const QString text = literal.literal.text.trimmed();
        // Only text without a dash gets the day put in front, so a faulty date such as
        // '2024-13-01' is not retried as a time.
        const bool timeAlone = !text.isEmpty() && !text.contains(QLatin1Char('-'));
        double value = 0;
        if (!TryIsoStrToDateTime(text, value)
            && !(timeAlone && TryIsoStrToDateTime(QStringLiteral("1899-12-30 ") + text, value)))
            throw EDatabaseError(QStringLiteral("过滤条件有误：“%1”不是日期或时间（应为 2024-01-05、08:30:00 或 "
                                                "2024-01-05 08:30:00）：%2")
                                     .arg(literal.literal.text, text_));
        // Now a number, so Evaluate compares it with the field by value and the star test in
        // ParseNot skips it.
        literal.literal.kind = TValue::Number;
        literal.literal.number = value;
        literal.literal.text.clear();
    }

    // Reads one field or literal and steps past it. Names are resolved here, once per filter; if
    // several definitions match, the first is taken. NULL needs no work, as a new operand is
    // already a null literal.
    TNode::TOperand ParseOperand()
    {
        TNode::TOperand operand;
        switch (token_) {
        case TToken::Field: {
            operand.field = -1;
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                if (SameName(fields_[i].Name, value_)) {
                    operand.field = int(i);
                    break;
                }
            }
            if (operand.field < 0)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(value_));
            break;
        }
        case TToken::Text:
            operand.literal.kind = TValue::Text;
            operand.literal.text = value_;
            break;
        case TToken::Number:
            operand.literal.kind = TValue::Number;
            operand.literal.number = number_;
            break;
        case TToken::Null:
            break;
        default:
            Fail(QStringLiteral("字段或值"));
        }
        Next();
        return operand;
    }

    const QString& text_;
    const std::vector<TFieldDef>& fields_;
    TFilterOptions options_;
    qsizetype pos_ = 0;
    qsizetype tokenStart_ = 0;
    TToken token_ = TToken::End;
    QString value_;
    double number_ = 0;
    TCompare compare_ = TCompare::Equal;
};

} // namespace

// Parse returns a node or throws, so a finished filter always has a root and Matches need not test
// for one. The parser is gone afterwards, and the tree keeps no reference to the text or the
// definitions.
TDataSetFilter::TDataSetFilter(const QString& text, const std::vector<TFieldDef>& fields, TFilterOptions options)
    : root_(TFilterParser(text, fields, options).Parse())
{
}

// Defined here because destroying the unique_ptr needs the full TNode, which the header only
// declares.
TDataSetFilter::~TDataSetFilter() = default;

bool TDataSetFilter::Matches(const std::vector<TFieldValue>& record) const
{
    return root_->Evaluate(record);
}

} // namespace platform
