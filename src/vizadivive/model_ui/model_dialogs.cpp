/*
 * Builds two fixed-size dialogs whose controls sit at pixel positions instead of in layouts. Each
 * constructor creates the child controls, places them, wires OK and Cancel to accept and reject,
 * lets FormCreate fill in the captions, and centres the finished window. The dialogs store no
 * answer of their own: the caller runs exec and then reads the public controls.
 */
#include "vizadivive/model_ui/model_dialogs.h"

#include "vizadivive/model/texts/resources.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

namespace vizadivive {

namespace {

// Subtracts the window's own centre from that of the area left free by task bars and docks. A 252
// x 92 window has its centre at (125, 45), so on a free area of 1920 x 1040 at the origin, centre
// (959, 519), it moves to (834, 474). The size must therefore be fixed before the call. With no
// primary screen the window keeps its position.
void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

TfrxPasswordForm::TfrxPasswordForm(QWidget* parent)
    : QDialog(parent)
    , PasswordL(new QLabel(this))
    , Image1(new QLabel(this))
    , PasswordE(new QLineEdit(this))
    , OkB(new QPushButton(this))
    , CancelB(new QPushButton(this))
{
    setFixedSize(252, 92);
    PasswordL->setObjectName(QStringLiteral("PasswordL"));
    PasswordE->setObjectName(QStringLiteral("PasswordE"));
    OkB->setObjectName(QStringLiteral("OkB"));
    CancelB->setObjectName(QStringLiteral("CancelB"));

    Image1->setGeometry(8, 8, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    PasswordL->setGeometry(48, 8, 196, 16);
    PasswordE->setGeometry(48, 28, 196, 21);
    PasswordE->setEchoMode(QLineEdit::Password);
    OkB->setGeometry(88, 60, 75, 25);
    CancelB->setGeometry(169, 60, 75, 25);
    // Enter pressed in the password field triggers OK.
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    CentreOnScreen(this);
}

// Writes into the controls, so the constructor calls it only after creating them.
void TfrxPasswordForm::FormCreate()
{
    setWindowTitle(frxGetResourceByID(5000));
    PasswordL->setText(frxGetResourceByID(5001));
    OkB->setText(frxGetResourceByID(1));
    CancelB->setText(frxGetResourceByID(2));
}

// Keeps a reference to the caller's list, not a copy, so the list must live as long as the box can
// be painted.
TfrxImagePaintBox::TfrxImagePaintBox(const QList<QPixmap>& images, QWidget* parent) : QWidget(parent), images_(images)
{
    setFixedSize(32, 32);
}

void TfrxImagePaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    // An empty list leaves just the background, since first() requires an element.
    if (!images_.isEmpty())
        painter.drawPixmap(0, 0, images_.first());
}

// ImageList1 is declared ahead of PaintBox1 and so is filled before the box takes its reference to
// it; keep that order in the class.
TfrxInheritErrorForm::TfrxInheritErrorForm(QWidget* parent)
    : QDialog(parent)
    , ImageList1{style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32)}
    , MessageL(new QLabel(this))
    , PaintBox1(new TfrxImagePaintBox(ImageList1, this))
    , DeleteRB(new QRadioButton(this))
    , RenameRB(new QRadioButton(this))
    , OkB(new QPushButton(this))
    , CancelB(new QPushButton(this))
{
    setFixedSize(256, 152);
    MessageL->setObjectName(QStringLiteral("MessageL"));
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    DeleteRB->setObjectName(QStringLiteral("DeleteRB"));
    RenameRB->setObjectName(QStringLiteral("RenameRB"));
    OkB->setObjectName(QStringLiteral("OkB"));
    CancelB->setObjectName(QStringLiteral("CancelB"));

    PaintBox1->move(8, 8);
    MessageL->setGeometry(48, 8, 200, 48);
    MessageL->setWordWrap(true);
    DeleteRB->setGeometry(48, 64, 200, 17);
    RenameRB->setGeometry(48, 88, 200, 17);
    // Radio buttons with the same parent exclude one another, so starting with one checked means
    // there is always a choice, and testing DeleteRB alone is enough to tell which.
    DeleteRB->setChecked(true);
    OkB->setGeometry(92, 120, 75, 25);
    CancelB->setGeometry(173, 120, 75, 25);
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    CentreOnScreen(this);
}

void TfrxInheritErrorForm::FormCreate()
{
    setWindowTitle(frxGetResourceByID(6000));
    OkB->setText(frxGetResourceByID(1));
    CancelB->setText(frxGetResourceByID(2));
    // A default text; a caller may replace it between construction and exec.
    MessageL->setText(frxGetResourceByID(6001));
    DeleteRB->setText(frxGetResourceByID(6002));
    RenameRB->setText(frxGetResourceByID(6003));
}

} // namespace vizadivive
