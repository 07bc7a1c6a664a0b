/*
 * Treats an INI file as a plain list of lines. A read loads the file's bytes, detects their
 * encoding, decodes and splits them, then finds the section and looks for the key only within that
 * section's range. A change takes the same path, edits the list in place and saves it whole, so
 * untouched lines, blanks and comments keep their text and order. The detected encoding matters
 * only while loading, since a save has one fixed format. The objects keep nothing but the file
 * name, so calls need no particular order.
 */
#include "shell/unicode_ini_file.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace shell {

namespace {

// Names compare with only a–z folded, so "ß" or "İ" never match anything but
// themselves whatever the machine's locale says.
QString AsciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

bool SameName(const QString& a, const QString& b)
{
    // Folding never changes the length, so names of different size are rejected before two folded
    // copies are built.
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

bool is_section_line(const QString& line)
{
    // Nothing is trimmed: a header with a blank after "]" is no header and stays an ordinary line
    // of the section above it. "[]" is too short to count.
    return line.size() >= 3 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

bool is_section_of(const QString& line, const QString& section)
{
    return is_section_line(line) && SameName(line.mid(1, line.size() - 2), section);
}

// A key line has at least three characters and a key of one or more
// characters before its first "=".
bool is_key_line(const QString& line)
{
    return !is_section_line(line) && line.size() >= 3 && line.indexOf(QLatin1Char('=')) >= 1;
}

QString KeyOf(const QString& line)
{
    return line.left(line.indexOf(QLatin1Char('=')));
}

QString ValueOf(const QString& line)
{
    // Only the first "=" separates, so "k=a=b" has the key "k" and the value "a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// A section runs from its first header to the next section header; blank
// lines and comments inside it are skipped, never an end.
struct SectionRange {
    // Both stay -1 when the section is absent, so a loop from header + 1 to end then runs zero
    // times.
    int header = -1;
    int end = -1; // one past the last line of the section
    bool Found() const { return header >= 0; }
};

// Only the first header of that name counts; a later section with the same name is not reached.
// For the lines "[A]", "x=1", "", "[B]", section A gets header 0 and end 3, the blank line
// included.
SectionRange FindSection(const QStringList& lines, const QString& section)
{
    SectionRange r;
    for (int i = 0; i < lines.size(); ++i)
        if (is_section_of(lines[i], section)) {
            r.header = i;
            break;
        }
    if (!r.Found())
        return r;
    r.end = r.header + 1;
    while (r.end < lines.size() && !is_section_line(lines[r.end]))
        ++r.end;
    return r;
}

// Returns the index in the whole list, not within the section, so callers can edit the line
// directly. Of duplicate keys the first wins.
int FindKey(const QStringList& lines, const SectionRange& r, const QString& key)
{
    for (int i = r.header + 1; i < r.end; ++i)
        if (is_key_line(lines[i]) && SameName(KeyOf(lines[i]), key))
            return i;
    return -1;
}

// A line break ends a line rather than starting another: "a", CR LF, CR LF, "b" gives "a", "" and
// "b", and a final break adds no empty line. As a save ends each line with CR LF, repeated load
// and save would otherwise grow the file by one blank line each time.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// The whole file; false when there is no such file.
bool ReadExistingFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.exists())
        return false;
    // A file that exists but cannot be opened must not be reported as missing: WriteString would
    // start from an empty list and save that over the existing entries.
    QString reason;
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly, &reason))
        platform::RaiseFileOpenError(path, reason);
    bytes = file.readAll();
    return true;
}

} // namespace

// The list is cleared first, so a missing file leaves it empty and callers may ignore the result.
// False means only that there is no file.
bool TUnicodeIniFile::Load(QStringList& lines) const
{
    lines.clear();
    QByteArray bytes;
    if (!ReadExistingFile(IniFileName, bytes))
        return false;
    lines = DecodeLines(bytes);
    return true;
}

void TUnicodeIniFile::Save(const QStringList& lines) const
{
    // The new text goes to a temporary file beside the old one and replaces
    // it by a rename, so a crash leaves either the old or the new file.
    QSaveFile file(IniFileName);
    const QByteArray bytes = EncodeLines(lines);
    // The commit is reached only after a successful open and a complete write; in the other cases
    // QSaveFile drops its temporary file and the old one stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        platform::RaiseFileCreateError(IniFileName, file.errorString());
}

// The default stands in for a missing section or key only; a key present with nothing after its
// "=" gives an empty string.
QString TUnicodeIniFile::ReadString(const QString& cSection, const QString& cIdent, const QString& cDefault) const
{
    QStringList lines;
    Load(lines); // a missing file has no sections
    const SectionRange r = FindSection(lines, cSection);
    if (!r.Found())
        return cDefault;
    const int at = FindKey(lines, r, cIdent);
    return at < 0 ? cDefault : ValueOf(lines[at]);
}

// A missing file is created here, because the empty list simply gets a new section. Otherwise the
// key's line is replaced, or a new one is inserted into the section.
void TUnicodeIniFile::WriteString(const QString& cSection, const QString& cIdent, const QString& cValue) const
{
    QStringList lines;
    Load(lines);
    const SectionRange r = FindSection(lines, cSection);
    if (!r.Found()) {
        lines << QLatin1Char('[') + cSection + QLatin1Char(']');
        lines << cIdent + QLatin1Char('=') + cValue;
    } else if (const int at = FindKey(lines, r, cIdent); at >= 0) {
        // Keeps the key as spelled in the file, which may differ from cIdent in letter case.
        lines[at] = KeyOf(lines[at]) + QLatin1Char('=') + cValue;
    } else {
        // After the section's last entry, so blank lines that separate it
        // from the next section stay where they are.
        int insertAt = r.header + 1;
        // With "[A]", "x=1", "", "[B]" at 0 to 3, insertAt becomes 2 and the blank line moves down
        // to 3. In a section without keys the new line goes directly below the header.
        for (int i = r.header + 1; i < r.end; ++i)
            if (is_key_line(lines[i]))
                insertAt = i + 1;
        lines.insert(insertAt, cIdent + QLatin1Char('=') + cValue);
    }
    Save(lines);
}

int TUnicodeIniFile::ReadInteger(const QString& cSection, const QString& cIdent, int cDefault) const
{
    // The default passes through the same text conversion as a stored value, so a missing key
    // needs no branch of its own.
    const QString text = ReadString(cSection, cIdent, QString::number(cDefault));
    int value = 0;
    if (!platform::TryStrToInt(text, value))
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

void TUnicodeIniFile::WriteInteger(const QString& cSection, const QString& cIdent, int cValue) const
{
    WriteString(cSection, cIdent, QString::number(cValue));
}

bool TUnicodeIniFile::ReadBool(const QString& cSection, const QString& cIdent, bool cDefault) const
{
    const QString text = ReadString(cSection, cIdent, cDefault ? QStringLiteral("1") : QStringLiteral("0"));
    if (text.isEmpty())
        return cDefault;
    // Only the first character decides: "0" and "01" are false, while "false" and " 0" are true.
    return text[0] != QLatin1Char('0');
}

void TUnicodeIniFile::WriteBool(const QString& cSection, const QString& cIdent, bool cValue) const
{
    WriteString(cSection, cIdent, cValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TUnicodeIniFile::ReadSection(const QString& cSection, QStringList& vStrings) const
{
    vStrings.clear();
    QStringList lines;
    Load(lines); // a missing file has no sections
    const SectionRange r = FindSection(lines, cSection);
    if (!r.Found())
        return;
    for (int i = r.header + 1; i < r.end; ++i)
        if (is_key_line(lines[i]))
            vStrings << KeyOf(lines[i]);
}

void TUnicodeIniFile::EraseSection(const QString& cSection) const
{
    QStringList lines;
    // A missing or empty file is left alone instead of being written out with just a byte-order
    // mark.
    if (!Load(lines) || lines.isEmpty())
        return;
    const SectionRange r = FindSection(lines, cSection);
    if (r.Found())
        lines.remove(r.header, r.end - r.header);
    Save(lines);
}

void TUnicodeIniFile::DeleteKey(const QString& cSection, const QString& cIdent) const
{
    QStringList lines;
    Load(lines); // a missing file has no sections
    const SectionRange r = FindSection(lines, cSection);
    if (!r.Found())
        return;
    const int at = FindKey(lines, r, cIdent);
    // Returning before the save leaves the file's bytes and encoding untouched when there is
    // nothing to delete.
    if (at < 0)
        return;
    lines.removeAt(at);
    Save(lines);
}

// A missing file counts as ANSI, whereas an existing empty one passes the UTF-8 test and gives
// ctUTF8.
TCODE_TYPE TUnicodeIniFile::Get_FileCode_TYPE(const QString& FileName)
{
    QByteArray bytes;
    if (!ReadExistingFile(FileName, bytes))
        return ctANSI;
    return CodeTypeOfBytes(bytes);
}

TCODE_TYPE TUnicodeIniFile::CodeTypeOfBytes(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return ctUnicode;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return ctUnicodeBIG;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return ctUTF8;
    // UTF-16 without a mark is tested before UTF-8: ASCII text in UTF-16 is
    // also valid UTF-8 (its zero bytes are characters), and would otherwise
    // be read as text full of NULs.
    const qsizetype zero = bytes.indexOf('\0');
    // UTF-16 has two-byte units, so data of odd length goes on to the UTF-8 test. The first zero
    // byte picks the order: 41 00 has its zero after a byte below 0x80 and is taken as
    // little-endian, 00 41 begins with the zero and is taken as big-endian.
    if (zero >= 0 && n % 2 == 0) {
        if (zero == 0)
            return ctUnicodeBIG;
        return b[zero - 1] < 0x80 ? ctUnicode : ctUnicodeBIG;
    }
    // ANSI comes last because it is the fallback with no test of its own. Pure ASCII therefore
    // reports ctUTF8.
    if (is_UTF8_CODE(bytes))
        return ctUTF8;
    return ctANSI;
}

int TUnicodeIniFile::GetEncodingType(TCODE_TYPE code)
{
    switch (code) {
    case ctUnicode: return platform::CP_UTF16LE;
    case ctUTF8: return platform::CP_UTF8;
    case ctUnicodeBIG: return platform::CP_UTF16BE;
    default: return platform::AnsiCodePage();
    }
}

int TUnicodeIniFile::GetFileEncoding(const QString& FileName)
{
    return GetEncodingType(Get_FileCode_TYPE(FileName));
}

bool TUnicodeIniFile::is_UTF8_CODE(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC0 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // Keeps the loop below from reading past the end: E4 B8 alone needs two following bytes
        // but has one, 0 + 2 >= 2, and fails. E4 B8 AD passes and advances i by 3.
        if (i + follow >= n && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

bool TUnicodeIniFile::is_ANSI_CODE(const QByteArray& bytes)
{
    int run = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return false;
        if (c >= 0x80) {
            ++run;
            continue;
        }
        // An ASCII byte closes a run of high bytes, which must then be even: D6 D0 41 passes here,
        // D6 41 does not.
        if (run % 2 == 1)
            return false;
        run = 0;
    }
    return true;
}

QStringList TUnicodeIniFile::DecodeLines(const QByteArray& bytes)
{
    const TCODE_TYPE code = CodeTypeOfBytes(bytes);
    QString text;
    if (code == ctANSI) {
        text = platform::CodePageToUnicode(bytes, platform::CP_ACP);
    } else {
        const auto encoding = code == ctUnicode ? QStringConverter::Utf16LE
            : code == ctUnicodeBIG              ? QStringConverter::Utf16BE
                                                : QStringConverter::Utf8;
        // The default decoder drops a leading byte-order mark of its own
        // encoding and nothing else.
        QStringDecoder decoder(encoding);
        text = decoder.decode(bytes);
    }
    return SplitLines(text);
}

QByteArray TUnicodeIniFile::EncodeLines(const QStringList& lines)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QString& line : lines) {
        // Writes the low byte first by arithmetic, whatever the machine's byte order: U+4E2D
        // becomes 2D 4E. Surrogate pairs go out as their two units in order.
        for (const QChar c : line + QStringLiteral("\r\n")) {
            out += static_cast<char>(c.unicode() & 0xFF);
            out += static_cast<char>(c.unicode() >> 8);
        }
    }
    return out;
}

} // namespace shell
