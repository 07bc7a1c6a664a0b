/*
 * Runs a clickable tool button as a small state machine and paints whatever state it is in.
 * TRMSpeedButtonWidget turns window events into MouseDown, MouseMove and MouseUp, which set
 * state_, the held-press flags and the hover mark. A completed press ends in Click, which toggles
 * the group state and then either runs the action or opens the drop-down menu. Paint renders
 * state_ through PaintButton. Handlers may free the button at several points, so the methods that
 * call them hold a copy of alive_ and test it before touching a member again.
 */
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/forms.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWidget>

namespace zivurozuzidev {

using namespace platform;

namespace {

// What all speed buttons share on the GUI thread.
struct TSharedState {
    std::unique_ptr<TRMControlTimer> hoverTimer;
    TRMSpeedButton* hoverButton = nullptr;
    int liveButtons = 0;
    // Highlight where row and column have the same parity, face elsewhere;
    // made on first need.
    QImage dither;
};

TSharedState& Shared()
{
    static TSharedState state;
    return state;
}

// Builds an 8 by 8 checkerboard of the two colours on the first call and returns the cached image
// afterwards. The null test doubles as the "not built yet" mark, which is why the destructor of
// the last button resets the image to a null one.
const QImage& DitherPattern()
{
    QImage& dither = Shared().dither;
    if (dither.isNull()) {
        dither = QImage(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                dither.setPixel(x, y, ColorToRgb((x & 1) == (y & 1) ? clBtnHighlight : clBtnFace));
    }
    return dither;
}

// Forgets the hover button as well as stopping the timer, because MouseMove treats a button as
// newly entered only while it is not the recorded hover button. Leaving the pointer set would keep
// the button from lighting up again.
void StopHover()
{
    TSharedState& s = Shared();
    if (s.hoverTimer)
        s.hoverTimer->Stop();
    s.hoverButton = nullptr;
}

// Gives nullptr when the point lies outside the application's own windows, since widgetAt finds
// nothing there. Callers compare the result with a button, so that case simply counts as "not over
// it".
TControl* ControlAt(const QPoint& globalPos)
{
    QWidget* widget = QApplication::widgetAt(globalPos);
    return widget != nullptr ? TControl::FromWidget(widget) : nullptr;
}

} // namespace

// The names stand in the order of the enumerators, so rmdmBoth is 0, rmdmGlyphOnly 1 and
// rmdmTextOnly 2. A new enumerator needs its name at the same position.
const TTypeInfo& TypeInfoTRMButtonDisplayMode()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(
        QStringLiteral("TRMButtonDisplayMode"),
        QStringList{QStringLiteral("rmdmBoth"), QStringLiteral("rmdmGlyphOnly"), QStringLiteral("rmdmTextOnly")});
    return t;
}

// The button's window: it paints the button and hands its mouse events to
// it before the control layer sees them, so the button raises the mouse
// events itself in the order its press and release steps need.
class TRMSpeedButtonWidget : public QWidget {
public:
    // Set by the button's constructor and cleared by its destructor. Events that reach the window
    // outside that span find nullptr and are left to the default handling.
    TRMSpeedButton* button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is installed on the window itself, so watched is normally this window.
        // Returning true for the mouse events consumes them, which keeps the control layer from
        // raising the same events a second time.
        if (watched != this || button == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: Mouse(static_cast<QMouseEvent&>(*event)); return true;
        // The window losing the activation ends a press, as the platform's
        // cancel mode does.
        case QEvent::WindowDeactivate: button->CancelMode(); return false;
        default: return false;
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        if (button != nullptr)
            button->Paint(*this);
    }

    // Qt also sends EnabledChange to a child when its parent is enabled or disabled, so the button
    // follows its surroundings and not just its own Enabled property.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (button == nullptr)
            return;
        if (event->type() == QEvent::EnabledChange)
            button->EnabledChanged();
        else if (event->type() == QEvent::FontChange)
            button->Redraw();
    }

private:
    void Mouse(QMouseEvent& e)
    {
        // The button is held in a local because a handler run by the calls below may free it.
        // Nothing is read from it after those calls return.
        TRMSpeedButton* b = button;
        const QPoint p = e.position().toPoint();
        const bool dbl = e.type() == QEvent::MouseButtonDblClick;
        switch (e.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // While the drop-down menu is open, a press that reaches the
            // button (Qt hands on the press that closed the menu) is dropped.
            if (b->droppingPresses_)
                return;
            b->MouseDown(p.x(), p.y(), e.button() == Qt::LeftButton,
                         ShiftStateFromQt(int(e.modifiers()), int(e.buttons()), dbl), dbl);
            break;
        case QEvent::MouseButtonRelease:
            b->MouseUp(p.x(), p.y(), e.button() == Qt::LeftButton,
                       ShiftStateFromQt(int(e.modifiers()), int(e.buttons())));
            break;
        default:
            b->MouseMove(p.x(), p.y(), e.globalPosition().toPoint(),
                         ShiftStateFromQt(int(e.modifiers()), int(e.buttons())));
            break;
        }
    }
};

const TClassInfo& TRMSpeedButton::StaticClassInfo()
{
    using P = TPropBuilder<TRMSpeedButton>;
    using B = TRMSpeedButton;
    // The defaults given here repeat the initialisers of the matching fields in the class, for
    // example 11 for dropdownArrowWidth_ and 400 for repeatDelay_. The two places have to be
    // changed together.
    static const TClassInfo info = TClassInfo::Component<TRMSpeedButton>(
        QStringLiteral("TRMSpeedButton"), TGraphicControl::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &B::Alignment, &B::SetAlignment).Default(taCenter),
            P::Bool("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false),
            P::Bool("Cancel", &B::Cancel, &B::SetCancel).Default(false),
            P::String("Caption", &B::Caption, &B::SetCaption, TypeInfoTCaption()),
            P::Integer("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(0),
            P::Bool("Default", &B::Default, &B::SetDefault).Default(false),
            P::Enum("DisplayMode", TypeInfoTRMButtonDisplayMode(), &B::DisplayMode, &B::SetDisplayMode)
                .Default(rmdmBoth),
            P::Bool("Down", &B::Down, &B::SetDown).Default(false),
            P::Bool("DropdownAlways", &B::DropdownAlways, &B::SetDropdownAlways).Default(false),
            P::Bool("DropdownArrow", &B::DropdownArrow, &B::SetDropdownArrow).Default(true),
            P::Integer("DropdownArrowWidth", &B::DropdownArrowWidth, &B::SetDropdownArrowWidth).Default(11),
            P::Bool("DropdownCombo", &B::DropdownCombo, &B::SetDropdownCombo).Default(false),
            P::Bool("Flat", &B::Flat, &B::SetFlat).Default(true),
            P::Object("Glyph", &B::Glyph, &B::SetGlyph),
            P::Object("GlyphMask", &B::GlyphMask, &B::SetGlyphMask),
            P::Integer("HelpContext", &B::HelpContext, &B::SetHelpContext).Default(0),
            P::Bool("HighlightWhenDown", &B::HighlightWhenDown, &B::SetHighlightWhenDown).Default(true),
            P::Integer("ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1),
            P::Object("Images", &B::Images, &B::SetImages),
            P::Enum("Layout", TypeInfoTButtonLayout(), &B::Layout, &B::SetLayout).Default(blGlyphLeft),
            P::Integer("Margin", &B::Margin, &B::SetMargin).Default(-1),
            P::Ordinal("ModalResult", TypeInfoTModalResult(), &B::ModalResult, &B::SetModalResult).Default(0),
            P::Bool("NoBorder", &B::NoBorder, &B::SetNoBorder).Default(false),
            P::Integer("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1),
            P::Bool("OldDisabledStyle", &B::OldDisabledStyle, &B::SetOldDisabledStyle).Default(false),
            P::Bool("Opaque", &B::Opaque, &B::SetOpaque).Default(true),
            P::Bool("Repeating", &B::Repeating, &B::SetRepeating).Default(false),
            P::Integer("RepeatDelay", &B::RepeatDelay, &B::SetRepeatDelay).Default(400),
            P::Integer("RepeatInterval", &B::RepeatInterval, &B::SetRepeatInterval).Default(100),
            P::Bool("ShowBorderWhenInactive", &B::ShowBorderWhenInactive, &B::SetShowBorderWhenInactive)
                .Default(false),
            P::Integer("Spacing", &B::Spacing, &B::SetSpacing).Default(4),
            P::Bool("WordWrap", &B::WordWrap, &B::SetWordWrap).Default(false),
        });
    return info;
}

const TClassInfo& TRMToolbarButton::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TRMToolbarButton>(
        QStringLiteral("TRMToolbarButton"), TRMSpeedButton::StaticClassInfo(), {});
    return info;
}

TRMSpeedButton* TRMSpeedButton::HoverButton()
{
    return Shared().hoverButton;
}

// The base class receives a new TRMSpeedButtonWidget as the button's window, and this is what
// makes the static_casts of Widget() here and in the destructor valid. The opaque paint attribute
// set below matches the initial values of opaque_ and flat_.
TRMSpeedButton::TRMSpeedButton(TComponent* owner)
    : TGraphicControl(owner, new TRMSpeedButtonWidget, csClickBySignal)
    , glyph_(std::make_unique<TButtonGlyph>())
    , alive_(std::make_shared<bool>(true))
{
    TSharedState& shared = Shared();
    if (!shared.hoverTimer)
        shared.hoverTimer = RMNewControlTimer();
    ++shared.liveButtons;
    auto* widget = static_cast<TRMSpeedButtonWidget*>(Widget());
    widget->button = this;
    // Installed after the control layer's filter, so it sees the mouse first.
    widget->installEventFilter(widget);
    widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    SetBounds(0, 0, 22, 23);
    glyph_->OnChange = [this] { Redraw(); };
}

// The alive flag falls first, so a method further up the call stack sees the end of the button as
// soon as its handler returns. The window is cut off next, and only then are the hover mark,
// timers, shortcuts and glyph taken down. OnChange is cleared before the glyph goes, so it can no
// longer call Redraw on a half-destroyed button.
TRMSpeedButton::~TRMSpeedButton()
{
    *alive_ = false;
    if (auto* w = static_cast<TRMSpeedButtonWidget*>(Widget()))
        w->button = nullptr;
    TSharedState& shared = Shared();
    if (shared.hoverButton == this)
        StopHover();
    FreeRepeatTimer();
    for (QPointer<QShortcut>* s : {&defaultShortcut_, &enterShortcut_, &cancelShortcut_, &acceleratorShortcut_})
        delete s->data();
    glyph_->OnChange = nullptr;
    glyph_.reset();
    // The shared state is a function static and would otherwise hold the timer and the image until
    // the process ends. A button created later makes both again.
    if (--shared.liveButtons == 0) {
        shared.hoverTimer.reset();
        shared.dither = QImage();
    }
}

// ---------------------------------------------------------------------------
// Properties

void TRMSpeedButton::Redraw()
{
    Invalidate();
}

void TRMSpeedButton::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Redraw();
}

// GroupUpdate copies the new value to the other buttons of the group, so the whole group keeps one
// AllowAllUp setting.
void TRMSpeedButton::SetAllowAllUp(bool value)
{
    if (value == allowAllUp_)
        return;
    allowAllUp_ = value;
    GroupUpdate();
}

void TRMSpeedButton::SetCancel(bool value)
{
    if (value == cancel_)
        return;
    cancel_ = value;
    UpdateShortcuts();
}

void TRMSpeedButton::SetDefault(bool value)
{
    if (value == default_)
        return;
    default_ = value;
    UpdateShortcuts();
}

// A down button that joins a group releases any button already down there, because GroupUpdate
// runs from the newcomer's side. It also imposes its own AllowAllUp on the group.
void TRMSpeedButton::SetGroupIndex(int value)
{
    if (value == groupIndex_)
        return;
    groupIndex_ = value;
    GroupUpdate();
}

void TRMSpeedButton::SetDisplayMode(TRMButtonDisplayMode value)
{
    if (value == displayMode_)
        return;
    displayMode_ = value;
    Redraw();
}

// A request to go up is refused while the button is down and AllowAllUp is off; GroupUpdate gets
// round this by writing the sibling's fields directly. With group index 0 the value becomes false
// before the comparison, so SetDown(true) on an ungrouped up button does nothing.
void TRMSpeedButton::SetDown(bool value)
{
    if (groupIndex_ == 0)
        value = false;
    if (value == down_ || (down_ && !allowAllUp_))
        return;
    down_ = value;
    // A disabled button still records down_ but shows rmbsDisabled. EnabledChanged restores
    // rmbsExclusive from down_ when the button is enabled again.
    state_ = !IsEnabledNow() ? rmbsDisabled : value ? rmbsExclusive : rmbsUp;
    Redraw();
    if (value)
        GroupUpdate();
}

// Makes the other speed buttons on the same parent with the same group index agree with this one.
// If buttons A and B share group 1, B is down and A goes down, B's down_ is cleared and its state
// becomes rmbsUp. An up button releases nobody and only passes on AllowAllUp. Without a parent or
// a group there is nothing to do.
void TRMSpeedButton::GroupUpdate()
{
    if (groupIndex_ == 0 || Parent() == nullptr)
        return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TRMSpeedButton*>(parent->Controls(i));
        if (other == nullptr || other == this || other->groupIndex_ != groupIndex_)
            continue;
        if (down_ && other->down_) {
            other->down_ = false;
            other->state_ = other->IsEnabledNow() ? rmbsUp : rmbsDisabled;
            other->Redraw();
        }
        other->allowAllUp_ = allowAllUp_;
    }
}

void TRMSpeedButton::SetDropdownAlways(bool value)
{
    if (value == dropdownAlways_)
        return;
    dropdownAlways_ = value;
    UpdateUsesDropdown();
}

void TRMSpeedButton::SetDropdownArrow(bool value)
{
    if (value == dropdownArrow_)
        return;
    dropdownArrow_ = value;
    Redraw();
}

void TRMSpeedButton::SetDropdownArrowWidth(int value)
{
    // A value of 5 is raised to 7 before the comparison. In combo style a change from 11 to 7
    // gives a growth of -4, so a button 35 wide becomes 31 wide.
    value = std::max(7, value);
    if (value == dropdownArrowWidth_)
        return;
    const int grow = value - dropdownArrowWidth_;
    dropdownArrowWidth_ = value;
    if (dropdownCombo_ && !HasState(csLoading))
        SetWidth(Width() + grow);
    Redraw();
}

void TRMSpeedButton::SetDropdownCombo(bool value)
{
    if (value == dropdownCombo_)
        return;
    dropdownCombo_ = value;
    if (!HasState(csLoading)) {
        // The arrow part takes the arrow width plus 2, the same sum used by hit testing and
        // painting. With the initial arrow width of 11, a button 22 wide becomes 35 and returns to
        // 22 when switched back; a button 10 wide would reach -3 and is set to 1 instead.
        const int part = dropdownArrowWidth_ + 2;
        const int width = value ? Width() + part : Width() - part;
        SetWidth(width <= 0 ? 1 : width);
    }
    Redraw();
}

QMenu* TRMSpeedButton::DropdownMenu() const
{
    return dropdownMenu_.data();
}

void TRMSpeedButton::SetDropdownMenu(QMenu* value)
{
    if (value == dropdownMenu_)
        return;
    // The old menu's destroyed signal must be cut before the switch. Otherwise its later
    // destruction would run the handler below and clear the menu set in its place.
    if (dropdownMenu_)
        QObject::disconnect(dropdownMenu_, &QObject::destroyed, Widget(), nullptr);
    dropdownMenu_ = value;
    // A menu freed elsewhere leaves the button.
    if (value != nullptr && Widget() != nullptr)
        QObject::connect(value, &QObject::destroyed, Widget(), [this] {
            // The QPointer empties itself when the menu dies, but usesDropdown_ is a cached value
            // and has to be worked out again. The button's window is the context of the
            // connection, so the handler goes with the window.
            dropdownMenu_ = nullptr;
            UpdateUsesDropdown();
        });
    UpdateUsesDropdown();
}

// Keeps usesDropdown_ in step with its two sources, so every change to dropdownAlways_ or
// dropdownMenu_ must end here. It repaints only if an arrow or a combo part could appear or
// vanish.
void TRMSpeedButton::UpdateUsesDropdown()
{
    const bool uses = dropdownAlways_ || dropdownMenu_ != nullptr;
    if (uses == usesDropdown_)
        return;
    usesDropdown_ = uses;
    if (dropdownArrow_ || dropdownCombo_)
        Redraw();
}

void TRMSpeedButton::SetFlat(bool value)
{
    if (value == flat_)
        return;
    flat_ = value;
    // The attribute tells Qt that the paint covers every pixel. The condition has to stay the same
    // as in SetOpaque and Paint: if it were set for a transparent flat button, the places left
    // undrawn would not show the parent.
    if (QWidget* w = Widget())
        w->setAttribute(Qt::WA_OpaquePaintEvent, opaque_ || !flat_);
    Redraw();
}

void TRMSpeedButton::SetOpaque(bool value)
{
    if (value == opaque_)
        return;
    opaque_ = value;
    if (QWidget* w = Widget())
        w->setAttribute(Qt::WA_OpaquePaintEvent, opaque_ || !flat_);
    Invalidate();
}

// The cached images are dropped before the strip is replaced. A null value assigns an empty
// bitmap, which clears the glyph. SetNumGlyphs returns early when the count is unchanged, so the
// Redraw at the end is needed for a new strip of the same shape.
void TRMSpeedButton::SetGlyph(const TBitmap* value)
{
    glyph_->Invalidate();
    const TBitmap empty;
    glyph_->Glyph()->Assign(value != nullptr ? value : &empty);
    SetNumGlyphs(glyph_->AutoNumGlyphs());
    Redraw();
}

void TRMSpeedButton::SetGlyphMask(const TBitmap* value)
{
    glyph_->SetGlyphMask(value);
    Redraw();
}

void TRMSpeedButton::SetHighlightWhenDown(bool value)
{
    if (value == highlightWhenDown_)
        return;
    highlightWhenDown_ = value;
    if (down_)
        Redraw();
}

void TRMSpeedButton::SetImageIndex(int value)
{
    glyph_->SetImageIndex(value);
}

void TRMSpeedButton::SetImages(TImageList* value)
{
    TImageList* old = glyph_->ImageList();
    if (value == old)
        return;
    // Free notifications move with the list: the old one is released and the new one registered,
    // so that Notification hears of its removal and calls back here with nullptr.
    if (old != nullptr)
        RemoveFreeNotification(old);
    glyph_->SetImageList(value);
    if (value != nullptr)
        FreeNotification(value);
    SetNumGlyphs(glyph_->AutoNumGlyphs());
    Redraw();
}

void TRMSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component != nullptr && component == glyph_->ImageList())
        SetImages(nullptr);
}

void TRMSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    Redraw();
}

void TRMSpeedButton::SetMargin(int value)
{
    if (value < -1 || value == margin_)
        return;
    margin_ = value;
    Redraw();
}

void TRMSpeedButton::SetNoBorder(bool value)
{
    if (value == noBorder_)
        return;
    noBorder_ = value;
    Invalidate();
}

void TRMSpeedButton::SetNumGlyphs(int value)
{
    value = std::clamp(value, 1, 5);
    if (value == glyph_->NumGlyphs())
        return;
    glyph_->SetNumGlyphs(value);
    Redraw();
}

void TRMSpeedButton::SetOldDisabledStyle(bool value)
{
    glyph_->SetOldDisabledStyle(value);
    Redraw();
}

void TRMSpeedButton::SetSpacing(int value)
{
    if (value == spacing_)
        return;
    spacing_ = value;
    Redraw();
}

void TRMSpeedButton::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    Redraw();
}

// The accelerator is derived from the caption, so the shortcuts are renewed along with the
// picture.
void TRMSpeedButton::ApplyCaption()
{
    UpdateShortcuts();
    Redraw();
}

void TRMSpeedButton::Loaded()
{
    TGraphicControl::Loaded();
    // The image a button first shows is made now rather than at its first paint.
    glyph_->StateImage(IsEnabledNow() ? rmbsUp : rmbsDisabled);
}

// ---------------------------------------------------------------------------
// Keys

// Enter (Default), Escape (Cancel) and the caption's accelerator click the
// button; each is a shortcut of the button's window.
void TRMSpeedButton::UpdateShortcuts()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    // Deletes the old shortcut first and leaves the slot null if the new one is not wanted or its
    // key sequence is empty. Calling it repeatedly therefore never stacks up two shortcuts for one
    // slot.
    auto renew = [w](QPointer<QShortcut>& slot, bool wanted, const QKeySequence& keys, std::function<void()> act) {
        delete slot.data();
        slot = nullptr;
        if (!wanted || keys.isEmpty())
            return;
        slot = new QShortcut(keys, w);
        slot->setContext(Qt::WindowShortcut);
        QObject::connect(slot.data(), &QShortcut::activated, w, std::move(act));
    };
    // Qt tells the main Return key from the Enter key of the numeric pad, so Default needs two
    // shortcuts.
    renew(defaultShortcut_, default_, QKeySequence(Qt::Key_Return), [this] { KeyClick(false); });
    renew(enterShortcut_, default_, QKeySequence(Qt::Key_Enter), [this] { KeyClick(false); });
    renew(cancelShortcut_, cancel_, QKeySequence(Qt::Key_Escape), [this] { KeyClick(false); });
    // A caption such as "&Save" yields Alt+S where the platform uses mnemonics. A caption without
    // a marked letter yields an empty sequence and so no shortcut.
    renew(acceleratorShortcut_, true, QKeySequence::mnemonic(Caption()), [this] { KeyClick(true); });
}

// An accelerator is ignored when only the glyph is shown, since its underlined letter is not
// visible then; Enter and Escape still work. The remaining tests make a key do nothing on a button
// that is hidden or disabled or whose parent cannot take the focus.
void TRMSpeedButton::KeyClick(bool accelerator)
{
    if (accelerator && displayMode_ == rmdmGlyphOnly)
        return;
    if (Parent() == nullptr || !Parent()->CanFocus() || !IsEnabledNow() || !Visible())
        return;
    Click();
}

// ---------------------------------------------------------------------------
// State

bool TRMSpeedButton::IsEnabledNow() const
{
    const QWidget* w = Widget();
    return Enabled() && (w == nullptr || w->isEnabled());
}

// Compares with lastEnabled_ because a change notice does not always change the combined result.
// Disabling abandons a press in progress without a click: the held flags, hover mark and repeat
// timer all go, so a later release finds mouseIsDown_ false.
void TRMSpeedButton::EnabledChanged()
{
    const bool enabled = IsEnabledNow();
    if (enabled == lastEnabled_)
        return;
    lastEnabled_ = enabled;
    if (!enabled) {
        state_ = rmbsDisabled;
        mouseInControl_ = false;
        mouseIsDown_ = false;
        capture_ = false;
        if (Shared().hoverButton == this)
            StopHover();
        FreeRepeatTimer();
    } else if (state_ == rmbsDisabled) {
        state_ = down_ ? rmbsExclusive : rmbsUp;
    }
    Redraw();
}

// Tests for the part that performs the ordinary click. With a width of 35 and an arrow width of 11
// in combo style, x from 0 to 21 is the main part and x from 22 belongs to the arrow, the same
// border MouseDown uses.
bool TRMSpeedButton::OnMainPart(int x, int y) const
{
    const int right = Width() - (ComboStyle() ? dropdownArrowWidth_ + 2 : 0);
    return x >= 0 && x < right && y >= 0 && y < Height();
}

// A press on the arrow part of a combo button leaves the main part raised, while a button that is
// down in its group stays sunken throughout.
bool TRMSpeedButton::PushedLook() const
{
    return state_ == rmbsExclusive || (state_ == rmbsDown && !(ComboStyle() && menuIsDown_));
}

// Only rmbsUp turns into rmbsMouseIn; a pressed or down button keeps its state and merely records
// that the mouse is inside. The early return keeps OnMouseEnter from firing twice for one visit.
void TRMSpeedButton::MouseEntered()
{
    if (!IsEnabledNow() || mouseInControl_)
        return;
    mouseInControl_ = true;
    if (state_ == rmbsUp)
        state_ = rmbsMouseIn;
    if (flat_ || NumGlyphs() == 5)
        Redraw();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

// Does nothing while a press is held, so a drag off the button does not count as leaving. The
// hover timer keeps running in that case and makes the button leave on a tick after the release.
void TRMSpeedButton::MouseLeft()
{
    if (!IsEnabledNow() || !mouseInControl_ || mouseIsDown_)
        return;
    mouseInControl_ = false;
    if (Shared().hoverButton == this)
        StopHover();
    const TRMButtonState97 old = state_;
    // During Click the pressed state is kept, because Click calls this method before its action
    // runs and still wants the button to look pressed.
    if (state_ == rmbsMouseIn || (state_ == rmbsDown && !inClick_))
        state_ = down_ ? rmbsExclusive : rmbsUp;
    // The last condition is true just when a pressed state was given up. From rmbsMouseIn both
    // sides are true and cancel out, so a raised button is not repainted merely for the mouse
    // going away.
    if (flat_ || NumGlyphs() == 5 || ((old == rmbsMouseIn) != (state_ != old)))
        Redraw();
    if (OnMouseExit)
        OnMouseExit(this);
}

// ---------------------------------------------------------------------------
// Mouse

void TRMSpeedButton::MouseDown(int x, int y, bool left, TShiftState shift, bool doubleClick)
{
    const std::shared_ptr<bool> alive = alive_;
    const TMouseButton button = left ? mbLeft : (shift & ssRight ? mbRight : mbMiddle);
    auto raiseEvents = [&] {
        if (OnMouseDown)
            OnMouseDown(this, button, shift, x, y);
        // A double click reaches its handler only on a down button.
        if (*alive && doubleClick && left && down_ && OnDblClick)
            OnDblClick(this);
        return *alive;
    };
    if (!IsEnabledNow()) {
        raiseEvents();
        return;
    }
    MouseEntered();
    if (!left) {
        raiseEvents();
        return;
    }
    lastMouse_ = {x, y};
    // Without combo style the whole button opens the menu. In combo style only the arrow part
    // does, so at a width of 35 and an arrow width of 11 that means x of 22 or more.
    menuIsDown_ = usesDropdown_ && (!ComboStyle() || x >= Width() - dropdownArrowWidth_ - 2);
    if (!down_) {
        state_ = rmbsDown;
        Redraw();
    } else if (allowAllUp_) {
        Redraw();
    }
    // A press that opens the menu is not marked as held, so its release does not click a second
    // time.
    if (!menuIsDown_) {
        mouseIsDown_ = true;
        capture_ = true;
    }
    if (!raiseEvents())
        return;
    if (menuIsDown_) {
        Click();
        if (!*alive)
            return;
    } else if (repeating_) {
        Click();
        if (!*alive)
            return;
        if (!repeatTimer_)
            repeatTimer_ = RMNewControlTimer();
        // The first wait is the longer delay. With 400 and 100 the clicks come at the press, then
        // about 400 ms later, then about every 100 ms, as RepeatTick switches to the interval.
        repeatTimer_->Stop();
        repeatTimer_->OnTimer = [this] { RepeatTick(); };
        repeatTimer_->Start(repeatDelay_);
    }
    // Cleared only after the menu has closed, because Click, ShowDropdownMenu and the painting all
    // read it to tell an arrow press from a main press.
    menuIsDown_ = false;
}

void TRMSpeedButton::MouseMove(int x, int y, const QPoint& globalPos, TShiftState shift)
{
    const std::shared_ptr<bool> alive = alive_;
    if (capture_)
        lastMouse_ = {x, y};
    if (OnMouseMove) {
        OnMouseMove(this, shift, x, y);
        if (!*alive)
            return;
    }
    TSharedState& shared = Shared();
    // Qt keeps sending moves to the pressed window even with the cursor outside it, so the
    // position is checked before the button is taken as entered. The previous hover button leaves
    // at once instead of waiting for its next timer tick.
    if (shared.hoverButton != this && ControlAt(globalPos) == this) {
        if (TRMSpeedButton* previous = shared.hoverButton)
            previous->MouseLeft();
        // With no active window in the application the button stays unlit, unless
        // ShowBorderWhenInactive asks for it.
        if (showBorderWhenInactive_ || QApplication::activeWindow() != nullptr) {
            shared.hoverButton = this;
            if (shared.hoverTimer) {
                // The handler looks up the hover button at each tick instead of capturing this, so
                // it holds no pointer to a button that has been freed. MouseLeft stops the timer
                // through StopHover.
                shared.hoverTimer->OnTimer = [] {
                    TRMSpeedButton* hover = Shared().hoverButton;
                    if (hover != nullptr && ControlAt(QCursor::pos()) != hover)
                        hover->MouseLeft();
                };
                shared.hoverTimer->Start(125);
            }
            MouseEntered();
        }
    }
    if (mouseIsDown_) {
        const bool onMain = OnMainPart(x, y);
        // Sliding off the main part during a press raises the button and sliding back sinks it
        // again. A button that is down in its group stays rmbsExclusive either way.
        const TRMButtonState97 state = down_ ? rmbsExclusive : onMain ? rmbsDown : rmbsUp;
        if (state != state_) {
            state_ = state;
            Redraw();
        }
        // RepeatTick stops the timer when the mouse is off the main part. Coming back resumes with
        // the short interval, not the initial delay.
        if (repeating_ && onMain && repeatTimer_ && !repeatTimer_->Active())
            repeatTimer_->Start(repeatInterval_);
    }
}

// A release clicks only if the press was held and ends on the main part. A repeating button has
// already clicked during the press, so its release just ends it. The held flags are cleared before
// MouseLeft or Click, since MouseLeft refuses to work while mouseIsDown_ is set.
void TRMSpeedButton::MouseUp(int x, int y, bool left, TShiftState shift)
{
    const std::shared_ptr<bool> alive = alive_;
    FreeRepeatTimer();
    if (!left && IsEnabledNow()) {
        mouseIsDown_ = false;
        capture_ = false;
        MouseLeft();
    }
    if (OnMouseUp) {
        OnMouseUp(this, left ? mbLeft : (shift & ssRight ? mbRight : mbMiddle), shift, x, y);
        if (!*alive)
            return;
    }
    if (left && mouseIsDown_) {
        mouseIsDown_ = false;
        capture_ = false;
        if (!OnMainPart(x, y) || repeating_)
            MouseLeft();
        else
            Click();
    }
}

// The timer is started again before the click because the click's handler may free the button,
// after which no member may be touched. Click is therefore the last step of its branch.
void TRMSpeedButton::RepeatTick()
{
    repeatTimer_->Start(repeatInterval_);
    if (repeating_ && mouseIsDown_ && capture_ && OnMainPart(lastMouse_.x(), lastMouse_.y()))
        Click();
    else
        repeatTimer_->Stop();
}

void TRMSpeedButton::FreeRepeatTimer()
{
    repeatTimer_.reset();
}

void TRMSpeedButton::CancelMode()
{
    FreeRepeatTimer();
    if (!mouseIsDown_)
        return;
    mouseIsDown_ = false;
    capture_ = false;
    MouseLeft();
}

// ---------------------------------------------------------------------------
// Click

void TRMSpeedButton::Click()
{
    // Repeated clicks skip the group toggle, the modal result and the temporary pressed state, as
    // the press itself is still held.
    if (repeating_ && !menuIsDown_) {
        TGraphicControl::Click();
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    inClick_ = true;
    if (groupIndex_ != 0 && !menuIsDown_)
        SetDown(!down_);
    const bool popup = usesDropdown_ && (!ComboStyle() || menuIsDown_);
    if (state_ == rmbsUp || state_ == rmbsMouseIn) {
        // The button shows pressed while its action or menu runs.
        state_ = rmbsDown;
        Redraw();
    }
    MouseLeft();
    if (!popup) {
        // The form gets the modal result before the click handler runs, so the handler can still
        // change it.
        if (TCustomForm* form = ParentForm())
            form->SetModalResult(modalResult_);
        if (*alive)
            TGraphicControl::Click();
    } else {
        ShowDropdownMenu();
    }
    if (!*alive)
        return;
    // From here MouseLeft may drop the pressed state again. It is called a second time because the
    // mouse may have entered while the action or menu was running.
    inClick_ = false;
    if (state_ == rmbsDown)
        state_ = rmbsUp;
    Redraw();
    MouseLeft();
}

// Without combo style the ordinary click handler runs first and OnDropdown after it; in combo
// style the arrow raises no click. OnDropdown may replace the menu or veto it, so dropdownMenu_ is
// tested again afterwards and not taken from showMenu alone.
void TRMSpeedButton::ShowDropdownMenu()
{
    const std::shared_ptr<bool> alive = alive_;
    if (!ComboStyle()) {
        TGraphicControl::Click();
        if (!*alive)
            return;
    }
    // The menu takes the mouse from here on.
    capture_ = false;
    bool showMenu = dropdownMenu_ != nullptr;
    bool removeClicks = true;
    if (OnDropdown) {
        OnDropdown(this, showMenu, removeClicks);
        if (!*alive)
            return;
    }
    QWidget* w = Widget();
    if (dropdownMenu_ == nullptr || !showMenu || w == nullptr)
        return;
    // Qt menus open left-aligned at the point given and follow either
    // mouse button, so there is no alignment or tracking button to save.
    droppingPresses_ = removeClicks;
    const QPoint at = w->mapToGlobal(QPoint(0, Height()));
    // exec returns only once the menu has closed, and events keep being handled meanwhile. The
    // button can be freed in that time, hence the test before the flag is reset.
    dropdownMenu_->exec(at);
    if (*alive)
        droppingPresses_ = false;
}

// ---------------------------------------------------------------------------
// Painting

void TRMSpeedButton::Paint(QWidget& widget)
{
    const int w = Width();
    const int h = Height();
    if (w <= 0 || h <= 0)
        return;
    // An opaque or raised button draws into a bitmap filled with its colour;
    // a transparent flat one leaves the parent showing where it draws nothing.
    const bool opaque = opaque_ || !flat_;
    QImage image(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(opaque ? ColorToRgb(Color()) : 0u);
    {
        TCanvas canvas;
        // The canvas is released before the image is drawn to the window, and the image is
        // declared outside the block so that it outlives the canvas using it.
        canvas.SetImageDevice(&image);
        canvas.SetFont(Font());
        PaintButton(canvas);
        canvas.ReleaseDevice();
    }
    QPainter painter(&widget);
    painter.drawImage(0, 0, image);
}

void TRMSpeedButton::PaintButton(TCanvas& canvas)
{
    TRect r = Rect(0, 0, Width(), Height());
    const bool downOrExclusive = state_ == rmbsDown || state_ == rmbsExclusive;
    // A flat button has a border only while pressed, down or under the mouse, and a raised one has
    // it at all times. NoBorder suppresses both, but in the designer the border is drawn
    // regardless.
    const bool drawBorder = HasState(csDesigning)
        || (!noBorder_ && (!flat_ || downOrExclusive || (mouseInControl_ && state_ != rmbsDisabled)));
    auto edge = [&](const TRect& box, bool sunken) {
        if (flat_) {
            canvas.DrawEdge(box, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            return;
        }
        canvas.DrawEdge(box, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // A raised button's middle is the button face.
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(clBtnFace);
        canvas.FillRect(Rect(box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2));
    };
    const int arrowPart = dropdownArrowWidth_ + 2;
    if (ComboStyle()) {
        if (drawBorder)
            edge(Rect(r.Right - arrowPart, r.Top, r.Right - 2, r.Bottom), downOrExclusive && menuIsDown_);
        r.Right -= arrowPart;
    }
    const bool pushed = PushedLook();
    if (drawBorder)
        edge(r, pushed);
    if (!noBorder_) {
        // A flat edge is one pixel thick and a raised one two. The inset applies even while a flat
        // button shows no border, so its contents do not shift when the border appears.
        const int inset = flat_ ? 1 : 2;
        r = Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
    }
    int offset = 0;
    if (pushed) {
        // The checkerboard marks a button that is down in its group. On a flat button it gives way
        // while the mouse is over it. The brush bitmap is cleared afterwards so that later fills
        // do not pick up the pattern.
        if (state_ == rmbsExclusive && (!flat_ || !mouseInControl_) && !menuIsDown_ && highlightWhenDown_) {
            canvas.Brush()->SetBitmap(DitherPattern());
            canvas.FillRect(r);
            canvas.Brush()->SetBitmap(QImage());
        }
        // Glyph and text move by one pixel along with the sunken edge.
        offset = 1;
    }
    TRect textBounds;
    glyph_->Draw(canvas, r, textBounds, state_, dropdownArrowWidth_, dropdownArrow_ && !dropdownCombo_ && usesDropdown_,
                 spacing_, margin_, layout_, alignment_, wordWrap_, Caption(), displayMode_ != rmdmGlyphOnly,
                 displayMode_ != rmdmTextOnly, offset);
    // In combo style the arrow is drawn here in its own part, and the glyph's Draw above is told
    // to leave it out, so it never appears twice.
    if (ComboStyle())
        RMDrawDropArrow(canvas, Width() - arrowPart, Height() / 2 - 1, state_, dropdownArrowWidth_);
}

} // namespace zivurozuzidev
