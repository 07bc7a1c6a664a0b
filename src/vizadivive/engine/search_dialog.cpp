/*
 * Lays out a fixed-width search dialog from three stacked panels and carries the confirmed text
 * over to the next use. The constructor makes the controls once; each showing then refills the
 * search field from a string shared by the process, and closing with acceptance writes the field
 * back to it. The replacement panel starts hidden, so a caller that wants a replacement has to
 * show it first.
 */
#include "vizadivive/engine/search_dialog.h"

#include "vizadivive/model/texts/resources.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

QWidget* Panel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedSize(252, height);
    return panel;
}

} // namespace

// The string is created empty on the first call and lives as long as the process; returning a
// reference lets done() assign through it.
QString& TfrxSearchDialog::LastSearchedText()
{
    static QString text;
    return text;
}

TfrxSearchDialog::TfrxSearchDialog(QWidget* parent) : QDialog(parent)
{
    const auto text = [](const char* key) { return frxResources().Get(QString::fromLatin1(key)); };
    setObjectName(QStringLiteral("frxSearchDialog"));
    setWindowTitle(text("300"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dialog is held at its layout's size hint, and a hidden panel takes no room: 49 + 105 =
    // 154 pixels high without ReplacePanel, 206 with it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* panel2 = Panel(this, "Panel2", 49);
    auto* textL = new QLabel(text("301"), panel2);
    textL->setObjectName(QStringLiteral("TextL"));
    textL->move(8, 4);
    TextE = new QLineEdit(panel2);
    TextE->setObjectName(QStringLiteral("TextE"));
    TextE->setGeometry(8, 20, 237, 21);
    textL->setBuddy(TextE);

    ReplacePanel = Panel(this, "ReplacePanel", 52);
    auto* replaceL = new QLabel(text("303"), ReplacePanel);
    replaceL->setObjectName(QStringLiteral("ReplaceL"));
    replaceL->move(8, 4);
    ReplaceE = new QLineEdit(ReplacePanel);
    ReplaceE->setObjectName(QStringLiteral("ReplaceE"));
    ReplaceE->setGeometry(8, 20, 237, 21);
    replaceL->setBuddy(ReplaceE);
    ReplacePanel->hide();

    QWidget* panel3 = Panel(this, "Panel3", 105);
    auto* searchL = new QGroupBox(text("302"), panel3);
    searchL->setObjectName(QStringLiteral("SearchL"));
    searchL->setGeometry(8, 0, 237, 65);
    TopCB = new QCheckBox(text("304"), searchL);
    TopCB->setObjectName(QStringLiteral("TopCB"));
    TopCB->move(8, 20);
    CaseCB = new QCheckBox(text("305"), searchL);
    CaseCB->setObjectName(QStringLiteral("CaseCB"));
    CaseCB->move(8, 40);
    OkB = new QPushButton(text("1"), panel3);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(90, 76, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(text("2"), panel3);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(170, 76, 75, 25);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);

    layout->addWidget(panel2);
    layout->addWidget(ReplacePanel);
    layout->addWidget(panel3);
}

void TfrxSearchDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxSearchDialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrxSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at each show, so a text put in TextE beforehand is replaced. With everything selected,
    // the first typed character overwrites the proposal.
    TextE->setText(LastSearchedText());
    TextE->setFocus();
    TextE->selectAll();
}

// OK, Cancel and Escape all arrive here through accept() and reject(). The text is stored before
// the base call hides the dialog and emits its signals, so their handlers already see the new
// value.
void TfrxSearchDialog::done(int result)
{
    if (result == QDialog::Accepted)
        LastSearchedText() = TextE->text();
    QDialog::done(result);
}

} // namespace vizadivive
