// Printing the cross-tab while a report builds: the column header, the row
// header and the corner become text objects, the cells become text objects
// one row at a time, and a matrix wider or higher than the page is cut into
// column parts and row parts printed on several pages, the headers repeated.
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/objects/cross_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace vizadivive {

using platform::Variant;

namespace {

// An object crossing a cut by this much or less stays whole in the earlier part.
constexpr double kCutTolerance = 5;
// Lengths in millimetres and pixels meet with rounding: a leaf that ends
// this close to the page's edge still fits.
constexpr double kFitTolerance = 0.01;

// What a template stores, copied property by property through its type
// information (every stored published property, its formats and
// highlights, its text), without a round trip through XML: a matrix makes a
// text object per header and per cell.
void CopyProperties(const TfrxCustomMemoView& from, TfrxCustomMemoView& to)
{
    for (const platform::TPropInfo* prop : from.ClassInfo().Properties()) {
        if (!prop->HasSetter() || !prop->IsStored(from))
            continue;
        const QString& name = prop->Name();
        if (name == QLatin1String("Name") || name == QLatin1String("DisplayFormat")
            || name == QLatin1String("Highlight"))
            continue;
        const platform::TTypeKind kind = prop->Kind();
        if (platform::IsOrdinalKind(kind)) {
            prop->SetOrd(to, prop->GetOrd(from));
        } else if (kind == platform::TTypeKind::tkFloat) {
            prop->SetFloat(to, prop->GetFloat(from));
        } else if (platform::IsStringKind(kind)) {
            prop->SetStr(to, prop->GetStr(from));
        } else if (kind == platform::TTypeKind::tkVariant) {
            prop->SetVariant(to, prop->GetVariant(from));
        } else if (kind == platform::TTypeKind::tkClass) {
            platform::TObject* value = prop->GetObject(from);
            auto* persistent = dynamic_cast<platform::TPersistent*>(value);
            if (value == nullptr || dynamic_cast<platform::TComponent*>(value) != nullptr || persistent == nullptr) {
                prop->SetObject(to, value);
            } else if (auto* target = dynamic_cast<platform::TPersistent*>(prop->GetObject(to))) {
                target->Assign(persistent);
            }
        }
    }
    if (from.Formats()->Count() > 0)
        to.Formats()->Assign(from.Formats());
    if (from.Highlights()->Count() > 0)
        to.Highlights()->Assign(from.Highlights());
    to.SetText(from.Text());
}

// A copy of a template, out of every tree while it is made, so that no name
// it carries meets another: the copies themselves go unnamed.
TfrxCustomMemoView* CopyOf(const TfrxCustomMemoView& source, TfrxComponent* parent, bool withChildren)
{
    std::unique_ptr<platform::TComponent> made(source.ClassInfo().CreateComponent(nullptr));
    auto* copy = dynamic_cast<TfrxCustomMemoView*>(made.get());
    CopyProperties(source, *copy);
    if (withChildren) {
        for (TfrxComponent* child : source.Objects()) {
            auto* inside = dynamic_cast<TfrxComponent*>(child->ClassInfo().CreateComponent(nullptr));
            if (inside == nullptr)
                continue;
            inside->AssignAll(child);
            for (TfrxComponent* object : inside->AllObjects())
                object->SetName(QString());
            inside->SetParent(copy);
        }
    }
    copy->FOriginalComponent = source.FOriginalComponent;
    copy->FAliasName = source.FAliasName;
    copy->SetParent(parent);
    return static_cast<TfrxCustomMemoView*>(made.release());
}

void SetBoundsOf(TfrxComponent& object, double left, double top, double width, double height, bool dotMatrix)
{
    auto* dmp = dynamic_cast<TfrxDMPMemoView*>(&object);
    if (dmp == nullptr) {
        object.SetBounds(left, top, width, height);
        return;
    }
    // Dot-matrix frames fall between character cells: the text sits one
    // cell in from the place it was given.
    if (dotMatrix)
        dmp->SetBoundsDirect(left + frxCharWidth, top + frxCharHeight, width - frxCharWidth, height - frxCharHeight);
    else
        dmp->SetBoundsDirect(left, top, width, height);
}

void RemoveFrameLine(TfrxComponent& object, quint8 line)
{
    if (auto* view = dynamic_cast<TfrxView*>(&object))
        view->Frame()->SetTyp(view->Frame()->Typ() & ~line);
}

void AddFrameLine(TfrxView& view, quint8 line)
{
    view.Frame()->SetTyp(view.Frame()->Typ() | line);
}

// One part of a cut axis: the band with its header objects and its first
// and last leaf; clip is the length its objects may take in the band when
// one leaf alone is longer than the page (0 otherwise).
struct TCutPart {
    std::unique_ptr<TfrxNullBand> Band;
    int FromIndex = 0;
    int ToIndex = 0;
    double Clip = 0;
};

} // namespace

class TfrxCrossPrinter {
public:
    TfrxCrossPrinter(TfrxCustomCrossView& cross, TfrxReport& report)
        : c_(cross), report_(report), engine_(report.Engine()), pages_(*report.PreviewPages())
    {
    }

    void Print();

private:
    using Part = TCutPart;

    std::unique_ptr<TfrxNullBand> NewBand() const { return std::make_unique<TfrxNullBand>(&c_); }
    TfrxCustomMemoView* MakeHeaderObject(TfrxCrossHeader& node, TfrxComponent* band, bool column);
    void FireBeforePrint(TfrxCustomMemoView& object, const QString& name, const Variant& value);
    // Where an axis is cut: the first part's start, free length and band
    // offset, and the free length and offset of the parts after it.
    struct TCutAxis {
        bool columns;
        double start;
        double free;
        double offset;
        double later;
        double laterOffset;
    };
    void CutColumns();
    void CutRows();
    // Cuts before a leaf that ends beyond its part's free length (or that
    // keepTogether sends on), a leaf longer than a page making a part of
    // its own.
    void Cut(TfrxNullBand& scratch, const std::vector<TfrxCrossHeader*>& leaves, std::vector<Part>& parts,
             TCutAxis axis, const std::function<bool(int leaf, double start, double free)>& keepTogether);
    // Moves every scratch object that starts before cut into a new part (or
    // the share of it before the cut), shifted by start along the axis.
    void MakePart(std::vector<Part>& parts, TfrxNullBand& scratch, bool columns, double start, double cut,
                  int from, int to, double clip, double bandOffset);
    void PrintPart(int r, int c, double q);
    void PrintCorner(double x, double y);
    void PrintCells(TfrxCrossHeader& rowLeaf, int rowLeafIndex, const Part& columnPart, double xOffset,
                    double clipWidth);
    // A cell object for the template: one used before when nothing but the
    // printer changes cells, else a new copy.
    TfrxCustomMemoView* TakeCell(const TfrxCustomMemoView& source, TfrxComponent* band);
    // Back to its pool, or freed when it is not pooled.
    void ReleaseCell(TfrxCustomMemoView* cell);
    void ClipError(bool column, int leaf);
    bool Terminated() const { return report_.Terminated(); }
    // Where the matrix lies in its band, below what is above it there; a
    // matrix outside a band has no such place.
    double TopInBand() const
    {
        return dynamic_cast<TfrxBand*>(c_.Parent()) != nullptr ? std::max(0.0, c_.Top()) : 0;
    }
    void Pump() const
    {
        if (!report_.EngineOptions()->EnableThreadSafe())
            platform::ProcessMessages();
    }

    TfrxCustomCrossView& c_;
    TfrxReport& report_;
    TfrxCustomEngine& engine_;
    TfrxCustomPreviewPages& pages_;
    std::vector<TfrxCrossHeader*> columnLeaves_;
    std::vector<TfrxCrossHeader*> rowLeaves_;
    std::vector<Part> columnParts_;
    std::vector<Part> rowParts_;
    double rowHeaderWidth_ = 0;
    double columnHeaderHeight_ = 0;
    double cellsRight_ = 0;
    bool reuseCells_ = false;
    std::vector<std::unique_ptr<TfrxCustomMemoView>> ownedCells_;
    std::unordered_map<const TfrxCustomMemoView*, std::vector<TfrxCustomMemoView*>> freeCells_;
    std::unordered_map<const TfrxCustomMemoView*, const TfrxCustomMemoView*> cellSources_;
};

void TfrxCrossPrinter::ClipError(bool column, int leaf)
{
    report_.Errors() << QStringLiteral("%1: 交叉表的第 %2 %3比页面%4，已在页边截断")
                            .arg(c_.Name())
                            .arg(leaf + 1)
                            .arg(column ? QStringLiteral("栏") : QStringLiteral("列"))
                            .arg(column ? QStringLiteral("宽") : QStringLiteral("高"));
}

void TfrxCrossPrinter::FireBeforePrint(TfrxCustomMemoView& object, const QString& name, const Variant& value)
{
    report_.SetLocalValue(value);
    report_.SetCurObject(name);
    for (TfrxComponent* c : object.AllObjects()) {
        auto* printable = dynamic_cast<TfrxReportComponent*>(c);
        if (printable == nullptr)
            continue;
        report_.DoBeforePrint(printable);
        // The engine asks again as it shows the band; the script has had
        // its say for this object.
        printable->OnBeforePrint = QString();
    }
}

TfrxCustomMemoView* TfrxCrossPrinter::MakeHeaderObject(TfrxCrossHeader& node, TfrxComponent* band, bool column)
{
    TfrxCustomMemoView& source = *node.Memo;
    TfrxCustomMemoView* object = CopyOf(source, band, true);
    object->SetText(source.FormatData(node.Value));
    object->Value = node.Value.IsNull() ? Variant(0) : node.Value;
    for (int i = 0; i < object->Highlights()->Count(); ++i)
        object->Highlights()->Items(i)->SetCondition(QString());
    const TfrxCrossRect& r = node.Bounds;
    SetBoundsOf(*object, r.Left, r.Top, r.Width, r.Height, c_.dotMatrix_);
    object->SetVisible(source.Visible() && r.Width != 0 && r.Height != 0);
    c_.DoPrintHeader(column, object, node);
    FireBeforePrint(*object, source.Name(), node.Value);
    return object;
}

void TfrxCrossPrinter::MakePart(std::vector<Part>& parts, TfrxNullBand& scratch, bool columns, double start,
                                double cut, int from, int to, double clip, double bandOffset)
{
    Part part;
    part.Band = NewBand();
    part.FromIndex = from;
    part.ToIndex = to;
    part.Clip = clip;
    if (columns)
        part.Band->SetLeft(bandOffset);
    else
        part.Band->SetTop(bandOffset);
    const std::vector<TfrxComponent*> objects = scratch.Objects();
    for (TfrxComponent* object : objects) {
        const double begin = columns ? object->Left() : object->Top();
        const double length = columns ? object->Width() : object->Height();
        if (begin >= cut)
            continue;
        TfrxComponent* moved = object;
        if (begin + length > cut + kCutTolerance) {
            auto& memo = static_cast<TfrxCustomMemoView&>(*object);
            TfrxCustomMemoView* share = CopyOf(memo, part.Band.get(), true);
            share->OnBeforePrint = QString();
            share->Value = memo.Value;
            share->SetVisible(memo.Visible());
            const double shareLength = cut - begin;
            if (columns) {
                share->SetBounds(begin, object->Top(), shareLength, object->Height());
                RemoveFrameLine(*share, ftRight);
                object->SetBounds(cut, object->Top(), length - shareLength, object->Height());
                RemoveFrameLine(*object, ftLeft);
            } else {
                share->SetBounds(object->Left(), begin, object->Width(), shareLength);
                RemoveFrameLine(*share, ftBottom);
                object->SetBounds(object->Left(), cut, object->Width(), length - shareLength);
                RemoveFrameLine(*object, ftTop);
            }
            if (auto* dmp = dynamic_cast<TfrxDMPMemoView*>(object)) {
                if (columns)
                    dmp->SetBoundsDirect(dmp->Left() + frxCharWidth, dmp->Top(), dmp->Width() - frxCharWidth,
                                         dmp->Height());
                else
                    dmp->SetBoundsDirect(dmp->Left(), dmp->Top() + frxCharHeight, dmp->Width(),
                                         dmp->Height() - frxCharHeight);
            }
            moved = share;
        } else {
            object->SetParent(part.Band.get());
            if (columns && length <= 0)
                object->SetVisible(false);
        }
        auto* dmp = dynamic_cast<TfrxDMPMemoView*>(moved);
        const auto place = [&](double left, double top, double width, double height) {
            if (dmp != nullptr)
                dmp->SetBoundsDirect(left, top, width, height);
            else
                moved->SetBounds(left, top, width, height);
        };
        double left = moved->Left();
        double top = moved->Top();
        double width = moved->Width();
        double height = moved->Height();
        if (columns)
            left -= start;
        else
            top -= start;
        // A leaf longer than the page is cut at the page's edge.
        if (clip > 0) {
            if (columns && left + width > clip)
                width = std::max(clip - left, 0.0);
            if (!columns && top + height > clip)
                height = std::max(clip - top, 0.0);
        }
        place(left, top, width, height);
    }
    parts.push_back(std::move(part));
}

void TfrxCrossPrinter::Cut(TfrxNullBand& scratch, const std::vector<TfrxCrossHeader*>& leaves,
                           std::vector<Part>& parts, TCutAxis axis,
                           const std::function<bool(int leaf, double start, double free)>& keepTogether)
{
    const auto begin = [&](int i) {
        const TfrxCrossRect& r = leaves[size_t(i)]->Bounds;
        return axis.columns ? r.Left : r.Top;
    };
    const auto end = [&](int i) {
        const TfrxCrossRect& r = leaves[size_t(i)]->Bounds;
        return axis.columns ? r.Right() : r.Bottom();
    };
    const auto next = [&](double at) {
        axis.start = at;
        axis.free = axis.later;
        axis.offset = axis.laterOffset;
    };
    int first = 0;
    const int count = int(leaves.size());
    for (int i = 0; i < count; ++i) {
        const bool fits = end(i) <= axis.start + axis.free + kFitTolerance;
        if (fits && !(keepTogether && keepTogether(i, axis.start, axis.free)))
            continue;
        if (i > first) {
            MakePart(parts, scratch, axis.columns, axis.start, begin(i), first, i - 1, 0, axis.offset);
            next(begin(i));
            first = i;
        }
        // A leaf longer than the page alone is cut at the page's edge.
        if (end(i) > axis.start + axis.free + kFitTolerance) {
            ClipError(axis.columns, i);
            MakePart(parts, scratch, axis.columns, axis.start, end(i), i, i, axis.free, axis.offset);
            next(end(i));
            first = i + 1;
        }
    }
    if (first < count || parts.empty())
        MakePart(parts, scratch, axis.columns, axis.start, std::numeric_limits<double>::max(), first, count - 1, 0,
                 axis.offset);
}

void TfrxCrossPrinter::CutColumns()
{
    std::unique_ptr<TfrxNullBand> scratch = NewBand();
    TfrxCrossHeader& header = *c_.ColumnHeader();
    for (TfrxCrossHeader* node : header.AllItems()) {
        if (node == &header && !c_.ShowTitle())
            continue;
        MakeHeaderObject(*node, scratch.get(), true);
    }
    const double pageWidth = engine_.PageWidth();
    const double start = -c_.Left();
    const auto page = dynamic_cast<TfrxReportPage*>(c_.Page());
    if (page != nullptr && page->EndlessWidth()) {
        const double full =
            (columnLeaves_.empty() ? 0 : columnLeaves_.back()->Bounds.Right()) - start + rowHeaderWidth_;
        if (full > engine_.PageWidth())
            engine_.SetPageWidth(full);
        MakePart(columnParts_, *scratch, true, start, std::numeric_limits<double>::max(), 0,
                 int(columnLeaves_.size()) - 1, 0, rowHeaderWidth_);
        return;
    }
    const double repeated = c_.RepeatHeaders() ? rowHeaderWidth_ : 0;
    Cut(*scratch, columnLeaves_, columnParts_,
        {true, start, pageWidth - rowHeaderWidth_, rowHeaderWidth_, pageWidth - repeated, repeated}, nullptr);
}

void TfrxCrossPrinter::CutRows()
{
    std::unique_ptr<TfrxNullBand> scratch = NewBand();
    double lowest = 0;
    for (TfrxCrossHeader* node : c_.RowHeader()->AllItems()) {
        MakeHeaderObject(*node, scratch.get(), false);
        lowest = std::max(lowest, node->Bounds.Bottom());
    }
    double free = engine_.FreeSpace() - TopInBand() - columnHeaderHeight_;
    if (lowest > free + kFitTolerance && c_.KeepTogether()) {
        engine_.NewPage();
        free = engine_.FreeSpace() - TopInBand() - columnHeaderHeight_;
    }
    const double allowance = c_.RepeatHeaders() ? columnHeaderHeight_ : 0;
    double later = engine_.PageHeight() - engine_.HeaderHeight() - engine_.FooterHeight() - allowance;
    if (auto* band = dynamic_cast<TfrxDataBand*>(c_.Parent()); band != nullptr && band->Header != nullptr)
        if (auto* header = dynamic_cast<TfrxHeader*>(band->Header); header != nullptr && header->ReprintOnNewPage())
            later -= header->Height();
    // A level-0 group that fits on a page is not split between parts.
    const auto keepGroup = [this](int leaf, double start, double free) {
        const TfrxCrossHeader* group = rowLeaves_[size_t(leaf)];
        while (group->Parent() != nullptr && group->Parent()->Parent() != nullptr)
            group = group->Parent();
        return group->Bounds.Height < free && group->Bounds.Bottom() - start > free + kFitTolerance;
    };
    Cut(*scratch, rowLeaves_, rowParts_, {false, 0, free, columnHeaderHeight_, later, allowance},
        c_.KeepRowsTogether() ? std::function<bool(int, double, double)>(keepGroup) : nullptr);
}

void TfrxCrossPrinter::PrintCorner(double x, double y)
{
    if (!c_.ShowRowHeader() || !c_.ShowColumnHeader() || !c_.ShowCorner() || rowLeaves_.empty())
        return;
    for (TfrxCrossHeader* node : c_.Corner()->AllItems()) {
        TfrxCustomMemoView& memo = *node->Memo;
        memo.BeforePrint();
        memo.SetText(platform::VarToStr(node->Value));
        memo.Value = node->Value.IsNull() ? Variant(0) : node->Value;
        const TfrxCrossRect& r = node->Bounds;
        SetBoundsOf(memo, r.Left + x, r.Top + y, r.Width, r.Height, c_.dotMatrix_);
        pages_.AddObject(&memo);
        memo.AfterPrint();
    }
}

TfrxCustomMemoView* TfrxCrossPrinter::TakeCell(const TfrxCustomMemoView& source, TfrxComponent* band)
{
    // A cell that nothing but this printer changes is used again for the
    // next row once its band is on the page; a script or an event may
    // change anything in a cell, so then every cell is a new copy.
    const bool reusable = reuseCells_ && source.OnBeforePrint.isEmpty() && source.Objects().empty();
    if (!reusable)
        return CopyOf(source, band, false);
    std::vector<TfrxCustomMemoView*>& free = freeCells_[&source];
    if (free.empty()) {
        TfrxCustomMemoView* cell = CopyOf(source, nullptr, false);
        ownedCells_.emplace_back(cell);
        cellSources_[cell] = &source;
        free.push_back(cell);
    }
    TfrxCustomMemoView* cell = free.back();
    free.pop_back();
    cell->Frame()->SetTyp(source.Frame()->Typ());
    cell->SetHAlign(source.HAlign());
    cell->LastValue = Variant::Null();
    cell->SetParent(band);
    return cell;
}

void TfrxCrossPrinter::ReleaseCell(TfrxCustomMemoView* cell)
{
    const auto found = cellSources_.find(cell);
    if (found == cellSources_.end()) {
        delete cell;
        return;
    }
    cell->SetParent(nullptr);
    freeCells_[found->second].push_back(cell);
}

void TfrxCrossPrinter::PrintCells(TfrxCrossHeader& rowLeaf, int rowLeafIndex, const Part& columnPart, double xOffset,
                                  double clipWidth)
{
    if (columnPart.FromIndex > columnPart.ToIndex || c_.Rows()->CellLevels() < 1)
        return;
    std::unique_ptr<TfrxNullBand> band = NewBand();
    // Cells used again go back to their pool before the band frees what it holds.
    const platform::TScopeExit release([&] {
        const std::vector<TfrxComponent*> objects = band->Objects();
        for (TfrxComponent* object : objects)
            if (auto* cell = dynamic_cast<TfrxCustomMemoView*>(object); cell != nullptr && cellSources_.contains(cell))
                ReleaseCell(cell);
    });
    band->SetHeight(rowLeaf.Bounds.Height);
    const double x0 = columnLeaves_[size_t(columnPart.FromIndex)]->Bounds.Left;
    const int lastRow = int(rowLeaves_.size()) - 1;
    const int lastColumn = int(columnLeaves_.size()) - 1;
    const int cellLevels = c_.Rows()->CellLevels();
    std::vector<TfrxCustomMemoView*> joinSlots(size_t(std::max(cellLevels, 1)), nullptr);
    TfrxVariables& globals = frxSharedVariables();
    const bool cellEvents = !c_.OnPrintCell().isEmpty() || bool(c_.OnBeforePrintCell);
    for (int j = columnPart.FromIndex; j <= columnPart.ToIndex; ++j) {
        TfrxCrossHeader& columnLeaf = *columnLeaves_[size_t(j)];
        const TfrxCustomCrossView::TCellRef ref = c_.CellOf(rowLeaf, columnLeaf);
        const Variant value = c_.GetValue(ref.Row, ref.Column, ref.Level);
        TfrxCustomMemoView& source = *c_.CellTemplate(rowLeaf.TotalIndex, columnLeaf.TotalIndex, ref.Level);
        TfrxCustomMemoView* cell = TakeCell(source, band.get());
        cell->Value = value.IsNull() ? Variant(0) : value;
        const bool zero = !value.IsString() && (value.IsNull() || cell->Value == Variant(0));
        cell->SetText(source.HideZeros() && zero ? QString()
                                                 : c_.cellMemos_[size_t(ref.Level)]->FormatData(value));
        cell->SetRotation(0);
        double left = columnLeaf.Bounds.Left - x0 + xOffset;
        double width = columnLeaf.Bounds.Width;
        if (clipWidth > 0 && left + width > clipWidth + xOffset)
            width = std::max(clipWidth + xOffset - left, 0.0);
        const double height = rowLeaf.Bounds.Height;
        SetBoundsOf(*cell, left, 0, width, height, c_.dotMatrix_);
        cellsRight_ = std::max(cellsRight_, left + width);
        cell->SetVisible(source.Visible() && width != 0 && height != 0);
        if (cellEvents)
            c_.DoPrintCell(cell, ref.Row, ref.Column, ref.Level, c_.GetRowIndexes(ref.Row),
                           c_.GetColumnIndexes(ref.Column), value);
        if (c_.Border()) {
            if (rowLeafIndex == 0)
                AddFrameLine(*cell, ftTop);
            if (rowLeafIndex == lastRow)
                AddFrameLine(*cell, ftBottom);
            if (j == 0)
                AddFrameLine(*cell, ftLeft);
            if (j == lastColumn)
                AddFrameLine(*cell, ftRight);
        }
        if (c_.JoinEqualCells()) {
            TfrxCustomMemoView*& slot = joinSlots[size_t(c_.PlainCells() ? 0 : ref.Level)];
            if (rowLeaf.IsTotal || columnLeaf.IsTotal) {
                slot = nullptr;
            } else if (slot != nullptr && slot->Value.VarType() == cell->Value.VarType() && slot->Value == cell->Value) {
                slot->SetWidth(slot->Width() + cell->Width());
                slot->SetHAlign(TfrxHAlign::haCenter);
                ReleaseCell(cell);
                continue;
            } else {
                slot = cell;
            }
        }
        globals.SetVariable(QStringLiteral("RowIndex"), Variant(ref.Row));
        globals.SetVariable(QStringLiteral("ColumnIndex"), Variant(ref.Column));
        FireBeforePrint(*cell, source.Name(), value);
        for (TfrxComponent* inside : source.Objects()) {
            auto* made = dynamic_cast<TfrxComponent*>(inside->ClassInfo().CreateComponent(nullptr));
            if (made == nullptr)
                continue;
            made->AssignAll(inside);
            for (TfrxComponent* object : made->AllObjects())
                object->SetName(QString());
            made->SetBounds(made->Left() + cell->Left(), made->Top() + cell->Top(), made->Width(), made->Height());
            made->SetParent(band.get());
            for (TfrxComponent* object : made->AllObjects())
                if (auto* printable = dynamic_cast<TfrxReportComponent*>(object)) {
                    report_.DoBeforePrint(printable);
                    printable->OnBeforePrint = QString();
                }
        }
    }
    band->SetTop(engine_.CurY());
    engine_.ShowBand(band.get());
}

void TfrxCrossPrinter::PrintPart(int r, int c, double q)
{
    const Part& rowPart = rowParts_[size_t(r)];
    const Part& columnPart = columnParts_[size_t(c)];
    const bool headers = c_.RepeatHeaders() || r == 0;
    if (c_.ShowColumnHeader() && headers) {
        columnPart.Band->SetTop(q);
        engine_.ShowBand(columnPart.Band.get());
    }
    if (c_.ShowRowHeader() && (c_.RepeatHeaders() || c == 0) && !rowLeaves_.empty()) {
        TfrxNullBand& band = *rowPart.Band;
        band.SetLeft(c == 0 ? c_.Left() : 0);
        band.SetTop(band.Top() + q);
        engine_.ShowBand(&band);
        band.SetTop(band.Top() - q);
        if (c_.ShowColumnHeader() && headers)
            PrintCorner(band.Left(), q + band.Top() - columnHeaderHeight_);
    }
    engine_.SetCurY(headers ? q + columnHeaderHeight_ : q);
    const double xOffset =
        c_.RepeatHeaders() || c == 0 ? rowHeaderWidth_ + (c == 0 ? c_.Left() : 0) : 0;
    for (int i = rowPart.FromIndex; i <= rowPart.ToIndex; ++i) {
        TfrxCrossHeader& leaf = *rowLeaves_[size_t(i)];
        if (rowPart.Clip > 0 && leaf.Bounds.Height > rowPart.Clip)
            leaf.Bounds.Height = rowPart.Clip;
        PrintCells(leaf, i, columnPart, xOffset, columnPart.Clip);
    }
}

void TfrxCrossPrinter::Print()
{
    columnLeaves_ = c_.ColumnHeader()->TerminalItems();
    rowLeaves_ = c_.RowHeader()->TerminalItems();
    reuseCells_ = c_.OnPrintCell().isEmpty() && !c_.OnBeforePrintCell;
    rowHeaderWidth_ = c_.RowHeaderWidth();
    columnHeaderHeight_ = c_.ColumnHeaderHeight();
    if (TopInBand() + columnHeaderHeight_ >= engine_.FreeSpace())
        engine_.NewPage();
    CutColumns();
    CutRows();
    const int p0 = pages_.CurPage();
    // The band has not been placed yet: it goes where the engine stands, and
    // the matrix where it lies in the band, below whatever is above it there.
    const double bandY = engine_.CurY();
    const double y0 = bandY + TopInBand();
    TfrxVariables& globals = frxSharedVariables();
    globals.SetVariable(QStringLiteral("RowIndex"), Variant(0));
    globals.SetVariable(QStringLiteral("ColumnIndex"), Variant(0));
    const int rowParts = int(rowParts_.size());
    const int columnParts = int(columnParts_.size());
    TfrxCustomCrossView* next = c_.NextCross();
    const auto placeNext = [&] {
        if (next != nullptr)
            next->SetLeft(cellsRight_ + c_.NextCrossGap());
    };
    double after = y0;
    if (!c_.DownThenAcross()) {
        int p = p0;
        double q = y0;
        for (int r = 0; r < rowParts; ++r) {
            for (int c = 0; c < columnParts; ++c) {
                pages_.SetCurPage(p + c);
                PrintPart(r, c, q);
                if (c == 0)
                    after = engine_.CurY();
                if (c == columnParts - 1) {
                    placeNext();
                } else {
                    pages_.SetAddPageAction(apWriteOver);
                    engine_.NewPage();
                }
            }
            if (r < rowParts - 1) {
                pages_.SetAddPageAction(apAdd);
                engine_.BreakAllKeep();
                engine_.NewPage();
                p = pages_.CurPage();
            } else {
                p += columnParts;
            }
            q = engine_.CurY();
            Pump();
            if (Terminated())
                break;
        }
    } else {
        int p = p0;
        for (int c = 0; c < columnParts; ++c) {
            double q = y0;
            for (int r = 0; r < rowParts; ++r) {
                pages_.SetCurPage(p + r);
                PrintPart(r, c, q);
                if (c == 0)
                    after = engine_.CurY();
                if (r == rowParts - 1) {
                    if (columnParts == 1 || c > 0)
                        placeNext();
                } else {
                    engine_.BreakAllKeep();
                    engine_.NewPage();
                    q = engine_.CurY();
                }
            }
            if (c < columnParts - 1)
                engine_.NewPage();
            p += rowParts;
            Pump();
            if (Terminated())
                break;
        }
    }
    if (columnParts > 1)
        engine_.EndPage();
    pages_.SetAddPageAction(apAdd);
    if (next != nullptr) {
        pages_.SetCurPage(c_.DownThenAcross() && columnParts > 1 ? p0 + (columnParts - 1) * rowParts
                                                                   : p0 + columnParts - 1);
        engine_.SetCurY(bandY);
    } else {
        // The report goes on below the last row part, on the page of its
        // first column part.
        pages_.SetCurPage(p0 + rowParts - 1 + (c_.DownThenAcross() ? 0 : (rowParts - 1) * (columnParts - 1)));
        const bool inBand = dynamic_cast<TfrxBand*>(c_.Parent()) != nullptr;
        if (inBand && pages_.CurPage() == p0) {
            // All on the band's own page: the band prints where it stands,
            // what lies above the matrix in it stays there, and what lies
            // below moves down by the room the matrix took beyond its height.
            engine_.SetCurY(bandY);
            const double grown = after - (y0 + c_.Height());
            if (grown > 0) {
                c_.ShiftAmount = grown;
                c_.SetHeight(c_.Height() + grown);
            }
        } else {
            // Continued on later pages, the band goes on below the last
            // part, with the matrix's place in it taken back.
            double y = after - (inBand ? TopInBand() + c_.Height() : 0);
            if (pages_.CurPage() == p0)
                y = std::max(y, bandY);
            engine_.SetCurY(y);
        }
    }
    columnParts_.clear();
    rowParts_.clear();
}

void TfrxCustomCrossView::GetData()
{
    TfrxView::GetData();
    TfrxReportBase* base = frxReportOf(this);
    if (base != nullptr)
        base->SetProgressMessage(frxResources().Get(QStringLiteral("crFillMx")));
    if (IsCrossValid())
        FillMatrix();
    if (base != nullptr)
        base->SetProgressMessage(frxResources().Get(QStringLiteral("crBuildMx")));
    EndMatrix();
    if (TfrxReport* report = RunningReport(); report != nullptr && report->PreviewPages() != nullptr)
        TfrxCrossPrinter(*this, *report).Print();
}

} // namespace vizadivive
