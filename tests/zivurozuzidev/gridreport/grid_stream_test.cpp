#include "grid_fixture.h"

#include "expect_raises.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

// The grid stream and ".rxl" files: the bytes of a grid, ranges stored once,
// older streams in pixels, streams read elsewhere than they were written,
// and damaged or hostile streams, which change nothing.
namespace {

using namespace gridtest;
using testsupport::ExpectRaises;

qint32 Int32At(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

quint16 WordAt(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

void PutInt32(QByteArray& bytes, qint64 at, qint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void PutWord(QByteArray& bytes, qint64 at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Where each cell record starts, walking the end positions from the first
// record (the stream starts at 0).
// Where each cell record of a grid starts in bytes; the grid begins at
// base, and its end positions are positions in bytes.
std::vector<qint64> RecordStarts(const QByteArray& bytes, qint64 base = 0)
{
    const qint32 cols = Int32At(bytes, base + 2);
    const qint32 rows = Int32At(bytes, base + 6);
    std::vector<qint64> starts;
    for (qint64 at = base + 10 + 4 * (cols - 1 + rows - 1); at < bytes.size(); at = Int32At(bytes, at))
        starts.push_back(at);
    return starts;
}

void Load(TRMGridEx& grid, const QByteArray& bytes, qint64 at = 0)
{
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes);
    stream.SetPosition(at);
    grid.LoadFromStream(stream);
}

TEST(GridStream, ANewGridIsItsCountsItsSizesAndFortyFiveCentredMemoRecords)
{
    TRMGridEx grid;
    const QByteArray bytes = GridBytes(grid);
    QByteArray header = Hex("0200 0a000000 06000000");
    for (int i = 0; i < 9; ++i)
        header += Hex("25420000");
    for (int i = 0; i < 5; ++i)
        header += Hex("ce180000");
    ASSERT_EQ(bytes.left(header.size()).toHex(' '), header.toHex(' '));
    const std::vector<qint64> starts = RecordStarts(bytes);
    ASSERT_EQ(starts.size(), 45u);
    // Column by column; centred both ways, not merged, the grid's font
    // (宋体, 10 points at 96 per inch, character set 134), a memo.
    const QByteArray look = Hex("01 01 00 0400ffff8b5b534f f3ffffff 0000 00000000 8600 00");
    for (size_t i = 0; i < starts.size(); ++i) {
        const qint64 at = starts[i];
        const int col = int(i) / 5 + 1;
        const int row = int(i) % 5 + 1;
        EXPECT_EQ((QList<int>{WordAt(bytes, at + 4), WordAt(bytes, at + 6), WordAt(bytes, at + 8), WordAt(bytes, at + 10)}),
                  (QList<int>{col, row, col, row}));
        EXPECT_EQ(bytes.mid(at + 12, look.size()).toHex(' '), look.toHex(' ')) << "record " << i;
    }
    EXPECT_EQ(Int32At(bytes, starts.back()), bytes.size());
}

TEST(GridStream, ARangeIsStoredOnceAndEveryCellReadsItBack)
{
    TRMGridEx grid;
    grid.Cells(2, 1)->SetText(QStringLiteral("合并"));
    grid.MergeCell(2, 1, 3, 2);
    const QByteArray bytes = GridBytes(grid);
    const std::vector<qint64> starts = RecordStarts(bytes);
    ASSERT_EQ(starts.size(), 42u);
    // Column 2 holds the range's record at row 1, then rows 3 to 5.
    EXPECT_EQ(WordAt(bytes, starts[5] + 8), 3);
    EXPECT_EQ(WordAt(bytes, starts[5] + 10), 2);
    EXPECT_EQ(bytes.at(starts[5] + 14), 1);

    TRMGridEx copy;
    Load(copy, bytes);
    for (const auto& [col, row] : {std::pair{2, 1}, {3, 1}, {2, 2}, {3, 2}}) {
        EXPECT_EQ(copy.Merges(col, row), (TRMGridRect{2, 1, 3, 2}));
        EXPECT_EQ(copy.Cells(col, row)->Text(), QStringLiteral("合并"));
        EXPECT_TRUE(copy.Cells(col, row)->MutilCell());
    }
    EXPECT_EQ(GridBytes(copy), bytes);
}

TEST(GridStream, AnOlderStreamStoresItsSizesInPixels)
{
    TRMGridEx grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    QByteArray bytes = GridBytes(grid);
    PutWord(bytes, 0, 1);
    PutInt32(bytes, 10, 64);
    PutInt32(bytes, 14, 100);
    PutInt32(bytes, 18, 30);
    TRMGridEx copy;
    Load(copy, bytes);
    EXPECT_EQ(copy.mmColWidths(1), 16933);
    EXPECT_EQ(copy.ColWidths(2), 100);
    EXPECT_EQ(copy.RowHeights(1), 30);
}

TEST(GridStream, AStreamReadsBackWhereverItStands)
{
    TRMGridEx grid;
    grid.SetColCount(4);
    grid.SetRowCount(3);
    Letter(grid);
    grid.MergeCell(1, 1, 2, 2);
    platform::TMemoryStream written;
    written.WriteBuffer(QByteArray(7, 'x'));
    grid.SaveToStream(written);
    const QByteArray gridBytes = written.Bytes().mid(7);
    for (const int offset : {7, 0, 30}) {
        SCOPED_TRACE(offset);
        TRMGridEx copy;
        Load(copy, QByteArray(offset, 'y') + gridBytes, offset);
        EXPECT_EQ(Layout(copy), Layout(grid));
    }
}

// The bytes with extra bytes at the end of record index (before the next
// record), as a newer writer's record would hold them; the end positions
// from there on moved along. The stream starts at at.
QByteArray Lengthened(const QByteArray& bytes, size_t index, const QByteArray& extra, qint64 at = 0)
{
    const std::vector<qint64> starts = RecordStarts(bytes, at);
    QByteArray longer = bytes;
    longer.insert(Int32At(bytes, starts[index]), extra);
    for (size_t i = index; i < starts.size(); ++i) {
        const qint64 start = starts[i] + (i > index ? extra.size() : 0);
        PutInt32(longer, start, Int32At(longer, start) + qint32(extra.size()));
    }
    return longer;
}

// A record may hold more than its object reads (a newer or foreign
// record): the reader goes on at the record's end, the first record as
// well as any later one, wherever in its stream the grid was written.
// Saved again, the grid's bytes are its own again.
TEST(GridStream, ARecordLongerThanItsObjectReadsLoadsAndTheRestFollows)
{
    TRMGridEx source;
    source.SetColCount(4);
    source.SetRowCount(3);
    Letter(source);
    source.MergeCell(2, 1, 3, 1);
    const QByteArray before = GridBytes(source);
    const QByteArray extra("\x05\x00newer", 7);
    // Inside a report file a grid starts further on in its stream.
    platform::TMemoryStream inFile;
    inFile.WriteBuffer(QByteArray(7, 'x'));
    source.SaveToStream(inFile);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 at;
    } cases[] = {
        {"the first record longer", Lengthened(before, 0, extra), 0},
        {"a later record longer", Lengthened(before, 3, extra), 0},
        {"the last record longer", Lengthened(before, 4, extra), 0},
        {"the first and a later record longer", Lengthened(Lengthened(before, 0, extra), 2, extra), 0},
        {"the first record longer, the grid written from position 7", Lengthened(inFile.Bytes(), 0, extra, 7), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), before.size());
        platform::TMemoryStream stream;
        stream.WriteBuffer(c.bytes + "after");
        stream.SetPosition(c.at);
        TRMGridEx copy;
        ASSERT_NO_THROW(copy.LoadFromStream(stream));
        EXPECT_EQ(Layout(copy), Layout(source));
        EXPECT_EQ(stream.Position(), c.bytes.size()) << "what follows the grid is read next";
        EXPECT_EQ(GridBytes(copy), before);
    }
}

struct HostileCase {
    const char* name;
    std::function<void(QByteArray&)> damage;
};

TEST(GridStream, AStreamThatCannotBeTrustedChangesNothing)
{
    // Three by two client cells: records (1,1), (1,2), (2,1), (2,2),
    // (3,1), (3,2).
    TRMGridEx source;
    source.SetColCount(4);
    source.SetRowCount(3);
    Letter(source);
    const QByteArray valid = GridBytes(source);
    const std::vector<qint64> at = RecordStarts(valid);
    ASSERT_EQ(at.size(), 6u);
    const HostileCase cases[] = {
        {"a range leaving the grid", [&](QByteArray& b) { PutWord(b, at[0] + 8, 4); }},
        {"a range not starting at its cell", [&](QByteArray& b) { PutWord(b, at[1] + 4, 2); }},
        {"a range ending before it starts", [&](QByteArray& b) { PutWord(b, at[1] + 10, 1); }},
        {"a range over a cell another range holds",
         [&](QByteArray& b) {
             PutWord(b, at[1] + 8, 2);
             PutWord(b, at[2] + 10, 2);
         }},
        {"an end position inside its record", [&](QByteArray& b) { PutInt32(b, at[3], qint32(at[3]) + 4); }},
        {"an end position past the stream", [&](QByteArray& b) { PutInt32(b, at[5], qint32(b.size()) + 1); }},
        {"a record cut short", [&](QByteArray& b) { b.truncate(at[5] + 20); }},
        {"an alignment outside its kind", [&](QByteArray& b) { b[at[4] + 12] = char(7); }},
        {"a band in a cell", [&](QByteArray& b) { b[at[4] + 35] = char(60); }},
        {"sizes past the stream's end", [](QByteArray& b) { b = Hex("0200 03000000 03000000 25420000"); }},
        {"the first record's end inside the next record",
         [&](QByteArray& b) { PutInt32(b, at[0], Int32At(b, at[0]) + 3); }},
        {"no columns", [](QByteArray& b) { PutInt32(b, 2, 0); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = valid;
        c.damage(bytes);
        TRMGridEx grid;
        Letter(grid);
        const QByteArray before = GridBytes(grid);
        ExpectRaises<ERMInvalidFileFormat>([&] { Load(grid, bytes); }, "文件格式无效");
        EXPECT_EQ(GridBytes(grid), before);
    }
}

// A grid past the cells or lines one grid may have is refused before any
// cell is made, with a message that names the limit; the grid is as it was.
TEST(GridStream, AGridPastItsLimitIsRefusedNamingTheLimit)
{
    const QString limit = QStringLiteral("表格最多 100000 个单元格，行数和列数各最多 65536。");
    EXPECT_EQ(RMGridLimitText(), limit);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"ten thousand by ten thousand cells in one record",
         Hex("0200 11270000 11270000") + QByteArray(4 * 2 * 10000, '\0')},
        {"65,537 columns by 1 row", Hex("0200 01000100 01000000") + QByteArray(4 * 65536, '\0')},
        {"10,001 columns by 10 rows, 100,010 cells", Hex("0200 11270000 0a000000") + QByteArray(4 * (10000 + 9), '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRMGridEx grid;
        Letter(grid);
        const QByteArray before = GridBytes(grid);
        ExpectRaises<ERMInvalidFileFormat>([&] { Load(grid, c.bytes); }, limit);
        EXPECT_EQ(GridBytes(grid), before);
    }
}

TEST(GridStream, GridFilesTakeTheirExtension)
{
    QTemporaryDir dir;
    TRMGridEx grid;
    Letter(grid);
    grid.MergeCell(3, 3, 4, 5);
    grid.SaveToFile(dir.filePath(QStringLiteral("sheet")));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sheet.rxl"))));
    TRMGridEx copy;
    copy.LoadFromFile(dir.filePath(QStringLiteral("sheet")));
    EXPECT_EQ(Layout(copy), Layout(grid));
    ExpectRaises<platform::EFOpenError>([&] { copy.LoadFromFile(dir.filePath(QStringLiteral("none"))); },
                                        QStringLiteral("无法打开文件“%1”").arg(dir.filePath("none.rxl")));
}

} // namespace
