#pragma once

#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/dialog_components.h"

#include <memory>

// The controls a dialog page holds: label, edit, masked edit, memo, button,
// check box, radio button, list box, combo box, date edit, check-list box,
// panel, group box, image, bevel, speed button and bitmap button. Each
// object owns one platform control for its whole life, keeps the control's
// properties in its record, lets the designer paint the real control, and
// hands the control to the dialog page's form while a report is built,
// where the control's click events run script procedures. Scripts reach the
// control itself through the properties ending in Ctl.
namespace zivurozuzidev {

// How a combo box offers its items. In the lookup style an item is
// "display;value": the list shows the display part and Text gives the value.
enum class TRMComboBoxStyle : quint8 { rmcsDropDown, rmcsDropDownList, rmcsLookup };

const platform::TTypeInfo& TypeInfoTRMComboBoxStyle();

class TRMCustomControl : public TRMDialogControl {
public:
    KELVORA_CLASS(TRMCustomControl)
    ~TRMCustomControl() override;

    // Position and size in the report's units.
    double Left() const;
    void SetLeft(double value);
    double Top() const;
    void SetTop(double value);
    double Width() const;
    void SetWidth(double value);
    double Height() const;
    void SetHeight(double value);

    bool ShowHint() const;
    void SetShowHint(bool value);
    QString Hint() const;
    void SetHint(const QString& value);
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    bool Enabled() const;
    void SetEnabled(bool value);
    // The control's own click events.
    platform::TMethod OnClick() const;
    void SetOnClick(const platform::TMethod& value);
    platform::TMethod OnDblClick() const;
    void SetOnDblClick(const platform::TMethod& value);
    platform::TFont* Font() const override;
    void SetFont(platform::TFont* value) override;

    // The Ctl names give the platform control, whatever the class.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    // Joining a page puts the control on the report's hidden host form,
    // behind the others; leaving it takes the control off.
    void PlacedOnPage(TRMCustomPage* page) override;
    // The common record, then the member's own (SaveControl/LoadControl).
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

protected:
    // Takes the platform control the member class made; initial size is
    // the member's DefaultSize.
    explicit TRMCustomControl(std::unique_ptr<platform::TControl> control);
    // The member's record after its version word.
    virtual void LoadControl(platform::TStream& stream) = 0;
    virtual void SaveControl(platform::TStream& stream) = 0;
    // An item index that names no item reads as none, with a load error.
    int CheckedItemIndex(qint32 index, int count) const;
    // A width or spacing read from a record: one outside [low, high] reads
    // as the nearer bound, with a load error naming the field.
    qint32 ReadBounded(platform::TStream& stream, qint32 low, qint32 high, const char* field) const;

private:
    std::unique_ptr<platform::TControl> control_;
};

class TRMLabelControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMLabelControl)
    TRMLabelControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TLabel* LabelCtl() const { return label_; }
    // With AutoSize the object takes the label's size, else the label the
    // object's; then the control is painted.
    void Draw(platform::TCanvas* canvas) override;

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TLabel* label_;
};

class TRMEditControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMEditControl)
    TRMEditControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TEdit* EditCtl() const { return edit_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TEdit* edit_;
};

// The mask is not part of the record: a reloaded mask edit has none.
class TRMMaskEditControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMMaskEditControl)
    TRMMaskEditControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TMaskEdit* EditCtl() const { return edit_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TMaskEdit* edit_;
};

class TRMMemoControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMMemoControl)
    TRMMemoControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TMemo* MemoCtrl() const { return memo_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TMemo* memo_;
};

class TRMButtonControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMButtonControl)
    TRMButtonControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TButton* ButtonCtl() const { return button_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TButton* button_;
};

class TRMCheckBoxControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMCheckBoxControl)
    TRMCheckBoxControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TCheckBox* CheckBoxCtl() const { return checkBox_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TCheckBox* checkBox_;
};

class TRMRadioButtonControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMRadioButtonControl)
    TRMRadioButtonControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TRadioButton* RadioButtonCtl() const { return radioButton_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TRadioButton* radioButton_;
};

class TRMListBoxControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMListBoxControl)
    TRMListBoxControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TListBox* ListBoxCtl() const { return listBox_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TListBox* listBox_;
};

// The lookup style is an owner-drawn list that cannot be typed into: the
// items show their display part, Delete and Backspace clear the choice.
class TRMComboBoxControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMComboBoxControl)
    TRMComboBoxControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TComboBox* ComboBoxCtl() const { return comboBox_; }
    TRMComboBoxStyle Style() const { return style_; }
    void SetStyle(TRMComboBoxStyle value);
    // The control's text; in the lookup style the part after the first ";"
    // (at most 255 characters, blanks trimmed) when there is one.
    QString Text() const;
    void SetText(const QString& value);

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    void ComboKeyDown(quint16& key);
    void ComboDrawItem(int index, const platform::TRect& rect);

    platform::TComboBox* comboBox_;
    TRMComboBoxStyle style_ = TRMComboBoxStyle::rmcsDropDown;
};

// Date and time are kept as 4-byte floats in the record: whole days and the
// time of day to about a minute come back.
class TRMDateEditControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMDateEditControl)
    TRMDateEditControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TDateTimePicker* DateEditCtl() const { return dateEdit_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TDateTimePicker* dateEdit_;
    // The floats last read and what the picker made of them: an unchanged
    // picker writes them back as read.
    float readDate_ = 0;
    float readTime_ = 0;
    double pickedDate_ = -1;
    double pickedTime_ = -1;
};

// The check marks are not part of the record.
class TRMCheckListBoxControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMCheckListBoxControl)
    TRMCheckListBoxControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TCheckListBox* CheckListBox() const { return checkListBox_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TCheckListBox* checkListBox_;
};

// Containers: the designer moves the controls inside along with them, and
// freeing one leaves the controls inside to their objects.
class TRMPanelControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMPanelControl)
    TRMPanelControl();
    ~TRMPanelControl() override;
    void DefaultSize(int& width, int& height) const override;
    bool IsContainerControl() const override { return true; }
    platform::TPanel* Panel() const { return panel_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TPanel* panel_;
};

class TRMGroupBoxControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMGroupBoxControl)
    TRMGroupBoxControl();
    ~TRMGroupBoxControl() override;
    void DefaultSize(int& width, int& height) const override;
    bool IsContainerControl() const override { return true; }
    platform::TGroupBox* GroupBox() const { return groupBox_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TGroupBox* groupBox_;
};

class TRMImageControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMImageControl)
    TRMImageControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TImage* Image() const { return image_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TImage* image_;
};

class TRMBevelControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMBevelControl)
    TRMBevelControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TBevel* Bevel() const { return bevel_; }

protected:
    void LoadControl(platform::TStream&) override {}
    void SaveControl(platform::TStream&) override {}

private:
    platform::TBevel* bevel_;
};

class TRMSpeedButtonControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMSpeedButtonControl)
    TRMSpeedButtonControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TSpeedButton* SpeedButton() const { return speedButton_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TSpeedButton* speedButton_;
};

class TRMBitBtnControl : public TRMCustomControl {
public:
    KELVORA_CLASS(TRMBitBtnControl)
    TRMBitBtnControl();
    void DefaultSize(int& width, int& height) const override;
    platform::TBitBtn* BitBtn() const { return bitBtn_; }

protected:
    void LoadControl(platform::TStream& stream) override;
    void SaveControl(platform::TStream& stream) override;

private:
    platform::TBitBtn* bitBtn_;
};

// Placed on a form, it only links the dialog controls into the program.
class TRMDialogControls : public platform::TComponent {
public:
    KELVORA_CLASS(TRMDialogControls)
    explicit TRMDialogControls(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// The palette entries (the first ten on the dialog palette, the other seven
// under "DialogPage Additional") and the script classes; once.
void RMRegisterDialogControls();
void RMUnregisterDialogControls();

} // namespace zivurozuzidev
