/*
 * Converts text between Unicode and numbered code pages, and maps font character sets to code
 * pages and back. A number first goes through Resolve, which turns the ANSI, OEM and Mac
 * placeholders into real pages; symbol text is then handled by hand, and other pages go to a Qt
 * converter found by name and cached for each thread. The ANSI page is process-wide state read at
 * each call, so changing it affects later conversions and character set lookups on all threads.
 * Pages without a converter raise EConvertError, while characters that cannot be encoded become
 * question marks.
 */
#include "platform/runtime/code_pages.h"

#include "platform/runtime/exceptions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Atomic because conversions on any thread may read it while SetAnsiCodePage stores a new page.
std::atomic<int> ansiCodePage{936};

// The OEM code page of the Simplified Chinese systems the templates come from.
constexpr int OemCodePageNumber = 936;
constexpr int MacCodePageNumber = 10000;

// The converter names under which Qt's ICU backend knows our code pages.
// The "windows-" names select the platform's own variants of the East Asian
// tables (for example 0x80 is the euro sign in 936).
const char* ConverterName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 20127: return "US-ASCII";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28600: return "ISO-8859-10";
    case 28603: return "ISO-8859-13";
    case 28604: return "ISO-8859-14";
    case 28605: return "ISO-8859-15";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    // Null means unsupported: CheckedName turns it into an exception, IsCodePageSupported into
    // false.
    default: return nullptr;
    }
}

int Resolve(int codePage)
{
    switch (codePage) {
    case CP_ACP: return AnsiCodePage();
    case CP_OEMCP: return OemCodePageNumber;
    case CP_MACCP: return MacCodePageNumber;
    // CP_SYMBOL passes through here unchanged, so callers must test for it before they look up a
    // converter name.
    default: return codePage;
    }
}

[[noreturn]] void Unsupported(int codePage)
{
    throw EConvertError(QStringLiteral("Code page %1 is not supported").arg(codePage));
}

const char* CheckedName(int codePage)
{
    const char* name = ConverterName(codePage);
    if (!name)
        Unsupported(codePage);
    return name;
}

bool IsDoubleByteCodePage(int codePage)
{
    // These are the pages for which IsDBCSLeadByte has ranges. The two lists must agree, or the
    // check for a character cut off at the end is skipped.
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// Symbol fonts index their glyphs by byte; the platform maps those bytes to
// the private-use block at U+F000.
QString SymbolToUnicode(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    // Byte 0x41 becomes U+F041. The cast matters where char is signed: 0xB7 would otherwise widen
    // to a negative number and its high bits would spoil the result.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(0xF000 | uchar(bytes[i]));
    return text;
}

QByteArray UnicodeToSymbol(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Plain characters and their private-use twins give the same byte: both U+0041 and U+F041
        // become 0x41. Others, such as U+4E2D, become a question mark.
        if (u < 0x100)
            bytes.append(char(u));
        else if (u >= 0xF000 && u <= 0xF0FF)
            bytes.append(char(u & 0xFF));
        else
            bytes.append('?');
    }
    return bytes;
}

// Encodes one code point at a time, so that a NUL of the text stays apart
// from the NUL the encoder puts for a missing character.
QByteArray EncodeEachCodePoint(const QString& text, const char* name)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // A proper surrogate pair is taken as one code point; a lone surrogate goes alone and
        // fails to encode.
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        // A new encoder for each code point makes hasError speak of that one alone. For code page
        // 1252 the text A, NUL, U+4E2D gives the bytes 41 00 3F.
        QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
        const QByteArray one = encoder(QStringView(text).mid(i, n));
        bytes += encoder.hasError() ? QByteArray("?") : one;
        i += n;
    }
    return bytes;
}

// Converters are costly to make and cheap to use again: each thread keeps the
// ones it made, by converter name, and resets one before each use.
template <class Converter>
Converter& CachedConverter(const char* name, QStringConverter::Flags flags)
{
    thread_local std::vector<std::pair<const char*, std::unique_ptr<Converter>>> converters;
    for (auto& [kept, converter] : converters) {
        // Compares pointers, not text, which works because ConverterName returns the same literal
        // for a page each time. The flags are not part of the key, so each converter type must be
        // used with one set of flags.
        if (kept == name) {
            converter->resetState();
            return *converter;
        }
    }
    converters.emplace_back(name, std::make_unique<Converter>(name, flags));
    // The vector holds pointers, so a reference handed out earlier stays valid when it grows.
    return *converters.back().second;
}

} // namespace

int AnsiCodePage()
{
    return ansiCodePage.load();
}

void SetAnsiCodePage(int codePage)
{
    // The placeholders are refused because Resolve answers CP_ACP with the stored value and would
    // then return a placeholder itself. On refusal the old page stays.
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || !IsCodePageSupported(codePage))
        Unsupported(codePage);
    ansiCodePage.store(codePage);
}

int OemCodePage()
{
    return OemCodePageNumber;
}

int MacCodePage()
{
    return MacCodePageNumber;
}

bool IsCodePageSupported(int codePage)
{
    const int resolved = Resolve(codePage);
    if (resolved == CP_SYMBOL)
        return true;
    const char* name = ConverterName(resolved);
    // Knowing the name is not enough: the Qt in use must also be able to build converters in both
    // directions.
    return name && QStringDecoder(name).isValid() && QStringEncoder(name).isValid();
}

QString CodePageToUnicode(const QByteArray& bytes, int codePage)
{
    const int resolved = Resolve(codePage);
    if (resolved == CP_SYMBOL)
        return SymbolToUnicode(bytes);
    QStringDecoder& decoder = CachedConverter<QStringDecoder>(CheckedName(resolved), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        Unsupported(resolved);
    // The decoder drops a lead byte cut off at the end instead of marking it.
    qsizetype complete = bytes.size();
    if (IsDoubleByteCodePage(resolved)) {
        qsizetype i = 0;
        // The walk has to start at the first byte, because a trail byte can lie in the lead range
        // too. In page 936 the bytes 41 D6 take i to 1 and then 3, past the size of 2, so only 41
        // is decoded and U+FFFD is added. With 41 D6 D0 it stops at exactly 3 and nothing is cut.
        while (i < bytes.size())
            i += IsDBCSLeadByte(uchar(bytes[i]), resolved) ? 2 : 1;
        if (i > bytes.size())
            complete = bytes.size() - 1;
    }
    QString text = decoder(QByteArrayView(bytes).first(complete));
    if (complete < bytes.size())
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QByteArray UnicodeToCodePage(const QString& text, int codePage)
{
    const int resolved = Resolve(codePage);
    if (resolved == CP_SYMBOL)
        return UnicodeToSymbol(text);
    const char* name = CheckedName(resolved);
    // The flag makes the encoder write NUL for a character the page lacks, where it would
    // otherwise choose its own substitute.
    QStringEncoder& encoder = CachedConverter<QStringEncoder>(
        name, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInvalidToNull);
    if (!encoder.isValid())
        Unsupported(resolved);
    QByteArray bytes = encoder(text);
    if (!encoder.hasError())
        return bytes;
    // A NUL of the text could not be told from one that marks a missing character, so such text
    // takes the slower way.
    if (text.contains(QChar(0)))
        return EncodeEachCodePoint(text, name);
    // In page 1252 the letter A followed by U+4E2D is encoded as 41 00 and leaves here as 41 3F.
    bytes.replace('\0', '?');
    return bytes;
}

QString AnsiToUnicode(const QByteArray& bytes)
{
    return CodePageToUnicode(bytes, AnsiCodePage());
}

QByteArray UnicodeToAnsi(const QString& text)
{
    return UnicodeToCodePage(text, AnsiCodePage());
}

int CharsetToCodePage(int charset)
{
    switch (charset) {
    case ANSI_CHARSET:
    // These two follow the current ANSI page, so their answer can change while the program runs.
    case DEFAULT_CHARSET: return AnsiCodePage();
    case SYMBOL_CHARSET: return CP_SYMBOL;
    case MAC_CHARSET: return MacCodePageNumber;
    case SHIFTJIS_CHARSET: return 932;
    case HANGEUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return OemCodePageNumber;
    default: throw EConvertError(QStringLiteral("Character set %1 has no code page").arg(charset));
    }
}

int CodePageToCharset(int codePage)
{
    // Only character sets with a fixed page are listed. ANSI_CHARSET and DEFAULT_CHARSET follow
    // the current setting and would match whatever page is set.
    static constexpr int named[] = {SHIFTJIS_CHARSET, HANGEUL_CHARSET, JOHAB_CHARSET,   GB2312_CHARSET,
                                    CHINESEBIG5_CHARSET, GREEK_CHARSET, TURKISH_CHARSET, VIETNAMESE_CHARSET,
                                    HEBREW_CHARSET,  ARABIC_CHARSET,  BALTIC_CHARSET,  RUSSIAN_CHARSET,
                                    THAI_CHARSET,    EASTEUROPE_CHARSET};
    const int resolved = Resolve(codePage);
    // Searches through CharsetToCodePage, so the pairs are kept in one place. Page 1251 gives
    // RUSSIAN_CHARSET, and 1252, which no listed set uses, falls through to DEFAULT_CHARSET.
    for (const int charset : named) {
        if (CharsetToCodePage(charset) == resolved)
            return charset;
    }
    return DEFAULT_CHARSET;
}

bool IsDBCSLeadByte(unsigned char byte, int codePage)
{
    // The answer is meaningful only for a byte at the start of a character. In page 932 the bytes
    // 0xA0 to 0xDF between the two ranges are not lead bytes, as half-width katakana take one byte
    // each.
    switch (Resolve(codePage)) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) || (byte >= 0xE0 && byte <= 0xF9);
    default: return false;
    }
}

} // namespace platform
