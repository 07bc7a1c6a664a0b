#pragma once

#include "platform/barcodes/barcode_components.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/widgets/controls.h"

#include <functional>
#include <memory>
#include <optional>

// The two-dimensional barcode components the second engine's 2D barcode
// object draws with: a PDF417 (the shared PDF417 symbol) and a MaxiCode
// (libzint) symbol of Code, drawn into
// Bitmap at the component's bounds on BackgroundColor with an optional
// caption above, across or under it.
//
//     TStPDF417Barcode pdf(nullptr);
//     pdf.SetCode(QStringLiteral("KV-1001"));
//     pdf.SetBounds(0, 0, 300, 80);
//     pdf.PaintToBitmap();             // raises EStBarCodeError for data the symbol cannot hold
//     canvas.Draw(0, 0, &pdf.Bitmap());
//
// The code goes into the symbol as bytes of the ANSI code page. Nothing is
// drawn but the background for an empty code.
namespace platform {

class TStCustom2DBarcode : public TComponent {
public:
    KELVORA_CLASS(TStCustom2DBarcode)
    explicit TStCustom2DBarcode(TComponent* owner);
    ~TStCustom2DBarcode() override;

    const QString& Code() const { return code_; }
    void SetCode(const QString& value) { code_ = value; }
    void SetBounds(int left, int top, int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor value) { backgroundColor_ = value; }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    // Row height of a stacked symbol in pixels when not relative.
    int BarHeight() const { return barHeight_; }
    void SetBarHeight(int value) { barHeight_ = std::max(1, value); }
    // Row height of a stacked symbol in module widths.
    int BarHeightToWidth() const { return barHeightToWidth_; }
    void SetBarHeightToWidth(int value) { barHeightToWidth_ = std::clamp(value, 1, 20); }
    // Module width in pixels.
    int BarWidth() const { return barWidth_; }
    void SetBarWidth(int value) { barWidth_ = std::max(1, value); }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value) { caption_ = value; }
    TTextLayout CaptionLayout() const { return captionLayout_; }
    void SetCaptionLayout(TTextLayout value) { captionLayout_ = value; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; }
    bool ExtendedSyntax() const { return extendedSyntax_; }
    void SetExtendedSyntax(bool value) { extendedSyntax_ = value; }
    // The symbol fills the height left by the caption instead of using BarHeight.
    bool RelativeBarHeight() const { return relativeBarHeight_; }
    void SetRelativeBarHeight(bool value) { relativeBarHeight_ = value; }
    // Light margin around the symbol in pixels.
    int QuietZone() const { return quietZone_; }
    void SetQuietZone(int value) { quietZone_ = std::max(0, value); }
    TFont* Font() const { return font_.get(); }

    // The symbol's size in pixels as last drawn.
    int BarCodeWidth() const { return barCodeWidth_; }
    int BarCodeHeight() const { return barCodeHeight_; }

    // Draws background, symbol and caption into Bitmap at Width × Height;
    // raises EStBarCodeError (the bitmap holding the background) when the
    // symbol cannot hold the code or its settings.
    void PaintToBitmap();
    const TBitmap& Bitmap() const { return *bitmap_; }
    // Draws and writes Bitmap as a BMP file.
    void SaveToFile(const QString& fileName);

protected:
    struct TZintSettings {
        int symbology = 0;
        int option1 = -1;
        int option2 = 0;
        int option3 = 0;
        QByteArray primary;
        bool matrix = false;
    };
    virtual TZintSettings Settings() const = 0;
    // A stacked symbol the component encodes itself, rows three modules
    // high; none for a symbol libzint makes from Settings().
    struct TOwnSymbol {
        int Columns = 0;
        int Rows = 0;
        std::function<bool(int column, int row)> IsDark;
    };
    virtual std::optional<TOwnSymbol> OwnSymbol(const QByteArray&) const { return std::nullopt; }

private:
    QString code_;
    int width_ = 121;
    int height_ = 41;
    TColor backgroundColor_ = clWhite;
    TColor color_ = clBlack;
    int barHeight_ = 2;
    int barHeightToWidth_ = 3;
    int barWidth_ = 2;
    QString caption_;
    TTextLayout captionLayout_ = tlBottom;
    TAlignment alignment_ = taCenter;
    bool extendedSyntax_ = true;
    bool relativeBarHeight_ = false;
    int quietZone_ = 8;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TBitmap> bitmap_;
    int barCodeWidth_ = 0;
    int barCodeHeight_ = 0;
};

enum TStPDF417ECCLevels : quint8 { ecAuto, ecLevel0, ecLevel1, ecLevel2, ecLevel3, ecLevel4, ecLevel5, ecLevel6,
                                   ecLevel7, ecLevel8 };
const TTypeInfo& TypeInfoTStPDF417ECCLevels();

class TStPDF417Barcode : public TStCustom2DBarcode {
public:
    KELVORA_CLASS(TStPDF417Barcode)
    using TStCustom2DBarcode::TStCustom2DBarcode;

    TStPDF417ECCLevels ECCLevel() const { return eccLevel_; }
    void SetECCLevel(TStPDF417ECCLevels value) { eccLevel_ = value; }
    // 0 chooses; else 1 .. 30 data columns.
    int NumColumns() const { return numColumns_; }
    void SetNumColumns(int value) { numColumns_ = std::clamp(value, 0, 30); }
    // 0 chooses; else 3 .. 90 rows.
    int NumRows() const { return numRows_; }
    void SetNumRows(int value) { numRows_ = std::clamp(value, 0, 90); }
    // The compact form without right row indicators and full stop pattern.
    bool Truncated() const { return truncated_; }
    void SetTruncated(bool value) { truncated_ = value; }

protected:
    TZintSettings Settings() const override;
    std::optional<TOwnSymbol> OwnSymbol(const QByteArray& bytes) const override;

private:
    TStPDF417ECCLevels eccLevel_ = ecAuto;
    int numColumns_ = 0;
    int numRows_ = 0;
    bool truncated_ = false;
};

enum TStMaxiCodeMode : quint8 { cmMode2, cmMode3, cmMode4, cmMode5, cmMode6 };
const TTypeInfo& TypeInfoTStMaxiCodeMode();

class TStMaxiCodeBarcode : public TStCustom2DBarcode {
public:
    KELVORA_CLASS(TStMaxiCodeBarcode)
    using TStCustom2DBarcode::TStCustom2DBarcode;

    TStMaxiCodeMode Mode() const { return mode_; }
    void SetMode(TStMaxiCodeMode value) { mode_ = value; }
    // The carrier's data of modes 2 and 3.
    int CarrierCountryCode() const { return country_; }
    void SetCarrierCountryCode(int value) { country_ = value; }
    const QString& CarrierPostalCode() const { return postalCode_; }
    void SetCarrierPostalCode(const QString& value) { postalCode_ = value; }
    int CarrierServiceClass() const { return service_; }
    void SetCarrierServiceClass(int value) { service_ = value; }
    // Kept with the settings: the symbol is fitted to the bounds.
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool value) { autoScale_ = value; }
    double HorPixelsPerMM() const { return horPixelsPerMM_; }
    void SetHorPixelsPerMM(double value) { horPixelsPerMM_ = value; }
    double VerPixelsPerMM() const { return verPixelsPerMM_; }
    void SetVerPixelsPerMM(double value) { verPixelsPerMM_ = value; }

protected:
    TZintSettings Settings() const override;

private:
    TStMaxiCodeMode mode_ = cmMode4;
    int country_ = 0;
    QString postalCode_ = QStringLiteral("000000000");
    int service_ = 0;
    bool autoScale_ = true;
    double horPixelsPerMM_ = 4;
    double verPixelsPerMM_ = 4;
};

} // namespace platform
