#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// One test of the running test program, run again in a child process that
// reports its own peak memory: the kernel's count for a child includes what
// its parent had, so the child writes its highest resident size itself.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct ChildResult {
    // Ended by itself within its processor time, with exit code 0.
    bool finished = false;
    QString output;
    // What the child wrote with WritePeakMemory; 0 when it wrote nothing.
    double peakMiB = 0;
};

// Runs the test named by filter (a disabled one is run all the same) in a
// child with the variables of env added; dir is where the child writes its
// peak; the child may use cpuSeconds of processor time (WaitForExit).
ChildResult RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QDir& dir,
                           int cpuSeconds = 120);

// The same in a folder of its own, which the child finds in the variable
// KELVORA_CHILD_DIR; what the child left in the folder's file named file
// comes back in text.
struct ChildRun : ChildResult {
    QString text;
};
ChildRun RunTestInChild(const QString& filter, const QProcessEnvironment& env, const QString& file,
                        int cpuSeconds = 120);

// Waits for a started process to end, however long a busy machine makes it
// wait, and kills it once it has used cpuSeconds of processor time (all its
// threads together): only a process that really works too long is stopped,
// and one that waits without working is left to the test runner's limit.
// True when it ended by itself.
bool WaitForExit(QProcess& process, int cpuSeconds);

// In the child: its highest resident size so far into dir's file "peak".
void WritePeakMemory(const QDir& dir);

// The most a child may take above a reference child's peak. Under the
// address sanitizer every block it hands out costs an eighth more in shadow
// memory and its red zones and size-class rounding, a buffer that grows is
// always copied, so its old and new copies live at once (half as much again
// in all), and freed blocks wait in a quarantine, whose size RunTestInChild
// fixes.
double ChildBoundMiB(double allowanceMiB, double slackMiB);

} // namespace testsupport
