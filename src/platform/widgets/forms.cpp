#include "platform/widgets/forms.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/std_controls.h"

#include <QApplication>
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
        form_->painting_ = true;
        if (form_->OnPaint)
            form_->OnPaint(form_);
        form_->painting_ = false;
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
        event->ignore();
        form_->CloseFromWindow();
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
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
        });
    return info;
}

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner, new TFormWidget, 0), sizeMoveTimer_(std::make_unique<QTimer>())
{
    QWidget* w = Widget();
    static_cast<TFormWidget*>(w)->form_ = this;
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    sizeMoveTimer_->setSingleShot(true);
    sizeMoveTimer_->setInterval(kSizeMoveSettleMs);
    QObject::connect(sizeMoveTimer_.get(), &QTimer::timeout, [this] {
        if (OnExitSizeMove)
            OnExitSizeMove(this);
    });
    ApplyWindowFlags();
}

TCustomForm::~TCustomForm()
{
    if (OnDestroy)
        OnDestroy(this);
    if (modalLoop_ != nullptr)
        modalLoop_->quit();
    if (QWidget* w = Widget())
        static_cast<TFormWidget*>(w)->form_ = nullptr;
    sizeMoveTimer_.reset();
}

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

void TCustomForm::ApplyWindowFlags()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    const bool shown = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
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
        if (borderIcons_ & biMaximize && borderStyle_ == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
        if (borderIcons_ & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
        break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (w->parentWidget() == nullptr)
        w->setWindowFlags(flags);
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

TWinControl* TCustomForm::ActiveControl() const
{
    const QWidget* w = Widget();
    return w != nullptr ? dynamic_cast<TWinControl*>(FromWidget(w->focusWidget())) : nullptr;
}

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
    SetBounds(area.left() + (area.width() - Width()) / 2, area.top() + (area.height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    codeGeometry_ = QRect(left, top, std::max(0, width), std::max(0, height));
    TControl::SetBounds(left, top, width, height);
    if (QWidget* w = Widget()) {
        codeGeometry_ = w->geometry();
        if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow)
            w->setFixedSize(Width(), Height());
    }
}

void TCustomForm::WidgetMovedOrSized()
{
    const QWidget* w = Widget();
    if (w == nullptr || !w->isVisible() || w->geometry() == codeGeometry_)
        return;
    codeGeometry_ = w->geometry();
    sizeMoveTimer_->start();
}

void TCustomForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (modalLoop_ != nullptr && value != mrNone)
        modalLoop_->quit();
}

int TCustomForm::ShowModal()
{
    QWidget* w = Widget();
    if (w == nullptr || modalLoop_ != nullptr)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    w->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    const quint64 handle = Handle();
    while (true) {
        QEventLoop loop;
        modalLoop_ = &loop;
        if (modalResult_ == mrNone)
            loop.exec();
        // The form may have been freed by a handler while the loop ran.
        if (ObjectFromHandle(handle) == nullptr)
            return mrCancel;
        modalLoop_ = nullptr;
        if (modalResult_ == mrNone)
            continue;
        TCloseAction action = caHide;
        if (!CloseQuery())
            action = caNone;
        else if (OnClose)
            OnClose(this, action);
        if (action != caNone)
            break;
        modalResult_ = mrNone;
    }
    SetVisible(false);
    if (QWidget* after = Widget())
        after->setWindowModality(Qt::NonModal);
    return modalResult_;
}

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

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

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

QImage& TCustomForm::BackingImage()
{
    const QWidget* w = Widget();
    const QSize size = w != nullptr ? w->size() : QSize();
    if (backing_.width() < size.width() || backing_.height() < size.height()) {
        // The canvas may still paint on the old pixels; it lets go first.
        if (canvas_ != nullptr)
            canvas_->ReleaseDevice();
        QImage grown(size.expandedTo(backing_.size()), QImage::Format_ARGB32);
        grown.fill(Qt::transparent);
        QPainter p(&grown);
        p.drawImage(0, 0, backing_);
        p.end();
        backing_ = std::move(grown);
    }
    return backing_;
}

bool TCustomForm::DialogKey(quint16 key, const TControl& focused)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    if (key == VK_RETURN && (dynamic_cast<const TButton*>(&focused) || dynamic_cast<const TMemo*>(&focused)))
        return false;
    // The first visible, enabled button marked default (Enter) or cancel
    // (Escape) among the form's controls, searched through the child tree.
    std::function<TButton*(const TWinControl&)> find = [&](const TWinControl& parent) -> TButton* {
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
    button->Click();
    return true;
}

// ---------------------------------------------------------------------------
// TApplication

const TClassInfo& TApplication::StaticClassInfo()
{
    using P = TPropBuilder<TApplication>;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TApplication"), TComponent::StaticClassInfo(),
                          {
                              P::String("Title", &TApplication::Title, &TApplication::SetTitle),
                          });
    return info;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("Application"));
}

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
    platform::ProcessMessages();
}

void TApplication::Terminate()
{
    SetTerminated(true);
    QCoreApplication::quit();
}

void TApplication::HandleException(TObject*)
{
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::ShowException(const std::exception& e)
{
    const auto* exception = dynamic_cast<const Exception*>(&e);
    QString text = exception != nullptr ? exception->Message() : QString::fromLocal8Bit(e.what());
    // A full stop ends the text unless it ends in one or in a sign before it.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    const QString title = title_.isEmpty() ? QFileInfo(ExeName()).completeBaseName() : title_;
    MessageBox(text, title, MB_OK | MB_ICONSTOP);
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

TApplication& Application()
{
    static TApplication application(nullptr);
    return application;
}

} // namespace platform
