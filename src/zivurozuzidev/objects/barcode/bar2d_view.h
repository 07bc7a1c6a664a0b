#pragma once

#include "platform/barcodes/st2d_barcode.h"
#include "zivurozuzidev/core/model/views.h"

#include <memory>

// The two-dimensional barcode object: its memo text as a PDF417 or a
// MaxiCode symbol, drawn by the component its type selects (the other
// keeps its settings but is not stored). The symbol's light parts take the
// object's fill colour. Data the symbol cannot hold prints the component's
// message in red; the report goes on.
namespace zivurozuzidev {

enum TRM2DBarcodeType : quint8 { rmbtPDF417, rmbtMAXI };
const platform::TTypeInfo& TypeInfoTRM2DBarcodeType();

class TRM2DBarCodeView : public TRMReportView {
public:
    KELVORA_CLASS(TRM2DBarCodeView)
    TRM2DBarCodeView();
    ~TRM2DBarCodeView() override;

    TRM2DBarcodeType BarCodeType() const { return barCodeType_; }
    void SetBarCodeType(TRM2DBarcodeType value) { barCodeType_ = value; }
    platform::TStPDF417Barcode* PDF417Barcode() const { return pdf417_.get(); }
    platform::TStMaxiCodeBarcode* MaxiCodeBarcode() const { return maxi_.get(); }
    // The component of the current type.
    platform::TStCustom2DBarcode& Selected() const;

    QString GetDisplayCaption() const override { return QStringLiteral("[2DBarCode]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    // A type byte past the two types raises EReadError: what follows it
    // cannot be told apart from the next object.
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // The editor; OK changes the object inside the designer's change.
    void ShowEditor() override;
    bool HasEditor() const override { return true; }

    // The working memo's text without the blanks and control characters
    // around it.
    QString DataText() const;

private:
    TRM2DBarcodeType barCodeType_ = rmbtPDF417;
    std::unique_ptr<platform::TStPDF417Barcode> pdf417_;
    std::unique_ptr<platform::TStMaxiCodeBarcode> maxi_;
};

} // namespace zivurozuzidev
