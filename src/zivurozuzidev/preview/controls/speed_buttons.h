#pragma once

#include "zivurozuzidev/preview/controls/button_glyphs.h"
#include "zivurozuzidev/preview/controls/control_timer.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QShortcut;

// The tool button of every toolbar, palette and picker of the second
// engine's windows: a windowless control showing a glyph, a caption or both.
// It can stay down as one of a group, repeat its click while held, light up
// while the mouse is over it and carry a drop-down part that opens a popup
// menu, as a small arrow beside the glyph or as an arrow part at its right
// edge (combo style).
//
// Hover: one process-wide 125 ms timer watches the button the mouse last
// entered and lets it leave once the cursor is elsewhere; the timer, the
// hover button, the count of live buttons and the dither pattern of down
// buttons belong to the GUI thread and go with the last button.
//
// A button freed from its own OnClick (or its drop-down handler) is not
// touched once the handler returns.
namespace zivurozuzidev {

enum TRMButtonDisplayMode { rmdmBoth, rmdmGlyphOnly, rmdmTextOnly };

const platform::TTypeInfo& TypeInfoTRMButtonDisplayMode();

// ShowMenu: open the drop-down menu (preset: a menu is set); RemoveClicks:
// drop the presses on the button made while the menu was open (preset true).
using TRMButtonDropdownEvent = std::function<void(platform::TObject* Sender, bool& ShowMenu, bool& RemoveClicks)>;

class TRMSpeedButtonWidget;

class TRMSpeedButton : public platform::TGraphicControl {
public:
    KELVORA_CLASS(TRMSpeedButton)
    explicit TRMSpeedButton(platform::TComponent* owner);
    ~TRMSpeedButton() override;

    platform::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(platform::TAlignment value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    // Escape clicks the button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    // Enter clicks the button.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    TRMButtonDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TRMButtonDisplayMode value);
    bool Down() const { return down_; }
    // Forced false without a group; a down button of a group without
    // AllowAllUp is released only by another button of its group going down.
    void SetDown(bool value);
    bool DropdownAlways() const { return dropdownAlways_; }
    void SetDropdownAlways(bool value);
    bool DropdownArrow() const { return dropdownArrow_; }
    void SetDropdownArrow(bool value);
    int DropdownArrowWidth() const { return dropdownArrowWidth_; }
    // At least 7; in combo style the button grows or shrinks by the change.
    void SetDropdownArrowWidth(int value);
    bool DropdownCombo() const { return dropdownCombo_; }
    // Switching it widens (narrows) the button by DropdownArrowWidth + 2,
    // never below 1, unless the button is loading.
    void SetDropdownCombo(bool value);
    QMenu* DropdownMenu() const;
    void SetDropdownMenu(QMenu* value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    platform::TBitmap* Glyph() const { return glyph_->Glyph(); }
    // Copies the strip; NumGlyphs follows its shape.
    void SetGlyph(const platform::TBitmap* value);
    platform::TBitmap* GlyphMask() const { return glyph_->GlyphMask(); }
    void SetGlyphMask(const platform::TBitmap* value);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    bool HighlightWhenDown() const { return highlightWhenDown_; }
    void SetHighlightWhenDown(bool value);
    int ImageIndex() const { return glyph_->ImageIndex(); }
    void SetImageIndex(int value);
    platform::TImageList* Images() const { return glyph_->ImageList(); }
    // The glyph then comes from the list and Glyph is ignored; the list's
    // changes and removal are followed.
    void SetImages(platform::TImageList* value);
    platform::TButtonLayout Layout() const { return layout_; }
    void SetLayout(platform::TButtonLayout value);
    int Margin() const { return margin_; }
    // Values below −1 are ignored.
    void SetMargin(int value);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }
    bool NoBorder() const { return noBorder_; }
    void SetNoBorder(bool value);
    int NumGlyphs() const { return glyph_->NumGlyphs(); }
    // 0 becomes 1, more than 5 becomes 5; 1 while an image list is set.
    void SetNumGlyphs(int value);
    bool OldDisabledStyle() const { return glyph_->OldDisabledStyle(); }
    void SetOldDisabledStyle(bool value);
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool value);
    bool Repeating() const { return repeating_; }
    void SetRepeating(bool value) { repeating_ = value; }
    int RepeatDelay() const { return repeatDelay_; }
    void SetRepeatDelay(int value) { repeatDelay_ = value; }
    int RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(int value) { repeatInterval_ = value; }
    bool ShowBorderWhenInactive() const { return showBorderWhenInactive_; }
    void SetShowBorderWhenInactive(bool value) { showBorderWhenInactive_ = value; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool CallDormant() const { return glyph_->CallDormant(); }
    void SetCallDormant(bool value) { glyph_->SetCallDormant(value); }

    TRMButtonState97 State() const { return state_; }
    bool MouseInControl() const { return mouseInControl_; }
    // The glyph object, whose images the button draws.
    TButtonGlyph& ButtonGlyph() const { return *glyph_; }

    void MouseEntered();
    void MouseLeft();
    void Click() override;
    void Loaded() override;

    TRMButtonDropdownEvent OnDropdown;
    platform::TNotifyEvent OnMouseEnter;
    platform::TNotifyEvent OnMouseExit;

    // The button the hover timer watches, or nullptr.
    static TRMSpeedButton* HoverButton();

protected:
    // Draws the button into canvas, which covers the whole button.
    virtual void PaintButton(platform::TCanvas& canvas);
    // True between the start of a press and the end of its click, and
    // while the drop-down menu is open.
    bool PushedLook() const;
    bool ComboStyle() const { return dropdownCombo_ && usesDropdown_; }

    void ApplyCaption() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    friend class TRMSpeedButtonWidget;

    void Redraw();
    void GroupUpdate();
    void UpdateUsesDropdown();
    void UpdateShortcuts();
    void KeyClick(bool accelerator);
    bool OnMainPart(int x, int y) const;
    bool IsEnabledNow() const;
    void EnabledChanged();
    void Paint(QWidget& widget);

    void MouseDown(int x, int y, bool left, platform::TShiftState shift, bool doubleClick);
    void MouseMove(int x, int y, const QPoint& globalPos, platform::TShiftState shift);
    void MouseUp(int x, int y, bool left, platform::TShiftState shift);
    void RepeatTick();
    void FreeRepeatTimer();
    // Ends a press that lost the mouse.
    void CancelMode();
    void ShowDropdownMenu();

    platform::TAlignment alignment_ = platform::taCenter;
    bool allowAllUp_ = false;
    bool cancel_ = false;
    bool default_ = false;
    TRMButtonDisplayMode displayMode_ = rmdmBoth;
    bool down_ = false;
    bool dropdownAlways_ = false;
    bool dropdownArrow_ = true;
    int dropdownArrowWidth_ = 11;
    bool dropdownCombo_ = false;
    QPointer<QMenu> dropdownMenu_;
    bool flat_ = true;
    std::unique_ptr<TButtonGlyph> glyph_;
    int groupIndex_ = 0;
    int helpContext_ = 0;
    bool highlightWhenDown_ = true;
    platform::TButtonLayout layout_ = platform::blGlyphLeft;
    int margin_ = -1;
    int modalResult_ = 0;
    bool noBorder_ = false;
    bool opaque_ = true;
    bool repeating_ = false;
    int repeatDelay_ = 400;
    int repeatInterval_ = 100;
    bool showBorderWhenInactive_ = false;
    int spacing_ = 4;
    bool wordWrap_ = false;

    bool inClick_ = false;
    bool mouseInControl_ = false;
    bool mouseIsDown_ = false;
    bool menuIsDown_ = false;
    bool usesDropdown_ = false;
    // The mouse is held for this button (between a press and its release
    // or cancel, and not handed to a drop-down menu).
    bool capture_ = false;
    // While the drop-down menu is open, presses that reach the button are
    // dropped when the drop-down handler left RemoveClicks set.
    bool droppingPresses_ = false;
    // Where the mouse was last seen while held, for the repeat ticks.
    QPoint lastMouse_;
    std::unique_ptr<TRMControlTimer> repeatTimer_;
    TRMButtonState97 state_ = rmbsUp;
    bool lastEnabled_ = true;
    // Cleared by the destructor, so code that ran a handler can tell.
    std::shared_ptr<bool> alive_;
    // Children of the button's window, so they go with it.
    QPointer<QShortcut> defaultShortcut_;
    QPointer<QShortcut> enterShortcut_;
    QPointer<QShortcut> cancelShortcut_;
    QPointer<QShortcut> acceleratorShortcut_;
};

// The same button under the toolbars' class name.
class TRMToolbarButton : public TRMSpeedButton {
public:
    KELVORA_CLASS(TRMToolbarButton)
    using TRMSpeedButton::TRMSpeedButton;
};

} // namespace zivurozuzidev
