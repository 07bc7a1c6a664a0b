#include "zivurozuzidev/script/library_adapters.h"

namespace zivurozuzidev {

namespace {

int startups = 0;

} // namespace

// These units register no members in this build; their place in the order
// stays, so that what each registers later comes in where scripts expect it.
void ZsRegisterTypesAdapter(TZsInterpreterAdapter&) {}
void ZsRegisterDbAdapter(TZsInterpreterAdapter&) {}
void ZsRegisterFormsAdapter(TZsInterpreterAdapter&) {}
void ZsRegisterDialogsAdapter(TZsInterpreterAdapter&) {}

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

void zsLibraryAdaptersShutdown()
{
    if (startups == 0 || --startups > 0)
        return;
    ZsCloseScriptFiles();
    ZsGlobalAdapter().Clear();
}

} // namespace zivurozuzidev
