#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/cursors.h"
#include "platform/graphics/font.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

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

class TControl;
class TWinControl;
class TCustomForm;
class TBitmap;
class TBrush;
class TList;
class TControlScrollBar;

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
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TDragMode { dmManual, dmAutomatic };
enum TImeMode {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel,
};

const TTypeInfo& TypeInfoTAlignment();
const TTypeInfo& TypeInfoTTextLayout();
const TTypeInfo& TypeInfoTBevelCut();
const TTypeInfo& TypeInfoTScrollStyle();
const TTypeInfo& TypeInfoTCheckBoxState();
const TTypeInfo& TypeInfoTEditCharCase();
const TTypeInfo& TypeInfoTCursor();
const TTypeInfo& TypeInfoTCaption();
const TTypeInfo& TypeInfoTModalResult();
const TTypeInfo& TypeInfoTAlign();
const TTypeInfo& TypeInfoTDragMode();
const TTypeInfo& TypeInfoTImeMode();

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

// What a drag carries from its source to the control it is dropped on.
class TDragObject : public TObject {
public:
    KELVORA_CLASS(TDragObject)
    TDragObject() = default;
};

// The drag object the platform makes for a control that starts a drag
// without one of its own; targets are handed the control as the source.
class TDragControlObject : public TDragObject {
public:
    KELVORA_CLASS(TDragControlObject)
    explicit TDragControlObject(TControl* control);
    // The dragged control; nullptr once it is gone.
    TControl* Control() const;

private:
    quint64 control_;
};

class TControl : public TComponent {
public:
    KELVORA_CLASS(TControl)
    // A control of exactly this class, in a plain widget.
    explicit TControl(TComponent* owner);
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
    TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // Where the control's client area starts on the screen, and points
    // between its client coordinates and the screen's.
    TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    // The side of its parent the control keeps to; the parent places its
    // aligned children again whenever its size or theirs changes.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);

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
    // Follows the parent's ShowHint while set.
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    void SetName(const QString& newName) override;

    void Invalidate();
    void Repaint();
    // Paints what is waiting to be painted now.
    void Update();
    void BringToFront();
    void SendToBack();
    int GetTextLen() const { return int(Caption().size()); }

    // A canvas that draws over the control: an image of the control's size,
    // transparent where nothing was drawn, shown above its widget.
    virtual TCanvas* Canvas();

    // Kept for the platform's script members; no behaviour of their own here.
    bool DesktopFont() const { return desktopFont_; }
    void SetDesktopFont(bool value) { desktopFont_ = value; }
    bool IsControl() const { return isControl_; }
    void SetIsControl(bool value) { isControl_ = value; }

    // Dragging. A control in dmAutomatic starts a drag when the left button
    // goes down on it; BeginDrag starts one from code, at once or after the
    // mouse has moved threshold pixels (-1: the platform's distance). While
    // it lasts the mouse moves reach the control under the pointer as
    // OnDragOver; the release drops on the last one that accepted (its
    // OnDragDrop) and ends with the source's OnEndDrag.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode value) { dragMode_ = value; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor value) { dragCursor_ = value; }
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;
    // A drop of source at (x, y): OnDragDrop.
    void DragDrop(TObject* source, int x, int y);

    // The control takes every mouse event until the capture is released.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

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
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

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
    friend void SetParents(const std::vector<std::pair<TControl*, TWinControl*>>& moves);
    void FontChanged();
    void AlignChanged();

    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> filter_;
    QString caption_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    quint32 style_;
    TWinControl* parent_ = nullptr;
    // In the parent's lists of controls (and of tabs, if windowed); SetParents
    // takes the controls it moves out of them together beforehand.
    bool listed_ = false;
    std::unique_ptr<TFont> font_;
    TColor color_;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool applyingParentFont_ = false;
    bool visible_ = true;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    QString hint_;
    TCursor cursor_ = crDefault;
    TAlign align_ = alNone;
    TDragMode dragMode_ = dmManual;
    TCursor dragCursor_ = crDrag;
    bool desktopFont_ = false;
    bool isControl_ = false;
    std::unique_ptr<TCanvas> canvas_;
    QPointer<QWidget> canvasOverlay_;
};

// A control that can hold other controls, take the focus and receive keys.
class TWinControl : public TControl {
public:
    KELVORA_CLASS(TWinControl)
    // A windowed control of exactly this class, in a plain widget.
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    // An index out of range raises EListError.
    TControl* Controls(int index) const;
    // The topmost visible child at a point of the client area: among the
    // direct children unless allLevels, the non-windowed ones unless
    // allowWinControls, the enabled ones unless allowDisabled.
    TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = false,
                           bool allLevels = false) const;
    // The control itself or one of its children at any depth.
    bool ContainsControl(const TControl* control) const;
    void InsertControl(TControl* control) { control->SetParent(this); }
    void RemoveControl(TControl* control);
    // The windowed controls in tab order, this one's first, then each
    // child's own list.
    void GetTabOrderList(TList& list) const;
    // The control and its ancestors are visible.
    bool Showing() const;
    // The brush the control's background is filled with: its colour.
    TBrush* Brush() const;

    // Aligned children are placed again after each change, unless held by
    // DisableAlign until the matching EnableAlign.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void Realign();
    // Sizes and fonts of the control and of its children (with their
    // places) times m / d.
    void ScaleBy(int m, int d);
    // Moves every child by (dx, dy).
    void ScrollBy(int dx, int dy);
    // Shows and hides the children's widgets as their Visible says.
    void UpdateControlState();

    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value) { ctl3D_ = value; }
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool value) { parentCtl3D_ = value; }
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode value) { imeMode_ = value; }
    const QString& ImeName() const { return imeName_; }
    void SetImeName(const QString& value) { imeName_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }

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
    friend void SetParents(const std::vector<std::pair<TControl*, TWinControl*>>& moves);
    void RebuildTabChain();
    void AlignControls();
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    TImeMode imeMode_ = imDontCare;
    QString imeName_;
    int helpContext_ = 0;
    mutable std::unique_ptr<TBrush> brush_;
};

// A control drawn on its parent that never takes the focus (label, image,
// bevel, speed button).
class TGraphicControl : public TControl {
public:
    KELVORA_CLASS(TGraphicControl)
    // A graphic control of exactly this class, in a plain widget.
    explicit TGraphicControl(TComponent* owner);

protected:
    TGraphicControl(TComponent* owner, QWidget* widget, quint32 style);
};

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
public:
    KELVORA_CLASS(TCustomControl)
    // A custom control of exactly this class, in a plain widget.
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}

    // Paints the control now.
    virtual void Paint() { Repaint(); }

protected:
    TCustomControl(TComponent* owner, QWidget* widget, quint32 style) : TWinControl(owner, widget, style) {}
};

// The control that takes the mouse wherever it goes, or nullptr; setting
// nullptr releases it.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// The windowed control under a point of the screen, or nullptr.
TControl* FindVCLWindow(TPoint screenPos);
// The control a drag at a point of the screen would reach: the topmost one
// under it, enabled unless allowDisabled; nullptr for none.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled);
// Ends a drag in progress without a drop.
void CancelDrag();
// The parts of a hint: before the first "|" and after it; a hint without
// one is both.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

// Runs control code from the toolkit's event handling. An exception it
// raises is shown by the application object instead of unwinding through
// the toolkit, which cannot pass it on.
void RunGuarded(const std::function<void()>& code);

} // namespace platform

namespace platform {

// A windowed control whose contents may scroll (scroll box, form).
class TScrollingWinControl : public TWinControl {
public:
    KELVORA_CLASS(TScrollingWinControl)
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;

    bool AutoScroll() const { return autoScroll_; }
    virtual void SetAutoScroll(bool value) { autoScroll_ = value; }
    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    // Scrolls so that the control, a child at any depth, shows.
    void ScrollInView(TControl* control);

protected:
    TScrollingWinControl(TComponent* owner, QWidget* widget, quint32 style);
    // A scroll bar's settings changed; the control shows them.
    virtual void ScrollBarChanged(TControlScrollBar&) {}
    // Where its contents stand on a scroll bar, as shown.
    virtual int ScrollPosOf(const TControlScrollBar& bar) const;

private:
    void MakeScrollBars();
    bool autoScroll_ = true;
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
};

} // namespace platform
