#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace shell {

namespace {

// Texts Qt shows that its catalogue for the program's language lacks: the
// kinds of entries in the file dialogs' lists.
class TMissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        (void)disambiguation;
        (void)n;
        static const struct {
            const char* context;
            const char* source;
            const char* text;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
            {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Unknown", "未知"},
        };
        if (context == nullptr || source == nullptr)
            return {};
        for (const auto& t : kTexts)
            if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
                return QString::fromUtf8(t.text);
        return {};
    }
};

} // namespace

bool InstallQtTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    // The application owns the translators: they stay as long as the texts
    // they translate can be shown.
    static QTranslator* installed = nullptr;
    if (installed != nullptr)
        return true;
    // Qt's widgets take the words they build from the locale (the kinds of
    // files in the file dialogs, the calendar's months) in the program's
    // language too; the program's own number and date texts never read it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Searched after Qt's catalogue, it answers only what that lacks.
    static bool missingInstalled = false;
    if (!missingInstalled)
        missingInstalled = QCoreApplication::installTranslator(new TMissingQtTexts(application));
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
