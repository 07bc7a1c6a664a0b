/*
 * Builds the cells of a grid and stores them row by row. Each cell owns one report object; when
 * that object is a memo, text, font, alignment and wrapping are read from it, otherwise from the
 * cell's own copies or the object's caption. Switching a cell to another kind of object goes
 * through ReCreateView, which carries the look across. Rows and the cell list create cells in
 * order and call back into the grid for their defaults, but they never renumber the ranges of
 * cells already there.
 */
#include "zivurozuzidev/gridreport/model/grid_cells.h"

#include "platform/graphics/font.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/gridreport/model/grid.h"

namespace zivurozuzidev {

namespace {

// Objects of this kind are told apart by class name as well, so ReCreateView compares names for
// this kind alone.
constexpr quint8 AddInType = 100;

// Gives nullptr for an object that is no memo. The const_cast lets const getters and setters share
// one lookup.
TRMCustomMemoView* MemoOf(const TRMView* view)
{
    return const_cast<TRMCustomMemoView*>(dynamic_cast<const TRMCustomMemoView*>(view));
}

} // namespace

const platform::TClassInfo& TRMCellInfo::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCellInfo>;
    using C = TRMCellInfo;
    // The range corners and View have a getter only; they change through SetRange and
    // ReCreateView.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCellInfo"), TRMPersistent::StaticClassInfo(),
        {
            P::Integer("StartCol", &C::StartCol),
            P::Integer("StartRow", &C::StartRow),
            P::Integer("EndCol", &C::EndCol),
            P::Integer("EndRow", &C::EndRow),
            P::Bool("MutilCell", &C::MutilCell, &C::SetMutilCell),
            P::Integer("FillColor", &C::FillColor, &C::SetFillColor),
            P::String("Text", &C::Text, &C::SetText),
            P::Object("Font", &C::Font, &C::SetFont),
            P::Bool("AutoWordBreak", &C::AutoWordBreak, &C::SetAutoWordBreak),
            P::Enum("HAlign", TypeInfoTRMHAlign(), &C::HAlign, &C::SetHAlign),
            P::Enum("VAlign", TypeInfoTRMVAlign(), &C::VAlign, &C::SetVAlign),
            P::Object("View", &C::View),
        });
    return info;
}

// Starts with an object of kind 0, because the methods below dereference view_ without checking
// it.
TRMCellInfo::TRMCellInfo()
    : font_(std::make_unique<platform::TFont>(96)), view_(RMCreateObject(0, QString()))
{
}

TRMCellInfo::~TRMCellInfo() = default;

void TRMCellInfo::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMCellInfo>(source);
    if (other == nullptr)
        return;
    // Range and merged flag are copied as they stand, so a cell meant for another place still
    // needs SetRange afterwards.
    AssignFromCell(*other);
    SetFont(other->Font());
    SetAutoWordBreak(other->AutoWordBreak());
    SetHAlign(other->HAlign());
    SetVAlign(other->VAlign());
    // Must precede the object's Assign, so that both objects are of the same kind when the
    // contents are copied.
    ReCreateView(other->view_->Typ, other->view_->ClassName());
    view_->Assign(other->view_.get());
    AttachReport(other->parentReport_);
}

void TRMCellInfo::AssignFromCell(const TRMCellInfo& source)
{
    SetRange(source.startCol_, source.startRow_, source.endCol_, source.endRow_);
    mutilCell_ = source.mutilCell_;
}

// The new object is completed before it replaces the old one, so a refused kind throws with the
// cell unchanged. Kind 100 under a name differing only in case returns early, while kind 100 under
// another name rebuilds. Pointers taken from the old object dangle after a rebuild.
void TRMCellInfo::ReCreateView(quint8 objectType, const QString& className)
{
    if (view_->Typ == objectType &&
        (objectType != AddInType || view_->ClassName().compare(className, Qt::CaseInsensitive) == 0))
        return;
    std::unique_ptr<TRMView> made = RMCreateObject(objectType, className);
    // Bands and objects of no kind have no place in a cell.
    if (!made || !made->CanPlaceOnGridView())
        throw ERMInvalidGridOperation(QStringLiteral("单元格中不能放入类型为 %1 的对象").arg(objectType));
    made->LeftFrame()->Assign(view_->LeftFrame());
    made->RightFrame()->Assign(view_->RightFrame());
    made->TopFrame()->Assign(view_->TopFrame());
    made->BottomFrame()->Assign(view_->BottomFrame());
    made->SetFillColor(view_->FillColor());
    made->SetRestrictions(view_->Restrictions());
    TRMCustomMemoView* oldMemo = MemoOf(view_.get());
    // Text and formatting carry over only from memo to memo; a change to another kind drops the
    // text.
    if (TRMCustomMemoView* newMemo = MemoOf(made.get()); newMemo != nullptr && oldMemo != nullptr) {
        newMemo->SetFont(oldMemo->Font());
        newMemo->SetmmGapLeft(oldMemo->mmGapLeft());
        newMemo->SetmmGapTop(oldMemo->mmGapTop());
        newMemo->SetLineSpacing(oldMemo->LineSpacing());
        newMemo->SetCharacterSpacing(oldMemo->CharacterSpacing());
        newMemo->SetFlags(oldMemo->Flags());
        newMemo->SetHAlign(oldMemo->HAlign());
        newMemo->SetVAlign(oldMemo->VAlign());
        newMemo->SetDisplayFormat(oldMemo->DisplayFormat());
        newMemo->SetFormatFlag(oldMemo->FormatFlag());
        newMemo->SetMemo(oldMemo->Memo());
    }
    view_ = std::move(made);
    // The replacement has not yet been given the cell's report.
    AttachReport(parentReport_);
}

void TRMCellInfo::AttachReport(TRMReport* report)
{
    parentReport_ = report;
    if (view_)
        view_->SetParentReport(report);
}

bool TRMCellInfo::HasMemoView() const
{
    return MemoOf(view_.get()) != nullptr;
}

// Stores the corners unchecked and leaves the merged flag alone, so the caller keeps the two
// consistent.
void TRMCellInfo::SetRange(int startCol, int startRow, int endCol, int endRow)
{
    startCol_ = startCol;
    startRow_ = startRow;
    endCol_ = endCol;
    endRow_ = endRow;
}

QString TRMCellInfo::Text() const
{
    if (const TRMCustomMemoView* memo = MemoOf(view_.get())) {
        QString text = memo->Memo()->Text();
        // Only one closing line break is dropped: "a\r\nb\r\n" reads as "a\r\nb", and "a\r\n\r\n"
        // as "a\r\n".
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        return text;
    }
    return view_->GetDisplayCaption();
}

void TRMCellInfo::SetText(const QString& value)
{
    // Without a memo the text is discarded, as the cell keeps no copy of it.
    if (TRMCustomMemoView* memo = MemoOf(view_.get()))
        memo->Memo()->SetText(value);
}

platform::TFont* TRMCellInfo::Font() const
{
    if (const TRMCustomMemoView* memo = MemoOf(view_.get()))
        return memo->Font();
    return font_.get();
}

void TRMCellInfo::SetFont(platform::TFont* value)
{
    // The cell's copy is written even when a memo is present, so Font still answers with it once
    // the object is no memo. The wrap and alignment setters do the same.
    font_->Assign(value);
    if (TRMCustomMemoView* memo = MemoOf(view_.get()))
        memo->SetFont(value);
}

bool TRMCellInfo::AutoWordBreak() const
{
    if (const TRMCustomMemoView* memo = MemoOf(view_.get()))
        return memo->WordWrap();
    return autoWordBreak_;
}

void TRMCellInfo::SetAutoWordBreak(bool value)
{
    autoWordBreak_ = value;
    if (TRMCustomMemoView* memo = MemoOf(view_.get()))
        memo->SetWordWrap(value);
}

TRMHAlign TRMCellInfo::HAlign() const
{
    if (const TRMCustomMemoView* memo = MemoOf(view_.get()))
        return memo->HAlign();
    return horizAlign_;
}

void TRMCellInfo::SetHAlign(TRMHAlign value)
{
    horizAlign_ = value;
    if (TRMCustomMemoView* memo = MemoOf(view_.get()))
        memo->SetHAlign(value);
}

TRMVAlign TRMCellInfo::VAlign() const
{
    if (const TRMCustomMemoView* memo = MemoOf(view_.get()))
        return memo->VAlign();
    return vertAlign_;
}

void TRMCellInfo::SetVAlign(TRMVAlign value)
{
    vertAlign_ = value;
    if (TRMCustomMemoView* memo = MemoOf(view_.get()))
        memo->SetVAlign(value);
}

platform::TColor TRMCellInfo::FillColor() const
{
    return view_->FillColor();
}

void TRMCellInfo::SetFillColor(platform::TColor value)
{
    view_->SetFillColor(value);
}

// --- rows and the cell list ------------------------------------------------------

TRMRowCell::TRMRowCell(int row, int colCount, TRMGridEx& grid)
{
    // A negative count would turn into a huge size_t; clamped to 0, it gives an empty row.
    cells_.reserve(size_t(std::max(colCount, 0)));
    for (int col = 0; col < colCount; ++col)
        Add(row, col, grid);
}

// Appends at the end; col only tells InitCell the cell's place, so it must equal the row's current
// length.
void TRMRowCell::Add(int row, int col, TRMGridEx& grid)
{
    auto cell = std::make_unique<TRMCellInfo>();
    grid.InitCell(*cell, col, row);
    cell->AttachReport(grid.ParentReport());
    cells_.push_back(std::move(cell));
}

void TRMRowCell::Delete(int index)
{
    // Later cells move one place left but keep their stored columns, which the caller has to
    // correct.
    cells_.erase(cells_.begin() + index);
}

// InitCell runs on the grid during this constructor, so the grid's font and colours must already
// be set.
TRMCells::TRMCells(int colCount, int rowCount, TRMGridEx& grid) : grid_(&grid)
{
    rows_.reserve(size_t(std::max(rowCount, 0)));
    for (int row = 0; row < rowCount; ++row)
        rows_.push_back(std::make_unique<TRMRowCell>(row, colCount, grid));
}

void TRMCells::Insert(int index)
{
    // The new row takes its length from the grid's current ColCount, which must match the other
    // rows. After an insert at 2, the former row 2 sits at index 3 while its cells still say 2.
    rows_.insert(rows_.begin() + index, std::make_unique<TRMRowCell>(index, grid_->ColCount(), *grid_));
}

// The index serves only as the new cells' row number; it must equal the number of rows before the
// call.
void TRMCells::Add(int index)
{
    rows_.push_back(std::make_unique<TRMRowCell>(index, grid_->ColCount(), *grid_));
}

void TRMCells::Delete(int index)
{
    rows_.erase(rows_.begin() + index);
}

} // namespace zivurozuzidev
