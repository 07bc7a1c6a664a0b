#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/memo_view.h"

#include <QStringList>
#include <vector>

// The money cell of Chinese accounting forms: an amount written one
// character per cell in a row of equal cells flush with the right edge,
// coloured separators before the decimals and every third place, the
// currency symbol in the cell before the first character, and an optional
// title row of place names (元十百千万 … 角分厘毫微).
//
// A text that reads as a decimal number is rounded half away from zero to
// DecimalNumber places on its digits, as amounts on paper are; any other
// text is placed as it is. The cell counts stay within 1..MaxMoneyCells,
// so a damaged record cannot divide by zero or loop for ever.
namespace zivurozuzidev {

inline constexpr int MaxMoneyCells = 100;

class TRMMoneyView : public TRMCustomMemoView {
public:
    KELVORA_CLASS(TRMMoneyView)
    TRMMoneyView();

    bool IsTitle() const { return isTitle_; }
    void SetIsTitle(bool value) { isTitle_ = value; }
    bool HaveTitle() const { return haveTitle_; }
    void SetHaveTitle(bool value) { haveTitle_ = value; }
    // Pixels; below 0 is taken as 0.
    qint32 GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(qint32 value) { gridLineWidth_ = std::max(value, 0); }
    // Every cell of the row, 1..MaxMoneyCells; DecimalNumber follows it down.
    qint32 DigitalNumber() const { return digitalNumber_; }
    void SetDigitalNumber(qint32 value);
    // The cells after the decimal point, 0..DigitalNumber.
    qint32 DecimalNumber() const { return decimalNumber_; }
    void SetDecimalNumber(qint32 value);
    platform::TColor DecimalSeparatorColor() const { return decimalSeparatorColor_; }
    void SetDecimalSeparatorColor(platform::TColor value) { decimalSeparatorColor_ = value; }
    platform::TColor KilobitSeparatorColor() const { return kilobitSeparatorColor_; }
    void SetKilobitSeparatorColor(platform::TColor value) { kilobitSeparatorColor_ = value; }
    platform::TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(platform::TColor value) { gridLineColor_ = value; }
    const QString& CurrencySymbol() const { return currencySymbol_; }
    void SetCurrencySymbol(const QString& value) { currencySymbol_ = value; }
    // Bit 10 of the flag word: the separators print also where the form's
    // background does not (overlay printing on pre-printed forms).
    bool PrintGridLine() const { return Flag(PrintGridLineFlag); }
    void SetPrintGridLine(bool value) { SetFlag(PrintGridLineFlag, value); }
    // The place names taken from the texts when the object was made.
    const QStringList& DigitalSymbols() const { return digitalSymbols_; }
    const QStringList& DecimalSymbols() const { return decimalSymbols_; }

    QString GetDisplayCaption() const override { return QStringLiteral("[MoneyView]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // The characters of text as the digit row places them, before the fit
    // to the cells: rounded to DecimalNumber places when text is a decimal
    // number, decimals completed with "0", the point removed.
    QString CellText(const QString& text) const;

private:
    static constexpr quint32 PrintGridLineFlag = 1u << 10;
    // The cells of the drawing rectangle: equal widths, what is left over
    // on the left, a separator of the grid line's width between two.
    struct TCells {
        int x = 0, gap = 0, width = 0, offset = 0;
        int Left(int k) const { return x + offset + k * (width + gap); }
    };
    TCells Cells() const;
    void DrawGrid(platform::TCanvas& canvas);
    void DrawTitle(platform::TCanvas& canvas);
    void DrawDigits(platform::TCanvas& canvas, const QString& text);
    // text one character per cell from firstCell on, each dx into its cell.
    void DrawInCells(platform::TCanvas& canvas, const TCells& cells, int firstCell, int dx, int y,
                     const QString& text) const;
    bool TwoRows() const { return haveTitle_ && !isTitle_; }

    QStringList digitalSymbols_;
    QStringList decimalSymbols_;
    bool isTitle_ = false;
    bool haveTitle_ = true;
    qint32 gridLineWidth_ = 1;
    qint32 digitalNumber_ = 12;
    qint32 decimalNumber_ = 2;
    platform::TColor decimalSeparatorColor_ = platform::clRed;
    platform::TColor kilobitSeparatorColor_ = platform::clBlack;
    platform::TColor gridLineColor_ = platform::clSilver;
    QString currencySymbol_ = QStringLiteral("\uFFE5");
};

// Placed on a form, it only links the money cell into the program.
class TRMChineseMoneyObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMChineseMoneyObject)
    explicit TRMChineseMoneyObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

} // namespace zivurozuzidev
