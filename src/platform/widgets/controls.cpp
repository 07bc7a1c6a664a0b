/*
 * Pairs each platform control with a Qt widget and keeps the two in step. A control holds its own
 * bounds, colour, font, hint and visibility and pushes them to its widget, while an event filter
 * carries Qt events the other way, into the stored bounds and the event slots. A windowed control
 * also keeps its children in placement order and in tab order, lays out the aligned ones, and
 * passes changes of font, colour and hint display down to those that follow it. One drag and one
 * mouse capture are shared by the whole program, both held by handle, so a freed control drops out
 * of them.
 */
#include "platform/widgets/controls.h"
#include "platform/widgets/control_moves.h"

#include "platform/data/data_module.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/forms.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// The dynamic property that leads from a widget back to its control. It holds the control's
// handle, not a pointer, so a lookup after the control is gone finds nothing instead of a dangling
// object.
const char* const kControlProperty = "kelvoraControl";

// Links the last of a parent's tab list after the one before it that has a
// widget, as TWinControl::RebuildTabChain does for every pair.
void LinkLastTab(const std::vector<TWinControl*>& tabs)
{
    QWidget* last = tabs.empty() ? nullptr : tabs.back()->Widget();
    if (last == nullptr)
        return;
    // Walks backwards from the entry before the last and stops at the first one with a widget.
    // With tabs A, B (no widget) and C, C is linked after A; when no earlier entry has a widget
    // there is nothing to link.
    for (auto before = std::next(tabs.rbegin()); before != tabs.rend(); ++before)
        if (QWidget* previous = (*before)->Widget()) {
            QWidget::setTabOrder(previous, last);
            return;
        }
}

QStringList Identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// The system colours by their index, from the application's palette.
QColor PaletteSystemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button); // scroll bar
    case 1: return pal.color(QPalette::Dark); // desktop
    case 2: return pal.color(QPalette::Highlight); // active caption
    case 3: return pal.color(QPalette::Mid); // inactive caption
    case 4: return pal.color(QPalette::Window); // menu
    case 5: return pal.color(QPalette::Base); // window
    case 6: return pal.color(QPalette::Shadow); // window frame
    case 7: return pal.color(QPalette::WindowText); // menu text
    case 8: return pal.color(QPalette::Text); // window text
    case 9: return pal.color(QPalette::HighlightedText); // caption text
    case 10:
    case 11: return pal.color(QPalette::Window); // borders
    case 12: return pal.color(QPalette::Mid); // application workspace
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button); // button face
    case 16: return pal.color(QPalette::Dark); // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return pal.color(QPalette::Light); // button highlight
    case 21: return pal.color(QPalette::Shadow); // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight); // 3D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 26: return pal.color(QPalette::Link); // hot light
    // Index 25 and every index above 26 end here, so an unlisted system colour is painted as a
    // window background instead of failing.
    default: return pal.color(QPalette::Window);
    }
}

// The one drag in progress: its source control, the object it carries
// (the platform's own unless OnStartDrag gave one), and the control it
// last reached. Controls are held by handle, so a control freed meanwhile
// is simply gone.
struct DragState {
    quint64 source = 0;
    std::unique_ptr<TDragObject> own;
    quint64 object = 0;
    quint64 target = 0;
    bool accepted = false;
    // False until the pointer has travelled the threshold. Up to then moves still reach
    // OnMouseMove and a release still counts as an ordinary one, so a control with automatic
    // dragging can be clicked.
    bool started = false;
    // The point the threshold is measured from. BeginDrag does not know the pointer's place, so
    // this stays empty until the press that began the drag, or else the first move, fills it in.
    std::optional<QPoint> start;
    int threshold = 0;
    TPoint last;
    // Whether this drag has pushed an override cursor onto the application's cursor stack. Whoever
    // ends the drag must then pop it once.
    bool cursorSet = false;
};

DragState& Drag()
{
    static DragState state;
    return state;
}

quint64& CaptureHandle()
{
    static quint64 handle = 0;
    return handle;
}

// The object behind a handle, or null when it is gone or is not a T. Callers look a handle up
// again at each use instead of keeping the pointer between events.
template <class T>
T* Live(quint64 handle)
{
    return dynamic_cast<T*>(ObjectFromHandle(handle));
}

// What targets are told the drag carries: the dragged control for the
// platform's own drag object, else the object.
TObject* DragSourceValue(const DragState& drag)
{
    TObject* object = ObjectFromHandle(drag.object);
    if (auto* own = dynamic_cast<TDragControlObject*>(object))
        return own->Control();
    return object;
}

// Asks a control whether it takes the drag at a point of the screen; a
// control without OnDragOver takes none.
bool DragOver(TControl& target, const DragState& drag, TDragState state)
{
    if (!target.OnDragOver)
        return false;
    bool accept = true;
    const TPoint p = target.ScreenToClient(drag.last);
    target.OnDragOver(&target, DragSourceValue(drag), p.X, p.Y, state, accept);
    return accept;
}

// Carries the drag to a point of the screen. The control left hears dsDragLeave before the new one
// hears dsDragEnter; a control the pointer stays on hears dsDragMove. The answer to a leave is
// ignored, while the answer of the present target is stored on each move for EndDrag to use.
void DragTo(TPoint screen)
{
    DragState& drag = Drag();
    drag.last = screen;
    TControl* target = FindDragTarget(screen, false);
    TControl* previous = Live<TControl>(drag.target);
    if (previous != nullptr && previous != target)
        DragOver(*previous, drag, dsDragLeave);
    drag.target = HandleOf(target);
    drag.accepted = target != nullptr && DragOver(*target, drag, previous == target ? dsDragMove : dsDragEnter);
    const TControl* source = Live<TControl>(drag.source);
    // The source's drag cursor shows that a drop would be taken here; anything else, no target
    // included, shows the no-drop cursor.
    const QCursor cursor = CursorOf(drag.accepted && source != nullptr ? source->DragCursor() : crNoDrop);
    // The first move pushes a cursor and later ones replace it. Pushing each time would pile up
    // cursors that the single restore at the end of the drag could not remove.
    if (drag.cursorSet) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        drag.cursorSet = true;
    }
}

// The place of a control among its siblings' widgets: later is on top.
int StackIndex(const TControl& control)
{
    const QWidget* w = control.Widget();
    // -1 is below every real index, so ControlAtPos, which looks at the highest first, comes to
    // controls without a sibling place last.
    if (w == nullptr || w->parentWidget() == nullptr)
        return -1;
    return int(w->parentWidget()->children().indexOf(const_cast<QWidget*>(w)));
}

// A see-through sheet over a control that keeps what was drawn through its Canvas. The mouse
// passes through it to the widget below, and with no background of its own the widget stays
// visible wherever the image is transparent.
class TCanvasOverlay : public QWidget {
public:
    explicit TCanvasOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Survives repaints, so a drawing made once stays until it is drawn over. TControl::Canvas
    // enlarges it when the widget grows and does not cut it down when the widget shrinks.
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

} // namespace

// Runs code that Qt's event delivery would otherwise have to carry exceptions out of, which Qt
// does not support. A std::exception goes to the application's handler while it is still the
// current exception; one of any other type passes through.
void RunGuarded(const std::function<void()>& code)
{
    try {
        code();
    } catch (const std::exception&) {
        Application().HandleException(nullptr);
    }
}

// The part of a hint before the first bar, which is what the tooltip shows: "Save|Writes the file
// to disk" gives "Save". A hint without a bar is returned whole, here and by GetLongHint.
QString GetShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

// Cuts at the first bar and keeps later ones: "a|b|c" gives "b|c".
QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TControl* GetCaptureControl()
{
    return Live<TControl>(CaptureHandle());
}

void SetCaptureControl(TControl* control)
{
    // The old control's widget lets go only if it is still Qt's mouse grabber, so a grab that some
    // other widget has taken since is left alone.
    if (TControl* previous = GetCaptureControl(); previous != nullptr && previous != control)
        if (QWidget* w = previous->Widget(); w != nullptr && QWidget::mouseGrabber() == w)
            w->releaseMouse();
    CaptureHandle() = HandleOf(control);
    // Qt lets only a visible widget grab the mouse. For a hidden one the capture is still
    // recorded, so GetCaptureControl names the control although Qt grabs nothing.
    if (control != nullptr)
        if (QWidget* w = control->Widget(); w != nullptr && w->isVisible())
            w->grabMouse();
}

// Climbs from the control under the point to the nearest windowed one: a graphic control lying on
// a panel gives the panel. Null when no control of the platform is there.
TControl* FindVCLWindow(TPoint screenPos)
{
    TControl* control = TControl::FromWidget(QApplication::widgetAt(screenPos.X, screenPos.Y));
    while (control != nullptr && dynamic_cast<TWinControl*>(control) == nullptr)
        control = control->Parent();
    return control;
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled)
{
    TControl* control = TControl::FromWidget(QApplication::widgetAt(screenPos.X, screenPos.Y));
    // A disabled control hands the drag to its nearest enabled parent, so dropping on a disabled
    // label in a panel drops on the panel.
    while (control != nullptr && !allowDisabled && !control->Enabled())
        control = control->Parent();
    return control;
}

// Goes through the source's EndDrag, which gives back the cursor and the capture and raises
// OnEndDrag without a target. A source that is destroyed clears the drag in its own destructor, so
// without a live source resetting the state is enough.
void CancelDrag()
{
    if (TControl* source = Live<TControl>(Drag().source))
        source->EndDrag(false);
    else
        Drag() = DragState();
}

QColor WidgetColor(TColor color)
{
    // The top bit marks a system colour and the low byte is its index: 0x8000000F is index 15, the
    // button face, looked up in the palette at the time of the call.
    if (quint32(color) & 0x80000000u)
        return PaletteSystemColor(color & 0xFF);
    if (color == clNone || color == clDefault)
        return PaletteSystemColor(clWindow & 0xFF);
    // Red is in the lowest byte and blue in the third, the reverse of the usual web order:
    // 0x00FF8000 becomes red 0, green 128, blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

const TTypeInfo& TypeInfoTAlignment()
{
    // Built on the first call and kept for the life of the program, so every caller gets a
    // reference to the same object. The other type functions below work the same way.
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TAlignment"),
                                                      Identifiers({"taLeftJustify", "taRightJustify", "taCenter"}));
    return t;
}

const TTypeInfo& TypeInfoTTextLayout()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TTextLayout"), Identifiers({"tlTop", "tlCenter", "tlBottom"}));
    return t;
}

const TTypeInfo& TypeInfoTBevelCut()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TBevelCut"),
                                                      Identifiers({"bvNone", "bvLowered", "bvRaised", "bvSpace"}));
    return t;
}

const TTypeInfo& TypeInfoTScrollStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TScrollStyle"),
                                                      Identifiers({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}));
    return t;
}

const TTypeInfo& TypeInfoTCheckBoxState()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TCheckBoxState"), Identifiers({"cbUnchecked", "cbChecked", "cbGrayed"}));
    return t;
}

const TTypeInfo& TypeInfoTEditCharCase()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TEditCharCase"),
                                                      Identifiers({"ecNormal", "ecUpperCase", "ecLowerCase"}));
    return t;
}

const TTypeInfo& TypeInfoTCursor()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TCursor"));
    return t;
}

const TTypeInfo& TypeInfoTCaption()
{
    static const TTypeInfo t = TTypeInfo::String(QStringLiteral("TCaption"));
    return t;
}

const TTypeInfo& TypeInfoTModalResult()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TModalResult"));
    return t;
}

const TTypeInfo& TypeInfoTAlign()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(
        QStringLiteral("TAlign"), Identifiers({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}));
    return t;
}

const TTypeInfo& TypeInfoTDragMode()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TDragMode"), Identifiers({"dmManual", "dmAutomatic"}));
    return t;
}

const TTypeInfo& TypeInfoTImeMode()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(
        QStringLiteral("TImeMode"), Identifiers({"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha",
                                                 "imHira", "imSKata", "imKata", "imChinese", "imSHanguel",
                                                 "imHanguel"}));
    return t;
}

const TClassInfo& TDragObject::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TDragObject"), TObject::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TDragControlObject::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TDragControlObject"), TDragObject::StaticClassInfo(), {});
    return info;
}

TDragControlObject::TDragControlObject(TControl* control) : control_(HandleOf(control)) {}

// Null once the dragged control has been freed, since only its handle is kept. DragSourceValue
// then reports a null source to the targets.
TControl* TDragControlObject::Control() const
{
    return Live<TControl>(control_);
}

// Turns the widget's Qt events into the control's event slots. Installed on
// the widget, on a scroll area's viewport (where its mouse events arrive)
// and on a focus proxy (where its keys arrive).
class TControlEventFilter : public QObject {
public:
    explicit TControlEventFilter(TControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A replayed key passes through this same filter. Letting it by untouched takes it
        // straight to the widget; handling it would call the key handlers a second time and could
        // replay without end.
        if (replaying_)
            return false;
        auto* source = qobject_cast<QWidget*>(watched);
        QWidget* widget = control_.Widget();
        if (source == nullptr || widget == nullptr)
            return false;
        bool used = false;
        // If a handler throws, used is still false when the exception has been dealt with, so the
        // widget gets the event as though no handler had claimed it.
        RunGuarded([&] { used = Dispatch(*source, *widget, event); });
        return used;
    }

private:
    bool Dispatch(QWidget& source, QWidget& widget, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return Mouse(source, widget, static_cast<QMouseEvent&>(*event));
        case QEvent::KeyPress: return KeyPress(source, static_cast<QKeyEvent&>(*event));
        case QEvent::KeyRelease: return KeyRelease(static_cast<QKeyEvent&>(*event));
        case QEvent::FocusIn:
            // Focus events are reported and then left to the widget, which needs them for its own
            // focus handling; graphic controls have no such slots.
            if (auto* win = dynamic_cast<TWinControl*>(&control_); win && win->OnEnter)
                win->OnEnter(&control_);
            return false;
        case QEvent::FocusOut:
            if (auto* win = dynamic_cast<TWinControl*>(&control_); win && win->OnExit)
                win->OnExit(&control_);
            return false;
        case QEvent::Resize:
            // The viewport and the focus proxy send resize events through this filter as well, but
            // only the widget's own size is the control's size.
            if (&source == &widget) {
                // The stored bounds are brought up to date first, because the alignment of the
                // children and the OnResize handler both read them.
                control_.BoundsFromWidget();
                if (control_.canvasOverlay_ != nullptr)
                    control_.canvasOverlay_->setGeometry(widget.rect());
                if (auto* win = dynamic_cast<TWinControl*>(&control_))
                    win->Realign();
                if (control_.OnResize)
                    control_.OnResize(&control_);
            }
            return false;
        case QEvent::Move:
            if (&source == &widget)
                control_.BoundsFromWidget();
            return false;
        default: return false;
        }
    }

    // Mouse events of the control a drag started from move the drag, and
    // its release ends it; true when the drag used the event.
    bool DragMouse(QMouseEvent& e)
    {
        DragState& drag = Drag();
        // Events of every other control are left alone. During a drag the source holds the mouse
        // capture, so the moves arrive here even when the pointer is over something else.
        if (drag.source != control_.Handle())
            return false;
        const QPoint global = e.globalPosition().toPoint();
        if (e.type() == QEvent::MouseMove) {
            if (!drag.start)
                drag.start = global;
            // The distance is the sum of the horizontal and vertical travel. With a threshold of
            // 10, a press at (100, 100) starts the drag at (106, 104), since 6 + 4 = 10. Once
            // started, the drag goes on even if the pointer comes back.
            if (!drag.started && (global - *drag.start).manhattanLength() >= drag.threshold)
                drag.started = true;
            if (drag.started)
                DragTo({global.x(), global.y()});
            return drag.started;
        }
        if (e.type() == QEvent::MouseButtonRelease) {
            // Copied before EndDrag, which resets the shared state that drag refers to. A release
            // before the threshold ends the drag without a drop and returns false, so the caller
            // goes on to OnMouseUp and the click.
            const bool started = drag.started;
            if (started)
                drag.last = {global.x(), global.y()};
            control_.EndDrag(started);
            return started;
        }
        return false;
    }

    bool Mouse(QWidget& source, QWidget& widget, QMouseEvent& e)
    {
        if (DragMouse(e))
            return true;
        // An event from a scroll area's viewport counts from the viewport's corner. Mapping it to
        // the outer widget gives handlers coordinates of the whole control.
        const QPoint p = source.mapTo(&widget, e.position().toPoint());
        const bool dbl = e.type() == QEvent::MouseButtonDblClick;
        // The shift state of a press holds the button just pressed, of a
        // release the buttons still down, as the platform reports them.
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), int(e.buttons()), dbl);
        switch (e.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed_ = e.button() == Qt::LeftButton;
            if (control_.OnMouseDown)
                control_.OnMouseDown(&control_, MouseButtonFromQt(e.button()), shift, p.x(), p.y());
            if (dbl && control_.OnDblClick)
                control_.OnDblClick(&control_);
            // Only a single left press begins an automatic drag, and it does so after OnMouseDown
            // has run.
            if (pressed_ && !dbl && control_.DragMode() == dmAutomatic) {
                control_.BeginDrag(false);
                // BeginDrag does nothing while another drag is live, so the start point is stored
                // only if the drag is now this control's.
                if (Drag().source == control_.Handle())
                    Drag().start = e.globalPosition().toPoint();
            }
            break;
        case QEvent::MouseButtonRelease: {
            // A click needs a left press on this control and a left release inside its bounds;
            // sliding off before letting go cancels it. It is worked out before pressed_ is
            // cleared and before OnMouseUp runs, and Click follows OnMouseUp.
            const bool click = pressed_ && e.button() == Qt::LeftButton && widget.rect().contains(p);
            pressed_ = false;
            if (control_.OnMouseUp)
                control_.OnMouseUp(&control_, MouseButtonFromQt(e.button()), shift, p.x(), p.y());
            // A control with csClickBySignal gets no Click from here.
            if (click && !(control_.ControlStyle() & csClickBySignal))
                control_.Click();
            break;
        }
        default:
            if (control_.OnMouseMove)
                control_.OnMouseMove(&control_, shift, p.x(), p.y());
            break;
        }
        // Handlers only watch the mouse: outside a started drag the widget still receives each
        // event and reacts in its usual way.
        return false;
    }

    // Takes a key through its stages: the form's OnKeyDown if it previews keys, the control's
    // OnKeyDown, the form's dialog keys, then the typed character through OnKeyPress in the same
    // order of form and control. Each handler sees what the one before it left, and a stage that
    // uses up or changes the key ends the walk.
    bool KeyPress(QWidget& source, QKeyEvent& e)
    {
        auto* win = dynamic_cast<TWinControl*>(&control_);
        if (win == nullptr)
            return false;
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), 0);
        const quint16 original = QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier);
        quint16 key = original;
        TCustomForm* form = control_.ParentForm();
        // A form that is itself the control is skipped here, as its own handler is called just
        // below and would otherwise run twice.
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyDown && key != 0)
            form->OnKeyDown(form, key, shift);
        if (key != 0 && win->OnKeyDown)
            win->OnKeyDown(&control_, key, shift);
        // Zero means swallowed only if the key had a code to begin with. A key the platform has no
        // code for starts at 0 and must still reach the widget.
        if (key == 0 && original != 0)
            return true;
        // The original press is used up and the new key sent in its place: a handler turning
        // VK_RETURN into VK_TAB makes the widget see a Tab press. The replay goes past this
        // filter, so neither DialogKey nor OnKeyPress sees the new key.
        if (key != original) {
            Replay(source, QKeyEvent(QEvent::KeyPress, VKToQtKey(key), e.modifiers(), KeyText(key, shift)));
            return true;
        }
        // Asked after the handlers, so that they can take a key before the form uses it as a
        // dialog key.
        if (form != nullptr && form->DialogKey(key, control_))
            return true;
        // Keys that type nothing, such as the arrows, stop here and go to the widget without an
        // OnKeyPress.
        if (e.text().isEmpty())
            return false;
        QChar c = e.text().at(0);
        const QChar typed = c;
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyPress)
            form->OnKeyPress(form, c);
        if (c != QChar() && win->OnKeyPress)
            win->OnKeyPress(&control_, c);
        if (c == QChar())
            return true;
        // The replacement carries text and no key code, so the widget inserts the character and
        // cannot take it for the key that was pressed.
        if (c != typed) {
            Replay(source, QKeyEvent(QEvent::KeyPress, 0, e.modifiers(), QString(c)));
            return true;
        }
        return false;
    }

    bool KeyRelease(QKeyEvent& e)
    {
        auto* win = dynamic_cast<TWinControl*>(&control_);
        // Qt sends a release and a press for each repeat of a held key. Dropping those releases
        // leaves one OnKeyUp, at the real release, while OnKeyDown still runs for each repeat.
        if (win == nullptr || e.isAutoRepeat())
            return false;
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), 0);
        quint16 key = QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier);
        TCustomForm* form = control_.ParentForm();
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyUp && key != 0)
            form->OnKeyUp(form, key, shift);
        if (key != 0 && win->OnKeyUp)
            win->OnKeyUp(&control_, key, shift);
        // Used up only when a handler set a known key to 0. The code is worked out again because
        // key may have been changed; a change to another key is not replayed on release.
        return key == 0 && QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier) != 0;
    }

    static QString KeyText(quint16 vk, TShiftState shift)
    {
        // Letter codes are those of the capitals, and the small letter is 32 higher: 65 gives "A"
        // with Shift and "a" (97) without. Digits and the space are their own characters; any
        // other code yields no text.
        if (vk >= 'A' && vk <= 'Z')
            return QString(QChar(shift & ssShift ? vk : vk + 32));
        if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
            return QString(QChar(vk));
        return {};
    }

    // A changed key goes to the widget as if it had been typed.
    void Replay(QWidget& target, QKeyEvent event)
    {
        replaying_ = true;
        QApplication::sendEvent(&target, &event);
        replaying_ = false;
    }

    TControl& control_;
    // Set by a press or double click of the left button and cleared by the next release, whichever
    // button that is.
    bool pressed_ = false;
    bool replaying_ = false;
};

// ---------------------------------------------------------------------------
// TControl

const TClassInfo& TControl::StaticClassInfo()
{
    using P = TPropBuilder<TControl>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TControl"), TComponent::StaticClassInfo(),
        {
            P::Integer("Left", &TControl::Left, &TControl::SetLeft),
            P::Integer("Top", &TControl::Top, &TControl::SetTop),
            P::Integer("Width", &TControl::Width, &TControl::SetWidth),
            P::Integer("Height", &TControl::Height, &TControl::SetHeight),
            P::Ordinal("Color", TypeInfoTColor(), &TControl::Color, &TControl::SetColor),
            P::Ordinal("Cursor", TypeInfoTCursor(), &TControl::Cursor, &TControl::SetCursor).Default(crDefault),
            P::Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true),
            P::Object("Font", &TControl::Font, &TControl::SetFont),
            P::Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false),
            P::Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true),
            P::String("Hint", &TControl::Hint, &TControl::SetHint),
            P::Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false),
            P::Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true),
            EventProperty<TControl, &TControl::OnClick>("OnClick", TypeInfoTNotifyEvent()),
            EventProperty<TControl, &TControl::OnDblClick>("OnDblClick", TypeInfoTNotifyEvent()),
            EventProperty<TControl, &TControl::OnResize>("OnResize", TypeInfoTNotifyEvent()),
            EventProperty<TControl, &TControl::OnMouseDown>("OnMouseDown", TypeInfoTMouseEvent()),
            EventProperty<TControl, &TControl::OnMouseMove>("OnMouseMove", TypeInfoTMouseMoveEvent()),
            EventProperty<TControl, &TControl::OnMouseUp>("OnMouseUp", TypeInfoTMouseEvent()),
            EventProperty<TControl, &TControl::OnDragOver>("OnDragOver", TypeInfoTDragOverEvent()),
            EventProperty<TControl, &TControl::OnDragDrop>("OnDragDrop", TypeInfoTDragDropEvent()),
            EventProperty<TControl, &TControl::OnStartDrag>("OnStartDrag", TypeInfoTStartDragEvent()),
            EventProperty<TControl, &TControl::OnEndDrag>("OnEndDrag", TypeInfoTEndDragEvent()),
        });
    return info;
}

TControl::TControl(TComponent* owner) : TControl(owner, new QWidget, 0) {}

TControl::TControl(TComponent* owner, QWidget* widget, quint32 style, TColor color)
    : TComponent(owner)
    , widget_(widget)
    , filter_(std::make_unique<TControlEventFilter>(*this))
    , style_(style)
    , font_(std::make_unique<TFont>())
    , color_(color)
{
    widget->setProperty(kControlProperty, QVariant::fromValue(Handle()));
    widget->setMouseTracking(true);
    widget->installEventFilter(filter_.get());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->installEventFilter(filter_.get());
        area->viewport()->setMouseTracking(true);
    }
    // The proxy is looked up once, here, so a widget must have its focus proxy set before it is
    // handed to this constructor, or the proxy's keys are not filtered.
    if (QWidget* proxy = widget->focusProxy())
        proxy->installEventFilter(filter_.get());
    // A graphic control takes no focus. The constructor of TWinControl adds csWindowed and then
    // sets a focus policy of its own.
    if (!(style & csWindowed))
        widget->setFocusPolicy(Qt::NoFocus);
    const QRect r = widget->geometry();
    left_ = r.left();
    top_ = r.top();
    width_ = r.width();
    height_ = r.height();
    font_->SetName(QStringLiteral("Tahoma"));
    font_->SetHeight(-11);
    // Hooked up after the default name and height are set. FontChanged takes any change not coming
    // from the parent as the control's own choice, so an earlier hook would stop the new control
    // from following its parent's font.
    font_->OnChange = [this] { FontChanged(); };
    ApplyFont();
    ApplyColor();
}

TControl::~TControl()
{
    // A drag from this control ends without a word to anyone.
    if (Drag().source == Handle()) {
        if (Drag().cursorSet)
            QApplication::restoreOverrideCursor();
        Drag() = DragState();
    }
    // The filter goes first, so the widget's last events reach no slot.
    filter_.reset();
    // The control leaves its parent without its widget, and the widget is
    // deleted where it is: a widget deleted leaves its window's focus chain
    // at once, where one taken out of the window walks the whole chain. The
    // parent hears of the widget's going once the control is out of its
    // lists, so what it works out from them no longer counts the control.
    QWidget* widget = widget_.data();
    widget_.clear();
    if (parent_ != nullptr)
        SetParent(nullptr);
    delete widget;
}

QWidget* TControl::Widget() const
{
    return widget_.data();
}

// Climbs the widget's parents, so an inner widget such as a viewport leads to the control around
// it. A widget whose handle no longer resolves is passed over and the climb goes on.
TControl* TControl::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant handle = w->property(kControlProperty);
        if (handle.isValid())
            if (auto* control = dynamic_cast<TControl*>(ObjectFromHandle(handle.toULongLong())))
                return control;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    TWinControl* previous = parent_;
    // SetParents takes controls out of the lists beforehand and clears listed_, which spares the
    // two searches here.
    if (parent_ != nullptr && listed_) {
        // Searched from the end, where the controls that leave soonest (a
        // form emptied last first) were added.
        const auto leave = [this](auto& list) {
            const auto at = std::find(list.rbegin(), list.rend(), this);
            // Erasing needs a forward iterator, and the base of a reverse iterator lies one place
            // further on, hence the step. In A, B, C with at on B, std::next(at) is on A and its
            // base is B. A graphic control is not found in the tab list and nothing is erased.
            if (at != list.rend())
                list.erase(std::next(at).base());
        };
        leave(parent_->controls_);
        leave(parent_->tabList_);
    }
    parent_ = parent;
    listed_ = parent_ != nullptr;
    if (parent_ != nullptr) {
        parent_->controls_.push_back(this);
        if (auto* win = dynamic_cast<TWinControl*>(this))
            parent_->tabList_.push_back(win);
    }
    if (QWidget* w = Widget()) {
        // Qt hides a widget and moves it to the corner when its parent changes, so geometry and
        // visibility are given again afterwards. A control without a parent stays hidden, as its
        // widget would otherwise open as a window of its own.
        w->setParent(parent_ != nullptr ? parent_->ClientWidget() : nullptr);
        w->setGeometry(left_, top_, width_, height_);
        w->setVisible(visible_ && parent_ != nullptr);
    }
    // The parent's chain already runs in its tab order, so only a windowed
    // control joining it needs a link, after the last one before it that has
    // a widget: all a rebuild of the whole chain would change. Rebuilding it
    // at every control made a form of thousands of controls quadratic.
    if (parent_ != nullptr && dynamic_cast<TWinControl*>(this) != nullptr)
        LinkLastTab(parent_->tabList_);
    ParentChanged();
    // The parent left closes the gap, but only an aligned control had taken room in its layout.
    // The new parent makes room through AlignChanged.
    if (previous != nullptr && align_ != alNone)
        previous->Realign();
    AlignChanged();
}

void SetParents(const std::vector<std::pair<TControl*, TWinControl*>>& moves)
{
    // A holder for each window left and window entered, made in the window
    // left so that the widgets reach it without a walk.
    struct THolder {
        QWidget* from;
        QWidget* to;
        // Taken from the first control met for this pair of windows. Any widget in the window
        // entered would serve, since SetParent later takes each control to its own parent.
        QWidget* into;
        std::unique_ptr<QWidget> widget;
    };
    std::vector<THolder> holders;
    // A parent that itself moves (a panel and what goes into it) takes its
    // controls to the window it goes to.
    std::unordered_map<const TControl*, TWinControl*> target;
    for (const auto& [control, parent] : moves)
        target[control] = parent;
    // Finds where a parent will end up once all moves are done. With a panel going to form B and a
    // button going into the panel, the button's widget is sent to B's window. The step limit ends
    // the search if the moves form a ring.
    const auto settled = [&target, &moves](TWinControl* parent) {
        for (size_t steps = 0; parent != nullptr && steps < moves.size(); ++steps) {
            const auto next = target.find(parent);
            if (next == target.end() || next->second == nullptr)
                break;
            parent = next->second;
        }
        return parent;
    };
    for (const auto& [control, parent] : moves) {
        QWidget* w = control->Widget();
        TWinControl* top = settled(parent);
        QWidget* into = top != nullptr ? top->ClientWidget() : nullptr;
        // A widget that is a window of its own has only its own chain.
        if (w == nullptr || into == nullptr || w->isWindow() || control->Parent() == parent)
            continue;
        QWidget* from = w->window();
        QWidget* to = into->window();
        // Inside one window the focus chain is not split, so a holder would save nothing.
        if (from == to)
            continue;
        auto holder = std::find_if(holders.begin(), holders.end(),
                                   [from, to](const THolder& h) { return h.from == from && h.to == to; });
        if (holder == holders.end()) {
            // Made as a child of the window being left, so putting widgets into it does not take
            // them out of that window.
            holders.push_back({from, to, into, std::make_unique<QWidget>(from)});
            holder = std::prev(holders.end());
            holder->widget->hide();
        }
        w->setParent(holder->widget.get());
    }
    // This is the one crossing for each pair of windows: the holder takes everything inside it
    // along.
    for (const THolder& holder : holders)
        holder.widget->setParent(holder.into);
    // The controls leave their parents' lists together, in one pass over
    // each: one by one, each search and closing up of a list cost its
    // length, the square of the count for a form emptied first to last.
    std::unordered_map<TWinControl*, std::unordered_set<const TControl*>> leaving;
    for (const auto& [control, parent] : moves)
        if (control->parent_ != nullptr && control->parent_ != parent && control->listed_) {
            leaving[control->parent_].insert(control);
            // Marks the control as out of its parent's lists, both for a second entry of the same
            // control in moves and for SetParent below, which then skips its search.
            control->listed_ = false;
        }
    for (auto& [from, controls] : leaving) {
        const auto leaves = [&controls](const TControl* control) { return controls.count(control) != 0; };
        std::erase_if(from->controls_, leaves);
        std::erase_if(from->tabList_, leaves);
    }
    // Until its turn comes a control still names its old parent, though it is in none of its
    // lists. SetParent completes each move in the given order and takes the widget out of its
    // holder, which must be empty by the end because a holder deletes the widgets left in it.
    for (const auto& [control, parent] : moves)
        control->SetParent(parent);
}

// The outermost parent if that is a form, otherwise null. A form without a parent is its own
// ParentForm, which is why the key handling compares the two.
TCustomForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_ != nullptr)
        c = c->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

int TControl::Left() const
{
    return left_;
}

int TControl::Top() const
{
    return top_;
}

int TControl::Width() const
{
    return width_;
}

int TControl::Height() const
{
    return height_;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes count as 0, so alignment may ask for more room than is left without first
    // checking.
    width = std::max(0, width);
    height = std::max(0, height);
    // Asked only when the size would change. The handler may alter the new size or refuse it; a
    // refusal keeps the old width and height, but the control still moves to the new left and top.
    if ((width != width_ || height != height_) && OnCanResize) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = width_;
            height = height_;
        }
    }
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (QWidget* w = Widget())
        w->setGeometry(left, top, width, height);
    // A hidden widget hears of its new size only when it shows.
    if (auto* win = dynamic_cast<TWinControl*>(this); win != nullptr && resized)
        win->Realign();
    AlignChanged();
}

void TControl::AlignChanged()
{
    // While the parent is aligning, it is the one setting these bounds, and another pass would be
    // pointless. A control with alNone does not affect its siblings' places.
    if (align_ != alNone && parent_ != nullptr && !parent_->aligning_)
        parent_->Realign();
}

void TControl::SetAlign(TAlign value)
{
    align_ = value;
    AlignChanged();
}

TPoint TControl::ClientOrigin() const
{
    return ClientToScreen({0, 0});
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    const QWidget* w = Widget();
    if (w == nullptr)
        return point;
    const QPoint p = w->mapToGlobal(QPoint(point.X, point.Y));
    return {p.x(), p.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    const QWidget* w = Widget();
    if (w == nullptr)
        return point;
    const QPoint p = w->mapFromGlobal(QPoint(point.X, point.Y));
    return {p.x(), p.y()};
}

// Copies the widget's geometry straight into the fields. Going through SetBounds would ask
// OnCanResize about a change already made and set the geometry again from within its own event.
void TControl::BoundsFromWidget()
{
    if (QWidget* w = Widget()) {
        const QRect r = w->geometry();
        left_ = r.left();
        top_ = r.top();
        width_ = r.width();
        height_ = r.height();
    }
}

int TControl::ClientWidth() const
{
    return Width();
}

void TControl::SetClientWidth(int value)
{
    SetWidth(value);
}

int TControl::ClientHeight() const
{
    return Height();
}

void TControl::SetClientHeight(int value)
{
    SetHeight(value);
}

QString TControl::Caption() const
{
    return caption_;
}

void TControl::SetCaption(const QString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    ApplyCaption();
    AdjustSize();
}

// Setting a colour ends the following of the parent's. The children are then told, and those with
// ParentColor take the new colour.
void TControl::SetColor(TColor value)
{
    color_ = value;
    parentColor_ = false;
    ApplyColor();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentChanged();
}

void TControl::SetParentColor(bool value)
{
    parentColor_ = value;
    if (value)
        ParentChanged();
}

bool TControl::Enabled() const
{
    return enabled_;
}

// Qt disables the widgets inside this one as well, but the children's own Enabled stays as it was,
// so code that cares must look at the parents too, as CanFocus does.
void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (QWidget* w = Widget())
        w->setEnabled(value);
}

// Copies the values into the control's own font; the object passed in is not kept, and null
// changes nothing.
void TControl::SetFont(TFont* value)
{
    if (value != nullptr)
        font_->Assign(value);
}

void TControl::SetParentFont(bool value)
{
    parentFont_ = value;
    if (value)
        ParentChanged();
}

void TControl::SetHint(const QString& value)
{
    hint_ = value;
    if (QWidget* w = Widget())
        w->setToolTip(showHint_ ? GetShortHint(hint_) : QString());
}

void TControl::SetShowHint(bool value)
{
    // Setting ShowHint directly ends the following of the parent's value. SetHint is called with
    // the same text to put up or take away the tooltip.
    parentShowHint_ = false;
    showHint_ = value;
    SetHint(hint_);
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            if (child->parentShowHint_)
                child->ParentChanged();
}

void TControl::SetParentShowHint(bool value)
{
    parentShowHint_ = value;
    if (value)
        ParentChanged();
}

// Keeps the wish even when it cannot be met yet: without a parent the widget stays hidden, and
// SetParent shows it later. Alignment runs again because hidden controls take no room.
void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (QWidget* w = Widget())
        w->setVisible(value && parent_ != nullptr);
    AlignChanged();
}

void TControl::SetCursor(TCursor value)
{
    cursor_ = value;
    if (QWidget* w = Widget())
        w->setCursor(CursorOf(value));
}

void TControl::SetName(const QString& newName)
{
    // Has to be decided before the name changes, as it compares the caption with the old name.
    // Renaming Button1 to OkButton changes the caption "Button1" too, but leaves a caption of
    // "Close" alone; while loading, the caption is not touched.
    const bool follow = (style_ & csSetCaption) && !HasState(csLoading) && Caption() == Name();
    TComponent::SetName(newName);
    // Tests and scripts find a window's controls by the names they were given.
    if (QWidget* w = Widget())
        w->setObjectName(Name());
    if (follow)
        SetCaption(newName);
}

// Only schedules a paint, and Qt merges several requests into one. Repaint and Update paint before
// they return.
void TControl::Invalidate()
{
    if (QWidget* w = Widget())
        w->update();
}

void TControl::Repaint()
{
    if (QWidget* w = Widget())
        w->repaint();
}

void TControl::Update()
{
    if (QWidget* w = Widget())
        w->repaint();
}

TCanvas* TControl::Canvas()
{
    QWidget* w = Widget();
    if (w == nullptr)
        throw EInvalidOperation(QStringLiteral("Control has no parent window"));
    if (canvasOverlay_ == nullptr) {
        canvasOverlay_ = new TCanvasOverlay(w);
        canvas_ = std::make_unique<TCanvas>();
    }
    auto* overlay = static_cast<TCanvasOverlay*>(canvasOverlay_.data());
    // At least one pixel each way, because a painter cannot work on an empty image.
    const QSize size = w->size().expandedTo(QSize(1, 1));
    if (overlay->image.width() < size.width() || overlay->image.height() < size.height()) {
        // Each side grows to the larger of the two: an image of 100 by 50 under a widget of 80 by
        // 60 becomes 100 by 60. The old drawing is copied to the top left and the new area is
        // transparent.
        QImage grown(size.expandedTo(overlay->image.size()), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        QPainter p(&grown);
        p.drawImage(0, 0, overlay->image);
        // The painter must let go of the image before it is moved into the overlay.
        p.end();
        overlay->image = std::move(grown);
    }
    canvas_->SetImageDevice(&overlay->image);
    overlay->setGeometry(w->rect());
    overlay->raise();
    overlay->show();
    // Drawing follows this call; the overlay shows it at the next paint.
    overlay->update();
    return canvas_.get();
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    // One drag at a time: while the source of another is alive, a new one is ignored without an
    // error.
    if (Live<TControl>(Drag().source) != nullptr)
        return;
    DragState drag;
    drag.source = Handle();
    TDragObject* object = nullptr;
    // Runs before the shared state is filled in, so Dragging is still false for the handler.
    if (OnStartDrag)
        OnStartDrag(this, object);
    if (object == nullptr) {
        drag.own = std::make_unique<TDragControlObject>(this);
        object = drag.own.get();
    }
    drag.object = HandleOf(object);
    // A negative threshold stands for Qt's own start distance, and 0 lets the first move start the
    // drag.
    drag.threshold = threshold < 0 ? QApplication::startDragDistance() : threshold;
    drag.started = immediate;
    Drag() = std::move(drag);
    // The drag is driven by mouse events reaching the source, so it needs the capture to hear of
    // moves outside its own widget.
    SetMouseCapture(true);
}

void TControl::EndDrag(bool drop)
{
    if (Drag().source != Handle())
        return;
    // The shared state is emptied before any handler runs, so a handler sees the drag as over and
    // may begin another. The local copy keeps the platform's own drag object alive until OnEndDrag
    // has returned.
    const DragState drag = std::exchange(Drag(), DragState());
    if (drag.cursorSet)
        QApplication::restoreOverrideCursor();
    SetMouseCapture(false);
    // There is a target only if a drop was asked for, the last control reached had accepted, and
    // it is still alive. Otherwise DragDrop is skipped and OnEndDrag gets a null target.
    TControl* target = drop && drag.accepted ? Live<TControl>(drag.target) : nullptr;
    TPoint at;
    if (target != nullptr) {
        at = target->ScreenToClient(drag.last);
        target->DragDrop(DragSourceValue(drag), at.X, at.Y);
    }
    if (OnEndDrag)
        OnEndDrag(this, target, at.X, at.Y);
}

bool TControl::Dragging() const
{
    return Drag().source == Handle();
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

bool TControl::MouseCapture() const
{
    return GetCaptureControl() == this;
}

// Giving up the capture has an effect only when this control holds it, so it cannot take the mouse
// away from another.
void TControl::SetMouseCapture(bool value)
{
    if (value)
        SetCaptureControl(this);
    else if (MouseCapture())
        SetCaptureControl(nullptr);
}

// Changes the stacking of the widgets alone. The order of the parent's list, which alignment
// follows, stays as it is; ControlAtPos reads the widgets' order.
void TControl::BringToFront()
{
    if (QWidget* w = Widget())
        w->raise();
}

void TControl::SendToBack()
{
    if (QWidget* w = Widget())
        w->lower();
}

void TControl::PaintTo(TBitmap& bitmap)
{
    // A control of no size still gives an image of one pixel, so the render below has something to
    // paint on.
    QImage image(std::max(1, width_), std::max(1, height_), QImage::Format_RGB32);
    image.fill(WidgetColor(clBtnFace));
    if (QWidget* w = Widget()) {
        // Makes sure the style and font are applied to a widget that has not been shown, so it is
        // drawn as it would look on screen.
        w->ensurePolished();
        w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    bitmap.SetImage(image);
}

void TControl::CreateWindowHandle()
{
    // Asking Qt for the window id makes it create the native window; the id itself is not needed.
    if (QWidget* w = Widget())
        w->winId();
}

void TControl::DestroyWindowHandle()
{
    if (QWidget* w = Widget())
        if (QWindow* window = w->windowHandle())
            window->destroy();
}

bool TControl::HandleAllocated() const
{
    const QWidget* w = Widget();
    // Qt can have a window object whose native window is not made yet or has been destroyed, so
    // both are checked.
    return w != nullptr && w->windowHandle() != nullptr && w->windowHandle()->handle() != nullptr;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

int TControl::ColorRole() const
{
    return QPalette::Window;
}

void TControl::ApplyFont()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    QFont f = w->font();
    f.setFamily(SubstituteFontFamily(font_->Name()));
    // The sign of the height is dropped: -11 gives 11 pixels. Qt does not take a pixel size of 0,
    // so 1 is the least.
    f.setPixelSize(std::max(1, std::abs(font_->Height())));
    f.setBold(font_->Style() & fsBold);
    f.setItalic(font_->Style() & fsItalic);
    f.setUnderline(font_->Style() & fsUnderline);
    f.setStrikeOut(font_->Style() & fsStrikeOut);
    w->setFont(f);
    QPalette pal = w->palette();
    const QColor text = WidgetColor(font_->Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, text);
    w->setPalette(pal);
    AdjustSize();
}

void TControl::ApplyColor()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    // Starts from the widget's present palette, so that the text colours set by ApplyFont are
    // kept.
    QPalette pal = w->palette();
    pal.setColor(QPalette::ColorRole(ColorRole()), WidgetColor(color_));
    w->setPalette(pal);
    w->setAutoFillBackground(ColorRole() == QPalette::Window);
}

void TControl::FontChanged()
{
    // A change that does not come from the parent means the control now has a font of its own and
    // stops following.
    if (!applyingParentFont_)
        parentFont_ = false;
    ApplyFont();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentChanged();
}

// Takes over from the parent whatever the control still follows. Each value is compared first, so
// a call that changes nothing does no work on the widget.
void TControl::ParentChanged()
{
    if (parent_ == nullptr)
        return;
    if (parentShowHint_ && showHint_ != parent_->ShowHint()) {
        showHint_ = parent_->ShowHint();
        SetHint(hint_);
    }
    if (parentFont_ && !font_->SameAs(*parent_->Font())) {
        // Tells FontChanged that the change comes from the parent; without the flag the control
        // would stop following after its first inherited font.
        applyingParentFont_ = true;
        font_->Assign(parent_->Font());
        applyingParentFont_ = false;
    }
    if (parentColor_ && color_ != parent_->Color()) {
        // Set directly because SetColor would clear parentColor_. The children are told by
        // TWinControl::ParentChanged.
        color_ = parent_->Color();
        ApplyColor();
    }
}

// ---------------------------------------------------------------------------
// TWinControl

const TClassInfo& TWinControl::StaticClassInfo()
{
    using P = TPropBuilder<TWinControl>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TWinControl"), TControl::StaticClassInfo(),
        {
            P::Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop),
            P::Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder),
            EventProperty<TWinControl, &TWinControl::OnEnter>("OnEnter", TypeInfoTNotifyEvent()),
            EventProperty<TWinControl, &TWinControl::OnExit>("OnExit", TypeInfoTNotifyEvent()),
            EventProperty<TWinControl, &TWinControl::OnKeyDown>("OnKeyDown", TypeInfoTKeyEvent()),
            EventProperty<TWinControl, &TWinControl::OnKeyPress>("OnKeyPress", TypeInfoTKeyPressEvent()),
            EventProperty<TWinControl, &TWinControl::OnKeyUp>("OnKeyUp", TypeInfoTKeyEvent()),
        });
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new QWidget, 0) {}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, quint32 style)
    : TControl(owner, widget, style | csWindowed)
{
    widget->setFocusPolicy(Qt::ClickFocus);
}

TWinControl::~TWinControl()
{
    // Children stay with their owners; they only lose their parent here. Their
    // widgets go with this control's widget.
    for (TControl* child : controls_) {
        // A child may outlive this control. Its destructor must then find no parent, or it would
        // search lists that no longer exist.
        child->parent_ = nullptr;
        child->listed_ = false;
    }
    controls_.clear();
    tabList_.clear();
}

TControl* TWinControl::Controls(int index) const
{
    CheckListIndex(index, ControlCount());
    return controls_[size_t(index)];
}

// Finds the topmost child at a point of the client area. Hidden children are passed over, and
// disabled or windowed ones too unless the caller allows them. With allLevels the search goes on
// inside a windowed child, which is itself the answer when nothing inside it is hit.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls, bool allLevels) const
{
    std::vector<TControl*> stack(controls_);
    std::stable_sort(stack.begin(), stack.end(),
                     [](const TControl* a, const TControl* b) { return StackIndex(*a) > StackIndex(*b); });
    for (TControl* c : stack) {
        const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
        if (!c->Visible() || (windowed && !allowWinControls) || (!c->Enabled() && !allowDisabled))
            continue;
        const TRect r = c->BoundsRect();
        // Left and top edges belong to the control, right and bottom ones do not, so neighbours
        // that touch do not both claim the point between them.
        if (pos.X < r.Left || pos.X >= r.Right || pos.Y < r.Top || pos.Y >= r.Bottom)
            continue;
        if (auto* win = dynamic_cast<TWinControl*>(c); win != nullptr && allLevels)
            if (TControl* inner = win->ControlAtPos({pos.X - r.Left, pos.Y - r.Top}, allowDisabled, true, true))
                return inner;
        return c;
    }
    return nullptr;
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::RemoveControl(TControl* control)
{
    if (control != nullptr && control->Parent() == this)
        control->SetParent(nullptr);
}

void TWinControl::GetTabOrderList(TList& list) const
{
    for (TWinControl* c : tabList_) {
        // A control comes before its own children: a panel holding an edit, followed by a button,
        // gives panel, edit, button.
        list.Add(c);
        c->GetTabOrderList(list);
    }
}

// Asks Qt, for which every parent up to the window must be shown as well. Visible tells only the
// control's own wish.
bool TWinControl::Showing() const
{
    const QWidget* w = Widget();
    return w != nullptr && w->isVisible();
}

TBrush* TWinControl::Brush() const
{
    if (brush_ == nullptr)
        brush_ = std::make_unique<TBrush>();
    // The brush is made on first use and takes the control's colour again at each call, so a
    // colour set on it by a caller lasts only until the next call.
    brush_->SetColor(Color());
    return brush_.get();
}

void TWinControl::EnableAlign()
{
    // Calls nest with DisableAlign, and only the last one realigns. One call too many does
    // nothing.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
        Realign();
}

void TWinControl::Realign()
{
    if (alignDisabled_ > 0 || aligning_)
        return;
    aligning_ = true;
    // The flag keeps the children's SetBounds from starting another pass. It is cleared on scope
    // exit, so an exception from a resize handler does not switch alignment off for good.
    const TScopeExit done([this] { aligning_ = false; });
    AlignControls();
}

// Top and bottom children take the full width first, then left and right
// ones the height that is left, then client ones the rest; each kind in the
// order the children were placed.
void TWinControl::AlignControls()
{
    // The rectangle still free. In a client area of 200 by 100, a top child 20 high gets (0, 0,
    // 200, 20), a left child 30 wide gets (0, 20, 30, 80), and a client child gets the rest, (30,
    // 20, 170, 80), as left, top, width and height.
    int left = 0, top = 0, right = ClientWidth(), bottom = ClientHeight();
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient})
        for (TControl* c : controls_) {
            if (c->align_ != kind || !c->visible_)
                continue;
            const int w = c->Width(), h = c->Height();
            switch (kind) {
            case alTop:
                c->SetBounds(left, top, right - left, h);
                // Read back from the control, as OnCanResize may have given it another height than
                // the one asked for.
                top += c->Height();
                break;
            case alBottom:
                c->SetBounds(left, bottom - h, right - left, h);
                bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(left, top, w, bottom - top);
                left += c->Width();
                break;
            case alRight:
                c->SetBounds(right - w, top, w, bottom - top);
                right -= c->Width();
                break;
            // Client children do not use up the rest, so several of them get the same rectangle
            // and lie on top of each other.
            default: c->SetBounds(left, top, right - left, bottom - top); break;
            }
        }
}

void TWinControl::ScaleBy(int m, int d)
{
    if (d == 0)
        return;
    // A font that follows the parent is left out, since it receives the parent's scaled font
    // anyway.
    const auto scaleFont = [m, d](TControl& c) {
        if (!c.ParentFont())
            c.Font()->SetHeight(MulDiv(c.Font()->Height(), m, d));
    };
    DisableAlign();
    const TScopeExit enable([this] { EnableAlign(); });
    for (TControl* c : controls_) {
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            // A windowed child scales its own children, size and font here, which leaves only its
            // position to be scaled below. At 3 to 2, a child at left 10 and 40 wide ends at left
            // 15 and 60 wide.
            win->ScaleBy(m, d);
        } else {
            c->SetBounds(c->Left(), c->Top(), MulDiv(c->Width(), m, d), MulDiv(c->Height(), m, d));
            scaleFont(*c);
        }
        c->SetBounds(MulDiv(c->Left(), m, d), MulDiv(c->Top(), m, d), c->Width(), c->Height());
    }
    // The control itself keeps its place and changes only in size. Alignment is still off and runs
    // once when the scope ends.
    SetBounds(Left(), Top(), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
    scaleFont(*this);
}

void TWinControl::ScrollBy(int dx, int dy)
{
    DisableAlign();
    // Realigns once after all children have moved, which puts visible aligned ones back in their
    // places; children with alNone stay shifted.
    const TScopeExit enable([this] { EnableAlign(); });
    for (TControl* c : controls_)
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
}

void TWinControl::UpdateControlState()
{
    for (TControl* c : controls_)
        c->SetVisible(c->Visible());
}

bool TWinControl::TabStop() const
{
    return tabStop_;
}

void TWinControl::SetTabStop(bool value)
{
    tabStop_ = value;
    // Qt's strong focus takes both Tab and click, and click focus leaves the control out of the
    // Tab order but still lets the mouse focus it.
    if (QWidget* w = Widget())
        w->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const
{
    if (Parent() == nullptr)
        return -1;
    const auto& tabs = Parent()->tabList_;
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (Parent() == nullptr)
        return;
    auto& tabs = Parent()->tabList_;
    // A form applying its controls' stored orders finds most of them in
    // place already; their chain needs nothing.
    const auto at = std::find(tabs.begin(), tabs.end(), this);
    if (at != tabs.end() && at - tabs.begin() == std::clamp(value, 0, int(tabs.size()) - 1))
        return;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    // The control is out of the list by now, so the size is also the last place it can take. Of
    // three tabs, asking for place 10 leaves a list of two and puts the control at index 2, the
    // end; a negative value puts it first.
    value = std::clamp(value, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + value, this);
    Parent()->RebuildTabChain();
}

void TWinControl::RebuildTabChain()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList_) {
        QWidget* w = c->Widget();
        if (w == nullptr)
            continue;
        // Each call puts one widget directly after another, so the pairs are linked from front to
        // back. Entries without a widget are passed over and their neighbours joined.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

bool TWinControl::Focused() const
{
    const QWidget* w = Widget();
    // Some widgets pass their focus to an inner one, which then counts as this control having it.
    return w != nullptr && (w->hasFocus() || (w->focusProxy() && w->focusProxy()->hasFocus()));
}

// Every control from this one up to the outermost must be visible and enabled, by the platform's
// own flags.
bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (QWidget* w = Widget())
        w->setFocus(Qt::OtherFocusReason);
}

QWidget* TWinControl::ClientWidget() const
{
    return Widget();
}

void TWinControl::ParentChanged()
{
    // This control takes over its parent's values first, because the children then read theirs
    // from it.
    TControl::ParentChanged();
    for (TControl* child : controls_)
        child->ParentChanged();
}

// ---------------------------------------------------------------------------

const TClassInfo& TGraphicControl::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TGraphicControl"), TControl::StaticClassInfo(), {});
    return info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TGraphicControl(owner, new QWidget, 0) {}

TGraphicControl::TGraphicControl(TComponent* owner, QWidget* widget, quint32 style)
    : TControl(owner, widget, style & ~quint32(csWindowed))
{
}

const TClassInfo& TCustomControl::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCustomControl"), TWinControl::StaticClassInfo(), {});
    return info;
}

} // namespace platform

namespace platform {

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner)
{
    MakeScrollBars();
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner, QWidget* widget, quint32 style)
    : TWinControl(owner, widget, style)
{
    MakeScrollBars();
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::MakeScrollBars()
{
    horz_ = std::make_unique<TControlScrollBar>(sbHorizontal);
    vert_ = std::make_unique<TControlScrollBar>(sbVertical);
    for (TControlScrollBar* bar : {horz_.get(), vert_.get()}) {
        // The lambdas hold plain pointers to this control and to the bar. The bar belongs to this
        // control, so neither pointer outlives what it refers to as long as the bar is not handed
        // elsewhere.
        bar->OnChange = [this, bar] { ScrollBarChanged(*bar); };
        bar->ScrollPosOf = [this, bar] { return ScrollPosOf(*bar); };
    }
}

int TScrollingWinControl::ScrollPosOf(const TControlScrollBar& bar) const
{
    return bar.Position();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    // The loop below climbs until it meets this control, so it must be known to be among the
    // parents; otherwise it would run past the outermost one.
    if (control == nullptr || control == this || !ContainsControl(control))
        return;
    // The control's box in this control's client area.
    TPoint topLeft{0, 0};
    for (const TControl* c = control; c != this; c = c->Parent())
        topLeft = {topLeft.X + c->Left(), topLeft.Y + c->Top()};
    // Scrolls just far enough to show the box plus the bar's margin, and not at all if it is in
    // view already. With a view of 100 at position 0, a box at 150 of size 20 and a margin of 5
    // asks for 150 + 20 - 100 + 5 = 75.
    const auto bring = [](TControlScrollBar& bar, int start, int size, int view) {
        const int position = bar.Position();
        if (start < position)
            bar.SetPosition(start - bar.Margin());
        else if (start + size > position + view)
            bar.SetPosition(start + size - view + bar.Margin());
    };
    bring(*horz_, topLeft.X, control->Width(), ClientWidth());
    bring(*vert_, topLeft.Y, control->Height(), ClientHeight());
}

const TClassInfo& TScrollingWinControl::StaticClassInfo()
{
    using P = TPropBuilder<TScrollingWinControl>;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TScrollingWinControl"), TWinControl::StaticClassInfo(),
                          {
                              P::Bool("AutoScroll", &TScrollingWinControl::AutoScroll,
                                      &TScrollingWinControl::SetAutoScroll)
                                  .Default(true),
                          });
    return info;
}

} // namespace platform
