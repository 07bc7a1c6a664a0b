#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace shell {

bool InstallQtTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    // The application owns the translator: it stays as long as the texts it
    // translates can be shown.
    static QTranslator* installed = nullptr;
    if (installed != nullptr)
        return true;
    auto* translator = new QTranslator(application);
    // "qt" names the catalogue that loads those of Qt's modules.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace shell
