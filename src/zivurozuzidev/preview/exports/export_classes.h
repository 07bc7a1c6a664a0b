#pragma once

// The export filter classes by name, so that a stored form or a script can
// make one; registered once at start-up and taken back at shut-down.
namespace zivurozuzidev {

void RMRegisterExportClasses();
void RMUnregisterExportClasses();

} // namespace zivurozuzidev
