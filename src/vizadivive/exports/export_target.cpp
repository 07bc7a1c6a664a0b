#include "vizadivive/exports/export_target.h"

#include "platform/runtime/file_utils.h"
#include "platform/runtime/messages.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace vizadivive {

TfrxExportTarget::TfrxExportTarget() = default;

TfrxExportTarget::~TfrxExportTarget() = default;

bool TfrxExportTarget::Open(TfrxCustomExportFilter& filter, bool makeSlaveName)
{
    failed_ = false;
    if (makeSlaveName && filter.SlaveExport && filter.FileName.isEmpty())
        filter.FileName = frxSlaveExportFileName(filter, filter.DefaultExt);
    if (filter.FileName.isEmpty() && filter.Stream == nullptr)
        return false;
    if (!filter.FileName.isEmpty() && platform::ExtractFilePath(filter.FileName).isEmpty()
        && !filter.DefaultPath.isEmpty())
        filter.FileName = platform::IncludeTrailingPathDelimiter(filter.DefaultPath) + filter.FileName;
    if (filter.Stream != nullptr) {
        stream_ = filter.Stream;
        return true;
    }
    file_ = std::make_unique<platform::TSaveFileStream>(platform::NormalizePathDelimiters(filter.FileName));
    stream_ = file_.get();
    return true;
}

bool TfrxExportTarget::Close()
{
    stream_ = nullptr;
    if (!file_)
        return false;
    const std::unique_ptr<platform::TSaveFileStream> file = std::move(file_);
    if (failed_) {
        file->Discard();
        return false;
    }
    file->Commit();
    return true;
}

// --- file sets ---------------------------------------------------------------

// A new file under a unique temporary name beside its target, created with
// the permissions a new file of the user gets.
class TfrxExportFileSet::TTempFileStream : public platform::TFileDeviceStream {
public:
    explicit TTempFileStream(const QString& target) : TFileDeviceStream(file_), target_(target)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            file_.setFileName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                              + QString::number(QRandomGenerator::global()->generate(), 36)
                              + QLatin1String(".part"));
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            if (!QFileInfo::exists(file_.fileName()))
                break;
        }
        platform::RaiseFileCreateError(target);
    }

    QString FileName() const { return file_.fileName(); }
    const QString& Target() const { return target_; }
    // Flushes and closes; false when the bytes did not all reach the disk.
    bool Finish()
    {
        const bool flushed = file_.flush();
        file_.close();
        return flushed && file_.error() == QFileDevice::NoError;
    }

private:
    QFile file_;
    QString target_;
};

TfrxExportFileSet::TfrxExportFileSet() = default;

TfrxExportFileSet::~TfrxExportFileSet()
{
    Discard();
}

platform::TStream& TfrxExportFileSet::Create(const QString& fileName)
{
    const QString target = platform::NormalizePathDelimiters(fileName);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // Every level made here is removed again when the set is discarded.
        QStringList missing;
        for (QString f = folder; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath()) {
            missing.prepend(f);
            if (QFileInfo(f).absolutePath() == f)
                break;
        }
        if (!QDir().mkpath(folder))
            platform::RaiseFileCreateError(target);
        madeFolders_ += missing;
    }
    open_.push_back(std::make_unique<TTempFileStream>(target));
    return *open_.back();
}

void TfrxExportFileSet::CloseFile(platform::TStream& file, bool complete)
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
        platform::RaiseFileCreateError(closing->Target());
}

namespace {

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

bool TfrxExportFileSet::Commit()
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
    // The old files are moved aside first and brought back when any new one
    // cannot take its place, so the set changes whole or not at all.
    const auto fail = [this](const QString& target) {
        Discard();
        platform::RaiseFileCreateError(target);
    };
    for (const TPending& p : kept_) {
        const QFileInfo info(p.target);
        if (info.exists() && !info.isFile())
            fail(p.target);
    }
    std::vector<std::pair<QString, QString>> aside;
    const auto restore = [&aside] {
        for (const auto& [old, target] : aside)
            Rename(old, target);
    };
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
            for (std::size_t j = 0; j < i; ++j)
                QFile::remove(kept_[j].target);
            restore();
            fail(kept_[i].target);
        }
    }
    for (const auto& entry : aside)
        QFile::remove(entry.first);
    kept_.clear();
    madeFolders_.clear();
    return true;
}

void TfrxExportFileSet::Discard()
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

QString frxSlaveExportFileName(const TfrxCustomExportFilter& filter, const QString& extension)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    QString name = report != nullptr ? platform::ExtractFileName(report->FileName()) : QString();
    if (name.isEmpty()) {
        const QString fresh = frxGetTempFileNameIn(frxPrivateExportFolder());
        platform::DeleteFile(fresh);
        name = platform::ExtractFileName(fresh);
    }
    return frxPrivateExportFolder() + platform::ChangeFileExt(name, extension);
}

QString frxPrivateExportFolder()
{
    static const QString folder = [] {
        QTemporaryDir dir(QDir::tempPath() + QLatin1String("/kelvora-export-XXXXXX"));
        dir.setAutoRemove(false);
        if (!dir.isValid())
            platform::RaiseFileCreateError(QDir::tempPath());
        return platform::IncludeTrailingPathDelimiter(dir.path());
    }();
    return folder;
}

namespace {

std::function<void(const QString&)>& Opener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

void frxOpenExportedFile(const QString& fileName)
{
    if (Opener())
        Opener()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void frxSetExportFileOpener(std::function<void(const QString& fileName)> opener)
{
    Opener() = std::move(opener);
}

} // namespace vizadivive
