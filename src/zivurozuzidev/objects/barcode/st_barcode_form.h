#pragma once

#include "platform/barcodes/barcode_components.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

// The editor of the barcode object over the one-dimensional component: the
// code (or an expression from the designer), the kind, the check character,
// the human-readable text, tall guard bars and the bar-to-space ratio, with
// a live preview. OK keeps the dialog open while the ratio is no number, so
// nothing of the object changes from a half-valid dialog.
namespace zivurozuzidev {

class TRMBarCodeView;

class TRMBarCodeForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMBarCodeForm)
    explicit TRMBarCodeForm(platform::TComponent* owner);
    ~TRMBarCodeForm() override;

    TRMBarCodeView* View() const { return view_; }
    void SetView(TRMBarCodeView* value) { view_ = value; }
    // The dialog filled from the view, and the view given the dialog's
    // values (the memo first).
    void Load();
    void Store();
    // The preview shows the kind and options chosen, with the code when the
    // kind takes it and a sample code otherwise.
    void UpdatePreview();

    platform::TGroupBox* GroupBox2;
    platform::TLabel* Label1;
    platform::TEdit* edtCode;
    platform::TSpeedButton* btnExpression;
    platform::TLabel* Label2;
    platform::TComboBox* cmbBarType;
    platform::TGroupBox* GroupBox1;
    platform::TCheckBox* chkCheckSum;
    platform::TCheckBox* chkViewText;
    platform::TCheckBox* chkTallGuardBars;
    platform::TLabel* Label3;
    platform::TEdit* edtZoom;
    platform::TSpeedButton* btnZoomUp;
    platform::TSpeedButton* btnZoomDown;
    platform::TPanel* Panel1;
    platform::TStBarCode* FBarCode;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    void Localize();
    void StepZoom(int step);
    void InsertExpression();
    void OkClick();

    TRMBarCodeView* view_ = nullptr;
    bool updating_ = false;
};

} // namespace zivurozuzidev
