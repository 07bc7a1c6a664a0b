#pragma once

#include "platform/runtime/limits.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

// A read-only JSON tree. Numbers keep the text they were written with, because
// that text (not a binary double) is what the dataset field conversions see:
// "1.10" must reach a string column as "1.10", and a 30-digit integer must not
// be rounded on the way.
namespace platform {

class TJsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    TJsonValue() = default;
    TJsonValue(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBoolean() const { return kind_ == Kind::Boolean; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    // A string's content; for every other value its compact JSON text, numbers
    // exactly as written.
    QString Text() const;
    // The compact JSON text of the value.
    QString ToJson() const;

    // Array items or object members.
    int Count() const { return static_cast<int>(items_.size()); }
    // Item of an array (or the value of an object's member) by position;
    // EListError outside 0 .. Count() - 1.
    const TJsonValue& Item(int index) const;
    // Name of an object's member by position; EListError outside the range.
    const QString& MemberName(int index) const;
    // The first member of that exact name (names are case-sensitive), or
    // nullptr; always nullptr for a value that is not an object.
    const TJsonValue* Member(const QString& name) const;

    // Used by the parser.
    void Append(QString name, TJsonValue value);

private:
    void WriteJson(QString& out) const;

    Kind kind_ = Kind::Null;
    QString text_; // string content, number text, "true"/"false"/"null"
    std::vector<QString> names_;
    std::vector<TJsonValue> items_;
};

// Parses a whole JSON text. Bad input raises EConvertError naming the byte
// position and the reason.
TJsonValue ParseJson(const QString& text);
// The same, but bad input gives nullptr instead of an exception.
std::unique_ptr<TJsonValue> TryParseJson(const QString& text);

// What kind of fault stopped the parser, for callers that word it
// themselves (the reason is the parser's own English wording).
enum class TJsonFault {
    Syntax, // none of the others
    UnexpectedEnd, // the text ends inside a value, string or container
    Unexpected, // a character or token that cannot stand there
    BadLiteral, // a bare word that is not true, false or null
    BadNumber,
    BadString, // an escape, a surrogate or a byte that is not UTF-8
    ControlCharacter, // a line break or tab inside a string
    TooDeep,
};
// What would have been right where the parser stopped.
enum class TJsonExpected { Nothing, Value, MemberName, Colon, ObjectEnd, ArrayEnd, End };

// Why and where a text failed to parse: the index of the offending character
// in the text (its UTF-16 position; for a text that ends too soon, the index
// just past its last non-blank character) and the reason without any
// position.
struct TJsonError {
    qsizetype index = 0;
    QString reason;
    TJsonFault fault = TJsonFault::Syntax;
    TJsonExpected expected = TJsonExpected::Nothing;
    // The text last read, cut to a few dozen characters.
    QString token;
};
// The same, filling error (when given) for bad input.
std::unique_ptr<TJsonValue> TryParseJson(const QString& text, TJsonError* error);
// Whether TryParseJson would take the text, filling error (when given) as it
// would, without building the tree: a text of millions of values is checked
// in memory for its bytes only.
bool IsValidJson(const QString& text, TJsonError* error = nullptr);

} // namespace platform
