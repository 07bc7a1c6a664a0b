/*
 * Encodes a code as a linear barcode and draws it on a canvas. Encode checks the code against the
 * chosen type, adds check digits and returns a string with one character per element: '0' to '3'
 * are spaces and '5' to '8' bars, one to four modules wide. PaintToCanvas turns that string into
 * rectangles and a text line. The setters store their value and call Changed, which repaints the
 * component's picture when it has a parent. SetCode tests a new code under the type then in force,
 * so the type has to be set first.
 */
#include "platform/barcodes/barcode_components.h"

#include "platform/graphics/barcode_symbologies.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Refuse indexes this by the enum value, so the order must follow TStBarCodeType.
const char* const kTypeNames[StBarCodeTypeCount] = {"UPC_A",  "UPC_E", "EAN_8",  "EAN_13", "Interleaved2of5",
                                                    "Codabar", "Code11", "Code39", "Code93", "Code128"};

// Code 11: the eleven characters and the start/stop, bar first, 1 wide.
constexpr char kCode11Chars[] = "0123456789-";
// Each string belongs to the character at the same index in kCode11Chars, so the dash at index 10
// is "00100", with a wide middle bar.
const char* const kCode11Patterns[11] = {"00001", "10001", "01001", "11000", "00101", "10100",
                                         "01100", "00011", "10010", "10000", "00100"};
constexpr char kCode11StartStop[] = "00110";

// Raises the error that SetCode passes on to its caller and PaintToCanvas catches. It does not
// return, so the code after a call may rely on the tested condition.
[[noreturn]] void Refuse(TStBarCodeType type, const QString& code)
{
    throw EStBarCodeError(Format(QStringLiteral("条码类型 %s 不能表示“%s”"),
                                 {QString::fromLatin1(kTypeNames[type]), code}));
}

bool AllDigits(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An EAN or UPC code of full digits: given one short, its check digit is
// added; given whole, its check digit must be right.
QByteArray Completed(TStBarCodeType type, const QString& code, const QByteArray& digits, int full)
{
    if (!AllDigits(digits) || (digits.size() != full && digits.size() != full - 1))
        Refuse(type, code);
    const QByteArray body = digits.left(full - 1);
    // BarcodeModulo10 hands back the body with its check digit appended. For EAN-8 the body
    // 1234567 sums to 60 under weights 3 and 1 from the right, so the result is 12345670, and a
    // given 12345671 is refused below.
    const QByteArray checked = BarcodeModulo10(body);
    if (digits.size() == full && checked != digits)
        Refuse(type, code);
    return checked;
}

// Flags the elements in the inclusive index ranges as guard bars that may reach below the others.
// The elements must be in place first, because the flags are sized from them.
void MarkTall(TStBarSymbol& symbol, std::initializer_list<std::pair<int, int>> ranges)
{
    symbol.tall.assign(size_t(symbol.elements.size()), false);
    for (const auto& [from, to] : ranges)
        for (int i = from; i <= to && i < int(symbol.tall.size()); ++i)
            symbol.tall[size_t(i)] = true;
}

// Adds one character and the narrow space that parts it from the next, needed because these
// patterns both begin and end with a bar.
void AppendNarrowWideWithGap(QByteArray& out, const char* pattern)
{
    BarcodeAppendNarrowWide(out, pattern);
    out += '0';
}

// strchr also finds the terminating zero, so a zero byte is ruled out separately; otherwise it
// would get the value 11, one past the patterns.
int Code11Value(char c)
{
    const char* at = std::strchr(kCode11Chars, c);
    return c != 0 && at != nullptr ? int(at - kCode11Chars) : -1;
}

// Weights run from 1 at the rightmost value up to maxWeight, then start again at 1. For 123-45 the
// products are 5 + 8 + 30 + 12 + 10 + 6 = 71, and 71 % 11 gives the check value 5. A result of 10
// is the dash.
int Code11Check(const std::vector<int>& values, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 11;
}

} // namespace

const TTypeInfo& TypeInfoTStBarCodeType()
{
    static const auto info = TTypeInfo::Enumeration(
        QStringLiteral("TStBarCodeType"), {"bcUPC_A", "bcUPC_E", "bcEAN_8", "bcEAN_13", "bcInterleaved2of5",
                                           "bcCodabar", "bcCode11", "bcCode39", "bcCode93", "bcCode128"});
    return info;
}

const TTypeInfo& TypeInfoTStCode128CodeSubset()
{
    static const auto info =
        TTypeInfo::Enumeration(QStringLiteral("TStCode128CodeSubset"), {"csCodeA", "csCodeB", "csCodeC"});
    return info;
}

// Properties are bound to the public setters, so a value written through this table gets the same
// checks, clamping and repaint as a direct call.
const TClassInfo& TStBarCode::StaticClassInfo()
{
    using P = TPropBuilder<TStBarCode>;
    using T = TStBarCode;
    static const TClassInfo info = TClassInfo::Component<TStBarCode>(
        QStringLiteral("TStBarCode"), TImage::StaticClassInfo(),
        {
            P::String("Code", &T::Code, &T::SetCode),
            P::Enum("BarCodeType", TypeInfoTStBarCodeType(), &T::BarCodeType, &T::SetBarCodeType),
            P::Bool("AddCheckChar", &T::AddCheckChar, &T::SetAddCheckChar).Default(true),
            P::Ordinal("BarColor", TypeInfoTColor(), &T::BarColor, &T::SetBarColor),
            P::Float("BarToSpaceRatio", &T::BarToSpaceRatio, &T::SetBarToSpaceRatio),
            P::Integer("BarNarrowToWideRatio", &T::BarNarrowToWideRatio, &T::SetBarNarrowToWideRatio).Default(2),
            P::Float("BarWidth", &T::BarWidth, &T::SetBarWidth),
            P::Bool("BearerBars", &T::BearerBars, &T::SetBearerBars),
            P::Enum("Code128Subset", TypeInfoTStCode128CodeSubset(), &T::Code128Subset, &T::SetCode128Subset),
            P::Bool("ExtendedSyntax", &T::ExtendedSyntax, &T::SetExtendedSyntax),
            P::Bool("ShowCode", &T::ShowCode, &T::SetShowCode).Default(true),
            P::Bool("ShowGuardChars", &T::ShowGuardChars, &T::SetShowGuardChars),
            P::String("SupplementalCode", &T::SupplementalCode, &T::SetSupplementalCode),
            P::Bool("TallGuardBars", &T::TallGuardBars, &T::SetTallGuardBars),
        });
    return info;
}

TStBarCode::TStBarCode(TComponent* owner) : TImage(owner)
{
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(8);
}

TStBarCode::~TStBarCode() = default;

// Encode reads the member, so the new value has to be stored before it can be tested. If encoding
// fails, the previous code is put back and the error goes on to the caller. An empty code is
// accepted.
void TStBarCode::SetCode(const QString& value)
{
    const QString previous = code_;
    code_ = value;
    try {
        Encode();
    } catch (...) {
        code_ = previous;
        throw;
    }
    Changed();
}

// A value at or past the count becomes Code 128. The present code is not tested against the new
// type: if it does not fit, nothing is raised here and no symbol is drawn.
void TStBarCode::SetBarCodeType(TStBarCodeType value)
{
    type_ = int(value) < StBarCodeTypeCount ? value : bcCode128;
    Changed();
}

void TStBarCode::SetAddCheckChar(bool value)
{
    addCheckChar_ = value;
    Changed();
}

void TStBarCode::SetBarColor(TColor value)
{
    barColor_ = value;
    Changed();
}

void TStBarCode::SetBarToSpaceRatio(double value)
{
    // A ratio outside 0.5..4 cannot be drawn readably; NaN stays 1.
    barToSpaceRatio_ = value == value ? std::clamp(value, 0.5, 4.0) : 1;
    Changed();
}

void TStBarCode::SetBarNarrowToWideRatio(int value)
{
    // The width of a wide element in narrow ones, used only for two-width symbols; 5 becomes 3 and
    // 0 becomes 2.
    narrowToWide_ = std::clamp(value, 2, 3);
    Changed();
}

void TStBarCode::SetBarWidth(double value)
{
    barWidth_ = value;
    Changed();
}

void TStBarCode::SetBearerBars(bool value)
{
    bearerBars_ = value;
    Changed();
}

void TStBarCode::SetCode128Subset(TStCode128CodeSubset value)
{
    subset_ = int(value) <= csCodeC ? value : csCodeB;
    Changed();
}

void TStBarCode::SetExtendedSyntax(bool value)
{
    extendedSyntax_ = value;
    Changed();
}

void TStBarCode::SetShowCode(bool value)
{
    showCode_ = value;
    Changed();
}

void TStBarCode::SetShowGuardChars(bool value)
{
    showGuardChars_ = value;
    Changed();
}

// An empty value removes the add-on. The test comes before the assignment, so a refused value
// leaves the old one in place. It is kept for every type, but Encode adds it only to UPC and EAN
// symbols.
void TStBarCode::SetSupplementalCode(const QString& value)
{
    const QByteArray digits = value.toLatin1();
    if (!value.isEmpty() && (!AllDigits(digits) || (digits.size() != 2 && digits.size() != 5) || value.size() != digits.size()))
        throw EStBarCodeError(Format(QStringLiteral("附加码“%s”须为 2 或 5 位数字"), {value}));
    supplementalCode_ = value;
    Changed();
}

void TStBarCode::SetTallGuardBars(bool value)
{
    tallGuardBars_ = value;
    Changed();
}

// Builds the symbol from the settings without changing them. On return tall has one flag per
// element, which PaintToCanvas relies on when it indexes both with the same position.
TStBarSymbol TStBarCode::Encode() const
{
    TStBarSymbol s;
    if (code_.isEmpty())
        return s;
    // Every kind here is ASCII: anything else is refused before encoding.
    for (QChar c : code_)
        if (c.unicode() > 127)
            Refuse(type_, code_);
    // After the check above this loses nothing, and the bytes stay within 0 to 127 for the
    // full-ASCII tables indexed below.
    const QByteArray bytes = code_.toLatin1();
    bool eanUpc = false;
    switch (type_) {
    case bcUPC_A: {
        const QByteArray digits = Completed(type_, code_, bytes, 12);
        s.elements = BarcodeUpcABars(digits);
        // The 59 elements are a guard of 3, six digits of 4, a centre guard of 5, six digits of 4
        // and a guard of 3, which puts the guards at 0, 27 and 56. EAN-13 has the same layout.
        MarkTall(s, {{0, 2}, {27, 31}, {56, 58}});
        s.text = QString::fromLatin1(digits);
        eanUpc = true;
        break;
    }
    case bcUPC_E: {
        // Six digits of number system 0, or the number system first, and
        // the check digit last when given.
        QByteArray digits = bytes;
        if (!AllDigits(digits) || digits.size() < 6 || digits.size() > 8)
            Refuse(type_, code_);
        // From here the first digit is the number system, so 123456 becomes 0123456. Seven digits
        // are thus read as number system plus six, not as six plus a check digit.
        if (digits.size() == 6)
            digits.prepend('0');
        if (digits.at(0) != '0' && digits.at(0) != '1')
            Refuse(type_, code_);
        const bool system1 = digits.at(0) == '1';
        const QByteArray six = digits.mid(1, 6);
        // The check digit is that of the UPC-A number the short form stands for. 123456 in system
        // 0 expands to 01234500006, whose check digit is 5, so the text becomes 01234565.
        const QByteArray checked = BarcodeModulo10(BarcodeUpcEExpanded(six, system1));
        const char check = checked.back();
        if (digits.size() == 8 && digits.at(7) != check)
            Refuse(type_, code_);
        s.elements = BarcodeUpcEBars(six, check, system1);
        MarkTall(s, {{0, 2}, {27, 32}});
        s.text = QString::fromLatin1(digits.left(7) + check);
        eanUpc = true;
        break;
    }
    case bcEAN_8: {
        const QByteArray digits = Completed(type_, code_, bytes, 8);
        s.elements = BarcodeEan8Bars(digits);
        // Four digits a side take 16 elements, so the centre guard starts at 3 + 16 = 19 and the
        // right guard at 24 + 16 = 40.
        MarkTall(s, {{0, 2}, {19, 23}, {40, 42}});
        s.text = QString::fromLatin1(digits);
        eanUpc = true;
        break;
    }
    case bcEAN_13: {
        const QByteArray digits = Completed(type_, code_, bytes, 13);
        s.elements = BarcodeEan13Bars(digits);
        MarkTall(s, {{0, 2}, {27, 31}, {56, 58}});
        s.text = QString::fromLatin1(digits);
        eanUpc = true;
        break;
    }
    case bcInterleaved2of5: {
        if (!AllDigits(bytes))
            Refuse(type_, code_);
        // Digits are encoded in pairs, so an odd count is padded, after the check digit is added:
        // 1234 becomes 12348, then 012348. The zero in front leaves the check digit valid, since
        // its weights count from the right.
        QByteArray digits = addCheckChar_ ? BarcodeModulo10(bytes) : bytes;
        if (digits.size() % 2 != 0)
            digits.prepend('0');
        s.twoWidth = true;
        BarcodeAppendNarrowWide(s.elements, "0000");
        for (int i = 0; i < digits.size(); i += 2) {
            // The first digit of a pair sets the five bars and the second the five spaces between
            // them. A '1' in a pattern turns '5' into '6' or '0' into '1', which PaintToCanvas
            // draws wide.
            const char* bars = BarcodeTwoOfFive[digits.at(i) - '0'];
            const char* spaces = BarcodeTwoOfFive[digits.at(i + 1) - '0'];
            for (int k = 0; k < 5; ++k) {
                s.elements += char('5' + (bars[k] - '0'));
                s.elements += char('0' + (spaces[k] - '0'));
            }
        }
        BarcodeAppendNarrowWide(s.elements, "100");
        s.text = QString::fromLatin1(digits);
        break;
    }
    case bcCodabar: {
        // Start and stop A to D when the code brings none of its own.
        QByteArray text = bytes.toUpper();
        const auto isGuard = [](char c) { return c >= 'A' && c <= 'D'; };
        // The code's own guards count only when it has both: 1234 becomes A1234B, while A12
        // becomes AA12B and is refused below, because a guard letter may not stand inside.
        if (text.size() < 2 || !isGuard(text.front()) || !isGuard(text.back()))
            text = 'A' + text + 'B';
        s.twoWidth = true;
        for (int i = 0; i < text.size(); ++i) {
            const char* at = std::strchr(BarcodeCodabarChars, text.at(i));
            const bool inner = i > 0 && i + 1 < text.size();
            if (text.at(i) == 0 || at == nullptr || (inner && isGuard(text.at(i))))
                Refuse(type_, code_);
            AppendNarrowWideWithGap(s.elements, BarcodeCodabarPatterns[at - BarcodeCodabarChars]);
        }
        // Drops the gap after the stop character, so that the symbol ends on a bar.
        s.elements.chop(1);
        s.text = QString::fromLatin1(showGuardChars_ ? text : text.mid(1, text.size() - 2));
        break;
    }
    case bcCode11: {
        std::vector<int> values;
        for (char c : bytes) {
            const int v = Code11Value(c);
            if (v < 0)
                Refuse(type_, code_);
            values.push_back(v);
        }
        QByteArray text = bytes;
        if (addCheckChar_) {
            // The count is taken before the first check character is added. The second is computed
            // over the data with the first included.
            const bool twoChecks = values.size() >= 10;
            values.push_back(Code11Check(values, 10));
            text += kCode11Chars[values.back()];
            if (twoChecks) {
                values.push_back(Code11Check(values, 9));
                text += kCode11Chars[values.back()];
            }
        }
        s.twoWidth = true;
        AppendNarrowWideWithGap(s.elements, kCode11StartStop);
        for (int v : values)
            AppendNarrowWideWithGap(s.elements, kCode11Patterns[v]);
        BarcodeAppendNarrowWide(s.elements, kCode11StartStop);
        s.text = QString::fromLatin1(text);
        break;
    }
    case bcCode39: {
        QByteArray data;
        for (char c : bytes) {
            // Full ASCII spells a character outside the basic set as a pair, so a becomes +A. The
            // check sum runs over the expanded data, while the text line shows the code as given.
            if (extendedSyntax_)
                data += BarcodeFullAscii[quint8(c)];
            else
                data += c;
        }
        std::vector<int> values;
        for (char c : data) {
            const char* at = c != 0 ? std::strchr(BarcodeCode39Chars, c) : nullptr;
            if (at == nullptr)
                Refuse(type_, code_);
            values.push_back(int(at - BarcodeCode39Chars));
        }
        QByteArray text = bytes;
        if (addCheckChar_) {
            int sum = 0;
            for (int v : values)
                sum += v;
            // For AB12 the sum is 10 + 11 + 1 + 2 = 24, the value of the check character O.
            values.push_back(sum % 43);
            text += BarcodeCode39Chars[values.back()];
        }
        s.twoWidth = true;
        AppendNarrowWideWithGap(s.elements, BarcodeCode39Patterns[BarcodeCode39Star]);
        for (int v : values)
            AppendNarrowWideWithGap(s.elements, BarcodeCode39Patterns[v]);
        BarcodeAppendNarrowWide(s.elements, BarcodeCode39Patterns[BarcodeCode39Star]);
        s.text = QString::fromLatin1(showGuardChars_ ? '*' + text + '*' : text);
        break;
    }
    case bcCode93: {
        QByteArray data;
        for (char c : bytes)
            data += extendedSyntax_ ? BarcodeCode93FullAscii(quint8(c)) : QByteArray(1, c);
        std::vector<int> values;
        for (char c : data) {
            // The four shift characters are reached only through the full-ASCII pairs.
            const char* at = c != 0 ? std::strchr(BarcodeCode93Chars, c) : nullptr;
            if (at == nullptr || (!extendedSyntax_ && at - BarcodeCode93Chars >= 43))
                Refuse(type_, code_);
            values.push_back(int(at - BarcodeCode93Chars));
        }
        int c = 0, k = 0;
        // Both check characters are added whatever addCheckChar_ says, and neither appears in the
        // text.
        BarcodeCode93Checks(values.data(), int(values.size()), c, k);
        values.push_back(c);
        values.push_back(k);
        BarcodeAppendWidths(s.elements, BarcodeCode93Start);
        for (int v : values)
            BarcodeAppendWidths(s.elements, BarcodeCode93Widths[v]);
        BarcodeAppendWidths(s.elements, BarcodeCode93Stop);
        s.text = code_;
        break;
    }
    case bcCode128: {
        std::vector<int> values;
        int start = BarcodeCode128StartB;
        if (subset_ == csCodeC) {
            if (!AllDigits(bytes) || bytes.size() % 2 != 0)
                Refuse(type_, code_);
            start = BarcodeCode128StartC;
            // Two digits make one value, so 1234 becomes 12 and 34; an odd count was refused above
            // rather than padded.
            for (int i = 0; i < bytes.size(); i += 2)
                values.push_back((bytes.at(i) - '0') * 10 + bytes.at(i + 1) - '0');
        } else {
            const char set = subset_ == csCodeA ? 'A' : 'B';
            start = subset_ == csCodeA ? BarcodeCode128StartA : BarcodeCode128StartB;
            for (char ch : bytes) {
                const int v = BarcodeCode128Value(quint8(ch), set);
                if (v < 0)
                    Refuse(type_, code_);
                values.push_back(v);
            }
        }
        // The start value counts once and each data value is weighted by its position from 1. For
        // 1234 in subset C that is 105 + 12 + 68 = 185, and 185 % 103 = 82 picks the check
        // character.
        int sum = start;
        for (size_t i = 0; i < values.size(); ++i)
            sum += int(i + 1) * values[i];
        BarcodeAppendWidths(s.elements, BarcodeCode128Widths[start]);
        for (int v : values)
            BarcodeAppendWidths(s.elements, BarcodeCode128Widths[v]);
        BarcodeAppendWidths(s.elements, BarcodeCode128Widths[sum % 103]);
        BarcodeAppendWidths(s.elements, BarcodeCode128Stop);
        s.text = code_;
        break;
    }
    }
    if (s.tall.size() != size_t(s.elements.size()))
        s.tall.assign(size_t(s.elements.size()), false);
    if (eanUpc && !supplementalCode_.isEmpty()) {
        const QByteArray extra = supplementalCode_.toLatin1();
        // Nine modules of space part the add-on from the main symbol.
        s.elements += "30303";
        s.elements += extra.size() == 2 ? BarcodeAddOn2Bars(extra) : BarcodeAddOn5Bars(extra, BarcodeAddOnCheck(extra));
        // Keeps tall as long as elements; the add-on's bars end level with the ordinary ones.
        s.tall.resize(size_t(s.elements.size()), false);
        s.text += u' ' + supplementalCode_;
    }
    return s;
}

// Draws the symbol centred in r, and nothing for an empty or refused code or an empty rectangle.
// The canvas keeps the changed brush, and the changed font when text is shown.
void TStBarCode::PaintToCanvas(TCanvas& canvas, const TRect& r) const
{
    TStBarSymbol s;
    try {
        s = Encode();
    } catch (const EStBarCodeError&) {
        return;
    }
    if (s.elements.isEmpty() || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // Width of one element in narrow units. A '6' counts narrowToWide_ units in a two-width symbol
    // and 2 elsewhere. The ratio then stretches bars but not spaces.
    const auto width = [&](char e) {
        const bool bar = e >= '5';
        const int modules = e - (bar ? '5' : '0') + 1;
        const double units = s.twoWidth && modules == 2 ? narrowToWide_ : modules;
        return bar ? units * barToSpaceRatio_ : units;
    };
    double total = 0;
    for (char e : s.elements)
        total += width(e);
    // Whole device pixels per module when the rectangle has room for one.
    const double available = r.Right - r.Left;
    // With 95 units in 200 pixels the module is 2, the bars take 190 and 5 pixels stay free on
    // either side. In 80 pixels the module is 80 / 95 and the symbol fills the width.
    const double module = available >= total ? std::floor(available / total) : available / total;
    const double left = r.Left + (available - total * module) / 2;

    int textHeight = 0;
    if (showCode_ && !s.text.isEmpty()) {
        canvas.Font()->Assign(Font());
        textHeight = canvas.TextHeight(s.text);
    }
    const int barsBottom = std::max(r.Top + 1, r.Bottom - textHeight);
    // Tall bars run into the upper half of the text line: with a bottom of 100 and a text height
    // of 14, plain bars end at 86 and tall ones at 93.
    const int tallBottom = tallGuardBars_ ? std::max(barsBottom, r.Bottom - textHeight / 2) : barsBottom;
    const int bearer = bearerBars_ ? std::max(1, int(std::lround(2 * module))) : 0;
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(barColor_);
    double x = left;
    for (qsizetype i = 0; i < s.elements.size(); ++i) {
        const char e = s.elements.at(i);
        const double w = width(e);
        if (e >= '5') {
            const int bottom = s.tall[size_t(i)] ? tallBottom : barsBottom;
            // Both edges are rounded from the running position, so rounding errors do not add up
            // along the symbol. The bearer thickness is left out at top and bottom for the strips
            // drawn after the loop.
            canvas.FillRect({int(std::lround(x)), r.Top + bearer, int(std::lround(x + w * module)), bottom - bearer});
        }
        x += w * module;
    }
    // x now stands at the right end of the last element, so the strips span just the drawn symbol.
    if (bearer > 0) {
        const int x0 = int(std::lround(left)), x1 = int(std::lround(x));
        canvas.FillRect({x0, r.Top, x1, r.Top + bearer});
        canvas.FillRect({x0, barsBottom - bearer, x1, barsBottom});
    }
    if (textHeight > 0) {
        // A clear brush keeps the text background from covering tall bars that reach into the
        // line.
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        const int tw = canvas.TextWidth(s.text);
        canvas.TextOut(r.Left + (r.Right - r.Left - tw) / 2, barsBottom, s.text);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    }
}

void TStBarCode::SetBounds(int left, int top, int width, int height)
{
    // This comes first because Changed reads the new width and height.
    TImage::SetBounds(left, top, width, height);
    Changed();
}

// On a form the component shows its symbol; elsewhere nothing is rendered
// until a caller paints it.
void TStBarCode::Changed()
{
    // On this return a picture set earlier stays in place.
    if (Parent() == nullptr || Width() <= 0 || Height() <= 0)
        return;
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(Width(), Height());
    TCanvas& canvas = *picture->Canvas();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect({0, 0, Width(), Height()});
    // Two pixels stay free on each side; at a width or height of 4 or less the rectangle is empty
    // and only the background shows.
    PaintToCanvas(canvas, {2, 2, Width() - 2, Height() - 2});
    Picture()->SetGraphic(std::move(picture));
    PictureChanged();
}

} // namespace platform
