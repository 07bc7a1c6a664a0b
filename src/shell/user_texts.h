#pragma once

#include <QHash>
#include <QString>

// The shell's user texts: the keys of the language files with the texts the
// program uses when a language file lacks them, and the few fixed texts that
// no language file changes.
namespace shell {

struct UserTextEntry {
    const char* key;
    const char* defaultText;
};

// The 27 keys of section "LanguageString" in table order.
const UserTextEntry* UserTextTable();
int UserTextCount();

// The keys of the shell's later messages, message-box buttons and the
// sample box's words, in the same section, with their Chinese defaults.
const UserTextEntry* AddedUserTextTable();
int AddedUserTextCount();

// The fixed message of the command-line mode for a missing template.
inline QString ReportNotExitText()
{
    return QStringLiteral("report not exit");
}

// The command-line mode's message for a template path outside the engine's
// template folder, which the program does not open.
inline QString ReportOutsideLibraryText(const QString& path)
{
    return QStringLiteral("报表不在模板库中,未打开:%1").arg(path);
}

class TUserTexts {
public:
    // Starts with every default of both tables, so messages have their words
    // even when no language file exists.
    TUserTexts();

    // Reads every key of both tables from the language file, each with its
    // default. A missing file changes nothing and answers false.
    bool LoadFromFile(const QString& languageFile);

    // The text of a key; a key outside the table gives the key itself.
    QString Text(const QString& key) const;

private:
    QHash<QString, QString> texts_;
};

} // namespace shell
