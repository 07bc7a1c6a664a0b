/*
 * Helpers that give the dialogs a common look: font, captions, labels and the OK and Cancel
 * buttons. Texts come from string resources by id, and the controls are made through RMMakeControl
 * with a parent, an object name and a fixed geometry.
 */
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include "platform/graphics/font_resolver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace zivurozuzidev {

void RMApplyDialogFont(QWidget& widget)
{
    QFont font = widget.font();
    font.setFamily(platform::SubstituteFontFamily(RMLoadStr(47444)));
    bool ok = false;
    // Without a positive whole number the font keeps its size and only the family changes. A value
    // of 9 gives 9 * 96 / 72 = 12 pixels; 10 gives 13.33, rounded to 13.
    const int points = RMLoadStr(47445).toInt(&ok);
    // Sizes are points at the fixed 96 pixels per inch of every window.
    if (ok && points > 0)
        font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    widget.setFont(font);
}

void RMSetControlText(QWidget* control, const QString& text)
{
    // An empty text leaves the control's present caption alone.
    if (text.isEmpty())
        return;
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

QLabel* RMMakeLabel(QWidget* parent, const char* name, int x, int y, int textId)
{
    auto* label = RMMakeControl<QLabel>(parent, name, QRect(x, y, 60, 16), textId);
    // Replaces the provisional 60 by 16 size with the one the text needs.
    label->adjustSize();
    return label;
}

QComboBox* RMMakeDuplexList(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* list = RMMakeControl<QComboBox>(parent, name, geometry);
    list->addItems({RMLoadStr(46325), RMLoadStr(46326), RMLoadStr(46327), RMLoadStr(46328)});
    return list;
}

void RMMakeOkCancel(QDialog* dialog, int left, int top, QPushButton*& ok, QPushButton*& cancel)
{
    ok = RMMakeControl<QPushButton>(dialog, "btnOK", QRect(left, top, 75, 25), 47000);
    ok->setDefault(true);
    cancel = RMMakeControl<QPushButton>(dialog, "btnCancel", QRect(left + 85, top, 75, 25), 47001);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace zivurozuzidev
