#pragma once

#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/barcode_engine.h"

#include <QString>
#include <memory>

// The one-dimensional barcode object: a view that takes its data from a
// literal text, a data field or an expression, sizes itself to the bar row
// (times Zoom, with room for the digits EAN and UPC print beside the bars)
// and draws the bars with its engine inside its fill and frame. Data the
// symbology refuses shows its message in red in the object's place; the
// report goes on.
namespace vizadivive {

class TfrxBarCodeView : public TfrxView {
public:
    KELVORA_CLASS(TfrxBarCodeView)
    explicit TfrxBarCodeView(platform::TComponent* owner);
    ~TfrxBarCodeView() override;

    // The palette passes the symbology's number.
    void ApplyDesignFlags(quint16 flags) override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void GetData() override;
    // The area the object paints on: wider than its frame where digits or
    // the text stick out. Draws once on a scratch bitmap, which sizes it.
    TfrxRect GetRealBounds() const override;
    QString GetDescription() const override;

    TfrxBarcode* Barcode() const { return barcode_.get(); }
    // The message of the last drawing's failed encoding, empty after a good one.
    const QString& ErrorText() const { return errorText_; }

    TfrxBarcodeType BarType() const { return barType_; }
    void SetBarType(TfrxBarcodeType value) { barType_ = value; }
    bool CalcCheckSum() const { return calcCheckSum_; }
    void SetCalcCheckSum(bool value) { calcCheckSum_ = value; }
    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& value) { expression_ = value; }
    TfrxHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TfrxHAlign value) { hAlign_ = value; }
    int Rotation() const { return rotation_; }
    void SetRotation(int value) { rotation_ = value; }
    bool ShowText() const { return showText_; }
    void SetShowText(bool value) { showText_ = value; }
    bool TestLine() const { return testLine_; }
    void SetTestLine(bool value) { testLine_ = value; }
    const QString& Text() const { return text_; }
    // A right- or centre-aligned object sizes itself at once.
    void SetText(const QString& value);
    double WideBarRatio() const { return wideBarRatio_; }
    void SetWideBarRatio(double value) { wideBarRatio_ = value; }
    double Zoom() const { return zoom_; }
    void SetZoom(double value) { zoom_ = value; }

protected:
    // Sizes above 9 points come back to 9: the text band under the bars is
    // measured for that size.
    void DoFontChange() override;

private:
    std::unique_ptr<TfrxBarcode> barcode_;
    TfrxBarcodeType barType_ = TfrxBarcodeType::bcCode39;
    bool calcCheckSum_ = false;
    bool showText_ = true;
    bool testLine_ = false;
    TfrxHAlign hAlign_ = TfrxHAlign::haLeft;
    int rotation_ = 0;
    QString expression_;
    QString text_ = QStringLiteral("12345678");
    double wideBarRatio_ = 2;
    double zoom_ = 1;
    QString errorText_;
};

// Placed on a form, it links the barcode objects into the program.
class TfrxBarCodeObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxBarCodeObject)
    explicit TfrxBarCodeObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// Draws text word-wrapped in red Arial of 8 points times scaleY from
// (left + 2, top + 2) to the rectangle's right and bottom: how barcode
// objects show a symbol they cannot encode.
void frxDrawBarcodeError(platform::TCanvas& canvas, const platform::TRect& rect, double scaleY, const QString& text);

} // namespace vizadivive

namespace vizadivive {

// The barcode objects' classes, script bindings and palette entries (the
// "Barcode" category), added at start-up and withdrawn at shut-down.
void frxBarcodeStartup();
void frxBarcodeShutdown();

} // namespace vizadivive
