#pragma once

// Editing one object of the page: a data band or cross header opens the
// data-source dialog, a group header the group dialog, other bands
// nothing, a sub-report its page (the page editor shows it), and every
// other object its own editor when it has one. An object that may not be
// modified, or a designer that forbids editing objects, opens nothing.
namespace zivurozuzidev {

class TRMView;

// Whether editing the object would open something, so that the designer
// offers the command only then.
bool RMCanEditObject(const TRMView& view);
// True when a dialog was opened.
bool RMEditObject(TRMView& view);

} // namespace zivurozuzidev
