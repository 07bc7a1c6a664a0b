#pragma once

#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <memory>

// The drop-down pickers of the designer's toolbars and dialogs: a popup
// window that opens below (or above) the control that called it, a panel
// with a speed button that opens one, the colour picker (automatic entry,
// 40 colour cells, other colour through the colour dialog) and the
// frame-line style picker.
//
// The popup is a frameless Qt popup: it takes no activation from the
// window, and a click outside closes it (a click on its own caller only
// closes it, never opens it again). Popups are built on first use and kept
// until their picker goes.
namespace zivurozuzidev {

// Where a popup of that size opens for a caller occupying callerRect (both
// in screen coordinates): below the caller, left-aligned with it; right-
// aligned with it when it would pass the screen's right edge; above it when
// it would pass the bottom; never at a negative coordinate.
QPoint RMPopupPosition(const QRect& callerRect, const QSize& popupSize, const QRect& screen);

class TRMPopupWindow : public platform::TForm {
public:
    KELVORA_CLASS(TRMPopupWindow)
    explicit TRMPopupWindow(platform::TComponent* owner);
    ~TRMPopupWindow() override;

    bool IsFocusable() const { return isFocusable_; }
    // The control that opened the popup; none once it closed.
    platform::TControl* Caller() const { return caller_; }
    // The owner the popup was made with.
    platform::TComponent* ParentOwner() const { return parentOwner_; }

    // Opens the popup at caller (see RMPopupPosition) without taking the
    // activation; nothing while it is open.
    void Popup(platform::TControl* caller);
    // Hides the popup and forgets its caller; OnClose is left to the
    // popup's owner.
    void Close(platform::TObject* sender);
    using platform::TCustomForm::Close;
    bool Showing() const;

    // Runs before the popup opens.
    platform::TNotifyEvent OnPopup;

private:
    friend class TRMPopupFilter;
    bool isFocusable_ = true;
    platform::TControl* caller_ = nullptr;
    platform::TComponent* parentOwner_ = nullptr;
    std::unique_ptr<QObject> filter_;
};

// A panel holding one speed button that opens a popup window from it.
class TRMPopupWindowButton : public platform::TCustomControl {
public:
    KELVORA_CLASS(TRMPopupWindowButton)
    explicit TRMPopupWindowButton(platform::TComponent* owner);
    ~TRMPopupWindowButton() override;

    TRMSpeedButton* Button() const { return button_; }
    bool Active() const { return active_; }
    // True opens the popup with the panel as caller, false releases the
    // button and hides the popup; nothing without a popup.
    void SetActive(bool value);
    // The popup; the pickers build theirs here on the first call.
    virtual TRMPopupWindow* DropDownPanel();
    // A popup given here deactivates the button when it is closed.
    void SetDropDownPanel(TRMPopupWindow* value);

    bool Flat() const { return button_->Flat(); }
    void SetFlat(bool value) { button_->SetFlat(value); }
    int ImageIndex() const { return button_->ImageIndex(); }
    void SetImageIndex(int value) { button_->SetImageIndex(value); }
    platform::TImageList* Images() const { return button_->Images(); }
    void SetImages(platform::TImageList* value) { button_->SetImages(value); }

    // The panel and its button together.
    void SetEnabled(bool value);
    // The button takes the panel's size.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    // The button's click and its drop-down part: open the popup, or without
    // one run the panel's own OnClick.
    void OpenStep();
    TRMPopupWindow* PlainDropDownPanel() const { return dropDownPanel_; }

private:
    void FocusChanged(QWidget* now);

    TRMSpeedButton* button_ = nullptr;
    bool active_ = false;
    TRMPopupWindow* dropDownPanel_ = nullptr;
    bool sizing_ = false;
    QMetaObject::Connection focusConnection_;
};

enum TRMColorType { rmptFont, rmptLine, rmptFill, rmptHighlight, rmptCustom };

const platform::TTypeInfo& TypeInfoTRMColorType();

// The 40 colours of the colour picker, row by row, five rows of eight.
const std::array<platform::TColor, 40>& RMPickerColors();

// The speed button of one colour cell or of the automatic entry.
class TRMColorSpeedButton : public TRMSpeedButton {
public:
    KELVORA_CLASS(TRMColorSpeedButton)
    explicit TRMColorSpeedButton(platform::TComponent* owner);

    platform::TColor CurColor() const { return curColor_; }
    void SetCurColor(platform::TColor value);

protected:
    void PaintButton(platform::TCanvas& canvas) override;

private:
    platform::TColor curColor_ = platform::clBlack;
};

class TRMColorPickerButton : public TRMPopupWindowButton {
public:
    KELVORA_CLASS(TRMColorPickerButton)
    explicit TRMColorPickerButton(platform::TComponent* owner);
    ~TRMColorPickerButton() override;

    TRMColorType ColorType() const { return colorType_; }
    // Loads the glyph of the type and sets the automatic colour and caption.
    void SetColorType(TRMColorType value);
    platform::TColor CurrentColor() const { return currentColor_; }
    // Also paints the colour bar of the button's glyph.
    void SetCurrentColor(platform::TColor value);
    platform::TColor AutoColor() const { return autoColor_; }
    const QString& AutoCaption() const { return autoCaption_; }
    void SetAutoCaption(const QString& value) { autoCaption_ = value; }
    int HoriMargin() const { return horiMargin_; }
    void SetHoriMargin(int value) { horiMargin_ = value; }
    int TopMargin() const { return topMargin_; }
    void SetTopMargin(int value) { topMargin_ = value; }
    int BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(int value) { bottomMargin_ = value; }
    int DragBarHeight() const { return dragBarHeight_; }
    void SetDragBarHeight(int value) { dragBarHeight_ = value; }
    int DragBarSpace() const { return dragBarSpace_; }
    void SetDragBarSpace(int value) { dragBarSpace_ = value; }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value) { buttonHeight_ = value; }
    int ColorSpace() const { return colorSpace_; }
    void SetColorSpace(int value) { colorSpace_ = value; }
    int ColorSize() const { return colorSize_; }
    void SetColorSize(int value) { colorSize_ = value; }
    int ColorSpaceTop() const { return colorSpaceTop_; }
    void SetColorSpaceTop(int value) { colorSpaceTop_ = value; }
    int ColorSpaceBottom() const { return colorSpaceBottom_; }
    void SetColorSpaceBottom(int value) { colorSpaceBottom_ = value; }
    // The colour dialog's custom colours.
    platform::TStrings* CustomColors() const { return colorDialog_->CustomColors(); }
    void SetCustomColors(platform::TStrings* value) { colorDialog_->SetCustomColors(value); }
    platform::TColorDialog* ColorDialog() const { return colorDialog_; }

    // Builds the popup on the first call, then marks the current colour.
    TRMPopupWindow* DropDownPanel() override;

    // After the current colour changed through the popup.
    platform::TNotifyEvent OnColorChange;

private:
    void ColorClick(platform::TObject* sender);
    void PaintColorBar();

    TRMPopupWindow* popup_ = nullptr;
    std::array<TRMColorSpeedButton*, 40> colorButtons_{};
    TRMColorSpeedButton* autoButton_ = nullptr;
    TRMSpeedButton* otherButton_ = nullptr;
    platform::TColorDialog* colorDialog_ = nullptr;
    TRMColorType colorType_ = rmptFill;
    platform::TColor currentColor_ = platform::clDefault;
    platform::TColor autoColor_ = platform::clDefault;
    QString autoCaption_;
    int horiMargin_ = 7;
    int topMargin_ = 2;
    int bottomMargin_ = 4;
    int dragBarHeight_ = 0;
    int dragBarSpace_ = 0;
    int buttonHeight_ = 22;
    int colorSpace_ = 0;
    int colorSize_ = 18;
    int colorSpaceTop_ = 4;
    int colorSpaceBottom_ = 4;
};

// The frame-line style picker: six line styles, reported by their tags
// 25 to 30.
class TRMFrameStyleButton : public TRMPopupWindowButton {
public:
    KELVORA_CLASS(TRMFrameStyleButton)
    explicit TRMFrameStyleButton(platform::TComponent* owner);
    ~TRMFrameStyleButton() override;

    int CurrentStyle() const { return currentStyle_; }
    // Stored only; the popup's buttons stay as they are.
    void SetCurrentStyle(int value) { currentStyle_ = value; }

    TRMPopupWindow* DropDownPanel() override;

    // The sender is the style button clicked (its tag is the style).
    platform::TNotifyEvent OnStyleChange;

private:
    void StyleClick(platform::TObject* sender);

    std::unique_ptr<TRMPopupWindow> popup_;
    int currentStyle_ = 0;
};

// The pictures the pickers load by resource name ("RM_FONTCOLOR",
// "RM_LINECOLOR", "RM_BACKGROUDCOLOR", "RM_HIGHLIGHTCOLOR" and
// "RM_BORDERSTYLE1" … "RM_BORDERSTYLE6"), our own drawings; a null image
// for another name. The lower-left pixel is the transparent colour.
QImage RMPickerImage(const QString& name);

} // namespace zivurozuzidev
