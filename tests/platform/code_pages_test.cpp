/*
 * Checks the conversions between byte strings and Unicode for a range of code pages, and the
 * lookups that choose a page. One table of samples runs in both directions; the other tests cover
 * what matching pairs can't show, such as characters a page lacks, input cut short and unsupported
 * numbers. The ANSI code page is state the tests share: CP_ACP and DEFAULT_CHARSET resolve through
 * it, and the tests expect to find it at 936.
 */
#include "platform/runtime/code_pages.h"

#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace platform;
using namespace std::literals;

namespace {

// A row must hold in both directions, so its bytes have to be the ones the page writes for that
// text. For 1200 they are UTF-16 with the low byte first: a5 62 is U+62A5.
struct CodePageSample {
    int codePage;
    const char* hex; // the text's bytes in that code page
    const char16_t* text;
};

// Byte values from the code pages' published tables.
const CodePageSample samples[] = {
    {936, "b1a8b1ed", u"报表"},
    {936, "80", u"€"}, // the platform's GBK has the euro at 80
    {950, "b3f8aaed", u"報表"},
    {932, "95f18d90", u"報告"},
    {932, "b1", u"ｱ"}, // half-width katakana is one byte
    {949, "c7d1b1db", u"한글"},
    {1251, "cff0e8e2e5f2", u"Привет"},
    {866, "8fe0a8a2a5e2", u"Привет"},
    {1250, "8a9e", u"Šž"},
    {1252, "80e9", u"€é"},
    {1253, "c1e2", u"Αβ"},
    {1254, "d0fd", u"Ğı"},
    {1255, "e0", u"א"},
    {1256, "c7", u"ا"},
    {1257, "c0", u"Ą"},
    {1258, "cc", u"\u0300"},
    {874, "a1", u"ก"},
    {437, "82b0", u"é░"},
    {10000, "8e", u"é"},
    {65001, "e68aa5", u"报"},
    {1200, "a562", u"报"},
    {28592, "b9", u"š"},
    {28595, "bf", u"П"},
    {28605, "a4", u"€"},
};

TEST(CodePages, SamplesConvertBothWays)
{
    for (const CodePageSample& s : samples) {
        SCOPED_TRACE(s.codePage);
        const QByteArray bytes = QByteArray::fromHex(s.hex);
        const QString text = QString::fromUtf16(s.text);
        EXPECT_TRUE(IsCodePageSupported(s.codePage));
        EXPECT_EQ(CodePageToUnicode(bytes, s.codePage), text);
        EXPECT_EQ(UnicodeToCodePage(text, s.codePage), bytes);
    }
}

TEST(CodePages, MissingCharactersBecomeQuestionMarks)
{
    struct Case {
        int codePage;
        std::u16string_view text;
        QByteArray expected;
    };
    // The sv views carry their length, so a NUL doesn't end the text, and expected bytes with a
    // NUL give their size for the same reason. In the third row 中 gives d6 d0, NUL gives 00 and Ж
    // gives a7 a8: five bytes.
    const Case cases[] = {
        {1251, u"a中b"sv, "a?b"},
        {1252, u"Ж\U0001F600"sv, "??"}, // a surrogate pair is one character
        {936, u"中\0Ж"sv, QByteArray("\xd6\xd0\x00\xa7\xa8", 5)}, // NUL stays NUL
        {437, u"\0中"sv, QByteArray("\x00?", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(UnicodeToCodePage(QString::fromUtf16(c.text.data(), qsizetype(c.text.size())), c.codePage),
                  c.expected);
    }
}

TEST(CodePages, BrokenDoubleByteInputNeverLosesTheMark)
{
    // A lead byte cut off at the end still shows as one replacement character.
    EXPECT_EQ(CodePageToUnicode(QByteArray("ab\xb1"), 936), QStringLiteral("ab\uFFFD"));
    // b1 a8 is a whole character, so only the second b1 lacks its trail byte.
    EXPECT_EQ(CodePageToUnicode(QByteArray("\xb1\xa8\xb1"), 936), QStringLiteral("报\uFFFD"));
    EXPECT_EQ(CodePageToUnicode(QByteArray("\x95"), 932).size(), 1);
    EXPECT_EQ(CodePageToUnicode(QByteArray(), 936), QString());
}

TEST(CodePages, AnsiOemAndMacStandIns)
{
    EXPECT_EQ(AnsiCodePage(), 936);
    EXPECT_EQ(OemCodePage(), 936);
    EXPECT_EQ(CodePageToUnicode(QByteArray::fromHex("b1a8"), CP_ACP), QStringLiteral("报"));
    EXPECT_EQ(CodePageToUnicode(QByteArray::fromHex("b1a8"), CP_OEMCP), QStringLiteral("报"));
    EXPECT_EQ(CodePageToUnicode(QByteArray::fromHex("8e"), CP_MACCP), QStringLiteral("é"));
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(QStringLiteral("中文报表"))), QStringLiteral("中文报表"));

    // The ANSI page is 1251 from here until the reset. The rejected 12345 must leave it so, and
    // the reset to 936 has to stay last, because the charset and lead byte tests count on 936.
    SetAnsiCodePage(1251);
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("Я")), QByteArray("\xdf"));
    EXPECT_EQ(CharsetToCodePage(DEFAULT_CHARSET), 1251);
    EXPECT_THROW(SetAnsiCodePage(12345), EConvertError);
    EXPECT_EQ(AnsiCodePage(), 1251);
    SetAnsiCodePage(936);
}

TEST(CodePages, SymbolFontsUseThePrivateUseBlock)
{
    // A symbol byte becomes U+F000 plus its value, so 41 gives U+F041. The way back also takes a
    // plain A as 41, while U+4E2D has no byte there.
    EXPECT_EQ(CodePageToUnicode(QByteArray("\x41\xfe"), CP_SYMBOL), QString::fromUtf16(u"\uF041\uF0FE"));
    EXPECT_EQ(UnicodeToCodePage(QString::fromUtf16(u"\uF041A\u4E2D"), CP_SYMBOL), QByteArray("AA?"));
}

TEST(CodePages, UnknownCodePagesRaise)
{
    // JOHAB_CHARSET maps to 1361, yet converting with that page raises: knowing a charset's number
    // doesn't mean its page is supported.
    for (int codePage : {12345, -7, 1361}) {
        SCOPED_TRACE(codePage);
        EXPECT_FALSE(IsCodePageSupported(codePage));
        try {
            CodePageToUnicode("x", codePage);
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Code page %1 is not supported").arg(codePage));
        }
        EXPECT_THROW(UnicodeToCodePage(QStringLiteral("x"), codePage), EConvertError);
    }
}

TEST(CharsetToCodePage, PlatformCharsetNumbers)
{
    const std::pair<int, int> cases[] = {
        {ANSI_CHARSET, 936},        {DEFAULT_CHARSET, 936},     {SYMBOL_CHARSET, 42},    {MAC_CHARSET, 10000},
        {SHIFTJIS_CHARSET, 932},    {HANGEUL_CHARSET, 949},     {JOHAB_CHARSET, 1361},   {GB2312_CHARSET, 936},
        {CHINESEBIG5_CHARSET, 950}, {GREEK_CHARSET, 1253},      {TURKISH_CHARSET, 1254}, {VIETNAMESE_CHARSET, 1258},
        {HEBREW_CHARSET, 1255},     {ARABIC_CHARSET, 1256},     {BALTIC_CHARSET, 1257},  {RUSSIAN_CHARSET, 1251},
        {THAI_CHARSET, 874},        {EASTEUROPE_CHARSET, 1250}, {OEM_CHARSET, 936},
    };
    for (const auto& [charset, codePage] : cases) {
        SCOPED_TRACE(charset);
        EXPECT_EQ(CharsetToCodePage(charset), codePage);
    }
    EXPECT_THROW(CharsetToCodePage(99), EConvertError);
}

TEST(CodePages, LeadBytesOfDoubleByteCodePages)
{
    // 80 leads nothing in 936 because it is the euro by itself. 1251 has one byte per character,
    // so it has no lead bytes.
    EXPECT_TRUE(IsDBCSLeadByte(0x81, 936));
    EXPECT_FALSE(IsDBCSLeadByte(0x80, 936));
    EXPECT_TRUE(IsDBCSLeadByte(0x9F, 932));
    EXPECT_FALSE(IsDBCSLeadByte(0xA1, 932)); // half-width katakana
    EXPECT_FALSE(IsDBCSLeadByte(0xC0, 1251));
    EXPECT_TRUE(IsDBCSLeadByte(0xB1, CP_ACP));
}

} // namespace
