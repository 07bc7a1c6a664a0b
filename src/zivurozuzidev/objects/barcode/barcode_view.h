#pragma once

#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include <QString>
#include <memory>
#include <vector>

// The barcode object: the first line of its memo (a literal, or what an
// expression or field gave while the report built) printed as a
// one-dimensional symbol fitted to the object's box, turned by a right
// angle, with the human-readable digits along the bars. A value the symbology
// cannot carry prints its message in red in the object's place; a memo still
// holding an expression (the designer's case) shows the empty box.
namespace zivurozuzidev {

enum class TRMAsBarCodeAngleType : quint8 { rmatNone, rmat90, rmat180, rmat270 };

const platform::TTypeInfo& TypeInfoTRMAsBarCodeAngleType();

class TRMAsBarCodeInfo : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMAsBarCodeInfo)
    TRMAsBarCodeInfo();
    ~TRMAsBarCodeInfo() override;

    void Assign(const platform::TPersistent* source) override;

    bool ShowText() const { return showText_; }
    void SetShowText(bool value) { showText_ = value; }
    TBarcodeType BarType() const { return barcode_->Typ(); }
    void SetBarType(TBarcodeType value) { barcode_->SetTyp(value); }
    bool Checksum() const { return barcode_->Checksum(); }
    void SetChecksum(bool value) { barcode_->SetChecksum(value); }
    TCheckSumMethod CheckSumMethod() const { return barcode_->CheckSumMethod(); }
    void SetCheckSumMethod(TCheckSumMethod value) { barcode_->SetCheckSumMethod(value); }
    // Also turns the encoder by 0, 90, 180 or 270 degrees; a value past
    // rmat270 is kept and turns nothing.
    TRMAsBarCodeAngleType Angle() const { return angle_; }
    void SetAngle(TRMAsBarCodeAngleType value);
    platform::TColor Color() const { return barcode_->Color(); }
    void SetColor(platform::TColor value) { barcode_->SetColor(value); }
    platform::TColor ColorBar() const { return barcode_->ColorBar(); }
    void SetColorBar(platform::TColor value) { barcode_->SetColorBar(value); }
    platform::TFont* TextFont() const { return font_.get(); }
    void SetTextFont(platform::TFont* value) { font_->Assign(value); }
    // The narrow module in canvas units, 1..50.
    int Zoom() const { return barcode_->Modul(); }
    void SetZoom(int value) { barcode_->SetModul(value); }
    double Ratio() const { return barcode_->Ratio(); }
    void SetRatio(double value) { barcode_->SetRatio(value); }

    // The data as text; a character missing from the ANSI code page raises
    // EConvertError.
    QString Text() const;
    void SetText(const QString& value);
    int BarcodeHeight() const { return barcode_->Height(); }
    void SetBarcodeHeight(int value) { barcode_->SetHeight(value); }
    int BarcodeWidth() const { return barcode_->Width(); }
    void SetBarcodeWidth(int value) { barcode_->SetWidth(value); }
    TAsBarcode& Barcode() const { return *barcode_; }

private:
    std::unique_ptr<TAsBarcode> barcode_;
    bool showText_ = true;
    TRMAsBarCodeAngleType angle_ = TRMAsBarCodeAngleType::rmatNone;
    std::unique_ptr<platform::TFont> font_;
};

class TRMAsBarCodeView : public TRMReportView {
public:
    KELVORA_CLASS(TRMAsBarCodeView)
    TRMAsBarCodeView();
    ~TRMAsBarCodeView() override;

    TRMAsBarCodeInfo* BarInfo() const { return barInfo_.get(); }
    void SetBarInfo(TRMAsBarCodeInfo* value) { barInfo_->Assign(value); }
    // Flag-word bits 1 and 2, kept for templates; drawing does not read them.
    bool DirectDraw() const { return Flag(1u << 1); }
    void SetDirectDraw(bool value) { SetFlag(1u << 1, value); }
    bool AutoSize() const { return Flag(1u << 2); }
    void SetAutoSize(bool value) { SetFlag(1u << 2, value); }

    QString GetDisplayCaption() const override { return QStringLiteral("[BarCode]"); }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // The symbol (and its digits) stretched into r; raises when the code
    // cannot be encoded, before anything is drawn.
    void DrawBarcodeInRect(platform::TCanvas& canvas, const platform::TRect& r, int textHeight);
    // The EAN and UPC digits that stand before and after the guard bars,
    // and a text wider than its symbol, reach past the object's box.
    platform::TRect DrawnOutside() override;

private:
    // The picture the symbol is drawn in: its size in the encoder's units,
    // the scale that stretches it into the box, and its angle.
    struct TSymbolPicture {
        int Width = 0;
        int Height = 0;
        double Scale = 0;
        int Angle = 0;
    };
    // A run of the human-readable text: the text, where it starts and the
    // span of its background along the symbol, in the picture's units.
    struct TTextPiece {
        QString text;
        int a, b, c;
    };
    // Reads the code from the first memo line and snaps the object to the
    // symbol; false when there is no code to print, refusal set when the
    // code cannot be encoded.
    bool PrepareSymbol(QString& refusal);
    // The box the picture is stretched into: inside the frames and gaps.
    platform::TRect SymbolBox() const;
    int TextHeight() const;
    // Sizes the picture for the box and makes room in it for the text.
    TSymbolPicture LayOutSymbol(const platform::TRect& r, int textHeight);
    std::vector<TTextPiece> TextPieces() const;
    void DrawHumanText(platform::TCanvas& canvas, int pictureWidth, int pictureHeight, int textHeight);
    // The message of a code that cannot be printed, in red in the box.
    void DrawRefusal(platform::TCanvas& canvas, const QString& message);

    std::unique_ptr<TRMAsBarCodeInfo> barInfo_;
};

} // namespace zivurozuzidev
