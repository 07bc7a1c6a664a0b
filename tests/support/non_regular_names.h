#pragma once

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

// Names a template or a script may give that no opener may open: a FIFO (an
// open of it waits for a writer for ever), a device, a folder, and a link to
// each; and a regular text file "file" with a link to it, which open.
namespace testsupport {

struct TNonRegularName {
    // The file's name in the folder.
    QString file;
    // The kind its refusal names: "命名管道", "设备", "文件夹"; empty for a
    // regular file.
    QString kind;
};

// Lays the names out in folder. A writer that failed its check would put a
// regular file in the device's place, which for a user who may write /dev is
// the system's own: writers get a device of their own where one can be made
// and none where it cannot and they could harm /dev.
inline std::vector<TNonRegularName> LayNonRegularNames(const QString& folder, bool forWriters)
{
    const QDir dir(folder);
    const auto path = [&](const QString& file) { return QFile::encodeName(dir.filePath(file)); };
    std::vector<TNonRegularName> names;
    EXPECT_EQ(::mkfifo(path(QStringLiteral("fifo.png")).constData(), 0600), 0);
    names.push_back({QStringLiteral("fifo.png"), QStringLiteral("命名管道")});
    EXPECT_TRUE(dir.mkdir(QStringLiteral("folder")));
    names.push_back({QStringLiteral("folder"), QStringLiteral("文件夹")});
    EXPECT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("file")), "line\r\n"));
    names.push_back({QStringLiteral("file"), QString()});
    QByteArray device = "/dev/zero";
    if (::mknod(path(QStringLiteral("zero")).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        device = "zero";
    else if (forWriters && ::geteuid() == 0)
        device.clear();
    if (!device.isEmpty() && device != "zero") {
        EXPECT_EQ(::symlink(device.constData(), path(QStringLiteral("zero")).constData()), 0);
        device = "zero";
    }
    if (!device.isEmpty())
        names.push_back({QStringLiteral("zero"), QStringLiteral("设备")});
    for (size_t i = 0, n = names.size(); i < n; ++i) {
        const QString link = QStringLiteral("link to ") + names[i].file;
        EXPECT_EQ(::symlink(QFile::encodeName(names[i].file).constData(), path(link).constData()), 0);
        names.push_back({link, names[i].kind});
    }
    return names;
}

// One way a report script opens a file, "%1" standing for the name it gives.
struct TScriptOpener {
    const char* name;
    bool writes;
    const char* statements;
    // Whether a text file opens without a word.
    bool takesText = true;
};

// The test's name for an opener of a table: its name, letters and digits.
template <class Opener>
std::string OpenerTestName(const ::testing::TestParamInfo<Opener>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// "“%1”是%2，不是普通文件", what each opener says of such a name.
inline QString NotRegularFileMessage(const QString& path, const QString& kind)
{
    return QStringLiteral("“%1”是%2，不是普通文件").arg(path, kind);
}

// What the names named is still there as it was: nothing was put in a
// FIFO's or a device's place, not even through a link.
inline void ExpectNonRegularNamesKept(const QString& folder)
{
    const QDir dir(folder);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(QStringLiteral("fifo.png"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (::stat(QFile::encodeName(dir.filePath(QStringLiteral("zero"))).constData(), &st) == 0) {
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(QStringLiteral("link to fifo.png"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

} // namespace testsupport
