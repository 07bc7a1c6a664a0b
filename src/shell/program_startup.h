#pragma once

// The program's start-up and shut-down: every module's start-up routine in
// its fixed order, and the shut-downs in reverse. main() and every test that
// runs the real main window go through these two, so a test sees the
// registries, editors and prompts the program has.
namespace shell {

// Runs after the QApplication exists, before the main window is made.
void ProgramStartup();
// Runs after the main window is gone.
void ProgramShutdown();

} // namespace shell
