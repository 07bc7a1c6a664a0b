// The grid stream (".rxl" files and grid pages), the block stream of the
// cell clipboard and of the block operations, and their cell record.
//
// Readers read everything first into cells of their own and check it as
// they go: counts the grid can hold, sizes inside the stream, each range
// inside the area read, starting at the cell being read and over cells not
// read before, each end position after what its object read and inside the
// stream. Only a stream read whole changes the grid.
#include "zivurozuzidev/gridreport/model/grid.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"

#include <QFileInfo>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Written at the head of a grid stream. ReadSize takes anything below 2 as pixel sizes, and higher
// numbers are read just like 2. Block streams carry no version.
constexpr quint16 GridStreamVersion = 2;
// The object type whose record also holds a class name, since the number alone does not tell which
// class to create.
constexpr quint8 AddInType = 100;

// Shared exit for malformed data. ReadOrRefuse passes this exception on unchanged.
[[noreturn]] void Refuse()
{
    throw ERMInvalidFileFormat();
}

int Clamp(int value, int low, int high)
{
    // The lower bound is applied last and wins if the bounds cross. With bounds 1 and 4, 9 gives 4
    // and 0 gives 1.
    return std::max(low, std::min(value, high));
}

// A size read from the stream in thousandths; older streams stored pixels.
qint32 ReadSize(platform::TStream& stream, quint16 version)
{
    const qint32 value = RMReadInt32(stream);
    return version >= 2 ? value : RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, value);
}

} // namespace

// --- writing -------------------------------------------------------------------

void TRMGridEx::SaveCellToStream(platform::TStream& stream, TRMCellInfo& cell)
{
    // Opens the record with a place for its end position, filled in by RMEndEndOffset once the
    // object has written itself. The reader uses that position to step over whatever an object
    // leaves unread. The fields that follow have no tags, so their order and widths must match
    // ReadRecords exactly.
    const qint64 end = RMBeginEndOffset(stream);
    RMWriteWord(stream, quint16(cell.StartCol()));
    RMWriteWord(stream, quint16(cell.StartRow()));
    RMWriteWord(stream, quint16(cell.EndCol()));
    RMWriteWord(stream, quint16(cell.EndRow()));
    RMWriteByte(stream, quint8(cell.VAlign()));
    RMWriteByte(stream, quint8(cell.HAlign()));
    RMWriteByte(stream, cell.MutilCell() ? 1 : 0);
    RMWriteFont(stream, *cell.Font());
    TRMView* view = cell.View();
    RMWriteByte(stream, view->Typ);
    // ReadRecords makes the same test on the type byte; a name written for another type would
    // shift everything after it.
    if (view->Typ == AddInType)
        RMWriteString(stream, view->ClassName());
    // The object is written in designing mode whatever mode it is in, the mode ReadRecords sets
    // before loading. The guard puts the old mode back even if writing throws.
    const TRMStreamMode mode = view->StreamMode;
    view->StreamMode = TRMStreamMode::rmsmDesigning;
    const platform::TScopeExit restore([view, mode] { view->StreamMode = mode; });
    view->SaveToStream(stream);
    RMEndEndOffset(stream, end);
}

void TRMGridEx::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, GridStreamVersion);
    // The counts include the title strips at index 0, but the sizes below start at 1: a grid with
    // 4 columns writes the count 4 and then 3 widths.
    RMWriteInt32(stream, colCount_);
    RMWriteInt32(stream, rowCount_);
    for (int col = 1; col < colCount_; ++col)
        RMWriteInt32(stream, mmColWidths(col));
    for (int row = 1; row < rowCount_; ++row)
        RMWriteInt32(stream, mmRowHeights(row));
    // Column by column, top to bottom. ReadRecords walks in the same order and refuses a record
    // that starts anywhere but at the next free cell.
    for (int col = 1; col < colCount_; ++col)
        for (int row = 1; row < rowCount_; ++row) {
            TRMCellInfo* cell = Cells(col, row);
            // The places of a merged range share one start, so only its top-left cell writes a
            // record.
            if (cell->StartCol() == col && cell->StartRow() == row)
                SaveCellToStream(stream, *cell);
        }
}

void TRMGridEx::SaveBlockToStream(const TRMGridRect& rect, platform::TStream& stream)
{
    if (colCount_ < 2 || rowCount_ < 2) {
        // A grid of header strips only has no block to give.
        RMWriteInt32(stream, 1);
        RMWriteInt32(stream, 1);
        // Extents are last minus first, so -1 stands for an empty block, and ReadBlock stops after
        // these four numbers.
        RMWriteInt32(stream, -1);
        RMWriteInt32(stream, -1);
        return;
    }
    // In a grid of 5 columns, a block from 0 to 9 becomes 1 to 4, so the title strips are not
    // written.
    const int left = Clamp(rect.Left, 1, colCount_ - 1);
    const int top = Clamp(rect.Top, 1, rowCount_ - 1);
    const int right = Clamp(rect.Right, 1, colCount_ - 1);
    const int bottom = Clamp(rect.Bottom, 1, rowCount_ - 1);
    RMWriteInt32(stream, left);
    RMWriteInt32(stream, top);
    // One less than the number of columns: columns 2 to 4 write 2, followed by three widths.
    RMWriteInt32(stream, right - left);
    RMWriteInt32(stream, bottom - top);
    for (int col = left; col <= right; ++col)
        RMWriteInt32(stream, mmColWidths(col));
    for (int row = top; row <= bottom; ++row)
        RMWriteInt32(stream, mmRowHeights(row));
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row) {
            TRMCellInfo* cell = Cells(col, row);
            // A merged range has to lie wholly inside the block. One starting outside writes no
            // record here, and one ending outside is refused on reading.
            if (cell->StartCol() == col && cell->StartRow() == row)
                SaveCellToStream(stream, *cell);
        }
}

void TRMGridEx::SaveToFile(const QString& fileName)
{
    QString name = fileName;
    // "plan" becomes "plan.rxl", while "plan.txt" keeps its name.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".rxl");
    platform::TFileStream file(name, platform::fmCreate);
    SaveToStream(file);
}

// --- reading -------------------------------------------------------------------

void TRMGridEx::ReadRecords(platform::TStream& stream, TParsedBlock& block)
{
    // The area is in the coordinates of the receiving grid. Records collect in the block and the
    // grid's own cells stay untouched, so a failure at any record costs only the block.
    const TRMGridRect& area = block.area;
    if (area.Right < area.Left || area.Bottom < area.Top)
        return;
    const int width = area.Right - area.Left + 1;
    const int height = area.Bottom - area.Top + 1;
    // One flag per cell of the area, stored column after column, set once a record's range takes
    // the cell.
    std::vector<bool> covered(size_t(width) * size_t(height));
    const auto at = [&](int col, int row) { return covered[size_t(col - area.Left) * size_t(height) + size_t(row - area.Top)]; };
    // The end positions are where the writer's stream stood; shift is how
    // far the reader's stream stands from it, settled at the first record.
    std::optional<qint64> shift;
    // The cell whose record follows, in the writer's order.
    const auto next = [&](int col, int row) -> std::optional<std::pair<int, int>> {
        // Only the starting column begins at the given row; later columns begin at the top of the
        // area. No result means the record just read was the last.
        for (int c = col; c <= area.Right; ++c)
            for (int r = c == col ? row : area.Top; r <= area.Bottom; ++r)
                if (!at(c, r))
                    return std::pair{c, r};
        return std::nullopt;
    };
    // Whether the first record's end, moved by the shift, lies at or after
    // what its object read and holds the next cell's record.
    const auto fits = [&](qint64 end, qint64 read, qint64 candidate, std::optional<std::pair<int, int>> cell) {
        const qint64 target = end + candidate;
        if (target < read || target > stream.Size())
            return false;
        if (!cell)
            return true;
        // Eight bytes are the next record's end position (4) and its start column and row (2
        // each), which are read below.
        if (stream.Size() - target < 8)
            return false;
        // The trial moves the stream and does not move it back; the caller sets the position
        // itself once a shift is settled.
        stream.SetPosition(target);
        const qint64 nextEnd = RMReadInt32(stream) + candidate;
        const int startCol = RMReadWord(stream) + block.colOffset;
        const int startRow = RMReadWord(stream) + block.rowOffset;
        return startCol == cell->first && startRow == cell->second && nextEnd > stream.Position() &&
               nextEnd <= stream.Size();
    };
    for (int col = area.Left; col <= area.Right; ++col)
        for (int row = area.Top; row <= area.Bottom; ++row) {
            // Inside a range read earlier, so the writer gave this cell no record.
            if (at(col, row))
                continue;
            auto cell = std::make_unique<TRMCellInfo>();
            InitCell(*cell, col, row);
            cell->AttachReport(parentReport_);
            const qint64 end = RMReadInt32(stream);
            // Stored positions are those of the source grid. A block saved from column 3 and
            // placed at column 5 has an offset of 2, so a stored 3 becomes 5.
            const int startCol = RMReadWord(stream) + block.colOffset;
            const int startRow = RMReadWord(stream) + block.rowOffset;
            const int endCol = RMReadWord(stream) + block.colOffset;
            const int endRow = RMReadWord(stream) + block.rowOffset;
            if (startCol != col || startRow != row || endCol < col || endRow < row || endCol > area.Right ||
                endRow > area.Bottom)
                Refuse();
            // Overlaps are refused while marking, so when the walk ends each cell of the area
            // belongs to exactly one record. PlaceRecords relies on that.
            for (int c = col; c <= endCol; ++c)
                for (int r = row; r <= endRow; ++r) {
                    if (at(c, r))
                        Refuse();
                    covered[size_t(c - area.Left) * size_t(height) + size_t(r - area.Top)] = true;
                }
            const quint8 vertAlign = RMReadByte(stream);
            const quint8 horizAlign = RMReadByte(stream);
            // Checked while still plain bytes, before the casts turn them into enum values.
            if (vertAlign > quint8(TRMVAlign::rmvBottom) || horizAlign > quint8(TRMHAlign::rmhEuqal))
                Refuse();
            cell->SetVAlign(TRMVAlign(vertAlign));
            cell->SetHAlign(TRMHAlign(horizAlign));
            cell->SetMutilCell(RMReadByte(stream) != 0);
            platform::TFont font(96);
            RMReadFont(stream, font);
            const quint8 type = RMReadByte(stream);
            const QString className = type == AddInType ? RMReadString(stream) : QString();
            // The record's font is the cell's own, for objects without one;
            // a memo reads its own with its record.
            cell->SetFont(&font);
            try {
                // ReadOrRefuse lets ERMInvalidGridOperation through for blocks that do not fit.
                // Raised here it means a bad object type in the stream, so it is turned into a
                // format error on the spot.
                cell->ReCreateView(type, className);
            } catch (const ERMInvalidGridOperation&) {
                Refuse();
            }
            cell->SetRange(startCol, startRow, endCol, endRow);
            TRMView* view = cell->View();
            view->StreamMode = TRMStreamMode::rmsmDesigning;
            view->LoadFromStream(stream);
            const qint64 read = stream.Position();
            if (!shift) {
                // Read where it was written, the positions hold as they
                // are, whatever the first object left unread (a newer or
                // foreign record); a stream copied elsewhere is placed by
                // its first object having read its record whole.
                const std::optional<std::pair<int, int>> following = next(col, row);
                // Suppose the stored end is 150 and the object stopped at 250 because the stream
                // was copied 100 bytes further on. Shift 0 gives 150, before what was read, and
                // fails; shift 100 gives 250 and holds if the next cell's record starts there.
                for (const qint64 candidate : {qint64(0), read - end})
                    if (fits(end, read, candidate, following)) {
                        shift = candidate;
                        break;
                    }
                if (!shift)
                    Refuse();
            }
            // Later records use the shift settled by the first and get only this bounds check;
            // their start cells are checked when they are read.
            const qint64 target = end + *shift;
            if (target < read || target > stream.Size())
                Refuse();
            // Skips what the object left unread, and after the first record also undoes the moves
            // made by the trial.
            stream.SetPosition(target);
            block.records.push_back(std::move(cell));
        }
}

// The grid must already have its final size, since records go straight into existing places.
void TRMGridEx::PlaceRecords(TParsedBlock& block)
{
    for (std::unique_ptr<TRMCellInfo>& record : block.records) {
        // Refers to the cell, not to the pointer holding it, so it stays valid after the move into
        // the grid below.
        TRMCellInfo& first = *record;
        const int col = first.StartCol();
        const int row = first.StartRow();
        cells_->Items(row)->List()[size_t(col)] = std::move(record);
        // The other places of a merged range become copies of the top-left cell: a range of 2 by 2
        // makes three copies.
        for (int c = col; c <= first.EndCol(); ++c)
            for (int r = row; r <= first.EndRow(); ++r)
                if (c != col || r != row)
                    Cells(c, r)->Assign(&first);
    }
    block.records.clear();
}

namespace {

// Every failure while reading is the stream's fault, except an add-in
// class no module registered (the report names it as a missing component)
// and a block placed where the grid cannot grow.
template <class Read>
void ReadOrRefuse(Read&& read)
{
    // The first matching handler wins, so the three types passed on must stand before
    // std::exception.
    try {
        read();
    } catch (const ERMInvalidFileFormat&) {
        throw;
    } catch (const platform::EClassNotFound&) {
        throw;
    } catch (const ERMInvalidGridOperation&) {
        throw;
    } catch (const std::exception&) {
        Refuse();
    }
}

} // namespace

void TRMGridEx::LoadFromStream(platform::TStream& stream)
{
    int cols = 0;
    int rows = 0;
    std::vector<qint32> widths;
    std::vector<qint32> heights;
    TParsedBlock block;
    // Everything up to the end of this call works on locals, so an exception leaves the grid as it
    // was.
    ReadOrRefuse([&] {
        const quint16 version = RMReadWord(stream);
        cols = RMReadInt32(stream);
        rows = RMReadInt32(stream);
        // The title strips count, so 1 by 1 is the smallest grid. Its area runs from 1 to 0 and
        // ReadRecords returns at once.
        if (cols < 1 || rows < 1)
            Refuse();
        // The product is taken in 64 bits, as two large counts could overflow an int and slip
        // under the limit.
        if (cols > platform::MaxGridLines || rows > platform::MaxGridLines || qint64(cols) * rows > platform::MaxGridCells)
            throw ERMInvalidFileFormat(RMGridLimitText());
        // Each size takes 4 bytes: 5 columns and 3 rows need 4 * (4 + 2) = 24. Testing first keeps
        // a false count from filling the lists.
        if (stream.Remaining() < 4 * (qint64(cols - 1) + qint64(rows - 1)))
            Refuse();
        for (int col = 1; col < cols; ++col)
            widths.push_back(ReadSize(stream, version));
        for (int row = 1; row < rows; ++row)
            heights.push_back(ReadSize(stream, version));
        block.area = {1, 1, cols - 1, rows - 1};
        ReadRecords(stream, block);
    });

    // The width of the left title strip is not in the stream, so it is carried over the reset.
    const qint32 headerWidth = mmColWidths(0);
    ResetToEmpty();
    inLoadSaveMode_ = true;
    const platform::TScopeExit loaded([this] { inLoadSaveMode_ = false; });
    SetmmColWidths(0, headerWidth);
    // The counts come before the sizes and the cells, which need their columns and rows to exist.
    SetColCount(cols);
    SetRowCount(rows);
    // Entry 0 of the list belongs to column 1, as column 0 has no stored width.
    for (int col = 1; col < cols; ++col)
        SetmmColWidths(col, widths[size_t(col - 1)]);
    for (int row = 1; row < rows; ++row)
        SetmmRowHeights(row, heights[size_t(row - 1)]);
    PlaceRecords(block);
    InvalidateGrid();
}

void TRMGridEx::LoadFromFile(const QString& fileName)
{
    QString name = fileName;
    // The ending is added only if no file has the bare name, so an existing file without an ending
    // can still be opened.
    if (!QFileInfo::exists(name) && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".rxl");
    platform::TFileStream file(name, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(file);
}

void TRMGridEx::ReadBlock(platform::TStream& stream, platform::TPoint destination, TParsedBlock& block)
{
    ReadOrRefuse([&] {
        const qint32 left = RMReadInt32(stream);
        const qint32 top = RMReadInt32(stream);
        const qint32 w = RMReadInt32(stream);
        const qint32 h = RMReadInt32(stream);
        if (w < 0 || h < 0) {
            // An area ending one before its start: the loops of ReadRecords and ApplyBlock then do
            // nothing, and the empty size lists are not touched.
            block.area = {destination.X, destination.Y, destination.X - 1, destination.Y - 1};
            return;
        }
        // Widened before adding 1, since the largest 32-bit extent would overflow.
        if (left < 0 || top < 0 || (qint64(w) + 1) * (qint64(h) + 1) > platform::MaxGridCells)
            Refuse();
        // Destination plus extent is the last index used, so it must stay below the limit. The
        // stream itself may be good here, hence a grid error and not a format error.
        if (qint64(destination.X) + w >= platform::MaxGridLines || qint64(destination.Y) + h >= platform::MaxGridLines)
            throw ERMInvalidGridOperation(RMGridTooLargeText());
        // Extents 2 and 1 mean 3 widths and 2 heights, so 20 bytes must remain.
        if (stream.Remaining() < 4 * (qint64(w) + 1 + qint64(h) + 1))
            Refuse();
        // Sizes in a block are thousandths as they stand, with no conversion from pixels.
        for (int i = 0; i <= w; ++i)
            block.widths.push_back(RMReadInt32(stream));
        for (int i = 0; i <= h; ++i)
            block.heights.push_back(RMReadInt32(stream));
        block.area = {destination.X, destination.Y, destination.X + w, destination.Y + h};
        block.colOffset = destination.X - left;
        block.rowOffset = destination.Y - top;
        ReadRecords(stream, block);
    });
}

void TRMGridEx::ApplyBlock(TParsedBlock& block)
{
    // The area must already lie inside the grid; nothing is checked or grown here.
    const TRMGridRect& area = block.area;
    for (int col = area.Left; col <= area.Right; ++col)
        SetmmColWidths(col, block.widths[size_t(col - area.Left)]);
    for (int row = area.Top; row <= area.Bottom; ++row)
        SetmmRowHeights(row, block.heights[size_t(row - area.Top)]);
    for (int row = area.Top; row <= area.Bottom; ++row)
        for (int col = area.Left; col <= area.Right; ++col)
            InitCell(*Cells(col, row), col, row);
    // The records cover the whole area, so every cell initialised above now gets its content from
    // the block.
    PlaceRecords(block);
}

void TRMGridEx::LoadBlockFromStream(const TRMGridRect& rect, platform::TStream& stream)
{
    if (colCount_ < 2 || rowCount_ < 2)
        return;
    TParsedBlock block;
    // Only the left and top of the rectangle count; the extent comes from the stream.
    ReadBlock(stream, {Clamp(rect.Left, 1, colCount_ - 1), Clamp(rect.Top, 1, rowCount_ - 1)}, block);
    // The grid is not grown to fit: a block of extent 2 placed at column 4 ends at 6 and needs at
    // least 7 columns. The test stands before ApplyBlock, so a block that does not fit changes
    // nothing.
    if (block.area.Right >= colCount_ || block.area.Bottom >= rowCount_)
        throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
    ApplyBlock(block);
}

} // namespace zivurozuzidev
