#pragma once

#include "zivurozuzidev/core/model/resource_manager.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QWidget>

// What every dialog of the second engine does as it builds its controls:
// the font from the user texts (face, size and character set), and each
// control made at its place under its documented name with its user text.
class QComboBox;
class QLabel;
class QPushButton;

namespace zivurozuzidev {

// The dialog font: the face of text 47444 at the point size of text 47445.
void RMApplyDialogFont(QWidget& widget);

// Shows a text on a label, a button, a check or radio box (its caption) or
// a group box (its title); an empty text leaves the control as it was.
void RMSetControlText(QWidget* control, const QString& text);

// A control under its name at a place of its parent.
template <class W>
W* RMMakeControl(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// The same, captioned with the user text of an id.
template <class W>
W* RMMakeControl(QWidget* parent, const char* name, const QRect& geometry, int textId)
{
    W* widget = RMMakeControl<W>(parent, name, geometry);
    RMSetControlText(widget, RMLoadStr(textId));
    return widget;
}

// A label at a place, as wide as its text.
QLabel* RMMakeLabel(QWidget* parent, const char* name, int x, int y, int textId);

// The two-sided printing list: "默认", "单页", "水平", "垂直", in the
// order of the printer layer's modes.
QComboBox* RMMakeDuplexList(QWidget* parent, const char* name, const QRect& geometry);

// "确认" (the default button, accepting) and "取消" (rejecting) side by side
// from a place of the dialog.
void RMMakeOkCancel(QDialog* dialog, int left, int top, QPushButton*& ok, QPushButton*& cancel);

} // namespace zivurozuzidev
