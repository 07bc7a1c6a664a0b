#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/object.h"
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/views.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Two-dimensional barcodes: the symbol base every encoder fills (a module
// bitmap, the module size in report pixels, quiet zone, rotation, caption),
// the settings objects the inspector shows under BarProperties, and the
// report object that owns one symbol of the chosen kind.
//
// Errors: an encoder never raises out of a setting or a drawing. Each
// encoding starts by clearing ErrorText; a failure puts its message there,
// keeps the last good bitmap and sizes, and the object shows the message in
// red in its place, so the report goes on. Encoding is deferred until the
// bitmap, the sizes or the error text are read, so a template that sets
// several settings in a row encodes once.
namespace vizadivive {

enum class TfrxBarcode2DType : quint8 { bcCodePDF417, bcCodeDataMatrix, bcCodeQR };
const platform::TTypeInfo& TypeInfoTfrxBarcode2DType();

class TfrxBarcode2DBase : public platform::TObject {
public:
    TfrxBarcode2DBase();
    ~TfrxBarcode2DBase() override;
    TfrxBarcode2DBase(const TfrxBarcode2DBase&) = delete;
    TfrxBarcode2DBase& operator=(const TfrxBarcode2DBase&) = delete;

    bool ShowText() const { return showText_; }
    virtual void SetShowText(bool value) { showText_ = value; }
    int Rotation() const { return rotation_; }
    virtual void SetRotation(int value) { rotation_ = value; }
    const QString& Text() const { return text_; }
    // Stored when it differs; the encoders encode again.
    virtual void SetText(const QString& value);
    double Zoom() const { return zoom_; }
    virtual void SetZoom(double value) { zoom_ = value; }
    bool FontScaled() const { return fontScaled_; }
    virtual void SetFontScaled(bool value) { fontScaled_ = value; }
    platform::TFont* Font() const { return &font_; }
    virtual void SetFont(const platform::TFont* value) { font_.Assign(value); }
    platform::TColor Color() const { return color_; }
    virtual void SetColor(platform::TColor value) { color_ = value; }
    platform::TColor ColorBar() const { return colorBar_; }
    virtual void SetColorBar(platform::TColor value) { colorBar_ = value; }
    // The last encoding's failure, or what a user or script put there.
    const QString& ErrorText() const;
    // Encodes what is pending first, so the text set stays after it.
    virtual void SetErrorText(const QString& value);
    int QuietZone() const { return quietZone_; }
    void SetQuietZone(int value) { quietZone_ = value; }
    int PixelWidth() const { return pixelWidth_; }
    void SetPixelWidth(int value) { pixelWidth_ = value; }
    int PixelHeight() const { return pixelHeight_; }
    void SetPixelHeight(int value) { pixelHeight_ = value; }

    // Report pixels: the modules, the quiet zone on each side and, with
    // ShowText, the caption strip.
    virtual int Width() const;
    virtual int Height() const;
    // The caption strip of the font: its height and a quarter of it.
    virtual int GetFooterHeight() const;
    virtual void Assign(const TfrxBarcode2DBase& source);
    // Draws the modules and the caption at device position (x, y) with the
    // device pixels per report pixel of each axis.
    virtual void Draw2DBarcode(platform::TCanvas& canvas, double scaleX, double scaleY, int x, int y);
    // How far, in device pixels, a caption wider than the symbol reaches
    // past each of its ends when drawn on canvas at those scales; 0 without
    // a caption.
    int CaptionOverhang(platform::TCanvas& canvas, double scaleX, double scaleY) const;

    // The module bitmap: rows top to bottom, (columns + 7) div 8 bytes a
    // row, the first module in the highest bit, a set bit dark.
    int Columns2D() const;
    int Rows2D() const;
    const QByteArray& Image() const;
    bool IsDark(int column, int row) const;

protected:
    // Marks the settings changed; the next reader encodes.
    void Changed() { dirty_ = true; }
    // Encodes now (constructors call it once).
    void Encode();
    void EnsureEncoded() const;
    // Fills the bitmap from the settings or raises the failure's message;
    // it calls SetBitmap only once the symbol is complete.
    virtual void DoEncode() = 0;
    void SetBitmap(int columns, int rows, QByteArray image);

    int pixelWidth_ = 2;
    int pixelHeight_ = 2;

private:
    // Puts the caption's font, as the drawing makes it, on canvas.
    void SetCaptionFont(platform::TCanvas& canvas, double scaleY) const;
    void DrawModules(platform::TCanvas& canvas, double sx, double sy, int x, int y, int rotation, int strip) const;

    QByteArray image_;
    int rows_ = 0;
    int columns_ = 0;
    bool showText_ = true;
    int rotation_ = 0;
    QString text_ = QStringLiteral("12345678");
    double zoom_ = 1;
    bool fontScaled_ = true;
    mutable platform::TFont font_{96};
    platform::TColor color_ = platform::clWhite;
    platform::TColor colorBar_ = platform::clBlack;
    QString errorText_;
    int quietZone_ = 0;
    bool dirty_ = false;
};

// The kind-specific settings under BarProperties: no storage of their own,
// each reads and writes the symbol it is bound to.
class TfrxBarcode2DProperties : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxBarcode2DProperties)
    void SetWhose(TfrxBarcode2DBase* value) { whose_ = value; }
    TfrxBarcode2DBase* Whose() const { return whose_; }

private:
    TfrxBarcode2DBase* whose_ = nullptr;
};

class TfrxBarcode2DView : public TfrxStretcheable {
public:
    KELVORA_CLASS(TfrxBarcode2DView)
    explicit TfrxBarcode2DView(platform::TComponent* owner);
    ~TfrxBarcode2DView() override;

    void ApplyDesignFlags(quint16 flags) override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void GetData() override;
    TfrxRect GetRealBounds() const override;
    double CalcHeight() override;
    // The symbol is never split across pages.
    double DrawPart() override { return Height(); }
    QString GetDescription() const override;

    TfrxBarcode2DBase* BarCode() const { return barCode_.get(); }

    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& value) { expression_ = value; }
    TfrxBarcode2DType BarType() const { return barType_; }
    // Replaces the symbol and its settings object by new ones with default
    // values; a value outside the kinds is ignored.
    void SetBarType(TfrxBarcode2DType value);
    TfrxBarcode2DProperties* BarProperties() const { return properties_.get(); }
    void SetBarProperties(const TfrxBarcode2DProperties* value);
    TfrxHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TfrxHAlign value) { hAlign_ = value; }
    int Rotation() const { return barCode_->Rotation(); }
    void SetRotation(int value) { barCode_->SetRotation(value); }
    bool ShowText() const { return barCode_->ShowText(); }
    void SetShowText(bool value) { barCode_->SetShowText(value); }
    QString Text() const { return barCode_->Text(); }
    void SetText(const QString& value) { barCode_->SetText(value); }
    double Zoom() const { return barCode_->Zoom(); }
    void SetZoom(double value) { barCode_->SetZoom(value); }
    bool FontScaled() const { return barCode_->FontScaled(); }
    void SetFontScaled(bool value) { barCode_->SetFontScaled(value); }
    QString ErrorText() const { return barCode_->ErrorText(); }
    void SetErrorText(const QString& value) { barCode_->SetErrorText(value); }
    int QuietZone() const { return barCode_->QuietZone(); }
    void SetQuietZone(int value) { barCode_->SetQuietZone(value); }

private:
    // Brings the rotation to a right angle, hands the font and colour to the
    // symbol and sizes the object to it, as drawing does first.
    void SizeToSymbol();

    std::unique_ptr<TfrxBarcode2DBase> barCode_;
    std::unique_ptr<TfrxBarcode2DProperties> properties_;
    TfrxBarcode2DType barType_ = TfrxBarcode2DType::bcCodePDF417;
    TfrxHAlign hAlign_ = TfrxHAlign::haLeft;
    QString expression_;
};

} // namespace vizadivive
