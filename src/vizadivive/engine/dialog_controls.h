#pragma once

#include "platform/widgets/std_controls.h"
#include "vizadivive/model/components/dialog_control.h"

#include <memory>

// The seventeen controls a dialog page can hold. Each makes its platform
// control and hands it to TfrxDialogControl; every property it publishes
// beyond the base reads and writes the platform control's property of the
// same name, so the designer, templates and scripts all see the control's
// own state.
namespace vizadivive {

class TfrxLabelControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxLabelControl)
    explicit TfrxLabelControl(platform::TComponent* owner);
    platform::TLabel* Label() const { return static_cast<platform::TLabel*>(Control()); }
    QString GetDescription() const override;

    // An auto-sized label reports the size its text takes; any other takes
    // the designed size.
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void BeforeStartReport() override;

private:
    void UpdateSize();
};

// The shared base of the edit, the memo and the masked edit: their change
// notification runs the script procedure named in OnChange.
class TfrxCustomEditControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxCustomEditControl)
    platform::TCustomEdit* Edit() const { return static_cast<platform::TCustomEdit*>(Control()); }

    QString OnChange;

protected:
    TfrxCustomEditControl(platform::TComponent* owner, std::unique_ptr<platform::TCustomEdit> edit);
};

class TfrxEditControl : public TfrxCustomEditControl {
public:
    KELVORA_CLASS(TfrxEditControl)
    explicit TfrxEditControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxMemoControl : public TfrxCustomEditControl {
public:
    KELVORA_CLASS(TfrxMemoControl)
    explicit TfrxMemoControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxMaskEditControl : public TfrxCustomEditControl {
public:
    KELVORA_CLASS(TfrxMaskEditControl)
    explicit TfrxMaskEditControl(platform::TComponent* owner);
    platform::TMaskEdit* MaskEdit() const { return static_cast<platform::TMaskEdit*>(Control()); }
    QString GetDescription() const override;
};

class TfrxButtonControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxButtonControl)
    explicit TfrxButtonControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxCheckBoxControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxCheckBoxControl)
    explicit TfrxCheckBoxControl(platform::TComponent* owner);
    platform::TCheckBox* CheckBox() const { return static_cast<platform::TCheckBox*>(Control()); }
    QString GetDescription() const override;
};

class TfrxRadioButtonControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxRadioButtonControl)
    explicit TfrxRadioButtonControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxListBoxControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxListBoxControl)
    explicit TfrxListBoxControl(platform::TComponent* owner);
    platform::TListBox* ListBox() const { return static_cast<platform::TListBox*>(Control()); }
    QString GetDescription() const override;
};

class TfrxComboBoxControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxComboBoxControl)
    explicit TfrxComboBoxControl(platform::TComponent* owner);
    platform::TComboBox* ComboBox() const { return static_cast<platform::TComboBox*>(Control()); }
    QString GetDescription() const override;

    QString OnChange;
};

class TfrxPanelControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxPanelControl)
    explicit TfrxPanelControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxGroupBoxControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxGroupBoxControl)
    explicit TfrxGroupBoxControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxDateEditControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxDateEditControl)
    explicit TfrxDateEditControl(platform::TComponent* owner);
    platform::TDateTimePicker* DateEdit() const { return static_cast<platform::TDateTimePicker*>(Control()); }
    QString GetDescription() const override;

    QString OnChange;
};

class TfrxImageControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxImageControl)
    explicit TfrxImageControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxBevelControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxBevelControl)
    explicit TfrxBevelControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

class TfrxBitBtnControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxBitBtnControl)
    explicit TfrxBitBtnControl(platform::TComponent* owner);
    QString GetDescription() const override;
};

// The object's GroupIndex is the speed button's group: it reaches the
// button whenever the button is drawn or a run starts.
class TfrxSpeedButtonControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxSpeedButtonControl)
    explicit TfrxSpeedButtonControl(platform::TComponent* owner);
    platform::TSpeedButton* SpeedButton() const { return static_cast<platform::TSpeedButton*>(Control()); }
    QString GetDescription() const override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void BeforeStartReport() override;
};

class TfrxCheckListBoxControl : public TfrxDialogControl {
public:
    KELVORA_CLASS(TfrxCheckListBoxControl)
    explicit TfrxCheckListBoxControl(platform::TComponent* owner);
    platform::TCheckListBox* CheckListBox() const { return static_cast<platform::TCheckListBox*>(Control()); }
    QString GetDescription() const override;
};

// Brings the controls into a program; it does nothing else.
class TfrxDialogControls : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxDialogControls)
    explicit TfrxDialogControls(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// Enters the controls into the designer's palette and the class registry.
// Each start-up calls it: the model's shut-down frees the palette, and a
// second call changes nothing.
void frxRegisterDialogControls();

} // namespace vizadivive
