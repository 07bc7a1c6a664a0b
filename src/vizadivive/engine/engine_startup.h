#pragma once

// Start-up of the report engine's module: every report made afterwards
// builds with the engine and into the prepared-pages store of this module.
// The program runs it once after the model's start-up; tests of reports that
// build run it too.
namespace vizadivive {

void frxEngineStartup();
// Reports made afterwards have no store and the stand-in engine again.
void frxEngineShutdown();

} // namespace vizadivive
