#pragma once

// Editing one object of the page: a data band or cross header opens the
// data-source dialog, a group header the group dialog, other bands
// nothing, and every other object its own editor. An object that may not
// be modified, or a designer that forbids editing objects, opens nothing.
namespace zivurozuzidev {

class TRMView;

// True when a dialog was opened.
bool RMEditObject(TRMView& view);

} // namespace zivurozuzidev
