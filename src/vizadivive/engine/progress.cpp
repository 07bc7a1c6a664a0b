#include "vizadivive/engine/progress.h"

#include "platform/graphics/font_resolver.h"
#include "platform/runtime/process.h"
#include "vizadivive/model/texts/resources.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace vizadivive {

namespace {

QFont FormFont(const char* family)
{
    QFont font(platform::SubstituteFontFamily(QString::fromLatin1(family)));
    font.setPixelSize(11);
    return font;
}

} // namespace

// A dialog rather than a plain window: a window manager keeps a dialog above
// the window it belongs to, while a plain window that appears during long
// work, with no user input since, may be stacked below the active window
// and never be seen.
TfrxProgress::TfrxProgress(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frxProgress"));
    setFixedSize(271, 101);
    setFont(FormFont("MS Sans Serif"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 271, 101);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    LMessage = new QLabel(Panel1);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setGeometry(16, 11, 237, 20);
    LMessage->setAlignment(Qt::AlignCenter);
    LMessage->setFont(FormFont("Tahoma"));

    Bar = new QProgressBar(Panel1);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(16, 37, 237, 17);
    Bar->setTextVisible(false);

    CancelB = new QPushButton(frxResources().Get(QStringLiteral("2")), Panel1);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(100, 64, 75, 25);
    CancelB->setFont(FormFont("Tahoma"));
    connect(CancelB, &QPushButton::clicked, this, [this] { SetTerminated(true); });

    // Right after a dialog closes (the export's file dialog, the print
    // dialog) the window system has not yet given the input back: no window
    // is active, or the closed dialog still is. The modal window the dialog
    // returns to is the one the user works in.
    FActiveForm = QApplication::activeWindow();
    if (!FActiveForm || !FActiveForm->isVisible())
        FActiveForm = QApplication::activeModalWidget();
    if (FActiveForm) {
        FActiveForm->setEnabled(false);
        // It belongs to the form it disables, which a child window would
        // share (a disabled form disables its children, the Cancel button
        // with them): only the window system learns whose it is.
        if (parent == nullptr && FActiveForm->windowHandle() != nullptr) {
            winId();
            windowHandle()->setTransientParent(FActiveForm->windowHandle());
        }
    }
    Bar->setRange(0, 100);
    SetPosition(0);
    if (QApplication::isRightToLeft()) {
        for (QWidget* child : Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(Panel1->width() - child->x() - child->width(), child->y());
    }
}

TfrxProgress::~TfrxProgress()
{
    EnableActiveForm();
}

void TfrxProgress::EnableActiveForm()
{
    if (FActiveForm)
        FActiveForm->setEnabled(true);
}

void TfrxProgress::Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress)
{
    FTerminated = false;
    CancelB->setVisible(Canceled);
    SetShowProgress(Progress);
    Bar->setMinimum(0);
    Reset();
    Bar->setMaximum(MaxValue);
    SetMessage(Msg);
    // Centred on the screen of the form that was active, so the window lies
    // wholly on the monitor the user is looking at.
    QScreen* screen = FActiveForm ? FActiveForm->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()).topLeft());
    show();
    platform::ProcessMessages();
}

void TfrxProgress::Tick()
{
    if (FPosition >= Bar->minimum() && FPosition < Bar->maximum())
        SetPosition(FPosition + 1);
}

void TfrxProgress::SetPosition(int Value)
{
    FPosition = Value;
    Bar->setValue(Value);
    if (isVisible())
        raise();
    platform::ProcessMessages();
}

void TfrxProgress::SetMessage(const QString& Value)
{
    FMessage = Value;
    LMessage->setText(Value);
    LMessage->repaint();
}

void TfrxProgress::SetShowProgress(bool Value)
{
    FShowProgress = Value;
    Bar->setVisible(Value);
    LMessage->move(LMessage->x(), Value ? 15 : 35);
}

void TfrxProgress::SetTerminated(bool Value)
{
    FTerminated = Value;
    if (Value)
        close();
}

void TfrxProgress::hideEvent(QHideEvent* event)
{
    EnableActiveForm();
    QWidget::hideEvent(event);
}

// Cancel is the window's cancel button: Escape presses it while it shows.
void TfrxProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && CancelB->isVisible()) {
        CancelB->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The window system's close (Alt+F4) is the Cancel button: the work stops
// instead of running on with its window gone. Without the button the window
// stays.
void TfrxProgress::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        if (!CancelB->isVisible()) {
            event->ignore();
            return;
        }
        FTerminated = true;
    }
    QWidget::closeEvent(event);
}

// The window has no caption: a press anywhere in it drags it.
void TfrxProgress::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

} // namespace vizadivive
