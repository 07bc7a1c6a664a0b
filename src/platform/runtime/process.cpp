/*
 * Gives the process its shared services: link checking, event pumping, a terminate flag and
 * temporary paths. The flag is one atomic that any thread may read or set; it stops nothing
 * itself, so loops have to ask for it. Temporary files and the private folder start from
 * GetTempDir unless the caller names a folder.
 */
#include "platform/runtime/process.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

std::atomic<bool> terminated{false};

} // namespace

// A bare "mailto:" fails on its empty path, and a web scheme without a host fails too.
bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
               || (scheme == QLatin1String("mailto") && !url.path().isEmpty()));
}

void GiveBackFreedHeapPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ProcessMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SetTerminated(bool value)
{
    terminated.store(value);
}

bool Terminated()
{
    return terminated.load();
}

QString GetTempDir()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

QString GetTempFileName(const QString& prefix, const QString& folder)
{
    const QString dir = folder.isEmpty() ? GetTempDir() : IncludeTrailingPathDelimiter(folder);
    QTemporaryFile file(dir + ExtractFileName(prefix) + QStringLiteral("XXXXXX"));
    // The file has to outlive this local object; the caller must delete it.
    file.setAutoRemove(false);
    if (!file.open())
        RaiseFileCreateError(file.fileTemplate());
    return file.fileName();
}

// The folder is attempted once, so if the first call fails, later calls return the empty string
// too.
QString PrivateTempDir()
{
    // QTemporaryDir makes the folder owner-only and removes it when the
    // static is destroyed at exit.
    static QTemporaryDir folder(GetTempDir() + QStringLiteral("kelvora-XXXXXX"));
    return folder.isValid() ? IncludeTrailingPathDelimiter(folder.path()) : QString();
}

} // namespace platform
