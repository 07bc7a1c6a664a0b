#pragma once

// Start-up of the script languages: makes the grammar-driven compiler the
// one every TfsScript compiles with, puts the system function library first
// in the list of binding modules, and lets designators whose members are
// only known at run time be built again from their XML form. Called once at
// start-up, before the first script compiles; calling it again is harmless.
namespace vizadivive {

void fsInitializeScriptLanguages();

} // namespace vizadivive
