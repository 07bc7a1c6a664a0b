#pragma once

// The report objects' start-up: their classes into the class registry, their
// palette entries, script binding modules and resource texts. Runs after the
// engine's start-up; the shut-down before the engine's.
namespace vizadivive {

void frxObjectsStartup();
void frxObjectsShutdown();

} // namespace vizadivive
