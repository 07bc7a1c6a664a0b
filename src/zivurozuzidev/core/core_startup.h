#pragma once

#include <QString>

// The model core's start-up and shut-down, run once each from the program's
// start-up routine after the first engine's.
namespace zivurozuzidev {

// The library's registry base key, under the current user: the settings
// stores of the designer, the grid reports and window placement are keyed
// below it. Empty before start-up.
QString RMRegistryBaseKey();

// Sets the base key, empties the report dataset list, loads the user texts
// with the tables kept from them and makes the library's variables and
// default text styles.
void RMCoreStartup();
// Frees every process-wide object of the core, in reverse order.
void RMCoreShutdown();

} // namespace zivurozuzidev
