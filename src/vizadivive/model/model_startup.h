#pragma once

#include "platform/runtime/typeinfo.h"

#include <vector>

// Start-up and shut-down of the report model. The program runs the start-up
// once, in its fixed place among the modules' start-ups and before the first
// report is made; the shut-down undoes it when the program ends normally.
namespace vizadivive {

// Creates the process-wide objects (template lock, global dataset list,
// shared variables, legacy-format hooks), registers the streamed classes by
// name in their fixed order and hands the script engine its message texts
// from the user-text table. A second call while started does nothing.
void frxModelStartup();
// Frees the process-wide objects, takes the streamed classes out of the
// class registry and disconnects the script messages. Nothing when not started.
void frxModelShutdown();

// The classes the template reader creates from element names, in the order
// start-up registers them.
const std::vector<const platform::TClassInfo*>& frxStreamedClasses();

} // namespace vizadivive
