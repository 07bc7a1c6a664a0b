#include "child_peak.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace testsupport {

namespace {

// Freed blocks the address sanitizer keeps before reusing them: whatever a
// child frees, its peak holds up to this much more.
constexpr int kQuarantineMiB = 16;

// A process's parent and the processor time it and its ended children used
// so far, its threads' included; no parent once it is gone.
struct ProcessTimes {
    qint64 parent = -1;
    qint64 ticks = 0;
};

ProcessTimes ReadProcessTimes(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; after it come the state, the
    // parent, and as 12th to 15th field the user and system times of the
    // process and of its ended children.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return {};
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields[i].toLongLong();
    return {fields[1].toLongLong(), ticks};
}

// The processor time of a process and of all its descendants: a program
// such as the office suite's starter leaves the work to a child of its own.
double ProcessorSeconds(qint64 pid)
{
    QHash<qint64, ProcessTimes> all;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (number)
            all.insert(id, ReadProcessTimes(entry));
    }
    qint64 ticks = 0;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        for (qint64 up = it.key(); up > 1; up = all.value(up).parent)
            if (up == pid) {
                ticks += it->ticks;
                break;
            }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

bool WaitForExit(QProcess& process, int cpuSeconds)
{
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(250))
            break;
        if (process.state() != QProcess::NotRunning && ProcessorSeconds(process.processId()) > cpuSeconds) {
            process.kill();
            process.waitForFinished(-1);
            return false;
        }
    }
    return true;
}

ChildResult RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QDir& dir, int cpuSeconds)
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
    result.finished = WaitForExit(child, cpuSeconds);
    result.output = QString::fromLocal8Bit(child.readAll());
    if (!result.finished)
        result.output += QStringLiteral("\n[stopped after %1 s of processor time]").arg(cpuSeconds);
    result.finished = result.finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QFile peak(dir.filePath(QStringLiteral("peak")));
    if (peak.open(QIODevice::ReadOnly))
        result.peakMiB = peak.readAll().toDouble() / 1024;
    return result;
}

ChildRun RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QString& file, int cpuSeconds)
{
    QTemporaryDir dir;
    QProcessEnvironment all = env;
    all.insert(QStringLiteral("KELVORA_CHILD_DIR"), dir.path());
    ChildRun run;
    static_cast<ChildResult&>(run) = RunTestInChild(filter, all, QDir(dir.path()), cpuSeconds);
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
