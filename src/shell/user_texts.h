#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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

// The fixed message of the command-line mode for a missing template, over
// the name the program looked for.
inline QString ReportNotExitText(const QString& name)
{
    return QStringLiteral("report not exit\n") + name;
}

// The command-line mode's message for a template path whose file does not
// exist: the language file's text for a missing template over the path.
inline QString MissingTemplateText(const QString& doesNotExist, const QString& path)
{
    return doesNotExist + QLatin1Char('\n') + path;
}

// The command-line mode's message for a template path outside the engine's
// template folder, which the program does not open.
inline QString ReportOutsideLibraryText(const QString& path)
{
    return QStringLiteral("报表不在模板库中,未打开:%1").arg(path);
}

// A template the engine could not read (or read only in part), which the
// shell does not design: the file and the reasons, one a line.
inline QString TemplateNotReadText(const QString& path, const QStringList& reasons)
{
    return QStringLiteral("无法读取报表模板“%1”：%2").arg(path, reasons.join(QLatin1Char('\n')));
}

// A template read to its end, but with parts that could not be read.
inline QString TemplatePartlyReadText(const QString& path, const QStringList& losses)
{
    return QStringLiteral("报表模板“%1”有内容未能读出：\n%2").arg(path, losses.join(QLatin1Char('\n')));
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
