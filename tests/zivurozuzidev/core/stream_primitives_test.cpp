/*
 * Pins down the bytes that the stream functions write and the values they read back, for strings,
 * memos, fonts, numbers, end offsets and compressed data. Expected bytes are given as hex text
 * here or in fixture files that hold a stored and a rewritten form. Many tests run once on a
 * memory stream and once on a plain stream wrapped around one, to hold both ways of reading to the
 * same results. Damaged input must raise the read or decompression error.
 */
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "platform/runtime/zlib_streams.h"

#include "expect_raises.h"
#include "hex_fixture.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::TMemoryStream;
using platform::TStream;
using platform::TStringList;
using testsupport::ExpectRaises;

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Runs the writer on an empty stream and returns what it wrote, so a table row can hold the bytes
// of one call.
QByteArray Written(const std::function<void(TStream&)>& write)
{
    TMemoryStream stream;
    write(stream);
    return stream.Bytes();
}

// Returned by pointer; in a call such as RMWriteMemo(s, *Lines(...)) the list lives until the call
// has finished.
std::unique_ptr<TStringList> Lines(const QStringList& lines)
{
    auto list = std::make_unique<TStringList>();
    for (const QString& line : lines)
        list->Add(line);
    return list;
}

// A memory stream's bytes behind the plain stream calls: the readers take
// a memory stream's bytes directly and read any other stream field by field,
// and both ways must give the same values and the same errors.
class TPlainStream : public TStream {
public:
    explicit TPlainStream(QByteArray bytes = {}) : memory_(std::move(bytes)) {}
    qint64 Read(void* buffer, qint64 count) override { return memory_.Read(buffer, count); }
    qint64 Write(const void* buffer, qint64 count) override { return memory_.Write(buffer, count); }
    qint64 Seek(qint64 offset, platform::TSeekOrigin origin) override { return memory_.Seek(offset, origin); }
    qint64 Position() const override { return memory_.Position(); }
    qint64 Size() const override { return memory_.Size(); }
    void SetSize(qint64 newSize) override { memory_.SetSize(newSize); }
    const QByteArray& Bytes() const { return memory_.Bytes(); }

private:
    // A member rather than a base class, so that a reader looking for a memory stream does not
    // recognise one here and has to go through the virtual calls.
    TMemoryStream memory_;
};

enum class StreamKind { Memory, Plain };
constexpr StreamKind kStreamKinds[] = {StreamKind::Memory, StreamKind::Plain};

std::unique_ptr<TStream> MakeStream(StreamKind kind, QByteArray bytes = {})
{
    if (kind == StreamKind::Memory)
        return std::make_unique<TMemoryStream>(std::move(bytes));
    return std::make_unique<TPlainStream>(std::move(bytes));
}

// Rewinds first and leaves the stream at its end, so a caller that wants to read on must set the
// position again.
QByteArray Contents(TStream& stream)
{
    stream.SetPosition(0);
    return stream.ReadAll();
}

// Reads a fixture's records to the end with read, writes each back with
// write, and compares the bytes with the fixture's rewritten form.
template <class T>
void RoundTrip(const char* file, const std::function<T(TStream&)>& read, const std::function<void(TStream&, const T&)>& write)
{
    SCOPED_TRACE(file);
    const zztest::HexFixture fixture = zztest::ReadHexFixture(QString::fromLatin1(file));
    // An empty fixture would pass without testing anything. The failure leaves only this function,
    // so the calling test goes on with its next fixture.
    ASSERT_FALSE(fixture.stored.isEmpty());
    for (const StreamKind kind : kStreamKinds) {
        SCOPED_TRACE(kind == StreamKind::Memory ? "memory stream" : "plain stream");
        const std::unique_ptr<TStream> in = MakeStream(kind, fixture.stored);
        std::vector<T> values;
        // Fixtures carry no record count; reading goes on until the bytes are used up, so read
        // must consume something on each call.
        while (in->Position() < in->Size())
            values.push_back(read(*in));
        // The values are written in the order they were read. The result is compared with the
        // rewritten form and not with the input, since a record may be stored in one form and
        // written back in another.
        const std::unique_ptr<TStream> out = MakeStream(kind);
        for (const T& value : values)
            write(*out, value);
        EXPECT_EQ(Contents(*out).toHex(' '), fixture.rewritten.toHex(' '));
    }
}

// Carries a font's values from the reader to the writer. The writer builds a new font from these
// alone, so a property missing here would be missing from the compared bytes.
struct Font {
    QString name;
    int height;
    quint8 style;
    qint32 color;
    int charset;
};

TEST(StreamPrimitives, FixturesReadAndWriteBackByteForByte)
{
    // The value type has to be named, as it cannot be deduced from a function or lambda passed as
    // a std::function.
    RoundTrip<QString>("strings.hex", RMReadString, RMWriteString);
    RoundTrip<QString>(
        "memos.hex",
        [](TStream& s) {
            TStringList list;
            // The reader must replace what the list holds. If it added to it, this line would turn
            // up in the rewritten bytes.
            list.Add(QStringLiteral("left over"));
            RMReadMemo(s, list);
            return list.Text();
        },
        [](TStream& s, const QString& text) {
            TStringList list;
            list.SetText(text);
            RMWriteMemo(s, list);
        });
    RoundTrip<QString>(
        "long_memos.hex",
        [](TStream& s) {
            TStringList list;
            list.Add(QStringLiteral("left over"));
            RMReadLongMemo(s, list);
            return list.Text();
        },
        [](TStream& s, const QString& text) {
            TStringList list;
            list.SetText(text);
            RMWriteLongMemo(s, list);
        });
    RoundTrip<Font>(
        "fonts.hex",
        [](TStream& s) {
            platform::TFont font;
            RMReadFont(s, font);
            return Font{font.Name(), font.Height(), font.Style(), font.Color(), font.Charset()};
        },
        [](TStream& s, const Font& f) {
            platform::TFont font;
            font.SetName(f.name);
            font.SetHeight(f.height);
            font.SetStyle(f.style);
            font.SetColor(f.color);
            font.SetCharset(f.charset);
            RMWriteFont(s, font);
        });
}

TEST(StreamPrimitives, FormsOfSingleValues)
{
    // A string is a 16-bit length, the mark ffff and UTF-16 units, and the length counts the mark
    // as 2: one character gives 3. Long memos do the same with a 32-bit length, so x with its line
    // end, three units, gives 5. Memos start with 12 for UTF-8, counted in bytes, or 10 for
    // UTF-16, counted in units: three CJK characters and a line end give 5.
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray expected;
    } cases[] = {
        {"empty string", Written([](TStream& s) { RMWriteString(s, QString()); }), Hex("0000")},
        {"string A", Written([](TStream& s) { RMWriteString(s, QStringLiteral("A")); }), Hex("0300ffff4100")},
        {"lines a, b as UTF-8", Written([](TStream& s) { RMWriteMemo(s, *Lines({"a", "b"})); }), Hex("1206000000610d0a620d0a")},
        {"a CJK line as UTF-16",
         Written([](TStream& s) { RMWriteMemo(s, *Lines({QStringLiteral("中文字")})); }),
         Hex("10050000002d4e8765575b0d000a00")},
        {"empty list", Written([](TStream& s) { RMWriteMemo(s, TStringList()); }), Hex("1000000000")},
        {"long memo x", Written([](TStream& s) { RMWriteLongMemo(s, *Lines({"x"})); }), Hex("05000000ffff78000d000a00")},
        {"boolean", Written([](TStream& s) { RMWriteBoolean(s, true); RMWriteBoolean(s, false); }), Hex("0100")},
        {"numbers",
         Written([](TStream& s) {
             // Numbers are stored low byte first: 0x1234 becomes 34 12, and -2 becomes fe ff ff
             // ff.
             RMWriteWord(s, 0x1234);
             RMWriteInt32(s, -2);
             RMWriteLongWord(s, 0x80000001u);
             RMWriteFloat(s, 1.5f);
         }),
         Hex("3412" "feffffff" "01000080" "0000c03f")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes.toHex(' '), c.expected.toHex(' ')) << c.what;

    // The writer uses only 1 and 0, but the reader takes other values than 0 as true, here 2 and
    // 255.
    TMemoryStream booleans(Hex("02ff00"));
    EXPECT_TRUE(RMReadBoolean(booleans));
    EXPECT_TRUE(RMReadBoolean(booleans));
    EXPECT_FALSE(RMReadBoolean(booleans));
    // This form is a 32-bit byte count, 5, followed directly by 8-bit text with no mark.
    TMemoryStream older(Hex("0500000048656c6c6f"));
    EXPECT_EQ(RMReadLongAnsiString(older), "Hello");
}

TEST(StreamPrimitives, FontStylesSwapBoldAndItalic)
{
    EXPECT_EQ(RMIntToFontStyles(3), platform::fsBold | platform::fsItalic);
    // In the stored number 1 is italic and 2 is bold, so the conversion functions must be used
    // instead of a cast. Italic with strike-out gives 1 + 8 = 9.
    EXPECT_EQ(RMIntToFontStyles(1), platform::fsItalic);
    EXPECT_EQ(RMFontStylesToInt(platform::fsBold), 2);
    EXPECT_EQ(RMFontStylesToInt(platform::fsItalic | platform::fsStrikeOut), 9);
    // Sixteen masks cover all combinations of the four styles.
    for (int mask = 0; mask < 16; ++mask)
        EXPECT_EQ(RMFontStylesToInt(RMIntToFontStyles(mask)), mask);

    platform::TFont tenPoints;
    tenPoints.SetName(QStringLiteral("宋体"));
    tenPoints.SetSize(10);
    TMemoryStream stream;
    RMWriteFont(stream, tenPoints);
    stream.SetPosition(0);
    platform::TFont back;
    RMReadFont(stream, back);
    // The values fit 96 dpi: 10 points are 10 * 96 / 72 = 13.33 pixels, stored as -13. Going back,
    // 13 * 72 / 96 = 9.75 rounds to 10.
    EXPECT_EQ(back.Height(), -13);
    EXPECT_EQ(back.Size(), 10);
    EXPECT_TRUE(back.SameAs(tenPoints));
}

TEST(StreamPrimitives, TextTooLongForTheStringFormIsRefused)
{
    TMemoryStream stream;
    RMWriteString(stream, QString(RMMaxStringChars, u'x'));
    // Two bytes of length, two of mark, and two for each character.
    EXPECT_EQ(stream.Size(), 4 + 2 * RMMaxStringChars);
    stream.SetPosition(0);
    EXPECT_EQ(RMReadString(stream).size(), RMMaxStringChars);

    TMemoryStream refused;
    try {
        // Two characters past the limit. The readable start lets the message be checked for a
        // quotation of the text, and the length it reports must be the limit plus 2.
        RMWriteString(refused, QStringLiteral("过长") + QString(RMMaxStringChars, u'y'));
        ADD_FAILURE() << "no exception";
    } catch (const platform::EWriteError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("“过长yyy"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::number(RMMaxStringChars + 2)));
    }
    // The length is checked before anything is written, so a refused string leaves no half record
    // in the stream.
    EXPECT_EQ(refused.Size(), 0);
}

TEST(StreamPrimitives, HostileCountsAndCutStreamsRaiseTheReadError)
{
    // Each row is cut short or claims more than it holds. The first string has length 9 but one
    // character behind its mark, and the first memo count is 0x7fffffff with a single byte after
    // it. The end offsets take four bytes to read, so 0 lies behind the reader, and 9 lies past
    // the five bytes there are.
    const struct {
        const char* what;
        QByteArray bytes;
        std::function<void(TStream&)> read;
    } cases[] = {
        {"string longer than the stream", Hex("0900ffff4100"), [](TStream& s) { RMReadString(s); }},
        {"8-bit string longer than the stream", Hex("0900414243"), [](TStream& s) { RMReadString(s); }},
        {"length word cut", Hex("03"), [](TStream& s) { RMReadString(s); }},
        {"memo count of 2 GB", Hex("12ffffff7f41"), [](TStream& s) { TStringList l; RMReadMemo(s, l); }},
        {"memo count negative", Hex("10ffffffff"), [](TStream& s) { TStringList l; RMReadMemo(s, l); }},
        {"UTF-16 memo odd bytes", Hex("100200000041"), [](TStream& s) { TStringList l; RMReadMemo(s, l); }},
        {"long memo negative", Hex("feffffffffff"), [](TStream& s) { TStringList l; RMReadLongMemo(s, l); }},
        {"long memo 8-bit too long", Hex("1000000041"), [](TStream& s) { TStringList l; RMReadLongMemo(s, l); }},
        {"long memo UTF-16 too long", Hex("10000000ffff4100"), [](TStream& s) { TStringList l; RMReadLongMemo(s, l); }},
        {"long 8-bit string negative", Hex("f0ffffff41"), [](TStream& s) { RMReadLongAnsiString(s); }},
        {"long 8-bit string too long", Hex("0000001041"), [](TStream& s) { RMReadLongAnsiString(s); }},
        {"font size past any font", Hex("0000" "00000100" "0000" "00000000" "0000"),
         [](TStream& s) { platform::TFont f; RMReadFont(s, f); }},
        {"font cut after its name", Hex("0300ffff4100f3ff"), [](TStream& s) { platform::TFont f; RMReadFont(s, f); }},
        {"end offset behind the reader", Hex("0000000000"), [](TStream& s) { RMReadEndOffset(s); }},
        {"end offset past the end", Hex("0900000000"), [](TStream& s) { RMReadEndOffset(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const StreamKind kind : kStreamKinds) {
            // Each kind gets its own stream, because a failed read may leave the position
            // anywhere.
            const std::unique_ptr<TStream> stream = MakeStream(kind, c.bytes);
            ExpectRaises<platform::EReadError>([&] { c.read(*stream); }, QStringLiteral("数据流读取错误"));
        }
    }
}

// Records are written through one gathering writer and read through one
// reader; their bytes and values are those of the single-field forms, also
// when a record outgrows the writer's buffer or holds a text longer than it,
// and when the reader starts inside a stream and hands it to another reader
// part way.
TEST(StreamPrimitives, RecordWriterAndReaderKeepTheSingleFieldForms)
{
    // 403 characters take 806 bytes in UTF-16.
    const QString longText = QString(400, u'长') + QStringLiteral("end");
    platform::TFont font;
    font.SetName(QStringLiteral("宋体"));
    font.SetHeight(-16);
    font.SetStyle(platform::fsBold | platform::fsUnderline);
    font.SetColor(0x123456);
    font.SetCharset(134);
    // The test for 25 comes first, so 0 and 75 give the long text although they are also multiples
    // of 3. Other multiples of 3 give an empty string and the rest their digits.
    const auto text = [&](int i) { return i % 25 == 0 ? longText : i % 3 == 0 ? QString() : QString::number(i); };

    TMemoryStream single;
    // Three bytes ahead of the record make sure that neither writer nor reader depends on starting
    // at position 0.
    single.WriteBuffer(QByteArray("abc"));
    for (int i = 0; i < 100; ++i) {
        RMWriteByte(single, quint8(i));
        RMWriteBoolean(single, i % 2 == 0);
        // From i = 94 the product no longer fits 16 bits and wraps: 65800 becomes 264. The reading
        // loop casts in the same way.
        RMWriteWord(single, quint16(i * 700));
        RMWriteInt32(single, -i * 100000);
        RMWriteLongWord(single, 0x80000000u + quint32(i));
        RMWriteString(single, text(i));
    }
    RMWriteMemoText(single, QStringLiteral("a\r\nb"));
    RMWriteFont(single, font);
    RMWriteMemoText(single, longText);

    for (const StreamKind kind : kStreamKinds) {
        SCOPED_TRACE(kind == StreamKind::Memory ? "memory stream" : "plain stream");
        const std::unique_ptr<TStream> stream = MakeStream(kind);
        stream->WriteBuffer(QByteArray("abc"));
        TRMRecordWriter out(*stream);
        for (int i = 0; i < 100; ++i) {
            out.Byte(quint8(i));
            out.Boolean(i % 2 == 0);
            out.Word(quint16(i * 700));
            out.Int32(-i * 100000);
            out.LongWord(0x80000000u + quint32(i));
            out.String(text(i));
        }
        out.MemoText(QStringLiteral("a\r\nb"));
        // The font goes straight to the stream, so the gathered bytes must be out before it;
        // without the flush they would land behind the font. The writer can be used again
        // afterwards.
        out.Flush();
        RMWriteFont(*stream, font);
        out.MemoText(longText);
        out.Flush();
        ASSERT_EQ(Contents(*stream).toHex(' '), single.Bytes().toHex(' '));

        // Contents left the stream at its end; 3 is the first byte after "abc".
        stream->SetPosition(3);
        TRMRecordReader in(*stream);
        for (int i = 0; i < 100; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(in.Byte(), i);
            EXPECT_EQ(in.Boolean(), i % 2 == 0);
            EXPECT_EQ(in.Word(), quint16(i * 700));
            EXPECT_EQ(in.Int32(), -i * 100000);
            EXPECT_EQ(in.LongWord(), 0x80000000u + quint32(i));
            EXPECT_EQ(in.String(), text(i));
        }
        // Done puts the stream's position right behind the last field read, so a direct read can
        // follow. Resume then carries on from wherever that read stopped.
        in.Done();
        EXPECT_EQ(RMReadMemoText(*stream), QStringLiteral("a\r\nb"));
        in.Resume();
        platform::TFont back;
        in.Font(back);
        EXPECT_TRUE(back.SameAs(font));
        EXPECT_EQ(in.MemoText(), longText);
        EXPECT_EQ(in.Remaining(), 0);
        // After the failed read Done must still leave the stream at its end.
        ExpectRaises<platform::EReadError>([&] { in.Byte(); }, QStringLiteral("数据流读取错误"));
        in.Done();
        EXPECT_EQ(stream->Position(), stream->Size());
    }
}

TEST(StreamPrimitives, EndOffsetsArePositionsInTheWholeStream)
{
    const zztest::HexFixture fixture = zztest::ReadHexFixture(QStringLiteral("end_offsets.hex"));
    TMemoryStream in(fixture.stored);
    // The first record begins behind six bytes that belong to no record, so an offset counted from
    // the record's own start would lead to the wrong place.
    in.SetPosition(6);
    // A reader that does not know the first record skips it by its offset.
    in.SetPosition(RMReadEndOffset(in));
    const qint64 secondEnd = RMReadEndOffset(in);
    EXPECT_EQ(RMReadWord(in), 7);
    EXPECT_EQ(RMReadInt32(in), -1);
    // Reading the fields one by one must arrive at the same position as jumping by the offset.
    EXPECT_EQ(in.Position(), secondEnd);

    TMemoryStream out;
    // The same six bytes go in front, as the offsets written below depend on them.
    out.WriteBuffer(fixture.stored.left(6));
    // Reserves room for the offset and returns where it lies. RMEndEndOffset fills in the position
    // reached by then and goes back to the end, so that the second record follows the first and
    // does not overwrite it.
    qint64 placeholder = RMBeginEndOffset(out);
    RMWriteString(out, QStringLiteral("Hi"));
    RMEndEndOffset(out, placeholder);
    placeholder = RMBeginEndOffset(out);
    RMWriteWord(out, 7);
    RMWriteInt32(out, -1);
    RMEndEndOffset(out, placeholder);
    EXPECT_EQ(out.Position(), out.Size());
    EXPECT_EQ(out.Bytes().toHex(' '), fixture.rewritten.toHex(' '));
}

TEST(StreamPrimitives, CompressionRestoresAtEveryIndexAndRefusesDamage)
{
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data += "page " + QByteArray::number(i % 97) + ";";
    // An index is not itself a zlib level: 2 gives -1, zlib's default level, and 3 gives 9.
    // Indexes above 3 must be accepted as well.
    const struct {
        int index;
        int level;
    } levels[] = {{0, 0}, {1, 1}, {2, -1}, {3, 9}, {4, 1}, {12, 9}, {128 + 3, 9}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.index);
        EXPECT_EQ(RMCompressionLevel(l.index), l.level);
        TMemoryStream source(data);
        // The position must not matter: the comparison below expects all of the data packed,
        // including the first 100 bytes.
        source.SetPosition(100);
        TMemoryStream packed;
        // Packed data is added after what the target already holds, which is why the checks skip
        // two bytes.
        packed.WriteBuffer(QByteArray("xy"));
        RMCompressStream(source, packed, l.index);
        EXPECT_EQ(packed.Bytes().mid(2), platform::ZlibDeflate(data, l.level));
        TMemoryStream zlibOnly(packed.Bytes().mid(2));
        TMemoryStream restored;
        RMDecompressStream(zlibOnly, restored);
        EXPECT_EQ(restored.Bytes(), data);
    }

    // One mebibyte of zeros packs into very few bytes, which makes it fit for both the damage
    // cases and the size limit.
    TMemoryStream zeros(QByteArray(1 << 20, '\0'));
    TMemoryStream bomb;
    RMCompressStream(zeros, bomb, 3);
    const QByteArray good = bomb.Bytes();
    // A stream cut in half, text that is not zlib data, and no data at all.
    for (const QByteArray& bad : {good.left(good.size() / 2), QByteArray("not compressed data"), QByteArray()}) {
        TMemoryStream source(bad);
        TMemoryStream dest;
        EXPECT_THROW(RMDecompressStream(source, dest), platform::EDecompressionError);
        // The cut stream may yield some output before the damage is noticed, yet none of it may
        // reach the target.
        EXPECT_EQ(dest.Size(), 0);
    }
    // The limit of 65536 bytes is a sixteenth of the full size, so expansion has to stop there
    // with an error and leave the target empty.
    TMemoryStream dest;
    ExpectRaises<platform::EDecompressionError>([&] { RMDecompressStream(bomb, dest, 1 << 16); },
                                                QStringLiteral("Compressed data expand beyond 65536 bytes"));
    EXPECT_EQ(dest.Size(), 0);
}

TEST(StreamPrimitives, CharacterSetsHoldCodesUpTo255)
{
    // One bit stands for each code, in byte c / 8 at bit c % 8: the digit 5 has code 53 and is bit
    // 5 of byte 6. The set must start out zeroed because bits are only added.
    TRMCharSet digits{};
    for (char16_t c = u'0'; c <= u'9'; ++c)
        digits[c / 8] |= quint8(1u << (c % 8));
    // Code 255 is the last one the set can hold, bit 7 of byte 31.
    digits[255 / 8] |= 0x80;
    EXPECT_TRUE(RMCharInSet(u'5', digits));
    EXPECT_FALSE(RMCharInSet(u'a', digits));
    EXPECT_TRUE(RMCharInSet(255, digits));
    // Cut to eight bits, this code would be that of the digit 0, and 0xFFFF would be 255. Both are
    // in the set, so a lookup that dropped the high byte would fail here.
    EXPECT_FALSE(RMCharInSet(u'0' + 256, digits));
    EXPECT_FALSE(RMCharInSet(0xFFFF, digits));
}

} // namespace
