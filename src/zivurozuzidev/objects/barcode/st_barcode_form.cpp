/*
 * Builds and runs the modal dialog that edits a one-dimensional barcode object. The caller sets
 * the view, calls Load to copy the object into the controls, shows the dialog, and calls Store
 * only when it closes with mrOk. In between, changes in the controls lead to UpdatePreview, which
 * rebuilds the sample control from the dialog alone and leaves the object untouched. OkClick lets
 * the dialog close only with a ratio that parses, which Store relies on when it converts the same
 * text again.
 */
#include "zivurozuzidev/objects/barcode/st_barcode_form.h"

#include "platform/graphics/font.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"

namespace zivurozuzidev {

const platform::TClassInfo& TRMBarCodeForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMBarCodeForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

// Controls are created with the form as their owner, so the destructor has nothing to free.
// Handlers are attached after the controls exist, and Localize comes last because it writes to the
// finished labels and buttons.
TRMBarCodeForm::TRMBarCodeForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMBarCodeForm"));
    SetBorderStyle(platform::bsDialog);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(472);
    SetClientHeight(271);
    // Generic, so that it returns the control's own type and the result can go straight into the
    // typed member. The bounds are relative to the given parent, not to the form.
    const auto place = [this](auto* control, platform::TWinControl* parent, const char* name, int left, int top,
                              int width, int height) {
        control->SetParent(parent);
        control->SetName(QString::fromLatin1(name));
        control->SetBounds(left, top, width, height);
        return control;
    };

    // With a client width of 472, a left edge of 8 and a width of 456 leave a margin of 8 on the
    // right as well; the preview panel (196 + 268) and Cancel (389 + 75) end at the same 464.
    GroupBox2 = place(new platform::TGroupBox(this), this, "GroupBox2", 8, 4, 456, 76);
    GroupBox2->SetCaption(QStringLiteral("GroupBox2"));
    Label1 = place(new platform::TLabel(this), GroupBox2, "Label1", 10, 20, 90, 16);
    edtCode = place(new platform::TEdit(this), GroupBox2, "edtCode", 104, 16, 316, 22);
    btnExpression = place(new platform::TSpeedButton(this), GroupBox2, "btnExpression", 424, 16, 22, 22);
    btnExpression->SetCaption(QStringLiteral("…"));
    Label2 = place(new platform::TLabel(this), GroupBox2, "Label2", 10, 48, 90, 16);
    cmbBarType = place(new platform::TComboBox(this), GroupBox2, "cmbBarType", 104, 44, 180, 22);
    cmbBarType->SetStyle(platform::csDropDownList);
    // The item index is cast to TStBarCodeType and back, so these names must stay in the order of
    // that enumeration; a name put in the middle would shift the kinds after it.
    for (const char* name : {"UPC_A", "UPC_E", "EAN_8", "EAN_13", "Interleaved2of5", "Codabar", "Code11", "Code39",
                             "Code93", "Code128"})
        cmbBarType->Items()->Add(QString::fromLatin1(name));

    GroupBox1 = place(new platform::TGroupBox(this), this, "GroupBox1", 8, 84, 180, 148);
    chkCheckSum = place(new platform::TCheckBox(this), GroupBox1, "chkCheckSum", 10, 20, 160, 18);
    chkViewText = place(new platform::TCheckBox(this), GroupBox1, "chkViewText", 10, 44, 160, 18);
    chkTallGuardBars = place(new platform::TCheckBox(this), GroupBox1, "chkTallGuardBars", 10, 68, 160, 18);
    // Localize gives this box no caption, so the text set here is the one shown.
    chkTallGuardBars->SetCaption(QStringLiteral("Show TallGuardBars"));
    Label3 = place(new platform::TLabel(this), GroupBox1, "Label3", 10, 100, 50, 16);
    edtZoom = place(new platform::TEdit(this), GroupBox1, "edtZoom", 64, 96, 60, 22);
    // The two step buttons are 11 high each and stacked at 96 and 107, which together match the 22
    // of the edit beside them.
    btnZoomUp = place(new platform::TSpeedButton(this), GroupBox1, "btnZoomUp", 126, 96, 18, 11);
    btnZoomUp->SetCaption(QStringLiteral("▲"));
    btnZoomDown = place(new platform::TSpeedButton(this), GroupBox1, "btnZoomDown", 126, 107, 18, 11);
    btnZoomDown->SetCaption(QStringLiteral("▼"));

    Panel1 = place(new platform::TPanel(this), this, "Panel1", 196, 88, 268, 144);
    FBarCode = new platform::TStBarCode(this);
    FBarCode->SetName(QStringLiteral("FBarCode"));
    FBarCode->SetParent(Panel1);
    FBarCode->SetAlign(platform::alClient);

    // OK carries no modal result of its own: OkClick sets it once the ratio has been checked.
    // Cancel closes the dialog directly through mrCancel.
    btnOK = place(new platform::TButton(this), this, "btnOK", 304, 240, 75, 25);
    btnOK->SetDefault(true);
    btnCancel = place(new platform::TButton(this), this, "btnCancel", 389, 240, 75, 25);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);

    const auto preview = [this](platform::TObject*) { UpdatePreview(); };
    // Load runs before the dialog is shown, so this first preview already has the object's values.
    OnShow = preview;
    OnActivate = [this](platform::TObject*) { edtCode->SetFocus(); };
    edtCode->OnChange = preview;
    cmbBarType->OnChange = preview;
    chkCheckSum->OnClick = preview;
    chkViewText->OnClick = preview;
    chkTallGuardBars->OnClick = preview;
    // The ratio is previewed on leaving the box or on Enter rather than at each keystroke, so a
    // half-typed number such as "2." is not judged while it is being entered.
    edtZoom->OnExit = preview;
    edtZoom->OnKeyPress = [this](platform::TObject*, QChar& key) {
        if (key == QChar(u'\r'))
            UpdatePreview();
    };
    btnZoomUp->OnClick = [this](platform::TObject*) { StepZoom(1); };
    btnZoomDown->OnClick = [this](platform::TObject*) { StepZoom(-1); };
    btnExpression->OnClick = [this](platform::TObject*) { InsertExpression(); };
    btnOK->OnClick = [this](platform::TObject*) { OkClick(); };
    Localize();
    AfterConstruction();
}

TRMBarCodeForm::~TRMBarCodeForm() = default;

void TRMBarCodeForm::Localize()
{
    // Font name, size and character set come from the string resources, so a translation can
    // change them. Size and character set are parsed with toInt, which gives 0 for text that is no
    // number.
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetCaption(RMLoadStr(45650));
    Label1->SetCaption(RMLoadStr(45651));
    Label2->SetCaption(RMLoadStr(45652));
    Label3->SetCaption(RMLoadStr(45659));
    GroupBox1->SetCaption(RMLoadStr(45653));
    chkCheckSum->SetCaption(RMLoadStr(45654));
    chkViewText->SetCaption(RMLoadStr(45655));
    btnExpression->SetHint(RMLoadStr(45656));
    btnExpression->SetShowHint(true);
    btnOK->SetCaption(RMLoadStr(47000));
    btnCancel->SetCaption(RMLoadStr(47001));
}

// SetView must come first, as view_ is used without a test. The sample code stands in when the
// memo has no lines; otherwise the first line replaces it at the end.
void TRMBarCodeForm::Load()
{
    const TRMBarCodeInfo& info = *view_->BarCodeInfo();
    edtCode->SetText(RMBarCodeSampleCode);
    cmbBarType->SetItemIndex(int(info.BarCodeType()));
    chkCheckSum->SetChecked(info.AddCheckChar());
    edtZoom->SetText(platform::FloatToStr(info.BarToSpaceRatio()));
    chkViewText->SetChecked(info.ShowCode());
    chkTallGuardBars->SetChecked(info.TallGuardBars());
    if (view_->Memo()->Count() > 0)
        edtCode->SetText(view_->Memo()->Strings(0));
}

// The edit's text replaces the whole memo. An unselected kind (index -1) keeps the object's
// present one.
void TRMBarCodeForm::Store()
{
    TRMBarCodeInfo& info = *view_->BarCodeInfo();
    view_->Memo()->SetText(edtCode->Text());
    if (cmbBarType->ItemIndex() >= 0)
        info.SetBarCodeType(platform::TStBarCodeType(cmbBarType->ItemIndex()));
    info.SetAddCheckChar(chkCheckSum->Checked());
    info.SetBarToSpaceRatio(platform::StrToFloat(edtZoom->Text()));
    info.SetShowCode(chkViewText->Checked());
    info.SetTallGuardBars(chkTallGuardBars->Checked());
}

void TRMBarCodeForm::UpdatePreview()
{
    // Setting controls or the barcode can lead back here through their events; the flag makes such
    // a nested call return at once.
    if (updating_ || cmbBarType->ItemIndex() < 0)
        return;
    updating_ = true;
    try {
        // The sample goes in before the kind changes, so a code left from the previous preview is
        // not the one held while the new kind is set.
        FBarCode->SetCode(RMBarCodeSampleCode);
        FBarCode->SetBarCodeType(platform::TStBarCodeType(cmbBarType->ItemIndex()));
        FBarCode->SetAddCheckChar(chkCheckSum->Checked());
        FBarCode->SetBarToSpaceRatio(platform::StrToFloat(edtZoom->Text()));
        FBarCode->SetShowCode(chkViewText->Checked());
        FBarCode->SetTallGuardBars(chkTallGuardBars->Checked());
        const QString code = edtCode->Text();
        const auto type = FBarCode->BarCodeType();
        // Same split as TRMBarCodeView::CodeOfLine, and the two need to change together. "AB12" is
        // previewed as typed for Code39, while for EAN_13 the sample takes its place.
        const bool letters = type == platform::bcCodabar || type == platform::bcCode39 || type == platform::bcCode128;
        FBarCode->SetCode(letters || RMIsNumeric(code) ? code : RMBarCodeSampleCode);
    } catch (const platform::Exception&) {
        // A code the kind refuses, or a ratio that is no number: the sample.
        try {
            FBarCode->SetCode(RMBarCodeSampleCode);
        } catch (const platform::Exception&) {
            // Reached when the chosen kind refuses the sample too; the preview then holds an empty
            // code.
            FBarCode->SetCode(QString());
        }
    }
    updating_ = false;
}

// A zoom text that is no whole number stays as it is.
void TRMBarCodeForm::StepZoom(int step)
{
    int zoom = 0;
    if (!platform::TryStrToInt(edtZoom->Text(), zoom))
        return;
    // The lower limit is 1: stepping down from 1 gives max(1, 0), so the text stays "1".
    edtZoom->SetText(QString::number(std::max(1, zoom + step)));
    UpdatePreview();
}

void TRMBarCodeForm::InsertExpression()
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer == nullptr)
        return;
    // The result replaces the whole code. An empty result leaves the edit as it was, and without a
    // current designer the button does nothing.
    const QString expression = designer->InsertExpression(view_, QString());
    if (!expression.isEmpty())
        edtCode->SetText(expression);
}

void TRMBarCodeForm::OkClick()
{
    double ratio = 0;
    if (!platform::TryStrToFloat(edtZoom->Text(), ratio)) {
        // The second parse is there for its exception, whose message tells the user what is wrong
        // with the text. The return that follows leaves the modal result unset, so the dialog
        // stays open.
        try {
            platform::StrToFloat(edtZoom->Text());
        } catch (const platform::Exception& failure) {
            platform::MessageBox(failure.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        }
        return;
    }
    UpdatePreview();
    SetModalResult(platform::mrOk);
}

} // namespace zivurozuzidev
