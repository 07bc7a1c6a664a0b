/*
 * Builds its inputs from fixed-seed generators, so repeated runs work on the same strings, memos
 * and page records. Each pass hands two closures to Seconds, one through the stream routines and
 * one through the baseline, and gives both times to Report. The decoding and decompressing
 * benchmarks prepare their encoded stream once, before the loop, and their baselines walk that
 * same memory. Those baselines parse the records by hand, so a change to a stored form must be
 * repeated in them.
 */
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <zlib.h>

// The second engine's stream forms against the plainest way to do the same
// work in the same run: strings and string lists decoded against making the
// same QStrings from the same bytes, encoded against copying their code
// units, and whole-stream compression against zlib's compress2/uncompress.
// Each benchmark reports its own MB/s, the baseline's and their ratio
// (ours / baseline time; 1 is as fast).
namespace {

using namespace zivurozuzidev;
using Clock = std::chrono::steady_clock;

// Wall time of one call. The std::function indirection is paid once per closure, not per item, so
// it does not weigh on the loops inside.
double Seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both speeds use the same byte count, in units of 10^6 bytes, so the ratio depends on the times
// alone: 0.2 s against 0.1 s gives 2, twice as slow. The counters are assigned, not added up, so
// the last iteration's figures are the ones shown.
void Report(benchmark::State& state, qint64 bytes, double ours, double baseline)
{
    state.counters["MBps"] = double(bytes) / ours / 1e6;
    state.counters["baseline_MBps"] = double(bytes) / baseline / 1e6;
    state.counters["ratio"] = ours / baseline;
}

// Names and captions of report objects: half Latin, half CJK, 4 to 19
// characters.
std::vector<QString> Strings(int count)
{
    std::mt19937 rng(7);
    std::vector<QString> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QString s;
        const int length = 4 + int(rng() % 16);
        // The parity of i picks the script for the whole string. The CJK range ends at 0x9DFF,
        // below the surrogates, so each character is one code unit and the length in units equals
        // the length drawn above.
        for (int k = 0; k < length; ++k)
            s += i % 2 == 0 ? QChar(char16_t(u'a' + rng() % 26)) : QChar(char16_t(0x4E00 + rng() % 0x5000));
        out.push_back(std::move(s));
    }
    return out;
}

constexpr int StringCount = 1'000'000;
constexpr int ListCount = 100'000;

void BM_ZzStringsDecode(benchmark::State& state)
{
    const std::vector<QString> strings = Strings(StringCount);
    platform::TMemoryStream encoded;
    for (const QString& s : strings)
        RMWriteString(encoded, s);
    for (auto _ : state) {
        const double ours = Seconds([&] {
            // Writing leaves the position at the end, and so does the previous pass; without the
            // rewind there would be nothing to read.
            encoded.SetPosition(0);
            for (int i = 0; i < StringCount; ++i)
                benchmark::DoNotOptimize(RMReadString(encoded));
        });
        const double baseline = Seconds([&] {
            const char* p = encoded.Memory();
            for (int i = 0; i < StringCount; ++i) {
                // The count is little-endian; the uchar casts keep a byte of 0x80 or more from
                // being sign-extended into the other one.
                const quint16 n = quint16(uchar(p[0]) | uchar(p[1]) << 8);
                // The count covers the text plus two more units, one before it and one after. Four
                // characters give n = 6: the text fills bytes 4 to 11 and the next record starts
                // at byte 14.
                benchmark::DoNotOptimize(QString::fromUtf16(reinterpret_cast<const char16_t*>(p + 4), n - 2));
                p += 2 + n * 2;
            }
        });
        Report(state, encoded.Size(), ours, baseline);
    }
}
BENCHMARK(BM_ZzStringsDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ZzStringsEncode(benchmark::State& state)
{
    const std::vector<QString> strings = Strings(StringCount);
    for (auto _ : state) {
        platform::TMemoryStream out;
        const double ours = Seconds([&] {
            for (const QString& s : strings)
                RMWriteString(out, s);
        });
        // Declared outside the closure so that freeing the buffer is not timed; its growth is, as
        // is that of the stream above.
        QByteArray copied;
        const double baseline = Seconds([&] {
            for (const QString& s : strings)
                copied.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        });
        benchmark::DoNotOptimize(copied);
        Report(state, out.Size(), ours, baseline);
    }
}
BENCHMARK(BM_ZzStringsEncode)->Iterations(3)->Unit(benchmark::kMillisecond);

// Four-line texts as memos hold them: a field, a caption, a number, a date.
std::vector<std::unique_ptr<platform::TStringList>> Lists()
{
    // Two words per memo. Strings alternates scripts by index, so the even word used as field name
    // is Latin and the odd one used as caption is CJK.
    const std::vector<QString> words = Strings(ListCount * 2);
    std::vector<std::unique_ptr<platform::TStringList>> lists;
    lists.reserve(ListCount);
    for (int i = 0; i < ListCount; ++i) {
        auto list = std::make_unique<platform::TStringList>();
        list->Add(QStringLiteral("[Orders.\"%1\"]").arg(words[size_t(2 * i)]));
        list->Add(words[size_t(2 * i + 1)]);
        list->Add(QString::number(i * 37.25, 'f', 2));
        list->Add(QStringLiteral("2024/%1/%2").arg(1 + i % 12).arg(1 + i % 28));
        lists.push_back(std::move(list));
    }
    return lists;
}

void BM_ZzListsDecode(benchmark::State& state)
{
    const auto lists = Lists();
    platform::TMemoryStream encoded;
    for (const auto& list : lists)
        RMWriteMemo(encoded, *list);
    platform::TStringList target;
    for (auto _ : state) {
        const double ours = Seconds([&] {
            encoded.SetPosition(0);
            for (int i = 0; i < ListCount; ++i)
                RMReadMemo(encoded, target);
        });
        const double baseline = Seconds([&] {
            const char* p = encoded.Memory();
            for (int i = 0; i < ListCount; ++i) {
                // A first byte of 18 marks UTF-8 text, counted in bytes; otherwise the count is in
                // UTF-16 units. With a count of 40 the record takes 45 bytes in the first case and
                // 85 in the second.
                const bool utf8 = p[0] == 18;
                qint32 count;
                // The count sits at an odd offset from the record's start, so it is copied out
                // rather than read through a qint32 pointer.
                std::memcpy(&count, p + 1, 4);
                const QString text = utf8 ? QString::fromUtf8(p + 5, count)
                                          : QString::fromUtf16(reinterpret_cast<const char16_t*>(p + 5), count);
                // Skipping empty parts drops the piece after a closing line break; the generated
                // memos have no empty lines to lose.
                benchmark::DoNotOptimize(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
                p += 5 + (utf8 ? count : count * 2);
            }
        });
        Report(state, encoded.Size(), ours, baseline);
    }
}
BENCHMARK(BM_ZzListsDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ZzListsEncode(benchmark::State& state)
{
    const auto lists = Lists();
    for (auto _ : state) {
        platform::TMemoryStream out;
        const double ours = Seconds([&] {
            for (const auto& list : lists)
                RMWriteMemo(out, *list);
        });
        QByteArray copied;
        const double baseline = Seconds([&] {
            for (const auto& list : lists)
                for (int k = 0; k < list->Count(); ++k)
                    copied += list->Strings(k).toUtf8() + "\r\n";
        });
        benchmark::DoNotOptimize(copied);
        Report(state, out.Size(), ours, baseline);
    }
}
BENCHMARK(BM_ZzListsEncode)->Iterations(3)->Unit(benchmark::kMillisecond);

// 16 MB of prepared-page records: numbers, names and coordinates, about as
// compressible as real pages.
QByteArray PageData()
{
    std::mt19937 rng(11);
    QByteArray data;
    data.reserve(16 << 20);
    while (data.size() < (16 << 20))
        data += "Memo" + QByteArray::number(rng() % 5000) + ";x=" + QByteArray::number(rng() % 210000)
            + ";y=" + QByteArray::number(rng() % 297000) + ";text=" + QByteArray::number(rng()) + "\n";
    // The loop stops after the record that reaches the limit, so the excess is cut off, possibly
    // in mid-record, to leave exactly 16,777,216 bytes.
    data.truncate(16 << 20);
    return data;
}

void BM_ZzCompress(benchmark::State& state)
{
    const int index = int(state.range(0));
    const QByteArray data = PageData();
    for (auto _ : state) {
        platform::TMemoryStream source(data);
        platform::TMemoryStream packed;
        const double ours = Seconds([&] { RMCompressStream(source, packed, index); });
        // compressBound gives the worst-case size, so compress2 cannot run out of room even on
        // data that does not shrink.
        QByteArray theirs(qsizetype(compressBound(uLong(data.size()))), Qt::Uninitialized);
        // RMCompressionLevel maps the same index to zlib's level, so both sides are asked for
        // equal effort.
        const double baseline = Seconds([&] {
            uLongf length = uLongf(theirs.size());
            compress2(reinterpret_cast<Bytef*>(theirs.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                      uLong(data.size()), RMCompressionLevel(index));
        });
        Report(state, data.size(), ours, baseline);
        state.counters["compressed_MB"] = double(packed.Size()) / 1e6;
    }
}
BENCHMARK(BM_ZzCompress)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ZzDecompress(benchmark::State& state)
{
    const int index = int(state.range(0));
    const QByteArray data = PageData();
    platform::TMemoryStream source(data);
    platform::TMemoryStream packed;
    RMCompressStream(source, packed, index);
    for (auto _ : state) {
        platform::TMemoryStream restored;
        const double ours = Seconds([&] { RMDecompressStream(packed, restored); });
        QByteArray theirs(data.size(), Qt::Uninitialized);
        // The packed bytes go to zlib whole, from the first one, which works only while
        // RMCompressStream writes a plain zlib stream with no header of its own.
        const double baseline = Seconds([&] {
            uLongf length = uLongf(theirs.size());
            uncompress(reinterpret_cast<Bytef*>(theirs.data()), &length,
                       reinterpret_cast<const Bytef*>(packed.Memory()), uLong(packed.Size()));
        });
        // Compared outside the timed closures. A failed uncompress shows up here too, since its
        // buffer would not match the data.
        if (restored.Bytes() != data || theirs != data)
            state.SkipWithError("restored data differ");
        Report(state, data.size(), ours, baseline);
    }
}
BENCHMARK(BM_ZzDecompress)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
