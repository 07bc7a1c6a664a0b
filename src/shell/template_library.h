#pragma once

#include "shell/user_texts.h"

#include <QString>
#include <QStringList>

// The template library on disk: one folder per engine under the report path,
// the templates in it, their ".data" and ".sdb" companions, and the folder's
// report.ini with each template's alias and version.
namespace shell {

enum class TemplateKind { GridReport, VizaDivive, ZivuroZuzidev };

// What the template dialog was opened for; with the kind it makes the mode
// number of the dialog's button (11 … 33).
enum class TemplateOperation { Add = 1, Modify = 2, Copy = 3 };

int ModeNumber(TemplateKind kind, TemplateOperation operation);

// "gridreport", "vizadivive", "zivurozuzidev".
QString FolderNameOf(TemplateKind kind);
// ".grf", ".fr3", ".rls".
QString ExtensionOf(TemplateKind kind);
// " GridReport", " VizaDivive", " ZivuroZuzidev" as the Add button writes it.
QString AddCaptionSuffixOf(TemplateKind kind);
// " GridReport", " vizadivive", " zivurozuzidev" as Modify and Copy write it.
QString EditCaptionSuffixOf(TemplateKind kind);
// Grid-report templates carry no sample data.
bool HasCompanions(TemplateKind kind);

// Names (without path) of the folder's files whose extension, letter case
// ignored, is the engine's; sorted by the name before the extension, letter
// case ignored.
QStringList get_grf_file_list(const QString& folder);
QStringList get_fr3_file_list(const QString& folder);
QStringList get_rls_file_list(const QString& folder);

// INI access for the library: the INI file's folder is created first.
QString read_ini_string(const QString& iniPath, const QString& section, const QString& key,
                        const QString& defaultValue);
void write_ini_string(const QString& iniPath, const QString& section, const QString& key, const QString& value);
void delete_ini_key(const QString& iniPath, const QString& section, const QString& key);

// Creates the folder with every missing parent; false when that fails.
bool ForceFolder(const QString& folder);

// The result of a library operation. An empty message is success; otherwise
// the message is shown and the operation changed nothing, files and INI
// entries alike (except a deleted template's file that could be moved aside
// but not removed: the message names it).
struct LibraryResult {
    bool ok = true;
    QString message;
};

class TemplateLibrary {
public:
    // reportPath is the library's root; the seed templates "test.grf",
    // "test.fr3" and "test.rls" are looked for in exeFolder.
    TemplateLibrary(QString reportPath, QString exeFolder, const TUserTexts& texts);

    QString Folder(TemplateKind kind) const;
    QString ReportIni(TemplateKind kind) const;
    QString TemplatePath(TemplateKind kind, const QString& fileName) const;

    QStringList ListFiles(TemplateKind kind) const;
    // The list's caption of a template: its alias, or the file name without
    // its extension when it has none.
    QString ListCaption(TemplateKind kind, const QString& fileName) const;
    QString Alias(TemplateKind kind, const QString& fileName) const;
    QString Version(TemplateKind kind, const QString& fileName) const;

    // The dialog's confirmation. oldFileName is the template being modified
    // or copied (ignored for Add). An empty alias becomes the file name and
    // an empty version "1".
    LibraryResult Apply(TemplateKind kind, TemplateOperation operation, const QString& oldFileName,
                        const QString& fileName, QString alias, QString version) const;

    // Deletes the template, its companions and its INI entries, all of them
    // or, when any cannot go, none.
    LibraryResult Delete(TemplateKind kind, const QString& fileName) const;

private:
    QString CheckFileName(TemplateKind kind, const QString& fileName) const;
    QString FailedText(const QString& path, const QString& reason) const;

    QString reportPath_;
    QString exeFolder_;
    const TUserTexts& texts_;
};

} // namespace shell
