/*
 * Turns a text into a linear barcode and paints it on a canvas at an angle. Encoding gives a
 * string with one character per bar or space, which measuring and painting both read through
 * ElementWidth, so the measured size and the drawn symbol agree. MakeData is the way in for both:
 * it works out the module widths first, restores the text as it was set, checks it, then calls the
 * encoder for the kind. Encoders may rewrite text_ with padding and check digits, and that is the
 * text shown beside the bars. Data the kind cannot hold raises an exception rather than giving a
 * partial symbol.
 */
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include "platform/graphics/barcode_symbologies.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/typeinfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace zivurozuzidev {

using platform::TPoint;
using T = TBarcodeType;

namespace {

// Halves to the even neighbour; far values are kept in range first.
int Nearest(double value)
{
    // Only NaN differs from itself. It has to go first because clamp would let it through and
    // converting it to int is undefined.
    if (!(value == value))
        return 0;
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The bound of 1e9 fits an int,
    // so the conversion cannot overflow.
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// Being noreturn, the Fail helpers let a caller test, fail and carry on without a return value for
// the failed branch.
[[noreturn]] void Fail(const QString& message)
{
    throw platform::Exception(message);
}

[[noreturn]] void CannotCarry(const QByteArray& characters)
{
    Fail(QStringLiteral("条码数据中有该码制不能表示的字符：%1").arg(platform::AnsiToUnicode(characters)));
}

[[noreturn]] void WrongCheckDigit(const QByteArray& digits)
{
    Fail(QStringLiteral("校验位不正确：%1").arg(QString::fromLatin1(digits)));
}

[[noreturn]] void WrongLength(const char* kind)
{
    Fail(QStringLiteral("Invalid Text len (%1)").arg(QLatin1String(kind)));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Never shortens: a text longer than n comes back unchanged, so the encoders test the length after
// padding to catch it.
QByteArray ZeroPad(const QByteArray& text, int n)
{
    return text.size() < n ? QByteArray(n - text.size(), '0') + text : text;
}

// Blanks and control characters off both ends.
QByteArray Trimmed(const QByteArray& text)
{
    qsizetype start = 0, end = text.size();
    // The cast matters where char is signed: a byte of 128 or more would be negative there and
    // count as a blank.
    while (start < end && quint8(text.at(start)) <= ' ')
        ++start;
    while (end > start && quint8(text.at(end - 1)) <= ' ')
        --end;
    return text.mid(start, end - start);
}

// The kinds whose standard gives element widths of one to four modules.
bool IsWidthTable(TBarcodeType type)
{
    // Both ranges follow the order of the enumerators. A kind inserted between their ends gets
    // fixed widths of one to four modules, and the ratio no longer affects it.
    return (type >= T::bcCode128A && type <= T::bcCode93Extended)
        || (type >= T::bcCodeEAN8 && type <= T::bcCodeEAN128C);
}

struct TTypeRow {
    const char* name;
    bool numeric;
};

// Indexed by the enumerator's value, so the rows must keep the enumeration's order. The numeric
// flag is more than a description: it makes MakeData refuse non-digits, and the encoders of those
// kinds index their tables with c - '0' without looking again.
const TTypeRow kTypes[BarcodeTypeCount] = {
    {"2_5_interleaved", true}, {"2_5_industrial", true}, {"2_5_matrix", true}, {"Code39", false},
    {"Code39 Extended", false}, {"Code128A", false},     {"Code128B", false},  {"Code128C", true},
    {"Code93", false},          {"Code93 Extended", false}, {"MSI", true},     {"PostNet", true},
    {"Codebar", false},         {"EAN8", true},          {"EAN13", true},      {"UPC_A", true},
    {"UPC_E0", true},           {"UPC_E1", true},        {"UPC Supp2", true},  {"UPC Supp5", true},
    {"EAN128A", false},         {"EAN128B", false},      {"EAN128C", true},
};

// The digits must end in their modulo 10 check digit.
void CheckGivenDigit(const QByteArray& digits)
{
    // Computes the digit afresh from all but the last and compares the whole: 5901234123457 passes
    // because 590123412345 gives 7, while 5901234123450 is refused.
    if (platform::BarcodeModulo10(digits.left(digits.size() - 1)) != digits)
        WrongCheckDigit(digits);
}

} // namespace

const platform::TTypeInfo& TypeInfoTBarcodeType()
{
    // The names stand in the order of the enumerators, as the rows of kTypes do; a new kind needs
    // its place in both.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TBarcodeType"),
        {"bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCode39", "bcCode39Extended",
         "bcCode128A", "bcCode128B", "bcCode128C", "bcCode93", "bcCode93Extended", "bcCodeMSI", "bcCodePostNet",
         "bcCodeCodabar", "bcCodeEAN8", "bcCodeEAN13", "bcCodeUPC_A", "bcCodeUPC_E0", "bcCodeUPC_E1",
         "bcCodeUPC_Supp2", "bcCodeUPC_Supp5", "bcCodeEAN128A", "bcCodeEAN128B", "bcCodeEAN128C"});
    return info;
}

const platform::TTypeInfo& TypeInfoTCheckSumMethod()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TCheckSumMethod"), {"csmNone", "csmModulo10"});
    return info;
}

QString RMBarcodeTypeName(TBarcodeType type)
{
    const int index = int(type);
    // A value past the last kind gives an empty name here and false in RMBarcodeIsNumeric, instead
    // of reading beyond the table.
    return index < BarcodeTypeCount ? QString::fromLatin1(kTypes[index].name) : QString();
}

bool RMBarcodeIsNumeric(TBarcodeType type)
{
    const int index = int(type);
    return index < BarcodeTypeCount && kTypes[index].numeric;
}

bool RMBarcodeIsEanUpc(TBarcodeType type)
{
    // The range stops at UPC-E1, so the two add-on kinds and the EAN-128 kinds, which come later
    // in the enumeration, answer false.
    return type >= T::bcCodeEAN8 && type <= T::bcCodeUPC_E1;
}

// --- TAsBarcode ---------------------------------------------------------------------------

const platform::TClassInfo& TAsBarcode::StaticClassInfo()
{
    using P = platform::TPropBuilder<TAsBarcode>;
    using B = TAsBarcode;
    // Built on first use and shared by all instances. The entries go through the ordinary setters,
    // so a module width set by property name is clamped just as it is in code.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TAsBarcode>(
        QStringLiteral("TAsBarcode"), platform::TComponent::StaticClassInfo(),
        {
            P::Integer("Height", &B::Height, &B::SetHeight),
            P::Integer("Top", &B::Top, &B::SetTop),
            P::Integer("Left", &B::Left, &B::SetLeft),
            P::Integer("Modul", &B::Modul, &B::SetModul),
            P::Float("Ratio", &B::Ratio, &B::SetRatio),
            P::Enum("Typ", TypeInfoTBarcodeType(), &B::Typ, &B::SetTyp),
            P::Bool("Checksum", &B::Checksum, &B::SetChecksum),
            P::Enum("CheckSumMethod", TypeInfoTCheckSumMethod(), &B::CheckSumMethod, &B::SetCheckSumMethod),
            P::Float("Angle", &B::Angle, &B::SetAngle),
            P::Ordinal("Color", platform::TypeInfoTColor(), &B::Color, &B::SetColor),
            P::Ordinal("ColorBar", platform::TypeInfoTColor(), &B::ColorBar, &B::SetColorBar),
        });
    return info;
}

TAsBarcode::TAsBarcode(platform::TComponent* owner)
    : platform::TComponent(owner)
    , font_(std::make_unique<platform::TFont>())
{
}

TAsBarcode::~TAsBarcode() = default;

void TAsBarcode::Assign(const platform::TPersistent* source)
{
    // Null or an object of another class leaves the cast empty and goes to the base class.
    const auto* other = dynamic_cast<const TAsBarcode*>(source);
    if (other == nullptr) {
        platform::TComponent::Assign(source);
        return;
    }
    // The fields are copied directly, so no OnChange is raised along the way. Text and source go
    // together because encoding starts from the source; modules_ needs no copy, as each MakeData
    // computes it.
    height_ = other->height_;
    text_ = other->text_;
    source_ = other->source_;
    top_ = other->top_;
    left_ = other->left_;
    modul_ = other->modul_;
    ratio_ = other->ratio_;
    typ_ = other->typ_;
    checksum_ = other->checksum_;
    showText_ = other->showText_;
    showTextPosition_ = other->showTextPosition_;
    angle_ = other->angle_;
    color_ = other->color_;
    colorBar_ = other->colorBar_;
    checkSumMethod_ = other->checkSumMethod_;
    // The handler is copied too: afterwards both objects notify the same one, each passing itself.
    OnChange = other->OnChange;
}

void TAsBarcode::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TAsBarcode::SetHeight(int value)
{
    if (height_ != value) {
        height_ = value;
        Changed();
    }
}

void TAsBarcode::SetTop(int value)
{
    if (top_ != value) {
        top_ = value;
        Changed();
    }
}

void TAsBarcode::SetLeft(int value)
{
    if (left_ != value) {
        left_ = value;
        Changed();
    }
}

void TAsBarcode::SetModul(int value)
{
    // At least 1, so that a narrow element never vanishes. Unlike most setters this one notifies
    // even when the value stays the same.
    modul_ = std::clamp(value, 1, 50);
    Changed();
}

void TAsBarcode::SetRatio(double value)
{
    if (ratio_ != value) {
        ratio_ = value;
        Changed();
    }
}

void TAsBarcode::SetText(const QByteArray& value)
{
    // Set outside the comparison because text_ may already carry padding or a check digit from the
    // last encoding. The source must follow the caller's value even when that happens to equal the
    // encoded text.
    source_ = value;
    if (text_ != value) {
        text_ = value;
        Changed();
    }
}

void TAsBarcode::SetTyp(TBarcodeType value)
{
    if (typ_ != value) {
        typ_ = value;
        Changed();
    }
}

void TAsBarcode::SetChecksum(bool value)
{
    if (checksum_ != value) {
        checksum_ = value;
        Changed();
    }
}

void TAsBarcode::SetAngle(double value)
{
    if (angle_ != value) {
        angle_ = value;
        Changed();
    }
}

void TAsBarcode::SetShowText(TBarcodeOption value)
{
    if (showText_ != value) {
        showText_ = value;
        Changed();
    }
}

void TAsBarcode::SetShowTextFont(const platform::TFont* value)
{
    font_->Assign(value);
    Changed();
}

void TAsBarcode::SetShowTextPosition(TShowTextPosition value)
{
    if (showTextPosition_ != value) {
        showTextPosition_ = value;
        Changed();
    }
}

// Must run before an element is measured, since ElementWidth only looks up what is stored here.
// The clamped ratio goes through SetRatio, so measuring or drawing can raise OnChange; the second
// time the ratio is already in range and nothing is raised.
void TAsBarcode::ComputeModuleWidths()
{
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
    case T::bcCodeUPC_Supp5: SetRatio(std::clamp(ratio_, 2.0, 3.0)); break;
    case T::bcCode_2_5_matrix: SetRatio(std::clamp(ratio_, 2.25, 3.0)); break;
    default: break;
    }
    // The kinds whose standard gives widths of one to four modules are drawn
    // true to scale whatever the ratio, or scanners would not read them; the
    // ratio widens the two-width kinds.
    if (IsWidthTable(typ_)) {
        modules_ = {modul_, 2 * modul_, 3 * modul_, 4 * modul_};
    } else {
        // With a module of 2 and a ratio of 2.5 the wide element is 5, and the two wider ones are
        // 5 * 3 / 2 = 7, rounded down, and 10.
        const int wide = Nearest(modul_ * ratio_);
        modules_ = {modul_, wide, wide * 3 / 2, wide * 2};
    }
}

// The code the encoders write: '0' to '3' are spaces, '5' to '8' full bars and 'A' to 'D' short
// bars, reported as kinds 0, 1 and 2. The place within the group picks the width, so '7' is a bar
// of modules_[2]. Other characters raise an exception. The widths are those of the last
// ComputeModuleWidths.
int TAsBarcode::ElementWidth(char element, int* kind) const
{
    int k = 0, index = 0;
    if (element >= '0' && element <= '3')
        index = element - '0';
    else if (element >= '5' && element <= '8')
        k = 1, index = element - '5';
    else if (element >= 'A' && element <= 'D')
        k = 2, index = element - 'A';
    else
        Fail(QStringLiteral("TAsBarcode: internal Error"));
    if (kind != nullptr)
        *kind = k;
    return modules_[size_t(index)];
}

int TAsBarcode::WidthOf(const QByteArray& data) const
{
    qint64 width = 0;
    for (char element : data)
        width += ElementWidth(element);
    // Summed in 64 bits and capped at 2^30, so a long text with wide modules cannot overflow the
    // int.
    return int(std::min<qint64>(width, 1 << 30));
}

// Encodes the whole text each time, so it raises for data the kind cannot hold and leaves the
// padded text in text_.
int TAsBarcode::Width()
{
    return WidthOf(MakeData());
}

// Only whole modules are possible, so the result is usually narrower than asked: a symbol 200 wide
// with a module of 2, set to 350, gets 2 * 350 / 200 = 3. SetModul then keeps it within 1 to 50.
void TAsBarcode::SetWidth(int value)
{
    const int width = Width();
    if (width > 0)
        SetModul(int(qint64(modul_) * value / width));
}

int TAsBarcode::CanvasWidth()
{
    const double a = angle_ * std::numbers::pi / 180;
    // The width of the box around the turned symbol. The added half makes a fraction count as a
    // full unit: 200 by 50 at 30 degrees is 173.2 + 25 = 198.2, which gives 199.
    return Nearest(std::abs(std::cos(a)) * Width() + std::abs(std::sin(a)) * height_ + 0.5);
}

int TAsBarcode::CanvasHeight()
{
    const double a = angle_ * std::numbers::pi / 180;
    return Nearest(std::abs(std::sin(a)) * Width() + std::abs(std::cos(a)) * height_ + 0.5);
}

QByteArray TAsBarcode::ApplyCheckSumMethod(const QByteArray& digits) const
{
    // With csmNone the digits come back without a check digit, one short of what the EAN and UPC
    // encoders need; their length tests then refuse the text.
    return checkSumMethod_ == TCheckSumMethod::csmModulo10 ? platform::BarcodeModulo10(digits) : digits;
}

QByteArray TAsBarcode::MakeData()
{
    ComputeModuleWidths();
    if (int(typ_) >= BarcodeTypeCount)
        Fail(QStringLiteral("TAsBarcode: wrong BarcodeType"));
    // Every encoding starts from the text as it was set, so padding and check
    // digits are added once however often the symbol is measured and drawn.
    text_ = source_;
    // Tested before trimming and expansion, so the limit applies to the text as set, blanks
    // included.
    if (text_.size() > platform::MaxLinearBarcodeChars)
        Fail(QStringLiteral("条码数据有 %1 个字符，超过了条码最多 %2 个字符")
                 .arg(text_.size())
                 .arg(platform::MaxLinearBarcodeChars));
    if (RMBarcodeIsNumeric(typ_)) {
        text_ = Trimmed(text_);
        // The trimmed text becomes the source, so blanks around a number are dropped for good once
        // it has been encoded.
        source_ = text_;
        for (char c : text_)
            if (!IsDigit(c))
                Fail(QStringLiteral("Barcode must be numeric"));
    }
    switch (typ_) {
    case T::bcCode_2_5_interleaved: return Code_2_5_interleaved();
    case T::bcCode_2_5_industrial: return Code_2_5_industrial();
    case T::bcCode_2_5_matrix: return Code_2_5_matrix();
    case T::bcCode39: return Code39(text_);
    case T::bcCode39Extended:
    case T::bcCode93Extended: {
        QByteArray expanded;
        for (qsizetype i = 0; i < text_.size(); ++i) {
            const char c = text_.at(i);
            // Named whole: a lead byte and the byte after it are one character.
            if (quint8(c) >= 128)
                CannotCarry(text_.mid(i, quint8(c) > 0x80 ? 2 : 1));
            // One character may become two: in Code 39 a small "a" is written as "+A". The encoder
            // gets the expanded text, so its check characters cover the pairs, while text_ keeps
            // what the reader should see.
            expanded += typ_ == T::bcCode39Extended ? QByteArray(platform::BarcodeFullAscii[quint8(c)])
                                                    : platform::BarcodeCode93FullAscii(quint8(c));
        }
        return typ_ == T::bcCode39Extended ? Code39(expanded) : Code93(expanded);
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
    default: return Code128();
    }
}

QByteArray TAsBarcode::Code_2_5_interleaved()
{
    // Digits go in pairs: an odd count is led by a "0" rather than losing
    // its last digit.
    if (text_.size() % 2 == 1)
        text_.prepend('0');
    QByteArray out = "5050";
    // The first digit of a pair sets the five bars and the second the five spaces between them.
    // Weights 10001 and 01001 give 6051505061: wide bars first and last, wide spaces second and
    // last.
    for (qsizetype i = 0; i + 1 < text_.size(); i += 2) {
        const char* first = platform::BarcodeTwoOfFive[text_.at(i) - '0'];
        const char* second = platform::BarcodeTwoOfFive[text_.at(i + 1) - '0'];
        for (int k = 0; k < 5; ++k) {
            out += first[k] == '1' ? '6' : '5';
            out += second[k] == '1' ? '1' : '0';
        }
    }
    return out + "605";
}

QByteArray TAsBarcode::Code_2_5_industrial() const
{
    // Only the bars carry data here; each is followed by a narrow space. That makes the symbol
    // longer than the interleaved one for the same digits.
    QByteArray out = "606050";
    for (char c : text_)
        for (const char* p = platform::BarcodeTwoOfFive[c - '0']; *p != 0; ++p)
            out += *p == '1' ? "60" : "50";
    return out + "605060";
}

QByteArray TAsBarcode::Code_2_5_matrix() const
{
    QByteArray out = "705050";
    for (char c : text_) {
        const char* weights = platform::BarcodeTwoOfFive[c - '0'];
        // Weights fall in turn on bar, space, bar, space and bar, so 10001 becomes 60506. The
        // digit ends on a bar, and the narrow space added after the loop keeps it apart from the
        // next.
        for (int k = 0; k < 5; ++k)
            out += k % 2 == 0 ? (weights[k] == '1' ? '6' : '5') : (weights[k] == '1' ? '1' : '0');
        out += '0';
    }
    return out + "70505";
}

QByteArray TAsBarcode::Code39(const QByteArray& text) const
{
    QByteArray out;
    platform::BarcodeAppendNarrowWide(out, platform::BarcodeCode39Patterns[platform::BarcodeCode39Star]);
    out += '0';
    int sum = 0;
    for (char c : text) {
        // "*" starts and stops the symbol; inside it a scanner would stop.
        const char* found = c != 0 ? std::strchr(platform::BarcodeCode39Chars, c) : nullptr;
        // The test for a zero byte is needed because strchr finds the terminator too, which would
        // give a value past the last character.
        if (found == nullptr)
            CannotCarry(QByteArray(1, c));
        const int value = int(found - platform::BarcodeCode39Chars);
        sum += value;
        platform::BarcodeAppendNarrowWide(out, platform::BarcodeCode39Patterns[value]);
        out += '0';
    }
    // The check character is the one whose value is the sum modulo 43: "AB" has values 10 and 11,
    // so the character of value 21 follows. It goes into the bars only; the shown text stays as it
    // was.
    if (checksum_) {
        platform::BarcodeAppendNarrowWide(out, platform::BarcodeCode39Patterns[sum % 43]);
        out += '0';
    }
    platform::BarcodeAppendNarrowWide(out, platform::BarcodeCode39Patterns[platform::BarcodeCode39Star]);
    return out;
}

QByteArray TAsBarcode::Code93(const QByteArray& text) const
{
    std::vector<int> values;
    values.reserve(size_t(text.size()));
    for (char c : text) {
        const char* found = c != 0 ? std::strchr(platform::BarcodeCode93Chars, c) : nullptr;
        if (found == nullptr)
            Fail(QStringLiteral("TAsBarcode:Code93 bad Data <%1>").arg(platform::AnsiToUnicode(text)));
        values.push_back(int(found - platform::BarcodeCode93Chars));
    }
    int c = 0, k = 0;
    // Both check characters are drawn whatever checksum_ says, as Code 93 requires them.
    platform::BarcodeCode93Checks(values.data(), int(values.size()), c, k);
    QByteArray widths = platform::BarcodeCode93Start;
    for (int v : values)
        widths += platform::BarcodeCode93Widths[v];
    widths += platform::BarcodeCode93Widths[c];
    widths += platform::BarcodeCode93Widths[k];
    widths += platform::BarcodeCode93Stop;
    QByteArray out;
    platform::BarcodeAppendWidths(out, widths.constData());
    return out;
}

QByteArray TAsBarcode::Code128()
{
    // The three EAN-128 kinds are the last of the enumeration, so one comparison finds them. They
    // differ from plain Code 128 by the FNC1 after the start character and by the optional check
    // digit.
    const bool ean = typ_ >= T::bcCodeEAN128A;
    const char set = (typ_ == T::bcCode128A || typ_ == T::bcCodeEAN128A)   ? 'A'
                   : (typ_ == T::bcCode128B || typ_ == T::bcCodeEAN128B) ? 'B'
                                                                          : 'C';
    // Must come before the padding. With 12345 in set C the check digit makes six digits, which
    // pair up; padding first would make six and then seven, and the pair loop would drop the last.
    if (ean && checksum_)
        text_ = ApplyCheckSumMethod(text_);
    if (set == 'C' && text_.size() % 2 == 1)
        text_.prepend('0');
    std::vector<int> values;
    values.push_back(set == 'A'   ? platform::BarcodeCode128StartA
                     : set == 'B' ? platform::BarcodeCode128StartB
                                  : platform::BarcodeCode128StartC);
    if (ean)
        values.push_back(platform::BarcodeCode128FNC1);
    if (set == 'C') {
        // Two digits make one symbol value from 0 to 99. Set C occurs only with numeric kinds, so
        // MakeData has already refused anything but digits.
        for (qsizetype i = 0; i + 1 < text_.size(); i += 2)
            values.push_back((text_.at(i) - '0') * 10 + text_.at(i + 1) - '0');
    } else {
        for (char c : text_) {
            const int value = platform::BarcodeCode128Value(quint8(c), set);
            // DEL has no symbol of its own in set B.
            if (value < 0 || quint8(c) == 127)
                CannotCarry(QByteArray(1, c));
            values.push_back(value);
        }
    }
    // The start value counts once and each later value by its position. In set C 1234 gives 105 +
    // 12 * 1 + 34 * 2 = 185, and 185 % 103 = 82 is the check symbol. In the EAN kinds FNC1 takes
    // position 1 and moves the data up by one.
    qint64 sum = values.front();
    for (size_t i = 1; i < values.size(); ++i)
        sum += qint64(values[i]) * qint64(i);
    QByteArray widths;
    for (int v : values)
        widths += platform::BarcodeCode128Widths[v];
    widths += platform::BarcodeCode128Widths[sum % 103];
    widths += platform::BarcodeCode128Stop;
    QByteArray out;
    platform::BarcodeAppendWidths(out, widths.constData());
    return out;
}

QByteArray TAsBarcode::CodeMSI() const
{
    QByteArray out = "60";
    // Four bits, highest first: a one is a wide bar and narrow space, a zero a narrow bar and wide
    // space. The digit 5, binary 0101, becomes 51605160.
    const auto digit = [&out](int d) {
        for (int bit = 3; bit >= 0; --bit)
            out += (d >> bit) & 1 ? "60" : "51";
    };
    for (char c : text_)
        digit(c - '0');
    // Added whatever checksum_ says and only to the bars, so it does not appear in the shown text.
    digit(platform::BarcodeMSICheck(text_));
    return out + "515";
}

QByteArray TAsBarcode::CodePostNet() const
{
    QByteArray out = "51";
    // The height carries the data: a one is a full bar and a zero a short one. All bars are narrow
    // and stand apart by the same wider space.
    for (char c : text_)
        for (const char* p = platform::BarcodePostNet[c - '0']; *p != 0; ++p)
            out += *p == '1' ? "51" : "A1";
    return out + "5";
}

QByteArray TAsBarcode::CodeCodabar() const
{
    QByteArray out;
    const auto character = [&out](char c) {
        const char* found = c != 0 ? std::strchr(platform::BarcodeCodabarChars, c) : nullptr;
        if (found == nullptr)
            CannotCarry(QByteArray(1, c));
        platform::BarcodeAppendNarrowWide(out, platform::BarcodeCodabarPatterns[found - platform::BarcodeCodabarChars]);
    };
    // The start and stop characters are fixed as A and B, so the text should hold only what stands
    // between them.
    character('A');
    out += '0';
    for (char c : text_) {
        character(c);
        out += '0';
    }
    character('B');
    return out;
}

QByteArray TAsBarcode::CodeEAN8()
{
    if (checksum_) {
        // Tested before the check digit is added: with csmNone eight digits would otherwise pass
        // the length test below with their last digit unverified.
        if (text_.size() > 7)
            WrongLength("EAN8");
        text_ = ApplyCheckSumMethod(ZeroPad(text_, 7));
    } else {
        text_ = ZeroPad(text_, 8);
    }
    if (text_.size() != 8)
        WrongLength("EAN8");
    if (!checksum_)
        CheckGivenDigit(text_);
    return platform::BarcodeEan8Bars(text_);
}

QByteArray TAsBarcode::CodeEAN13()
{
    // With checksum_ the caller gives up to 12 digits and the thirteenth is computed, otherwise up
    // to 13 ending in their check digit. Shorter numbers are led by zeros, so an empty text counts
    // as zeros throughout.
    text_ = checksum_ ? ApplyCheckSumMethod(ZeroPad(text_, 12)) : ZeroPad(text_, 13);
    if (text_.size() != 13)
        WrongLength("EAN13");
    if (!checksum_)
        CheckGivenDigit(text_);
    return platform::BarcodeEan13Bars(text_);
}

QByteArray TAsBarcode::CodeUPC_A()
{
    text_ = ZeroPad(text_, 12);
    // The twelfth digit is the check digit's place in both modes. With checksum_ it is replaced,
    // so 036000291459 is drawn as 036000291452; without it the same text is refused. Having no
    // method to compute the digit would leave eleven, hence the second condition.
    if (text_.size() != 12 || (checksum_ && checkSumMethod_ == TCheckSumMethod::csmNone))
        WrongLength("UPC_A");
    if (checksum_)
        text_ = ApplyCheckSumMethod(text_.left(11));
    else
        CheckGivenDigit(text_);
    return platform::BarcodeUpcABars(text_);
}

// Takes six digits and the check digit's place. For number system 0, 123456 stands for
// 01234500006, whose check digit is 5, so 1234565 is accepted and another last digit is refused,
// or replaced when checksum_ is set.
QByteArray TAsBarcode::CodeUPC_E(bool numberSystem1)
{
    text_ = ZeroPad(text_, 7);
    if (text_.size() != 7 || (checksum_ && checkSumMethod_ == TCheckSumMethod::csmNone))
        WrongLength("UPC_E");
    const QByteArray six = text_.left(6);
    // The check digit of a zero-suppressed number is that of the UPC-A
    // number it stands for, which scanners expand and verify.
    const char check = platform::BarcodeModulo10(platform::BarcodeUpcEExpanded(six, numberSystem1)).back();
    if (checksum_)
        text_ = six + check;
    else if (text_.at(6) != check)
        WrongCheckDigit(text_);
    return platform::BarcodeUpcEBars(six, check, numberSystem1);
}

QByteArray TAsBarcode::CodeSupp2()
{
    text_ = ZeroPad(text_, 2);
    if (text_.size() != 2)
        WrongLength("UPC Supp2");
    const QByteArray two = text_;
    // Changes the shown text only; the bars are made from the two digits either way.
    if (checksum_)
        text_ = two + char('0' + platform::BarcodeAddOnCheck(two));
    return platform::BarcodeAddOn2Bars(two);
}

QByteArray TAsBarcode::CodeSupp5()
{
    text_ = ZeroPad(text_, 5);
    if (text_.size() != 5)
        WrongLength("UPC Supp5");
    const QByteArray five = text_;
    // Computed even without checksum_, because the bars themselves depend on it; the option only
    // decides whether the digit is shown.
    const int check = platform::BarcodeAddOnCheck(five);
    if (checksum_)
        text_ = five + char('0' + check);
    return platform::BarcodeAddOn5Bars(five, check);
}

// --- painting -----------------------------------------------------------------------------

void TAsBarcode::PaintElements(platform::TCanvas& canvas, const QByteArray& data, double pixelsPerUnit)
{
    const int width = WidthOf(data);
    const int h = height_;
    const double a = angle_ * std::numbers::pi / 180;
    const double s = std::sin(a), c = std::cos(a);
    TPoint origin{0, 0};
    // Turning about the symbol's corner moves parts of it to negative coordinates. The signs of
    // sine and cosine tell which corner ends up furthest left and highest, and the shift brings
    // the turned symbol's box back to left_ and top_.
    if (s >= 0 && c >= 0)
        origin = {0, Nearest(width * s)};
    else if (s >= 0)
        origin = {-Nearest(width * c), Nearest(width * s - h * c)};
    else if (c >= 0)
        origin = {-Nearest(h * s), 0};
    else
        origin = {-Nearest(width * c) - Nearest(h * s), -Nearest(h * c)};
    origin.X += left_;
    origin.Y += top_;
    // Positive angles turn counter-clockwise, as y grows downwards. Neighbouring elements compute
    // their shared edge from the same x, so rounding leaves no gap or overlap between them.
    const auto turn = [&](int x, int y) {
        return TPoint{Nearest(x * c + y * s) + origin.X, Nearest(-x * s + y * c) + origin.Y};
    };
    // Each element is filled over exactly its units without an outline: a
    // one-unit pen would not grow with the picture when it is stretched.
    canvas.Pen()->SetStyle(platform::TPenStyle::psClear);
    canvas.Pen()->SetWidth(1);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    const auto paint = [&](int x, int w, int kind) {
        const platform::TColor color = kind == 0 ? color_ : colorBar_;
        canvas.Pen()->SetColor(color);
        canvas.Brush()->SetColor(color);
        const int bar = kind == 2 ? h * 2 / 5 : h;
        const TPoint corners[4] = {turn(x, 0), turn(x, bar), turn(x + w, bar), turn(x + w, 0)};
        canvas.Polygon(corners);
    };
    // Elements narrower than a pixel where the symbol is shown cannot be
    // told apart there: a run of them a pixel wide becomes one element in the
    // colour covering most of it, so drawing costs what the box shows rather
    // than what the text holds.
    const double pixelUnits = pixelsPerUnit > 0 ? 1 / pixelsPerUnit : 0;
    int x = 0;
    for (qsizetype i = 0; i < data.size();) {
        int kind = 0;
        const int w = ElementWidth(data.at(i), &kind);
        if (w >= pixelUnits) {
            paint(x, w, kind);
            x += w;
            ++i;
            continue;
        }
        // At a quarter pixel per unit the threshold is 4: a bar of 1, a space of 2 and a bar of 1
        // make one run of 4 with 2 bar units, and the tie goes to the bar colour. The first
        // element is already known to be narrow, so the loop takes at least one and i moves on.
        qint64 run = 0, barUnits = 0;
        for (; i < data.size() && run < pixelUnits; ++i) {
            const int part = ElementWidth(data.at(i), &kind);
            // An element wide enough to be seen ends the run early and is painted by itself next.
            if (part >= pixelUnits)
                break;
            run += part;
            if (kind != 0)
                barUnits += part;
        }
        const int runWidth = int(std::min<qint64>(run, 1 << 30));
        paint(x, runWidth, 2 * barUnits >= run ? 1 : 0);
        x += runWidth;
    }
}

void TAsBarcode::DrawBarcode(platform::TCanvas& canvas, double pixelsPerUnit)
{
    platform::TFont font;
    font.Assign(canvas.Font());
    platform::TPen pen;
    pen.Assign(canvas.Pen());
    platform::TBrush brush;
    brush.Assign(canvas.Brush());
    // Made before the first stroke, so a text that cannot be encoded raises while the canvas is
    // still untouched.
    const QByteArray data = MakeData();
    PaintElements(canvas, data, pixelsPerUnit);
    if (showText_ != TBarcodeOption::bcoNone)
        DrawText(canvas);
    canvas.Font()->Assign(&font);
    canvas.Pen()->Assign(&pen);
    canvas.Brush()->Assign(&brush);
}

void TAsBarcode::DrawText(platform::TCanvas& canvas)
{
    platform::TFont saved;
    saved.Assign(canvas.Font());
    canvas.Font()->Assign(font_.get());
    canvas.Pen()->SetColor(font_->Color());
    canvas.Brush()->SetColor(platform::clWhite);
    // Measuring encodes again, so the text read after it carries its padding and check digits.
    const int width = Width();
    const QString code = platform::AnsiToUnicode(text_);
    if (showText_ == TBarcodeOption::bcoCode || showText_ == TBarcodeOption::bcoBoth) {
        const int textWidth = canvas.TextWidth(code);
        const int textHeight = canvas.TextHeight(code);
        int x = left_;
        switch (showTextPosition_) {
        case TShowTextPosition::stpTopRight:
        case TShowTextPosition::stpBottomRight: x = left_ + width - textWidth; break;
        case TShowTextPosition::stpTopCenter:
        case TShowTextPosition::stpBottomCenter: x = left_ + (width - textWidth) / 2; break;
        default: break;
        }
        // Relies on the top positions coming first in the enumeration, with stpTopCenter the last
        // of them.
        const bool top = showTextPosition_ <= TShowTextPosition::stpTopCenter;
        canvas.TextOut(x, top ? top_ : top_ + height_ - textHeight, code);
    }
    if (showText_ == TBarcodeOption::bcoTyp || showText_ == TBarcodeOption::bcoBoth)
        canvas.TextOut(left_, top_ + Nearest(font_->Height() * 2.5), RMBarcodeTypeName(typ_));
    // Only the font is put back here; the pen and brush colours changed above are restored by
    // DrawBarcode.
    canvas.Font()->Assign(&saved);
}

} // namespace zivurozuzidev
