/*
 * Puts the platform's forms, application object and screen object on top of Qt windows. Each
 * TCustomForm owns the behaviour of a TFormWidget, which passes paint, close, show, activation and
 * geometry events to it through form_. Closing runs through Close, CloseQuery and OnClose, or,
 * while ShowModal waits in its own event loop, through SetModalResult back into that loop.
 * Handlers may free a form at many of these points, so code that outlives a call keeps the form's
 * handle and looks it up again with ObjectFromHandle. The same handles, collected in FormHandles,
 * give TScreen its lists.
 */
#include "platform/widgets/forms.h"

#include "platform/data/data_module.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/print/printer_system.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/process.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/std_controls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontDatabase>
#include <QToolTip>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

QStringList Identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// How long a window must stay still before a user's move or resize counts as
// finished; the platform reports the end of the drag itself, Qt does not.
constexpr int kSizeMoveSettleMs = 250;

// The forms alive, by handle, in the order they were made: the screen
// object's lists.
std::vector<quint64>& FormHandles()
{
    static std::vector<quint64> handles;
    return handles;
}

// Looks each handle up anew and skips those that no longer resolve or belong to another class. The
// pointers hold only until a form is freed, so callers use the result at once and do not store it.
template <class T>
std::vector<T*> LiveForms()
{
    std::vector<T*> forms;
    for (quint64 handle : FormHandles())
        if (auto* form = dynamic_cast<T*>(ObjectFromHandle(handle)))
            forms.push_back(form);
    return forms;
}

} // namespace

// The form's window: paints the colour, the backing image and OnPaint, and
// hands closing, showing and activation to the form.
class TFormWidget : public QWidget {
public:
    TFormWidget() = default;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (form_ == nullptr)
            return;
        // While this is set, Canvas() does not ask for another paint. Without it an OnPaint that
        // draws on the canvas would schedule the next paint event each time and the window would
        // repaint without end.
        form_->painting_ = true;
        if (form_->OnPaint)
            form_->OnPaint(form_);
        form_->painting_ = false;
        // Taken after OnPaint, so that the handler's drawing is in the image. The canvas then lets
        // go of it before the window's own painter copies it to the screen.
        const QImage& backing = form_->BackingImage();
        if (form_->canvas_ != nullptr)
            form_->canvas_->ReleaseDevice();
        QPainter p(this);
        p.drawImage(0, 0, backing);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (form_ == nullptr)
            return;
        // Qt would hide the window itself if the event stayed accepted. Ignoring it leaves the
        // decision to Close, where OnCloseQuery or OnClose can keep the window open.
        event->ignore();
        form_->CloseFromWindow();
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Spontaneous show and hide events come from the window system, for instance when the user
        // minimizes or restores the window. They are no change of the form's visibility, so OnShow
        // and OnHide stay quiet.
        if (form_ != nullptr && !event->spontaneous() && form_->OnShow)
            form_->OnShow(form_);
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (form_ != nullptr && !event->spontaneous() && form_->OnHide)
            form_->OnHide(form_);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (form_ == nullptr || event->type() != QEvent::ActivationChange)
            return;
        // By the time this event arrives isActiveWindow() already gives the new state, so it tells
        // which of the two events to raise.
        const TNotifyEvent& slot = isActiveWindow() ? form_->OnActivate : form_->OnDeactivate;
        if (slot)
            slot(form_);
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (form_ != nullptr)
            form_->WidgetMovedOrSized();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (form_ != nullptr)
            form_->WidgetMovedOrSized();
    }

public:
    // Set once the form is constructed and cleared when it is destroyed, so
    // that the events of a window being made or freed reach no form.
    TCustomForm* form_ = nullptr;
};

// Like the other type descriptions here, this is a local static: built on the first call and
// shared by reference afterwards.
const TTypeInfo& TypeInfoTFormBorderStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TFormBorderStyle"),
                                                      Identifiers({"bsNone", "bsSingle", "bsSizeable", "bsDialog",
                                                                   "bsToolWindow", "bsSizeToolWin"}));
    return t;
}

const TTypeInfo& TypeInfoTFormStyle()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TFormStyle"),
                               Identifiers({"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}));
    return t;
}

const TTypeInfo& TypeInfoTPosition()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TPosition"),
                               Identifiers({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                            "poScreenCenter", "poDesktopCenter"}));
    return t;
}

const TTypeInfo& TypeInfoTWindowState()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TWindowState"), Identifiers({"wsNormal", "wsMinimized", "wsMaximized"}));
    return t;
}

const TTypeInfo& TypeInfoTBorderIcons()
{
    // Static as well, so that the element type lives as long as the set type described by it.
    static const TTypeInfo element =
        TTypeInfo::Enumeration(QStringLiteral("TBorderIcon"),
                               Identifiers({"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TBorderIcons"), element);
    return t;
}

// ---------------------------------------------------------------------------
// TCustomForm

const TClassInfo& TCustomForm::StaticClassInfo()
{
    using P = TPropBuilder<TCustomForm>;
    // The parent's class info is evaluated as an argument, so the chain up to the root exists
    // before this entry is built. ModalResult is marked as not stored, being the outcome of a run
    // rather than part of the design.
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCustomForm"), TScrollingWinControl::StaticClassInfo(),
        {
            P::Set("BorderIcons", TypeInfoTBorderIcons(), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
                .Default(biSystemMenu | biMinimize | biMaximize),
            P::Enum("BorderStyle", TypeInfoTFormBorderStyle(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
                .Default(bsSizeable),
            P::String("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption, TypeInfoTCaption()),
            P::Integer("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight),
            P::Integer("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth),
            P::Enum("FormStyle", TypeInfoTFormStyle(), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
                .Default(fsNormal),
            P::Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false),
            P::Enum("Position", TypeInfoTPosition(), &TCustomForm::Position, &TCustomForm::SetPosition)
                .Default(poDesigned),
            P::Enum("WindowState", TypeInfoTWindowState(), &TCustomForm::WindowState, &TCustomForm::SetWindowState)
                .Default(wsNormal),
            P::Ordinal("ModalResult", TypeInfoTModalResult(), &TCustomForm::ModalResult, &TCustomForm::SetModalResult)
                .NotStored(),
            EventProperty<TCustomForm, &TCustomForm::OnActivate>("OnActivate", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnClose>("OnClose", TypeInfoTCloseEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnCloseQuery>("OnCloseQuery", TypeInfoTCloseQueryEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnCreate>("OnCreate", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnDeactivate>("OnDeactivate", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnDestroy>("OnDestroy", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnHide>("OnHide", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnPaint>("OnPaint", TypeInfoTNotifyEvent()),
            EventProperty<TCustomForm, &TCustomForm::OnShow>("OnShow", TypeInfoTNotifyEvent()),
        });
    return info;
}

// The form starts hidden, at 320 by 240, and joins FormHandles before its window flags are
// applied. OnCreate is not raised here but in AfterConstruction.
TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner, new TFormWidget, 0), sizeMoveTimer_(std::make_unique<QTimer>())
{
    QWidget* w = Widget();
    static_cast<TFormWidget*>(w)->form_ = this;
    w->setFocusPolicy(Qt::NoFocus);
    // Closing must not delete the widget: the form may be shown again and still points to it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    FormHandles().push_back(Handle());
    sizeMoveTimer_->setSingleShot(true);
    sizeMoveTimer_->setInterval(kSizeMoveSettleMs);
    // The lambda holds a bare this, which is sound because the timer belongs to the form and is
    // destroyed in its destructor.
    QObject::connect(sizeMoveTimer_.get(), &QTimer::timeout, [this] {
        if (OnExitSizeMove)
            OnExitSizeMove(this);
    });
    ApplyWindowFlags();
}

// The handle leaves the list first, so OnDestroy no longer finds this form among the screen's
// forms, while the widget is still there for the handler to use. A running modal loop is told to
// quit; ShowModal then finds the handle dead and returns without touching the members. Clearing
// form_ keeps events of the dying widget away from the form.
TCustomForm::~TCustomForm()
{
    auto& forms = FormHandles();
    forms.erase(std::remove(forms.begin(), forms.end(), Handle()), forms.end());
    if (OnDestroy)
        OnDestroy(this);
    if (modalLoop_ != nullptr)
        modalLoop_->quit();
    if (QWidget* w = Widget())
        static_cast<TFormWidget*>(w)->form_ = nullptr;
    sizeMoveTimer_.reset();
}

// Raised outside the constructor, where a derived form would not be complete yet and its handlers
// could not be attached.
void TCustomForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

const TClassInfo& TForm::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TForm>(QStringLiteral("TForm"), TCustomForm::StaticClassInfo(), {});
    return info;
}

// As with the icons and the form style, the value is stored and the flags are worked out again
// from all three fields together, so the order in which the properties are set does not matter.
void TCustomForm::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(quint8 value)
{
    borderIcons_ = value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    formStyle_ = value;
    ApplyWindowFlags();
}

// Translates border style, icons and form style into Qt window flags and size limits. Qt hides a
// window when its flags change, so the visibility is noted first and restored at the end.
void TCustomForm::ApplyWindowFlags()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    const bool shown = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    // The dialog and tool cases replace the flags, as they are window types of their own, while
    // the others add to Qt::Window. The border icons count in the default case alone, that is for
    // bsSingle and bsSizeable.
    switch (borderStyle_) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
        flags |= Qt::WindowTitleHint;
        if (borderIcons_ & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        // The maximize button needs a sizeable border too: a bsSingle form with biMaximize set
        // gets none.
        if (borderIcons_ & biMaximize && borderStyle_ == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
        if (borderIcons_ & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
        break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // On a widget with a parent, the window flag would turn it into a window of its own and tear
    // it out of that parent.
    if (w->parentWidget() == nullptr)
        w->setWindowFlags(flags);
    // A fixed border pins the window to its present size. The other styles have to lift the limits
    // again, or a form switched from bsDialog to bsSizeable would stay unresizable.
    const bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
    if (fixed)
        w->setFixedSize(Width(), Height());
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (shown)
        w->show();
}

// Minimized is tested first because Qt can report both flags for a window that was minimized while
// maximized.
TWindowState TCustomForm::WindowState() const
{
    const QWidget* w = Widget();
    if (w == nullptr)
        return wsNormal;
    if (w->windowState() & Qt::WindowMinimized)
        return wsMinimized;
    if (w->windowState() & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (QWidget* w = Widget())
        w->setWindowState(value == wsMinimized       ? Qt::WindowMinimized
                              : value == wsMaximized ? Qt::WindowMaximized
                                                     : Qt::WindowNoState);
}

// Qt remembers the focus widget of each window even while another window is active, so the result
// can be a control that does not receive the keyboard just now.
TWinControl* TCustomForm::ActiveControl() const
{
    const QWidget* w = Widget();
    return w != nullptr ? dynamic_cast<TWinControl*>(FromWidget(w->focusWidget())) : nullptr;
}

// Null is ignored and leaves the focus where it is.
void TCustomForm::SetActiveControl(TWinControl* value)
{
    if (value != nullptr)
        value->SetFocus();
}

QString TCustomForm::Caption() const
{
    const QWidget* w = Widget();
    return w != nullptr ? w->windowTitle() : QString();
}

void TCustomForm::SetCaption(const QString& value)
{
    if (QWidget* w = Widget())
        w->setWindowTitle(value);
}

// A form placed inside a parent is left to TControl's handling. A top-level one is positioned
// before it is shown, so that it does not appear in one place and jump to another, and is then
// raised and activated.
void TCustomForm::SetVisible(bool value)
{
    QWidget* w = Widget();
    TControl::SetVisible(value);
    if (w == nullptr || Parent() != nullptr)
        return;
    if (value) {
        PlaceOnShow();
        w->show();
        w->raise();
        w->activateWindow();
    } else {
        w->hide();
    }
}

// Centres the form when it is shown and placed_ is not yet set, so showing it again leaves it
// where the user moved it.
void TCustomForm::PlaceOnShow()
{
    if (placed_)
        return;
    placed_ = true;
    if (position_ != poScreenCenter && position_ != poDesktopCenter)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // availableGeometry leaves out task bars and the like. In an area of 1920 by 1040 at the
    // origin, a form of 320 by 240 goes to 800, 400.
    SetBounds(area.left() + (area.width() - Width()) / 2, area.top() + (area.height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    // Set before the widget changes, because the move and resize events can arrive during the call
    // below and WidgetMovedOrSized would take them for the user's.
    codeGeometry_ = QRect(left, top, std::max(0, width), std::max(0, height));
    TControl::SetBounds(left, top, width, height);
    if (QWidget* w = Widget()) {
        // The widget may settle on other values than those asked for, so what it really took is
        // what later events are compared with.
        codeGeometry_ = w->geometry();
        if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow)
            w->setFixedSize(Width(), Height());
    }
}

// Tells the user's moves and resizes from those made by code, whose geometry is already in
// codeGeometry_. Each change restarts the single-shot timer, so OnExitSizeMove comes once, when
// the window has been still for the whole interval. Hidden windows are passed over.
void TCustomForm::WidgetMovedOrSized()
{
    const QWidget* w = Widget();
    if (w == nullptr || !w->isVisible() || w->geometry() == codeGeometry_)
        return;
    codeGeometry_ = w->geometry();
    sizeMoveTimer_->start();
}

// Any result but mrNone ends the loop of a running ShowModal. Outside one the value is just
// stored.
void TCustomForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (modalLoop_ != nullptr && value != mrNone)
        modalLoop_->quit();
}

// Shows the form and waits for a result. Each turn of the loop is one attempt to close: a result
// arrives, CloseQuery and OnClose are asked, and a refusal starts the next turn with a fresh event
// loop. A second call while the form is already waiting is refused with an exception.
int TCustomForm::ShowModal()
{
    QWidget* w = Widget();
    if (w == nullptr || modalLoop_ != nullptr)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    w->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    // Read before waiting, since the form itself may be gone afterwards and Handle() could not be
    // called any more.
    const quint64 handle = Handle();
    while (true) {
        QEventLoop loop;
        modalLoop_ = &loop;
        // A handler such as OnShow can set the result before modalLoop_ is set, when there was no
        // loop to quit. Without this test exec() would wait for a result that has already come.
        if (modalResult_ == mrNone)
            loop.exec();
        // The form may have been freed by a handler while the loop ran.
        if (ObjectFromHandle(handle) == nullptr)
            return mrCancel;
        modalLoop_ = nullptr;
        // Our own loop ends only with a result or a freed form; ended without
        // either, the application is quitting, and every further loop would
        // return at once: the window ends as cancelled instead of spinning.
        if (modalResult_ == mrNone) {
            modalResult_ = mrCancel;
            break;
        }
        // A refused CloseQuery counts as caNone and OnClose is then not raised. Any other action
        // ends the loop and hides the form, which stays alive for the caller to read.
        TCloseAction action = caHide;
        if (!CloseQuery())
            action = caNone;
        else if (OnClose)
            OnClose(this, action);
        if (action != caNone)
            break;
        // The refused result is cleared, as it would otherwise end the next turn before the user
        // did anything.
        modalResult_ = mrNone;
    }
    // Hidden first, because Qt applies a change of modality only when a window is shown again. The
    // widget is fetched anew, as an OnHide handler runs during the call.
    SetVisible(false);
    if (QWidget* after = Widget())
        after->setWindowModality(Qt::NonModal);
    return modalResult_;
}

// Closes a form outside or inside a modal run. In the modal case it only sets mrCancel and leaves
// the questions to ShowModal; asking here as well would raise OnCloseQuery twice.
void TCustomForm::Close()
{
    if (modalLoop_ != nullptr) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    // Without an OnClose handler the action stays caHide, so a closed form is hidden and can be
    // shown again. caFree goes through Release, as this method may have been called from one of
    // the form's own events.
    switch (action) {
    case caHide: SetVisible(false); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    case caNone: break;
    }
}

void TCustomForm::CloseFromWindow()
{
    Close();
}

// A form without a handler may close, as canClose starts out true.
bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

// Hides the form now and deletes it from the event loop, after the handlers that are running have
// returned. The queued call carries the handle and not the pointer, so a form freed in the
// meantime, or released twice, is not deleted again.
void TCustomForm::Release()
{
    SetVisible(false);
    const quint64 handle = Handle();
    QMetaObject::invokeMethod(
        qApp,
        [handle] {
            if (auto* form = dynamic_cast<TCustomForm*>(ObjectFromHandle(handle)))
                delete form;
        },
        Qt::QueuedConnection);
}

// Gives the canvas over the backing image, which is attached again on each call because
// BackingImage may have replaced it since.
TCanvas* TCustomForm::Canvas()
{
    if (canvas_ == nullptr)
        canvas_ = std::make_unique<TCanvas>();
    canvas_->SetImageDevice(&BackingImage());
    // Drawing follows this call; the window shows it with its next paint.
    if (QWidget* w = Widget(); w != nullptr && !painting_)
        w->update();
    return canvas_.get();
}

// Keeps the image at least as large as the window and never makes it smaller, so drawing outlives
// a shrinking window. An image of 320 by 240 in a window of 400 by 200 grows to 400 by 240.
// Without a widget the size is invalid and negative, and the image is returned as it is.
QImage& TCustomForm::BackingImage()
{
    const QWidget* w = Widget();
    const QSize size = w != nullptr ? w->size() : QSize();
    if (backing_.width() < size.width() || backing_.height() < size.height()) {
        // The canvas may still paint on the old pixels; it lets go first.
        if (canvas_ != nullptr)
            canvas_->ReleaseDevice();
        QImage grown(size.expandedTo(backing_.size()), QImage::Format_ARGB32);
        // The new area starts transparent, so the window's background shows through where nothing
        // has been drawn.
        grown.fill(Qt::transparent);
        QPainter p(&grown);
        p.drawImage(0, 0, backing_);
        // The painter has to end before its image is moved away.
        p.end();
        backing_ = std::move(grown);
    }
    return backing_;
}

bool TCustomForm::Active() const
{
    const QWidget* w = Widget();
    return w != nullptr && w->isActiveWindow();
}

// The control is kept by handle, so once it has been freed the result is null instead of a stale
// pointer.
TWinControl* TCustomForm::ActiveOleControl() const
{
    return dynamic_cast<TWinControl*>(ObjectFromHandle(activeOleControl_));
}

void TCustomForm::SetActiveOleControl(TWinControl* value)
{
    activeOleControl_ = HandleOf(value);
}

// Controls outside this form are ignored, so a call cannot pull the focus into another window.
void TCustomForm::FocusControl(TWinControl* control)
{
    if (control != nullptr && ContainsControl(control))
        control->SetFocus();
}

// Does something only when the focus lies in the given control; otherwise there is nothing to take
// away.
void TCustomForm::DefocusControl(TWinControl* control, bool removing)
{
    TWinControl* active = ActiveControl();
    if (control == nullptr || active == nullptr || !control->ContainsControl(active))
        return;
    // A control leaving the form hands the focus to the form; one that only
    // refuses it hands it to its parent.
    if (removing || control->Parent() == nullptr) {
        if (QWidget* w = Widget())
            w->setFocus(Qt::OtherFocusReason);
    } else {
        control->Parent()->SetFocus();
    }
}

// Answers false when the control is null, sits outside this form or cannot take the focus. In
// those cases the focus stays where it was.
bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (control == nullptr || !ContainsControl(control) || !control->CanFocus())
        return false;
    control->SetFocus();
    return true;
}

// The mouse capture is released only when a control of this form holds it, but a drag is cancelled
// in any case.
void TCustomForm::SendCancelMode(TControl*)
{
    if (TControl* capture = GetCaptureControl(); capture != nullptr && ContainsControl(capture))
        SetCaptureControl(nullptr);
    CancelDrag();
}

// Renders the form with its children into a new bitmap that the caller owns. Without a widget the
// bitmap comes back with no image set.
std::unique_ptr<TBitmap> TCustomForm::GetFormImage()
{
    auto bitmap = std::make_unique<TBitmap>();
    QWidget* w = Widget();
    if (w == nullptr)
        return bitmap;
    // At least one pixel each way, as Qt gives a null image for an empty size and nothing could be
    // painted on it. The fill in the form's colour lies under whatever the widgets leave
    // unpainted.
    QImage image(std::max(1, w->width()), std::max(1, w->height()), QImage::Format_RGB32);
    image.fill(WidgetColor(Color()));
    // A form that was never shown may not have its style and fonts applied yet; this makes Qt do
    // so before it is rendered.
    w->ensurePolished();
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    bitmap->SetImage(image);
    return bitmap;
}

// Prints the form's picture on one A4 page of the default printer, or of the given printer system.
// The failures checked here, from a missing default printer to a job that does not finish, are
// raised as EPrinter.
void TCustomForm::Print(PrinterSystem* printers)
{
    PrinterSystem& system = printers != nullptr ? *printers : SystemPrinters();
    const QString destination = system.DefaultDestination();
    if (destination.isEmpty())
        throw EPrinter(QStringLiteral("There is no default printer currently selected"));
    // A printer that reports no resolution is taken as 300 dots per inch. The horizontal value
    // serves both directions.
    const int dpi = system.Capabilities(destination).dpiX > 0 ? system.Capabilities(destination).dpiX : 300;
    PrintJobSettings settings;
    settings.title = Caption();
    const std::unique_ptr<PrintJob> job = system.StartJob(destination, dpi, settings);
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    QPainter* painter = job != nullptr ? job->BeginPage(layout) : nullptr;
    // A job that started but gave no page is aborted before the exception leaves, so that it is
    // not left open.
    if (painter == nullptr) {
        if (job != nullptr)
            job->Abort();
        throw EPrinter(QStringLiteral("Printing in progress"));
    }
    // The form at its size on the screen, 96 pixels to the inch.
    const QImage image = GetFormImage()->ToImage();
    // At 300 dots per inch a form 320 pixels wide covers 320 * 300 / 96 = 1000 dots.
    painter->drawImage(QRectF(0, 0, image.width() * dpi / 96.0, image.height() * dpi / 96.0), image);
    job->EndPage();
    if (!job->Finish())
        throw EPrinter(job->ErrorText());
}

// Gives Enter and Escape their dialog meaning and returns true when a button was clicked for the
// key. Other keys, and keys for which no button is found, are left to the caller.
bool TCustomForm::DialogKey(quint16 key, const TControl& focused)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    // A focused button or memo keeps Enter for itself: it would otherwise trigger the default
    // button instead of the focused one, or be lost as a line break. Escape is not held back by
    // either.
    if (key == VK_RETURN && (dynamic_cast<const TButton*>(&focused) || dynamic_cast<const TMemo*>(&focused)))
        return false;
    // The first visible, enabled button marked default (Enter) or cancel
    // (Escape) among the form's controls, searched through the child tree.
    std::function<TButton*(const TWinControl&)> find = [&](const TWinControl& parent) -> TButton* {
        // The search goes in child order and into each container before its next sibling. A
        // default button in a panel is therefore found before one that follows the panel on the
        // form.
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            if (auto* b = dynamic_cast<TButton*>(c);
                b && b->Visible() && b->Enabled() && (key == VK_RETURN ? b->Default() : b->Cancel()))
                return b;
            if (auto* win = dynamic_cast<TWinControl*>(c))
                if (TButton* b = find(*win))
                    return b;
        }
        return nullptr;
    };
    TButton* button = find(*this);
    if (button == nullptr)
        return false;
    // The click may close or even free the form, so nothing of it is touched afterwards.
    button->Click();
    return true;
}

// ---------------------------------------------------------------------------
// TApplication

const TClassInfo& TApplication::StaticClassInfo()
{
    using P = TPropBuilder<TApplication>;
    static const TClassInfo info = TClassInfo::Component<TApplication>(
        QStringLiteral("TApplication"), TComponent::StaticClassInfo(),
        {
            P::String("Title", &TApplication::Title, &TApplication::SetTitle),
            EventProperty<TApplication, &TApplication::OnException>("OnException", TypeInfoTExceptionEvent()),
            EventProperty<TApplication, &TApplication::OnIdle>("OnIdle", TypeInfoTIdleEvent()),
            EventProperty<TApplication, &TApplication::OnShowHint>("OnShowHint", TypeInfoTShowHintEvent()),
        });
    return info;
}

// Connects Idle to the event dispatcher's signal before it waits. If there is no dispatcher yet,
// no connection is made, so for OnIdle to work the Qt application has to exist before this object
// does. The lambda looks the object up by handle, since the dispatcher may outlive it.
TApplication::TApplication(TComponent* owner) : TComponent(owner), icon_(std::make_unique<TIcon>())
{
    SetName(QStringLiteral("Application"));
    // OnIdle runs each time the program runs out of events to handle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp != nullptr ? qApp->thread()
                                                                                                   : nullptr))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                         [handle = Handle()] {
                             if (auto* application = dynamic_cast<TApplication*>(ObjectFromHandle(handle)))
                                 application->Idle();
                         });
}

TApplication::~TApplication() = default;

void TApplication::Idle()
{
    // A handler that runs an event loop itself, for instance through ProcessMessages, would bring
    // the dispatcher back here. The flag stops OnIdle from entering itself.
    if (!OnIdle || idling_)
        return;
    idling_ = true;
    bool done = true;
    RunGuarded([&] { OnIdle(this, done); });
    idling_ = false;
    // Not done: the program comes back here once more soon.
    if (!done)
        QTimer::singleShot(0, [] {});
}

// Picks out the windows that belong to forms. Other top-level widgets, such as Qt's own dialogs,
// are left alone, and Restore chooses in the same way.
void TApplication::Minimize()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<TCustomForm*>(TControl::FromWidget(w)))
            w->showMinimized();
}

void TApplication::Restore()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized() && dynamic_cast<TCustomForm*>(TControl::FromWidget(w)))
            w->showNormal();
}

void TApplication::ProcessMessages()
{
    // The qualified name reaches the free function; unqualified, the method would call itself.
    platform::ProcessMessages();
}

void TApplication::Terminate()
{
    // The flag is set before quitting, so code that runs while the event loops unwind already sees
    // it.
    SetTerminated(true);
    QCoreApplication::quit();
}

// To be called from within a catch block only: the bare throw raises the current exception again
// to sort it by type, and without one the program would be terminated. EAbort ends silently.
// OnException, when set, replaces the message box. Exceptions that are not derived from any of
// these types travel on to the caller.
void TApplication::HandleException(TObject*)
{
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (OnException)
            OnException(this, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// Asks for an orderly end without stopping at once. The closing function runs from a timer and
// holds a shared pointer to itself, so that it can schedule itself again while a modal window is
// open, every 50 milliseconds. Once it has closed the main window it clears itself, which breaks
// that circle.
void TApplication::RequestTerminate()
{
    SetTerminated(true);
    // Further requests while one is waiting change nothing, so the main window is asked to close
    // once.
    if (terminateQueued_)
        return;
    terminateQueued_ = true;
    // Waits for the windows that run loops of their own (a report's
    // preview, dialogs, designer) to end, then closes the main window the
    // way its user would.
    auto closeWhenFree = std::make_shared<std::function<void()>>();
    *closeWhenFree = [handle = Handle(), closeWhenFree] {
        auto* application = dynamic_cast<TApplication*>(ObjectFromHandle(handle));
        if (application == nullptr)
            return;
        if (QApplication::activeModalWidget() != nullptr) {
            QTimer::singleShot(50, *closeWhenFree);
            return;
        }
        // Reset before closing: the main window may refuse, and a later request must then be able
        // to start again.
        application->terminateQueued_ = false;
        if (QWidget* main = application->mainWindow_.data())
            main->close();
        *closeWhenFree = nullptr;
    };
    QTimer::singleShot(0, *closeWhenFree);
}

void TApplication::SetMainWindow(QWidget* window)
{
    mainWindow_ = window;
}

// Creates a form of the given class, owned by the application. The check on the class is what
// makes the static_cast below valid.
TCustomForm* TApplication::CreateForm(const TClassInfo& formClass)
{
    if (!formClass.InheritsFrom(TCustomForm::StaticClassInfo()) || !formClass.CanCreate())
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    auto* form = static_cast<TCustomForm*>(formClass.CreateComponent(this));
    // The first form becomes the main form. If it has been freed, its handle no longer resolves
    // and the next form created takes its place.
    if (MainForm() == nullptr)
        mainForm_ = form->Handle();
    return form;
}

TCustomForm* TApplication::MainForm() const
{
    return dynamic_cast<TCustomForm*>(ObjectFromHandle(mainForm_));
}

// True while any window of this program is active, not just a form.
bool TApplication::Active() const
{
    return QApplication::activeWindow() != nullptr;
}

// Prefers the main window and falls back to whichever window is active; with neither, nothing
// happens.
void TApplication::BringToFront()
{
    QWidget* window = mainWindow_ != nullptr ? mainWindow_.data() : QApplication::activeWindow();
    if (window != nullptr) {
        window->raise();
        window->activateWindow();
    }
}

void TApplication::CancelHint()
{
    QToolTip::hideText();
}

// The value is assigned into the application's own icon, so the caller keeps its object. Null
// leaves the icon unchanged.
void TApplication::SetIcon(TIcon* value)
{
    if (value != nullptr)
        icon_->Assign(value);
}

// Shows the message of an exception in a box. The stop is added by comparing character codes: "Not
// found" becomes "Not found.", while "Stop!" stays as it is because "!" sorts before the full
// stop.
void TApplication::ShowException(const std::exception& e)
{
    const auto* exception = dynamic_cast<const Exception*>(&e);
    QString text = exception != nullptr ? exception->Message() : QString::fromLocal8Bit(e.what());
    // A full stop ends the text unless it ends in one or in a sign before it.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    // Without a title the program's file name serves, less its last extension: "tool.exe" gives
    // "tool".
    const QString title = title_.isEmpty() ? QFileInfo(ExeName()).completeBaseName() : title_;
    MessageBox(text, title, MB_OK | MB_ICONSTOP);
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

// The one application object, made on the first call and owned by no component.
TApplication& Application()
{
    static TApplication application(nullptr);
    return application;
}

// ---------------------------------------------------------------------------
// TScreen

const TClassInfo& TScreen::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TScreen>(QStringLiteral("TScreen"), TComponent::StaticClassInfo(), {});
    return info;
}

TScreen::TScreen(TComponent* owner) : TComponent(owner), iconFont_(std::make_unique<TFont>())
{
    SetName(QStringLiteral("Screen"));
}

TScreen::~TScreen() = default;

// Counts forms of each kind, while FormCount counts those derived from TForm. An index from one
// list therefore need not fit the other.
int TScreen::CustomFormCount() const
{
    return int(LiveForms<TCustomForm>().size());
}

TCustomForm* TScreen::CustomForms(int index) const
{
    // The list is built anew for each call, so indexes shift when a form is freed. A loop that
    // frees forms should run from the end. The index is checked first, as the vector's own access
    // does not check it.
    const auto forms = LiveForms<TCustomForm>();
    CheckListIndex(index, qint64(forms.size()));
    return forms[size_t(index)];
}

int TScreen::FormCount() const
{
    return int(LiveForms<TForm>().size());
}

TForm* TScreen::Forms(int index) const
{
    const auto forms = LiveForms<TForm>();
    CheckListIndex(index, qint64(forms.size()));
    return forms[size_t(index)];
}

int TScreen::DataModuleCount() const
{
    return int(LiveDataModules().size());
}

TDataModule* TScreen::DataModules(int index) const
{
    const auto modules = LiveDataModules();
    CheckListIndex(index, qint64(modules.size()));
    return modules[size_t(index)];
}

// Null when the active window belongs to something other than a form, such as a plain Qt dialog.
TCustomForm* TScreen::ActiveCustomForm() const
{
    return dynamic_cast<TCustomForm*>(TControl::FromWidget(QApplication::activeWindow()));
}

TForm* TScreen::ActiveForm() const
{
    return dynamic_cast<TForm*>(ActiveCustomForm());
}

TWinControl* TScreen::ActiveControl() const
{
    return dynamic_cast<TWinControl*>(TControl::FromWidget(QApplication::focusWidget()));
}

int TScreen::Cursor() const
{
    return ScreenCursor();
}

void TScreen::SetCursor(int value)
{
    SetScreenCursor(value);
}

TStringList* TScreen::Fonts() const
{
    // The list is filled on first use and kept, so families installed later do not appear in it.
    // The screen owns it, and callers must not delete it.
    if (fonts_ == nullptr) {
        fonts_ = std::make_unique<TStringList>();
        fonts_->SetSorted(true);
        for (const QString& family : QFontDatabase::families())
            fonts_->Add(family);
    }
    return fonts_.get();
}

void TScreen::SetIconFont(TFont* value)
{
    if (value != nullptr)
        iconFont_->Assign(value);
}

// The full size of the primary screen, task bars included, unlike the area in which PlaceOnShow
// centres a form. Without a screen it is 0.
int TScreen::Width() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0;
}

TScreen& Screen()
{
    static TScreen screen(nullptr);
    return screen;
}

// Returns a reference, so a control without a form, or no control at all, raises an exception
// instead of giving null. Callers need no test of their own.
TCustomForm& ValidParentForm(TControl* control)
{
    TCustomForm* form = control != nullptr ? control->ParentForm() : nullptr;
    if (form == nullptr)
        throw EInvalidOperation(
            QStringLiteral("Control '%1' has no parent window").arg(control != nullptr ? control->Name() : QString()));
    return *form;
}

// ---------------------------------------------------------------------------
// Task windows

struct TTaskWindowList::Windows {
    // A QPointer turns null when its widget is destroyed, so windows that close while the list is
    // held are passed over later.
    std::vector<QPointer<QWidget>> widgets;
};

TTaskWindowList::TTaskWindowList(std::vector<QWidget*> widgets)
    : windows_(std::make_unique<Windows>())
{
    for (QWidget* w : widgets)
        windows_->widgets.emplace_back(w);
}

// Defined here, where Windows is a complete type, because the unique_ptr needs that to destroy it.
TTaskWindowList::~TTaskWindowList() = default;
TTaskWindowList::TTaskWindowList(TTaskWindowList&&) noexcept = default;
TTaskWindowList& TTaskWindowList::operator=(TTaskWindowList&&) noexcept = default;

// Disables the other visible windows, leaving the active one usable, and records which ones it
// changed. Windows that were already disabled are not recorded, so nested calls each undo just
// their own part.
TTaskWindowList DisableTaskWindows()
{
    std::vector<QWidget*> disabled;
    const QWidget* active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != active && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled.push_back(w);
        }
    return TTaskWindowList(std::move(disabled));
}

void EnableTaskWindows(const TTaskWindowList& list)
{
    // A list that has been moved from has no windows left to enable.
    if (list.windows_ == nullptr)
        return;
    for (const QPointer<QWidget>& w : list.windows_->widgets)
        if (w != nullptr)
            w->setEnabled(true);
}

} // namespace platform
