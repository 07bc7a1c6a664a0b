/*
 * Checks the stream's byte format in both directions: TWriter must produce exact bytes, given as
 * hex, and TReader must turn them back into the same values. Each value starts with a type byte,
 * and multi-byte numbers follow with the low byte first. Properties are a length-prefixed name and
 * then a value, written in the order in which DefineProperties declares them. The later tests feed
 * TReader damaged or deeply nested input, where it must raise EReadError.
 */
#include "platform/runtime/component_stream.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(ComponentStream, IntegersTakeTheSmallestForm)
{
    // The type byte sets the width: 02 for one byte, 03 for two, 04 for four. So -129 is FF7F and
    // is stored as 03 7F FF, while 32768 no longer fits 16 signed bits and becomes 04 00 80 00 00.
    struct Case {
        qint32 value;
        const char* bytes;
    } cases[] = {
        {0, "0200"},      {127, "027F"},     {-128, "0280"},        {128, "038000"},
        {-129, "037FFF"}, {32767, "03FF7F"}, {32768, "0400800000"}, {-2147483647 - 1, "0400000080"},
    };
    for (const Case& c : cases) {
        TWriter w;
        w.WriteInteger(c.value);
        EXPECT_EQ(w.Bytes(), Hex(c.bytes)) << c.value;
        TReader r(w.Bytes());
        EXPECT_EQ(r.ReadInteger(), c.value);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ComponentStream, StringsTakeTheShortestForm)
{
    const QString a255(255, u'a');
    const QString a256(256, u'a');
    // 06 has a one-byte length and 0C a four-byte one, so 255 characters still fit 06 and 256 need
    // 0C 00 01 00 00. 14 counts UTF-8 bytes, but 12 counts UTF-16 code units: its count for one
    // character is 1, with two bytes after it.
    struct Case {
        QString value;
        QByteArray bytes;
    } cases[] = {
        {"", Hex("0600")},
        {"abc", Hex("0603616263")},
        {a255, Hex("06FF") + a255.toLatin1()},
        {a256, Hex("0C00010000") + a256.toLatin1()},
        // UTF-8 shorter than UTF-16: 3 bytes against 4.
        {QString::fromUtf8("aé"), Hex("140300000061C3A9")},
        // Equal length (2 against 2) and longer (3 against 2) stay UTF-16.
        {QString::fromUtf8("é"), Hex("1201000000E900")},
        {QString::fromUtf8("中"), Hex("12010000002D4E")},
    };
    for (const Case& c : cases) {
        TWriter w;
        w.WriteString(c.value);
        EXPECT_EQ(w.Bytes().toHex(), c.bytes.toHex()) << c.value.toStdString();
        TReader r(w.Bytes());
        EXPECT_EQ(r.ReadString(), c.value);
        EXPECT_TRUE(r.AtEnd());
    }
}

// Line lists store UTF-8 in the 8-bit forms; those bytes must come back
// unchanged, including sequences that are not valid text in the ANSI code page.
TEST(ComponentStream, StringBytesKeepEightBitFormsAsStored)
{
    struct Case {
        const char* stored;
        const char* bytes;
    } cases[] = {
        {"0603E4B8AD", "E4B8AD"}, // UTF-8 "中": a lone lead byte for GBK
        {"0604C3A9E282", "C3A9E282"}, // any bytes, truncated sequences included
        {"0600", ""},
        {"0C03000000616263", "616263"},
        {"140300000061C3A9", "61C3A9"}, // UTF-8 form: its own bytes
        {"12010000002D4E", "E4B8AD"}, // UTF-16 form: its text as UTF-8
    };
    for (const Case& c : cases) {
        TReader r(Hex(c.stored));
        EXPECT_EQ(r.ReadStringBytes().toHex(), Hex(c.bytes).toHex()) << c.stored;
        EXPECT_TRUE(r.AtEnd()) << c.stored;
    }
    // In turn: five bytes promised and three present, sixteen promised and none present, an
    // integer, and a list start. The last two are intact but are no strings.
    for (const char* damaged : {"0605616263", "0C10000000", "0200", "01"}) {
        TReader r(Hex(damaged));
        EXPECT_THROW(r.ReadStringBytes(), EReadError) << damaged;
    }
}

// A persistent with defined properties, as pictures and collections store them.
class TBlob : public TPersistent {
public:
    QByteArray data;
    QStringList items;
    qint32 count = 0;

    void DefineProperties(TFiler& filer) override
    {
        // The last argument tells the writer whether there is anything to store; when it is false,
        // even the name is left out.
        filer.DefineBinaryProperty(
            "Data", [this](const QByteArray& b) { data = b; }, [this] { return data; }, !data.isEmpty());
        filer.DefineProperty(
            "Items",
            [this](TReader& r) {
                // Reading replaces the list; without this, a target already holding items would
                // keep them in front of the new ones.
                items.clear();
                r.ReadListBegin();
                while (!r.EndOfList())
                    items << r.ReadString();
                r.ReadListEnd();
            },
            [this](TWriter& w) {
                w.WriteListBegin();
                for (const QString& s : items)
                    w.WriteString(s);
                w.WriteListEnd();
            },
            !items.isEmpty());
        filer.DefineProperty(
            "Count", [this](TReader& r) { count = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(count); },
            count != 0);
    }
};

TEST(ComponentStream, RecordsRoundTripByteForByte)
{
    TBlob source;
    source.data = Hex("0AFF");
    source.items = {"x", "yz"};
    source.count = 300;
    TWriter w;
    w.WriteProperties(source);
    // Data is 0A with a four-byte length of 2, Items a list between 01 and 00, and Count 300,
    // which is 012C and so stored as 03 2C 01.
    const QByteArray expected = Hex("0444617461"
                                    "0A020000000AFF"
                                    "054974656D73"
                                    "01"
                                    "060178"
                                    "0602797A"
                                    "00"
                                    "05436F756E74"
                                    "032C01");
    EXPECT_EQ(w.Bytes().toHex(), expected.toHex());

    TBlob target;
    TReader r(w.Bytes());
    r.ReadProperties(target);
    EXPECT_EQ(target.data, source.data);
    EXPECT_EQ(target.items, source.items);
    EXPECT_EQ(target.count, 300);

    // Properties without data write nothing at all.
    TBlob empty;
    TWriter none;
    none.WriteProperties(empty);
    EXPECT_TRUE(none.Bytes().isEmpty());
}

TEST(ComponentStream, DamagedBlocksRaiseInsteadOfReadingPastTheEnd)
{
    // The string given for Count ends right after its length byte, yet the message must name the
    // type: the wrong type is reported ahead of the missing characters.
    struct Case {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"0444617461"
         "0AFFFFFF7F00",
         "数据流读取错误"}, // binary length beyond the block
        {"0444617461"
         "0A02000000",
         "数据流读取错误"}, // no bytes at all
        {"0944617461", "数据流读取错误"}, // name longer than the block
        {"05436F756E74"
         "04FFFF",
         "数据流读取错误"}, // short 32-bit integer
        {"05436F756E74"
         "0603",
         "Invalid property value (type 6)"},
        {"054974656D73"
         "01"
         "1280000000",
         "数据流读取错误"}, // UTF-16 count beyond the block
        {"054974656D73"
         "01"
         "0601",
         "数据流读取错误"},
        {"03466F6F"
         "0200",
         "属性 Foo 不存在"},
    };
    for (const Case& c : cases) {
        TBlob target;
        TReader r(Hex(c.bytes));
        try {
            r.ReadProperties(target);
            // Reached only if the damaged block was read without an error.
            ADD_FAILURE() << c.bytes;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.bytes;
        }
    }
}

TEST(ComponentStream, SkipValueCrossesNestedListsButNotEndlessOnes)
{
    // An outer list holds an inner one (integer 0, one binary byte) and the string abc. Skipping
    // must stop after the second 00, which leaves 02 01, the integer 1.
    TReader r(Hex("01"
                  "01"
                  "0200"
                  "0A0100000041"
                  "00"
                  "0603616263"
                  "00"
                  "0201"));
    r.SkipValue();
    EXPECT_EQ(r.ReadInteger(), 1);
    EXPECT_TRUE(r.AtEnd());

    // Ten thousand list starts and no end: the skip must finish with an error.
    TReader deep(QByteArray(10000, '\x01'));
    EXPECT_THROW(deep.SkipValue(), EReadError);
}

} // namespace
