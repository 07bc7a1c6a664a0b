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

} // namespace bench
