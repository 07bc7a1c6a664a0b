/*
 * Writes a group of files under temporary names and gives them their real names together. Create
 * puts a stream in open_, CloseFile moves a fully written one to kept_, and Commit sets the old
 * targets aside, renames the new files in and then deletes the old ones. When a rename fails, the
 * old files are put back. Discard, which the destructor also runs, removes the temporaries and the
 * folders made. A stream must be closed as complete before Commit, which drops those still open.
 */
#include "platform/runtime/save_file_set.h"

#include "platform/runtime/file_utils.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace platform {

// A new file under a unique temporary name beside its target, created with
// the permissions a new file of the user gets.
class TSaveFileSet::TTempFileStream : public TFileDeviceStream {
public:
    explicit TTempFileStream(const QString& target) : TFileDeviceStream(file_), target_(target)
    {
        // The temporary sits in the target's own folder because a rename cannot cross file
        // systems.
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            file_.setFileName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                              + QString::number(QRandomGenerator::global()->generate(), 36)
                              + QLatin1String(".part"));
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            // NewOnly fails when the name is taken, and then another random name is tried. If no
            // such file exists, the cause lies elsewhere, such as a folder without write
            // permission, and retrying would not help.
            if (!QFileInfo::exists(file_.fileName()))
                break;
        }
        RaiseFileCreateError(target);
    }

    QString FileName() const { return file_.fileName(); }
    const QString& Target() const { return target_; }
    // Flushes and closes; false when the bytes did not all reach the disk.
    bool Finish()
    {
        // The result is kept and the error state read after close, so a failure in either step
        // counts.
        const bool flushed = file_.flush();
        file_.close();
        return flushed && file_.error() == QFileDevice::NoError;
    }

private:
    QFile file_;
    QString target_;
};

TSaveFileSet::TSaveFileSet() = default;

TSaveFileSet::~TSaveFileSet()
{
    Discard();
}

void TSaveFileSet::MakeFolder(const QString& folder)
{
    const QString path = QFileInfo(NormalizePathDelimiters(folder)).absoluteFilePath();
    if (QFileInfo(path).isDir())
        return;
    // Every level made here is removed again when the set is discarded.
    QStringList missing;
    // Climbs from the deepest folder to the first that exists, so the list ends up outermost
    // first: with /a present, /a/b/c gives /a/b, /a/b/c. A root is its own parent, which ends the
    // climb.
    for (QString f = path; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath()) {
        missing.prepend(f);
        if (QFileInfo(f).absolutePath() == f)
            break;
    }
    if (!QDir().mkpath(path))
        RaiseFileCreateError(path);
    madeFolders_ += missing;
}

// The set owns the stream; the reference holds through further Create calls, until CloseFile,
// Commit or Discard.
TStream& TSaveFileSet::Create(const QString& fileName)
{
    const QString target = NormalizePathDelimiters(fileName);
    MakeFolder(QFileInfo(target).absolutePath());
    open_.push_back(std::make_unique<TTempFileStream>(target));
    return *open_.back();
}

// The stream is destroyed on return, so the caller's reference must not be used again. A stream
// the set does not hold is ignored. An incomplete file is removed quietly; one meant to be
// complete but not fully written is removed and raises.
void TSaveFileSet::CloseFile(TStream& file, bool complete)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [&file](const auto& f) { return f.get() == &file; });
    if (it == open_.end())
        return;
    const std::unique_ptr<TTempFileStream> closing = std::move(*it);
    open_.erase(it);
    const bool written = closing->Finish();
    if (complete && written) {
        kept_.push_back({closing->FileName(), closing->Target()});
        return;
    }
    QFile::remove(closing->FileName());
    if (complete)
        RaiseFileCreateError(closing->Target());
}

namespace {

// Unlike QFile::rename, std::rename on POSIX replaces an existing target.
bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A free name beside a file, for keeping it aside.
QString AsideName(const QString& fileName)
{
    const QFileInfo info(fileName);
    QString name;
    do {
        name = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36) + QLatin1String(".old");
    } while (QFileInfo::exists(name));
    return name;
}

} // namespace

bool TSaveFileSet::Commit()
{
    for (const auto& file : open_) {
        file->Finish();
        QFile::remove(file->FileName());
    }
    open_.clear();
    if (failed_) {
        Discard();
        return false;
    }
    const auto fail = [this](const QString& target) {
        Discard();
        RaiseFileCreateError(target);
    };
    try {
        // Every target is checked before the first rename, so a refusal here leaves them all as
        // they were.
        for (const TPending& p : kept_)
            CheckRegularFile(p.target, true);
    } catch (const EFCreateError&) {
        Discard();
        throw;
    }
    std::vector<std::pair<QString, QString>> aside;
    const auto restore = [&aside] {
        for (const auto& [old, target] : aside)
            Rename(old, target);
    };
    // Old files are moved, not deleted, so restore can bring them back; a target that does not
    // exist yet needs no entry.
    for (const TPending& p : kept_) {
        if (!QFileInfo::exists(p.target))
            continue;
        const QString old = AsideName(p.target);
        if (!Rename(p.target, old)) {
            restore();
            fail(p.target);
        }
        aside.emplace_back(old, p.target);
    }
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (!Rename(kept_[i].temporary, kept_[i].target)) {
            // If the third of three renames fails, the first two targets already hold new files.
            // They are removed, then restore returns the old ones; a target that had no old file
            // is missing again.
            for (std::size_t j = 0; j < i; ++j)
                QFile::remove(kept_[j].target);
            restore();
            fail(kept_[i].target);
        }
    }
    // Only now, with every new file in place, are the old ones no longer needed.
    for (const auto& entry : aside)
        QFile::remove(entry.first);
    kept_.clear();
    // Forgotten so that a later Discard leaves these folders alone.
    madeFolders_.clear();
    return true;
}

// Files go before folders, since rmdir removes only empty ones. Afterwards the set is empty, so a
// repeated call, such as the destructor's, finds nothing to do.
void TSaveFileSet::Discard()
{
    for (const auto& file : open_) {
        file->Finish();
        QFile::remove(file->FileName());
    }
    open_.clear();
    for (const TPending& p : kept_)
        QFile::remove(p.temporary);
    kept_.clear();
    // Innermost first; a folder that holds anything else stays.
    for (auto it = madeFolders_.crbegin(); it != madeFolders_.crend(); ++it)
        QDir().rmdir(*it);
    madeFolders_.clear();
    failed_ = false;
}

} // namespace platform
