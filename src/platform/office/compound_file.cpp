/*
 * Packs named byte streams into one compound file and reads such files back. Writing is a single
 * forward pass: all sector counts are settled first, then header, stream data, directory,
 * allocation table and DIFAT sectors go out in that order, so nothing is patched later. Reading
 * takes the whole file in memory; the constructor loads the allocation table, then the directory,
 * then the mini stream, each step relying on the one before, and later lookups only follow those
 * tables. Damaged input ends in EReadError, oversized output in EWriteError.
 */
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
// Streams shorter than this belong in the mini stream. The writer makes none and pads short
// streams up to this size instead.
constexpr quint32 kMiniStreamCutoff = 4096;

// These markers lie above every sector number the writer hands out, so a table entry is either a
// link or a marker.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
// Same bits as kFreeSect, but used in directory entries, where it means no sibling or child.
constexpr quint32 kNoStream = 0xFFFFFFFF;

// The parameter type fixes the width at two bytes. There is no bounds check, so the caller must
// have sized the array beforehand.
void Put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Rounds up: 513 bytes in 512-byte sectors give 2, and 0 gives 0. The sum is taken in 64 bits so
// that sizes near 4 GB do not wrap.
quint32 CeilDiv(quint64 a, quint64 b)
{
    return quint32((a + b - 1) / b);
}

// One 128-byte directory entry: type 5 is the root, 2 a stream.
QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size,
                          quint32 right = kNoStream)
{
    QByteArray entry(128, '\0');
    // The name field has 64 bytes, 32 UTF-16 units, and one is kept for the terminating zero.
    const QString cut = name.left(31);
    for (int i = 0; i < cut.size(); ++i)
        Put16(entry, i * 2, cut.at(i).unicode());
    // The length is in bytes and counts the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    Put16(entry, 64, quint16((cut.size() + 1) * 2));
    entry[66] = char(type);
    entry[67] = 1; // black: readers walk the whole tree, so it is not balanced
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, right);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put32(entry, 120, size);
    return entry;
}

// The links must be set even in an empty slot, because a zero there would point at entry 0, the
// root.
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
    WriteCompoundFile(out, {{streamName, data}});
}

// Both size checks throw before the first write, so a refused stream leaves the output untouched.
// Sectors are numbered from 0 after the header, data first.
void WriteCompoundFile(TStream& out, const std::vector<std::pair<QString, QByteArray>>& streams)
{
    std::vector<quint32> sizes;
    std::vector<quint32> starts;
    quint64 dataSectors64 = 0;
    for (const auto& stream : streams) {
        // The raised size is also what the directory records, so a 100-byte stream reads back as
        // 4,096 bytes with zeros at the end.
        const quint64 size = std::max<quint64>(quint64(stream.second.size()), kMiniStreamCutoff);
        // Leaves room for rounding up to a full sector within the 32-bit size field.
        if (size > 0xFFFFFFFFull - kSectorSize)
            throw EWriteError(QStringLiteral("The stream is too large for a compound file"));
        sizes.push_back(quint32(size));
        starts.push_back(quint32(dataSectors64));
        dataSectors64 += CeilDiv(size, kSectorSize);
    }
    if (dataSectors64 > 0x7FFFFFFFull)
        throw EWriteError(QStringLiteral("The stream is too large for a compound file"));
    const quint32 dataSectors = quint32(dataSectors64);
    // Four entries fit a sector and the root takes one: three streams need one sector, four need
    // two.
    const quint32 dirSectors = CeilDiv(streams.size() + 1, kSectorSize / 128);
    // The table describes every sector, its own and the DIFAT's included.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // Table sectors take entries in the table themselves, so the counts are recomputed until they
    // settle. With 127 data sectors and 1 directory sector, the first pass finds 128 sectors and 1
    // table sector, the next 129 and 2, the third 130 and still 2. The counts never shrink between
    // passes, so the loop ends.
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = CeilDiv(total, kEntriesPerSector);
        // DIFAT sectors appear only past 109 table sectors: 110 need one, 237 need two.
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

    for (size_t i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].second;
        out.WriteBuffer(data);
        // A 5,000-byte stream fills 10 sectors and gets 120 zeros; a 100-byte one counts as 4,096
        // and gets 3,996. The next stream's start number depends on this padding.
        const qint64 padding = qint64(CeilDiv(sizes[i], kSectorSize)) * kSectorSize - data.size();
        if (padding > 0)
            out.WriteBuffer(QByteArray(int(padding), '\0'));
    }

    // The root's child is the first stream; each stream's right sibling is the next.
    QByteArray directory;
    // The root normally locates the mini stream; an empty chain and size 0 say there is none.
    directory += DirectoryEntry(QStringLiteral("Root Entry"), 5, streams.empty() ? kNoStream : 1, kEndOfChain, 0);
    // Stream i is directory entry i + 1, after the root, so its right sibling is entry i + 2.
    for (size_t i = 0; i < streams.size(); ++i)
        directory += DirectoryEntry(streams[i].first, 2, kNoStream, starts[i], sizes[i],
                                    i + 1 < streams.size() ? quint32(i + 2) : kNoStream);
    while (directory.size() < qsizetype(dirSectors) * kSectorSize)
        directory += UnusedEntry();
    out.WriteBuffer(directory);

    // Filling with 0xFF makes every entry past the last sector read as kFreeSect.
    QByteArray fat(int(fatSectors * kSectorSize), '\xFF');
    for (size_t s = 0; s < streams.size(); ++s) {
        const quint32 count = CeilDiv(sizes[s], kSectorSize);
        // Each entry holds the number of the sector after it. A stream of 8 sectors starting at 0
        // stores 1 to 7 in entries 0 to 6 and the end mark in entry 7.
        for (quint32 i = 0; i < count; ++i)
            Put32(fat, int((starts[s] + i) * 4), i + 1 < count ? starts[s] + i + 1 : kEndOfChain);
    }
    for (quint32 i = 0; i < dirSectors; ++i)
        Put32(fat, int((dirStart + i) * 4), i + 1 < dirSectors ? dirStart + i + 1 : kEndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        Put32(fat, int((fatStart + i) * 4), kFatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        Put32(fat, int((difatStart + i) * 4), kDifSect);
    out.WriteBuffer(fat);

    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSectorSize, '\xFF');
        for (quint32 i = 0; i < kDifatPerSector; ++i) {
            // Continues where the header's list stops: the first DIFAT sector begins with table
            // sector 109, the second with 236.
            const quint32 fatIndex = kHeaderDifat + d * kDifatPerSector + i;
            if (fatIndex < fatSectors)
                Put32(sector, int(i * 4), fatStart + fatIndex);
        }
        Put32(sector, int(kDifatPerSector * 4), d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
        out.WriteBuffer(sector);
    }
}

namespace {

quint16 Get16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Get32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Never returns, so the checks that call it need no else branch.
[[noreturn]] void Invalid(const char* why)
{
    throw EReadError(QStringLiteral("Invalid compound file: %1").arg(QString::fromLatin1(why)));
}

} // namespace

// Compares the remaining length by subtraction, so a position past the end yields false without
// reading.
bool TCompoundFileReader::HasSignature(const QByteArray& bytes, qsizetype at)
{
    static const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    return at >= 0 && bytes.size() - at >= 8 && std::memcmp(bytes.constData() + at, kSignature, 8) == 0;
}

TCompoundFileReader::TCompoundFileReader(QByteArray file) : file_(std::move(file))
{
    // One full 512-byte header covers every fixed offset read below; the last of the 109 table
    // slots ends exactly at byte 512.
    if (file_.size() < kSectorSize || !HasSignature(file_))
        Invalid("no signature");
    const int sectorShift = Get16(file_, 30);
    if (Get16(file_, 28) != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || Get16(file_, 32) != 6)
        Invalid("unknown header");
    // Must be set before SectorCount() and Sector(), which both compute with it.
    sectorSize_ = 1 << sectorShift;
    miniCutoff_ = Get32(file_, 56);
    const quint32 sectors = SectorCount();
    const quint32 fatSectors = Get32(file_, 44);
    // Bounds the count before it sizes the table's memory below.
    if (fatSectors > sectors)
        Invalid("more table sectors than the file holds");

    // The table's own sector numbers: 109 in the header, then the DIFAT chain.
    std::vector<quint32> fatList;
    for (quint32 i = 0; i < kHeaderDifat && fatList.size() < fatSectors; ++i)
        fatList.push_back(Get32(file_, 76 + qsizetype(i) * 4));
    quint32 difat = Get32(file_, 68);
    const quint32 perDifat = quint32(sectorSize_ / 4) - 1;
    std::vector<bool> seenDifat(sectors, false);
    while (fatList.size() < fatSectors) {
        // An end mark met while table sectors are still owed is out of range too, so a chain that
        // is too short is rejected here.
        if (difat >= sectors || seenDifat[difat])
            Invalid("broken DIFAT chain");
        seenDifat[difat] = true;
        const QByteArray sector = Sector(difat);
        for (quint32 i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
            fatList.push_back(Get32(sector, qsizetype(i) * 4));
        difat = Get32(sector, qsizetype(perDifat) * 4);
    }
    fat_.reserve(size_t(fatSectors) * size_t(sectorSize_ / 4));
    for (quint32 sector : fatList) {
        if (sector >= sectors)
            Invalid("table sector past the end");
        const QByteArray bytes = Sector(sector);
        for (int i = 0; i < sectorSize_ / 4; ++i)
            fat_.push_back(Get32(bytes, qsizetype(i) * 4));
    }

    // ReadChain() follows fat_, so the directory can be read only once the table is complete.
    const QByteArray directory = ReadChain(Get32(file_, 48));
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        TEntry entry;
        // The stored length is capped at the field's 64 bytes, and the loop stops at a zero unit,
        // so the terminator stays out of the name.
        const int nameBytes = std::min<int>(Get16(directory, at + 64), 64);
        for (int i = 0; i + 1 < nameBytes; i += 2) {
            const char16_t c = Get16(directory, at + i);
            if (c == 0)
                break;
            entry.Name += QChar(c);
        }
        entry.Type = quint8(directory[at + 66]);
        entry.Left = Get32(directory, at + 68);
        entry.Right = Get32(directory, at + 72);
        entry.Child = Get32(directory, at + 76);
        entry.Start = Get32(directory, at + 116);
        // Version 3 files leave the high half of the size undefined.
        entry.Size = sectorShift == 9 ? Get32(directory, at + 120)
                                      : quint64(Get32(directory, at + 120)) | (quint64(Get32(directory, at + 124)) << 32);
        entries_.push_back(std::move(entry));
    }
    // RootStreams() and the mini stream code below use entry 0 without checking it again.
    if (entries_.empty() || entries_[0].Type != 5)
        Invalid("no root entry");

    const quint32 miniFatStart = Get32(file_, 60);
    if (miniFatStart != kEndOfChain && Get32(file_, 64) != 0) {
        const QByteArray miniFat = ReadChain(miniFatStart);
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            miniFat_.push_back(Get32(miniFat, at));
        // The root entry's start and size describe the mini stream, which is itself stored in
        // ordinary sectors.
        const TEntry& root = entries_[0];
        if (root.Size > quint64(MaxCompoundStreamBytes))
            Invalid("mini stream too large");
        if (root.Start != kEndOfChain) {
            miniStream_ = ReadChain(root.Start);
            if (quint64(miniStream_.size()) < root.Size)
                Invalid("mini stream shorter than its size");
            miniStream_.truncate(qsizetype(root.Size));
        }
    }
}

// The header takes the first sector's place, so 5,120 bytes in 512-byte sectors give 10 - 1 = 9.
// Trailing bytes short of a sector are not counted.
quint32 TCompoundFileReader::SectorCount() const
{
    return quint32(std::min<qint64>(file_.size() / sectorSize_ - 1, 0x7FFFFFFF));
}

// Sector 0 follows the header, hence the + 1. Callers check the number against SectorCount()
// first.
QByteArray TCompoundFileReader::Sector(quint32 sector) const
{
    return file_.mid((qsizetype(sector) + 1) * sectorSize_, sectorSize_);
}

// Lists a chain's sectors in order, for ordinary and mini sectors alike, depending on the table
// and limit passed. Starting at the end mark gives an empty list; a free or table marker inside a
// chain fails the range check.
std::vector<quint32> TCompoundFileReader::Chain(quint32 start, const std::vector<quint32>& table, quint32 limit) const
{
    std::vector<quint32> chain;
    std::vector<bool> seen(limit, false);
    for (quint32 sector = start; sector != kEndOfChain;) {
        if (sector >= limit || sector >= table.size())
            Invalid("chain leaves the file");
        if (seen[sector])
            Invalid("chain runs into itself");
        seen[sector] = true;
        chain.push_back(sector);
        sector = table[sector];
    }
    return chain;
}

// Returns whole sectors, so callers cut the result to the recorded size themselves.
QByteArray TCompoundFileReader::ReadChain(quint32 start) const
{
    const std::vector<quint32> chain = Chain(start, fat_, SectorCount());
    // Checked before memory is reserved. The extra sector allows for the rounding up of a stream
    // that is just within the limit.
    if (qint64(chain.size()) * sectorSize_ > MaxCompoundStreamBytes + sectorSize_)
        Invalid("stream too large");
    QByteArray bytes;
    bytes.reserve(qsizetype(chain.size()) * sectorSize_);
    for (quint32 sector : chain)
        bytes += Sector(sector);
    return bytes;
}

// The pointers refer into entries_ and hold only while that list is unchanged. Right siblings are
// visited before left ones, so files written above list their streams in the order written.
std::vector<const TCompoundFileReader::TEntry*> TCompoundFileReader::RootStreams() const
{
    // The root's children form one tree of left and right siblings; every
    // node is visited once, so a damaged tree cannot loop.
    std::vector<const TEntry*> found;
    std::vector<bool> seen(entries_.size(), false);
    std::vector<quint32> pending{entries_[0].Child};
    while (!pending.empty()) {
        const quint32 index = pending.back();
        pending.pop_back();
        // kNoStream is past any entry index here, so missing siblings are dropped by the same test
        // as bad ones.
        if (index >= entries_.size() || seen[index])
            continue;
        seen[index] = true;
        const TEntry& entry = entries_[index];
        // Other entry types are not reported, but their siblings are still followed. Their
        // children are not, so nested streams stay out of the list.
        if (entry.Type == 2)
            found.push_back(&entry);
        pending.push_back(entry.Left);
        pending.push_back(entry.Right);
    }
    return found;
}

QStringList TCompoundFileReader::StreamNames() const
{
    QStringList names;
    for (const TEntry* entry : RootStreams())
        names << entry->Name;
    return names;
}

// An unknown name gives nullopt, while a damaged stream throws; the first entry matching without
// regard to case wins.
std::optional<QByteArray> TCompoundFileReader::Stream(const QString& name) const
{
    for (const TEntry* entry : RootStreams()) {
        if (entry->Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry->Size > quint64(MaxCompoundStreamBytes))
            Invalid("stream too large");
        const auto size = qsizetype(entry->Size);
        QByteArray bytes;
        // The cutoff comes from the file's header. Smaller streams are chained through miniFat_ in
        // 64-byte pieces: 100 bytes take two pieces, 128 bytes, cut to 100 below.
        if (entry->Size < miniCutoff_) {
            const std::vector<quint32> chain =
                Chain(entry->Start, miniFat_, quint32(std::min<qsizetype>(miniStream_.size() / 64, 0x7FFFFFFF)));
            for (quint32 sector : chain)
                bytes += miniStream_.mid(qsizetype(sector) * 64, 64);
        } else {
            bytes = ReadChain(entry->Start);
        }
        // A chain may run past the recorded size, and the surplus is cut off, but it may not fall
        // short of it.
        if (bytes.size() < size)
            Invalid("stream shorter than its size");
        bytes.truncate(size);
        return bytes;
    }
    return std::nullopt;
}

} // namespace platform
