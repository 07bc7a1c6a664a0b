// Replays a fuzz target's corpus and a fixed set of mutations of it, so the
// ordinary build checks every reader against hostile bytes without clang.
#include "fuzz_application.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

// Each target defines this same entry point, so linking this main with one target's file makes
// that target's replay program. Seeds are read first, then each one and its mutants go through the
// entry point in turn, all in one process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const QByteArray& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    StartFuzzApplication(&argc, &argv);
    std::vector<QByteArray> seeds;
    if (argc > 1) {
        QDir dir(QString::fromLocal8Bit(argv[1]));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                seeds.push_back(f.readAll());
        }
    }
    // The empty input runs even without a corpus directory. Its mutants start from an inserted
    // byte, since the other edits skip empty data.
    seeds.push_back(QByteArray());
    // One generator with a fixed seed serves the seeds in name order, so a new corpus file changes
    // the mutants of those after it.
    std::mt19937 rng(12345);
    int runs = 0;
    for (const QByteArray& seed : seeds) {
        Run(seed);
        ++runs;
        for (int i = 0; i < 300; ++i) {
            QByteArray m = seed;
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                const unsigned kind = rng() % 4;
                if (kind == 0 && !m.isEmpty())
                    m[static_cast<qsizetype>(rng() % m.size())] = static_cast<char>(rng());
                else if (kind == 1 && !m.isEmpty())
                    m.truncate(static_cast<qsizetype>(rng() % m.size()));
                else if (kind == 2)
                    m.insert(m.isEmpty() ? 0 : static_cast<qsizetype>(rng() % m.size()), static_cast<char>(rng()));
                else if (!m.isEmpty()) {
                    const qsizetype a = static_cast<qsizetype>(rng() % m.size());
                    // The copy stops at the end of the data: with 20 bytes and a = 10, ten bytes
                    // are doubled, not 16.
                    m.insert(a, m.mid(a, 16));
                }
            }
            Run(m);
            ++runs;
        }
    }
    // Reached only if no run aborted; three corpus files give 4 * 301 = 1204.
    std::printf("%d inputs replayed without a crash\n", runs);
    return 0;
}
