#include "platform/office/compound_file.h"

#include "platform/runtime/streams.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int kSectorSize = 512;
constexpr quint32 kEntriesPerSector = kSectorSize / 4;
// The header holds the first 109 sector numbers of the allocation table;
// each DIFAT sector holds 127 more and the number of the next one.
constexpr quint32 kHeaderDifat = 109;
constexpr quint32 kDifatPerSector = kEntriesPerSector - 1;
constexpr quint32 kMiniStreamCutoff = 4096;

constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void Put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 CeilDiv(quint64 a, quint64 b)
{
    return quint32((a + b - 1) / b);
}

// One 128-byte directory entry: type 5 is the root, 2 a stream.
QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    const QString cut = name.left(31);
    for (int i = 0; i < cut.size(); ++i)
        Put16(entry, i * 2, cut.at(i).unicode());
    Put16(entry, 64, quint16((cut.size() + 1) * 2));
    entry[66] = char(type);
    entry[67] = 1; // black: a one-node tree needs no balancing
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, kNoStream);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put32(entry, 120, size);
    return entry;
}

QByteArray UnusedEntry()
{
    QByteArray entry(128, '\0');
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, kNoStream);
    Put32(entry, 76, kNoStream);
    return entry;
}

} // namespace

void WriteCompoundFile(TStream& out, const QString& streamName, const QByteArray& data)
{
    const quint64 streamSize = std::max<quint64>(quint64(data.size()), kMiniStreamCutoff);
    if (streamSize > 0xFFFFFFFFull - kSectorSize)
        throw EWriteError(QStringLiteral("The stream is too large for a compound file"));
    const quint32 dataSectors = CeilDiv(streamSize, kSectorSize);
    const quint32 dirSectors = 1;
    // The table describes every sector, its own and the DIFAT's included.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = CeilDiv(total, kEntriesPerSector);
        const quint32 needDifat = needFat > kHeaderDifat ? CeilDiv(needFat - kHeaderDifat, kDifatPerSector) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = dataSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;

    QByteArray header(kSectorSize, '\0');
    static const uchar kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), kSignature, 8);
    Put16(header, 24, 0x003E); // minor version
    Put16(header, 26, 0x0003); // major version 3: 512-byte sectors
    Put16(header, 28, 0xFFFE); // little-endian
    Put16(header, 30, 9); // sector size 2^9
    Put16(header, 32, 6); // mini sector size 2^6
    Put32(header, 44, fatSectors);
    Put32(header, 48, dirStart);
    Put32(header, 56, kMiniStreamCutoff);
    Put32(header, 60, kEndOfChain); // no mini allocation table
    Put32(header, 64, 0);
    Put32(header, 68, difatSectors > 0 ? difatStart : kEndOfChain);
    Put32(header, 72, difatSectors);
    for (quint32 i = 0; i < kHeaderDifat; ++i)
        Put32(header, int(76 + i * 4), i < fatSectors ? fatStart + i : kFreeSect);
    out.WriteBuffer(header);

    out.WriteBuffer(data);
    const qint64 padding = qint64(dataSectors) * kSectorSize - data.size();
    if (padding > 0)
        out.WriteBuffer(QByteArray(int(padding), '\0'));

    QByteArray directory;
    directory += DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += DirectoryEntry(streamName, 2, kNoStream, 0, quint32(streamSize));
    directory += UnusedEntry();
    directory += UnusedEntry();
    out.WriteBuffer(directory);

    QByteArray fat(int(fatSectors * kSectorSize), '\xFF');
    for (quint32 i = 0; i < dataSectors; ++i)
        Put32(fat, int(i * 4), i + 1 < dataSectors ? i + 1 : kEndOfChain);
    Put32(fat, int(dirStart * 4), kEndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        Put32(fat, int((fatStart + i) * 4), kFatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        Put32(fat, int((difatStart + i) * 4), kDifSect);
    out.WriteBuffer(fat);

    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSectorSize, '\xFF');
        for (quint32 i = 0; i < kDifatPerSector; ++i) {
            const quint32 fatIndex = kHeaderDifat + d * kDifatPerSector + i;
            if (fatIndex < fatSectors)
                Put32(sector, int(i * 4), fatStart + fatIndex);
        }
        Put32(sector, int(kDifatPerSector * 4), d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
        out.WriteBuffer(sector);
    }
}

} // namespace platform
