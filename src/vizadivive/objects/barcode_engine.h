#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/graphics/font.h"

#include <QByteArray>
#include <QString>
#include <array>

// The one-dimensional barcode engine: a text in one of 25 symbologies
// becomes a row of element codes (bars, spaces, short bars of one to four
// widths), which are drawn rotated by a right angle, with the human-readable
// line, into a rectangle of a canvas. The engine works in logical units (one
// narrow module is Modul units) and keeps nothing between calls: Width and
// DrawBarcode build the element string again from the properties.
namespace vizadivive {

enum class TfrxBarcodeType : quint8 {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
constexpr int frxBarcodeTypeCount = 25;

enum class TfrxCheckSumMethod : quint8 { csmNone, csmModulo10 };

const platform::TTypeInfo& TypeInfoTfrxBarcodeType();
const platform::TTypeInfo& TypeInfoTfrxCheckSumMethod();

// The symbology's name as the editor's type list shows it ("Code128").
QString frxBarcodeTypeName(TfrxBarcodeType type);

// The text as 8-bit bytes in the code page (0 the ANSI one, 65001 UTF-8). A
// character the code page lacks raises EConvertError: a "?" in its place
// would print a symbol that disagrees with the data.
QByteArray frxBarcodeBytes(const QString& text, int codePage);


class TfrxBarcode : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxBarcode)
    explicit TfrxBarcode(platform::TComponent* owner);
    ~TfrxBarcode() override;

    void Assign(const platform::TPersistent* source) override;

    // The 8-bit data; after a build, the normalised text the human-readable
    // line shows.
    const QByteArray& Text() const { return text_; }
    void SetText(const QByteArray& value) { text_ = value; }
    int Modul() const { return modul_; }
    void SetModul(int value) { modul_ = value; }
    double Ratio() const { return ratio_; }
    void SetRatio(double value) { ratio_ = value; }
    TfrxBarcodeType Typ() const { return typ_; }
    void SetTyp(TfrxBarcodeType value) { typ_ = value; }
    bool Checksum() const { return checksum_; }
    void SetChecksum(bool value) { checksum_ = value; }
    TfrxCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
    void SetCheckSumMethod(TfrxCheckSumMethod value) { checkSumMethod_ = value; }
    double Angle() const { return angle_; }
    void SetAngle(double value) { angle_ = value; }
    int Height() const { return height_; }
    void SetHeight(int value) { height_ = value; }
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    platform::TColor ColorBar() const { return colorBar_; }
    void SetColorBar(platform::TColor value) { colorBar_ = value; }
    platform::TFont* Font() const { return &font_; }
    void SetFont(const platform::TFont* value) { font_.Assign(value); }

    // The bar row's width in logical units; builds the element string, so it
    // raises what the build raises.
    int Width();
    // The element codes of the current text: "0" to "3" spaces, "5" to "8"
    // bars and "A" to "D" short bars of module widths 0 to 3. Clamps Ratio
    // and normalises Text; raises the symbology's error on bad data.
    QByteArray BuildBarString();
    // Draws into rect of canvas (device pixels), with the human-readable line
    // when showText; the build's errors reach the caller before anything is
    // drawn. The bars are recorded at 96 pixels per inch as a picture of the
    // bar row's logical size and stretched onto rect.
    void DrawBarcode(platform::TCanvas& canvas, const platform::TRect& rect, bool showText);

    // Where DrawBarcode put the bar row inside its picture.
    int FLeft = 0;
    int FTop = 0;

private:
    void PrepareModuleWidths();
    // A code's width and kind (0 space, 1 bar, 2 short bar).
    int ElementWidth(char code, int* kind = nullptr) const;
    int WidthOf(const QByteArray& elements) const;
    void PaintElements(platform::TCanvas& canvas, const QByteArray& elements, int width) const;
    void PaintHumanText(platform::TCanvas& canvas, int width, int pictureWidth, int pictureHeight, int textBand);
    QByteArray ApplyCheckMethod(const QByteArray& digits) const;

    QByteArray Code_2_5_interleaved();
    QByteArray Code_2_5_industrial() const;
    QByteArray Code_2_5_matrix() const;
    QByteArray Code39(const QByteArray& text) const;
    QByteArray Code93(const QByteArray& text) const;
    QByteArray Code128();
    QByteArray CodeMSI() const;
    QByteArray CodePostNet() const;
    QByteArray CodeCodabar() const;
    QByteArray CodeEAN8();
    QByteArray CodeEAN13();
    QByteArray CodeUPC_A();
    QByteArray CodeUPC_E(bool numberSystem1);
    QByteArray CodeSupp5();
    QByteArray CodeSupp2();

    QByteArray text_ = "12345678";
    int modul_ = 1;
    double ratio_ = 2.0;
    TfrxBarcodeType typ_ = TfrxBarcodeType::bcCodeEAN13;
    bool checksum_ = false;
    TfrxCheckSumMethod checkSumMethod_ = TfrxCheckSumMethod::csmModulo10;
    double angle_ = 0;
    int height_ = 0;
    platform::TColor color_ = platform::clWhite;
    platform::TColor colorBar_ = platform::clBlack;
    mutable platform::TFont font_{96};
    std::array<int, 4> modules_{1, 2, 3, 4};
};

// --- pieces the builders share, open to tests ---------------------------------------

// Modulo 10 with weight 3 on the rightmost digit: the digits with the check
// digit appended. A non-digit raises the integer conversion error.
QByteArray frxBarcodeModulo10(const QByteArray& digits);
// The supplement check digit (weights 3 and 9 from the right, sum mod 10).
int frxBarcodeSupplementCheck(const QByteArray& digits);
// The MSI check digit: modulo 10 with every second digit doubled, starting
// from the rightmost, digit by digit.
int frxBarcodeMSICheck(const QByteArray& digits);
// Drops "&A;", "&B;", "&C;", "&S;" and, with all, also "&1;" to "&4;".
QByteArray frxRemoveCode128Escapes(const QByteArray& text, bool all);
// Chooses Code 128 sets for a text without set switches.
QByteArray frxSplitCode128Runs(const QByteArray& text);

} // namespace vizadivive
