#include "vizadivive/designer/dialogs/about_window.h"

#include "vizadivive/designer/dialogs/appearance_dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vizadivive {

TfrxAboutForm::TfrxAboutForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("2600"), QStringLiteral("About")));
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Base));
    setPalette(colors);

    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Kelvora");
    auto* nameL = new QLabel(name, this);
    nameL->setObjectName(QStringLiteral("NameL"));
    QFont big = nameL->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    nameL->setFont(big);
    // With no version set, the label text would end in a blank, which trimmed() takes off.
    const QString version = QCoreApplication::applicationVersion();
    auto* versionL =
        new QLabel((frxDesignerText(QStringLiteral("2602"), QStringLiteral("Version")) + QLatin1Char(' ') + version)
                       .trimmed(),
                   this);
    versionL->setObjectName(QStringLiteral("VersionL"));
    auto* creditsL = new QLabel(QStringLiteral("\u00A9 2025-%1 %2. ").arg(QDate::currentDate().year()).arg(name)
                                    + frxDesignerText(QStringLiteral("2603"), QStringLiteral("All rights reserved")),
                                this);
    creditsL->setObjectName(QStringLiteral("CreditsL"));

    auto* ok = new QPushButton(frxDesignerText(QStringLiteral("1"), QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("OKB"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(nameL);
    layout->addWidget(versionL);
    layout->addWidget(creditsL);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The window follows the layout's size hint and cannot be resized, so longer translated texts
    // widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // adjustSize() must come before move(), because rect() has its final size only then. A 300 by
    // 200 dialog in a 1920 by 1040 area goes to 959 - 149 = 810 and 519 - 99 = 420.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrxAboutForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
