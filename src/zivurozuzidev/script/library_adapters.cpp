/*
 * Fills the global adapter with the library units that scripts can use and empties it again.
 * Start-ups and shut-downs are counted in startups, so only the first and the last do the work;
 * the control units go by what the adapter already holds.
 */
#include "zivurozuzidev/script/library_adapters.h"

#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/adapter_controls.h"
#include "zivurozuzidev/script/adapter_forms.h"

namespace zivurozuzidev {

namespace {

int startups = 0;

} // namespace

void zsLibraryAdaptersStartup()
{
    if (startups++ > 0)
        return;
    TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    ZsRegisterSystemAdapter(adapter);
    ZsRegisterSysUtilsAdapter(adapter);
    ZsRegisterClassesAdapter(adapter);
    ZsRegisterWindowsAdapter(adapter);
    ZsRegisterGraphicsAdapter(adapter);
    ZsRegisterTypesAdapter(adapter);
    ZsRegisterDbAdapter(adapter);
    ZsRegisterFormsAdapter(adapter);
    ZsRegisterDialogsAdapter(adapter);
}

void zsControlAdaptersStartup()
{
    TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    const TZsInterpreterIdentifierList& classes = adapter.ClassList();
    // A registered TButton shows that the controls are present. No counter is needed, so they are
    // registered again once Clear has emptied the adapter.
    for (int i = 0; i < classes.Count(); ++i)
        if (classes.Items(i)->EntryClass() == &platform::TButton::StaticClassInfo())
            return;
    ZsRegisterStdCtrlsAdapter(adapter);
    ZsRegisterControlsAdapter(adapter);
}

void zsLibraryAdaptersShutdown()
{
    // The test for zero keeps a surplus shut-down from taking the count below zero.
    if (startups == 0 || --startups > 0)
        return;
    ZsCloseScriptFiles();
    ZsReleaseTaskWindows();
    ZsGlobalAdapter().Clear();
}

} // namespace zivurozuzidev
