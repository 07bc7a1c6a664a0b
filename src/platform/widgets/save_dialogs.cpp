/*
 * Sets up a save dialog and, once it has a file name, puts the wanted extension on it, asking
 * again if that names another existing file.
 */
#include "platform/widgets/save_dialogs.h"

#include "platform/runtime/file_utils.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

void PrepareSaveDialog(TOpenDialog& dialog, const QString& folder, const QString& fileName)
{
    if (!folder.isEmpty())
        dialog.SetInitialDir(folder);
    dialog.SetFileName(fileName);
    dialog.SetOptions(dialog.Options() | (1u << ofOverwritePrompt));
}

QString ChosenFileAs(const TOpenDialog& dialog, const QString& ext)
{
    const QString chosen = dialog.FileName();
    const QString file = ChangeFileExt(chosen, ext);
    // Typing report.txt with ext ".pdf" gives report.pdf, a name the dialog did not ask about. An
    // unchanged name needs no second question.
    if (file == chosen || !QFileInfo::exists(file))
        return file;
    // The file dialog's own question, in its words.
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(file).fileName());
    return MessageDlg(question, mtWarning, MsgDlgSet({mbYes, mbNo})) == mrYes ? file : QString();
}

} // namespace platform
