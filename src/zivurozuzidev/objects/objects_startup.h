#pragma once

// The add-in objects' start-up and shut-down, run once each from the program's
// start-up routine after the preview's: their classes, palette entries and
// script registrations.
namespace zivurozuzidev {

void RMObjectsStartup();
// Undoes RMObjectsStartup, in reverse order.
void RMObjectsShutdown();

} // namespace zivurozuzidev
