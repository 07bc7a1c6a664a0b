#pragma once

// The user texts of every export dialog, filter description and export
// progress step, kept as a data file compiled into the program.
namespace vizadivive {

// Adds the export texts to frxResources() and, the first time, reads the
// dot-matrix printer models; the program calls it once at start-up, after
// the model's start-up. A second call adds nothing new.
void frxExportsStartup();

} // namespace vizadivive
