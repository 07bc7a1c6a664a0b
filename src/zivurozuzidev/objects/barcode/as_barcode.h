#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/components.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>

// The one-dimensional barcode encoder of the second engine: a text in one of
// 23 symbologies becomes a pattern of element characters ("0" to "3" a space,
// "5" to "8" a bar, "A" to "D" a bar of two fifths of the height, each one to
// four module widths wide), painted rotated by any angle onto a canvas. Every
// operation encodes the text again; nothing is kept between calls but the
// properties.
//
// A text the symbology cannot carry raises, and so does a check digit given
// that does not match: a symbol is never drawn for other data than asked.
namespace zivurozuzidev {

enum class TBarcodeType : quint8 {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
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
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
inline constexpr int BarcodeTypeCount = 23;

enum class TBarcodeOption : quint8 { bcoNone, bcoCode, bcoTyp, bcoBoth };
enum class TShowTextPosition : quint8 {
    stpTopLeft,
    stpTopRight,
    stpTopCenter,
    stpBottomLeft,
    stpBottomRight,
    stpBottomCenter,
};
enum class TCheckSumMethod : quint8 { csmNone, csmModulo10 };

const platform::TTypeInfo& TypeInfoTBarcodeType();
const platform::TTypeInfo& TypeInfoTCheckSumMethod();

// The symbology's display name ("EAN13"); empty for a value out of range.
QString RMBarcodeTypeName(TBarcodeType type);
// The symbology takes digits only.
bool RMBarcodeIsNumeric(TBarcodeType type);
// EAN-8, EAN-13, UPC-A and UPC-E: digits in groups under the bars.
bool RMBarcodeIsEanUpc(TBarcodeType type);

class TAsBarcode : public platform::TComponent {
public:
    KELVORA_CLASS(TAsBarcode)
    explicit TAsBarcode(platform::TComponent* owner = nullptr);
    ~TAsBarcode() override;

    // Copies everything but ShowTextFont from another encoder.
    void Assign(const platform::TPersistent* source) override;

    // Bar height, box position and narrow module width in canvas units.
    int Height() const { return height_; }
    void SetHeight(int value);
    int Top() const { return top_; }
    void SetTop(int value);
    int Left() const { return left_; }
    void SetLeft(int value);
    // Kept within 1..50; the setter always notifies.
    int Modul() const { return modul_; }
    void SetModul(int value);
    double Ratio() const { return ratio_; }
    void SetRatio(double value);
    // 8-bit data in the ANSI code page. Encoding may rewrite it (padding,
    // check digits); the two kinds whose check digit joins the shown text
    // (EAN-128 and the two-digit add-on) encode from what was set last.
    const QByteArray& Text() const { return text_; }
    void SetText(const QByteArray& value);
    TBarcodeType Typ() const { return typ_; }
    void SetTyp(TBarcodeType value);
    bool Checksum() const { return checksum_; }
    void SetChecksum(bool value);
    TCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
    void SetCheckSumMethod(TCheckSumMethod value) { checkSumMethod_ = value; }
    double Angle() const { return angle_; }
    void SetAngle(double value);
    TBarcodeOption ShowText() const { return showText_; }
    void SetShowText(TBarcodeOption value);
    platform::TFont* ShowTextFont() const { return font_.get(); }
    void SetShowTextFont(const platform::TFont* value);
    TShowTextPosition ShowTextPosition() const { return showTextPosition_; }
    void SetShowTextPosition(TShowTextPosition value);
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    platform::TColor ColorBar() const { return colorBar_; }
    void SetColorBar(platform::TColor value) { colorBar_ = value; }
    // Fired after a property changed (sender: this encoder).
    std::function<void(TAsBarcode* sender)> OnChange;

    // The sum of the pattern's element widths; writing scales Modul so the
    // symbol is as wide as it can be without passing the value.
    int Width();
    void SetWidth(int value);
    // The extent of the rotated symbol.
    int CanvasWidth();
    int CanvasHeight();

    // The pattern of the current text (rewriting Text where the symbology
    // does); raises for data the symbology cannot carry.
    QByteArray MakeData();
    // Bars first, then the texts ShowText asks for; the canvas's font, pen
    // and brush are as they were afterwards. Nothing is painted when the
    // text cannot be encoded. pixelsPerUnit: the device pixels one unit of
    // the symbol covers where the drawing is finally shown (0: as drawn);
    // elements narrower than a pixel there are drawn as runs.
    void DrawBarcode(platform::TCanvas& canvas, double pixelsPerUnit = 0);
    void DrawText(platform::TCanvas& canvas);

    // The width of an element character and its kind (0 space, 1 bar, 2 short
    // bar), with the module widths of the last MakeData.
    int ElementWidth(char element, int* kind = nullptr) const;

private:
    void Changed();
    void ComputeModuleWidths();
    QByteArray ApplyCheckSumMethod(const QByteArray& digits) const;
    void PaintElements(platform::TCanvas& canvas, const QByteArray& data, double pixelsPerUnit);
    int WidthOf(const QByteArray& data) const;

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
    QByteArray CodeSupp2();
    QByteArray CodeSupp5();

    int height_ = 0;
    QByteArray text_;
    // The text as it was set last, for the kinds that encode from it.
    QByteArray source_;
    int top_ = 0;
    int left_ = 0;
    int modul_ = 1;
    double ratio_ = 2.0;
    TBarcodeType typ_ = TBarcodeType::bcCodeEAN13;
    bool checksum_ = false;
    TCheckSumMethod checkSumMethod_ = TCheckSumMethod::csmModulo10;
    double angle_ = 0;
    TBarcodeOption showText_ = TBarcodeOption::bcoNone;
    std::unique_ptr<platform::TFont> font_;
    TShowTextPosition showTextPosition_ = TShowTextPosition::stpTopLeft;
    platform::TColor color_ = platform::clWhite;
    platform::TColor colorBar_ = platform::clBlack;
    // m0..m3: one to four module widths, 32-bit so a wide Modul cannot wrap.
    std::array<int, 4> modules_ = {1, 2, 3, 4};
};

} // namespace zivurozuzidev
