#pragma once

// Qt's own texts (the standard buttons, the file, font and colour dialogs,
// the text fields' context menus) in the program's language. The catalogues
// come from Qt's installed translations (and a few texts they lack from our
// own table); without them Qt's texts stay as they are. Qt's default locale
// becomes the program's language for the words its widgets take from it.
namespace shell {

// Loads the catalogues into the running application once; later calls do
// nothing. True when they are in place.
bool InstallQtTranslations();

} // namespace shell
