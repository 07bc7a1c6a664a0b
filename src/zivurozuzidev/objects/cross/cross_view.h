#pragma once

#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/objects/cross/cross_matrix.h"

#include <memory>

// The cross-tab's common part: the levels of rows, columns and cells (0..10
// each), their field lists, the sort order of each row and column level,
// the function of each cell level, the subtotal flags, and the matrix the
// values are gathered into (cross_matrix.h).
//
// AddValue takes one value set: the column is looked up (made when new)
// before the row; an empty dimension has one key, Null. Arrays shorter than
// their level count are refused; values past it are ignored.
namespace zivurozuzidev {

class TRMCustomCrossView : public TRMReportView {
public:
    KELVORA_CLASS(TRMCustomCrossView)
    TRMCustomCrossView();
    ~TRMCustomCrossView() override;

    // Writing keeps 0..10 and, when the count changes, names the fields of a
    // script-fed cross-tab "Row1", "Row2" … (Column…, Cell…) and adjusts the
    // template memos.
    int RowLevel() const { return rowLevel_; }
    void SetRowLevel(int value);
    int ColumnLevel() const { return columnLevel_; }
    void SetColumnLevel(int value);
    int CellLevel() const { return cellLevel_; }
    void SetCellLevel(int value);
    platform::TStringList* RowFields() const { return rowFields_.get(); }
    void SetRowFields(platform::TStringList* value) { rowFields_->Assign(value); }
    platform::TStringList* ColumnFields() const { return columnFields_.get(); }
    void SetColumnFields(platform::TStringList* value) { columnFields_->Assign(value); }
    platform::TStringList* CellFields() const { return cellFields_.get(); }
    void SetCellFields(platform::TStringList* value) { cellFields_->Assign(value); }

    // One entry of the per-level arrays; EListError outside 0..10.
    TRMCrossCellFunction GetCellFunctions(int index) const;
    void SetCellFunctions(int index, TRMCrossCellFunction value);
    TRMCrossSortOrder GetRowSort(int index) const;
    void SetRowSort(int index, TRMCrossSortOrder value);
    TRMCrossSortOrder GetColumnSort(int index) const;
    void SetColumnSort(int index, TRMCrossSortOrder value);
    bool GetRowTotal(int index) const;
    void SetRowTotal(int index, bool value);
    bool GetColumnTotal(int index) const;
    void SetColumnTotal(int index, bool value);

    // The matrix: none before it is begun and after it is cleared.
    TRMCrossRows* Rows() const { return rows_.get(); }
    TRMCrossColumns* Columns() const { return columns_.get(); }
    int RowCount() const { return rows_ ? rows_->Count() : 0; }
    int ColumnCount() const { return columns_ ? columns_->Count() : 0; }

    // Raises EListError when an array holds fewer values than its level
    // count, or when no matrix was begun.
    void AddValue(const TRMArrayVariant& rows, const TRMArrayVariant& columns, const TRMArrayVariant& cells);
    // By positions in the row and column order; EListError outside.
    platform::Variant GetValue(int row, int column, int cell);
    TRMCrossCell& GetCell(int row, int column, int cell);
    // The cells of the row and column of these keys, both made when new.
    TRMCrossCellCollection& GetCellByValue(const TRMArrayVariant& rows, const TRMArrayVariant& columns);

    // Done by the cross-tab with template memos and headers.
    virtual void AdjustMemoViews() {}
    virtual void BeginMatrix() {}
    virtual void EndMatrix() {}
    virtual void ClearMatrix() {}

protected:
    // Whether a level change renames the fields (not for a dataset-fed one).
    virtual bool NamesFieldsByLevel() const { return true; }
    // A new empty matrix of the current levels and orders.
    void NewMatrix();
    void FreeMatrix();
    bool NoRows() const { return noRows_; }
    bool NoColumns() const { return noColumns_; }

private:
    void SetLevel(int& level, int value, platform::TStringList& fields, const char* prefix);
    TRMCrossCellCollection& CellsOf(TRMCrossRow& row, const TRMCrossColumn& column);
    // Refuses a matrix past the cross-tab's cell limit, naming the view.
    void CheckCells() const;

    int rowLevel_ = 0;
    int columnLevel_ = 0;
    int cellLevel_ = 0;
    std::unique_ptr<platform::TStringList> rowFields_;
    std::unique_ptr<platform::TStringList> columnFields_;
    std::unique_ptr<platform::TStringList> cellFields_;
    TRMArraySortOrder rowSortOrder_{};
    TRMArraySortOrder columnSortOrder_{};
    TRMArrayCellFunction cellFunctions_{};
    std::array<bool, RMCrossMaxLevel + 1> rowTotal_{};
    std::array<bool, RMCrossMaxLevel + 1> columnTotal_{};
    std::unique_ptr<TRMCrossRows> rows_;
    std::unique_ptr<TRMCrossColumns> columns_;
    bool noRows_ = false;
    bool noColumns_ = false;
};

} // namespace zivurozuzidev
