#pragma once

#include <utility>
#include <vector>

namespace platform {

class TControl;
class TWinControl;

// Gives each control the parent beside it, in the order given, as
// TControl::SetParent does one at a time.
//
// Qt splits a window's focus chain by walking all of it whenever a widget
// leaves the window, so taking thousands of controls one by one out of a
// window (the report's hidden form into a dialog's form and back) cost the
// square of their count. Here the widgets leaving one window for another
// cross together first, inside a holder: one walk per pair of windows.
// Controls going to no parent get no such help; pass a parent.
void SetParents(const std::vector<std::pair<TControl*, TWinControl*>>& moves);

} // namespace platform
