#pragma once

// Start-up of the binding modules that sit with the script engine: appends
// them to the module list in their fixed order, after the system library
// (fsInitializeScriptLanguages runs first). Calling it again changes nothing.
namespace vizadivive {

void fsInitializeBindingModules();

} // namespace vizadivive
