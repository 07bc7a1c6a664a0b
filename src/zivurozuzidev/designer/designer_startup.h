#pragma once

// The designer library's start-up and shut-down, run once each from the program's
// start-up routine after the add-in objects': the designer class the reports
// make their designer from, the page editors and the designer-wide settings.
namespace zivurozuzidev {

void RMDesignerStartup();
// Undoes RMDesignerStartup, in reverse order.
void RMDesignerShutdown();

} // namespace zivurozuzidev
