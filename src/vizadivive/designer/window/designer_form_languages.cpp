// The designer window's choice of user-text language.
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/model/texts/resources.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace vizadivive {

namespace {

QString Res(const QString& key)
{
    return frxResources().Get(key);
}

// The language item to show checked: the stored choice, as long as it still
// names a language file beside the program.
QString UsableStoredLanguage()
{
    const QString stored = frxReadDesignerLanguage();
    return frxLanguageFile(stored, frxResources().LanguageFolder()).isEmpty() ? QString() : stored;
}

void CheckLanguage(QMenu* menu, const QString& language)
{
    for (QAction* action : menu->actions())
        action->setChecked(!language.isEmpty() && action->text().compare(language, Qt::CaseInsensitive) == 0);
}

} // namespace

void TfrxDesignerForm::BuildLanguageMenu()
{
    const QStringList& languages = frxResources().Languages();
    auto* view = findChild<QMenu*>(QStringLiteral("ViewMenu"));
    if (languages.isEmpty() || view == nullptr || languageMenu_ != nullptr)
        return;
    view->addSeparator();
    languageMenu_ = new QMenu(view);
    languageMenu_->setObjectName(QStringLiteral("LanguageMenu"));
    languageMenu_->menuAction()->setObjectName(QStringLiteral("LanguageMI"));
    languageMenu_->setTitle(Res(QStringLiteral("2475")));
    view->addMenu(languageMenu_);
    auto* group = new QActionGroup(languageMenu_);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const QString& language : languages) {
        QAction* action = languageMenu_->addAction(language);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, language] { ChooseLanguage(language); });
    }
    // The checked language is the one whose texts the window shows: the
    // stored choice is loaded again, as in the session that made it.
    const QString stored = UsableStoredLanguage();
    if (!stored.isEmpty() && LoadLanguage(stored))
        language_ = stored;
    CheckLanguage(languageMenu_, language_);
}

bool TfrxDesignerForm::LoadLanguage(const QString& language)
{
    const QString file = frxLanguageFile(language, frxResources().LanguageFolder());
    QString error;
    try {
        if (file.isEmpty())
            platform::RaiseFileOpenError(frxResources().LanguageFolder() + language + QStringLiteral(".frc"));
        frxResources().LoadFromFile(file);
    } catch (const platform::Exception& e) {
        error = e.Message();
    }
    // A file that broke off half-way has still replaced the texts read
    // before the fault; the window shows the table as it now stands.
    ApplyTexts();
    if (error.isEmpty())
        return true;
    platform::MessageDlg(error, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    return false;
}

void TfrxDesignerForm::ChooseLanguage(const QString& language)
{
    if (LoadLanguage(language)) {
        language_ = language;
        frxWriteDesignerLanguage(language);
    }
    if (languageMenu_ != nullptr)
        CheckLanguage(languageMenu_, language_);
}

} // namespace vizadivive
