#pragma once

#include <QString>

// File-name helpers with the platform's rules. Templates made elsewhere store
// paths with "\", so both "\" and "/" count as delimiters when a name is
// taken apart, and every path these helpers give back uses "/" only.
namespace platform {

// "\" becomes "/".
QString NormalizePathDelimiters(const QString& path);

// "dir/sub/name.ext" gives "dir/sub/" (delimiter kept), "" without a folder.
QString ExtractFilePath(const QString& fileName);
// The folder without its trailing delimiter, except a root "/" or a folder
// that ends in two delimiters.
QString ExtractFileDir(const QString& fileName);
QString ExtractFileName(const QString& fileName);
// The extension with its dot (".fr3"), "" when the name has none.
QString ExtractFileExt(const QString& fileName);
// Replaces the extension, or appends extension when there is none.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// An absolute path with "." and ".." resolved against the current folder;
// a trailing delimiter is kept; "" stays "".
QString ExpandFileName(const QString& fileName);
// destName relative to the folder of baseName (a file name: give "dir/" for
// a folder). Folder names compare with letter case, as the file system does.
QString ExtractRelativePath(const QString& baseName, const QString& destName);

QString IncludeTrailingPathDelimiter(const QString& path);
// Removes one trailing delimiter.
QString ExcludeTrailingPathDelimiter(const QString& path);

// Creates the folder and its missing parents; an empty name raises
// EInOutError "Cannot create directory".
bool ForceDirectories(const QString& dir);
bool FileExists(const QString& fileName);
bool DirectoryExists(const QString& dir);
bool DeleteFile(const QString& fileName);
// Fails when newName exists already.
bool RenameFile(const QString& oldName, const QString& newName);

// A file name a report script gives: "\\" and "/" both separate, and a
// relative name is taken from the template's folder, never the current one
// (no folder given: raises EFOpenError).
QString ScriptFilePath(const QString& templateFolder, const QString& fileName);

// The program's folder with a trailing "/".
QString ExeFolder();

} // namespace platform
