#pragma once

// The preview library's start-up and shut-down, run once each from the program's
// start-up routine right after the core's: the registrations through which the
// core reaches the preview window, its dialogs and the export filters.
namespace zivurozuzidev {

void RMPreviewStartup();
// Undoes RMPreviewStartup, in reverse order.
void RMPreviewShutdown();

} // namespace zivurozuzidev
