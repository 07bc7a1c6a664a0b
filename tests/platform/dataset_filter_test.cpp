/*
 * Checks record filters from text to visible rows by setting a filter on a small in-memory
 * dataset, switching it on and walking the cursor. The cases cover operators, precedence, nulls,
 * wildcards and ISO dates, with the expected names listed in record order. On an open dataset a
 * bad text must raise at once and leave the earlier filter in force, whereas a closed one puts off
 * that check until Open. Several tests therefore install a working filter first, so that a failed
 * change can be told from a harmful one.
 */
#include "platform/data/dataset_filter.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"

#include "expect_raises.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

// Four people; Albert's city and quantity are null.
class FilterTest : public ::testing::Test {
protected:
    // Each row is chosen to separate cases: a lower-case "bob", a zero and a negative amount, a
    // quote inside "Xi'an", "Bei" as a prefix of "Beijing", and a field name with a space that
    // filters must put in brackets.
    FilterTest()
    {
        ds.FieldDefs() = {{QStringLiteral("Name"), ftString, 20},
                          {QStringLiteral("City"), ftString, 20},
                          {QStringLiteral("Amount"), ftFloat, 0},
                          {QStringLiteral("Qty"), ftInteger, 0},
                          {QStringLiteral("Paid Flag"), ftBoolean, 0}};
        ds.Open();
        Add("Alice", "Xi'an", 12.5, 3, true);
        Add("bob", "Beijing", 0, 10, false);
        Add("Albert", nullptr, 100, std::nullopt, true);
        Add("Carol", "Bei", -4, 7, false);
    }

    // A null city or a missing quantity skips its setter, so that field is still null when the
    // record is posted.
    void Add(const char* name, const char* city, double amount, std::optional<int> qty, bool paid)
    {
        ds.Append();
        ds.Fields(0).SetAsString(QString::fromUtf8(name));
        if (city != nullptr)
            ds.Fields(1).SetAsString(QString::fromUtf8(city));
        ds.Fields(2).SetAsFloat(amount);
        if (qty)
            ds.Fields(3).SetAsInteger(*qty);
        ds.Fields(4).SetAsBoolean(paid);
        ds.Post();
    }

    // Moves the cursor through the records the filter lets pass and joins their names in order; no
    // match gives an empty text.
    QString Names()
    {
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.Fields(0).AsString();
        return names.join(QLatin1Char(','));
    }

    TDataSet ds;
};

TEST_F(FilterTest, TextsSelectTheRecordsTheyDescribe)
{
    // Not covers the whole comparison after it: "not Amount > 0" keeps bob (0) and Carol (-4).
    // Nulls make negation differ from <>: "City <> 'Beijing'" drops Albert, but "not City like
    // 'Bei'" keeps him, because the inner test is false for his null city and not turns it to
    // true. Comparison is case-sensitive by default, so "bob" sorts after 'B'. Like also works on
    // a number's text, finding '.5' in 12.5, and with foCaseInsensitive 'B' is found inside
    // "Albert". A blank filter passes everyone.
    const struct {
        const char* filter;
        TFilterOptions options;
        const char* names;
    } cases[] = {
        {"Amount > 10", 0, "Alice,Albert"},
        {"amount >= 12.5 AND Qty = 3", 0, "Alice"},
        {"Qty = 10 or Qty = 7", 0, "bob,Carol"},
        {"Qty = 3 or Qty = 10 and Amount > 5", 0, "Alice"}, // and binds tighter
        {"(Qty = 3 or Qty = 10) and Amount > 5", 0, "Alice"},
        {"not Amount > 0", 0, "bob,Carol"},
        {"not not Qty = 7", 0, "Carol"},
        {"not (Amount > 0 and [Paid Flag] = 1)", 0, "bob,Carol"},
        {"Amount = -4", 0, "Carol"},
        {"Amount = '12.5'", 0, "Alice"},
        {"10 <= Qty", 0, "bob"},
        {"City = 'Xi''an'", 0, "Alice"},
        {"Name > 'B'", 0, "bob,Carol"},
        {"Name = 'BOB'", 0, ""},
        {"Name = 'BOB'", foCaseInsensitive, "bob"},
        // A trailing star matches the start of the text.
        {"Name = 'Al*'", 0, "Alice,Albert"},
        {"Name <> 'Al*'", 0, "bob,Carol"},
        {"City = 'bei*'", foCaseInsensitive, "bob,Carol"},
        {"Name = 'Al*'", foNoPartialCompare, ""},
        // Null matches only the word NULL; other comparisons leave it out.
        {"City = NULL", 0, "Albert"},
        {"City <> null", 0, "Alice,bob,Carol"},
        {"City <> 'Beijing'", 0, "Alice,Carol"},
        {"Qty < 5 or Qty > 8", 0, "Alice,bob"},
        // "like" looks for the text anywhere, with no wildcards of its own.
        {"Name like 'l'", 0, "Alice,Albert,Carol"},
        {"Name LIKE 'B'", 0, ""},
        {"Name like 'B'", foCaseInsensitive, "bob,Albert"},
        {"City like 'i''a'", 0, "Alice"},
        {"Name like 'Al*'", 0, ""},
        {"Name like '%'", 0, ""},
        {"Amount like '.5'", 0, "Alice"},
        {"not City like 'Bei'", 0, "Alice,Albert"},
        {"   ", 0, "Alice,bob,Albert,Carol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // Options stay on the dataset between rows, so each case sets its own, even when that is
        // 0.
        ds.SetFilterOptions(c.options);
        ds.SetFilter(QString::fromUtf8(c.filter));
        ds.SetFiltered(true);
        EXPECT_EQ(Names(), QString::fromUtf8(c.names));
        // Switching the filter off must bring back all four names, showing that records were
        // hidden and not removed; it also leaves a neutral start for the next case.
        ds.SetFiltered(false);
        EXPECT_EQ(Names(), QStringLiteral("Alice,bob,Albert,Carol"));
    }
}

TEST_F(FilterTest, MalformedTextRaisesAndChangesNothing)
{
    // This working filter selects only Carol, so both the kept text and the kept selection can be
    // checked after each refusal.
    ds.SetFilter(QStringLiteral("Qty = 7"));
    ds.SetFiltered(true);
    // Most entries break the grammar, with a missing operand, unclosed bracket or quote, or stray
    // token; the last is well formed but names an unknown field.
    const char* malformed[] = {
        "Amount >", "Amount", "(Qty = 1", "Qty = 1)", "Name = 'abc", "[Name = 'x'", "Qty = 1 Qty", "Qty = 1 $",
        "Qty = = 1", "and Qty = 1", "Qty = 1 or", "Qty = 1e", "Missing = 1",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ds.SetFilter(QString::fromUtf8(text)), EDatabaseError);
        EXPECT_EQ(ds.Filter(), QStringLiteral("Qty = 7"));
        EXPECT_EQ(Names(), QStringLiteral("Carol"));
    }
    // Positions count from 1: "Amount" takes 1 to 6 and the space 7, so the 10 standing where an
    // operator belongs starts at 8.
    ExpectRaises<EDatabaseError>([&] { ds.SetFilter(QStringLiteral("Amount 10")); },
                                 QStringLiteral("过滤条件有误：第 8 个字符处应为比较运算符：Amount 10"));
    ExpectRaises<EDatabaseError>([&] { ds.SetFilter(QStringLiteral("Missing = 1")); },
                                 QStringLiteral("Field 'Missing' not found"));
    // Nesting past the limit is refused instead of exhausting the stack.
    const QString deep = QString(MaxFilterNestingDepth + 5, u'(') + QStringLiteral("Qty = 7")
        + QString(MaxFilterNestingDepth + 5, u')');
    // The brackets balance and the inner condition is valid, so only the depth can cause this
    // refusal.
    EXPECT_THROW(ds.SetFilter(deep), EDatabaseError);
    // A run of nots nests just as brackets do, so it has to be held to a limit as well.
    const QString nots = QStringLiteral("not ").repeated(MaxFilterNestingDepth + 5) + QStringLiteral("Qty = 7");
    EXPECT_THROW(ds.SetFilter(nots), EDatabaseError);
}

// A text compared with a date or time field is read as an ISO date, time or
// both; a text that is none of them is refused when the filter compiles.
TEST(FilterDates, IsoTextsCompareWithDateAndTimeFields)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("Name"), ftString, 10},
                      {QStringLiteral("Day"), ftDate, 0},
                      {QStringLiteral("At"), ftTime, 0},
                      {QStringLiteral("Stamp"), ftDateTime, 0}};
    ds.Open();
    // Day and hour rise together, from 4 January 07:30 to 6 January 09:30, so every range test has
    // a clear cut. The stamp is the sum of the date and time values.
    const auto add = [&ds](const char* name, int day, int hour) {
        ds.Append();
        ds.Fields(0).SetAsString(QString::fromLatin1(name));
        ds.Fields(1).SetAsFloat(EncodeDate(2024, 1, day));
        ds.Fields(2).SetAsFloat(EncodeTime(hour, 30, 0, 0));
        ds.Fields(3).SetAsFloat(EncodeDate(2024, 1, day) + EncodeTime(hour, 30, 0, 0));
        ds.Post();
    };
    add("one", 4, 7);
    add("two", 5, 8);
    add("three", 6, 9);
    // A date without a time stands for its midnight, so "Stamp >= '2024-01-05'" includes "two" at
    // 08:30. Single digits and a T separator are accepted, and the literal may stand on the left:
    // "'2024-01-05' > Day" finds only the 4th.
    const struct {
        const char* filter;
        const char* names;
    } cases[] = {
        {"Day = '2024-01-05'", "two"},
        {"Day >= '2024-1-5'", "two,three"},
        {"'2024-01-05' > Day", "one"},
        {"Day <> '2024-01-05'", "one,three"},
        {"At = '08:30:00'", "two"},
        {"At < '8:31'", "one,two"},
        {"Stamp = '2024-01-05 08:30:00'", "two"},
        {"Stamp > '2024-01-05T08:30'", "three"},
        {"Stamp >= '2024-01-05'", "two,three"},
        {"Day = '2024-01-05' or Name = 'one'", "one,two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.SetFilter(QString::fromUtf8(c.filter));
        ds.SetFiltered(true);
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.Fields(0).AsString();
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromUtf8(c.names));
        ds.SetFiltered(false);
    }
    ds.SetFilter(QStringLiteral("Day = '2024-01-05'"));
    ds.SetFiltered(true);
    // Other separators, words, a month 13 and an empty text are all refused when the filter is
    // set, before any record is compared.
    for (const char* text : {"Day = '2024/01/05'", "Day = '05.01.2024'", "At = 'noon'", "Stamp > '2024-13-01'",
                             "Day = ''"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ds.SetFilter(QString::fromUtf8(text)), EDatabaseError);
        EXPECT_EQ(ds.Filter(), QStringLiteral("Day = '2024-01-05'"));
    }
    ExpectRaises<EDatabaseError>(
        [&] { ds.SetFilter(QStringLiteral("Day = '5.1.2024'")); },
        QStringLiteral("过滤条件有误：“5.1.2024”不是日期或时间（应为 2024-01-05、08:30:00 或 2024-01-05 08:30:00）："
                       "Day = '5.1.2024'"));
    // Text fields keep comparing texts that look like dates as texts.
    EXPECT_NO_THROW(ds.SetFilter(QStringLiteral("Name = '2024-01-05'")));
}

TEST_F(FilterTest, FilterFollowsOpenCloseAndNewRecords)
{
    ds.SetFilter(QStringLiteral("[Paid Flag] = 1"));
    ds.SetFiltered(true);
    // The count covers only records passing the filter: Alice and Albert, two of the four.
    EXPECT_EQ(ds.RecordCount(), 2);
    // A record posted while filtered stays, and is kept when the filter goes.
    Add("Dora", "Xi'an", 1, 1, false);
    // Dora is unpaid and fails the filter, yet stays listed because the post happened while it was
    // on.
    EXPECT_EQ(Names(), QStringLiteral("Alice,Albert,Dora"));
    ds.SetFiltered(false);
    EXPECT_EQ(Names(), QStringLiteral("Alice,bob,Albert,Carol,Dora"));

    // A closed dataset takes any text; Open applies it, and a text that does
    // not compile leaves the dataset closed.
    TDataSet closed;
    closed.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}};
    // This text lacks an operand, but with no open fields to compile against it is simply stored,
    // and switching the filter on does not raise either.
    closed.SetFilter(QStringLiteral("N = ("));
    closed.SetFiltered(true);
    EXPECT_THROW(closed.Open(), EDatabaseError);
    EXPECT_FALSE(closed.Active());
    // After the failed Open the dataset can still be used: replacing the text is enough for the
    // next Open to succeed, here with no records.
    closed.SetFilter(QStringLiteral("N > 1"));
    closed.Open();
    EXPECT_TRUE(closed.Active());
    EXPECT_EQ(closed.RecordCount(), 0);
}

} // namespace
