/*
 * Takes file names apart and puts them together as plain text, and asks the file system only in
 * the functions that test, create, delete or rename. The splitting functions rest on two backward
 * scans, one for the last delimiter and one for the extension's dot. They cut the original text
 * first and normalize the piece afterwards, which works because swapping one delimiter for another
 * never shifts an index.
 */
#include "platform/runtime/file_utils.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {

bool IsDelimiter(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Returns -1 when there is no delimiter, so callers can add 1 and get 0: an empty folder and the
// whole text as the name.
qsizetype LastDelimiter(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (IsDelimiter(name[i]))
            return i;
    return -1;
}

// Index of the extension's dot, or -1 when the last component has none.
qsizetype ExtensionDot(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == u'.')
            return i;
        // A delimiter met before a dot ends the search, so "a.b/c" has no extension.
        if (IsDelimiter(name[i]))
            return -1;
    }
    return -1;
}

QStringList FolderParts(const QString& path)
{
    // Skipping empty parts keeps a leading or doubled delimiter from counting as a folder.
    return NormalizePathDelimiters(ExtractFilePath(path)).split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QString NormalizePathDelimiters(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

QString ExtractFilePath(const QString& fileName)
{
    return NormalizePathDelimiters(fileName.left(LastDelimiter(fileName) + 1));
}

QString ExtractFileDir(const QString& fileName)
{
    qsizetype end = LastDelimiter(fileName) + 1;
    // For "dir/sub/name" end is 8 and drops to 7, giving "dir/sub". For "/name" end is 1, so the
    // root stays.
    if (end > 1 && !IsDelimiter(fileName[end - 2]))
        --end;
    return NormalizePathDelimiters(fileName.left(end));
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot >= 0 ? fileName.mid(dot) : QString();
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = ExtensionDot(fileName);
    return NormalizePathDelimiters(dot >= 0 ? fileName.left(dot) : fileName) + extension;
}

QString ExpandFileName(const QString& fileName)
{
    // Without this test an empty name would resolve to the current folder.
    if (fileName.isEmpty())
        return QString();
    const QString normal = NormalizePathDelimiters(fileName);
    QString result = QDir::cleanPath(QDir::current().absoluteFilePath(normal));
    // cleanPath drops a trailing delimiter, so it is put back; the second test keeps the root from
    // becoming "//".
    if (normal.endsWith(u'/') && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

QString ExtractRelativePath(const QString& baseName, const QString& destName)
{
    const QStringList base = FolderParts(baseName);
    const QStringList dest = FolderParts(destName);
    qsizetype common = 0;
    // From "/t/a/x" to "/t/b/c/y" one part is shared: one "../" leaves "a", then "b/c/" and "y"
    // follow.
    while (common < base.size() && common < dest.size() && base[common] == dest[common])
        ++common;
    QString result;
    for (qsizetype i = common; i < base.size(); ++i)
        result += QStringLiteral("../");
    for (qsizetype i = common; i < dest.size(); ++i)
        result += dest[i] + u'/';
    return result + ExtractFileName(destName);
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    QString result = NormalizePathDelimiters(path);
    // An empty path also gets the delimiter and becomes "/".
    if (!result.endsWith(u'/'))
        result += u'/';
    return result;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString result = NormalizePathDelimiters(path);
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

bool ForceDirectories(const QString& dir)
{
    if (dir.isEmpty())
        throw EInOutError(QStringLiteral("Cannot create directory"));
    return QDir().mkpath(NormalizePathDelimiters(dir));
}

bool FileExists(const QString& fileName)
{
    const QFileInfo info(NormalizePathDelimiters(fileName));
    // A folder does not count as a file, which also keeps DeleteFile away from folders.
    return !fileName.isEmpty() && info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& dir)
{
    return !dir.isEmpty() && QFileInfo(NormalizePathDelimiters(dir)).isDir();
}

bool DeleteFile(const QString& fileName)
{
    return FileExists(fileName) && QFile::remove(NormalizePathDelimiters(fileName));
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    return QFile::rename(NormalizePathDelimiters(oldName), NormalizePathDelimiters(newName));
}

QString ExeFolder()
{
    return IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath());
}

} // namespace platform

namespace platform {

QString ScriptFilePath(const QString& templateFolder, const QString& fileName)
{
    QString name = fileName;
    // Done before the absolute test, so that "\dir\x" is recognised as absolute.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(name).isAbsolute())
        return name;
    // An empty folder would make QDir fall back to the current one.
    if (templateFolder.isEmpty())
        RaiseFileOpenError(fileName, QStringLiteral("相对路径须有模板所在的文件夹"));
    return QDir(templateFolder).filePath(name);
}

} // namespace platform
