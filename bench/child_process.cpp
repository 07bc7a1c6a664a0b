/*
 * Measures a benchmark in a fresh process by spawning this same executable with a filter that
 * selects it. Arguments travel to the child in an environment variable, whose presence also makes
 * the child register the benchmark. After the run the child writes its peak to a temporary file
 * named in a second variable, and the parent reads that file once the child has exited. Peak
 * resets and the child's report share one saved maximum, so a reset doesn't hide an earlier,
 * higher peak.
 */
#include "child_process.h"

#include <QFile>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

namespace {

// Where a child writes its peak resident size (KiB) for the parent.
const char* const kPeakFileVariable = "KELVORA_CHILD_PEAK_FILE";

// The highest peak seen before the last reset of the peak.
long peakBeforeResets = 0;

} // namespace

ChildRun RunChildBenchmark(const char* variable, const QStringList& arguments, const char* childBenchmark)
{
    ChildRun run;
    // The kernel's count of the child's peak (ru_maxrss) includes the memory
    // of the process it was spawned from, so the child reports its own.
    QTemporaryFile peakFile;
    if (!peakFile.open())
        return run;
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        envStrings.emplace_back(*e);
    // The child splits on ';' again, so an argument that itself contains ';' would arrive as two.
    envStrings.push_back(std::string(variable) + "=" + arguments.join(u';').toStdString());
    envStrings.push_back(std::string(kPeakFileVariable) + "=" + peakFile.fileName().toStdString());
    envStrings.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    // Pointers are taken only once envStrings is complete: a later push_back could move the
    // strings and leave these dangling.
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    // The pattern is anchored only at its start, so it also matches the suffix the library
    // appends, as in "BM_CrossOrdersChild/iterations:1".
    std::string filter = std::string("--benchmark_filter=^") + childBenchmark;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return run;
    run.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Read only after the wait, when the child's write is complete. 2048 KiB gives 2.0; an empty
    // file gives 0.
    run.PeakMiB = double(peakFile.readAll().trimmed().toLong()) / 1024.0;
    return run;
}

bool RegisterChildBenchmark(const char* variable, const char* childBenchmark, void (*run)(const QStringList&))
{
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return false;
    const QStringList arguments = QString::fromLocal8Bit(value).split(u';');
    // The lambda runs after this function has returned, so it holds copies of the arguments.
    benchmark::RegisterBenchmark(childBenchmark, [run, arguments](benchmark::State& state) {
        for (auto _ : state)
            run(arguments);
        QFile peak(QString::fromLocal8Bit(std::getenv(kPeakFileVariable)));
        if (peak.open(QIODevice::WriteOnly))
            peak.write(QByteArray::number(qint64(std::max(peakBeforeResets, StatusKiB("VmHWM")))));
    })->Iterations(1);
    return true;
}

long StatusKiB(const char* field, const char* file)
{
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the whole field name match, not just a prefix. From "VmHWM:  2048 kB" the
    // code below keeps "2048 kB", then its first word, 2048.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLong();
    return 0;
}

void ResetPeakMemory()
{
    // Must come before the reset, which discards the kernel's old peak. With 900 before and 300
    // after, the child still reports 900.
    peakBeforeResets = std::max(peakBeforeResets, StatusKiB("VmHWM"));
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}


std::optional<QList<QByteArray>> RunChildFigures(benchmark::State& state, const char* variable,
                                                 const QStringList& arguments, const char* childBenchmark,
                                                 const QString& resultFile)
{
    ChildRun run;
    // Each iteration overwrites run, so the exit status and peak come from the last child.
    for (auto _ : state)
        run = RunChildBenchmark(variable, arguments, childBenchmark);
    QByteArray written;
    QFile file(resultFile);
    if (file.open(QIODevice::ReadOnly))
        written = file.readAll();
    if (!run.Exited || written.isEmpty()) {
        state.SkipWithError("the child did not finish");
        return std::nullopt;
    }
    state.counters["peak_MiB"] = run.PeakMiB;
    return written.split(';');
}

} // namespace bench

namespace bench {

// Keeps ten significant digits: 1234567.891234 becomes 1234567.891. An empty list leaves an empty
// file, which RunChildFigures treats as an unfinished child.
void WriteChildFigures(const QString& resultFile, std::initializer_list<double> figures)
{
    QStringList texts;
    for (const double figure : figures)
        texts << QString::number(figure, 'g', 10);
    QFile result(resultFile);
    if (result.open(QIODevice::WriteOnly))
        result.write(texts.join(QLatin1Char(';')).toUtf8());
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed separately: 1.7 s user and 0.6 s system give 1 +
    // 1300000 / 1e6 = 2.3.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace bench
