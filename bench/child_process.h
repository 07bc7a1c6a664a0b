#pragma once

// Runs one benchmark of this program in a child process, so that its time
// and peak memory are its own: the child gets `variable`=the arguments joined
// by ';' in its environment and runs only the benchmark `childBenchmark`,
// with its own report sent to /dev/null.
#include <QByteArray>
#include <QList>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace benchmark {
class State;
}

namespace bench {

struct ChildRun {
    bool Exited = false; // ran and exited with status 0
    double PeakMiB = 0;  // the child's peak resident memory
};

ChildRun RunChildBenchmark(const char* variable, const QStringList& arguments, const char* childBenchmark);

// Runs the child for each of the state's iterations; the child writes its
// figures, separated by ';', to `resultFile`. Gives those figures and sets the
// counter "peak_MiB"; when the child did not finish, marks the run skipped and
// gives nothing.
std::optional<QList<QByteArray>> RunChildFigures(benchmark::State& state, const char* variable,
                                                 const QStringList& arguments, const char* childBenchmark,
                                                 const QString& resultFile);

// In a child started by RunChildBenchmark, registers `childBenchmark`, which
// hands `run` the parent's arguments; elsewhere registers nothing.
bool RegisterChildBenchmark(const char* variable, const char* childBenchmark, void (*run)(const QStringList&));

// In a child, writes its figures, separated by ';', to the result file the
// parent reads through RunChildFigures.
void WriteChildFigures(const QString& resultFile, std::initializer_list<double> figures);

// The seconds of CPU this process has used, in user and system mode.
double CpuSeconds();

// Kibibytes of a line of /proc/self/status ("VmRSS", "VmHWM"), or of another
// file of the same form ("/proc/self/smaps_rollup"); 0 when absent.
long StatusKiB(const char* field, const char* file = "/proc/self/status");
inline double StatusMiB(const char* field)
{
    return double(StatusKiB(field)) / 1024.0;
}
// Starts a new peak (VmHWM) at the present resident size.
void ResetPeakMemory();

} // namespace bench
