// Picture files whose own format makes them costly to read, loaded by name
// (TPicture::LoadFromFile, as both engines load a file a template names),
// each case in a child process that reports its own peak:
//   ff00_8m, ff00_64m: an 8,192 px square grey baseline JPEG whose scan is
//              8 or 64 MB of stuffed bytes (FF 00): the extent walk passes
//              a marker every two bytes;
//   com_8m, com_64m: the same picture after 2 Mi or 16 Mi empty comment
//              segments;
//   png_private: a PNG of 200 × 150 px whose private chunk after its pixels
//              runs to the size limit (sparse: no disk);
//   jpeg_scan: an 11,585 px square grey baseline JPEG whose scan of zeros
//              runs to the size limit;
//   bmp_rows:  a 24-bit bitmap of 11,585 px square (402 MB of rows, sparse),
//              the largest the reader accepts: read once and decoded once,
//              the file's bytes kept beside the pixels;
//   tiny200:   200 distinct 111-byte arithmetic-coded JPEGs each claiming
//              11,585 × 10,296 px in three components, one after another.
// Counters: the child's peak, its seconds of CPU and of waiting, and the
// pictures refused.
#include "child_process.h"
#include "hostile_jpeg.h"
#include "timing.h"

#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char* const kChildVariable = "KELVORA_PICTURE_FILE_BENCH_CHILD";

bool WriteSparse(const QString& path, const QByteArray& head, qint64 size, const QByteArray& tail)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size)
           && file.seek(size - tail.size()) && file.write(tail) == tail.size();
}

// A grey baseline JPEG of 8,192 px square, its scan megabytes of FF 00, or
// its comments megabytes of empty segments before its frame.
QByteArray MarkersJpeg(int megabytes, bool stuffed)
{
    QByteArray head = testsupport::GreyBaselineJpegHead(8192, 8192);
    QByteArray out = head.left(2);
    if (!stuffed)
        out += QByteArray("\xFF\xFE\x00\x02", 4).repeated(qsizetype(megabytes) << 18);
    out += head.mid(2);
    out += stuffed ? QByteArray("\xFF\x00", 2).repeated(qsizetype(megabytes) << 19) : QByteArray(64, '\0');
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray Be32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16 & 0xFF) + char(v >> 8 & 0xFF) + char(v & 0xFF);
}

QByteArray Le32(quint32 v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8 & 0xFF) + char(v >> 16 & 0xFF) + char(v >> 24);
}

// Writes the case's files into folder; gives their names.
QStringList MakeFiles(const QString& which, const QDir& folder)
{
    const auto put = [&folder](const QString& name, const QByteArray& head, qint64 size = -1,
                               const QByteArray& tail = {}) {
        WriteSparse(folder.filePath(name), head, size < 0 ? head.size() : size, tail);
        return QStringList{folder.filePath(name)};
    };
    if (which.startsWith(u"ff00_") || which.startsWith(u"com_"))
        return put(QStringLiteral("picture.jpg"),
                   MarkersJpeg(which.endsWith(u"64m") ? 64 : 8, which.startsWith(u"ff00_")));
    const qint64 cap = platform::MaxPictureFileBytes;
    if (which == u"png_private") {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray end = png.right(12);
        const QByteArray head = png.chopped(12);
        return put(QStringLiteral("picture.png"), head + Be32(quint32(cap - png.size() - 12)) + "prVt", cap,
                   Be32(0) + end);
    }
    if (which == u"jpeg_scan")
        return put(QStringLiteral("picture.jpg"), testsupport::GreyBaselineJpegHead(11585, 11585), cap,
                   QByteArray("\xFF\xD9", 2));
    if (which == u"bmp_rows") {
        const int side = 11585;
        const qint64 rows = qint64((side * 24 + 31) / 32 * 4) * side;
        QByteArray head("BM", 2);
        for (const quint32 v : {quint32(54 + rows), 0u, 54u, 40u, quint32(side), quint32(side)})
            head += Le32(v);
        head += QByteArray("\x01\x00\x18\x00", 4) + QByteArray(24, '\0');
        return put(QStringLiteral("picture.bmp"), head, 54 + rows);
    }
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names += put(QStringLiteral("tiny%1.jpg").arg(i), testsupport::TinyArithmeticJpeg(11585, 10296 - i, 3));
    return names;
}

void RunChild(const QStringList& args)
{
    const QStringList names = args.value(1).split(QLatin1Char('|'));
    double refused = 0;
    const double cpu = bench::CpuSeconds();
    const double seconds = bench::Seconds([&] {
        for (const QString& name : names) {
            platform::TPicture picture;
            try {
                picture.LoadFromFile(name);
            } catch (const platform::Exception&) {
                ++refused;
            }
        }
    });
    bench::WriteChildFigures(args.value(2), {bench::CpuSeconds() - cpu, seconds, refused});
}

void BM_PictureFile(benchmark::State& state, const char* which)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QStringList names = MakeFiles(QLatin1String(which), dir);
    const QString resultFile = dir.filePath(QStringLiteral("result"));
    const auto run = bench::RunChildFigures(state, kChildVariable,
                                            {QLatin1String(which), names.join(QLatin1Char('|')), resultFile},
                                            "BM_PictureFileChild", resultFile);
    if (!run)
        return;
    state.counters["cpu_s"] = run->value(0).toDouble();
    state.counters["wall_s"] = run->value(1).toDouble();
    state.counters["refused"] = run->value(2).toDouble();
}
#define PICTURE_FILE(which)                                                                                            \
    BENCHMARK_CAPTURE(BM_PictureFile, which, #which)->Unit(benchmark::kSecond)->Iterations(1)
PICTURE_FILE(ff00_8m);
PICTURE_FILE(ff00_64m);
PICTURE_FILE(com_8m);
PICTURE_FILE(com_64m);
PICTURE_FILE(png_private);
PICTURE_FILE(jpeg_scan);
PICTURE_FILE(bmp_rows);
PICTURE_FILE(tiny200);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_PictureFileChild", RunChild);

} // namespace
