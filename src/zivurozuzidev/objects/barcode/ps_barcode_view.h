#pragma once

#include "platform/barcodes/barcode_components.h"
#include "zivurozuzidev/core/model/views.h"

#include <memory>

// The barcode object over the 55-symbology barcode control: the memo's whole
// text (trimmed) as the chosen kind with its PDF417, QR Code, GS1 and Data
// Matrix parameters and quiet zone, turned by its angle, over the frame. A
// QR Code keeps the object square. Data the kind refuses, and a kind that
// cannot be drawn here, print their message in red.
namespace zivurozuzidev {

class TRMpsBarCodeView : public TRMReportView {
public:
    KELVORA_CLASS(TRMpsBarCodeView)
    TRMpsBarCodeView();
    ~TRMpsBarCodeView() override;

    bool SecureZoom() const { return secureZoom_; }
    void SetSecureZoom(bool value) { secureZoom_ = value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    bool AutoCheckDigit() const { return autoCheckDigit_; }
    void SetAutoCheckDigit(bool value) { autoCheckDigit_ = value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    platform::TpsBarcodeSymbology BarCodeType() const { return barCodeType_; }
    void SetBarCodeType(platform::TpsBarcodeSymbology value);
    qint32 Angle() const { return angle_; }
    void SetAngle(qint32 value) { angle_ = value; }
    platform::TColor BarCodeColor() const { return linesColor_; }
    void SetBarCodeColor(platform::TColor value) { linesColor_ = value; }
    platform::TpsParams* BarCodeParams() const { return params_.get(); }
    void SetBarCodeParams(platform::TpsParams* value) { params_->Assign(value); }
    platform::TpsQuietZone* QuietZone() const { return quietZone_.get(); }
    void SetQuietZone(platform::TpsQuietZone* value) { quietZone_->Assign(value); }
    const platform::TpsBarcode& BarCode() const { return *barCode_; }

    QString GetDisplayCaption() const override { return QStringLiteral("[psBarCode]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

private:
    void PaintPsBarcode(platform::TCanvas& canvas);

    std::unique_ptr<platform::TpsBarcode> barCode_;
    platform::TpsBarcodeSymbology barCodeType_ = platform::ps::bcCode128;
    std::unique_ptr<platform::TpsParams> params_;
    std::unique_ptr<platform::TpsQuietZone> quietZone_;
    qint32 angle_ = 0;
    platform::TColor linesColor_ = platform::clBlack;
    bool secureZoom_ = true;
    bool autoSize_ = true;
    bool autoCheckDigit_ = true;
    bool transparent_ = true;
};

} // namespace zivurozuzidev
