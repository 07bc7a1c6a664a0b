#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

// Makes a file or folder impossible to remove, rename or replace for the
// length of a test, as an immutable file or a write-protected share would be.
// Root, whom permissions do not stop, gets the immutable flag; anyone else a
// read-only folder (the file's own, or the folder itself). Ok() is false when
// the file system offers neither.
class Unchangeable {
public:
    explicit Unchangeable(QString path) : path_(std::move(path))
    {
        if (geteuid() == 0) {
            immutable_ = SetImmutable(true);
            return;
        }
        const QFileInfo info(path_);
        folder_ = info.isDir() ? path_ : info.absolutePath();
        oldPermissions_ = QFile::permissions(folder_);
        protected_ = QFile::setPermissions(folder_,
                                           QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                               | QFile::ReadOther | QFile::ExeOther);
    }
    ~Unchangeable() { Release(); }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;

    bool Ok() const { return immutable_ || protected_; }

    void Release()
    {
        if (immutable_)
            immutable_ = !SetImmutable(false);
        if (protected_)
            protected_ = !QFile::setPermissions(folder_, oldPermissions_);
    }

private:
    bool SetImmutable(bool on) const
    {
        const int fd = open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    QString path_;
    QString folder_;
    QFile::Permissions oldPermissions_;
    bool immutable_ = false;
    bool protected_ = false;
};

} // namespace testsupport
