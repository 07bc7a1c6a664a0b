#pragma once

#include "zivurozuzidev/script/adapter_registry.h"

// The library units of report scripts, each one registration procedure
// given the adapter to register into, and the start-up routine that
// registers them all into the global adapter, in their fixed order.
namespace zivurozuzidev {

void ZsRegisterSystemAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterSysUtilsAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterClassesAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterWindowsAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterGraphicsAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterTypesAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterDbAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterFormsAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterDialogsAdapter(TZsInterpreterAdapter& adapter);

// System, SysUtils, Classes, Windows, Graphics, Types, Db, Forms and
// Dialogs into the global adapter, once however often it is called. The
// shut-down undoes one start-up; the last one takes the registrations out
// of the global adapter again.
void zsLibraryAdaptersStartup();
void zsLibraryAdaptersShutdown();

} // namespace zivurozuzidev
