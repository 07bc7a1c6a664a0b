/*
 * Gathers value sets into a sparse-keyed matrix of rows and columns and lets callers read the
 * cells back by position or by key. The level counts drive everything else: they decide how many
 * values of each array are used, how deep the row and column keys are and how many cells each
 * crossing accumulates. NewMatrix must run before values are added or cells are read, since the
 * row and column collections exist only from then until FreeMatrix. AddValue then turns its arrays
 * into keys, finds or makes the column and row, and adds each value with the function of its cell
 * level.
 */
#include "zivurozuzidev/objects/cross/cross_view.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/typeinfo.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

// The upper bound is inclusive, because the per-level arrays have one slot more than the highest
// level: with a maximum of 10, indexes 0 to 10 pass and 11 raises.
void CheckLevelIndex(int index)
{
    if (index < 0 || index > RMCrossMaxLevel)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Arrays must hold at least their level's count of values.
void CheckCount(const TRMArrayVariant& values, int levels)
{
    // With a level count of 0 even an empty array passes; Key supplies the Null in that case.
    if (int(values.size()) < levels)
        throw platform::EListError(QStringLiteral("交叉表的行、列或单元格值少于其级数"));
}

// The key of a dimension: Null alone without levels, else the first values.
const TRMArrayVariant& Key(const TRMArrayVariant& values, int levels, TRMArrayVariant& room)
{
    // The result refers either to values or to room, so both must outlive its use; that is why
    // AddValue declares the rooms beside the keys.
    if (levels == 0) {
        room.assign(1, platform::Variant::Null());
        return room;
    }
    if (int(values.size()) == levels)
        return values;
    // With 2 levels, {A, B, C} becomes {A, B}. CheckCount must have run first, or a shorter array
    // would be read past its end.
    room.assign(values.begin(), values.begin() + levels);
    return room;
}

} // namespace

const platform::TClassInfo& TRMCustomCrossView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomCrossView>;
    using V = TRMCustomCrossView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomCrossView"), TRMReportView::StaticClassInfo(),
        {
            P::Integer("RowLevel", &V::RowLevel, &V::SetRowLevel),
            P::Integer("ColumnLevel", &V::ColumnLevel, &V::SetColumnLevel),
            P::Integer("CellLevel", &V::CellLevel, &V::SetCellLevel),
            P::Object("RowFields", &V::RowFields, &V::SetRowFields),
            P::Object("ColumnFields", &V::ColumnFields, &V::SetColumnFields),
            P::Object("CellFields", &V::CellFields, &V::SetCellFields),
        });
    return info;
}

TRMCustomCrossView::TRMCustomCrossView()
    : rowFields_(std::make_unique<platform::TStringList>())
    , columnFields_(std::make_unique<platform::TStringList>())
    , cellFields_(std::make_unique<platform::TStringList>())
{
    Typ = 100;
    for (int i = 0; i < RMCrossMaxLevel; ++i) {
        rowSortOrder_[size_t(i)] = columnSortOrder_[size_t(i)] = TRMCrossSortOrder::rmcsGrouping;
        cellFunctions_[size_t(i)] = TRMCrossCellFunction::rmcfSum;
    }
}

TRMCustomCrossView::~TRMCustomCrossView() = default;

// The level is a reference to the caller's member. Clamping comes before the comparison, so
// writing 15 while the level is 10 changes nothing and keeps edited field names. A real change
// replaces a script-fed view's names, so code restoring both must set the level before the field
// list.
void TRMCustomCrossView::SetLevel(int& level, int value, platform::TStringList& fields, const char* prefix)
{
    // Below 0 is kept out too: the template counts are made from the levels.
    value = std::clamp(value, 0, RMCrossMaxLevel);
    if (value == level)
        return;
    // Stored before AdjustMemoViews, whose override brings the templates to the counts of the
    // levels.
    level = value;
    if (NamesFieldsByLevel()) {
        fields.Clear();
        for (int i = 1; i <= value; ++i)
            fields.Add(QString::fromLatin1(prefix) + QString::number(i));
    }
    AdjustMemoViews();
}

void TRMCustomCrossView::SetRowLevel(int value)
{
    SetLevel(rowLevel_, value, *rowFields_, "Row");
}

void TRMCustomCrossView::SetColumnLevel(int value)
{
    SetLevel(columnLevel_, value, *columnFields_, "Column");
}

void TRMCustomCrossView::SetCellLevel(int value)
{
    SetLevel(cellLevel_, value, *cellFields_, "Cell");
}

TRMCrossCellFunction TRMCustomCrossView::GetCellFunctions(int index) const
{
    CheckLevelIndex(index);
    return cellFunctions_[size_t(index)];
}

// AddValue reads the function for each value, so a change applies only to values added afterwards;
// what a cell has already gathered is not recalculated.
void TRMCustomCrossView::SetCellFunctions(int index, TRMCrossCellFunction value)
{
    CheckLevelIndex(index);
    cellFunctions_[size_t(index)] = value;
}

TRMCrossSortOrder TRMCustomCrossView::GetRowSort(int index) const
{
    CheckLevelIndex(index);
    return rowSortOrder_[size_t(index)];
}

void TRMCustomCrossView::SetRowSort(int index, TRMCrossSortOrder value)
{
    CheckLevelIndex(index);
    rowSortOrder_[size_t(index)] = value;
}

TRMCrossSortOrder TRMCustomCrossView::GetColumnSort(int index) const
{
    CheckLevelIndex(index);
    return columnSortOrder_[size_t(index)];
}

void TRMCustomCrossView::SetColumnSort(int index, TRMCrossSortOrder value)
{
    CheckLevelIndex(index);
    columnSortOrder_[size_t(index)] = value;
}

bool TRMCustomCrossView::GetRowTotal(int index) const
{
    CheckLevelIndex(index);
    return rowTotal_[size_t(index)];
}

void TRMCustomCrossView::SetRowTotal(int index, bool value)
{
    CheckLevelIndex(index);
    rowTotal_[size_t(index)] = value;
}

bool TRMCustomCrossView::GetColumnTotal(int index) const
{
    CheckLevelIndex(index);
    return columnTotal_[size_t(index)];
}

void TRMCustomCrossView::SetColumnTotal(int index, bool value)
{
    CheckLevelIndex(index);
    columnTotal_[size_t(index)] = value;
}

void TRMCustomCrossView::NewMatrix()
{
    FreeMatrix();
    noRows_ = rowLevel_ == 0;
    noColumns_ = columnLevel_ == 0;
    // A dimension without levels still gets a depth of 1, matching the single Null key AddValue
    // uses for it; noRows_ and noColumns_ remember that this level is not a real one.
    rows_ = std::make_unique<TRMCrossRows>(std::max(rowLevel_, 1), rowSortOrder_, cellLevel_);
    columns_ = std::make_unique<TRMCrossColumns>(std::max(columnLevel_, 1), columnSortOrder_);
}

void TRMCustomCrossView::FreeMatrix()
{
    rows_.reset();
    columns_.reset();
}

void TRMCustomCrossView::CheckCells() const
{
    // Widened to 64 bits before multiplying: 100,000 rows by 100,000 columns is 10,000,000,000,
    // beyond a 32-bit int. A product equal to the limit is still accepted.
    const qint64 rows = rows_->Count();
    const qint64 columns = columns_->Count();
    if (rows * columns > platform::MaxCrossCells)
        throw platform::Exception(QStringLiteral("交叉表 %1 有 %2 行 %3 列，超过交叉表最多 %4 个单元格")
                                      .arg(Name())
                                      .arg(rows)
                                      .arg(columns)
                                      .arg(platform::MaxCrossCells));
}

// Cells are looked up by the column's creation number, not its sorted position, so a column sorted
// in ahead of others does not disturb cells already stored.
TRMCrossCellCollection& TRMCustomCrossView::CellsOf(TRMCrossRow& row, const TRMCrossColumn& column)
{
    return *row.GetCellCollection(column.ColumnNo);
}

void TRMCustomCrossView::AddValue(const TRMArrayVariant& rows, const TRMArrayVariant& columns,
                                  const TRMArrayVariant& cells)
{
    if (!rows_ || !columns_)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(0));
    // All three arrays are checked before any lookup, so a short one is refused without leaving a
    // new row or column behind.
    CheckCount(columns, columnLevel_);
    CheckCount(rows, rowLevel_);
    CheckCount(cells, cellLevel_);
    TRMArrayVariant columnRoom, rowRoom;
    const TRMArrayVariant& columnKey = Key(columns, columnLevel_, columnRoom);
    const TRMArrayVariant& rowKey = Key(rows, rowLevel_, rowRoom);
    // The column first: a new column takes the next creation number.
    TRMCrossColumn& column = columns_->GetByValue(columnKey);
    TRMCrossRow& row = rows_->GetByValue(rowKey);
    CheckCells();
    TRMCrossCellCollection& collection = CellsOf(row, column);
    for (int i = 0; i < cellLevel_; ++i)
        RMCrossAccumulate(collection.Items(i), cellFunctions_[size_t(i)], cells[size_t(i)]);
}

TRMCrossCell& TRMCustomCrossView::GetCell(int row, int column, int cell)
{
    if (!rows_ || !columns_)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    // The positions follow the sorted order; CellsOf then translates the column found into its
    // creation number.
    TRMCrossRow& r = rows_->Row(row);
    return CellsOf(r, columns_->Column(column)).Items(cell);
}

platform::Variant TRMCustomCrossView::GetValue(int row, int column, int cell)
{
    return GetCell(row, column, cell).Value;
}

TRMCrossCellCollection& TRMCustomCrossView::GetCellByValue(const TRMArrayVariant& rows,
                                                          const TRMArrayVariant& columns)
{
    if (!rows_ || !columns_)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(0));
    // The keys go to the lookups as given, without AddValue's shortening or Null substitution, so
    // a caller passes one value per level, or a single Null for a dimension without levels.
    TRMCrossColumn& column = columns_->GetByValue(columns);
    TRMCrossRow& row = rows_->GetByValue(rows);
    CheckCells();
    return CellsOf(row, column);
}

} // namespace zivurozuzidev
