/*
 * Checks how the JSON reader turns text into a tree of values, how that tree is searched, and how
 * bad text is reported. The tests feed short literals to ParseJson, which throws EConvertError on
 * bad text, and to TryParseJson and IsValidJson, which return null or false and can fill a
 * TJsonError. Running the same bad text through more than one of these entry points holds them to
 * one verdict, so a change to one parsing path has to be matched in the others.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/json_reader.h"

#include <gtest/gtest.h>

using platform::ParseJson;
using platform::TJsonValue;

namespace {

struct TextCase {
    const char* json;
    const char* text; // Text() of the value under key "v"
    TJsonValue::Kind kind;
};

TEST(JsonReader, ValuesKeepTheTextTheyWereWrittenWith)
{
    // A scalar's text is its source spelling, so 1.10 keeps its zero and a 30-digit number is not
    // rounded through a double. Strings come back unescaped. Arrays and objects are written out
    // again without blanks, yet 0.50 inside them stays 0.50 and control characters stay escaped.
    const TextCase cases[] = {
        {R"({"v":1.10})", "1.10", TJsonValue::Kind::Number},
        {R"({"v":1e5})", "1e5", TJsonValue::Kind::Number},
        {R"({"v":-2.50E-3})", "-2.50E-3", TJsonValue::Kind::Number},
        {R"({"v":123456789012345678901234567890})", "123456789012345678901234567890", TJsonValue::Kind::Number},
        {R"({"v":18446744073709551615})", "18446744073709551615", TJsonValue::Kind::Number},
        {R"({"v":-42})", "-42", TJsonValue::Kind::Number},
        {R"({"v":"a\"b\\c"})", "a\"b\\c", TJsonValue::Kind::String},
        {R"({"v":"中文"})", "中文", TJsonValue::Kind::String},
        {R"({"v":true})", "true", TJsonValue::Kind::Boolean},
        {R"({"v":null})", "null", TJsonValue::Kind::Null},
        {R"({"v": [1, "x" , {"k" : 0.50}] })", R"([1,"x",{"k":0.50}])", TJsonValue::Kind::Array},
        {R"({"v":{"a\nb":"t\u0001"}})", R"({"a\nb":"t\u0001"})", TJsonValue::Kind::Object},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const TJsonValue root = ParseJson(QString::fromUtf8(c.json));
        const TJsonValue* v = root.Member(QStringLiteral("v"));
        // The assertion leaves the test at the first missing member, because the next lines
        // dereference the pointer.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetKind(), c.kind);
        EXPECT_EQ(v->Text(), QString::fromUtf8(c.text));
    }
}

TEST(JsonReader, MembersAreFoundByExactNameAndItemsByPosition)
{
    const TJsonValue root = ParseJson(QStringLiteral(R"({"AField":[10,20],"afield":"lower","AField":"second"})"));
    ASSERT_TRUE(root.IsObject());
    // Duplicate names are kept as separate members, so the two AField entries and afield count as
    // three; lookup by name then returns the earliest match.
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.MemberName(1), QStringLiteral("afield"));
    const TJsonValue* upper = root.Member(QStringLiteral("AField"));
    ASSERT_NE(upper, nullptr);
    ASSERT_TRUE(upper->IsArray()); // the first of two equal names
    EXPECT_EQ(upper->Item(1).Text(), QStringLiteral("20"));
    // Lookup is case-sensitive: Afield matches neither AField nor afield. A name that is absent,
    // or a lookup on an array, gives null, while a bad position or MemberName on an array throws
    // EListError.
    EXPECT_EQ(root.Member(QStringLiteral("Afield")), nullptr);
    EXPECT_EQ(upper->Member(QStringLiteral("0")), nullptr);
    EXPECT_THROW(upper->Item(2), platform::EListError);
    EXPECT_THROW(upper->Item(-1), platform::EListError);
    EXPECT_THROW(upper->MemberName(0), platform::EListError);
}

TEST(JsonReader, BadTextIsRefusedWithAPosition)
{
    // Covers empty and unclosed text, a trailing comma, a missing comma, a leading zero, an
    // unknown escape, a cut-off literal, and extra text after a complete value.
    const char* bad[] = {"", "{", R"({"a":1,})", "[1 2]", R"({"a":01})", "{} x", R"("\x")", "nul", "[1]]"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            ParseJson(QString::fromLatin1(text));
            // Reached only if ParseJson returned normally; it records a failure without throwing,
            // so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid JSON"))) << e.what();
        }
        EXPECT_EQ(platform::TryParseJson(QString::fromLatin1(text)), nullptr);
        EXPECT_FALSE(platform::IsValidJson(QString::fromLatin1(text)));
    }
}

TEST(JsonReader, AnErrorGivesTheCharacterWhereParsingStopped)
{
    using F = platform::TJsonFault;
    using E = platform::TJsonExpected;
    const struct {
        const char16_t* text;
        // Zero-based position in UTF-16 units, not UTF-8 bytes: in the second case the brace, two
        // quotes, two Han characters and colon take 0 to 5, so x is at 6. For a broken literal it
        // is where matching failed, so "tru" starting at 9 gives 12.
        qsizetype index;
        const char* reasonStart;
        F fault;
        E expected;
        const char16_t* token;
    } cases[] = {
        {u"[1 2]", 3, "syntax error while parsing array", F::Unexpected, E::ArrayEnd, u"2"},
        {u"{\"中文\":x}", 6, "syntax error while parsing value", F::BadLiteral, E::Nothing, u"x"},
        {u"{\n  \"a\": tru }", 12, "syntax error while parsing value - invalid literal", F::BadLiteral, E::Nothing,
         u"tru"},
        {u"", 0, "syntax error while parsing value - unexpected end of input", F::UnexpectedEnd, E::Value, u""},
        {u"[1]]", 3, "syntax error while parsing value - unexpected ']'", F::Unexpected, E::End, u"]"},
        {u"{\"a\" 1}", 5, "syntax error while parsing object separator", F::Unexpected, E::Colon, u"1"},
        {u"{1:2}", 1, "syntax error while parsing object key", F::Unexpected, E::MemberName, u"1"},
        {u"{\"a\":1 \"b\":2}", 9, "syntax error while parsing object", F::Unexpected, E::ObjectEnd, u"\"b\""},
        {u"[-x]", 2, "syntax error while parsing value - invalid number", F::BadNumber, E::Nothing, u"-x"},
        {u"[\"a\nb\"]", 3, "syntax error while parsing value - invalid string: control character", F::ControlCharacter,
         E::Nothing, u"\"a"},
        {u"[\"abc", 5, "syntax error while parsing value - invalid string: missing closing quote", F::UnexpectedEnd,
         E::Nothing, u""},
        // Blanks after the last character do not move where the text ended.
        {u"[1,\n  \r\n", 3, "syntax error while parsing value - unexpected end of input", F::UnexpectedEnd, E::Value,
         u""},
        {u" ", 0, "syntax error while parsing value - unexpected end of input", F::UnexpectedEnd, E::Value, u""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        platform::TJsonError error;
        EXPECT_EQ(platform::TryParseJson(text, &error), nullptr);
        EXPECT_EQ(error.index, c.index);
        EXPECT_TRUE(error.reason.startsWith(QString::fromUtf8(c.reasonStart))) << error.reason.toStdString();
        EXPECT_EQ(error.fault, c.fault) << error.reason.toStdString();
        EXPECT_EQ(error.expected, c.expected) << error.reason.toStdString();
        EXPECT_EQ(error.token, QString::fromUtf16(c.token));
        // Checking without the tree says the same.
        platform::TJsonError checked;
        EXPECT_FALSE(platform::IsValidJson(text, &checked));
        EXPECT_EQ(checked.index, error.index);
        EXPECT_EQ(checked.reason, error.reason);
    }
}

TEST(JsonReader, NestingIsLimited)
{
    // The limit is inclusive: exactly this many nested arrays are accepted and one more is refused
    // as TooDeep. Both the tree-building and the checking path must count levels alike.
    const int limit = platform::MaxJsonDepth;
    const QString ok = QString(limit, QLatin1Char('[')) + QString(limit, QLatin1Char(']'));
    EXPECT_TRUE(ParseJson(ok).IsArray());
    EXPECT_TRUE(platform::IsValidJson(ok));
    const QString deep = QString(limit + 1, QLatin1Char('[')) + QString(limit + 1, QLatin1Char(']'));
    EXPECT_THROW(ParseJson(deep), platform::EConvertError);
    platform::TJsonError error;
    EXPECT_FALSE(platform::IsValidJson(deep, &error));
    EXPECT_EQ(error.reason, QStringLiteral("nesting deeper than %1 levels").arg(limit));
    EXPECT_EQ(error.fault, platform::TJsonFault::TooDeep);
    // None of these brackets is closed, so the text is invalid at any limit; the point is that
    // very deep input ends in an ordinary exception.
    const QString hostile(100000, QLatin1Char('['));
    EXPECT_THROW(ParseJson(hostile), platform::EConvertError);
}

} // namespace
