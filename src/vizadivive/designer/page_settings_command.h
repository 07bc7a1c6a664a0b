#pragma once

class QWidget;

// The page settings command's dialog, kept apart from the designer window's
// header: the window and the page dialog each declare their own units type.
namespace vizadivive {

class TfrxCustomDesigner;

// Opens the page dialog on the designer's current page, showing lengths in
// the designer's units (0 centimetres, 1 inches, 2 pixels, 3 characters);
// true when it closed with OK.
bool frxEditPageSettings(QWidget* owner, TfrxCustomDesigner& designer, int units);

} // namespace vizadivive
