#pragma once

#include <QString>
#include <mutex>

// Services of the running process: the message pump that long work on the
// GUI thread calls so that windows repaint and a Cancel button is heard, the
// application's terminate request, a recursive lock, and temporary files.
namespace platform {

// Handles the pending events of the GUI thread, user input included. Does
// nothing without an application object or when called from another thread,
// so report work run on a worker thread never touches the GUI.
void ProcessMessages();

// Whether a link that came with outside data (a report's hyperlink) may go
// to the desktop's handler: an http or https address with a host, or a
// mailto address. Paths, programs, "file:" and every other scheme are not.
bool IsWebAddress(const QString& text);

// The application's terminate request (set by a script's
// Application.Terminate or by closing the main window). Long loops check it
// next to their own report's flag after each ProcessMessages.
void SetTerminated(bool terminated);
bool Terminated();

// Gives the pages the heap holds free back to the system. A long export
// frees a large structure spread among blocks it still holds (the matrix
// among the sheet's cells, the sheet among the file's strings); the large
// buffers made next are taken from the system anew, not from those pages,
// unless they are given back first.
void GiveBackFreedHeapPages();

// A lock the same thread may take again while holding it.
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for the lifetime of the guard.
class TCriticalSectionGuard {
public:
    explicit TCriticalSectionGuard(TCriticalSection& section) : section_(section) { section_.Enter(); }
    ~TCriticalSectionGuard() { section_.Leave(); }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    TCriticalSection& section_;
};

// Creates a new empty file with a unique name in folder (the system's
// temporary folder when folder is empty) and returns its path. Only the
// file-name part of prefix is used, so a prefix cannot place the file
// elsewhere. Failure raises EFCreateError "无法创建文件“%s”".
QString GetTempFileName(const QString& prefix, const QString& folder = QString());

// The system's temporary folder with a trailing "/".
QString GetTempDir();

// A folder of this process alone (owner-only rights) inside the temporary
// folder, with a trailing "/", made on first use and removed with everything
// in it when the process exits. Empty when it cannot be made.
QString PrivateTempDir();

} // namespace platform
