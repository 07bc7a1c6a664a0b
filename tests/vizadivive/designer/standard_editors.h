#pragma once

#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/inspector/report_property_editors.h"

namespace designertest {

// The registrations in the program's start-up order; each start-up
// registers once per process.
inline void StartStandardEditors()
{
    vizadivive::frxDesignerTextsStartup();
    vizadivive::frxRegisterStandardPropertyEditors();
    vizadivive::frxStandardEditorsStartup();
}

} // namespace designertest
