/*
 * Checks a list of wide strings by what it returns after each change, and the functions that
 * convert between 8-bit and wide text. Text set on a list is cut into lines, each of which can
 * carry an object pointer. The same lines then go out and back through plain UTF-16 streams,
 * streams with or without a byte order mark, and the component writer and reader. Most cases sit
 * in tables whose loops build a new list for every row, so no row depends on an earlier one.
 * Stream checks depend on the position, since loading starts where the stream stands.
 */
#include "vizadivive/model/texts/wide_strings.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

using testsupport::Lines;

} // namespace

TEST(WideStrings, TextSplitsAtEveryLineBreak)
{
    // U+2028 ends a line like CR and LF do. Right after a CR LF it adds no empty line, so the
    // fourth case gives three lines. LF followed by CR is no such pair: in "a\rb\n\rc" the CR ends
    // "a", the LF ends "b", and the second CR ends an empty line. A NUL character ends the whole
    // text, which drops the "b" after it.
    const QChar ls(0x2028);
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\rb\n\rc"), {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}},
        {QStringLiteral("a") + ls + QStringLiteral("b\r\n") + ls + QStringLiteral("c"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {QStringLiteral("a")}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        TfrxWideStrings list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text.toStdString();
    }
    TfrxWideStrings list;
    // Text() puts CR LF after the last line too, so only text that already ends that way comes
    // back unchanged.
    list.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\n"));
}

TEST(WideStrings, InsertReplacesInsideAndAppendsAtTheEnd)
{
    TfrxWideStrings list;
    platform::TObject marker;
    list.AddObject(QStringLiteral("a"), &marker);
    list.Add(QStringLiteral("b"));
    // Insert at an index below Count overwrites that line and moves nothing: "a" becomes "x", "b"
    // stays at 1, and the object set with "a" stays at index 0.
    list.Insert(0, QStringLiteral("x"));
    EXPECT_EQ(Lines(list), (QStringList{QStringLiteral("x"), QStringLiteral("b")}));
    EXPECT_EQ(list.Objects(0), &marker);
    // An index equal to Count, here 2, appends. The next index after that is already an error, as
    // Insert(4) on three lines shows.
    list.Insert(2, QStringLiteral("c"));
    EXPECT_EQ(list.Count(), 3);
    try {
        list.Insert(4, QStringLiteral("d"));
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wide String Out of Bounds"));
    }
    // Unlike Insert, reading outside the range gives an empty string or a null object, and setting
    // an object there is ignored without an exception.
    EXPECT_EQ(list.Get(5), QString());
    EXPECT_EQ(list.Objects(-1), nullptr);
    list.SetObjects(7, &marker);
    // The search is case-sensitive.
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("b")), 1);
}

// A one-line list without objects is kept apart from longer ones: every
// change from it behaves as on any list.
TEST(WideStrings, AOneLineListChangesAsAnyOther)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const struct {
        const char* name;
        // The marker is passed in because the loop makes a new one for each row; the captured a
        // and b outlive the table.
        std::function<void(TfrxWideStrings& list, platform::TObject* marker)> change;
        QStringList lines;
        // The line that holds the marker; -1 for none.
        int marked;
    } cases[] = {
        {"an object on its line", [](TfrxWideStrings& l, platform::TObject* m) { l.SetObjects(0, m); }, {a}, 0},
        {"no object on its line", [](TfrxWideStrings& l, platform::TObject*) { l.SetObjects(0, nullptr); }, {a}, -1},
        {"a second line", [&](TfrxWideStrings& l, platform::TObject*) { l.Add(b); }, {a, b}, -1},
        {"a second line with an object",
         [&](TfrxWideStrings& l, platform::TObject* m) { l.AddObject(b, m); },
         {a, b},
         1},
        {"its line replaced", [&](TfrxWideStrings& l, platform::TObject*) { l.Insert(0, b); }, {b}, -1},
        {"its line replaced, keeping an object set on it",
         [&](TfrxWideStrings& l, platform::TObject* m) {
             // The object has to be set before the line is replaced, or the row would not show
             // that Insert keeps it.
             l.SetObjects(0, m);
             l.Insert(0, b);
         },
         {b},
         0},
        {"its line deleted, then one added",
         [&](TfrxWideStrings& l, platform::TObject*) {
             l.Delete(0);
             // Checked inside the change, because the final state alone would not show that the
             // list was empty in between.
             EXPECT_EQ(l.Count(), 0);
             l.Add(b);
         },
         {b},
         -1},
        {"its line exchanged with itself", [](TfrxWideStrings& l, platform::TObject*) { l.Exchange(0, 0); }, {a}, -1},
        {"new text of two lines",
         [](TfrxWideStrings& l, platform::TObject*) { l.SetText(QStringLiteral("b\r\na")); },
         {b, a},
         -1},
        {"cleared, then text",
         [](TfrxWideStrings& l, platform::TObject*) {
             l.Clear();
             l.SetText(QStringLiteral("b"));
         },
         {b},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxWideStrings list;
        platform::TObject marker;
        // Every row starts from this state: one line, no object.
        list.SetText(a);
        c.change(list, &marker);
        EXPECT_EQ(Lines(list), c.lines);
        // Index 1 is looked at even when one line is left; there it lies past the end and must
        // give null. A marked value of -1 matches neither index, so both must be null.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(list.Objects(i), i == c.marked ? &marker : nullptr) << i;
        EXPECT_EQ(list.IndexOf(c.lines.value(0)), c.lines.isEmpty() ? -1 : 0);
    }
    TfrxWideStrings one;
    one.SetText(a);
    EXPECT_EQ(one.IndexOf(b), -1);
    EXPECT_EQ(one.Get(1), QString());
    // Delete and Exchange throw on an index past the end, while Get above returns an empty string
    // for the same index.
    EXPECT_THROW(one.Delete(1), platform::Exception);
    EXPECT_THROW(one.Exchange(0, 1), platform::Exception);
    EXPECT_EQ(one.Text(), QStringLiteral("a\r\n"));
}

TEST(WideStrings, StreamsHoldUtf16WithoutMark)
{
    TfrxWideStrings list;
    list.Add(QStringLiteral("本a"));
    list.Add(QStringLiteral("b"));
    platform::TMemoryStream stream;
    list.SaveToStream(stream);
    // Each character is stored low byte first, so U+672C becomes 2C 67. The literal is split after
    // \x67 because the "a" would otherwise be read as another hex digit. The length is given
    // because the bytes contain zeros: 8 for the first line with its CR LF and 6 for the second
    // make 14.
    const QByteArray expected("\x2C\x67"
                              "a\0\r\0\n\0"
                              "b\0\r\0\n\0",
                              14);
    EXPECT_EQ(stream.Bytes(), expected);

    TfrxWideStrings back;
    // Rewound because loading reads from the current position.
    stream.SetPosition(0);
    back.LoadFromWStream(stream);
    EXPECT_EQ(Lines(back), Lines(list));

    // With the mark, LoadFromStream reads UTF-16; without, 8-bit ANSI text.
    platform::TMemoryStream marked(QByteArray("\xFF\xFE", 2) + expected);
    // The list still holds two lines here; loading replaces them instead of adding to them.
    back.LoadFromStream(marked);
    EXPECT_EQ(Lines(back), Lines(list));
    const struct {
        QByteArray bytes;
        QStringList lines;
    } plain[] = {
        {platform::UnicodeToCodePage(QStringLiteral("本\r\nb"), 936), {QStringLiteral("本"), QStringLiteral("b")}},
        {QByteArray("x"), {QStringLiteral("x")}},
        {QByteArray(), {}},
    };
    for (const auto& c : plain) {
        platform::TMemoryStream s(c.bytes);
        TfrxWideStrings l;
        l.LoadFromStream(s);
        EXPECT_EQ(Lines(l), c.lines);
    }
    // Two bytes alone are no mark; reading starts where the stream stands
    // and never before it.
    platform::TMemoryStream two(QByteArray("ab\xFF\xFE", 4));
    // Leaves exactly FF FE to read. Taken as a mark they would give an empty list, so a count of 1
    // shows they were read as text. An "a" in that line would mean the reader had gone back to the
    // start.
    two.SetPosition(2);
    TfrxWideStrings l;
    l.LoadFromStream(two);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_FALSE(l.Get(0).contains(QLatin1Char('a')));
}

TEST(WideStrings, CharsetsMapToCodePagesAndLocales)
{
    // Charsets without a locale of their own here, MAC and OEM, get 2052 like the default charset,
    // though their code page numbers differ from 936.
    const struct {
        int charset;
        int codePage;
        int locale;
    } cases[] = {
        {platform::DEFAULT_CHARSET, 936, 2052},     {platform::GB2312_CHARSET, 936, 2052},
        {platform::CHINESEBIG5_CHARSET, 950, 3076}, {platform::SHIFTJIS_CHARSET, 932, 1041},
        {platform::RUSSIAN_CHARSET, 1251, 1049},    {platform::ARABIC_CHARSET, 1256, 13313},
        {platform::MAC_CHARSET, 2, 2052},           {platform::OEM_CHARSET, 1, 2052},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frxCharsetToCodePage(c.charset), c.codePage) << c.charset;
        EXPECT_EQ(frxLocaleOfCharset(c.charset), c.locale) << c.charset;
    }
    EXPECT_EQ(frxAnsiToWide(QByteArray("\xC4\xE3", 2), platform::GB2312_CHARSET), QStringLiteral("你"));
    EXPECT_EQ(frxAnsiToWide(QByteArray("\xCF", 1), platform::RUSSIAN_CHARSET), QStringLiteral("П"));
    EXPECT_EQ(frxWideToAnsi(QStringLiteral("你"), platform::DEFAULT_CHARSET), QByteArray("\xC4\xE3", 2));
    // The third argument names the code page directly and decides the result: CF is the same byte
    // that the Russian charset decodes above.
    EXPECT_EQ(frxWideToAnsi(QStringLiteral("П"), 0, 1251), QByteArray("\xCF", 1));
    EXPECT_EQ(frxOemToAnsi(QByteArray("AB")), QByteArray("AB"));
    // The OEM code page is the Chinese one, so OEM text of those systems survives.
    EXPECT_EQ(frxAnsiToWide(QByteArray::fromHex("b1a8b1ed"), platform::OEM_CHARSET), QStringLiteral("报表"));
    EXPECT_EQ(frxOemToAnsi(QByteArray::fromHex("b1a8b1ed")), QByteArray::fromHex("b1a8b1ed"));
}

TEST(WideStrings, ComponentStreamingWritesUtf8WAndReadsAllThreeLists)
{
    TfrxWideStrings list;
    // An empty list must write nothing at all, not even a property name with an empty list behind
    // it.
    platform::TWriter empty;
    empty.WriteProperties(list);
    EXPECT_TRUE(empty.Bytes().isEmpty());

    list.Add(QStringLiteral("本"));
    list.Add(QStringLiteral("a"));
    platform::TWriter writer;
    writer.WriteProperties(list);
    TfrxWideStrings back;
    platform::TReader(writer.Bytes()).ReadProperties(back);
    EXPECT_EQ(Lines(back), Lines(list));
    EXPECT_TRUE(writer.Bytes().contains("UTF8W"));

    // Older streams: "Strings" and "UTF8" lists of 8-bit strings, read but
    // never written.
    const struct {
        const char* name;
        QByteArray bytes;
        QString line;
    } old[] = {
        {"Strings", platform::UnicodeToCodePage(QStringLiteral("本"), 936), QStringLiteral("本")},
        {"UTF8", QStringLiteral("é").toUtf8(), QStringLiteral("é")},
        // UTF-8 bytes that are no valid text in the ANSI code page.
        {"UTF8", QStringLiteral("中").toUtf8(), QStringLiteral("中")},
        {"UTF8", QStringLiteral("本").toUtf8(), QStringLiteral("本")},
    };
    for (const auto& c : old) {
        // The writer supplies only the property name and the start of the list; the rest of the
        // record is put together by hand.
        platform::TWriter head;
        head.WritePropName(QString::fromLatin1(c.name));
        head.WriteListBegin();
        // One string entry is the tag 06, a single length byte and the bytes, and the final zero
        // closes the list. For "é" in UTF-8 that is 06 02 C3 A9 00. The single length byte limits
        // an entry in this table to 255 bytes.
        const QByteArray record = head.Bytes() + '\x06' + char(c.bytes.size()) + c.bytes + '\0';
        TfrxWideStrings read;
        platform::TReader(record).ReadProperties(read);
        EXPECT_EQ(Lines(read), QStringList{c.line}) << c.name;
    }
}

TEST(WideStringsClass, IsKnownByItsOwnNameAndAsAStringList)
{
    // Inspectors and scripts match editors and members by class: the text
    // object's lines must be a TfrxWideStrings that is also a TStrings.
    TfrxWideStrings lines;
    EXPECT_EQ(lines.ClassName(), QStringLiteral("TfrxWideStrings"));
    EXPECT_TRUE(lines.InheritsFrom(platform::TStrings::StaticClassInfo()));
    // The class is no descendant of TStringList, so code that handles these lines has to work
    // through TStrings.
    EXPECT_FALSE(lines.InheritsFrom(platform::TStringList::StaticClassInfo()));
}
