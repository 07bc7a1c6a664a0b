#pragma once

// Runs one benchmark of this program in a child process, so that its time
// and peak memory are its own: the child gets `variable`=the arguments joined
// by ';' in its environment and runs only the benchmark `childBenchmark`,
// with its own report sent to /dev/null.
#include <QStringList>

namespace bench {

struct ChildRun {
    bool Exited = false; // ran and exited with status 0
    double PeakMiB = 0;  // the child's peak resident memory
};

ChildRun RunChildBenchmark(const char* variable, const QStringList& arguments, const char* childBenchmark);

// In a child started by RunChildBenchmark, registers `childBenchmark`, which
// hands `run` the parent's arguments; elsewhere registers nothing.
bool RegisterChildBenchmark(const char* variable, const char* childBenchmark, void (*run)(const QStringList&));

} // namespace bench
