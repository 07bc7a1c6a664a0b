#pragma once

#include "platform/runtime/streams.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The files of one save that writes several (an HTML page set with its
// pictures, one picture per page): each file is written beside its target
// under a temporary name, and only Commit renames them all over their
// targets, so a save that fails or is cancelled leaves the old files whole.
// Several files may be open at once (a page and its pictures). Folders the
// set makes (for a file, or asked for) are removed again when the set is
// discarded and they stayed empty.
namespace platform {

class TSaveFileSet {
public:
    TSaveFileSet();
    // Discards what was not committed.
    ~TSaveFileSet();
    TSaveFileSet(const TSaveFileSet&) = delete;
    TSaveFileSet& operator=(const TSaveFileSet&) = delete;

    // Makes a folder with its missing parents now, so a folder that cannot
    // be made is known before any file is written; raises EFCreateError.
    void MakeFolder(const QString& folder);
    // Starts a file; raises EFCreateError when it cannot be created. The
    // stream stays valid until the file is closed.
    TStream& Create(const QString& fileName);
    // Ends a file of the set: kept for the commit when complete (raising
    // EFCreateError when its bytes did not all reach the disk), else dropped
    // while the set goes on with its other files.
    void CloseFile(TStream& file, bool complete);
    // Marks the whole set as failed: Commit then drops every file.
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    // Renames every kept file over its target unless the set failed, and
    // ends the set; true when the files were put in place. The old files are
    // moved aside first and brought back when any new one cannot take its
    // place, so the targets change all or none; that failure raises
    // EFCreateError after the new files are dropped.
    bool Commit();
    // Drops every file of the set.
    void Discard();

private:
    class TTempFileStream;
    struct TPending {
        QString temporary;
        QString target;
    };
    std::vector<std::unique_ptr<TTempFileStream>> open_;
    std::vector<TPending> kept_;
    QStringList madeFolders_;
    bool failed_ = false;
};

} // namespace platform
