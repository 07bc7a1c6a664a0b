#pragma once

#include "vizadivive/designer/designer_texts.h"
#include "vizadivive/designer/property_editors.h"
#include "vizadivive/designer/report_property_editors.h"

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
