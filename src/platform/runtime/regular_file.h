#pragma once

#include <QIODevice>
#include <QString>
#include <sys/stat.h>

class QFile;

// The one way a file that a template, a script or a user names is opened.
// Only a regular file is read or written, and opening never waits: a FIFO
// holds an open until the other end comes and a device never ends, so a
// FIFO, a device, a folder or a socket is refused at once, and so is a link
// to one. A link to a regular file opens it.
namespace platform {

// "“%s”是%s，不是普通文件", saying what the name names.
QString NotRegularFileText(const QString& fileName, mode_t mode);

// The name is looked at before it is opened, so that no device is opened at
// all; should it change in between, the open cannot wait (O_NONBLOCK) and
// what was opened is looked at again. flags are open(2)'s (O_CLOEXEC is
// added). Returns the descriptor, in blocking mode again, with st filled; -1
// with errno set when the system refuses; raises EFOpenError (EFCreateError
// when flags create the file) NotRegularFileText when the name is no
// regular file.
int OpenRegularFile(const QString& fileName, int flags, struct stat& st);

// The same for a QFile given the file's name: mode takes QFile's meanings
// (WriteOnly and ReadWrite create a missing file unless ExistingOnly,
// WriteOnly truncates unless Append or ReadOnly is given too). False when the
// system refuses, with its reason in *reason. The QFile then holds the
// descriptor opened, so its fileName() is empty.
bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* reason = nullptr);

// Whether fileName names anything, looked at without opening it; raises
// EFOpenError NotRegularFileText (EFCreateError when creating) when it names
// something other than a regular file. For a reader that takes a missing
// file as none, and for a writer that puts a new file in the place of
// fileName by a rename, which would otherwise replace a device (when the
// user may) or take the place of a FIFO.
bool CheckRegularFile(const QString& fileName, bool creating = false);

} // namespace platform
