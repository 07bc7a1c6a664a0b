/*
 * Opens files after checking that they are regular, once by name before the open and once on the
 * descriptor after it. The descriptor overload does this work; the QFile overload translates the
 * mode, calls it and hands the result over. A refusal by the system comes back as -1 or false,
 * while a name of another kind raises. CheckRegularFile does the look by name alone.
 */
#include "platform/runtime/regular_file.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// O_CREAT alone picks the exception type, which is why CheckRegularFile can pass it without
// opening anything.
[[noreturn]] void RefuseNonFile(const QString& fileName, mode_t mode, int flags)
{
    if (flags & O_CREAT)
        throw EFCreateError(NotRegularFileText(fileName, mode));
    throw EFOpenError(NotRegularFileText(fileName, mode));
}

// What a name that is no regular file names, in the user's words.
QString KindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("文件夹");
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    return QStringLiteral("特殊文件");
}

// WriteOnly gives O_WRONLY, O_CREAT and O_TRUNC; ReadWrite gives O_RDWR and O_CREAT and keeps the
// contents; Append alone gives O_WRONLY, O_CREAT and O_APPEND.
int OpenFlagsOf(QIODevice::OpenMode mode)
{
    const bool read = mode.testFlag(QIODevice::ReadOnly);
    const bool write = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (write && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (write && mode.testFlag(QIODevice::NewOnly))
        flags |= O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    if (mode.testFlag(QIODevice::Truncate) || (write && !read && !mode.testFlag(QIODevice::Append)))
        flags |= O_TRUNC;
    return flags;
}

} // namespace

QString NotRegularFileText(const QString& fileName, mode_t mode)
{
    return Format(QStringLiteral("“%s”是%s，不是普通文件"), {fileName, KindOfNonFile(mode)});
}

int OpenRegularFile(const QString& fileName, int flags, struct stat& st)
{
    const QByteArray path = QFile::encodeName(fileName);
    // A failed stat is passed over: the name may be missing and about to be created, and otherwise
    // open sets errno.
    if (::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        RefuseNonFile(fileName, st.st_mode, flags);
    int fd;
    // A signal can interrupt open before it finishes, so EINTR means trying again.
    do
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, which the caller reads for the reason.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        RefuseNonFile(fileName, st.st_mode, flags);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* reason)
{
    struct stat st {};
    const int fd = OpenRegularFile(file.fileName(), OpenFlagsOf(mode), st);
    if (fd < 0) {
        if (reason != nullptr)
            *reason = qt_error_string(errno);
        return false;
    }
    // Creation and truncation were already done by open, so those flags are taken off.
    // AutoCloseHandle makes the QFile close the descriptor; if this call fails, it is closed here.
    if (!file.open(fd, mode & ~(QIODevice::ExistingOnly | QIODevice::NewOnly | QIODevice::Truncate),
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason != nullptr)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool CheckRegularFile(const QString& fileName, bool creating)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        RefuseNonFile(fileName, st.st_mode, creating ? O_CREAT : 0);
    return true;
}

} // namespace platform
