// The one main of kelvora_bench: a widget application for every benchmark,
// offscreen unless the caller chose a platform.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Benchmarks keep prepared reports and fonts in static caches, which Qt's
    // font code cannot release once the application is gone; there is
    // nothing to give back, so leave without running destructors.
    std::fflush(nullptr);
    std::_Exit(0);
}
