#pragma once

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

// Timing the benchmarks share: the seconds a step takes, the minimum and
// median of such times, timed runs after warm-up runs, and the input of a
// size made once for every benchmark that reads it.
namespace bench {

inline double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Minimum(std::vector<double> values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs of one step, summed over every call of Time: the mean and the
// fastest single run.
struct TimedRuns {
    double total = 0;
    double best = 0;
    int count = 0;

    // Runs step warmUps times untimed, then times times, each timed.
    void Time(const std::function<void()>& step, int warmUps, int times)
    {
        for (int i = 0; i < warmUps; ++i)
            step();
        for (int i = 0; i < times; ++i) {
            const double seconds = Seconds(step);
            total += seconds;
            best = count == 0 ? seconds : std::min(best, seconds);
            ++count;
        }
    }
    double Mean() const { return count > 0 ? total / count : 0; }
};

// What Make returns for size, made on the first call and kept.
template <QByteArray (*Make)(int)>
const QByteArray& MadeOnce(int size)
{
    static std::map<int, QByteArray> made;
    auto it = made.find(size);
    if (it == made.end())
        it = made.emplace(size, Make(size)).first;
    return it->second;
}

} // namespace bench
