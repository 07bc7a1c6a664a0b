#pragma once

#include <QString>

// What every save dialog of a file the program writes for the user shares.
namespace platform {

class TOpenDialog;

// Readies a save dialog for a file the program writes for the user: it opens
// in folder (unless empty), proposes fileName and asks before replacing a
// file that exists, so that no file of the user's is lost unasked.
void PrepareSaveDialog(TOpenDialog& dialog, const QString& folder, const QString& fileName);

// The file an executed save dialog chose, with ext (".pdf") in place of the
// extension typed. The dialog asked about the name it returned; when ext
// makes it another file that exists, the user is asked here whether to
// replace it. Empty when the user would not.
QString ChosenFileAs(const TOpenDialog& dialog, const QString& ext);

} // namespace platform
