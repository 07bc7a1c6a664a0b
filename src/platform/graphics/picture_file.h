#pragma once

#include "platform/graphics/picture_extent.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <time.h>

// The one way a picture file that a template, a script or a load dialog
// names is opened and read. Only a regular file is read, and opening it
// never waits: a FIFO would hold the open until a writer came, a device
// never ends, so a FIFO, a device or a folder is refused at once. A file
// larger than any picture the readers accept (MaxPictureFileBytes) is
// refused before a byte of it is read, and one whose first bytes are not
// those of the kind of picture asked for before the rest is read. Of the
// rest, only as much is read as the picture's format declares and its
// reader uses (picture_extent.h). Each refusal names the file and, where it
// has one, its size.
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

// Advice for a buffer of a large picture about to be filled once: the
// first writes into fresh memory, a page fault every 4 KiB, cost more than
// reading a file or converting its pixels, so such a buffer asks for large
// pages. Small buffers and a system without them are left as they are.
void AdviseLargeBuffer(void* data, qint64 bytes);

// The picture of class className that fileName names, as a reader makes
// it: make gets the file's bytes (read by TPictureFile::ReadPicture) and
// gives what it made of them, or raises EInvalidGraphic, refused naming the
// file. What one load made is given again, the file not even opened, while
// something still holds it and the file keeps the identity it had when read
// (same device, inode, size, modification and change times); a file
// modified within moments of being read (its times may not tell a second
// change) is read again.
std::shared_ptr<const void> LoadNamedPicture(
    const QString& fileName, const QString& className,
    const std::function<std::shared_ptr<const void>(const QByteArray& data)>& make);

class TPictureFile : public TByteSource {
public:
    // Raises EFOpenError "无法打开文件“%s”" when there is no file to open,
    // and EInvalidGraphic naming the file when it is no regular file or is
    // larger than MaxPictureFileBytes.
    explicit TPictureFile(const QString& fileName);
    ~TPictureFile() override;
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    const QString& FileName() const { return fileName_; }
    // The file opened, as it was when opened.
    const TFileIdentity& Identity() const { return identity_; }
    qint64 Size() const override { return identity_.Size; }
    QByteArrayView Bytes(qint64 at, qint64 count) override;

    // The bytes of the picture of the graphic class className that the file
    // holds, from its start to the end its format declares, without what
    // its reader passes over. Raises
    // EInvalidGraphic naming the file and its size unless its first bytes
    // are those of the files of that class (a class that does not tell its
    // files by their first bytes takes any), the reason given being the
    // class's reader's own for those bytes; and when its header declares
    // more than the file holds.
    QByteArray ReadPicture(const QString& className);
    // Raises EInvalidGraphic naming the file and its size, for the reason
    // its reader gave.
    [[noreturn]] void Refuse(const QString& reason) const;

private:
    void CheckStart(const QString& className);
    QByteArray Read(qint64 from, qint64 count) const;

    QString fileName_;
    int descriptor_ = -1;
    TFileIdentity identity_;
    // The bytes last read for walking the file's structure, and their place.
    QByteArray window_;
    qint64 windowAt_ = 0;
    // What the next window onward reads.
    qint64 windowBytes_ = 0;
};

} // namespace platform
