#pragma once

#include "zivurozuzidev/core/model/designer_base.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// What the object dialogs share: their OK and Cancel row, object names, and
// a change of report objects made as one undo step of the open designer.
namespace zivurozuzidev {

// "确认" (default, accepts) and "取消" (rejects), right-aligned.
QHBoxLayout* RMOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel);

template <class T>
T* RMNamed(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Runs change between the designer's BeforeChange and AfterChange, so the
// change is one undo step and marks the designer modified; without an open
// designer the change alone.
template <class F>
void RMAsOneUndoStep(F change)
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr)
        designer->BeforeChange();
    change();
    if (designer != nullptr)
        designer->AfterChange();
}

} // namespace zivurozuzidev
