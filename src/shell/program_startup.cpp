#include "shell/program_startup.h"

#include "platform/widgets/forms.h"
#include "shell/qt_translations.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/designer/dialogs/report_wizard.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model_ui/widget_prompts.h"
#include "vizadivive/object_editors/object_editors_startup.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/library_adapters.h"

namespace shell {

// Script languages and their binding modules come before the report model
// that owns scripts; the engine, the report objects and the export texts
// before the designer's texts, editors and window; the model's widget prompts
// last, so nothing before them can open a box. The second engine's core
// follows the first engine: its report-model unit first (the scripts'
// library units, the model's script bindings and the library-wide
// settings), then the core, then the scripts' control units (until the
// dialog-page controls register them), then the libraries above it in layer
// order: preview, add-in objects, designer, grid reports.
void ProgramStartup()
{
    InstallQtTranslations();
    vizadivive::fsInitializeScriptLanguages();
    vizadivive::fsInitializeBindingModules();
    vizadivive::frxModelStartup();
    vizadivive::frxEngineStartup();
    vizadivive::frxObjectsStartup();
    vizadivive::frxExportsStartup();
    vizadivive::frxDesignerTextsStartup();
    vizadivive::frxRegisterStandardPropertyEditors();
    vizadivive::frxReportWizardsStartup();
    vizadivive::frxStandardEditorsStartup();
    vizadivive::frxObjectEditorsStartup();
    vizadivive::frxEditorDialogsStartup();
    vizadivive::frxDesignerFormStartup();
    vizadivive::frxInstallWidgetPrompts();
    zivurozuzidev::RMClassUnitInit();
    zivurozuzidev::RMCoreStartup();
    zivurozuzidev::RMPreviewStartup();
    zivurozuzidev::RMObjectsStartup();
    zivurozuzidev::RMDesignerStartup();
    zivurozuzidev::RMGridReportStartup();
}

void ProgramShutdown()
{
    // Forms that report scripts made for the application go while the
    // toolkit that shows them is still there, not with the application
    // object after it.
    platform::Application().DestroyComponents();
    zivurozuzidev::RMGridReportShutdown();
    zivurozuzidev::RMDesignerShutdown();
    zivurozuzidev::RMObjectsShutdown();
    zivurozuzidev::RMPreviewShutdown();
    zivurozuzidev::RMCoreShutdown();
    zivurozuzidev::RMClassUnitFinal();
    zivurozuzidev::zsInterpreterShutdown();
    vizadivive::frxReportWizardsShutdown();
    vizadivive::frxObjectsShutdown();
    vizadivive::frxEngineShutdown();
    vizadivive::frxModelShutdown();
}

} // namespace shell
