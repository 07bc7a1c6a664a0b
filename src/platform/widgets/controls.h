#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/cursors.h"
#include "platform/graphics/font.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class QObject;

// Controls: components that each own one Qt widget and publish the
// platform's properties (bounds, colour, font, caption, visibility …) in the
// type information, so that the model's dialog controls and both script
// engines reach them by name. The widget stays behind a forward-declared
// pointer: code that only wraps controls never includes QtWidgets.
//
// A control frees its widget with itself; a widget freed first (with its Qt
// parent) is simply gone, the pointer becomes null. Windows built from
// controls are built in code; there are no form resources. No window or
// device handle is handed out.
namespace platform {

class TWinControl;
class TCustomForm;
class TBitmap;

// The colour a widget shows for a colour value (system colours from the
// application's palette, which widgets keep; report drawing resolves them
// through the fixed table of colors.h instead).
QColor WidgetColor(TColor color);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

const TTypeInfo& TypeInfoTAlignment();
const TTypeInfo& TypeInfoTTextLayout();
const TTypeInfo& TypeInfoTBevelCut();
const TTypeInfo& TypeInfoTScrollStyle();
const TTypeInfo& TypeInfoTCheckBoxState();
const TTypeInfo& TypeInfoTEditCharCase();
const TTypeInfo& TypeInfoTCursor();
const TTypeInfo& TypeInfoTCaption();
const TTypeInfo& TypeInfoTModalResult();

// Modal results.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// Control style flags (ControlStyle()).
enum TControlStyleFlag : quint32 {
    // The caption follows the name while the two are equal.
    csSetCaption = 1u << 0,
    // Takes part in keyboard focus and key events (a windowed control).
    csWindowed = 1u << 1,
    // The widget's own clicked signal makes the click, not a mouse release.
    csClickBySignal = 1u << 2,
};

class TControl : public TComponent {
public:
    KELVORA_CLASS(TControl)
    ~TControl() override;

    // The widget the control shows itself in; null once Qt freed it.
    QWidget* Widget() const;
    quint32 ControlStyle() const { return style_; }
    // The control of a widget (or of the nearest widget above it that belongs
    // to one), or nullptr.
    static TControl* FromWidget(const QWidget* widget);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form the control sits on (itself for a form), or nullptr.
    TCustomForm* ParentForm() const;

    int Left() const;
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    int Top() const;
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    int Width() const;
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    int Height() const;
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // Asks OnCanResize first when the size changes.
    virtual void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    void SetClientWidth(int value);
    int ClientHeight() const;
    void SetClientHeight(int value);

    // The control's text: the caption of labels, buttons and forms, the
    // contents of edits.
    virtual QString Caption() const;
    virtual void SetCaption(const QString& value);
    QString Text() const { return Caption(); }
    void SetText(const QString& value) { SetCaption(value); }

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    bool Enabled() const;
    void SetEnabled(bool value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    void SetName(const QString& newName) override;

    void Invalidate();
    void Repaint();
    void BringToFront();
    void SendToBack();

    // Paints the laid-out control, shown or hidden, into a bitmap of its size
    // filled with the button-face colour first.
    void PaintTo(TBitmap& bitmap);

    // The control's own native window: made, asked about and given back.
    // Only the GUI thread may call these; the handle itself is never handed out.
    void CreateWindowHandle();
    void DestroyWindowHandle();
    bool HandleAllocated() const;

    // Runs the click behaviour (a button's modal result) and OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    // Takes the widget over; style is a set of TControlStyleFlag, color the
    // class's default colour.
    TControl(TComponent* owner, QWidget* widget, quint32 style, TColor color = clBtnFace);

    // The palette role the control's Color paints (QPalette::ColorRole).
    virtual int ColorRole() const;
    // The widget's own text, for controls that show their caption.
    virtual void ApplyCaption() {}
    // Called after the caption or font reached the widget (auto-sizing labels).
    virtual void AdjustSize() {}
    // Keeps the bounds the user gave the widget by moving or sizing it.
    void BoundsFromWidget();
    void ApplyFont();
    void ApplyColor();
    // Takes over font and colour from the parent where the flags say so, and
    // passes them on to children.
    virtual void ParentChanged();

private:
    friend class TWinControl;
    friend class TControlEventFilter;
    void FontChanged();

    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> filter_;
    QString caption_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    quint32 style_;
    TWinControl* parent_ = nullptr;
    std::unique_ptr<TFont> font_;
    TColor color_;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool applyingParentFont_ = false;
    bool visible_ = true;
    bool showHint_ = false;
    QString hint_;
    TCursor cursor_ = crDefault;
};

// A control that can hold other controls, take the focus and receive keys.
class TWinControl : public TControl {
public:
    KELVORA_CLASS(TWinControl)
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(size_t(index)); }

    bool TabStop() const;
    void SetTabStop(bool value);
    int TabOrder() const;
    void SetTabOrder(int value);
    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    // The widget children are placed on (a scroll box's inner widget).
    virtual QWidget* ClientWidget() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    TWinControl(TComponent* owner, QWidget* widget, quint32 style);
    void ParentChanged() override;

private:
    friend class TControl;
    void RebuildTabChain();
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
};

// A control drawn on its parent that never takes the focus (label, image,
// bevel, speed button).
class TGraphicControl : public TControl {
public:
    KELVORA_CLASS(TGraphicControl)

protected:
    TGraphicControl(TComponent* owner, QWidget* widget, quint32 style);
};

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
public:
    KELVORA_CLASS(TCustomControl)

protected:
    using TWinControl::TWinControl;
};

} // namespace platform

namespace platform {

// A windowed control whose contents may scroll (scroll box, form).
class TScrollingWinControl : public TWinControl {
public:
    KELVORA_CLASS(TScrollingWinControl)

    bool AutoScroll() const { return autoScroll_; }
    virtual void SetAutoScroll(bool value) { autoScroll_ = value; }

protected:
    using TWinControl::TWinControl;

private:
    bool autoScroll_ = true;
};

} // namespace platform
