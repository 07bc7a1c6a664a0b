/*
 * Decides where an export's bytes go and ends the output as finished or failed. Open completes the
 * filter's file name and picks the caller's stream or a save file of its own, the export writes
 * through that stream, and Close commits or discards the file by the failed flag. The folder for
 * slave exports is made once per process, and the opener for finished files sits in a
 * function-local static.
 */
#include "vizadivive/exports/export_target.h"

#include "platform/runtime/file_utils.h"
#include "platform/runtime/messages.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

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
    // A stream wins over a file name: with both set, no file is created.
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
    // Moved to a local first, so the target is already empty if Commit throws.
    const std::unique_ptr<platform::TSaveFileStream> file = std::move(file_);
    if (failed_) {
        file->Discard();
        return false;
    }
    file->Commit();
    return true;
}

QString frxSlaveExportFileName(const TfrxCustomExportFilter& filter, const QString& extension)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    QString name = report != nullptr ? platform::ExtractFileName(report->FileName()) : QString();
    if (name.isEmpty()) {
        // The temporary file serves for its unique name; it is deleted and the name gets the
        // wanted extension.
        const QString fresh = frxGetTempFileNameIn(frxPrivateExportFolder());
        platform::DeleteFile(fresh);
        name = platform::ExtractFileName(fresh);
    }
    return frxPrivateExportFolder() + platform::ChangeFileExt(name, extension);
}

QString frxPrivateExportFolder()
{
    // A throw in here leaves the static unset, so the next call tries again.
    static const QString folder = [] {
        QTemporaryDir dir(QDir::tempPath() + QLatin1String("/kelvora-export-XXXXXX"));
        // The folder has to outlast dir, which is destroyed when this lambda returns.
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
