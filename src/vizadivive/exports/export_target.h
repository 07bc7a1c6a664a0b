#pragma once

#include "platform/runtime/streams.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Where a file-writing export puts its bytes. Every such filter settles its
// target in Start through TfrxExportTarget and hands it over in Finish, so
// all of them share one set of rules:
// - a caller's Stream takes the bytes directly and is never closed;
// - a file is written beside its target under a temporary name and renamed
//   over it only when the export completed, so a failed or cancelled export
//   leaves the old file whole;
// - a target that cannot be created raises EFCreateError from Start;
// - a slave export without a file name writes into a folder of this process
//   that only its user can enter, so it never replaces anyone else's file.
namespace vizadivive {

class TfrxCustomExportFilter;

class TfrxExportTarget {
public:
    TfrxExportTarget();
    ~TfrxExportTarget();
    TfrxExportTarget(const TfrxExportTarget&) = delete;
    TfrxExportTarget& operator=(const TfrxExportTarget&) = delete;

    // Settles filter's target: with makeSlaveName, a slave export without a
    // file name gets one in the private folder (the report's file name, or a
    // fresh name, with the filter's DefaultExt); a name without folder gets
    // DefaultPath in front. False when there is neither a file name nor a
    // Stream; a file that cannot be created raises EFCreateError.
    bool Open(TfrxCustomExportFilter& filter, bool makeSlaveName);
    bool IsOpen() const { return stream_ != nullptr; }
    // Valid between a successful Open and Close.
    platform::TStream& Stream() const { return *stream_; }
    // Whether the bytes go to a file (not to the caller's Stream).
    bool WritesFile() const { return file_ != nullptr; }
    // Marks the export as failed: Close then drops the unfinished file.
    void Fail() { failed_ = true; }
    // Ends the export: a file is renamed over its target unless the export
    // failed, and is dropped otherwise. True when a complete file was
    // written. A rename that fails raises EFCreateError.
    bool Close();

private:
    std::unique_ptr<platform::TSaveFileStream> file_;
    platform::TStream* stream_ = nullptr;
    bool failed_ = false;
};

// Marks target as failed when the scope is left by an exception, so a page
// that could not be written never replaces the old file.
class TfrxExportFailGuard {
public:
    explicit TfrxExportFailGuard(TfrxExportTarget& target) : target_(target), unwinding_(std::uncaught_exceptions()) {}
    ~TfrxExportFailGuard()
    {
        if (std::uncaught_exceptions() > unwinding_)
            target_.Fail();
    }
    TfrxExportFailGuard(const TfrxExportFailGuard&) = delete;
    TfrxExportFailGuard& operator=(const TfrxExportFailGuard&) = delete;

private:
    TfrxExportTarget& target_;
    int unwinding_;
};

// The folder of this process for slave exports without a file name:
// created on first use, readable only by its user, with a trailing "/".
QString frxPrivateExportFolder();

// The file a slave export without a file name writes: the report's file
// name (or a fresh one) with the extension, in the private folder.
QString frxSlaveExportFileName(const TfrxCustomExportFilter& filter, const QString& extension);

// Hands a written file to the desktop's program for its kind. Tests replace
// the opener; setting none restores the desktop's.
void frxOpenExportedFile(const QString& fileName);
void frxSetExportFileOpener(std::function<void(const QString& fileName)> opener);

} // namespace vizadivive
