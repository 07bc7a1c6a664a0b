/*
 * Checks the string list as a text container: comma and delimited text, line splitting, name=value
 * pairs, sorting, editing, streaming, object ownership, change events and file encodings. Tables
 * pair lines with their text, and Lines turns a list back into a QStringList for comparison.
 * Sorted lists follow rules of their own: they choose where a line goes and refuse calls that
 * would place one by index. Refused calls are often followed by a look at the list, which must be
 * unchanged.
 */
#include "platform/runtime/string_list.h"

#include "expect_raises.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

using testsupport::Lines;

// Adds line by line instead of using SetText or SetCommaText, so those parsers can be tested
// without also preparing their own input. Meant for unsorted lists, as a sorted one would reorder
// the lines.
void SetLines(TStrings& list, const QStringList& lines)
{
    list.Clear();
    for (const QString& s : lines)
        list.Add(s);
}

// Also serves the tests that only parse, where lines is the expected result and text the input.
struct CommaCase {
    QStringList lines;
    QString text;
};

// Lines and their comma text, both directions.
const CommaCase commaCases[] = {
    {{}, ""},
    {{"a"}, "a"},
    {{"a", "b", "c"}, "a,b,c"},
    {{""}, "\"\""},
    {{"a", "", "b"}, "a,,b"},
    {{"a b"}, "\"a b\""},
    {{"x,y"}, "\"x,y\""},
    {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {{"tab\there"}, "\"tab\there\""},
    {{"name=value", "报表"}, "name=value,报表"},
    {{"", ""}, ","},
};

// A single empty line has to be written as a pair of quotes, because empty text already means no
// lines at all, while two empty lines are clear enough as a lone comma. Blanks, tabs, commas and
// quotes cause quoting, and inner quotes are doubled.
TEST(StringListCommaText, ReadAndWrite)
{
    for (const CommaCase& c : commaCases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList list;
        SetLines(list, c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(Lines(back), c.lines);
    }
}

// Texts written by hand, not by CommaText: blanks split items outside quotes.
TEST(StringListCommaText, ParsesLooseInput)
{
    // Blanks around a comma belong to neither item, and a comma at either end adds an empty item.
    // A closing quote ends its item even with no separator after it, so "a"b gives two items, and
    // a quote left open runs to the end of the text.
    const CommaCase cases[] = {
        {{"a", "b"}, "  a b  "},
        {{"a", "b"}, "a , b"},
        {{"a", ""}, "a,"},
        {{"a", "b"}, "\"a\"b"},
        {{"open quote"}, "\"open quote"},
        {{"x", "y z", "w"}, "x,\"y z\",w"},
        {{"", "a"}, ",a"},
        {{}, "   "},
    };
    for (const CommaCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringListCommaText, DelimitedTextUsesItsOwnDelimiterAndQuote)
{
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    list.SetDelimitedText(QStringLiteral("a;'b;c';'it''s'"));
    EXPECT_EQ(Lines(list), QStringList({"a", "b;c", "it's"}));
    // Only items holding the delimiter or the quote character are quoted, so the plain a stays
    // bare.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a;'b;c';'it''s'"));
    // CommaText keeps its comma and double quote whatever the delimiter is.
    EXPECT_EQ(list.CommaText(), QStringLiteral("a,b;c,it's"));
    list.SetCommaText(QStringLiteral("p,\"q r\""));
    EXPECT_EQ(Lines(list), QStringList({"p", "q r"}));
    // Parsing comma text must not leave the comma behind as the list's own delimiter.
    EXPECT_EQ(list.Delimiter(), u';');
}

TEST(StringListText, SplitsAtEveryLineBreakKind)
{
    // CR LF counts as one break, but LF CR as two, which puts an empty line between a and b. A
    // break at the very end adds no line, and a zero character ends the text, so the b after it is
    // lost.
    const CommaCase cases[] = {
        {{}, ""},
        {{"a", "b"}, "a\r\nb\r\n"},
        {{"a", "b"}, "a\r\nb"},
        {{"a", "", "b"}, "a\n\nb"},
        {{"a", "", "b"}, "a\r\rb"},
        {{"a", "", "b"}, "a\n\rb"},
        {{""}, "\r\n"},
        {{"a"}, QString::fromUtf16(u"a\0b", 3)},
    };
    for (const CommaCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
    TStringList list;
    SetLines(list, {"a", "", "b"});
    // Writing puts CR LF after every line, the last included, whatever breaks the text was read
    // with.
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\n\r\nb\r\n"));
}

TEST(StringListValues, NamesAndValues)
{
    TStringList list;
    list.SetText(QStringLiteral("Width=10\r\nnoequals\r\n=empty name\r\nTitle=a=b\r\n"));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("width")), 0); // letter case ignored
    EXPECT_EQ(list.IndexOfName(QStringLiteral("noequals")), -1);
    // An empty name matches the line that starts with the separator, not the line at index 1 that
    // has no separator.
    EXPECT_EQ(list.IndexOfName(QString()), 2);
    EXPECT_EQ(list.Names(1), QString());
    EXPECT_EQ(list.Names(3), QStringLiteral("Title"));
    // Only the first separator splits a line; later ones belong to the value.
    EXPECT_EQ(list.Values(QStringLiteral("Title")), QStringLiteral("a=b"));
    EXPECT_EQ(list.ValueFromIndex(1), QString());
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());

    list.SetValues(QStringLiteral("WIDTH"), QStringLiteral("20"));
    // The name is found without regard to case, but the whole line is rewritten, so it takes the
    // caller's spelling.
    EXPECT_EQ(list.Strings(0), QStringLiteral("WIDTH=20"));
    list.SetValues(QStringLiteral("Height"), QStringLiteral("5"));
    // An unknown name is appended, here as the fifth line.
    EXPECT_EQ(list.Strings(4), QStringLiteral("Height=5"));
    list.SetValues(QStringLiteral("title"), QString()); // empty deletes
    list.SetValues(QStringLiteral("absent"), QString());
    // Five lines less the deleted title make four; an empty value for an absent name adds nothing.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Title")), -1);

    list.SetNameValueSeparator(u':');
    list.Add(QStringLiteral("k:v"));
    EXPECT_EQ(list.Values(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(StringListSorted, FindAndDuplicates)
{
    // The comparison ignores case, so banana equals the Banana added before it. dupIgnore drops
    // the newcomer, while dupAccept puts it in front of its equals.
    struct Case {
        TDuplicates duplicates;
        QStringList expected;
    };
    const Case cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}},
        {dupAccept, {"apple", "banana", "Banana", "cherry"}}, // before its equals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.duplicates));
        TStringList list;
        list.SetDuplicates(c.duplicates);
        list.SetSorted(true);
        for (const char* s : {"cherry", "Banana", "apple", "banana"})
            list.Add(QString::fromUtf8(s));
        EXPECT_EQ(Lines(list), c.expected);
        int index = -1;
        EXPECT_TRUE(list.Find(QStringLiteral("BANANA"), index));
        EXPECT_EQ(index, 1); // the first of equal lines
        EXPECT_FALSE(list.Find(QStringLiteral("blueberry"), index));
        // When Find fails, the index is where the line would have to be inserted: blueberry
        // belongs right before cherry, at 2 or 3 depending on the case, and zz after everything.
        EXPECT_EQ(index, c.expected.indexOf("cherry"));
        EXPECT_FALSE(list.Find(QStringLiteral("zz"), index));
        EXPECT_EQ(index, list.Count());
        EXPECT_EQ(list.IndexOf(QStringLiteral("CHERRY")), list.Count() - 1);
    }

    TStringList list;
    list.SetDuplicates(dupError);
    list.SetSorted(true);
    list.Add(QStringLiteral("a"));
    ExpectRaises<EStringListError>([&] { list.Add(QStringLiteral("A")); }, "String list does not allow duplicates");
    // The refused line must not have been added before the exception.
    EXPECT_EQ(list.Count(), 1);
}

TEST(StringListSorted, SortingSettingsAndRefusedOperations)
{
    TStringList list;
    SetLines(list, {"b", "C", "a", "B"});
    list.SetSorted(true); // sorts the lines already there; equal lines keep their order
    EXPECT_EQ(Lines(list), QStringList({"a", "b", "B", "C"}));
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("c")), -1);
    // Changing case sensitivity sorts a sorted list again at once, with capitals before small
    // letters. Otherwise searches would run over lines in the wrong order.
    EXPECT_EQ(Lines(list), QStringList({"B", "C", "a", "b"}));
    // Insert, SetStrings and Move all let the caller pick an index, which could break the sort
    // order, so a sorted list refuses them.
    EXPECT_THROW(list.Insert(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(list.SetStrings(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(list.Move(0, 2), EStringListError);
    EXPECT_EQ(list.Count(), 4); // a refused move loses nothing

    TStringList custom;
    SetLines(custom, {"10", "9", "100"});
    // The callback receives two indexes into the list, not the lines themselves, and its sign
    // decides the order. Comparing as numbers puts 9 before 10, which text order would not.
    custom.CustomSort([](TStringList& l, int a, int b) { return l.Strings(a).toInt() - l.Strings(b).toInt(); });
    EXPECT_EQ(Lines(custom), QStringList({"9", "10", "100"}));
}

TEST(StringListEditing, IndexErrorsAndReordering)
{
    TStringList list;
    SetLines(list, {"a", "b", "c"});
    // The nearest invalid indexes on both sides of a list of three.
    for (int bad : {-1, 3}) {
        SCOPED_TRACE(bad);
        ExpectRaises<EStringListError>([&] { list.Strings(bad); },
                                       QStringLiteral("List index out of bounds (%1)").arg(bad));
        EXPECT_THROW(list.Delete(bad), EStringListError);
        EXPECT_THROW(list.Objects(bad), EStringListError);
    }
    EXPECT_THROW(list.Insert(4, QStringLiteral("x")), EStringListError);
    list.Insert(3, QStringLiteral("d")); // at the end is allowed
    // The target index counts after the line has been taken out, so a ends up last, at index 3.
    list.Move(0, 3);
    EXPECT_EQ(Lines(list), QStringList({"b", "c", "d", "a"}));
    list.Exchange(0, 3);
    EXPECT_EQ(Lines(list), QStringList({"a", "c", "d", "b"}));
    EXPECT_THROW(list.Exchange(0, 9), EStringListError);
    // Four lines are present, so a capacity of 2 is refused instead of cutting the list.
    EXPECT_THROW(list.SetCapacity(2), EStringListError);
    list.SetCapacity(1000000000); // a hint only
    EXPECT_EQ(list.Capacity(), 1000000000);

    TStringList copy;
    copy.Assign(list);
    EXPECT_TRUE(copy.Equals(list));
    // The source grows while it is being added to itself; the result must be 4 + 4 lines, not an
    // endless loop.
    copy.AddStrings(copy);
    EXPECT_EQ(copy.Count(), 8);
    copy.SetStrings(0, QStringLiteral("A"));
    EXPECT_FALSE(copy.Equals(list));
}

TEST(StringListPersistence, ClassNamesAssignAndStreamedLines)
{
    TStringList list;
    SetLines(list, {"a", "报表", ""});
    EXPECT_EQ(list.ClassName(), QStringLiteral("TStringList"));
    EXPECT_TRUE(list.InheritsFrom(TStrings::StaticClassInfo()));
    EXPECT_TRUE(list.InheritsFrom(TPersistent::StaticClassInfo()));

    TStringList copy;
    // Goes through the base class pointer, so the list has to recognise the source's real class at
    // run time.
    copy.Assign(static_cast<const TPersistent*>(&list));
    EXPECT_TRUE(copy.Equals(list));
    TComponent notAList(nullptr);
    EXPECT_THROW(copy.Assign(&notAList), EConvertError);
    EXPECT_TRUE(copy.Equals(list)); // a refused assignment changes nothing

    TWriter writer;
    writer.WriteProperties(list);
    EXPECT_TRUE(writer.Bytes().contains("Strings"));
    TStringList read;
    // Reading must replace existing lines, not append to them.
    read.Add(QStringLiteral("replaced"));
    TReader reader(writer.Bytes());
    reader.ReadProperties(read);
    EXPECT_EQ(Lines(read), Lines(list));

    TStringList empty;
    TWriter none;
    none.WriteProperties(empty);
    // An empty list writes no Strings property at all.
    EXPECT_FALSE(none.Bytes().contains("Strings"));
}

// Counts live instances through a reference, so the counter must outlive the objects; the test
// therefore declares it first.
class Counted : public TObject {
public:
    explicit Counted(int& alive) : alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }

private:
    int& alive_;
};

TEST(StringListObjects, OwnedOnlyWhenAsked)
{
    int alive = 0;
    // Lives on the stack, so a list that deleted it would be freeing memory it does not own.
    Counted kept(alive);
    {
        TStringList list;
        list.AddObject(QStringLiteral("k"), &kept);
        list.Clear();
    }
    EXPECT_EQ(alive, 1);
    {
        TStringList list;
        list.SetOwnsObjects(true);
        list.AddObject(QStringLiteral("a"), new Counted(alive));
        list.AddObject(QStringLiteral("b"), new Counted(alive));
        list.AddObject(QStringLiteral("c"), new Counted(alive));
        EXPECT_EQ(list.IndexOfObject(list.Objects(1)), 1);
        list.Move(2, 0); // moving keeps the object alive
        // Three owned objects and kept make four. The order is now c, a, b, so the next steps free
        // c by deleting its line and a by overwriting its object; b goes with the list.
        EXPECT_EQ(alive, 4);
        list.Delete(0);
        EXPECT_EQ(alive, 3);
        list.SetObjects(0, nullptr);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 1);
}

TEST(StringListEvents, UpdatesHoldNotificationsUntilTheOutermostEnd)
{
    TStringList list;
    int changing = 0;
    int changed = 0;
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changing;
    };
    list.OnChange = [&](TObject*) { ++changed; };
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.SetCommaText(QStringLiteral("x,y,z"));
    list.EndUpdate();
    // The inner EndUpdate stays silent, since one BeginUpdate is still open. The outer one reports
    // both edits as a single change.
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    list.SetText(QStringLiteral("1\r\n2\r\n3")); // one notification for the whole text
    EXPECT_EQ(changed, 3);
}

TEST(StringListFiles, EncodingsRoundTripAndAreDetected)
{
    const QStringList lines{"报表", "Привет", "plain"};
    struct Case {
        TTextEncoding encoding;
        QByteArray prefix;
    };
    // The prefixes are the byte order mark followed by the first character, U+62A5, so both the
    // mark and the byte order of the text are checked.
    const Case cases[] = {
        {TTextEncoding::UTF8, "\xEF\xBB\xBF\xE6\x8A\xA5"},
        {TTextEncoding::UTF16LE, "\xFF\xFE\xA5\x62"},
        {TTextEncoding::UTF16BE, "\xFE\xFF\x62\xA5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        TStringList list;
        SetLines(list, lines);
        TMemoryStream stream;
        list.SaveToStream(stream, c.encoding);
        EXPECT_TRUE(stream.Bytes().startsWith(c.prefix));
        // Loading starts at the current position, which saving left at the end. No encoding is
        // passed to the load, so the mark has to reveal it.
        stream.SetPosition(0);
        TStringList back;
        back.LoadFromStream(stream);
        EXPECT_EQ(Lines(back), lines);
    }

    // Without a mark the text is in the ANSI code page.
    TStringList ansi;
    SetLines(ansi, {"报表", "x"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    ansi.SaveToFile(path);
    // Two GBK pairs, then CR LF after each line; no mark is written when no encoding is given.
    EXPECT_EQ(testsupport::ReadFileBytes(path), QByteArray("\xB1\xA8\xB1\xED\r\nx\r\n"));
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(Lines(back), QStringList({"报表", "x"}));
    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("none.txt"))), EFOpenError);
}

TEST(StringListFiles, LoadsFromThePositionAndToleratesOddUtf16)
{
    // The literal is split so that the letter a is not read as another digit of the \xFE escape.
    // The length 13 is 4 bytes of skip, 2 of mark and 7 of text, the last being half a character.
    TMemoryStream stream(QByteArray("skip\xFF\xFE"
                                    "a\0\n\0b\0c",
                                    13));
    stream.SetPosition(4);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Lines(list), QStringList({"a", "b"})); // the half character is dropped
    // The odd byte is consumed even though it yields no text.
    EXPECT_EQ(stream.Position(), stream.Size());
}

} // namespace
