#pragma once

#include "zivurozuzidev/objects/cross/cross_header.h"
#include "zivurozuzidev/objects/cross/cross_view.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
class TStream;
}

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

class TRMBand;
class TRMReportPage;

// One printed piece of a header: the band that holds it and the terminal
// positions (columns or rows) it covers; FromIndex > ToIndex for a piece
// without any.
struct TRMCrossBandItem {
    TRMBand* Band = nullptr;
    int FromIndex = 0;
    int ToIndex = -1;
};

class TRMCrossBands {
public:
    void Add(TRMBand* band, int fromIndex, int toIndex) { items_.push_back({band, fromIndex, toIndex}); }
    int Count() const { return int(items_.size()); }
    const TRMCrossBandItem& Items(int index) const { return items_.at(size_t(index)); }

private:
    std::vector<TRMCrossBandItem> items_;
};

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
    // Kept in templates; building and printing do not read it.
    bool MergeCell() const { return mergeCell_; }
    void SetMergeCell(bool value) { mergeCell_ = value; }
    // The corner prints as one cell, its first caption over the whole of it.
    bool MergeCorner() const { return mergeCorner_; }
    void SetMergeCorner(bool value) { mergeCorner_ = value; }
    // The headers print again beside and above every piece.
    bool RepeatHeaders() const { return repeatHeaders_; }
    void SetRepeatHeaders(bool value) { repeatHeaders_ = value; }
    // A row header taller than what is left of the page starts a new one.
    bool KeepTogether() const { return keepTogether_; }
    void SetKeepTogether(bool value) { keepTogether_ = value; }
    // The pieces print column piece by column piece, each down its rows.
    bool DownThenAcross() const { return downThenAcross_; }
    void SetDownThenAcross(bool value) { downThenAcross_ = value; }
    // Loaded from the older record, whose helper memos AfterLoad removes.
    bool OldCross() const { return oldCross_; }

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

    // --- building and printing (cross_print.cpp)
    // The before-print step, then, for a visible view that can build: the
    // matrix filled and ended, and printed when it has rows and columns.
    void PlaceOnEndPage(platform::TStream& stream) override;
    // The ended matrix printed on the page being built: the column header
    // cut into page-wide pieces, the row header into page-high ones, the
    // pieces across then down (or down then across, each column piece from
    // a new page), each cell a memo made from its template. Everything
    // made for the print leaves the page again when it is done.
    void PrintCross();
    void MakeColumnBands();
    void MakeRowBands();
    void MakeCornerBand();
    const TRMCrossBands& ColumnBands() const { return columnBands_; }
    const TRMCrossBands& RowBands() const { return rowBands_; }
    const TRMCrossBands& CornerBands() const { return cornerBands_; }

    // --- designer and templates (cross_record.cpp)
    // The picture: a one-row sample matrix drawn with the template memos,
    // the view sized to it plus 40 pixels. Without a canvas it only lays
    // the picture out (the view's size, its templates' places).
    void Draw(platform::TCanvas* canvas) override;
    // Lays the sample out at left, top (screen pixels) and draws it when a
    // canvas is given; the extent in screen pixels.
    platform::TPoint DrawCross(platform::TCanvas* canvas, int left, int top);
    // The resize handler of every template: the other templates sharing
    // the sender's right edge (aFlag 0) or bottom edge (1) grow by aValue
    // zoomed pixels; the sender is left to the designer.
    void MemoChangeSize(TRMView* sender, int aFlag, double aValue);
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    void AfterLoad() override;
    void SetParentPage(TRMCustomPage* page) override;
    bool IsContainerObject() const override { return true; }
    // The template memos.
    bool OwnsSubObject(const TRMView& view) const override;
    // The template memos leave the page; a view taken off its page leaves
    // them behind otherwise.
    void DeleteTemplates();
    // The cross-tab editor (cross_form.h), modal.
    void ShowEditor() override;
    bool HasEditor() const override { return true; }

protected:
    // The dataset of DataSetName in the report's dictionary; none without.
    TRMDataset* FindDataSet() const;
    TRMDataset* dataSet_ = nullptr;

private:
    // The seven template lists in record order: corner, column, column
    // total, row, row total, cell, cell header.
    std::vector<std::vector<TRMCustomMemoView*>*> TemplateLists();
    void LoadOldRecord(platform::TStream& stream);
    // A template read from a record, on the page, with the resize handler.
    TRMCustomMemoView* LoadTemplate(platform::TStream& stream);
    platform::TMethod ResizeHandler();
    void PlaceHeader(TRMCrossHeader& root, qint32 left, qint32 top, platform::TCanvas* canvas, platform::TPoint& extent);
    void PlaceMemo(TRMCustomMemoView& memo, const TRMCrossBounds& bounds, qint32 left, qint32 top,
                   platform::TCanvas* canvas, platform::TPoint& extent);
    // The value of the cell a row and a column terminal cross at.
    platform::Variant CellValue(const TRMCrossHeader& row, int rowPos, const TRMCrossHeader& column, int columnPos);
    TRMCustomMemoView* CellTemplate(const TRMCrossHeader& row, const TRMCrossHeader& column) const;
    // A memo of the template's kind on page, copied from it; from is fixed
    // for the whole print unless it is a header copy being cut.
    TRMCustomMemoView* NewCopy(const TRMCustomMemoView& from, bool diagonal, bool fixed = true);
    TRMCustomMemoView* CopyNode(const TRMCrossHeader& node, bool keepKind);
    void PrintPiece(int i, int j, qint32 y);
    void PrintCells(const TRMCrossBandItem& rows, const TRMCrossBandItem& columns, qint32 left);
    TRMBand* NewBand();
    // The pieces and memos of the last print leave the page.
    void FreePrinted();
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
    bool mergeCell_ = false;
    bool mergeCorner_ = false;
    bool repeatHeaders_ = true;
    bool keepTogether_ = false;
    bool downThenAcross_ = false;
    bool oldCross_ = false;
    // Set while a record sets the levels: its own templates follow.
    bool loading_ = false;
    TRMCrossBands columnBands_;
    TRMCrossBands rowBands_;
    TRMCrossBands cornerBands_;
    // What PrintCross put on the page, freed when it is done.
    std::vector<TRMCustomView*> printed_;
    // The designing records of the templates copied in this print.
    std::unordered_map<const TRMCustomMemoView*, QByteArray> records_;
    // The headers' terminals, listed once for the print: every piece's
    // cells are found among them.
    std::vector<TRMCrossHeader*> rowTerminals_;
    std::vector<TRMCrossHeader*> columnTerminals_;
    TRMReportPage* printPage_ = nullptr;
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

// Placed on a form, it only links the cross-tabs into the program.
class TRMCrossObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCrossObject)
    explicit TRMCrossObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// Both cross-tabs in the palette (editor "TRMCrossForm") and for scripts,
// with the plain one's AddValue(rows, columns, cells): each argument a
// one-dimensional script or Variant array of any length.
void RMRegisterCrossObjects();
void RMUnregisterCrossObjects();

} // namespace zivurozuzidev
