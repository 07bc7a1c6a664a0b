#pragma once

#include "platform/barcodes/barcode_components.h"
#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/views.h"

#include <memory>

namespace platform {
class TMetafile;
}

// The barcode object over the one-dimensional barcode component: the first
// memo line (trimmed) as one of ten symbologies, painted to the object's
// size and turned by a right angle about its centre. A line the numeric
// kinds cannot read as a number prints no symbol; a code the component
// refuses prints its message in red.
namespace zivurozuzidev {

enum TRMBarCodeAngleType : quint8 { rmatNone, rmat90, rmat180, rmat270 };

// The code a new object shows and its editor falls back to, so that the
// object is seen where it was placed before it is given a code.
inline const QString RMBarCodeSampleCode = QStringLiteral("12345678");

const platform::TTypeInfo& TypeInfoTRMBarCodeAngleType();

// The object's settings, most of them the component's own properties.
class TRMBarCodeInfo : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMBarCodeInfo)
    // barCode is not owned and outlives the info.
    explicit TRMBarCodeInfo(platform::TStBarCode* barCode) : barCode_(barCode) {}

    void Assign(const platform::TPersistent* source) override;

    platform::TFont* BarTextFont() const { return barCode_->Font(); }
    void SetBarTextFont(platform::TFont* value) { barCode_->Font()->Assign(value); }
    TRMBarCodeAngleType RotationType() const { return rotationType_; }
    void SetRotationType(TRMBarCodeAngleType value) { rotationType_ = value; }
    bool AddCheckChar() const { return barCode_->AddCheckChar(); }
    void SetAddCheckChar(bool value) { barCode_->SetAddCheckChar(value); }
    platform::TStBarCodeType BarCodeType() const { return barCode_->BarCodeType(); }
    void SetBarCodeType(platform::TStBarCodeType value) { barCode_->SetBarCodeType(value); }
    platform::TColor BarColor() const { return barCode_->BarColor(); }
    void SetBarColor(platform::TColor value) { barCode_->SetBarColor(value); }
    bool TallGuardBars() const { return barCode_->TallGuardBars(); }
    void SetTallGuardBars(bool value) { barCode_->SetTallGuardBars(value); }
    QString SupplementalCode() const { return barCode_->SupplementalCode(); }
    void SetSupplementalCode(const QString& value) { barCode_->SetSupplementalCode(value); }
    bool ShowGuardChars() const { return barCode_->ShowGuardChars(); }
    void SetShowGuardChars(bool value) { barCode_->SetShowGuardChars(value); }
    bool ShowCode() const { return barCode_->ShowCode(); }
    void SetShowCode(bool value) { barCode_->SetShowCode(value); }
    bool ExtendedSyntax() const { return barCode_->ExtendedSyntax(); }
    void SetExtendedSyntax(bool value) { barCode_->SetExtendedSyntax(value); }
    bool BearerBars() const { return barCode_->BearerBars(); }
    void SetBearerBars(bool value) { barCode_->SetBearerBars(value); }
    platform::TStCode128CodeSubset Code128Subset() const { return barCode_->Code128Subset(); }
    void SetCode128Subset(platform::TStCode128CodeSubset value) { barCode_->SetCode128Subset(value); }
    double BarToSpaceRatio() const { return barCode_->BarToSpaceRatio(); }
    void SetBarToSpaceRatio(double value) { barCode_->SetBarToSpaceRatio(value); }
    int BarNarrowToWideRatio() const { return barCode_->BarNarrowToWideRatio(); }
    void SetBarNarrowToWideRatio(int value) { barCode_->SetBarNarrowToWideRatio(value); }
    double BarWidth() const { return barCode_->BarWidth(); }
    void SetBarWidth(double value) { barCode_->SetBarWidth(value); }

private:
    platform::TStBarCode* barCode_;
    TRMBarCodeAngleType rotationType_ = rmatNone;
};

class TRMBarCodeView : public TRMReportView {
public:
    KELVORA_CLASS(TRMBarCodeView)
    TRMBarCodeView();
    ~TRMBarCodeView() override;

    TRMBarCodeInfo* BarCodeInfo() const { return barCodeInfo_.get(); }
    void SetBarCodeInfo(TRMBarCodeInfo* value) { barCodeInfo_->Assign(value); }
    platform::TStBarCode& BarCode() const { return *barCode_; }
    bool DirectDraw() const { return Flag(1u << 1); }
    void SetDirectDraw(bool value) { SetFlag(1u << 1, value); }

    QString GetDisplayCaption() const override { return QStringLiteral("[BarCode]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    void ShowEditor() override;
    bool HasEditor() const override { return true; }

    // The code a memo line gives the current kind: the line trimmed when the
    // kind takes letters or the line is a number, else empty.
    QString CodeOfLine(const QString& line) const;

private:
    void DrawRefusal(platform::TCanvas& canvas, const QString& message);

    std::unique_ptr<platform::TStBarCode> barCode_;
    std::unique_ptr<TRMBarCodeInfo> barCodeInfo_;
};

// target becomes source turned counter-clockwise by angle degrees about its
// centre, in a picture of the same size (what leaves it is cut off); an
// angle of 0 or an empty source leaves target as it is.
void RMRotateMetafile(const platform::TMetafile& source, platform::TMetafile& target, int angle);

// Placed on a form, it only links the barcode objects into the program.
class TRMBarCodeObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMBarCodeObject)
    explicit TRMBarCodeObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

} // namespace zivurozuzidev
