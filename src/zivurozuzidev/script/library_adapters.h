#pragma once

#include "zivurozuzidev/script/adapter_registry.h"

#include <functional>
#include <memory>

namespace platform {
class TBitmap;
}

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

// The program's string resources by number, for Exception.CreateRes and
// LoadStr; the report model's start-up points it at its own table. Without
// one, every number reads as "".
void ZsSetResourceStringLookup(std::function<QString(int)> lookup);
QString ZsResourceString(int ident);

// The folder of the template whose scripts run: relative file names of the
// SysUtils and Graphics units resolve against it (platform::ScriptFilePath).
void ZsSetTemplateFolder(const QString& folder);
const QString& ZsTemplateFolder();
QString ZsScriptFilePath(const QString& fileName);
// The path of an existing regular file a script names, resolved as above;
// empty for an empty name, a path that cannot be resolved or no such file.
QString ZsExistingScriptFile(const QString& fileName);

// The program's compiled-in pictures by name, for the bitmaps' resource
// loads; the report model's start-up points it at its own. A lookup that
// gives nothing or an empty bitmap means no such resource.
void ZsSetBitmapResourceLookup(std::function<std::unique_ptr<platform::TBitmap>(const QString&)> lookup);

// Closes every file scripts opened with FileOpen or FileCreate; their
// numbers become bad handles. Programs call it when they are freed.
void ZsCloseScriptFiles();

// System, SysUtils, Classes, Windows, Graphics, Types, Db, Forms and
// Dialogs into the global adapter, once however often it is called. The
// shut-down undoes one start-up; the last one takes the registrations out
// of the global adapter again.
void zsLibraryAdaptersStartup();
void zsLibraryAdaptersShutdown();

// StdCtrls, then Controls, into the global adapter, once per adapter
// however often it is called (again after a shut-down emptied it).
void zsControlAdaptersStartup();

} // namespace zivurozuzidev
