/*
 * Encodes a text as a linear barcode and draws it. BuildBarString picks the encoder for the type
 * and returns a string of element codes, one character for each bar or space; ElementWidth turns a
 * code into a width and a kind, and PaintElements into a filled shape. DrawBarcode records the
 * shapes and the readable text in a metafile measured in bar units, then stretches that over the
 * target rectangle. Several encoders write the padded or checked digits back to text_, so the bar
 * string must be built before the readable text is painted. The widths in modules_ are likewise
 * set at the start of BuildBarString and read afterwards.
 */
#include "vizadivive/objects/barcode_engine.h"

#include "platform/graphics/barcode_symbologies.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/typeinfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vizadivive {

using platform::TPoint;
using platform::TRect;

namespace {

int Nearest(double value)
{
    if (!(value == value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

[[noreturn]] void Fail(const QString& message)
{
    throw platform::Exception(message);
}

[[noreturn]] void InvalidBarcode()
{
    Fail(QStringLiteral("Invalid Barcode"));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Zeros go in front, and a text already long enough comes back uncut, so callers must limit or
// check the length themselves. Pad("123", 5) gives "00123".
QByteArray Pad(const QByteArray& text, int n)
{
    return text.size() < n ? QByteArray(n - text.size(), '0') + text : text;
}

// --- standard tables --------------------------------------------------------------------

// The published tables, shared with the second engine's encoder.
const auto& kTwoOfFive = platform::BarcodeTwoOfFive;
const auto& kCode39Chars = platform::BarcodeCode39Chars;
const auto& kCode39Patterns = platform::BarcodeCode39Patterns;
constexpr int kCode39Star = platform::BarcodeCode39Star;
const auto& kFullAscii = platform::BarcodeFullAscii;
const auto& kCode93Chars = platform::BarcodeCode93Chars;
const auto& kCode93Widths = platform::BarcodeCode93Widths;
const auto& kCode128Widths = platform::BarcodeCode128Widths;
const auto& kCode128Stop = platform::BarcodeCode128Stop;
const auto& kCodabarChars = platform::BarcodeCodabarChars;
const auto& kCodabarPatterns = platform::BarcodeCodabarPatterns;
const auto& kPostNet = platform::BarcodePostNet;

// Element codes of a width string and of a narrow/wide pattern (bar first).
void AppendWidths(QByteArray& out, const char* widths)
{
    platform::BarcodeAppendWidths(out, widths);
}

void AppendNarrowWide(QByteArray& out, const char* pattern)
{
    platform::BarcodeAppendNarrowWide(out, pattern);
}

// Both range tests depend on the order of the enum: the Code 128 and Code 93 kinds lie together,
// and everything from EAN-8 on has fixed widths. A new type inserted in the wrong place would
// change how its widths are worked out.
bool IsWidthTable(TfrxBarcodeType type)
{
    using T = TfrxBarcodeType;
    return (type >= T::bcCode128 && type <= T::bcCode93Extended) || type >= T::bcCodeEAN8;
}

// Texts of these types are trimmed before encoding. The two set C kinds belong here for the
// trimming, but BuildBarString exempts them from the digits-only test because their text may hold
// escapes and parentheses.
bool IsNumericType(TfrxBarcodeType type)
{
    using T = TfrxBarcodeType;
    switch (type) {
    case T::bcCode_2_5_interleaved:
    case T::bcCode_2_5_industrial:
    case T::bcCode_2_5_matrix:
    case T::bcCode128C:
    case T::bcCodeMSI:
    case T::bcCodePostNet:
    case T::bcCodeEAN8:
    case T::bcCodeEAN13:
    case T::bcCodeUPC_A:
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
    case T::bcCodeUPC_Supp2:
    case T::bcCodeUPC_Supp5:
    case T::bcCodeEAN128C: return true;
    default: return false;
    }
}

bool IsEanFamily(TfrxBarcodeType type)
{
    using T = TfrxBarcodeType;
    return type == T::bcCodeEAN8 || type == T::bcCodeEAN13 || type == T::bcCodeUPC_A || type == T::bcCodeUPC_E0
        || type == T::bcCodeUPC_E1;
}

// Two ranges of the enum again, the second open at its end, so a type added after the EAN 128
// kinds would count as Code 128.
bool IsCode128Family(TfrxBarcodeType type)
{
    using T = TfrxBarcodeType;
    return (type >= T::bcCode128 && type <= T::bcCode128C) || type >= T::bcCodeEAN128;
}

// Control characters count as blanks along with the space. A text of nothing else becomes empty.
QByteArray TrimBlanks(const QByteArray& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && quint8(text.at(start)) <= ' ')
        ++start;
    while (end > start && quint8(text.at(end - 1)) <= ' ')
        --end;
    return text.mid(start, end - start);
}

// --- Code 128 tokens --------------------------------------------------------------------

// One token of a prepared Code 128 text: an escape ("&A;", "&B;", "&C;",
// "&S;", "&1;" to "&4;"), known by its letter in upper case, or data, one
// character (two in set C).
struct TCode128Token {
    // Zero marks a data token, whose characters are in Data and Size; an escape leaves Size at 0.
    char Escape = 0;
    char Data[2] = {0, 0};
    int Size = 0;

    // The token as it is written in a text.
    void AppendTo(QByteArray& out) const
    {
        if (Escape != 0) {
            const char escape[] = {'&', Escape, ';'};
            out.append(escape, 3);
        } else {
            out.append(Data, Size);
        }
    }
};

// The next token at p with set in force ('A', 'B', 'C' or 0); p moves past it.
TCode128Token ReadCode128Token(const QByteArray& text, qsizetype& p, char set)
{
    const qsizetype n = text.size();
    TCode128Token token;
    if (text.at(p) == '&' && p + 2 < n && text.at(p + 2) == ';') {
        const char letter = char(std::toupper(quint8(text.at(p + 1))));
        if (letter == 'A' || letter == 'B' || letter == 'C' || letter == 'S' || (letter >= '1' && letter <= '4')) {
            p += 3;
            token.Escape = letter;
            return token;
        }
    }
    token.Data[0] = text.at(p);
    // Set C takes two characters without testing them; Code128Value refuses the pair if they are
    // not digits. A last character without a partner becomes a token of size 1, which set C
    // refuses too.
    if (set == 'C' && p + 1 < n) {
        token.Data[1] = text.at(p + 1);
        token.Size = 2;
        p += 2;
        return token;
    }
    token.Size = 1;
    ++p;
    return token;
}

// 'A' for a character only in set A (or in neither), 'B' only in set B, 0 in both.
char Code128Class(char c)
{
    const auto u = quint8(c);
    if (u >= 32 && u < 96)
        return 0;
    return u >= 96 && u < 128 ? 'B' : 'A';
}

// The symbol of a data token in a set; -1 when the set has none.
int Code128Value(const TCode128Token& token, char set)
{
    if (set == 'C') {
        if (token.Size == 2 && IsDigit(token.Data[0]) && IsDigit(token.Data[1]))
            return (token.Data[0] - '0') * 10 + token.Data[1] - '0';
        return -1;
    }
    if (token.Size != 1)
        return -1;
    return platform::BarcodeCode128Value(quint8(token.Data[0]), set);
}

// The element codes of a prepared Code 128 text, appended to out.
void EncodeCode128(const QByteArray& text, QByteArray& out)
{
    qsizetype p = 0;
    if (text.isEmpty())
        InvalidBarcode();
    TCode128Token token = ReadCode128Token(text, p, 0);
    char set = 0;
    int value = 0;
    switch (token.Escape) {
    case 'A': set = 'A', value = 103; break;
    case 'B': set = 'B', value = 104; break;
    case 'C': set = 'C', value = 105; break;
    // Fail never returns, so past this switch both set and value hold a real start code.
    default: InvalidBarcode();
    }
    AppendWidths(out, kCode128Widths[value]);
    int sum = value;
    int position = 1;
    const auto add = [&](int symbol) {
        AppendWidths(out, kCode128Widths[symbol]);
        sum += symbol * position++;
    };
    bool shifted = false;
    while (p < text.size()) {
        // After a shift one character is read and looked up in the other set, then the set in
        // force applies again. The flag lasts until a data token uses it up.
        token = ReadCode128Token(text, p, shifted ? 0 : set);
        switch (token.Escape) {
        case 'A':
        case 'B':
        case 'C':
            // A switch to the set already in force must print nothing. The same symbol means
            // something else there: 101 within set A and 100 within set B are FNC4, and 99 within
            // set C is the digit pair 99.
            if (token.Escape != set)
                add(token.Escape == 'A' ? 101 : (token.Escape == 'B' ? 100 : 99));
            set = token.Escape;
            break;
        case 'S':
            add(98);
            shifted = true;
            break;
        // FNC1 has the value 102 in all three sets, unlike FNC4 below, whose value depends on the
        // set.
        case '1': add(102); break;
        case '2': add(97); break;
        case '3': add(96); break;
        case '4': add(set == 'A' ? 101 : 100); break;
        default: {
            const char lookIn = shifted ? (set == 'A' ? 'B' : 'A') : set;
            shifted = false;
            const int symbol = Code128Value(token, lookIn);
            if (symbol < 0)
                InvalidBarcode();
            add(symbol);
        }
        }
    }
    AppendWidths(out, kCode128Widths[sum % 103]);
    AppendWidths(out, kCode128Stop);
}

} // namespace

// --- type information -----------------------------------------------------------------

const platform::TTypeInfo& TypeInfoTfrxBarcodeType()
{
    // The names stand in enum order, since the enum value serves as the ordinal, as in the default
    // of the Typ property.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxBarcodeType"),
        {QStringLiteral("bcCode_2_5_interleaved"), QStringLiteral("bcCode_2_5_industrial"),
         QStringLiteral("bcCode_2_5_matrix"),      QStringLiteral("bcCode39"),
         QStringLiteral("bcCode39Extended"),       QStringLiteral("bcCode128"),
         QStringLiteral("bcCode128A"),             QStringLiteral("bcCode128B"),
         QStringLiteral("bcCode128C"),             QStringLiteral("bcCode93"),
         QStringLiteral("bcCode93Extended"),       QStringLiteral("bcCodeMSI"),
         QStringLiteral("bcCodePostNet"),          QStringLiteral("bcCodeCodabar"),
         QStringLiteral("bcCodeEAN8"),             QStringLiteral("bcCodeEAN13"),
         QStringLiteral("bcCodeUPC_A"),            QStringLiteral("bcCodeUPC_E0"),
         QStringLiteral("bcCodeUPC_E1"),           QStringLiteral("bcCodeUPC_Supp2"),
         QStringLiteral("bcCodeUPC_Supp5"),        QStringLiteral("bcCodeEAN128"),
         QStringLiteral("bcCodeEAN128A"),          QStringLiteral("bcCodeEAN128B"),
         QStringLiteral("bcCodeEAN128C")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxCheckSumMethod()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxCheckSumMethod"), {QStringLiteral("csmNone"), QStringLiteral("csmModulo10")});
    return info;
}

QString frxBarcodeTypeName(TfrxBarcodeType type)
{
    // This array is indexed by the enum value and must follow the enum's order. A value past its
    // end gives an empty string.
    static const char* const names[frxBarcodeTypeCount] = {
        "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",    "Code39 Extended", "Code128",   "Code128A",
        "Code128B",        "Code128C",       "Code93",     "Code93 Extended", "MSI",       "PostNet",   "Codebar",
        "EAN8",            "EAN13",          "UPC_A",      "UPC_E0",    "UPC_E1",          "UPC Supp2", "UPC Supp5",
        "EAN128",          "EAN128A",        "EAN128B",    "EAN128C"};
    const int index = int(type);
    return index < frxBarcodeTypeCount ? QString::fromLatin1(names[index]) : QString();
}

QByteArray frxBarcodeBytes(const QString& text, int codePage)
{
    return platform::BarcodeBytes(text, codePage);
}

// --- check digits ---------------------------------------------------------------------

QByteArray frxBarcodeModulo10(const QByteArray& digits)
{
    return platform::BarcodeModulo10(digits);
}

int frxBarcodeSupplementCheck(const QByteArray& digits)
{
    return platform::BarcodeAddOnCheck(digits);
}

int frxBarcodeMSICheck(const QByteArray& digits)
{
    return platform::BarcodeMSICheck(digits);
}

// Reading with no set in force yields one character at a time, so digits are never paired here.
// From "&B;AB&1;12" the result is "AB&1;12", or "AB12" when all is true and the function codes go
// as well.
QByteArray frxRemoveCode128Escapes(const QByteArray& text, bool all)
{
    QByteArray out;
    qsizetype p = 0;
    while (p < text.size()) {
        const TCode128Token token = ReadCode128Token(text, p, 0);
        const char e = token.Escape;
        const bool setSwitch = e == 'A' || e == 'B' || e == 'C' || e == 'S';
        const bool function = e >= '1' && e <= '4';
        if (!setSwitch && !(all && function))
            token.AppendTo(out);
    }
    return out;
}

// Splits the text into runs and puts the set switch each one needs in front. "AB12345" becomes
// "&B;AB&C;1234&B;5". A kept function escape such as "&1;" passes through whole, because its three
// characters exist in both A and B and cannot start a digit run.
QByteArray frxSplitCode128Runs(const QByteArray& text)
{
    const qsizetype n = text.size();
    const auto digitRunStarts = [&](qsizetype p) {
        // Set C starts at four digits in a row with at least one more character after them. Four
        // digits that end the text therefore stay in A or B.
        if (n - p < 5)
            return false;
        for (qsizetype i = p; i < p + 4; ++i)
            if (!IsDigit(text.at(i)))
                return false;
        return true;
    };
    QByteArray out;
    char inForce = 0;
    qsizetype p = 0;
    while (p < n) {
        if (digitRunStarts(p)) {
            qsizetype q = p;
            while (q < n && IsDigit(text.at(q)))
                ++q;
            // Set C needs pairs, so an odd last digit is left to the next run: of five digits four
            // are taken.
            const qsizetype even = (q - p) & ~qsizetype(1);
            out += "&C;" + text.mid(p, even);
            p += even;
            inForce = 'C';
            continue;
        }
        // The run starts neutral if its first character exists in both sets, and takes the class
        // of the first character that belongs to just one. It ends at a character of the opposite
        // class or where a digit run begins.
        char state = Code128Class(text.at(p));
        qsizetype q = p + 1;
        while (q < n && !digitRunStarts(q)) {
            const char c = Code128Class(text.at(q));
            if (c != 0 && state != 0 && c != state)
                break;
            if (state == 0)
                state = c;
            ++q;
        }
        // A run that fits both sets goes to B.
        if (state == 0)
            state = 'B';
        // One character from the other set costs a shift instead of two switches, and inForce
        // stays as it was. "ab", a tab and "cd" become "&B;ab", "&S;" with the tab, and "&B;cd";
        // EncodeCode128 drops that last switch because B is still in force.
        if (q - p == 1 && (inForce == 'A' || inForce == 'B') && state != inForce) {
            out += "&S;";
        } else {
            out += state == 'B' ? "&B;" : "&A;";
            inForce = state;
        }
        out += text.mid(p, q - p);
        p = q;
    }
    return out;
}

// --- TfrxBarcode ------------------------------------------------------------------------

const platform::TClassInfo& TfrxBarcode::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxBarcode>;
    using T = TfrxBarcode;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxBarcode>(
        QStringLiteral("TfrxBarcode"), platform::TComponent::StaticClassInfo(),
        {
            P::Integer("Modul", &T::Modul, &T::SetModul).Default(1),
            P::Float("Ratio", &T::Ratio, &T::SetRatio),
            P::Enum("Typ", TypeInfoTfrxBarcodeType(), &T::Typ, &T::SetTyp)
                .Default(qint64(TfrxBarcodeType::bcCodeEAN13)),
            P::Bool("Checksum", &T::Checksum, &T::SetChecksum).Default(false),
            P::Enum("CheckSumMethod", TypeInfoTfrxCheckSumMethod(), &T::CheckSumMethod, &T::SetCheckSumMethod)
                .Default(qint64(TfrxCheckSumMethod::csmModulo10)),
            P::Float("Angle", &T::Angle, &T::SetAngle),
            P::Integer("Height", &T::Height, &T::SetHeight),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor),
            P::Ordinal("ColorBar", platform::TypeInfoTColor(), &T::ColorBar, &T::SetColorBar),
            P::Object("Font", &T::Font, &T::SetFont),
        });
    return info;
}

TfrxBarcode::TfrxBarcode(platform::TComponent* owner) : platform::TComponent(owner)
{
    font_.SetName(QStringLiteral("Arial"));
    font_.SetSize(9);
}

TfrxBarcode::~TfrxBarcode() = default;

// A null source or one of another class changes nothing. The font is not among the values copied,
// so the target keeps its own.
void TfrxBarcode::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TfrxBarcode*>(source);
    if (other == nullptr)
        return;
    height_ = other->height_;
    text_ = other->text_;
    FTop = other->FTop;
    FLeft = other->FLeft;
    modul_ = other->modul_;
    ratio_ = other->ratio_;
    typ_ = other->typ_;
    checksum_ = other->checksum_;
    angle_ = other->angle_;
    color_ = other->color_;
    colorBar_ = other->colorBar_;
    checkSumMethod_ = other->checkSumMethod_;
}

// Must run before ElementWidth whenever type, module or ratio may have changed; BuildBarString
// sees to that. Types without a lower limit in the switch keep their ratio unclamped.
void TfrxBarcode::PrepareModuleWidths()
{
    using T = TfrxBarcodeType;
    double lower = 0;
    switch (typ_) {
    case T::bcCode_2_5_interleaved:
    case T::bcCode_2_5_industrial:
    case T::bcCode39:
    case T::bcCode39Extended:
    case T::bcCodeCodabar:
    case T::bcCodeEAN8:
    case T::bcCodeEAN13:
    case T::bcCodeUPC_A:
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
    case T::bcCodeUPC_Supp2:
    case T::bcCodeUPC_Supp5: lower = 2.0; break;
    case T::bcCode_2_5_matrix: lower = 2.25; break;
    default: break;
    }
    if (lower > 0)
        ratio_ = std::clamp(ratio_, lower, 3.0);
    // The symbologies whose standard gives widths of one to four modules are
    // drawn true to scale whatever the ratio; it widens the two-width ones.
    if (IsWidthTable(typ_)) {
        modules_ = {modul_, 2 * modul_, 3 * modul_, 4 * modul_};
    } else {
        // With modul 2 and ratio 2.5 the four widths are 2, 5, 7 and 10; the third is 15 / 2 in
        // whole numbers. Rounding to a whole unit can shift the real ratio: modul 1 with ratio 2.5
        // gives a wide element of 2.
        const int wide = Nearest(modul_ * ratio_);
        modules_ = {modul_, wide, wide * 3 / 2, wide * 2};
    }
}

// Decodes one element: '0' to '3' are spaces, '5' to '8' full bars and 'A' to 'D' short bars, with
// the offset choosing one of the four widths. '6' is a full bar of width modules_[1]. Other
// characters mean an encoder went wrong and raise an exception.
int TfrxBarcode::ElementWidth(char code, int* kind) const
{
    int k = 0, index = 0;
    if (code >= '0' && code <= '3')
        index = code - '0';
    else if (code >= '5' && code <= '8')
        k = 1, index = code - '5';
    else if (code >= 'A' && code <= 'D')
        k = 2, index = code - 'A';
    else
        Fail(QStringLiteral("TfrxBarcode: internal Error"));
    if (kind != nullptr)
        *kind = k;
    return modules_[size_t(index)];
}

int TfrxBarcode::WidthOf(const QByteArray& elements) const
{
    // The sum is 64 bits wide and capped at 2^30, so a very long text cannot overflow the int
    // result.
    qint64 width = 0;
    for (char code : elements)
        width += ElementWidth(code);
    return int(std::min<qint64>(width, 1 << 30));
}

// Builds the complete bar string, so asking for the width can throw on a bad text and can rewrite
// text_ just as drawing does.
int TfrxBarcode::Width()
{
    return WidthOf(BuildBarString());
}

// With csmNone the digits come back without a check digit. Callers that need a fixed length, such
// as EAN-13, then fail their length test.
QByteArray TfrxBarcode::ApplyCheckMethod(const QByteArray& digits) const
{
    return checkSumMethod_ == TfrxCheckSumMethod::csmModulo10 ? frxBarcodeModulo10(digits) : digits;
}

// The encoders index their tables with c - '0', so the digit test has to come before them. The
// trimmed text is stored, and the readable line shows it that way.
QByteArray TfrxBarcode::BuildBarString()
{
    using T = TfrxBarcodeType;
    PrepareModuleWidths();
    if (IsNumericType(typ_)) {
        text_ = TrimBlanks(text_);
        if (typ_ != T::bcCode128C && typ_ != T::bcCodeEAN128C)
            for (char c : text_)
                if (!IsDigit(c))
                    Fail(QStringLiteral("Barcode must be numeric"));
    }
    // Without this test an unknown type would fall through the switch and be encoded as Code 128.
    if (int(typ_) >= frxBarcodeTypeCount)
        Fail(QStringLiteral("TfrxBarcode: wrong BarcodeType"));
    switch (typ_) {
    case T::bcCode_2_5_interleaved: return Code_2_5_interleaved();
    case T::bcCode_2_5_industrial: return Code_2_5_industrial();
    case T::bcCode_2_5_matrix: return Code_2_5_matrix();
    case T::bcCode39: return Code39(text_);
    case T::bcCode39Extended:
    case T::bcCode93Extended: {
        QByteArray converted;
        for (char c : text_) {
            // The table is indexed by the ASCII code, so bytes from 128 up are refused before the
            // lookup.
            if (quint8(c) >= 128)
                InvalidBarcode();
            QByteArray sequence = kFullAscii[quint8(c)];
            // Code 93 has four shift characters of its own where Code 39 uses the ordinary $, %, /
            // and +. They are written here as [, ], { and }, so the letter a, "+A" in Code 39,
            // becomes "}A".
            if (typ_ == T::bcCode93Extended && sequence.size() == 2) {
                const char shift = sequence.at(0);
                sequence[0] = shift == '$' ? '[' : (shift == '%' ? ']' : (shift == '/' ? '{' : '}'));
            }
            converted += sequence;
        }
        return typ_ == T::bcCode39Extended ? Code39(converted) : Code93(converted);
    }
    case T::bcCode93: return Code93(text_);
    case T::bcCodeMSI: return CodeMSI();
    case T::bcCodePostNet: return CodePostNet();
    case T::bcCodeCodabar: return CodeCodabar();
    case T::bcCodeEAN8: return CodeEAN8();
    case T::bcCodeEAN13: return CodeEAN13();
    case T::bcCodeUPC_A: return CodeUPC_A();
    case T::bcCodeUPC_E0: return CodeUPC_E(false);
    case T::bcCodeUPC_E1: return CodeUPC_E(true);
    case T::bcCodeUPC_Supp2: return CodeSupp2();
    case T::bcCodeUPC_Supp5: return CodeSupp5();
    default: break;
    }
    return Code128();
}

// Digits are encoded in pairs, so their count must be even. A check digit is added to an odd
// count, and if the count is still odd a zero goes in front. The result is stored with an even
// length, so a second build, say Width and then DrawBarcode, does not add another digit.
QByteArray TfrxBarcode::Code_2_5_interleaved()
{
    if (checksum_ && text_.size() % 2 == 1)
        text_ = ApplyCheckMethod(text_);
    if (text_.size() % 2 == 1)
        text_.prepend('0');
    QByteArray out = "5050";
    for (qsizetype i = 0; i + 1 < text_.size(); i += 2) {
        const char* first = kTwoOfFive[text_.at(i) - '0'];
        const char* second = kTwoOfFive[text_.at(i + 1) - '0'];
        // The first digit of the pair sets the five bars and the second the five spaces between
        // them. With 10001 for 1 and 01001 for 2, the pair "12" gives "6051505061".
        for (int k = 0; k < 5; ++k) {
            out += first[k] == '1' ? '6' : '5';
            out += second[k] == '1' ? '1' : '0';
        }
    }
    return out + "605";
}

// The bars alone carry the digits here and every space is narrow: 1, with the pattern 10001, gives
// "6050505060".
QByteArray TfrxBarcode::Code_2_5_industrial() const
{
    QByteArray out = "55055050";
    for (char c : text_)
        for (const char* p = kTwoOfFive[c - '0']; *p != 0; ++p)
            out += *p == '1' ? "60" : "50";
    return out + "55050550";
}

QByteArray TfrxBarcode::Code_2_5_matrix() const
{
    QByteArray out = "705050";
    for (char c : text_) {
        const char* pattern = kTwoOfFive[c - '0'];
        // Bars and spaces both carry data: even places of the pattern are bars, odd ones spaces.
        // The digit 1, pattern 10001, gives "60506", and the narrow space added below keeps it
        // apart from the next bar.
        for (int k = 0; k < 5; ++k)
            out += k % 2 == 0 ? (pattern[k] == '1' ? '6' : '5') : (pattern[k] == '1' ? '1' : '0');
        out += '0';
    }
    return out + "70505";
}

QByteArray TfrxBarcode::Code39(const QByteArray& text) const
{
    QByteArray out;
    AppendNarrowWide(out, kCode39Patterns[kCode39Star]);
    out += '0';
    int sum = 0;
    for (char c : text) {
        // strchr also finds the terminating zero of the table, so a zero byte in the text has to
        // be refused beforehand. CodeCodabar and Code93 guard their lookups the same way.
        const char* found = c != 0 ? std::strchr(kCode39Chars, c) : nullptr;
        if (found == nullptr)
            InvalidBarcode();
        const int value = int(found - kCode39Chars);
        sum += value;
        AppendNarrowWide(out, kCode39Patterns[value]);
        out += '0';
    }
    // The check character is the sum of the values modulo 43: "A1" gives 10 + 1 = 11, the letter
    // B. It goes into the bars but not into text_.
    if (checksum_) {
        AppendNarrowWide(out, kCode39Patterns[sum % 43]);
        out += '0';
    }
    AppendNarrowWide(out, kCode39Patterns[kCode39Star]);
    return out;
}

QByteArray TfrxBarcode::Code93(const QByteArray& text) const
{
    std::vector<int> values;
    values.reserve(size_t(text.size()) + 2);
    for (char c : text) {
        const char* found = c != 0 ? std::strchr(kCode93Chars, c) : nullptr;
        if (found == nullptr)
            Fail(QStringLiteral("TfrxBarcode:Code93 bad Data <%1>").arg(QString::fromLatin1(text)));
        values.push_back(int(found - kCode93Chars));
    }
    int c = 0, k = 0;
    // Both check characters are part of each Code 93 symbol, whatever the checksum setting says.
    platform::BarcodeCode93Checks(values.data(), int(values.size()), c, k);
    // The widths are collected in one string and converted in a single call, with bars and spaces
    // alternating from the first bar. The stop pattern has a seventh element, the bar that closes
    // the symbol.
    QByteArray widths = "111141";
    for (int v : values)
        widths += kCode93Widths[v];
    widths += kCode93Widths[c];
    widths += kCode93Widths[k];
    widths += "1111411";
    QByteArray out;
    AppendWidths(out, widths.constData());
    return out;
}

// Works on a copy, so text_ keeps its escapes and parentheses. Each branch leaves a text that
// begins with a set switch, as EncodeCode128 demands. The checksum setting affects the EAN 128
// kinds alone; the modulo 103 symbol is added to all of them later.
QByteArray TfrxBarcode::Code128()
{
    using T = TfrxBarcodeType;
    const bool ean = typ_ >= T::bcCodeEAN128;
    QByteArray text = text_;
    text.replace("&FNC1;", "&1;");
    // The check character counts as data: on the automatic kinds it joins the
    // text before the sets are chosen, so a digit run ending in it stays whole.
    const auto checkCharacter = [&](const QByteArray& source) -> QByteArray {
        if (!ean || !checksum_ || checkSumMethod_ == TfrxCheckSumMethod::csmNone)
            return {};
        // The escapes are removed first, so that just data characters count towards the check
        // digit.
        return ApplyCheckMethod(frxRemoveCode128Escapes(source, true)).right(1);
    };
    switch (typ_) {
    case T::bcCode128:
    case T::bcCodeEAN128:
        // Set switches in the user's text are dropped, because the split chooses the sets anew;
        // function codes stay.
        text = frxRemoveCode128Escapes(text, false);
        text = frxSplitCode128Runs(text + checkCharacter(text));
        break;
    case T::bcCode128A:
    case T::bcCodeEAN128A: text = "&A;" + text + checkCharacter(text); break;
    case T::bcCode128B:
    case T::bcCodeEAN128B: text = "&B;" + text + checkCharacter(text); break;
    default:
        // Each opening parenthesis becomes FNC1 and the closing ones vanish: "(01)12" turns into
        // "&C;&1;0112". The digits left between escapes must form pairs.
        text.replace("(", "&1;");
        text.replace(")", "");
        text = "&C;" + text + checkCharacter(text);
        break;
    }
    // EAN 128 needs FNC1 straight after the start symbol. The leading set switch is three
    // characters long, so the place to look is offset 3, and an FNC1 already there is not doubled.
    if (ean && text.mid(3, 3) != "&1;")
        text.insert(3, "&1;");
    QByteArray out;
    EncodeCode128(text, out);
    return out;
}

QByteArray TfrxBarcode::CodeMSI() const
{
    QByteArray out = "60";
    // Four bits a digit, the highest first: a one is a wide bar with a narrow space, a zero a
    // narrow bar with a wide space. The digit 5, 0101, gives "51605160".
    const auto digit = [&out](int d) {
        for (int bit = 3; bit >= 0; --bit)
            out += (d >> bit) & 1 ? "60" : "51";
    };
    for (char c : text_)
        digit(c - '0');
    if (checksum_)
        digit(frxBarcodeMSICheck(text_));
    return out + "515";
}

// The height of a bar carries the data and its width stays the same. A one is a full bar and a
// zero a short one, so the digit 1, 00011, gives "A1A1A15151". A full bar frames the symbol at
// either end.
QByteArray TfrxBarcode::CodePostNet() const
{
    QByteArray out = "51";
    for (char c : text_)
        for (const char* p = kPostNet[c - '0']; *p != 0; ++p)
            out += *p == '1' ? "51" : "A1";
    return out + "5";
}

// The start character A and the stop character B are added here, so the text holds the data alone.
QByteArray TfrxBarcode::CodeCodabar() const
{
    QByteArray out;
    const auto character = [&out](char c) {
        const char* found = c != 0 ? std::strchr(kCodabarChars, c) : nullptr;
        if (found == nullptr)
            InvalidBarcode();
        AppendNarrowWide(out, kCodabarPatterns[found - kCodabarChars]);
    };
    character('A');
    out += '0';
    for (char c : text_) {
        character(c);
        out += '0';
    }
    character('B');
    return out;
}

// With a checksum the last seven digits count and the eighth is worked out; without one the text
// is padded to eight, and a longer one fails. The result stays local, so PaintHumanText works out
// the check digit again.
QByteArray TfrxBarcode::CodeEAN8()
{
    const QByteArray digits = checksum_ ? ApplyCheckMethod(Pad(text_, 7).right(7)) : Pad(text_, 8);
    if (digits.size() != 8)
        Fail(QStringLiteral("Invalid Text len (EAN8)"));
    return platform::BarcodeEan8Bars(digits);
}

// With a checksum the first twelve digits count and a thirteenth is replaced, so building twice
// gives the same text. Without one, short texts are padded and longer ones fail the length test.
QByteArray TfrxBarcode::CodeEAN13()
{
    if (checksum_)
        text_ = ApplyCheckMethod(Pad(text_.left(12), 12));
    else if (text_.size() != 13)
        text_ = Pad(text_, 13);
    if (text_.size() != 13)
        Fail(QStringLiteral("Invalid Text len (EAN13)"));
    return platform::BarcodeEan13Bars(text_);
}

QByteArray TfrxBarcode::CodeUPC_A()
{
    // Fewer than twelve digits are a number without its check digit: padding
    // them to twelve would print another product's valid code, so the digit
    // is worked out and appended. Twelve digits stay as they are unless the
    // check digit is asked for.
    if (text_.size() < 12)
        text_ = frxBarcodeModulo10(Pad(text_, 11));
    else if (checksum_ && checkSumMethod_ == TfrxCheckSumMethod::csmModulo10)
        text_ = frxBarcodeModulo10(text_.left(11));
    return platform::BarcodeUpcABars(text_);
}

QByteArray TfrxBarcode::CodeUPC_E(bool numberSystem1)
{
    // The text is read as six digits and a check digit, with zeros added on the left: "123456" is
    // taken as 012345 with the check digit 6. The padding also makes at(6) valid.
    text_ = Pad(text_, 7);
    const QByteArray six = text_.left(6);
    char check = text_.at(6);
    // With csmModulo10 the bars use the computed digit in any case; checksum_ decides just whether
    // the text takes it over.
    if (checkSumMethod_ == TfrxCheckSumMethod::csmModulo10) {
        // The check digit of a zero-suppressed number is that of the full
        // UPC-A number it stands for, which scanners expand and verify.
        const QByteArray full = platform::BarcodeUpcEExpanded(six, numberSystem1);
        check = frxBarcodeModulo10(full).back();
        if (checksum_)
            text_ = six + check;
    }
    return platform::BarcodeUpcEBars(six, check, numberSystem1);
}

// The check value is needed even when it is not shown, since a five-digit add-on expresses it
// through the parity of its digits. If it is appended to the text, left(5) cuts it off again on
// the next build.
QByteArray TfrxBarcode::CodeSupp5()
{
    text_ = Pad(text_, 5);
    const QByteArray five = text_.left(5);
    const int check = frxBarcodeSupplementCheck(five);
    if (checksum_)
        text_ = five + char('0' + check);
    return platform::BarcodeAddOn5Bars(five, check);
}

QByteArray TfrxBarcode::CodeSupp2()
{
    text_ = Pad(text_, 2);
    const QByteArray two = text_.left(2);
    if (checksum_)
        text_ = two + char('0' + frxBarcodeSupplementCheck(two));
    return platform::BarcodeAddOn2Bars(two);
}

// --- drawing ----------------------------------------------------------------------------

void TfrxBarcode::DrawBarcode(platform::TCanvas& canvas, const TRect& rect, bool showText)
{
    const QByteArray elements = BuildBarString();
    const int width = WidthOf(elements);
    FLeft = 0;
    FTop = 0;
    // A font height of -12 gives a band of 14 units.
    const int textBand = 2 - font_.Height();
    const bool horizontal = angle_ == 0 || angle_ == 180;
    int pictureWidth = 0, pictureHeight = 0;
    if (horizontal) {
        const double s = double(rect.Right - rect.Left) / width;
        pictureWidth = width;
        pictureHeight = s != 0 ? Nearest((rect.Bottom - rect.Top) / s) : 0;
        height_ = pictureHeight;
    } else {
        const double s = double(rect.Bottom - rect.Top) / width;
        pictureWidth = s != 0 ? Nearest((rect.Right - rect.Left) / s) : 0;
        pictureHeight = width;
        height_ = pictureWidth;
    }
    if (showText) {
        // In the EAN family the bars reach halfway into the text band, and the digits cover them
        // there. With a band of 14 these bars lose 7 units, other types 16. At 180 and 270 degrees
        // the band lies at the top or left edge, so the bars move away from it.
        const bool ean = IsEanFamily(typ_);
        height_ -= ean ? textBand / 2 : textBand + 2;
        const int shift = ean ? (textBand + 2) / 2 : textBand + 2;
        if (angle_ == 180)
            FTop += shift;
        else if (angle_ == 270)
            FLeft += shift;
    }
    // Catches an empty rectangle or a zero width; Nearest has already turned NaN into 0.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return;
    platform::TMetafile picture;
    picture.SetWidth(pictureWidth);
    picture.SetHeight(pictureHeight);
    {
        // The block ends the recorder's life before the picture is drawn. The text comes after the
        // bars because it clears its own background over them.
        platform::TMetafileCanvas recorder(&picture, 0);
        PaintElements(recorder, elements, width);
        if (showText)
            PaintHumanText(recorder, width, pictureWidth, pictureHeight, textBand);
    }
    canvas.StretchDraw(rect, &picture);
}

// Elements are laid out along x from 0 and turned about the origin, which is chosen so that the
// turned symbol starts at the top left corner. At 90 degrees the origin is (0, width) and a point
// (x, y) lands on (y, width - x), so the code reads upwards.
void TfrxBarcode::PaintElements(platform::TCanvas& canvas, const QByteArray& elements, int width) const
{
    const double a = angle_ / 180 * std::numbers::pi;
    const double sn = std::sin(a), cs = std::cos(a);
    const int h = height_;
    TPoint origin{0, 0};
    if (sn >= 0 && cs >= 0)
        origin = {0, Nearest(sn * width)};
    else if (sn >= 0)
        origin = {-Nearest(cs * width), Nearest(sn * width - cs * h)};
    else if (cs >= 0)
        origin = {-Nearest(sn * h), 0};
    else
        origin = {-Nearest(cs * width) - Nearest(sn * h), -Nearest(cs * h)};
    origin.X += FLeft;
    origin.Y += FTop;
    // Each element is filled without an outline over exactly its units (the
    // outline of a one-unit pen would not grow with the picture's stretch).
    canvas.Pen()->SetStyle(platform::TPenStyle::psClear);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    const auto turn = [&](int px, int py) {
        return TPoint{Nearest(px * cs + py * sn) + origin.X, Nearest(-px * sn + py * cs) + origin.Y};
    };
    int x = 0;
    platform::TColor last = -1;
    for (char code : elements) {
        int kind = 0;
        const int w = ElementWidth(code, &kind);
        const platform::TColor color = kind == 0 ? color_ : colorBar_;
        if (color != last) {
            canvas.Brush()->SetColor(color);
            last = color;
        }
        // A short bar is two fifths of the height and stands at the foot of the symbol. With h at
        // 50 it covers 30 to 51 and a full bar 0 to 51, so both end on the same line.
        const int bar = kind == 2 ? h * 2 / 5 : h;
        const int top = kind == 2 ? h + 1 : 0;
        const int bottom = kind == 2 ? h - bar : bar + 1;
        // The right edge of one element is the left edge of the next, so no gap opens between
        // them. Spaces are filled as well, in color_.
        const TPoint corners[4] = {turn(x, top), turn(x, bottom), turn(x + w, bottom), turn(x + w, top)};
        canvas.Polygon(corners);
        x += w;
    }
}

void TfrxBarcode::PaintHumanText(platform::TCanvas& canvas, int width, int pictureWidth, int pictureHeight,
                                 int textBand)
{
    using T = TfrxBarcodeType;
    canvas.SetFont(&font_);
    const int angle = Nearest(angle_);
    // Escapement counts tenths of a degree, so 90 degrees is 900.
    canvas.Font()->SetEscapement(angle * 10);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(color_);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    const QString text = platform::AnsiToUnicode(text_);
    // Positions run along the bars in picture units: the text starts at x, and the background is
    // cleared between from and to.
    struct Piece {
        QString text;
        int x, from, to;
    };
    std::vector<Piece> pieces;
    const auto part = [&text](int first, int count) { return text.mid(first - 1, count); };
    switch (typ_) {
    case T::bcCodeEAN8: {
        QString s = text;
        // EAN-8 leaves text_ as it was entered, so the shown digits are worked out from it here.
        if (checksum_) {
            const QByteArray last7 = text_.size() > 7 ? text_.right(7) : text_;
            s = platform::AnsiToUnicode(ApplyCheckMethod(last7));
        }
        pieces = {{s.mid(0, 4), 3, 3, 30}, {s.mid(4, 4), 35, 35, width - 4}};
        break;
    }
    case T::bcCodeEAN13:
        // The numbers fit one unit a module. The left half starts after the guard of 3 units and
        // its six digits take 42, hence 3 to 44; the middle guard of 5 follows. A negative
        // position puts the first digit to the left of the bars.
        pieces = {{part(1, 1), -8, -8, -2}, {part(2, 6), 3, 3, 44}, {part(8, 6), 49, 49, width - 4}};
        break;
    case T::bcCodeUPC_A:
        pieces = {{part(1, 1), -8, -8, -2},
                  {part(2, 5), 10, 10, 44},
                  {part(7, 5), 49, 49, 83},
                  {part(12, 1), width + 1, width + 1, width + 8}};
        break;
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1: pieces = {{part(1, 6), 3, 3, 44}, {part(7, 1), width + 1, width + 1, width + 8}}; break;
    default: {
        // Function codes and set switches are hidden from the reader, and the line is centred
        // under the whole width.
        const QString shown =
            IsCode128Family(typ_) ? platform::AnsiToUnicode(frxRemoveCode128Escapes(text_, true)) : text;
        pieces = {{shown, (width - canvas.TextWidth(shown)) / 2, 0, width}};
        break;
    }
    }
    const int pw = pictureWidth, ph = pictureHeight, th = textBand;
    // The turned cases pass their corners in reverse, so they are sorted into a proper rectangle
    // here.
    const auto fill = [&canvas](int x1, int y1, int x2, int y2) {
        canvas.FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    };
    for (const Piece& p : pieces) {
        // The cases repeat the turn of PaintElements for the text band: at 90 degrees a position p
        // becomes ph - p, counted from the bottom edge. Angles other than 90, 180 and 270 place
        // the text along the bottom, as for 0.
        switch (angle) {
        case 90:
            fill(pw - th, ph - p.from, pw, ph - p.to - 1);
            canvas.TextOut(pw - th, ph - p.x, p.text);
            break;
        case 180:
            fill(pw - p.from, 0, pw - p.to - 1, th + 2);
            canvas.TextOut(pw - p.x, th, p.text);
            break;
        case 270:
            fill(0, p.from, th, p.to + 1);
            canvas.TextOut(th, p.x, p.text);
            break;
        default:
            fill(p.from, ph - th - 2, p.to + 1, ph);
            canvas.TextOut(p.x, ph - th, p.text);
            break;
        }
    }
}

} // namespace vizadivive
