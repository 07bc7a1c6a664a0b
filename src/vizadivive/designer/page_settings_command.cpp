/*
 * Shows the page dialog modally on the designer's page; the plain unit number keeps the dialog's
 * own enum out of callers.
 */
#include "vizadivive/designer/page_settings_command.h"

#include "vizadivive/designer/page_dialogs.h"

namespace vizadivive {

bool frxEditPageSettings(QWidget* owner, TfrxCustomDesigner& designer, int units)
{
    TfrxPageEditorForm dialog(owner);
    dialog.SetDesigner(&designer);
    dialog.SetUnits(static_cast<TfrxDesignerUnits>(units));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vizadivive
