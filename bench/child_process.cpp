#include "child_process.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

ChildRun RunChildBenchmark(const char* variable, const QStringList& arguments, const char* childBenchmark)
{
    ChildRun run;
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        envStrings.emplace_back(*e);
    envStrings.push_back(std::string(variable) + "=" + arguments.join(u';').toStdString());
    envStrings.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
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
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.PeakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

bool RegisterChildBenchmark(const char* variable, const char* childBenchmark, void (*run)(const QStringList&))
{
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return false;
    const QStringList arguments = QString::fromLocal8Bit(value).split(u';');
    benchmark::RegisterBenchmark(childBenchmark, [run, arguments](benchmark::State& state) {
        for (auto _ : state)
            run(arguments);
    })->Iterations(1);
    return true;
}

} // namespace bench
