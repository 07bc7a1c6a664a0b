/*
 * Collects values into a matrix of rows, columns and cells and turns them into header trees,
 * totals and a layout. BeginMatrix creates the matrix, AddValue merges one record into it, and
 * EndMatrix builds the trees, computes the totals and lays them out; values added later first
 * remove those totals. The look comes from template memos, owned in one list and reached through a
 * list per kind whose length follows the level counts. One descendant takes values from its
 * caller, the other loops over a dataset. The templates, functions and sort orders are saved
 * together as an XML payload.
 */
#include "vizadivive/objects/cross_view.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/process.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"
#include "vizadivive/script/script.h"

#include <algorithm>

namespace vizadivive {

using platform::TPropBuilder;
using platform::Variant;
using O = platform::TObject;

// The handler properties hold names as strings, and a type name of their own tells the event kinds
// apart. The info is built on the first call and stays valid until the program ends, so callers
// may keep the reference.
const platform::TTypeInfo& TypeInfoTfrxCalcWidthEvent()
{
    static const auto info = platform::TTypeInfo::String(QStringLiteral("TfrxCalcWidthEvent"));
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxCalcHeightEvent()
{
    static const auto info = platform::TTypeInfo::String(QStringLiteral("TfrxCalcHeightEvent"));
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxPrintCellEvent()
{
    static const auto info = platform::TTypeInfo::String(QStringLiteral("TfrxPrintCellEvent"));
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxPrintHeaderEvent()
{
    static const auto info = platform::TTypeInfo::String(QStringLiteral("TfrxPrintHeaderEvent"));
    return info;
}

// --- type information ------------------------------------------------------------

const platform::TClassInfo& TfrxCustomCrossView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomCrossView>;
    using T = TfrxCustomCrossView;
    // Plain receives only a name, a parent and properties, while the views below pass their own
    // type to Component. The level properties go through setters that create templates, so
    // assigning one of them can throw.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomCrossView"), TfrxView::StaticClassInfo(),
        {
            P::Float("AddHeight", &T::AddHeight, &T::SetAddHeight).Stored([](const O& o) {
                // Float properties use a predicate in place of a Default: zero counts as the unset
                // value and is not stored.
                return static_cast<const T&>(o).AddHeight() != 0;
            }),
            P::Float("AddWidth", &T::AddWidth, &T::SetAddWidth).Stored([](const O& o) {
                return static_cast<const T&>(o).AddWidth() != 0;
            }),
            P::Bool("AllowDuplicates", &T::AllowDuplicates, &T::SetAllowDuplicates).Default(true),
            P::Bool("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true),
            P::Bool("Border", &T::Border, &T::SetBorder).Default(true),
            P::Integer("CellLevels", &T::CellLevels, &T::SetCellLevels).Default(1),
            P::Integer("ColumnLevels", &T::ColumnLevels, &T::SetColumnLevels).Default(1),
            P::Integer("DefHeight", &T::DefHeight, &T::SetDefHeight).Default(0),
            P::Bool("DownThenAcross", &T::DownThenAcross, &T::SetDownThenAcross),
            P::Integer("GapX", &T::GapX, &T::SetGapX).Default(3),
            P::Integer("GapY", &T::GapY, &T::SetGapY).Default(3),
            P::Bool("JoinEqualCells", &T::JoinEqualCells, &T::SetJoinEqualCells).Default(false),
            P::Bool("KeepTogether", &T::KeepTogether, &T::SetKeepTogether).Default(false),
            P::Bool("KeepRowsTogether", &T::KeepRowsTogether, &T::SetKeepRowsTogether).Default(false),
            P::Integer("MaxWidth", &T::MaxWidth, &T::SetMaxWidth).Default(200),
            P::Integer("MinWidth", &T::MinWidth, &T::SetMinWidth).Default(0),
            P::Object("NextCross", &T::NextCross, &T::SetNextCross),
            P::Float("NextCrossGap", &T::NextCrossGap, &T::SetNextCrossGap).Stored([](const O& o) {
                return static_cast<const T&>(o).NextCrossGap() != 0;
            }),
            P::Bool("PlainCells", &T::PlainCells, &T::SetPlainCells).Default(false),
            P::Bool("RepeatHeaders", &T::RepeatHeaders, &T::SetRepeatHeaders).Default(true),
            P::Integer("RowLevels", &T::RowLevels, &T::SetRowLevels).Default(1),
            P::Bool("ShowColumnHeader", &T::ShowColumnHeader, &T::SetShowColumnHeader).Default(true),
            P::Bool("ShowColumnTotal", &T::ShowColumnTotal, &T::SetShowColumnTotal).Default(true),
            P::Bool("ShowCorner", &T::ShowCorner, &T::SetShowCorner).Default(true),
            P::Bool("ShowRowHeader", &T::ShowRowHeader, &T::SetShowRowHeader).Default(true),
            P::Bool("ShowRowTotal", &T::ShowRowTotal, &T::SetShowRowTotal).Default(true),
            P::Bool("ShowTitle", &T::ShowTitle, &T::SetShowTitle).Default(true),
            P::Bool("SuppressNullRecords", &T::SuppressNullRecords, &T::SetSuppressNullRecords).Default(true),
            P::String("OnCalcHeight", &T::OnCalcHeight, &T::SetOnCalcHeight, TypeInfoTfrxCalcHeightEvent()),
            P::String("OnCalcWidth", &T::OnCalcWidth, &T::SetOnCalcWidth, TypeInfoTfrxCalcWidthEvent()),
            P::String("OnPrintCell", &T::OnPrintCell, &T::SetOnPrintCell, TypeInfoTfrxPrintCellEvent()),
            P::String("OnPrintColumnHeader", &T::OnPrintColumnHeader, &T::SetOnPrintColumnHeader,
                      TypeInfoTfrxPrintHeaderEvent()),
            P::String("OnPrintRowHeader", &T::OnPrintRowHeader, &T::SetOnPrintRowHeader,
                      TypeInfoTfrxPrintHeaderEvent()),
        });
    return info;
}

const platform::TClassInfo& TfrxCrossView::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxCrossView>(
        QStringLiteral("TfrxCrossView"), TfrxCustomCrossView::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TfrxDBCrossView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDBCrossView>;
    using T = TfrxDBCrossView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxDBCrossView>(
        QStringLiteral("TfrxDBCrossView"), TfrxCustomCrossView::StaticClassInfo(),
        {
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Object("RowFields", &T::RowFields, &T::SetRowFields),
            P::Object("ColumnFields", &T::ColumnFields, &T::SetColumnFields),
            P::Object("CellFields", &T::CellFields, &T::SetCellFields),
        });
    return info;
}

const platform::TClassInfo& TfrxCrossObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxCrossObject>(
        QStringLiteral("TfrxCrossObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

// --- construction and levels ---------------------------------------------------------

TfrxCustomCrossView::TfrxCustomCrossView(platform::TComponent* owner)
    : TfrxView(owner), cellFields_(std::make_unique<platform::TStringList>()),
      columnFields_(std::make_unique<platform::TStringList>()), rowFields_(std::make_unique<platform::TStringList>())
{
    // The matrix prints as text objects of its own; the object itself never
    // reaches a prepared page.
    SetfrComponentStyle((frComponentStyle() & ~csPreviewVisible) | csContainer);
    // Must be known before the first template is made, because NewTemplate chooses the memo class
    // by it.
    dotMatrix_ = dynamic_cast<TfrxDMPPage*>(Page()) != nullptr;
    if (dotMatrix_) {
        // Set before the templates are created, since NewTemplate copies the gaps into them.
        gapX_ = 0;
        gapY_ = 0;
    }
    Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    SetColor(platform::clWhite);
    cellFunctions_.fill(cfSum);
    columnSort_.fill(soAscending);
    rowSort_.fill(soAscending);
    // The first three corner templates have fixed roles in StartTrees: 0 is the corner itself, 1
    // the title of the column header and 2 the caption of the cell headers. From 3 on there is one
    // per row level.
    EnsureList(cornerMemos_, 3, [](TfrxCustomMemoView& m, size_t) {
        m.SetHAlign(TfrxHAlign::haCenter);
        m.SetVAlign(TfrxVAlign::vaCenter);
        m.SetAllowExpressions(false);
        m.SetRestrictions(rfDontDelete);
    });
    // Qualified calls, because an override does not run from a base constructor. With the three
    // counts at 1, the last call asks for 1 * 2 * 2 = 4 cell templates, 2 cell headers, 4 corners
    // and one header and one total per axis.
    TfrxCustomCrossView::SetCellLevels(1);
    TfrxCustomCrossView::SetColumnLevels(1);
    TfrxCustomCrossView::SetRowLevels(1);
}

TfrxCustomCrossView::~TfrxCustomCrossView()
{
    // Withdraws this object from the next cross-tab's notification list, which would otherwise
    // keep a pointer to a destroyed object.
    SetNextCross(nullptr);
}

void TfrxCustomCrossView::CheckTemplateCount(int cellLevels, int columnLevels, int rowLevels)
{
    // One template per cell level for each pair of row and column total positions: 2 cell, 3 row
    // and 1 column levels need 2 * 4 * 2 = 16. The product is formed in 64 bits so that large
    // counts cannot wrap before the comparison.
    const qint64 cells = qint64(cellLevels) * (rowLevels + 1) * (columnLevels + 1);
    if (cells > platform::MaxCrossTemplates)
        throw platform::EPropertyError(
            QStringLiteral("交叉表的单元格模板不能超过 %1 个（这些层数需要 %2 个）").arg(platform::MaxCrossTemplates).arg(cells));
}

void TfrxCustomCrossView::SetCellLevels(int value)
{
    // A value out of range is ignored without an error. The count check throws before the field
    // changes, so a refused value leaves the old level and templates in place. Lowering the level
    // keeps the surplus templates.
    if (value < 0 || value > frxMaxCrossLevels)
        return;
    CheckTemplateCount(value, columnLevels_, rowLevels_);
    cellLevels_ = value;
    EnsureTemplates();
}

void TfrxCustomCrossView::SetColumnLevels(int value)
{
    if (value < 0 || value > frxMaxCrossLevels)
        return;
    CheckTemplateCount(cellLevels_, value, rowLevels_);
    columnLevels_ = value;
    EnsureTemplates();
}

void TfrxCustomCrossView::SetRowLevels(int value)
{
    if (value < 0 || value > frxMaxCrossLevels)
        return;
    // The row level count is the stride of the cell template list, so a change gives an index
    // another meaning. With one cell level, index 2 is row 0, column 1 at one row level, but row
    // 2, column 0 at two.
    CheckTemplateCount(cellLevels_, columnLevels_, value);
    rowLevels_ = value;
    EnsureTemplates();
}

void TfrxCustomCrossView::ResetFieldList(platform::TStrings& list, const QString& word, int count)
{
    list.Clear();
    // A single level takes the bare word, "Cell"; three levels give "Cell1", "Cell2" and "Cell3",
    // and zero leaves the list empty.
    if (count == 1) {
        list.Add(word);
        return;
    }
    for (int i = 1; i <= count; ++i)
        list.Add(word + QString::number(i));
}

TfrxCrossView::TfrxCrossView(platform::TComponent* owner) : TfrxCustomCrossView(owner)
{
    // The base constructor ran its own setters, which do not touch the field lists. Setting the
    // same levels again through the setters of this class fills in the names.
    SetCellLevels(CellLevels());
    SetColumnLevels(ColumnLevels());
    SetRowLevels(RowLevels());
}

void TfrxCrossView::SetCellLevels(int value)
{
    TfrxCustomCrossView::SetCellLevels(value);
    // Reads the level back instead of using the argument: a value the base setter ignored must not
    // change the number of names.
    ResetFieldList(*CellFields(), QStringLiteral("Cell"), CellLevels());
}

void TfrxCrossView::SetColumnLevels(int value)
{
    TfrxCustomCrossView::SetColumnLevels(value);
    ResetFieldList(*ColumnFields(), QStringLiteral("Column"), ColumnLevels());
}

void TfrxCrossView::SetRowLevels(int value)
{
    TfrxCustomCrossView::SetRowLevels(value);
    ResetFieldList(*RowFields(), QStringLiteral("Row"), RowLevels());
}

bool TfrxCrossView::IsCrossValid() const
{
    // Rows or columns may have no levels, in which case that axis gets a single null key, but
    // there must be at least one cell level.
    return CellLevels() >= 1 && RowLevels() >= 0 && ColumnLevels() >= 0;
}

TfrxDBCrossView::TfrxDBCrossView(platform::TComponent* owner) : TfrxCustomCrossView(owner) {}

QString TfrxDBCrossView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDBCross"));
}

QString TfrxCrossView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obCross"));
}

bool TfrxDBCrossView::IsCrossValid() const
{
    // The field lists are edited apart from the levels, so their lengths can differ. AddValue
    // tests this for every record and refuses the values when they do.
    return DataSet() != nullptr && CellLevels() > 0 && RowFields()->Count() == RowLevels()
        && ColumnFields()->Count() == ColumnLevels() && CellFields()->Count() == CellLevels();
}

// Adds one set of values per record, from the first record to the last. BeginMatrix must have run
// before, as AddValue drops values while there is no matrix.
void TfrxDBCrossView::FillMatrix()
{
    TfrxDataSet* ds = DataSet();
    if (ds == nullptr)
        return;
    platform::TStringList fieldNames;
    fieldNames.SetSorted(true);
    ds->GetFieldList(fieldNames);
    // Per level: a field name of the dataset, or an expression.
    struct Source {
        QString text;
        bool isField;
    };
    // Fields and expressions are told apart once, before the loop, so that the records need no
    // further name lookups. The position Find returns is not used.
    const auto sources = [&fieldNames](const platform::TStrings& list) {
        std::vector<Source> out;
        for (int i = 0; i < list.Count(); ++i) {
            int at = 0;
            out.push_back({list.Strings(i), fieldNames.Find(list.Strings(i), at)});
        }
        return out;
    };
    const std::vector<Source> rowSources = sources(*RowFields());
    const std::vector<Source> columnSources = sources(*ColumnFields());
    const std::vector<Source> cellSources = sources(*CellFields());
    TfrxReportBase* report = frxReportOf(this);
    auto* fullReport = dynamic_cast<TfrxReport*>(report);
    // Messages are handled during the loop unless the report is set to be thread safe. Without a
    // full report there is no such option, and they are handled too.
    const bool pump = fullReport == nullptr || !fullReport->EngineOptions()->EnableThreadSafe();
    const auto valuesOf = [&](const std::vector<Source>& list, std::vector<Variant>& values) {
        values.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            // A field is read straight from the dataset; other text is calculated by the report
            // against the current record. Without a report, an expression gives null.
            if (list[i].isField)
                values[i] = ds->GetValue(list[i].text);
            else
                values[i] = report != nullptr ? report->Calc(list[i].text) : Variant::Null();
        }
    };
    ds->Open();
    ds->First();
    // Declared outside the loop so that their storage is reused from record to record.
    std::vector<Variant> rows, columns, cells;
    while (!ds->Eof()) {
        if (pump)
            platform::ProcessMessages();
        // Tested after the messages were handled, because one of them may have stopped the report.
        // The records added so far stay in the matrix.
        if (fullReport != nullptr && fullReport->Terminated())
            break;
        valuesOf(rowSources, rows);
        valuesOf(columnSources, columns);
        valuesOf(cellSources, cells);
        AddValue(rows, columns, cells);
        ds->Next();
    }
}

// --- templates -------------------------------------------------------------------------

TfrxCustomMemoView* TfrxCustomCrossView::NewTemplate()
{
    // Created without an owner component: templates_ alone controls the lifetime, and the lists
    // per kind hold plain pointers.
    std::unique_ptr<TfrxCustomMemoView> memo;
    if (dotMatrix_)
        memo = std::make_unique<TfrxDMPMemoView>(nullptr);
    else
        memo = std::make_unique<TfrxMemoView>(nullptr);
    // A template stands alone: its font is its own and is stored with it.
    memo->SetParentFont(false);
    memo->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    memo->SetGapX(gapX_);
    memo->SetGapY(gapY_);
    // Growth of this vector moves the owning pointers but not the memos, so plain pointers handed
    // out earlier stay valid. The local pointer is empty after the move, hence the return through
    // back().
    templates_.push_back(std::move(memo));
    return templates_.back().get();
}

void TfrxCustomCrossView::EnsureList(std::vector<TfrxCustomMemoView*>& list, size_t count,
                                     const std::function<void(TfrxCustomMemoView&, size_t)>& defaults)
{
    // Lists grow and never shrink here, and existing templates keep their settings. The size
    // before the append is the index of the new memo: going from 1 to 3 calls the defaults with 1
    // and then 2.
    while (list.size() < count) {
        TfrxCustomMemoView* memo = NewTemplate();
        defaults(*memo, list.size());
        list.push_back(memo);
    }
}

void TfrxCustomCrossView::EnsureTemplates()
{
    // An axis without levels still keeps one header and one total template, because StartTrees and
    // GetStyle read the first entry unconditionally.
    const size_t columnPairs = size_t(std::max(columnLevels_, 1));
    const size_t rowPairs = size_t(std::max(rowLevels_, 1));
    // The values are positional and follow the same order as in TemplateCounts. For 2 cell, 3 row
    // and 1 column levels: 16 cells, 2 * 4 = 8 cell headers, 1 column and 1 column total, 6
    // corners, 3 rows and 3 row totals.
    EnsureTemplates({
        size_t(cellLevels_) * size_t(rowLevels_ + 1) * size_t(columnLevels_ + 1),
        size_t(cellLevels_) * size_t(std::max(rowLevels_, columnLevels_) + 1),
        columnPairs,
        columnPairs,
        size_t(rowLevels_ + 3),
        rowPairs,
        rowPairs,
    });
}

TfrxCustomCrossView::TTemplateCounts TfrxCustomCrossView::TemplateCounts() const
{
    return {cellMemos_.size(),   cellHeaderMemos_.size(), columnMemos_.size(), columnTotalMemos_.size(),
            cornerMemos_.size(), rowMemos_.size(),        rowTotalMemos_.size()};
}

void TfrxCustomCrossView::EnsureTemplates(const TTemplateCounts& counts)
{
    const auto centred = [](TfrxCustomMemoView& m) {
        m.SetHAlign(TfrxHAlign::haCenter);
        m.SetVAlign(TfrxVAlign::vaCenter);
        m.SetRestrictions(rfDontDelete);
    };
    const auto header = [&centred](TfrxCustomMemoView& m, size_t) {
        centred(m);
        m.SetAllowExpressions(false);
        // Replaces the restrictions that centred has just set, so it has to follow that call and
        // name both flags.
        m.SetRestrictions(rfDontDelete | rfDontEdit);
    };
    const auto total = [this, &centred](TfrxCustomMemoView& m, size_t index) {
        centred(m);
        // The index is the position in the list, so only the first total of an axis is named the
        // grand total; the inner ones share the shorter text.
        m.SetText(index == 0 ? QStringLiteral("Grand Total") : QStringLiteral("Total"));
        // Dot-matrix memos are made bold through their own font style, others through the style of
        // the font.
        if (auto* dmp = dynamic_cast<TfrxDMPMemoView*>(&m); dmp != nullptr && dotMatrix_)
            dmp->SetFontStyle(fsxBold);
        else
            m.Font()->SetStyle(platform::fsBold);
    };
    EnsureList(columnMemos_, counts.Column, header);
    EnsureList(columnTotalMemos_, counts.ColumnTotal, total);
    EnsureList(rowMemos_, counts.Row, header);
    EnsureList(rowTotalMemos_, counts.RowTotal, total);
    EnsureList(cornerMemos_, counts.Corner, [&centred](TfrxCustomMemoView& m, size_t) {
        centred(m);
        m.SetAllowExpressions(false);
    });
    EnsureList(cellMemos_, counts.Cell, [](TfrxCustomMemoView& m, size_t) {
        m.SetHAlign(TfrxHAlign::haRight);
        m.SetVAlign(TfrxVAlign::vaCenter);
        m.SetAllowExpressions(false);
        m.SetRestrictions(rfDontDelete);
    });
    EnsureList(cellHeaderMemos_, counts.CellHeader, [](TfrxCustomMemoView& m, size_t) {
        m.SetVAlign(TfrxVAlign::vaCenter);
        m.SetAllowExpressions(false);
        m.SetRestrictions(rfDontDelete);
    });
}

void TfrxCustomCrossView::Assign(const platform::TPersistent* source)
{
    const auto* cross = dynamic_cast<const TfrxCustomCrossView*>(source);
    // Copying from itself must not reach the code below, which would free the templates before
    // they are read. A source of another class is left to the base class.
    if (cross == nullptr || cross == this) {
        TfrxView::Assign(source);
        return;
    }
    // The template lists only grow, and the payload holds all of them: the
    // copy starts from new templates, as many as the source has, so it
    // keeps none of its own and reads the source's whole.
    const TTemplateCounts counts = cross->TemplateCounts();
    // The layout and drag state belong to the old matrix and are dropped before the templates are
    // freed.
    laidOut_.clear();
    verticalLines_.Clear();
    horizontalLines_.Clear();
    dragObjects_.clear();
    dragging_ = false;
    // The plain pointers go before their owners, so no list refers to a freed memo, and
    // EnsureTemplates then fills each list from zero.
    for (auto* list : {&cellMemos_, &cellHeaderMemos_, &columnMemos_, &columnTotalMemos_, &cornerMemos_, &rowMemos_,
                       &rowTotalMemos_})
        list->clear();
    templates_.clear();
    // Reading the levels one by one must not grow the lists for a mix of
    // the old and the new counts.
    cellLevels_ = cross->cellLevels_;
    columnLevels_ = cross->columnLevels_;
    rowLevels_ = cross->rowLevels_;
    // Uses the source's real counts and not its levels: a source lowered from three row levels to
    // one still has three row templates, and the payload contains them.
    EnsureTemplates(counts);
    // The old matrix pointed at the old templates: the copy has none yet.
    columnHeader_.reset();
    rowHeader_.reset();
    corner_.reset();
    rows_.reset();
    columns_.reset();
    rowLeaves_.clear();
    columnLeaves_.clear();
    // Comes last because it copies the properties and the payload into the levels and templates
    // prepared above.
    TfrxView::Assign(source);
}

std::vector<TfrxCustomMemoView*> TfrxCustomCrossView::AllTemplates() const
{
    std::vector<TfrxCustomMemoView*> all;
    for (const auto* list : {&cellHeaderMemos_, &cellMemos_, &columnMemos_, &columnTotalMemos_, &rowMemos_,
                             &rowTotalMemos_, &cornerMemos_})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

TfrxCustomMemoView* TfrxCustomCrossView::CellTemplate(int rowTotalIndex, int columnTotalIndex, int cellLevel) const
{
    // The cell level runs fastest, then the row position, then the column position. With 2 cell
    // levels and 1 row level, row 1, column 1, level 1 is 2 * (1 + 1 * 2) + 1 = 7, the last of 8.
    const size_t index =
        size_t(cellLevels_) * size_t(rowTotalIndex + columnTotalIndex * (rowLevels_ + 1)) + size_t(cellLevel);
    // An index beyond the list falls back to the template of the same cell level at position 0, 0.
    // The remainder keeps that in range, provided the list is not empty.
    return index < cellMemos_.size() ? cellMemos_[index] : cellMemos_[size_t(cellLevel) % cellMemos_.size()];
}

void TfrxCustomCrossView::NameTemplates(bool registerWithScript)
{
    // Names are built from this prefix, a kind and the index: for a cross-tab called Cross1 they
    // are Cross1Cell0, Cross1ColumnTotal1 and so on. Renaming the cross-tab changes them at the
    // next call.
    const QString base = Name();
    TfsScript* script = nullptr;
    // Only a full report has a script. In other cases the pointer stays null and the templates are
    // named without being registered.
    if (registerWithScript)
        if (auto* report = dynamic_cast<TfrxReport*>(Report()))
            script = &report->Script();
    const auto name = [&](TfrxComponent& object, const QString& text) {
        object.SetName(text);
        if (script != nullptr)
            script->AddObject(text, &object);
    };
    const auto list = [&](const std::vector<TfrxCustomMemoView*>& memos, const char* kind,
                          const std::function<void(TfrxCustomMemoView&, size_t)>& adjust) {
        for (size_t i = 0; i < memos.size(); ++i) {
            TfrxCustomMemoView& memo = *memos[i];
            // A template took its gaps when it was created, so later changes to the cross-tab's
            // gaps are carried over here.
            memo.SetGapX(gapX_);
            memo.SetGapY(gapY_);
            adjust(memo, i);
            name(memo, base + QLatin1String(kind) + QString::number(i));
            // The list can include the memo itself, which already has its name. Objects inside it
            // are named by their tag, so two with the same tag get the same name.
            for (TfrxComponent* inside : memo.AllObjects())
                if (inside != &memo)
                    name(*inside, base + QStringLiteral("Object") + QString::number(inside->Tag()));
        }
    };
    const auto show = [](TfrxCustomMemoView& m, size_t) { m.SetVisible(true); };
    const auto noExpressions = [](TfrxCustomMemoView& m, size_t) { m.SetAllowExpressions(false); };
    list(cellHeaderMemos_, "CellHeader", show);
    list(cellMemos_, "Cell", [](TfrxCustomMemoView&, size_t) {});
    list(columnMemos_, "Column", show);
    list(columnTotalMemos_, "ColumnTotal", noExpressions);
    list(rowMemos_, "Row", show);
    list(rowTotalMemos_, "RowTotal", noExpressions);
    // StartTrees sets the visibility of corners 0 to 2 from the show options, so only the captions
    // of the row levels are switched on here.
    list(cornerMemos_, "Corner", [](TfrxCustomMemoView& m, size_t i) {
        if (i > 2)
            m.SetVisible(true);
    });
}

// --- per-level arrays ------------------------------------------------------------------

TfrxCrossFunction TfrxCustomCrossView::GetCellFunctions(int index) const
{
    // The bound is the highest possible level, not the current one, so a function may be set for a
    // level that is added later. The sort arrays below follow the same rule.
    platform::CheckListIndex(index, frxMaxCrossLevels);
    return cellFunctions_[size_t(index)];
}

void TfrxCustomCrossView::SetCellFunctions(int index, TfrxCrossFunction value)
{
    platform::CheckListIndex(index, frxMaxCrossLevels);
    cellFunctions_[size_t(index)] = value;
}

TfrxCrossSortOrder TfrxCustomCrossView::GetColumnSort(int index) const
{
    platform::CheckListIndex(index, frxMaxCrossLevels);
    return columnSort_[size_t(index)];
}

void TfrxCustomCrossView::SetColumnSort(int index, TfrxCrossSortOrder value)
{
    platform::CheckListIndex(index, frxMaxCrossLevels);
    columnSort_[size_t(index)] = value;
}

TfrxCrossSortOrder TfrxCustomCrossView::GetRowSort(int index) const
{
    platform::CheckListIndex(index, frxMaxCrossLevels);
    return rowSort_[size_t(index)];
}

void TfrxCustomCrossView::SetRowSort(int index, TfrxCrossSortOrder value)
{
    platform::CheckListIndex(index, frxMaxCrossLevels);
    rowSort_[size_t(index)] = value;
}

void TfrxCustomCrossView::SetNextCross(TfrxCustomCrossView* value)
{
    // The old link is released before the new one is stored. Setting the same object again removes
    // and renews the registration, and null only detaches.
    if (nextCross_ != nullptr)
        nextCross_->RemoveFreeNotification(this);
    nextCross_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TfrxCustomCrossView::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxView::Notification(component, operation);
    // Forgets a cross-tab that is being removed; otherwise the destructor would call into a freed
    // object through SetNextCross.
    if (operation == platform::TOperation::opRemove && component == nextCross_)
        nextCross_ = nullptr;
}

// --- the matrix ------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseInvalidCross()
{
    throw platform::Exception(QStringLiteral("Cross-tab is not valid"));
}

bool AllNull(const std::vector<Variant>& values)
{
    // An empty list counts as null, so an axis without levels does not keep an otherwise empty
    // record from being suppressed.
    return std::all_of(values.begin(), values.end(), [](const Variant& v) { return v.IsNull(); });
}

const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

void TfrxCustomCrossView::AddValue(const std::vector<Variant>& rows, const std::vector<Variant>& columns,
                                   const std::vector<Variant>& cells)
{
    // Comes before the test for a matrix, so an invalid cross-tab raises even when the values
    // would have been dropped.
    if (!IsCrossValid())
        RaiseInvalidCross();
    // Before BeginMatrix there is nothing to add to, and the values are ignored.
    if (rows_ == nullptr)
        return;
    // The level counts are those the matrix was created with; the properties may have changed
    // since then.
    const int cellLevels = rows_->CellLevels();
    // Too few values raise, surplus ones are ignored. An axis without levels is not checked,
    // because its values are not used.
    if ((!noRows_ && int(rows.size()) < rows_->Levels()) || (!noColumns_ && int(columns.size()) < columns_->Levels())
        || int(cells.size()) < cellLevels)
        RaiseInvalidCross();
    // Only a record that is null throughout is skipped. A null key with a value, or a key without
    // values, still gets its row and column.
    if (suppressNullRecords_ && AllNull(rows) && AllNull(columns) && AllNull(cells))
        return;
    // Values may follow EndMatrix; the total rows and columns must be gone before new keys are
    // looked up.
    DropTotals();
    static const Variant nullKey = Variant::Null();
    // Without levels, all records meet in one row or column under a single null key. The key is
    // static, as the lookup takes a pointer to it.
    TfrxCrossColumn* column = columns_->Column(noColumns_ ? &nullKey : columns.data());
    TfrxCrossRow* row = rows_->Row(noRows_ ? &nullKey : rows.data());
    // The column is looked up first because its CellIndex selects this row's cells. The result
    // points to cellLevels cells in sequence, one per cell level.
    TfrxCrossCell* chain = row->Chain(column->CellIndex);
    for (int i = 0; i < cellLevels; ++i) {
        Variant x = cells[size_t(i)];
        // Counting turns a value into 1 and a null into 0 before the merge: 5, null and 7 become 1
        // + 0 + 1 = 2.
        if (cellFunctions_[size_t(i)] == cfCount)
            x = Variant(x.IsNull() ? 0 : 1);
        TfrxCrossCell& cell = chain[i];
        // The first value is taken as it is. If it is null, the cell stays null and the next value
        // is again treated as the first.
        if (cell.Value.IsNull()) {
            cell.Value = x;
        } else if (x.IsNull()) {
            // A missing value adds nothing; it must not wipe what the cell holds.
            continue;
        } else if (cell.Value.IsString()) {
            // Text is collected line by line. The duplicate test puts line breaks around both
            // sides so that only whole lines match: "12" is not found in "123", but it is in "7",
            // "12".
            const QString text = platform::VarToStr(x);
            if (!allowDuplicates_
                && (kLineBreak + cell.Value.AsString() + kLineBreak).contains(kLineBreak + text + kLineBreak))
                continue;
            cell.Value = Variant(cell.Value.AsString() + kLineBreak + text);
        } else {
            // Other values are summed here whatever the level's function is; only cfCount changes
            // the merge. The functions are applied to the totals by frxComputeCrossTotals.
            cell.Value = cell.Value + x;
        }
    }
}

void TfrxCustomCrossView::BeginMatrix()
{
    // The header trees are released before the rows and columns they were built from.
    columnHeader_.reset();
    rowHeader_.reset();
    corner_.reset();
    rows_.reset();
    columns_.reset();
    // Recorded for the life of this matrix, so that later level changes do not alter how AddValue
    // reads its keys.
    noRows_ = rowLevels_ == 0;
    noColumns_ = columnLevels_ == 0;
    // Zero levels become one, which gives the single null key a place to be stored.
    rows_ = std::make_unique<TfrxCrossRows>(std::max(rowLevels_, 1), rowSort_, cellLevels_);
    columns_ = std::make_unique<TfrxCrossColumns>(std::max(columnLevels_, 1), columnSort_);
    dataColumns_ = 0;
    totalsAdded_ = false;
    // Needs rows_ and columns_, from which it reads the level counts.
    StartTrees();
}

void TfrxCustomCrossView::StartTrees()
{
    const int cellLevels = rows_->CellLevels();
    // Created first, because the row and column headers keep a plain pointer to it. Both EndMatrix
    // and BeginMatrix come through here, so header nodes from before either call are no longer
    // valid.
    corner_ = std::make_unique<TfrxCrossHeader>(TfrxCrossTreeKind::Corner, 1, cellLevels);
    corner_->Memo = cornerMemos_[0];
    corner_->Value = Variant(frxCrossCaptionOf(*cornerMemos_[0]));
    corner_->LevelMemos = &cornerMemos_;
    corner_->TotalMemos = &cornerMemos_;

    rowHeader_ = std::make_unique<TfrxCrossHeader>(TfrxCrossTreeKind::Row, rows_->Levels(), cellLevels);
    rowHeader_->LevelMemos = &rowMemos_;
    rowHeader_->TotalMemos = &rowTotalMemos_;
    // Cell captions are needed from two cell levels on. They go to the row header normally and to
    // the column header with plain cells, so never to both.
    rowHeader_->HasCellHeaders = cellLevels >= 2 && !plainCells_;
    rowHeader_->NoLevels = noRows_;
    rowHeader_->Corner = corner_.get();

    columnHeader_ = std::make_unique<TfrxCrossHeader>(TfrxCrossTreeKind::Column, columns_->Levels(), cellLevels);
    columnHeader_->Memo = cornerMemos_[1];
    columnHeader_->Value = Variant(frxCrossCaptionOf(*cornerMemos_[1]));
    columnHeader_->LevelMemos = &columnMemos_;
    columnHeader_->TotalMemos = &columnTotalMemos_;
    columnHeader_->HasCellHeaders = cellLevels >= 2 && plainCells_;
    columnHeader_->NoLevels = noColumns_;
    columnHeader_->Corner = corner_.get();

    // The corner fills the space where the two headers meet, so it needs row levels and both
    // headers visible. Its own memo also needs column levels and the title, and memo 2 needs cell
    // captions on the row side.
    const bool cornerVisible = showCorner_ && !noRows_ && showColumnHeader_ && showRowHeader_;
    corner_->Visible = cornerVisible;
    cornerMemos_[0]->SetVisible(cornerVisible && !noColumns_ && showTitle_);
    cornerMemos_[2]->SetVisible(cornerVisible && cellLevels >= 2 && !plainCells_);
    columnHeader_->Visible = showColumnHeader_;
    // Only the grand total, index 0, follows the show option here. An axis without levels has no
    // such total to show.
    columnTotalMemos_[0]->SetVisible(showColumnTotal_ && !noColumns_);
    cornerMemos_[1]->SetVisible(showTitle_ && columnHeader_->Visible);
    columnMemos_[0]->SetVisible(columnHeader_->Visible && !noColumns_);
    rowHeader_->Visible = !noRows_ && showRowHeader_;
    rowTotalMemos_[0]->SetVisible(showRowTotal_ && !noRows_);
}

void TfrxCustomCrossView::DropTotals()
{
    if (!totalsAdded_)
        return;
    rows_->RemoveTotals();
    columns_->RemoveTotals();
    // Total columns had added cells to the rows. If 5 data columns had grown to 8, each row is cut
    // back to 5, so a new column does not pick up old totals.
    for (int i = 0; i < rows_->Count(); ++i)
        rows_->Rows(i)->TruncateChains(dataColumns_);
    totalsAdded_ = false;
}

void TfrxCustomCrossView::EndMatrix()
{
    // Without a BeginMatrix the result is an empty matrix, not an error.
    if (rows_ == nullptr)
        BeginMatrix();
    // Makes repeated calls harmless: totals of an earlier run are removed before new ones are
    // built.
    DropTotals();
    // Must be taken before the trees are built, since these add the total columns; DropTotals
    // later cuts back to this number.
    dataColumns_ = columns_->Count();
    StartTrees();
    frxBuildCrossTree(*columns_, *columnHeader_, !noColumns_);
    frxBuildCrossTree(*rows_, *rowHeader_, !noRows_);
    totalsAdded_ = true;
    // One caption per row level, from corner template 3 on. The second condition stops at the end
    // of the list if there are fewer templates than levels.
    for (int i = 0; i < rowLevels_ && 3 + i < int(cornerMemos_.size()); ++i) {
        TfrxCrossHeader* child = corner_->AddChild();
        child->Memo = cornerMemos_[size_t(3 + i)];
        child->Value = Variant(frxCrossCaptionOf(*child->Memo));
    }
    // The caption over the cell headers comes after those of the row levels. Two row levels and
    // two cell levels use the templates 3, 4 and 2, in that order.
    if (rowHeader_->HasCellHeaders) {
        TfrxCrossHeader* child = corner_->AddChild();
        child->Memo = cornerMemos_[2];
        child->Value = Variant(frxCrossCaptionOf(*child->Memo));
    }
    // Needs both finished trees, because these decide which rows and columns are totals. The
    // layout follows, when the values are final.
    frxComputeCrossTotals(*rows_, *columns_, *columnHeader_, *rowHeader_, cellFunctions_);
    LayOut();
}

int TfrxCustomCrossView::ColCount() const
{
    return columns_ != nullptr ? columns_->Count() : 0;
}

int TfrxCustomCrossView::RowCount() const
{
    return rows_ != nullptr ? rows_->Count() : 0;
}

Variant TfrxCustomCrossView::GetValue(int row, int column, int cellLevel)
{
    // Without a matrix both counts are zero, so the test ends before rows_ is used. Positions out
    // of range give null, not an exception.
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColCount() || cellLevel < 0
        || cellLevel >= rows_->CellLevels())
        return Variant::Null();
    // The cells are found through the column's CellIndex and not its position, so sorting the
    // columns does not require moving the cells.
    return rows_->Rows(row)->Chain(columns_->Columns(column)->CellIndex)[cellLevel].Value;
}

Variant TfrxCustomCrossView::GetColumnIndexes(int column) const
{
    if (column < 0 || column >= ColCount())
        return Variant::Null();
    return platform::VarArrayOf(columns_->Items(column)->Indexes);
}

Variant TfrxCustomCrossView::GetRowIndexes(int row) const
{
    if (row < 0 || row >= RowCount())
        return Variant::Null();
    return platform::VarArrayOf(rows_->Items(row)->Indexes);
}

bool TfrxCustomCrossView::IsTotalColumn(int index) const
{
    return index >= 0 && index < ColCount() && columns_->Items(index)->IsTotal();
}

bool TfrxCustomCrossView::IsTotalRow(int index) const
{
    return index >= 0 && index < RowCount() && rows_->Items(index)->IsTotal();
}

double TfrxCustomCrossView::ColumnHeaderHeight()
{
    return columnHeader_ != nullptr ? columnHeader_->Height() : 0;
}

double TfrxCustomCrossView::RowHeaderWidth()
{
    // A cross-tab without row levels takes no width for row headers, although the header object
    // exists.
    return rowHeader_ != nullptr && !noRows_ ? rowHeader_->Width() : 0;
}

// --- events ----------------------------------------------------------------------------

TfrxReport* TfrxCustomCrossView::RunningReport() const
{
    auto* report = dynamic_cast<TfrxReport*>(Report());
    // Gives null for a report that is not running, so callers can test both conditions at once.
    return report != nullptr && report->Engine().Running() ? report : nullptr;
}

void TfrxCustomCrossView::DoCalcWidth(int columnIndex, const Variant& columnValues, double& width)
{
    if (!onCalcWidth_.isEmpty())
        if (TfrxReportBase* report = frxReportOf(this)) {
            // The script handler receives the width as element 2 of the array and may change it
            // there; it is read back after the event.
            Variant params = platform::VarArrayOf({Variant(columnIndex), columnValues, Variant(width)});
            report->DoParamEvent(onCalcWidth_, params);
            width = platform::VarArrayGet(params, {2}).AsDouble();
        }
    // The native callback runs second, so it sees the width the script has set and has the last
    // word.
    if (OnBeforeCalcWidth)
        OnBeforeCalcWidth(columnIndex, columnValues, width);
}

void TfrxCustomCrossView::DoCalcHeight(int rowIndex, const Variant& rowValues, double& height)
{
    if (!onCalcHeight_.isEmpty())
        if (TfrxReportBase* report = frxReportOf(this)) {
            // Same exchange as for the width: the height travels as element 2, and the callback
            // after the script can still change it.
            Variant params = platform::VarArrayOf({Variant(rowIndex), rowValues, Variant(height)});
            report->DoParamEvent(onCalcHeight_, params);
            height = platform::VarArrayGet(params, {2}).AsDouble();
        }
    if (OnBeforeCalcHeight)
        OnBeforeCalcHeight(rowIndex, rowValues, height);
}

void TfrxCustomCrossView::DoPrintCell(TfrxCustomMemoView* memo, int rowIndex, int columnIndex, int cellIndex,
                                      const Variant& rowValues, const Variant& columnValues, const Variant& value)
{
    if (!onPrintCell_.isEmpty())
        if (TfrxReportBase* report = frxReportOf(this)) {
            // Nothing is read back from the array. A handler changes the output through the memo,
            // which is passed as an object.
            Variant params =
                platform::VarArrayOf({Variant::FromObject(memo), Variant(rowIndex), Variant(columnIndex),
                                      Variant(cellIndex), rowValues, columnValues, value});
            report->DoParamEvent(onPrintCell_, params);
        }
    if (OnBeforePrintCell)
        OnBeforePrintCell(memo, rowIndex, columnIndex, cellIndex, rowValues, columnValues, value);
}

void TfrxCustomCrossView::DoPrintHeader(bool column, TfrxCustomMemoView* memo, const TfrxCrossHeader& node)
{
    const QString& handler = column ? onPrintColumnHeader_ : onPrintRowHeader_;
    const TfrxPrintHeaderEvent& event = column ? OnBeforePrintColumnHeader : OnBeforePrintRowHeader;
    // Leaves early when nobody listens, which saves building the index and value arrays for every
    // header.
    if (handler.isEmpty() && !event)
        return;
    const Variant indexes = node.GetIndexes();
    const Variant values = node.GetValues();
    if (!handler.isEmpty())
        if (TfrxReportBase* report = frxReportOf(this)) {
            Variant params = platform::VarArrayOf({Variant::FromObject(memo), indexes, values, node.Value});
            report->DoParamEvent(handler, params);
        }
    if (event)
        event(memo, indexes, values, node.Value);
}

// --- report time -----------------------------------------------------------------------

void TfrxCustomCrossView::BeforeStartReport()
{
    // The templates are registered with the script before the report starts, so that its code can
    // refer to them by name.
    NameTemplates(true);
}

void TfrxCustomCrossView::AddSourceObjects()
{
    TfrxReportBase* report = frxReportOf(this);
    TfrxCustomPreviewPages* pages = report != nullptr ? report->PreviewPages() : nullptr;
    if (pages == nullptr)
        return;
    // The templates belong to no page, so they are added to the source page one by one. Without a
    // report or preview pages the step is skipped.
    for (TfrxCustomMemoView* memo : AllTemplates())
        pages->AddToSourcePage(memo);
}

void TfrxCustomCrossView::BeforePrint()
{
    TfrxView::BeforePrint();
    // With the option off, values added before printing stay in the matrix.
    if (clearBeforePrint_)
        BeginMatrix();
}

// --- the "Memos" payload ---------------------------------------------------------------

namespace {

// The names must keep the order of ListIndex below: WriteMemos creates the lists in this order and
// picks them by that index, and ReadMemos looks a name up by it.
const char* const kListNames[] = {"cellmemos", "cellheadermemos", "columnmemos", "columntotalmemos", "cornermemos",
                                  "rowmemos",  "rowtotalmemos",   "cellfunctions", "columnsort",     "rowsort"};

enum ListIndex {
    lCells,
    lCellHeaders,
    lColumns,
    lColumnTotals,
    lCorners,
    lRows,
    lRowTotals,
    lFunctions,
    lColumnSort,
    lRowSort
};

// The number an "item" holds, checked against the enumeration it stands for.
int ItemNumber(const TfrxXMLItem& item, const platform::TTypeInfo& type)
{
    const QString text = item.Text().trimmed();
    const int value = platform::StrToInt(text);
    // The number is cast to the enumeration by the callers, so one outside its range has to be
    // stopped here. Text that is not a number already fails in the conversion.
    if (value < type.MinValue() || value > type.MaxValue())
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, type.Name()));
    return value;
}

} // namespace

// The new object is of the memo's own class, so a dot-matrix template returns to dot-matrix
// defaults and an ordinary one to its own.
void TfrxCustomCrossView::ResetTemplate(TfrxCustomMemoView& memo)
{
    // Attributes are written only where they differ from a new object's, so
    // a template starts from a new object's values before it is read.
    const std::unique_ptr<platform::TComponent> fresh(memo.ClassInfo().CreateComponent(nullptr));
    memo.Clear();
    memo.Assign(fresh.get());
}

QByteArray TfrxCustomCrossView::WriteMemos()
{
    TfrxXMLDocument document;
    TfrxXMLItem* root = document.Root();
    root->SetName(QStringLiteral("cross"));
    // All lists are created first, including those that stay empty, so that ListIndex can be used
    // as a position.
    std::vector<TfrxXMLItem*> lists;
    for (const char* name : kListNames)
        lists.push_back(root->Add(QLatin1String(name)));
    // The serializer is built on a stream, but the components go into the document's items. The
    // result comes from the document, not from this stream.
    platform::TMemoryStream scratch;
    TfrxXMLSerializer serializer(&scratch);
    serializer.SetOwner(Report());
    const auto write = [&serializer](TfrxCustomMemoView* memo, TfrxXMLItem* list) {
        serializer.WriteRootComponent(memo, true, list->Add());
    };
    const auto item = [](TfrxXMLItem* list, int value) { list->Add(QStringLiteral("item"))->SetText(QString::number(value)); };
    // Functions are written for the current cell levels only, whereas templates are written in
    // full, including those kept from higher levels.
    for (int i = 0; i < cellLevels_; ++i)
        item(lists[lFunctions], cellFunctions_[size_t(i)]);
    for (TfrxCustomMemoView* memo : cellHeaderMemos_)
        write(memo, lists[lCellHeaders]);
    for (TfrxCustomMemoView* memo : cellMemos_)
        write(memo, lists[lCells]);
    // One index serves the headers, their totals and the sort order, which relies on both lists
    // having the same length. EnsureTemplates gives them equal counts.
    for (size_t i = 0; i < columnMemos_.size(); ++i) {
        write(columnMemos_[i], lists[lColumns]);
        write(columnTotalMemos_[i], lists[lColumnTotals]);
        item(lists[lColumnSort], columnSort_[i]);
    }
    for (size_t i = 0; i < rowMemos_.size(); ++i) {
        write(rowMemos_[i], lists[lRows]);
        write(rowTotalMemos_[i], lists[lRowTotals]);
        item(lists[lRowSort], rowSort_[i]);
    }
    for (TfrxCustomMemoView* memo : cornerMemos_)
        write(memo, lists[lCorners]);
    platform::TMemoryStream out;
    document.SaveToStream(out);
    return out.Bytes();
}

// Fills the templates that exist and creates none, so the levels must be set before the payload is
// read. Surplus items in the payload are ignored.
void TfrxCustomCrossView::ReadMemos(const QByteArray& bytes)
{
    TfrxXMLDocument document;
    {
        platform::TMemoryStream in;
        in.WriteBuffer(bytes.constData(), bytes.size());
        in.SetPosition(0);
        document.LoadFromStream(in);
    }
    TfrxXMLItem* root = document.Root();
    // Lists are found by name without regard to case, so their order in the payload does not
    // matter. A missing list gives null, which element accepts.
    const auto list = [root](ListIndex index) -> TfrxXMLItem* {
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Name().compare(QLatin1String(kListNames[index]), Qt::CaseInsensitive) == 0)
                return root->Items(i);
        return nullptr;
    };
    // A missing list and a list that is too short look the same to the callers: both give null.
    const auto element = [](TfrxXMLItem* items, size_t i) -> TfrxXMLItem* {
        return items != nullptr && i < size_t(items->Count()) ? items->Items(int(i)) : nullptr;
    };
    platform::TMemoryStream scratch;
    TfrxXMLSerializer serializer(&scratch);
    serializer.SetOwner(Report());
    // The format is known only after the document has loaded, and it must be set before the first
    // component is read.
    serializer.SetOldFormat(document.OldVersion());
    // Without an item the template keeps its present settings; it is reset only when there is
    // something to read.
    const auto read = [&](TfrxCustomMemoView* memo, TfrxXMLItem* item) {
        if (item == nullptr)
            return;
        ResetTemplate(*memo);
        serializer.ReadRootComponent(memo, item);
    };
    TfrxXMLItem* functions = list(lFunctions);
    for (int i = 0; i < cellLevels_; ++i) {
        TfrxXMLItem* item = element(functions, size_t(i));
        // A level without an entry gets cfNone, not the sum a new cross-tab starts with. A missing
        // sort order below becomes ascending.
        cellFunctions_[size_t(i)] =
            item != nullptr ? TfrxCrossFunction(ItemNumber(*item, TypeInfoTfrxCrossFunction())) : cfNone;
    }
    TfrxXMLItem* cellHeaders = list(lCellHeaders);
    for (size_t i = 0; i < cellHeaderMemos_.size(); ++i)
        read(cellHeaderMemos_[i], element(cellHeaders, i));
    TfrxXMLItem* cells = list(lCells);
    for (size_t i = 0; i < cellMemos_.size(); ++i)
        read(cellMemos_[i], element(cells, i));
    // Reads both axes in the same way. As in writing, headers and totals share an index and must
    // be equally long.
    const auto axis = [&](std::vector<TfrxCustomMemoView*>& memos, std::vector<TfrxCustomMemoView*>& totals,
                          TfrxSortArray& sort, ListIndex memoList, ListIndex totalList, ListIndex sortList) {
        TfrxXMLItem* memoItems = list(memoList);
        TfrxXMLItem* totalItems = list(totalList);
        TfrxXMLItem* sortItems = list(sortList);
        for (size_t i = 0; i < memos.size(); ++i) {
            read(memos[i], element(memoItems, i));
            read(totals[i], element(totalItems, i));
            TfrxXMLItem* item = element(sortItems, i);
            sort[i] = item != nullptr ? TfrxCrossSortOrder(ItemNumber(*item, TypeInfoTfrxCrossSortOrder()))
                                      : soAscending;
        }
    };
    axis(columnMemos_, columnTotalMemos_, columnSort_, lColumns, lColumnTotals, lColumnSort);
    axis(rowMemos_, rowTotalMemos_, rowSort_, lRows, lRowTotals, lRowSort);
    TfrxXMLItem* corners = list(lCorners);
    for (size_t i = 0; i < cornerMemos_.size(); ++i)
        read(cornerMemos_[i], element(corners, i));
    // Reading goes on past problems the serializer has collected; they are appended to the
    // report's messages instead of being raised.
    if (!serializer.Errors().isEmpty())
        if (TfrxReportBase* report = frxReportOf(this))
            report->Errors() += serializer.Errors();
}

void TfrxCustomCrossView::DefineProperties(platform::TFiler& filer)
{
    TfrxView::DefineProperties(filer);
    // The payload is a single binary property because the templates are not components owned by
    // the cross-tab. Both functions capture this object and must be called while it exists.
    filer.DefineBinaryProperty(
        QStringLiteral("Memos"), [this](const QByteArray& bytes) { ReadMemos(bytes); },
        [this]() { return WriteMemos(); }, true);
}

} // namespace vizadivive
