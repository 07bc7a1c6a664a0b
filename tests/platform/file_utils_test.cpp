/*
 * Checks the helpers that take file names apart, rebuild them and act on the disk. The FileNames
 * tests work on text alone, so the files they name need not exist; backslashes are read as
 * delimiters and come back as forward slashes. The create and delete test works inside a temporary
 * folder, where later steps build on the files left by earlier ones.
 */
#include "platform/runtime/file_utils.h"

#include "platform/runtime/exceptions.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct NameCase {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
};

// A dot counts only after the last delimiter, so a.dir/noext has no extension, while .hidden is
// all extension. The folder loses its trailing delimiter, except that the root stays / and dir//
// keeps both.
const NameCase nameCases[] = {
    {"/home/u/report.fr3", "/home/u/", "/home/u", "report.fr3", ".fr3"},
    {"C:\\Reports\\sales.fr3", "C:/Reports/", "C:/Reports", "sales.fr3", ".fr3"},
    {"images\\logo.png", "images/", "images", "logo.png", ".png"},
    {"mixed/a\\b.txt", "mixed/a/", "mixed/a", "b.txt", ".txt"},
    {"plain", "", "", "plain", ""},
    {"/root.txt", "/", "/", "root.txt", ".txt"},
    {"a.dir/noext", "a.dir/", "a.dir", "noext", ""},
    {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
    {".hidden", "", "", ".hidden", ".hidden"},
    {"name.", "", "", "name.", "."},
    {"dir//file", "dir//", "dir//", "file", ""},
    {"dir/", "dir/", "dir", "", ""},
    {"", "", "", "", ""},
};

TEST(FileNames, TakenApart)
{
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ExtractFilePath(name), QString::fromUtf8(c.path));
        EXPECT_EQ(ExtractFileDir(name), QString::fromUtf8(c.dir));
        EXPECT_EQ(ExtractFileName(name), QString::fromUtf8(c.file));
        EXPECT_EQ(ExtractFileExt(name), QString::fromUtf8(c.ext));
    }
}

TEST(FileNames, ChangeExtensionAndTrailingDelimiters)
{
    // Only the last extension is replaced, so x.tar.gz with an empty one becomes x.tar; a name
    // without an extension gets the new one appended.
    const std::tuple<const char*, const char*, const char*> changes[] = {
        {"a/report.fr3", ".fp3", "a/report.fp3"},
        {"a\\report", ".pdf", "a/report.pdf"},
        {"a.b/report", ".pdf", "a.b/report.pdf"},
        {"x.tar.gz", "", "x.tar"},
    };
    for (const auto& [name, ext, expected] : changes)
        EXPECT_EQ(ChangeFileExt(QString::fromUtf8(name), QString::fromUtf8(ext)), QString::fromUtf8(expected));

    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("C:\\x\\")), QStringLiteral("C:/x/"));
    // An empty name turns into /, which is the root folder, not the current one.
    EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), QStringLiteral("/"));
    // Just one delimiter is removed, so a doubled one still leaves a slash at the end.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/tmp//")), QStringLiteral("/tmp/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("a\\")), QStringLiteral("a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("a")), QStringLiteral("a"));
}

TEST(FileNames, RelativeToTheBaseFolder)
{
    // The base counts up to its last delimiter. For /a/b/c/x that is /a/b/c/, which shares just
    // the root with /d/y, so three steps up come first.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/r/main.fr3", "/r/img/logo.png", "img/logo.png"},
        {"/r/sub/main.fr3", "/r/img/logo.png", "../img/logo.png"},
        {"/r/sub/", "/r/sub/a.txt", "a.txt"},
        {"/r/sub", "/r/sub/a.txt", "sub/a.txt"}, // the base is a file name
        {"/a/b/c/x", "/d/y", "../../../d/y"},
        {"C:\\r\\main.fr3", "C:\\r\\x\\y.txt", "x/y.txt"},
        {"/r/Sub/m", "/r/sub/m", "../sub/m"}, // letter case counts
    };
    for (const auto& [base, dest, expected] : cases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(ExtractRelativePath(QString::fromUtf8(base), QString::fromUtf8(dest)), QString::fromUtf8(expected));
    }
}

TEST(FileNames, ExpandAgainstTheCurrentFolder)
{
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(ExpandFileName(QStringLiteral("/a/./b/../c.txt")), QStringLiteral("/a/c.txt"));
    EXPECT_EQ(ExpandFileName(QStringLiteral("x\\y.txt")), cwd + QStringLiteral("/x/y.txt"));
    // The trailing delimiter survives, and below an empty name stays empty instead of becoming the
    // current folder.
    EXPECT_EQ(ExpandFileName(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExpandFileName(QString()), QString());
}

TEST(FileSystem, CreateFindRenameDelete)
{
    QTemporaryDir tmp;
    const QString root = IncludeTrailingPathDelimiter(tmp.path());
    EXPECT_TRUE(ForceDirectories(root + QStringLiteral("a\\b/c")));
    EXPECT_TRUE(DirectoryExists(root + QStringLiteral("a/b/c")));
    // FileExists and DirectoryExists each answer for their own kind: a folder is no file here, and
    // a file is no folder below.
    EXPECT_FALSE(FileExists(root + QStringLiteral("a/b")));
    EXPECT_THROW(ForceDirectories(QString()), EInOutError);

    const QString file = root + QStringLiteral("a/b/f.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
    EXPECT_TRUE(FileExists(root + QStringLiteral("a\\b\\f.txt")));
    EXPECT_FALSE(DirectoryExists(file));
    const QString other = root + QStringLiteral("a/g.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(other, "y"));
    EXPECT_FALSE(RenameFile(file, other)); // never overwrites
    // The refused rename left f.txt where it was, so it can still be moved to a free name.
    EXPECT_TRUE(RenameFile(file, root + QStringLiteral("a/h.txt")));
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(DeleteFile(root + QStringLiteral("a/h.txt")));
    // The file is already gone, so deleting it again reports false instead of throwing.
    EXPECT_FALSE(DeleteFile(root + QStringLiteral("a/h.txt")));
    EXPECT_FALSE(DeleteFile(root + QStringLiteral("a/b"))); // folders are not files
    EXPECT_TRUE(DirectoryExists(root + QStringLiteral("a/b")));
}

TEST(FileSystem, ExeFolderEndsWithADelimiter)
{
    EXPECT_EQ(ExeFolder(), QCoreApplication::applicationDirPath() + u'/');
}

} // namespace
