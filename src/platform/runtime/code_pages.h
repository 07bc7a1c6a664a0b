#pragma once

#include <QByteArray>
#include <QString>

// 8-bit text in the platform's numbered code pages. Templates, resource files
// and old exports carry text in the ANSI code page of the machine they were
// made on (936, GBK, for the templates we receive), or in the code page of a
// font's character set; every conversion between such bytes and QString goes
// through here.
namespace platform {

// The platform's character-set numbers, as fonts store them.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int MAC_CHARSET = 77;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGEUL_CHARSET = 129;
constexpr int JOHAB_CHARSET = 130;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int VIETNAMESE_CHARSET = 163;
constexpr int HEBREW_CHARSET = 177;
constexpr int ARABIC_CHARSET = 178;
constexpr int BALTIC_CHARSET = 186;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int THAI_CHARSET = 222;
constexpr int EASTEUROPE_CHARSET = 238;
constexpr int OEM_CHARSET = 255;

// Code-page numbers with a meaning of their own.
constexpr int CP_ACP = 0; // the ANSI code page
constexpr int CP_OEMCP = 1; // the OEM code page
constexpr int CP_MACCP = 2; // the Macintosh code page
constexpr int CP_SYMBOL = 42; // symbol fonts: bytes are glyph indexes
constexpr int CP_UTF16LE = 1200;
constexpr int CP_UTF16BE = 1201;
constexpr int CP_UTF8 = 65001;

// The process-wide ANSI code page: 936 unless a setting changes it. An
// unsupported number raises EConvertError and leaves the setting as it was.
int AnsiCodePage();
void SetAnsiCodePage(int codePage);
int OemCodePage(); // 936
int MacCodePage(); // 10000

// Whether code page can be converted here (after resolving 0, 1, 2).
bool IsCodePageSupported(int codePage);

// Conversions. 0, 1 and 2 stand for the ANSI, OEM and Macintosh code pages.
// Undecodable bytes become a replacement character (U+FFFD, or U+001A where
// the code page's own tables say so); characters the code page lacks become "?".
// An unknown code page raises EConvertError "Code page %d is not supported".
QString CodePageToUnicode(const QByteArray& bytes, int codePage);
QByteArray UnicodeToCodePage(const QString& text, int codePage);

QString AnsiToUnicode(const QByteArray& bytes);
QByteArray UnicodeToAnsi(const QString& text);

// The code page of a font character set: DEFAULT and ANSI give the ANSI code
// page, OEM the OEM one, MAC the Macintosh one, SYMBOL 42; an unknown set
// raises EConvertError "Character set %d has no code page".
int CharsetToCodePage(int charset);
// The character set that names a code page to other programs (932 gives
// SHIFTJIS, 936 GB2312, 1251 RUSSIAN, …), DEFAULT_CHARSET for one without.
int CodePageToCharset(int codePage);

// Whether byte is the lead byte of a two-byte character in the code page
// (only the double-byte code pages 932, 936, 949, 950 and 1361 have them).
bool IsDBCSLeadByte(unsigned char byte, int codePage);

} // namespace platform
