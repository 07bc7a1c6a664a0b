#include "shell/template_library.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/regular_file.h"
#include "shell/unicode_ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace shell {

namespace {

const QString kAliasSection = QStringLiteral("ReportAliasName");
const QString kVersionSection = QStringLiteral("ReportVersion");

QStringList ListByExtension(QString folder, const QString& extension)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    QStringList names;
    const QDir dir(folder);
    const auto entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot).toLower() == extension)
            names << name;
    }
    // By name without regard to letter case, as the templates' home platform
    // lists them: upper-cased, so "_" comes after the letters. A name comes
    // before its longer variants ("Sales" before "Sales copy"), which
    // comparing whole names would turn round at the dot.
    const auto key = [](const QString& name) {
        return std::make_tuple(name.left(name.lastIndexOf(QLatin1Char('.'))).toUpper(), name.toUpper(), name);
    };
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return names;
}

// The extension as the dialog's message shows it: from the last dot, or
// empty when the name has none.
QString ExtractFileExt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// A name beside the file that no listing picks up and no template can have:
// where a file waits while the rest of a deletion is done.
QString ParkedName(const QString& file)
{
    const QFileInfo info(file);
    for (int n = 1;; ++n) {
        const QString candidate =
            info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".deleting%1").arg(n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// A report.ini as it was before an operation, put back when a later step of
// the operation fails. A file that could not be read is left alone.
class IniSnapshot {
public:
    explicit IniSnapshot(QString path) : path_(std::move(path)), existed_(QFileInfo::exists(path_))
    {
        QFile file(path_);
        try {
            read_ = existed_ && platform::OpenRegularFile(file, QIODevice::ReadOnly);
        } catch (const platform::Exception&) {
            read_ = false;
        }
        if (read_)
            bytes_ = file.readAll();
    }

    void Restore() const
    {
        if (!existed_) {
            QFile::remove(path_);
            return;
        }
        if (!read_)
            return;
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes_) == bytes_.size())
            file.commit();
    }

private:
    QString path_;
    bool existed_;
    bool read_ = false;
    QByteArray bytes_;
};

QStringList CompanionSuffixes(TemplateKind kind)
{
    if (!HasCompanions(kind))
        return {};
    return {QStringLiteral(".data"), QStringLiteral(".sdb")};
}

} // namespace

int ModeNumber(TemplateKind kind, TemplateOperation operation)
{
    const int base = kind == TemplateKind::GridReport ? 10 : kind == TemplateKind::VizaDivive ? 20 : 30;
    return base + static_cast<int>(operation);
}

QString FolderNameOf(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::GridReport: return QStringLiteral("gridreport");
    case TemplateKind::VizaDivive: return QStringLiteral("vizadivive");
    default: return QStringLiteral("zivurozuzidev");
    }
}

QString ExtensionOf(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::GridReport: return QStringLiteral(".grf");
    case TemplateKind::VizaDivive: return QStringLiteral(".fr3");
    default: return QStringLiteral(".rls");
    }
}

QString AddCaptionSuffixOf(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::GridReport: return QStringLiteral(" GridReport");
    case TemplateKind::VizaDivive: return QStringLiteral(" VizaDivive");
    default: return QStringLiteral(" ZivuroZuzidev");
    }
}

QString EditCaptionSuffixOf(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::GridReport: return QStringLiteral(" GridReport");
    case TemplateKind::VizaDivive: return QStringLiteral(" vizadivive");
    default: return QStringLiteral(" zivurozuzidev");
    }
}

bool HasCompanions(TemplateKind kind)
{
    return kind != TemplateKind::GridReport;
}

QStringList get_grf_file_list(const QString& folder)
{
    return ListByExtension(folder, QStringLiteral(".grf"));
}

QStringList get_fr3_file_list(const QString& folder)
{
    return ListByExtension(folder, QStringLiteral(".fr3"));
}

QStringList get_rls_file_list(const QString& folder)
{
    return ListByExtension(folder, QStringLiteral(".rls"));
}

bool ForceFolder(const QString& folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString read_ini_string(const QString& iniPath, const QString& section, const QString& key, const QString& defaultValue)
{
    ForceFolder(QFileInfo(iniPath).absolutePath());
    return TUnicodeIniFile(iniPath).ReadString(section, key, defaultValue);
}

void write_ini_string(const QString& iniPath, const QString& section, const QString& key, const QString& value)
{
    ForceFolder(QFileInfo(iniPath).absolutePath());
    TUnicodeIniFile(iniPath).WriteString(section, key, value);
}

void delete_ini_key(const QString& iniPath, const QString& section, const QString& key)
{
    ForceFolder(QFileInfo(iniPath).absolutePath());
    TUnicodeIniFile(iniPath).DeleteKey(section, key);
}

TemplateLibrary::TemplateLibrary(QString reportPath, QString exeFolder, const TUserTexts& texts)
    : reportPath_(std::move(reportPath)), exeFolder_(std::move(exeFolder)), texts_(texts)
{
}

QString TemplateLibrary::Folder(TemplateKind kind) const
{
    return reportPath_ + QLatin1Char('/') + FolderNameOf(kind);
}

QString TemplateLibrary::ReportIni(TemplateKind kind) const
{
    return Folder(kind) + QStringLiteral("/report.ini");
}

QString TemplateLibrary::TemplatePath(TemplateKind kind, const QString& fileName) const
{
    return Folder(kind) + QLatin1Char('/') + fileName;
}

QStringList TemplateLibrary::ListFiles(TemplateKind kind) const
{
    switch (kind) {
    case TemplateKind::GridReport: return get_grf_file_list(Folder(kind));
    case TemplateKind::VizaDivive: return get_fr3_file_list(Folder(kind));
    default: return get_rls_file_list(Folder(kind));
    }
}

QString TemplateLibrary::ListCaption(TemplateKind kind, const QString& fileName) const
{
    return read_ini_string(ReportIni(kind), kAliasSection, fileName,
                           fileName.chopped(qMin<qsizetype>(4, fileName.size())));
}

QString TemplateLibrary::Alias(TemplateKind kind, const QString& fileName) const
{
    return read_ini_string(ReportIni(kind), kAliasSection, fileName, QString());
}

QString TemplateLibrary::Version(TemplateKind kind, const QString& fileName) const
{
    return read_ini_string(ReportIni(kind), kVersionSection, fileName, QString());
}

QString TemplateLibrary::FailedText(const QString& path, const QString& reason) const
{
    return path + QLatin1Char(' ') + texts_.Text(QStringLiteral("ini_FailPleaseCheck")) + QStringLiteral(" (") + reason
        + QLatin1Char(')');
}

// The name typed in the dialog names a file inside the engine's folder and
// nothing else: no folder part, no parent reference, no drive. It is also a
// key of report.ini, where "=" ends a key and a leading "[" or ";" makes the
// line a section header or a comment.
QString TemplateLibrary::CheckFileName(TemplateKind kind, const QString& fileName) const
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const auto refused = [&](const char* why) {
        return texts_.Text(QStringLiteral("ini_ReportNameEn")) + QStringLiteral(": ") + fileName + QStringLiteral(" — ")
            + texts_.Text(QLatin1String(why));
    };
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String(".")
        || fileName == QLatin1String("..") || fileName.contains(QChar(0)) || drive.match(fileName).hasMatch())
        return refused("ini_OnlyAFileName");
    if (fileName.contains(QLatin1Char('=')) || fileName.startsWith(QLatin1Char('['))
        || fileName.startsWith(QLatin1Char(';')))
        return refused("ini_NoEqualsOrLeadingBracket");
    const QString ext = ExtensionOf(kind);
    const QString actual = ExtractFileExt(fileName);
    if (actual.compare(ext, Qt::CaseInsensitive) != 0)
        return texts_.Text(QStringLiteral("ini_FileNameSuffixMustBe")) + QLatin1Char(' ') + ext + QStringLiteral(" ,")
            + texts_.Text(QStringLiteral("ini_Currently")) + QLatin1Char(' ') + actual;
    return {};
}

LibraryResult TemplateLibrary::Apply(TemplateKind kind, TemplateOperation operation, const QString& oldFileName,
                                     const QString& fileName, QString alias, QString version) const
{
    if (alias.isEmpty())
        alias = fileName;
    if (version.isEmpty())
        version = QStringLiteral("1");
    if (const QString bad = CheckFileName(kind, fileName); !bad.isEmpty())
        return {false, bad};

    const QString target = TemplatePath(kind, fileName);
    const bool renaming = operation == TemplateOperation::Modify && fileName != oldFileName;
    // Modify onto another template's name would overwrite that template's
    // entries; only an unchanged name may find its target present.
    if ((operation != TemplateOperation::Modify || renaming) && QFileInfo::exists(target))
        return {false, texts_.Text(QStringLiteral("ini_TheFileNameAlreadyExists"))};
    if (!ForceFolder(Folder(kind)))
        return {false,
                texts_.Text(QStringLiteral("ini_CreateDir")) + QLatin1Char(' ') + Folder(kind)
                    + texts_.Text(QStringLiteral("ini_FailPleaseCheck"))};

    // (source, destination) of every file the operation touches; the main
    // file first, then the companions that exist.
    std::vector<std::pair<QString, QString>> files;
    const QString source = operation == TemplateOperation::Add ? exeFolder_ + QStringLiteral("test") + ExtensionOf(kind)
                                                               : TemplatePath(kind, oldFileName);
    if (operation != TemplateOperation::Modify || renaming) {
        if (!QFileInfo::exists(source))
            return {false, FailedText(source, texts_.Text(QStringLiteral("ini_NotExist")))};
        files.emplace_back(source, target);
        for (const QString& suffix : CompanionSuffixes(kind))
            if (QFileInfo::exists(source + suffix))
                files.emplace_back(source + suffix, target + suffix);
    }

    // All or nothing: a failure undoes what was already done, entries
    // included, so the library never holds half a template.
    std::vector<std::pair<QString, QString>> done;
    const auto undoFiles = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (operation == TemplateOperation::Modify)
                QFile::rename(it->second, it->first);
            else
                QFile::remove(it->second);
        }
    };
    for (const auto& [from, to] : files) {
        bool ok = false;
        QString reason;
        if (operation == TemplateOperation::Modify) {
            QFile file(from);
            ok = file.rename(to);
            reason = file.errorString();
        } else {
            // A copy opens its source: a FIFO in the library would hold the
            // window in open() for ever, a device would be copied without end.
            try {
                platform::CheckRegularFile(from);
            } catch (const platform::Exception& e) {
                undoFiles();
                return {false, e.Message() + QLatin1Char('\n') + texts_.Text(QStringLiteral("ini_NothingWasChanged"))};
            }
            if (QFileInfo::exists(to))
                QFile::remove(to);
            QFile file(from);
            ok = file.copy(to);
            reason = file.errorString();
        }
        if (!ok) {
            undoFiles();
            return {false,
                    FailedText(to, reason) + QLatin1Char('\n') + texts_.Text(QStringLiteral("ini_NothingWasChanged"))};
        }
        done.emplace_back(from, to);
    }

    const QString ini = ReportIni(kind);
    const IniSnapshot before(ini);
    try {
        if (operation == TemplateOperation::Modify) {
            delete_ini_key(ini, kAliasSection, oldFileName);
            delete_ini_key(ini, kVersionSection, oldFileName);
        }
        write_ini_string(ini, kAliasSection, fileName, alias);
        write_ini_string(ini, kVersionSection, fileName, version);
    } catch (const platform::Exception& e) {
        before.Restore();
        undoFiles();
        return {false, e.Message() + QLatin1Char('\n') + texts_.Text(QStringLiteral("ini_NothingWasChanged"))};
    }
    return {};
}

LibraryResult TemplateLibrary::Delete(TemplateKind kind, const QString& fileName) const
{
    const QString path = TemplatePath(kind, fileName);
    QStringList doomed{path};
    for (const QString& suffix : CompanionSuffixes(kind))
        doomed << path + suffix;

    // All or nothing: every file is first moved aside, then the entries go,
    // and only then are the moved files removed. A failure on the way puts
    // everything back, so no template is left half deleted and no later
    // template of the same name adopts old sample data.
    std::vector<std::pair<QString, QString>> parked; // (file, where it waits)
    const auto putBack = [&] {
        for (auto it = parked.rbegin(); it != parked.rend(); ++it)
            QFile::rename(it->second, it->first);
    };
    const QString unchanged = texts_.Text(QStringLiteral("ini_NothingWasChanged"));
    for (const QString& file : doomed) {
        if (!QFileInfo::exists(file))
            continue;
        const QString aside = ParkedName(file);
        QFile f(file);
        if (!f.rename(aside)) {
            const QString reason = f.errorString();
            putBack();
            return {false, FailedText(file, reason) + QLatin1Char('\n') + unchanged};
        }
        parked.emplace_back(file, aside);
    }

    const IniSnapshot before(ReportIni(kind));
    try {
        const TUnicodeIniFile ini(ReportIni(kind));
        ini.DeleteKey(kVersionSection, fileName);
        ini.DeleteKey(kAliasSection, fileName);
    } catch (const platform::Exception& e) {
        before.Restore();
        putBack();
        return {false, e.Message() + QLatin1Char('\n') + unchanged};
    }

    // Moved aside, a file that still cannot be removed no longer belongs to
    // any template; it is named so that the user can remove it.
    for (const auto& [file, aside] : parked) {
        QFile f(aside);
        if (!f.remove())
            return {false, FailedText(aside, f.errorString())};
    }
    return {};
}

} // namespace shell
