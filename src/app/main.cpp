#include "platform/file_utils.h"
#include "shell/main_window.h"
#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_texts.h"
#include "vizadivive/designer/editor_dialog_support.h"
#include "vizadivive/designer/property_editors.h"
#include "vizadivive/designer/report_property_editors.h"
#include "vizadivive/designer/report_wizard.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model_ui/widget_prompts.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>

// Start-up: the modules' start-up routines in their fixed order (script
// languages and their binding modules below the report model that owns scripts, the export and designer texts, the standard editors, the designer window, then
// the model's widget prompts), the application object, then the main window, whose creation
// reads the settings and fills the template lists. The process ends with the
// message loop, which the command-line mode also ends (with its exit code);
// the shut-down routines run after it either way.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    vizadivive::fsInitializeScriptLanguages();
    vizadivive::fsInitializeBindingModules();
    vizadivive::frxModelStartup();
    vizadivive::frxEngineStartup();
    vizadivive::frxExportsStartup();
    vizadivive::frxDesignerTextsStartup();
    vizadivive::frxRegisterStandardPropertyEditors();
    vizadivive::frxReportWizardsStartup();
    vizadivive::frxStandardEditorsStartup();
    vizadivive::frxEditorDialogsStartup();
    vizadivive::frxDesignerFormStartup();
    vizadivive::frxInstallWidgetPrompts();
    int exitCode = 0;
    {
        shell::ShellEnvironment environment{platform::ExeFolder(), QApplication::arguments().mid(1)};
        shell::TfrmMain frmMain(std::move(environment), shell::ShellServices{});
        frmMain.show();
        exitCode = QApplication::exec();
    }
    vizadivive::frxReportWizardsShutdown();
    vizadivive::frxEngineShutdown();
    vizadivive::frxModelShutdown();
    return exitCode;
}
