#include "platform/runtime/json_reader.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <string>

namespace platform {

namespace {

QString JsonQuoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Where and why the parser stopped, for the readers below, and the depth
// past which a text is refused.
class SaxErrors : public nlohmann::json_sax<nlohmann::json> {
public:
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        errorPosition_ = position;
        error_ = QString::fromUtf8(ex.what());
        return false;
    }

    bool tooDeep = false;
    std::size_t errorPosition_ = 0;
    QString error_;

protected:
    // Whether a container may open inside depth open ones.
    bool MayOpen(std::size_t depth)
    {
        tooDeep = depth >= std::size_t(MaxJsonDepth);
        return !tooDeep;
    }
};

// Builds the tree from the parser's events. Containers under construction sit
// on an explicit stack and move into their parent when they close, so no
// pointer into a growing vector is ever kept.
class TreeBuilder : public SaxErrors {
public:
    bool null() override { return Add(TJsonValue(TJsonValue::Kind::Null, QStringLiteral("null"))); }
    bool boolean(bool val) override
    {
        return Add(TJsonValue(TJsonValue::Kind::Boolean, val ? QStringLiteral("true") : QStringLiteral("false")));
    }
    bool number_integer(number_integer_t val) override
    {
        return Add(TJsonValue(TJsonValue::Kind::Number, QString::number(val)));
    }
    bool number_unsigned(number_unsigned_t val) override
    {
        return Add(TJsonValue(TJsonValue::Kind::Number, QString::number(val)));
    }
    bool number_float(number_float_t, const string_t& s) override
    {
        return Add(TJsonValue(TJsonValue::Kind::Number, QString::fromStdString(s)));
    }
    bool string(string_t& val) override
    {
        return Add(TJsonValue(TJsonValue::Kind::String, QString::fromStdString(val)));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(TJsonValue::Kind::Object); }
    bool key(string_t& val) override
    {
        pendingKeys_.back() = QString::fromStdString(val);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(TJsonValue::Kind::Array); }
    bool end_array() override { return Close(); }
    TJsonValue result;

private:
    bool Open(TJsonValue::Kind kind)
    {
        if (!MayOpen(stack_.size()))
            return false;
        stack_.emplace_back(kind, QString());
        pendingKeys_.emplace_back();
        return true;
    }
    bool Close()
    {
        TJsonValue done = std::move(stack_.back());
        stack_.pop_back();
        pendingKeys_.pop_back();
        return Add(std::move(done));
    }
    bool Add(TJsonValue value)
    {
        if (stack_.empty())
            result = std::move(value);
        else
            stack_.back().Append(pendingKeys_.back(), std::move(value));
        return true;
    }

    std::vector<TJsonValue> stack_;
    std::vector<QString> pendingKeys_;
};

} // namespace

QString TJsonValue::Text() const
{
    if (kind_ == Kind::String)
        return text_;
    return ToJson();
}

QString TJsonValue::ToJson() const
{
    QString out;
    WriteJson(out);
    return out;
}

void TJsonValue::WriteJson(QString& out) const
{
    switch (kind_) {
    case Kind::String: out += JsonQuoted(text_); return;
    case Kind::Array:
    case Kind::Object: {
        const bool isObject = kind_ == Kind::Object;
        out += isObject ? QLatin1Char('{') : QLatin1Char('[');
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            if (isObject) {
                out += JsonQuoted(names_[i]);
                out += QLatin1Char(':');
            }
            items_[i].WriteJson(out);
        }
        out += isObject ? QLatin1Char('}') : QLatin1Char(']');
        return;
    }
    default: out += text_;
    }
}

const TJsonValue& TJsonValue::Item(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError<EListError>(index);
    return items_[static_cast<std::size_t>(index)];
}

const QString& TJsonValue::MemberName(int index) const
{
    if (kind_ != Kind::Object || index < 0 || index >= Count())
        RaiseListIndexError<EListError>(index);
    return names_[static_cast<std::size_t>(index)];
}

const TJsonValue* TJsonValue::Member(const QString& name) const
{
    if (kind_ != Kind::Object)
        return nullptr;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return &items_[i];
    return nullptr;
}

void TJsonValue::Append(QString name, TJsonValue value)
{
    if (kind_ == Kind::Object)
        names_.push_back(std::move(name));
    items_.push_back(std::move(value));
}

namespace {

// The parser's own text starts with its exception id and a line and column;
// callers give positions in their own terms, so only the reason is kept.
QString ReasonOf(const QString& what)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"(^\[json\.exception\.[a-z_]+\.\d+\] (parse error( at line \d+, column \d+)?: )?)"));
    QString reason = what;
    return reason.remove(prefix);
}

// The kind of fault and what was expected, from the parser's wording of
// its error: "<context> - <what happened>[; last read: '…'][; expected …]".
void Classify(const QString& reason, TJsonError& error)
{
    static const struct {
        const char* name;
        TJsonExpected expected;
    } kExpected[] = {
        {"end of input", TJsonExpected::End},   {"'[', '{', or a literal", TJsonExpected::Value},
        {"string literal", TJsonExpected::MemberName}, {"':'", TJsonExpected::Colon},
        {"'}'", TJsonExpected::ObjectEnd},      {"']'", TJsonExpected::ArrayEnd},
    };
    static const struct {
        const char* start;
        TJsonFault fault;
    } kFaults[] = {
        {"unexpected end of input", TJsonFault::UnexpectedEnd},
        {"invalid string: missing closing quote", TJsonFault::UnexpectedEnd},
        {"invalid string: control character", TJsonFault::ControlCharacter},
        {"invalid string", TJsonFault::BadString},
        {"invalid literal", TJsonFault::BadLiteral},
        {"invalid number", TJsonFault::BadNumber},
        {"unexpected ", TJsonFault::Unexpected},
    };
    const qsizetype dash = reason.indexOf(QLatin1String(" - "));
    const QString detail = dash < 0 ? reason : reason.mid(dash + 3);
    for (const auto& f : kFaults)
        if (detail.startsWith(QLatin1String(f.start))) {
            error.fault = f.fault;
            break;
        }
    const qsizetype expected = detail.lastIndexOf(QLatin1String("; expected "));
    if (expected >= 0) {
        const QString name = detail.mid(expected + 11);
        for (const auto& e : kExpected)
            if (name == QLatin1String(e.name))
                error.expected = e.expected;
    }
}

bool IsJsonBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'+' || c == u'-' || c == u'.';
}

// The text the parser stopped on, from the text itself (the parser's own
// record of it runs on across tokens): the whole word or number around the
// offending character, the string up to it, or the one character.
QString FaultToken(QStringView text, qsizetype at, TJsonFault fault)
{
    if (at >= text.size())
        return {};
    qsizetype start = at;
    qsizetype end = at + 1;
    const auto openingQuote = [&](qsizetype from) {
        for (qsizetype i = from; i >= 0; --i)
            if (text[i] == u'"' && (i == 0 || text[i - 1] != u'\\'))
                return i;
        return qsizetype(0);
    };
    if (fault == TJsonFault::BadString || fault == TJsonFault::ControlCharacter) {
        start = openingQuote(at - 1);
        end = fault == TJsonFault::BadString ? at + 1 : at;
    } else if (fault == TJsonFault::Unexpected && text[at] == u'"') {
        start = openingQuote(at - 1);
    } else if (IsWordCharacter(text[at])
               || ((fault == TJsonFault::BadLiteral || fault == TJsonFault::BadNumber) && at > 0
                   && IsWordCharacter(text[at - 1]))) {
        // A bare word breaks on the character after it.
        if (!IsWordCharacter(text[at]))
            end = at--;
        start = at;
        while (start > 0 && IsWordCharacter(text[start - 1]))
            --start;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
    }
    const QStringView token = text.mid(start, end - start);
    return token.size() > 40 ? token.left(40).toString() + QChar(0x2026) : token.toString();
}

// Follows the parser's events as the tree builder does, keeping only the
// depth: a text checked this way is refused exactly where building its tree
// would be.
class DepthCounter : public SaxErrors {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
private:
    bool Open()
    {
        if (!MayOpen(std::size_t(depth_)))
            return false;
        ++depth_;
        return true;
    }
    bool Close()
    {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

template <class Sax>
bool RunParser(const QString& text, Sax& sax, TJsonError& error)
{
    const std::string utf8 = text.toStdString();
    if (nlohmann::json::sax_parse(utf8, &sax, nlohmann::json::input_format_t::json, true))
        return true;
    // The parser counts the bytes it has read, the offending one included.
    const std::size_t read = std::min(sax.errorPosition_, utf8.size());
    const qsizetype consumed = QString::fromUtf8(utf8.data(), qsizetype(read)).size();
    error.index = std::max<qsizetype>(0, consumed - 1);
    error.reason =
        sax.tooDeep ? QStringLiteral("nesting deeper than %1 levels").arg(MaxJsonDepth) : ReasonOf(sax.error_);
    error.fault = TJsonFault::Syntax;
    error.expected = TJsonExpected::Nothing;
    if (sax.tooDeep)
        error.fault = TJsonFault::TooDeep;
    else
        Classify(error.reason, error);
    // A text that ends too soon ends after its last character that is not a
    // blank: the same place whether or not blank lines follow, so a text and
    // its trimmed copy are faulted at the same line and column.
    if (error.fault == TJsonFault::UnexpectedEnd) {
        qsizetype end = text.size();
        while (end > 0 && IsJsonBlank(text[end - 1]))
            --end;
        error.index = end;
    }
    error.token = error.fault == TJsonFault::UnexpectedEnd || error.fault == TJsonFault::TooDeep
        ? QString()
        : FaultToken(text, error.index, error.fault);
    return false;
}

bool Parse(const QString& text, TJsonValue& result, TJsonError& error)
{
    TreeBuilder builder;
    if (!RunParser(text, builder, error))
        return false;
    result = std::move(builder.result);
    return true;
}

} // namespace

TJsonValue ParseJson(const QString& text)
{
    TJsonValue result;
    TJsonError error;
    if (Parse(text, result, error))
        return result;
    throw EConvertError(QStringLiteral("Invalid JSON at character %1: %2").arg(error.index).arg(error.reason));
}

std::unique_ptr<TJsonValue> TryParseJson(const QString& text)
{
    return TryParseJson(text, nullptr);
}

std::unique_ptr<TJsonValue> TryParseJson(const QString& text, TJsonError* error)
{
    auto result = std::make_unique<TJsonValue>();
    TJsonError ignored;
    if (Parse(text, *result, error ? *error : ignored))
        return result;
    return nullptr;
}

bool IsValidJson(const QString& text, TJsonError* error)
{
    DepthCounter counter;
    TJsonError ignored;
    return RunParser(text, counter, error ? *error : ignored);
}

} // namespace platform
