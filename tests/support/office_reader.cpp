#include "office_reader.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

void StartOfficeConversion(QProcess& process, const QString& profile, const QString& format,
                           const QString& outFolder, const QStringList& files)
{
    process.start(Soffice(), QStringList{QStringLiteral("-env:UserInstallation=file://") + profile,
                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                                         QStringLiteral("--outdir"), outFolder}
                                 + files);
}

OfficeRun OfficeConvert(const QString& profile, const QString& format, const QString& outFolder,
                        const QStringList& files)
{
    QProcess process;
    StartOfficeConversion(process, profile, format, outFolder, files);
    OfficeRun run;
    run.finished = process.waitForFinished(180000);
    if (!run.finished)
        process.kill();
    run.messages = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace testsupport
