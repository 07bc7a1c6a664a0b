/*
 * Checks how TUnicodeIniFile reads INI files in several encodings and writes them back as
 * UTF-16LE. Most tests put exact bytes on disk, call the class, and compare either the values it
 * returns or the whole file afterwards, byte for byte. Reading covers encoding detection, the
 * rules for sections and keys, and typed values. Writing covers where new lines go, what a delete
 * may touch, and how a save replaces the file.
 */
#include "platform/runtime/exceptions.h"
#include "shell/unicode_ini_file.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using shell::TUnicodeIniFile;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Writes each 16-bit unit as two bytes, without a byte order mark, which callers put in front when
// they want one. U+4E2D becomes 4E 2D in big-endian order and 2D 4E in little-endian. A character
// outside the basic plane comes out as its two surrogates.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray out;
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

QByteArray Utf16Le(const char* utf8)
{
    return Utf16(QString::fromUtf8(utf8), false);
}

class IniFileTest : public ::testing::Test {
protected:
    // Uses the same t.ini on each call, so a new call replaces what the previous one wrote. The
    // check is an EXPECT because ASSERT needs a function that returns void.
    QString Put(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, EveryEncodingIsDetectedAndRead)
{
    const QString text = QStringLiteral("[S]\r\nk=中文值\r\n");
    const QString ascii = QStringLiteral("[S]\r\nk=v\r\n");
    // Rows without a byte order mark must be told apart by content alone. In the ASCII rows the
    // zero bytes give the order away: "[" is 5B 00 in little-endian and 00 5B in big-endian. The
    // four-byte row covers a character that takes two UTF-16 units.
    const struct {
        const char* name;
        QByteArray bytes;
        shell::TCODE_TYPE code;
        QString value;
    } cases[] = {
        {"ANSI 936", QByteArray("[S]\r\nk=\xD6\xD0\xCE\xC4\xD6\xB5\r\n"), shell::ctANSI, QStringLiteral("中文值")},
        {"UTF-8", text.toUtf8(), shell::ctUTF8, QStringLiteral("中文值")},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + text.toUtf8(), shell::ctUTF8, QStringLiteral("中文值")},
        {"UTF-8 four-byte", QStringLiteral("[S]\nk=😀\n").toUtf8(), shell::ctUTF8, QStringLiteral("😀")},
        {"UTF-16LE BOM", "\xFF\xFE" + Utf16(text, false), shell::ctUnicode, QStringLiteral("中文值")},
        {"UTF-16LE", Utf16(text, false), shell::ctUnicode, QStringLiteral("中文值")},
        {"UTF-16LE ASCII", Utf16(ascii, false), shell::ctUnicode, QStringLiteral("v")},
        {"UTF-16BE BOM", "\xFE\xFF" + Utf16(text, true), shell::ctUnicodeBIG, QStringLiteral("中文值")},
        {"UTF-16BE", Utf16(text, true), shell::ctUnicodeBIG, QStringLiteral("中文值")},
        {"UTF-16BE ASCII", Utf16(ascii, true), shell::ctUnicodeBIG, QStringLiteral("v")},
        {"empty", QByteArray(), shell::ctUTF8, QStringLiteral("default")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Put(c.bytes);
        EXPECT_EQ(TUnicodeIniFile::Get_FileCode_TYPE(path), c.code);
        // The file has "S" and "k", so asking for "s" and "K" also shows that names match in any
        // letter case, whatever the encoding.
        EXPECT_EQ(TUnicodeIniFile(path).ReadString(QStringLiteral("s"), QStringLiteral("K"), QStringLiteral("default")),
                  c.value);
    }
    // A missing file counts as ANSI, while an empty one counts as UTF-8.
    EXPECT_EQ(TUnicodeIniFile::Get_FileCode_TYPE(dir.filePath(QStringLiteral("missing.ini"))), shell::ctANSI);
}

TEST(IniFileBytes, Utf8AndAnsiTests)
{
    // The two tests are independent, and several rows pass both. For ANSI, a run of bytes from
    // 0x80 up must have an even length unless it ends the data: D6 followed by "x" fails, while
    // the three bytes E4 B8 AD at the end pass. A zero byte fails ANSI but not UTF-8, and that row
    // gives its length because the literal would otherwise stop at the zero.
    const struct {
        QByteArray bytes;
        bool utf8;
        bool ansi;
    } cases[] = {
        {"", true, true},
        {"plain", true, true},
        {"\xE4\xB8\xAD", true, true}, // an odd run at the end passes
        {"\xF0\x9F\x98\x80", true, true},
        {"\xF0\x9F\x98", false, true}, // cut short
        {"\x80x", false, false}, // stray continuation
        {"\xF8\x80\x80\x80\x80", false, true},
        {"\xD6\xD0x\xCE\xC4", false, true}, // GBK pairs
        {"\xD6x", false, false},
        {QByteArray("a\0b", 3), true, false},
    };
    for (const auto& c : cases) {
        // The bytes are shown in hex because many rows are not printable text.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TUnicodeIniFile::is_UTF8_CODE(c.bytes), c.utf8);
        EXPECT_EQ(TUnicodeIniFile::is_ANSI_CODE(c.bytes), c.ansi);
    }
}

TEST_F(IniFileTest, SectionsAndKeysFollowTheLineRules)
{
    // Line ends are mixed, and the one after " spaced" is a lone CR, which must end a line too.
    // Blank lines and comments do not end a section; the next header does, even one that repeats
    // the name, so "delta" under the second [main] is not found.
    const QByteArray file = "x=outside\n"
                            "[Main]\r\n"
                            "Alpha=1\r\n"
                            "\r\n"
                            "; comment\r\n"
                            "beta=after blank\r\n"
                            "a=\r\n"
                            "ab=\r\n"
                            "k = spaced\r"
                            "dup=first\n"
                            "dup=second\n"
                            "[ Main]\n"
                            "gamma=in blank-named section\n"
                            "[main]\n"
                            "delta=second header\n"
                            "[Other]\n"
                            "alpha=other\n"
                            "[Straße]\n"
                            "s=1\n";
    const TUnicodeIniFile ini(Put(file));
    // Spaces count: "k " is a key, "k" is not, and the value keeps its leading blank. "ab=" is an
    // entry with an empty value, but the two-character line "a=" is no entry at all. Case folding
    // goes letter by letter, so "STRAßE" finds the section and "STRASSE" does not.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"MAIN", "ALPHA", "1"},
        {"Main", "beta", "after blank"},
        {"Main", "ab", ""},
        {"Main", "a", "<none>"},
        {"Main", "k", "<none>"},
        {"Main", "k ", " spaced"},
        {"Main", "dup", "first"},
        {"Main", "gamma", "<none>"},
        {" Main", "gamma", "in blank-named section"},
        {"Main", "delta", "<none>"},
        {"Other", "Alpha", "other"},
        {"Main", "x", "<none>"},
        {"STRASSE", "s", "<none>"},
        {"STRAßE", "s", "1"},
        {"Missing", "alpha", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<none>")),
                  QString::fromUtf8(c.expected));
    }
    // The old item shows that ReadSection empties the list before filling it. A repeated key is
    // listed twice, although ReadString returns just its first value.
    QStringList keys{QStringLiteral("stale")};
    ini.ReadSection(QStringLiteral("main"), keys);
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("ab"), QStringLiteral("k "),
                           QStringLiteral("dup"), QStringLiteral("dup")}));
}

TEST_F(IniFileTest, WritesProduceUtf16LeBytes)
{
    // The expected text is given as UTF-8 and compared as UTF-16LE. Any write turns the whole file
    // into that form with CRLF line ends, not just the changed line. A new key goes after the
    // section's last entry, before the blank line that parts it from the next header.
    const struct {
        const char* name;
        QByteArray before; // empty: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"new file", QByteArray(), "S", "K", "V", "[S]\r\nK=V\r\n"},
        {"key keeps its case", "[s]\nKey=1\n", "S", "KEY", "2", "[s]\r\nKey=2\r\n"},
        {"added after the last entry", "[A]\na=1\n\n; note\nb=2\n\n[B]\nc=3\n", "a", "new", "x",
         "[A]\r\na=1\r\n\r\n; note\r\nb=2\r\nnew=x\r\n\r\n[B]\r\nc=3\r\n"},
        {"header as last line", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"section appended", "[A]\na=1", "B", "k", "中", "[A]\r\na=1\r\n[B]\r\nk=中\r\n"},
        {"utf-8 file becomes utf-16", "\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\n", "A", "z", "1", "[A]\r\nk=中\r\nz=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("w.ini"));
        // Clears the result of the previous row, since a row with nothing in "before" must start
        // with no file.
        QFile::remove(path);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(WriteFileBytes(path, c.before));
        }
        TUnicodeIniFile(path).WriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QString::fromUtf8(c.value));
        EXPECT_EQ(ReadFileBytes(path), "\xFF\xFE" + Utf16Le(c.after));
    }
}

TEST_F(IniFileTest, DeleteKeyStaysInItsSectionAndCreatesNothing)
{
    const QString missing = dir.filePath(QStringLiteral("none.ini"));
    TUnicodeIniFile(missing).DeleteKey(QStringLiteral("S"), QStringLiteral("k"));
    EXPECT_FALSE(QFile::exists(missing));

    // "k" exists in [T] alone. A search that ran past the end of [S] would delete the wrong entry.
    const QByteArray original = "[S]\nother=1\n[T]\nk=later\n";
    const QString path = Put(original);
    const TUnicodeIniFile ini(path);
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("k"));
    EXPECT_EQ(ReadFileBytes(path), original); // nothing removed, nothing rewritten
    ini.DeleteKey(QStringLiteral("t"), QStringLiteral("K"));
    // The header stays when its last key goes; it takes EraseSection to remove a header.
    EXPECT_EQ(ReadFileBytes(path), "\xFF\xFE" + Utf16Le("[S]\r\nother=1\r\n[T]\r\n"));

    ini.EraseSection(QStringLiteral("s"));
    EXPECT_EQ(ReadFileBytes(path), "\xFF\xFE" + Utf16Le("[T]\r\n"));
}

TEST_F(IniFileTest, TypedValues)
{
    const TUnicodeIniFile ini(Put("[B]\nzero=0\nzeroText=0abc\none=1\nword=false\nno=no\nblank= 0\nempty=\n"
                                  "[I]\nn=-42\nbad=4x\n"));
    // The first character decides: "0" and "0abc" are false, while "false", "no" and " 0" are
    // true. The default passed is true, so a false result must come from the file.
    const struct {
        const char* key;
        bool expected;
    } bools[] = {{"zero", false}, {"zeroText", false}, {"one", true},    {"word", true},
                 {"no", true},    {"blank", true},     {"missing", true}};
    for (const auto& c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("B"), QString::fromUtf8(c.key), true), c.expected);
    }
    // An empty value counts as no value, so the caller's default comes back both ways.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("empty"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("empty"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("I"), QStringLiteral("n"), 0), -42);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("I"), QStringLiteral("missing"), 7), 7);
    // The default covers a missing key, not a bad value: "4x" throws instead of returning 0.
    EXPECT_THROW(ini.ReadInteger(QStringLiteral("I"), QStringLiteral("bad"), 0), platform::EConvertError);

    ini.WriteBool(QStringLiteral("B"), QStringLiteral("zero"), true);
    ini.WriteInteger(QStringLiteral("I"), QStringLiteral("n"), 12);
    // The opposite value is passed as the default, so true can come from nowhere but the saved
    // entry, which is stored as "1".
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("zero"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("zero"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("I"), QStringLiteral("n"), 0), 12);
}

TEST_F(IniFileTest, SaveReplacesTheFileInsteadOfWritingIntoIt)
{
    const QByteArray original = "[S]\nk=old\n";
    const QString path = Put(original);
    // A second name for the old file keeps its bytes only if the save went to
    // a new file that was renamed over the old name.
    const QString link = dir.filePath(QStringLiteral("old-link"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    TUnicodeIniFile(path).WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_EQ(ReadFileBytes(link), original);
    EXPECT_EQ(TUnicodeIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left behind

    // A save does not create missing folders; it throws, so the caller learns that the value was
    // not stored.
    const TUnicodeIniFile nowhere(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_THROW(nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
                 platform::EFCreateError);
}

} // namespace
