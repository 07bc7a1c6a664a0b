#pragma once

#include "zivurozuzidev/objects/cross/cross_header.h"
#include "zivurozuzidev/objects/cross/cross_view.h"

#include <memory>
#include <optional>
#include <vector>

// The cross-tab fed by the report script's AddValue calls. It keeps the
// template memos its printed cells take their look from, as sub-objects of
// its page: corner captions (diagonal cells), column and row headers, their
// totals, the cells by total depth, and the captions of the cell levels.
//
// Ending the matrix inserts a subtotal after each group whose total template
// is shown and a grand total last, in the row and column collections and
// their headers alike, flagged as totals; then fills the total cells in two
// passes, averages weighted by their value counts. Ending it again first
// drops the totals it inserted.
namespace zivurozuzidev {

class TRMCrossView : public TRMCustomCrossView {
public:
    KELVORA_CLASS(TRMCrossView)
    TRMCrossView();
    ~TRMCrossView() override;

    bool ShowTitle() const { return showTitle_; }
    void SetShowTitle(bool value) { showTitle_ = value; }
    bool ShowCorner() const { return showCorner_; }
    void SetShowCorner(bool value) { showCorner_ = value; }
    bool ShowColumnHeader() const { return showColumnHeader_; }
    void SetShowColumnHeader(bool value) { showColumnHeader_ = value; }
    bool ShowRowHeader() const { return showRowHeader_; }
    void SetShowRowHeader(bool value) { showRowHeader_ = value; }
    bool ShowColumnTotal() const { return showColumnTotal_; }
    void SetShowColumnTotal(bool value) { showColumnTotal_ = value; }
    bool ShowRowTotal() const { return showRowTotal_; }
    void SetShowRowTotal(bool value) { showRowTotal_ = value; }
    bool PlainCells() const { return plainCells_; }
    void SetPlainCells(bool value) { plainCells_ = value; }
    // Cells and headers measured with their values, not their templates'
    // sizes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }

    // One line per column (or header line and row) of thousandths, "0" for
    // none; shown and written in the report's unit. A typed line that is no
    // number raises the conversion error.
    platform::TStringList* DefaultWidths() const;
    void SetDefaultWidths(platform::TStringList* value);
    platform::TStringList* DefaultHeights() const;
    void SetDefaultHeights(platform::TStringList* value);
    // The stored entry at index when set: a whole number other than 0.
    std::optional<qint32> DefaultWidth(int index) const;
    std::optional<qint32> DefaultHeight(int index) const;
    // Every measured width stays within these (200 screen pixels; 0).
    qint32 MaxWidth() const { return maxWidth_; }
    qint32 MinWidth() const { return minWidth_; }
    // 0 without row fields, else the row header's width; the column
    // header's height.
    qint32 RowHeaderWidth();
    qint32 ColumnHeaderHeight();

    // The template lists (the page owns the memos).
    const std::vector<TRMCustomMemoView*>& CornerMemoViews() const { return cornerMemos_; }
    const std::vector<TRMCustomMemoView*>& ColumnMemoViews() const { return columnMemos_; }
    const std::vector<TRMCustomMemoView*>& ColumnTotalMemoViews() const { return columnTotalMemos_; }
    const std::vector<TRMCustomMemoView*>& RowMemoViews() const { return rowMemos_; }
    const std::vector<TRMCustomMemoView*>& RowTotalMemoViews() const { return rowTotalMemos_; }
    const std::vector<TRMCustomMemoView*>& CellMemoViews() const { return cellMemos_; }
    const std::vector<TRMCustomMemoView*>& CellHeaderMemoViews() const { return cellHeaderMemos_; }

    TRMCrossHeader* CornerHeader() const { return cornerHeader_.get(); }
    TRMCrossHeader* ColumnHeader() const { return columnHeader_.get(); }
    TRMCrossHeader* RowHeader() const { return rowHeader_.get(); }

    // Brings the template lists to the counts of the levels; templates are
    // made on the view's page (none while it has no page).
    void AdjustMemoViews() override;
    // The view's name and the list's word and index: Cross1Corner0 …
    void NameMemoViews();
    void BeginMatrix() override;
    void EndMatrix() override;
    void ClearMatrix() override;
    virtual bool CanBuildMatrix();
    // The script supplies the values of this one.
    virtual void FillMatrix() {}
    // Before a build (not on the final pass of two): the dataset looked up
    // again, a new matrix, the templates named.
    void PrepareObject() override;

    // The report dataset a dataset-fed cross-tab reads.
    const QString& DataSetName() const { return dataSetName_; }
    void SetDataSetName(const QString& value) { dataSetName_ = value; }
    TRMDataset* DataSet() const { return dataSet_; }

    // The designer's picture of the cross-tab comes with its printing.
    void Draw(platform::TCanvas*) override {}

protected:
    // The dataset of DataSetName in the report's dictionary; none without.
    TRMDataset* FindDataSet() const;
    TRMDataset* dataSet_ = nullptr;

private:
    void Resize(std::vector<TRMCustomMemoView*>& list, int count, int kind);
    TRMCustomMemoView* NewTemplate(int kind, int index);
    // The three header roots, empty, with the templates they use.
    void NewHeaders();
    void SetVisibility();
    void BuildHeaders();
    void BuildHeader(TRMCrossHeader& root, TRMCrossCollection& items, bool grandTotal,
                     const std::vector<TRMCustomMemoView*>& totalMemos);
    void CalcTotals();
    // Cell headers added, every node and cell measured, every node placed.
    void CalcLayout();
    // A cell's value measured in its template (w, h in thousandths).
    void MeasureCell(TRMCustomMemoView& memo, const platform::Variant& value, int row, int column, qint32& w,
                     qint32& h);
    platform::TStringList* InUnits(platform::TStringList& stored, platform::TStringList& shown) const;
    void Store(platform::TStringList& stored, const platform::TStringList& typed) const;
    void CalcHeaderTotals(TRMCrossHeader& root, bool secondPass);
    // The cells of the row and column at these positions.
    TRMCrossCellCollection& CellsAt(int row, int column);

    std::vector<TRMCustomMemoView*> cellMemos_;
    std::vector<TRMCustomMemoView*> cellHeaderMemos_;
    std::vector<TRMCustomMemoView*> columnMemos_;
    std::vector<TRMCustomMemoView*> cornerMemos_;
    std::vector<TRMCustomMemoView*> rowMemos_;
    std::vector<TRMCustomMemoView*> columnTotalMemos_;
    std::vector<TRMCustomMemoView*> rowTotalMemos_;
    std::unique_ptr<TRMCrossCornerHeader> cornerHeader_;
    std::unique_ptr<TRMCrossColumnHeader> columnHeader_;
    std::unique_ptr<TRMCrossRowHeader> rowHeader_;
    bool showTitle_ = true;
    bool showCorner_ = true;
    bool showColumnHeader_ = true;
    bool showRowHeader_ = true;
    bool showColumnTotal_ = true;
    bool showRowTotal_ = true;
    bool plainCells_ = false;
    bool autoSize_ = true;
    qint32 maxWidth_ = 0;
    qint32 minWidth_ = 0;
    std::unique_ptr<platform::TStringList> defWidths_;
    std::unique_ptr<platform::TStringList> defHeights_;
    std::unique_ptr<platform::TStringList> def1Widths_;
    std::unique_ptr<platform::TStringList> def1Heights_;
    bool ended_ = false;
    QString dataSetName_;
    QString grandTotalStr_;
    QString totalStr_;
};

// The cross-tab fed by one report dataset: each record gives the row,
// column and cell values, an entry being a field of the dataset (letter
// case ignored) or else an expression evaluated with the dataset as the
// report's current one. Filling again begins a fresh matrix, so a band
// printed twice does not count its records twice.
class TRMDBCrossView : public TRMCrossView {
public:
    KELVORA_CLASS(TRMDBCrossView)
    TRMDBCrossView();

    void BeginMatrix() override;
    // The dataset found again; the field lists match the levels.
    bool CanBuildMatrix() override;
    // Reads from the first record to the end, or until the build is
    // stopped; the report's dataset comes back also after an error. The
    // dataset is left open.
    void FillMatrix() override;

protected:
    bool NamesFieldsByLevel() const override { return false; }

private:
    bool filled_ = false;
};

} // namespace zivurozuzidev
