#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <time.h>

// The one way a picture file that a template, a script or a load dialog
// names is opened and read. Only a regular file is read, and opening it
// never waits: a FIFO would hold the open until a writer came, a device
// never ends, so a FIFO, a device or a folder is refused at once. A file
// larger than any picture the readers accept (MaxPictureFileBytes) is
// refused before a byte of it is read, and one whose first bytes are not
// those of the kind of picture asked for before the rest is read. Each
// refusal names the file and, where it has one, its size.
namespace platform {

// What tells a file on disk from another, or from itself changed: a file
// whose identity stays the same has kept its contents.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileIdentity& other) const;
};

// The identity of the regular file at path; false when there is none. It
// only looks at the file, never opens it.
bool IdentifyFile(const QByteArray& path, TFileIdentity& identity);

class TPictureFile {
public:
    // Raises EFOpenError "无法打开文件“%s”" when there is no file to open,
    // and EInvalidGraphic naming the file when it is no regular file or is
    // larger than MaxPictureFileBytes.
    explicit TPictureFile(const QString& fileName);
    ~TPictureFile();
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    const QString& FileName() const { return fileName_; }
    // The file opened, as it was when opened.
    const TFileIdentity& Identity() const { return identity_; }
    qint64 Size() const { return identity_.Size; }

    // Raises EInvalidGraphic naming the file and its size unless its first
    // bytes are those of the files of the graphic class className (a class
    // that does not tell its files by their first bytes takes any); the
    // reason given is the class's reader's own for those bytes.
    void CheckStart(const QString& className);
    // The whole file (as many bytes as it had when opened, at most).
    QByteArray ReadAll();

private:
    QByteArray Read(qint64 from, qint64 count) const;

    QString fileName_;
    int descriptor_ = -1;
    TFileIdentity identity_;
};

} // namespace platform
