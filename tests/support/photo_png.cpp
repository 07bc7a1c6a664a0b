/*
 * Writes an RGB PNG by hand, computing, filtering and deflating one row at a time and gathering
 * the compressed bytes into IDAT chunks of about 1 MiB. A failed chunk write is remembered in ok
 * while the remaining rows still go through deflate, so the stream is ended before the failure is
 * returned.
 */
#include "photo_png.h"

#include <QFile>
#include <QtEndian>

#include <vector>
#include <zlib.h>

namespace testsupport {

namespace {

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters.
bool WriteChunk(QFile& file, const char* type, const QByteArray& data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    const QByteArray body = QByteArray(type, 4) + data;
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc);
    return file.write(length, 4) == 4 && file.write(body) == body.size() && file.write(crc, 4) == 4;
}

} // namespace

bool WritePhotoPng(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\x89PNG\r\n\x1A\n", 8) != 8)
        return false;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    if (!WriteChunk(file, "IHDR", header))
        return false;
    z_stream zs{};
    if (deflateInit(&zs, 1) != Z_OK)
        return false;
    std::vector<unsigned char> pixels(size_t(width) * 3), above(size_t(width) * 3), row(1 + size_t(width) * 3);
    std::vector<unsigned char> out(1 << 16);
    QByteArray idat;
    bool ok = true;
    const auto pump = [&](int flush) {
        // A full output buffer may mean that deflate holds more, so it is called again until it
        // leaves room.
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            idat.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - zs.avail_out));
            if (idat.size() >= (1 << 20)) {
                ok = ok && WriteChunk(file, "IDAT", idat);
                idat.clear();
            }
        } while (zs.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        // Ramps across and down over large tiles; each row is written as its
        // difference from the row above (filter "up"), nearly all zeros.
        for (int x = 0; x < width; ++x) {
            unsigned char* p = pixels.data() + size_t(x) * 3;
            p[0] = static_cast<unsigned char>(qint64(x) * 255 / width);
            p[1] = static_cast<unsigned char>(qint64(y) * 255 / height);
            // Blue alternates between 96 and 192 in tiles of 256 pixels: x = 300, y = 0 gives 192.
            p[2] = static_cast<unsigned char>(96 + (x / 256 + y / 256) % 2 * 96);
        }
        row[0] = y == 0 ? 0 : 2;
        // Differences wrap modulo 256, as the filter expects: 10 below 250 is stored as 16.
        for (size_t i = 0; i < pixels.size(); ++i)
            row[1 + i] = static_cast<unsigned char>(pixels[i] - (y == 0 ? 0 : above[i]));
        // This row becomes the row above without a copy; the next pass overwrites the older one.
        above.swap(pixels);
        zs.next_in = row.data();
        zs.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&zs);
    // What is left here is below the 1 MiB at which pump writes a chunk itself.
    if (!idat.isEmpty())
        ok = ok && WriteChunk(file, "IDAT", idat);
    return ok && WriteChunk(file, "IEND", {}) && file.flush();
}

} // namespace testsupport
