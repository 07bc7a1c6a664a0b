/*
 * Turns checked digits, or pattern and width strings, into strings of element codes that alternate
 * space and bar, and computes the check characters that go with them. The constant tables are
 * indexed by symbol value, and the functions keep no state between calls. The EAN and UPC builders
 * join guard codes and table entries without validating, so check routines such as
 * BarcodeModulo10, which reject a non-digit, belong before them. For UPC-E the six digits are
 * first expanded, the check digit is taken from the expanded number, and that digit then selects
 * the parity for drawing.
 */
#include "platform/graphics/barcode_symbologies.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"

namespace platform {

const char* const BarcodeTwoOfFive[10] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};

// The three digit tables depend on each other: R is L with bars and spaces exchanged (2605 becomes
// 7150), and G is R read backwards (7150 becomes 0517). An edit to one entry has to be carried
// into the other two.
const char* const BarcodeEanL[10] = {"2605", "1615", "1516", "0805", "0526", "0625", "0508", "0706", "0607", "2506"};
const char* const BarcodeEanG[10] = {"0517", "0616", "1606", "0535", "1705", "0715", "3505", "1525", "2515", "1507"};
const char* const BarcodeEanR[10] = {"7150", "6160", "6061", "5350", "5071", "5170", "5053", "5251", "5152", "7051"};

const char* const BarcodeEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                            "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
const char* const BarcodeUpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                           "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
const char* const BarcodeAddOn5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                             "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

const char* const BarcodeCode39Patterns[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

// Indexed by character code. An entry is one character for itself or two for shift and letter, and
// BarcodeCode93FullAscii relies on that length to tell them apart.
const char* const BarcodeFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// The order must match BarcodeCode93Chars, with the four shifts at 43 to 46, because the same
// values are weighted in BarcodeCode93Checks.
const char* const BarcodeCode93Widths[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

const char* const BarcodeCode128Widths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};

const char* const BarcodeCodabarPatterns[20] = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                                "1000010", "0100001", "0100100", "0110000", "1001000",
                                                "0001100", "0011000", "1000101", "1010001", "1010100",
                                                "0010101", "0011010", "0101001", "0001011", "0001110"};

// Two full bars per digit, but in a different order from BarcodeTwoOfFive, so the two tables can't
// be exchanged.
const char* const BarcodePostNet[10] = {"11000", "00011", "00101", "00110", "01001",
                                        "01010", "01100", "10001", "10010", "10100"};

namespace {

int Digit(char c)
{
    if (c < '0' || c > '9')
        RaiseConvertError(SInvalidInteger, QString(QLatin1Char(c)));
    return c - '0';
}

} // namespace

// Bars count up from '5' and spaces from '0', so "00110" becomes "50615". Each call starts again
// with a bar; after a pattern of odd length the caller has to add the separating space, or two
// bars would run together.
void BarcodeAppendNarrowWide(QByteArray& out, const char* pattern)
{
    bool bar = true;
    for (const char* p = pattern; *p != 0; ++p, bar = !bar)
        out += char((bar ? '5' : '0') + (*p - '0'));
}

// Width 1 maps to the base code, hence the subtraction of '1': "212222" becomes "606161". Six
// widths end in a space, so such symbols can be appended back to back.
void BarcodeAppendWidths(QByteArray& out, const char* widths)
{
    bool bar = true;
    for (const char* p = widths; *p != 0; ++p, bar = !bar)
        out += char((bar ? '5' : '0') + (*p - '1'));
}

QByteArray BarcodeEan13Bars(const QByteArray& digits)
{
    // The first digit is never drawn as bars; it is carried only by the choice of L or G for the
    // next six. With 0 all six are L, which gives the same bars as BarcodeUpcABars for the
    // remaining twelve digits.
    const char* parity = BarcodeEan13Parity[digits.at(0) - '0'];
    QByteArray out = "505";
    for (int i = 1; i < 7; ++i)
        out += (parity[i - 1] == 'A' ? BarcodeEanL : BarcodeEanG)[digits.at(i) - '0'];
    out += "05050";
    for (int i = 7; i < 13; ++i)
        out += BarcodeEanR[digits.at(i) - '0'];
    return out + "505";
}

QByteArray BarcodeEan8Bars(const QByteArray& digits)
{
    QByteArray out = "505";
    for (int i = 0; i < 4; ++i)
        out += BarcodeEanL[digits.at(i) - '0'];
    out += "05050";
    for (int i = 4; i < 8; ++i)
        out += BarcodeEanR[digits.at(i) - '0'];
    return out + "505";
}

QByteArray BarcodeUpcABars(const QByteArray& digits)
{
    QByteArray out = "505";
    for (int i = 0; i < 6; ++i)
        out += BarcodeEanL[digits.at(i) - '0'];
    out += "05050";
    for (int i = 6; i < 12; ++i)
        out += BarcodeEanR[digits.at(i) - '0'];
    return out + "505";
}

QByteArray BarcodeUpcEBars(const QByteArray& six, char check, bool numberSystem1)
{
    const char* parity = BarcodeUpcEParity[check - '0'];
    QByteArray out = "505";
    for (int i = 0; i < 6; ++i) {
        // Number system 1 uses the inverse parity: check digit 0 gives GGGLLL in system 0 and
        // LLLGGG in system 1.
        const bool even = (parity[i] == 'B') != numberSystem1;
        out += (even ? BarcodeEanG : BarcodeEanL)[six.at(i) - '0'];
    }
    // The closing guard opens with a space because L and G digits both end in a bar.
    return out + "050505";
}

QByteArray BarcodeAddOn2Bars(const QByteArray& two)
{
    // The number modulo 4 picks the parities: 0 is LL, 1 LG, 2 GL and 3 GG. For "14" the remainder
    // is 2, so the 1 is drawn from G and the 4 from L.
    const int parity = ((two.at(0) - '0') * 10 + two.at(1) - '0') % 4;
    QByteArray out = "506";
    out += (parity >= 2 ? BarcodeEanG : BarcodeEanL)[two.at(0) - '0'];
    out += "05";
    out += (parity % 2 == 1 ? BarcodeEanG : BarcodeEanL)[two.at(1) - '0'];
    return out;
}

QByteArray BarcodeAddOn5Bars(const QByteArray& five, int check)
{
    QByteArray out = "506";
    for (int i = 0; i < 5; ++i) {
        // The separator goes between digits only, never after the last one.
        if (i > 0)
            out += "05";
        // The check digit must be 0 to 9, as BarcodeAddOnCheck returns it; it is not drawn itself.
        // Check 1 selects "BABAA", so the digits are drawn G, L, G, L, L.
        out += (BarcodeAddOn5Parity[check][i] == 'B' ? BarcodeEanG : BarcodeEanL)[five.at(i) - '0'];
    }
    return out;
}

QByteArray BarcodeCode93FullAscii(quint8 character)
{
    // Characters from 128 up have no sequence and give an empty result, which the caller has to
    // tell from a valid one.
    QByteArray sequence = character < 128 ? QByteArray(BarcodeFullAscii[character]) : QByteArray();
    if (sequence.size() == 2) {
        const char shift = sequence.at(0);
        // In Code 93 the characters $, %, / and + are data symbols of their own, so a shift needs
        // its separate symbol: "a" is "+A" in the table and becomes "}A". Single-character entries
        // stay as they are.
        sequence[0] = shift == '$' ? '[' : (shift == '%' ? ']' : (shift == '/' ? '{' : '}'));
    }
    return sequence;
}

void BarcodeCode93Checks(const int* values, int count, int& c, int& k)
{
    qint64 cSum = 0, kSum = 0;
    // K starts at 2 because C, standing to the right of the data, takes weight 1.
    int weightC = 1, weightK = 2;
    for (int i = count - 1; i >= 0; --i) {
        cSum += qint64(values[i]) * weightC;
        kSum += qint64(values[i]) * weightK;
        weightC = weightC == 20 ? 1 : weightC + 1;
        weightK = weightK == 15 ? 1 : weightK + 1;
    }
    c = int(cSum % 47);
    // Adding the whole C sum equals adding C itself at weight 1, since both leave the same
    // remainder modulo 47. Values 1, 2 give sums 4 and 7, so C is 4 and K is 11.
    k = int((kSum + cSum) % 47);
}

int BarcodeCode128Value(quint8 character, char set)
{
    // Set A puts control characters after the printable ones: 10 becomes 74, while "A" (65)
    // becomes 33. Any set other than 'A' is handled as B.
    if (set == 'A')
        return character < 32 ? character + 64 : (character < 96 ? character - 32 : -1);
    return character >= 32 && character < 128 ? character - 32 : -1;
}

QByteArray BarcodeModulo10(const QByteArray& digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += Digit(digits.at(i)) * weight;
        // Alternates 3 and 1.
        weight = 4 - weight;
    }
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten: "1234567" sums
    // to 60 and gets 0. Empty input also yields "0".
    return digits + char('0' + (10 - sum % 10) % 10);
}

int BarcodeAddOnCheck(const QByteArray& digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += Digit(digits.at(i)) * weight;
        weight = 12 - weight;
    }
    // The remainder itself is the result, not its complement to ten as in BarcodeModulo10: "12345"
    // sums to 81 and gives 1.
    return sum % 10;
}

int BarcodeMSICheck(const QByteArray& digits)
{
    int sum = 0;
    bool doubled = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, doubled = !doubled) {
        const int d = Digit(digits.at(i)) * (doubled ? 2 : 1);
        // A doubled digit reaches at most 18, so tens plus units is its full digit sum. For "1237"
        // the terms from the right are 5 (from 14), 3, 4 and 1; they sum to 13 and give 7.
        sum += d / 10 + d % 10;
    }
    return (10 - sum % 10) % 10;
}

QByteArray BarcodeUpcEExpanded(const QByteArray& six, bool numberSystem1)
{
    const auto d = [&six](int i) { return six.at(i); };
    QByteArray full(1, numberSystem1 ? '1' : '0');
    const auto append = [&full](std::initializer_list<char> digits) {
        full.append(digits.begin(), qsizetype(digits.size()));
    };
    // The last digit tells where the run of zeros was taken out. In system 0 "123451" expands to
    // "01210000345" and "123456" to "01234500006"; every branch appends ten characters after the
    // number system digit.
    switch (six.at(5)) {
    case '0':
    case '1':
    case '2': append({d(0), d(1), d(5), '0', '0', '0', '0', d(2), d(3), d(4)}); break;
    case '3': append({d(0), d(1), d(2), '0', '0', '0', '0', '0', d(3), d(4)}); break;
    case '4': append({d(0), d(1), d(2), d(3), '0', '0', '0', '0', '0', d(4)}); break;
    default: append({d(0), d(1), d(2), d(3), d(4), '0', '0', '0', '0', d(5)}); break;
    }
    return full;
}

QByteArray BarcodeBytes(const QString& text, int codePage)
{
    if (codePage == CP_UTF8)
        return text.toUtf8();
    QByteArray bytes = UnicodeToCodePage(text, codePage);
    // Converting back and comparing finds any character the code page replaced or altered, without
    // having to inspect the bytes. UTF-8 has returned before this check.
    if (CodePageToUnicode(bytes, codePage) != text) {
        // CP_ACP is only a placeholder value, so the message names the actual ANSI page instead.
        const int page = codePage == CP_ACP ? AnsiCodePage() : codePage;
        throw EConvertError(Format(QStringLiteral("文本中有代码页 %d 没有的字符"), {page}));
    }
    return bytes;
}

} // namespace platform
