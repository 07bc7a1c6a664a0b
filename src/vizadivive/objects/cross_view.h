#pragma once

#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/cross_matrix.h"

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The cross-tab: a view that gathers values by row key, column key and cell
// level while a report builds, adds subtotals and grand totals, and prints
// the matrix as text objects cut into column and row parts across pages.
// Its look lives in template text objects it owns (one per header level,
// total, cell level and corner caption); they are not among its children, so
// a template holds them once, in the "Memos" payload, and the prepared pages
// only ever see the text objects made from them.
//
// TfrxCrossView is filled by report scripts through AddValue; TfrxDBCrossView
// fills itself from its dataset, one value set per record.
namespace vizadivive {

class TfrxCustomMemoView;
class TfrxNullBand;
class TfrxReport;
class TfrxStyleSheet;
class TfrxStyles;

// A line of the laid-out sample that the mouse can drag: the right edge of
// templates (vertical) or their bottom edge (horizontal), in report pixels,
// with the templates whose edge lies on it.
struct TfrxGridLineItem {
    double Coord = 0;
    std::vector<TfrxComponent*> Objects;
};

class TfrxGridLines {
public:
    // Joins the first line within one pixel of coord (which moves to coord)
    // or starts a new one, and lists object on it.
    void Add(TfrxComponent* object, double coord);
    void Clear() { items_.clear(); }
    const std::vector<TfrxGridLineItem>& Items() const { return items_; }

private:
    std::vector<TfrxGridLineItem> items_;
};

using TfrxCalcWidthEvent = std::function<void(int columnIndex, const platform::Variant& columnValues, double& width)>;
using TfrxCalcHeightEvent = std::function<void(int rowIndex, const platform::Variant& rowValues, double& height)>;
using TfrxPrintCellEvent =
    std::function<void(TfrxCustomMemoView* memo, int rowIndex, int columnIndex, int cellIndex,
                       const platform::Variant& rowValues, const platform::Variant& columnValues,
                       const platform::Variant& value)>;
using TfrxPrintHeaderEvent =
    std::function<void(TfrxCustomMemoView* memo, const platform::Variant& headerIndexes,
                       const platform::Variant& headerValues, const platform::Variant& value)>;

const platform::TTypeInfo& TypeInfoTfrxCalcWidthEvent();
const platform::TTypeInfo& TypeInfoTfrxCalcHeightEvent();
const platform::TTypeInfo& TypeInfoTfrxPrintCellEvent();
const platform::TTypeInfo& TypeInfoTfrxPrintHeaderEvent();

// Measures template text objects as the layout needs them; a text measured
// once at one width is not laid out again during one sizing.
class TfrxCrossMeasurer {
public:
    explicit TfrxCrossMeasurer(bool dotMatrix) : dotMatrix_(dotMatrix) {}
    // The text's width and height in memo at its current width, with the
    // dot-matrix character cell added and the sides swapped for a quarter
    // turn.
    QPointF Measure(TfrxCustomMemoView& memo, const QString& text);

private:
    bool dotMatrix_;
    struct Key {
        TfrxCustomMemoView* memo;
        double width;
        int rotation;
        QString text;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);
    QHash<Key, QPointF> cache_;
};

class TfrxCustomCrossView : public TfrxView {
public:
    KELVORA_CLASS(TfrxCustomCrossView)
    explicit TfrxCustomCrossView(platform::TComponent* owner);
    ~TfrxCustomCrossView() override;

    // --- levels and validity ---
    int CellLevels() const { return cellLevels_; }
    int ColumnLevels() const { return columnLevels_; }
    int RowLevels() const { return rowLevels_; }
    // Values outside 0..64 (CellLevels: 1..64 takes effect) are ignored; a
    // value that would need more than MaxCrossTemplates cell templates
    // raises EPropertyError. The template lists grow to the new counts.
    virtual void SetCellLevels(int value);
    virtual void SetColumnLevels(int value);
    virtual void SetRowLevels(int value);
    virtual void FillMatrix() {}
    virtual bool IsCrossValid() const { return true; }

    // --- the matrix ---
    // Adds one value set. Raises "Cross-tab is not valid" on an invalid
    // cross-tab or on arrays shorter than the levels; nothing before the
    // first BeginMatrix.
    void AddValue(const std::vector<platform::Variant>& rows, const std::vector<platform::Variant>& columns,
                  const std::vector<platform::Variant>& cells);
    void BeginMatrix();
    // Trees, totals, sizes and places; totals of an earlier EndMatrix are
    // dropped first. Without a matrix an empty one is begun.
    void EndMatrix();
    int ColCount() const;
    int RowCount() const;
    // Positions in display order; Null when the cell is not there.
    platform::Variant GetValue(int row, int column, int cellLevel);
    platform::Variant GetColumnIndexes(int column) const;
    platform::Variant GetRowIndexes(int row) const;
    bool IsGrandTotalColumn(int index) const { return index == ColCount() - 1; }
    bool IsGrandTotalRow(int index) const { return index == RowCount() - 1; }
    bool IsTotalColumn(int index) const;
    bool IsTotalRow(int index) const;
    double ColumnHeaderHeight();
    double RowHeaderWidth();
    TfrxCrossHeader* ColumnHeader() const { return columnHeader_.get(); }
    TfrxCrossHeader* RowHeader() const { return rowHeader_.get(); }
    TfrxCrossHeader* Corner() const { return corner_.get(); }
    TfrxCrossRows* Rows() const { return rows_.get(); }
    TfrxCrossColumns* Columns() const { return columns_.get(); }
    bool NoColumns() const { return noColumns_; }
    bool NoRows() const { return noRows_; }

    // Per-level arrays; an index outside 0..63 raises the list-index error.
    TfrxCrossFunction GetCellFunctions(int index) const;
    void SetCellFunctions(int index, TfrxCrossFunction value);
    TfrxCrossSortOrder GetColumnSort(int index) const;
    void SetColumnSort(int index, TfrxCrossSortOrder value);
    TfrxCrossSortOrder GetRowSort(int index) const;
    void SetRowSort(int index, TfrxCrossSortOrder value);

    // --- templates ---
    const std::vector<TfrxCustomMemoView*>& CellMemos() const { return cellMemos_; }
    const std::vector<TfrxCustomMemoView*>& CellHeaderMemos() const { return cellHeaderMemos_; }
    const std::vector<TfrxCustomMemoView*>& ColumnMemos() const { return columnMemos_; }
    const std::vector<TfrxCustomMemoView*>& ColumnTotalMemos() const { return columnTotalMemos_; }
    const std::vector<TfrxCustomMemoView*>& CornerMemos() const { return cornerMemos_; }
    const std::vector<TfrxCustomMemoView*>& RowMemos() const { return rowMemos_; }
    const std::vector<TfrxCustomMemoView*>& RowTotalMemos() const { return rowTotalMemos_; }
    // Names every template (and the objects placed in them) after the
    // cross-tab, gives them its gaps and, with register, makes them known to
    // the report's script.
    void NameTemplates(bool registerWithScript);
    // The "Memos" payload: an XML document with the ten lists.
    QByteArray WriteMemos();
    // Malformed XML raises the XML layer's error; a non-numeric function or
    // sort raises the conversion error.
    void ReadMemos(const QByteArray& bytes);

    // --- design time ---
    // Lays out the sample matrix (one value per level, its field names in
    // brackets) at origin, drawing it on canvas when there is one; the size
    // it takes, (0, 0) for an invalid cross-tab. Device positions are the
    // report positions times the scale plus the device offset.
    QPointF DrawCross(platform::TCanvas* canvas, double scaleX, double scaleY, double originX, double originY,
                      double deviceOffsetX = 0, double deviceOffsetY = 0);
    // What the last DrawCross laid out: templates and the objects in them.
    const std::vector<TfrxComponent*>& LaidOutObjects() const { return laidOut_; }
    const TfrxGridLines& VerticalLines() const { return verticalLines_; }
    const TfrxGridLines& HorizontalLines() const { return horizontalLines_; }

    // --- styles ---
    // Gives every template the style of its kind's name in the set, where
    // the set has one.
    void ApplyStyle(const TfrxStyles& style);
    // Writes the look of each kind's first template into the set.
    void GetStyle(TfrxStyles& style) const;

    // --- the designer's workspace ---
    // The laid-out sample: templates can be selected, and objects dropped
    // into them, as if they were children.
    std::vector<TfrxComponent*> ContainerObjects() const override { return laidOut_; }
    // Makes object a child of the laid-out template or inside object under
    // its top-left corner; refuses cross-tabs, subreports and drops beside
    // the sample.
    bool ContainerAdd(TfrxComponent* object) override;
    // x and y are workspace pixels. A press on a template's right or bottom
    // edge starts dragging that column or row edge.
    bool ContainerMouseDown(platform::TObject* sender, int x, int y) override;
    void ContainerMouseMove(platform::TObject* sender, int x, int y) override;
    void ContainerMouseUp(platform::TObject* sender, int x, int y) override;

    // --- TfrxComponent and TfrxView ---
    void AddSourceObjects() override;
    void BeforeStartReport() override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void BeforePrint() override;
    void GetData() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void DefineProperties(platform::TFiler& filer) override;
    // A copy from another cross-tab takes its templates as they are,
    // however many its lists hold.
    void Assign(const platform::TPersistent* source) override;

    // --- published properties ---
    double AddHeight() const { return addHeight_; }
    void SetAddHeight(double value) { addHeight_ = value; }
    double AddWidth() const { return addWidth_; }
    void SetAddWidth(double value) { addWidth_ = value; }
    bool AllowDuplicates() const { return allowDuplicates_; }
    void SetAllowDuplicates(bool value) { allowDuplicates_ = value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    bool Border() const { return border_; }
    void SetBorder(bool value) { border_ = value; }
    int DefHeight() const { return defHeight_; }
    void SetDefHeight(int value) { defHeight_ = value; }
    bool DownThenAcross() const { return downThenAcross_; }
    void SetDownThenAcross(bool value) { downThenAcross_ = value; }
    int GapX() const { return gapX_; }
    void SetGapX(int value) { gapX_ = value; }
    int GapY() const { return gapY_; }
    void SetGapY(int value) { gapY_ = value; }
    bool JoinEqualCells() const { return joinEqualCells_; }
    void SetJoinEqualCells(bool value) { joinEqualCells_ = value; }
    bool KeepTogether() const { return keepTogether_; }
    void SetKeepTogether(bool value) { keepTogether_ = value; }
    bool KeepRowsTogether() const { return keepRowsTogether_; }
    void SetKeepRowsTogether(bool value) { keepRowsTogether_ = value; }
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int value) { maxWidth_ = value; }
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int value) { minWidth_ = value; }
    TfrxCustomCrossView* NextCross() const { return nextCross_; }
    void SetNextCross(TfrxCustomCrossView* value);
    double NextCrossGap() const { return nextCrossGap_; }
    void SetNextCrossGap(double value) { nextCrossGap_ = value; }
    bool PlainCells() const { return plainCells_; }
    void SetPlainCells(bool value) { plainCells_ = value; }
    bool RepeatHeaders() const { return repeatHeaders_; }
    void SetRepeatHeaders(bool value) { repeatHeaders_ = value; }
    bool ShowColumnHeader() const { return showColumnHeader_; }
    void SetShowColumnHeader(bool value) { showColumnHeader_ = value; }
    bool ShowColumnTotal() const { return showColumnTotal_; }
    void SetShowColumnTotal(bool value) { showColumnTotal_ = value; }
    bool ShowCorner() const { return showCorner_; }
    void SetShowCorner(bool value) { showCorner_ = value; }
    bool ShowRowHeader() const { return showRowHeader_; }
    void SetShowRowHeader(bool value) { showRowHeader_ = value; }
    bool ShowRowTotal() const { return showRowTotal_; }
    void SetShowRowTotal(bool value) { showRowTotal_ = value; }
    bool ShowTitle() const { return showTitle_; }
    void SetShowTitle(bool value) { showTitle_ = value; }
    bool SuppressNullRecords() const { return suppressNullRecords_; }
    void SetSuppressNullRecords(bool value) { suppressNullRecords_ = value; }
    const QString& OnCalcHeight() const { return onCalcHeight_; }
    void SetOnCalcHeight(const QString& value) { onCalcHeight_ = value; }
    const QString& OnCalcWidth() const { return onCalcWidth_; }
    void SetOnCalcWidth(const QString& value) { onCalcWidth_ = value; }
    const QString& OnPrintCell() const { return onPrintCell_; }
    void SetOnPrintCell(const QString& value) { onPrintCell_ = value; }
    const QString& OnPrintColumnHeader() const { return onPrintColumnHeader_; }
    void SetOnPrintColumnHeader(const QString& value) { onPrintColumnHeader_ = value; }
    const QString& OnPrintRowHeader() const { return onPrintRowHeader_; }
    void SetOnPrintRowHeader(const QString& value) { onPrintRowHeader_ = value; }

    // --- public, not stored ---
    platform::TStrings* CellFields() const { return cellFields_.get(); }
    void SetCellFields(const platform::TStrings* value) { cellFields_->Assign(value); }
    platform::TStrings* ColumnFields() const { return columnFields_.get(); }
    void SetColumnFields(const platform::TStrings* value) { columnFields_->Assign(value); }
    platform::TStrings* RowFields() const { return rowFields_.get(); }
    void SetRowFields(const platform::TStrings* value) { rowFields_->Assign(value); }
    bool ClearBeforePrint() const { return clearBeforePrint_; }
    void SetClearBeforePrint(bool value) { clearBeforePrint_ = value; }
    bool DotMatrix() const { return dotMatrix_; }

    TfrxCalcWidthEvent OnBeforeCalcWidth;
    TfrxCalcHeightEvent OnBeforeCalcHeight;
    TfrxPrintCellEvent OnBeforePrintCell;
    TfrxPrintHeaderEvent OnBeforePrintColumnHeader;
    TfrxPrintHeaderEvent OnBeforePrintRowHeader;

protected:
    // The word the field lists of TfrxCrossView are named after.
    void ResetFieldList(platform::TStrings& list, const QString& word, int count);
    // Raises unless the lists for these counts stay within MaxCrossTemplates.
    static void CheckTemplateCount(int cellLevels, int columnLevels, int rowLevels);

private:
    friend class TfrxCrossPrinter;
    friend class TfrxCrossLayout;

    // Templates: made with the defaults of their list; the lists only grow.
    TfrxCustomMemoView* NewTemplate();
    void EnsureTemplates();
    struct TTemplateCounts {
        size_t Cell, CellHeader, Column, ColumnTotal, Corner, Row, RowTotal;
    };
    TTemplateCounts TemplateCounts() const;
    void EnsureTemplates(const TTemplateCounts& counts);
    void EnsureList(std::vector<TfrxCustomMemoView*>& list, size_t count,
                    const std::function<void(TfrxCustomMemoView&, size_t)>& defaults);
    // Every template, list by list in the payload's order.
    std::vector<TfrxCustomMemoView*> AllTemplates() const;
    // The reset a template gets before the payload is read into it.
    static void ResetTemplate(TfrxCustomMemoView& memo);
    TfrxCustomMemoView* CellTemplate(int rowTotalIndex, int columnTotalIndex, int cellLevel) const;

    // --- matrix internals ---
    void StartTrees();
    // A matrix ended before keeps its totals in the collections: they go
    // before values are added or the trees are made again, so no total is
    // counted twice and no key is sorted among them.
    void DropTotals();
    void AddCellHeaders();
    void CalcCellSizes(TfrxCrossMeasurer& measurer);
    void LayOut();
    // The cell of (row leaf, column leaf) in display order for the layout
    // and printing: row and column indexes with the cell level they stand
    // for.
    struct TCellRef {
        int Row = 0;
        int Column = 0;
        int Level = 0;
    };
    TCellRef CellOf(const TfrxCrossHeader& rowLeaf, const TfrxCrossHeader& columnLeaf) const;

    // --- events ---
    void DoCalcWidth(int columnIndex, const platform::Variant& columnValues, double& width);
    void DoCalcHeight(int rowIndex, const platform::Variant& rowValues, double& height);
    void DoPrintCell(TfrxCustomMemoView* memo, int rowIndex, int columnIndex, int cellIndex,
                     const platform::Variant& rowValues, const platform::Variant& columnValues,
                     const platform::Variant& value);
    void DoPrintHeader(bool column, TfrxCustomMemoView* memo, const TfrxCrossHeader& node);
    // The report while one is built, else none.
    TfrxReport* RunningReport() const;

    // --- design time ---
    void LayOutTree(TfrxCrossHeader& tree, platform::TCanvas* canvas, bool draw, double x, double y, QPointF& extent);
    void LayOutCells(platform::TCanvas* canvas, double x, double y, QPointF& extent);
    // Draws a laid-out template and the objects placed in it (with a canvas)
    // and lists them among the laid-out objects.
    void DrawLaidOut(TfrxCustomMemoView& memo, platform::TCanvas* canvas);
    void AddGridLines(TfrxCustomMemoView& memo);
    // Lays the sample out where Draw puts it on the page.
    void LayOutInDesigner();
    // The edge under the workspace point (x, y), if any: the templates on
    // it, and whether it is a vertical line.
    bool HitGridLine(int x, int y, std::vector<TfrxComponent*>& objects, bool& vertical) const;

    // The leaves of the row and column trees before cell headers were put
    // under them: one per row and column, in display order.
    std::vector<TfrxCrossHeader*> rowLeaves_;
    std::vector<TfrxCrossHeader*> columnLeaves_;
    // Owned templates; the lists below point into them.
    std::vector<std::unique_ptr<TfrxCustomMemoView>> templates_;
    std::vector<TfrxCustomMemoView*> cellMemos_;
    std::vector<TfrxCustomMemoView*> cellHeaderMemos_;
    std::vector<TfrxCustomMemoView*> columnMemos_;
    std::vector<TfrxCustomMemoView*> columnTotalMemos_;
    std::vector<TfrxCustomMemoView*> cornerMemos_;
    std::vector<TfrxCustomMemoView*> rowMemos_;
    std::vector<TfrxCustomMemoView*> rowTotalMemos_;

    std::unique_ptr<TfrxCrossRows> rows_;
    std::unique_ptr<TfrxCrossColumns> columns_;
    std::unique_ptr<TfrxCrossHeader> corner_;
    std::unique_ptr<TfrxCrossHeader> rowHeader_;
    std::unique_ptr<TfrxCrossHeader> columnHeader_;
    // The columns made by the filling, before any total column.
    int dataColumns_ = 0;
    bool totalsAdded_ = false;

    TfrxCrossFunctions cellFunctions_{};
    TfrxSortArray columnSort_{};
    TfrxSortArray rowSort_{};
    std::unique_ptr<platform::TStringList> cellFields_;
    std::unique_ptr<platform::TStringList> columnFields_;
    std::unique_ptr<platform::TStringList> rowFields_;
    TfrxCustomCrossView* nextCross_ = nullptr;
    std::vector<TfrxComponent*> laidOut_;
    TfrxGridLines verticalLines_;
    TfrxGridLines horizontalLines_;
    // The workspace's scale at the last Draw, and the edge being dragged.
    double designScaleX_ = 1;
    double designScaleY_ = 1;
    QPoint mouseStart_;
    QPoint lastMouse_;
    bool dragging_ = false;
    bool dragVertical_ = false;
    std::vector<TfrxComponent*> dragObjects_;
    // The scale and device offset of the drawing DrawCross is making.
    double drawScaleX_ = 1;
    double drawScaleY_ = 1;
    double drawOffsetX_ = 0;
    double drawOffsetY_ = 0;

    double addHeight_ = 0;
    double addWidth_ = 0;
    double nextCrossGap_ = 0;
    int cellLevels_ = 0;
    int columnLevels_ = 0;
    int rowLevels_ = 0;
    int defHeight_ = 0;
    int gapX_ = 3;
    int gapY_ = 3;
    int maxWidth_ = 200;
    int minWidth_ = 0;
    bool allowDuplicates_ = true;
    bool autoSize_ = true;
    bool border_ = true;
    bool downThenAcross_ = false;
    bool joinEqualCells_ = false;
    bool keepTogether_ = false;
    bool keepRowsTogether_ = false;
    bool plainCells_ = false;
    bool repeatHeaders_ = true;
    bool showColumnHeader_ = true;
    bool showColumnTotal_ = true;
    bool showCorner_ = true;
    bool showRowHeader_ = true;
    bool showRowTotal_ = true;
    bool showTitle_ = true;
    bool suppressNullRecords_ = true;
    bool clearBeforePrint_ = true;
    bool dotMatrix_ = false;
    bool noColumns_ = false;
    bool noRows_ = false;
    QString onCalcHeight_;
    QString onCalcWidth_;
    QString onPrintCell_;
    QString onPrintColumnHeader_;
    QString onPrintRowHeader_;
};

class TfrxCrossView : public TfrxCustomCrossView {
public:
    KELVORA_CLASS(TfrxCrossView)
    explicit TfrxCrossView(platform::TComponent* owner);

    QString GetDescription() const override;
    void SetCellLevels(int value) override;
    void SetColumnLevels(int value) override;
    void SetRowLevels(int value) override;
    bool IsCrossValid() const override;
};

class TfrxDBCrossView : public TfrxCustomCrossView {
public:
    KELVORA_CLASS(TfrxDBCrossView)
    explicit TfrxDBCrossView(platform::TComponent* owner);

    QString GetDescription() const override;
    void FillMatrix() override;
    bool IsCrossValid() const override;
};

// The cross-tab module's component: placed on a form, it stands for the
// cross-tab in the program; it has nothing of its own.
class TfrxCrossObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCrossObject)
    explicit TfrxCrossObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// The named styles offered for cross-tabs. The user's own "crossstyles.xml"
// lives in the settings folder and is the only one ever written; without
// it, one beside the program is read, else the built-in sheet. A damaged
// file leaves the built-in sheet loaded and returns the error's text.
QString frxCrossStylesUserFile();
QString frxLoadCrossStyleSheet(TfrxStyleSheet& sheet);
void frxLoadBuiltInCrossStyleSheet(TfrxStyleSheet& sheet);
// Saves the whole sheet as the user's file, replacing it in one step.
void frxSaveCrossStyleSheet(TfrxStyleSheet& sheet);

// Start-up of the cross-tab: its classes, palette entries (images 42 and
// 49), script bindings and the texts of its script event types; the
// shut-down takes the palette entries and the bindings back.
void frxCrossStartup();
void frxCrossShutdown();

} // namespace vizadivive
