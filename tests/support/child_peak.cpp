#include "child_peak.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

namespace {

// Freed blocks the address sanitizer keeps before reusing them: whatever a
// child frees, its peak holds up to this much more.
constexpr int kQuarantineMiB = 16;

} // namespace

ChildResult RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QDir& dir, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    if (kAddressSanitizer) {
        // Options later in the list win over earlier ones.
        QString options = all.value(QStringLiteral("ASAN_OPTIONS"));
        if (!options.isEmpty())
            options += u':';
        options += QStringLiteral("quarantine_size_mb=%1").arg(kQuarantineMiB);
        all.insert(QStringLiteral("ASAN_OPTIONS"), options);
    }
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildResult result;
    result.finished = child.waitForFinished(timeoutMs);
    if (!result.finished)
        child.kill();
    child.waitForFinished();
    result.output = QString::fromLocal8Bit(child.readAll());
    result.finished = result.finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QFile peak(dir.filePath(QStringLiteral("peak")));
    if (peak.open(QIODevice::ReadOnly))
        result.peakMiB = peak.readAll().toDouble() / 1024;
    return result;
}

ChildRun RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QString& file, int timeoutMs)
{
    QTemporaryDir dir;
    QProcessEnvironment all = env;
    all.insert(QStringLiteral("KELVORA_CHILD_DIR"), dir.path());
    ChildRun run;
    static_cast<ChildResult&>(run) = RunTestInChild(filter, all, QDir(dir.path()), timeoutMs);
    QFile text(QDir(dir.path()).filePath(file));
    if (text.open(QIODevice::ReadOnly))
        run.text = QString::fromUtf8(text.readAll());
    return run;
}

void WritePeakMemory(const QDir& dir)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) {
            QFile peak(dir.filePath(QStringLiteral("peak")));
            if (peak.open(QIODevice::WriteOnly))
                peak.write(line.mid(6).trimmed().split(' ').front());
        }
}

double ChildBoundMiB(double allowanceMiB, double slackMiB)
{
    if (!kAddressSanitizer)
        return allowanceMiB + slackMiB;
    // The sanitizer never grows a buffer in place: while a large buffer
    // grows, its old and new copies live at once.
    return (allowanceMiB + slackMiB) * 1.5 + kQuarantineMiB;
}

} // namespace testsupport
