#pragma once

// The grid reports' start-up and shut-down, run once each from the program's
// start-up routine, last of the second engine's: the grid page class and its
// script names.
namespace zivurozuzidev {

void RMGridReportStartup();
// Undoes RMGridReportStartup, in reverse order.
void RMGridReportShutdown();

} // namespace zivurozuzidev
