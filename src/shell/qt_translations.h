#pragma once

// Qt's own texts (the standard buttons, the file, font and colour dialogs,
// the text fields' context menus) in the program's language. The catalogues
// come from Qt's installed translations; without them Qt's texts stay as
// they are.
namespace shell {

// Loads the catalogues into the running application once; later calls do
// nothing. True when they are in place.
bool InstallQtTranslations();

} // namespace shell
