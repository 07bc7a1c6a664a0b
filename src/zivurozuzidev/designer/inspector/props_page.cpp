/*
 * Runs a two-column property grid, captions on the left and values on the right, with one in-place
 * editor laid over the value cell of the current row. The items form a tree; RebuildRows flattens
 * its expanded part into FRows, and painting, mouse and keys then work by row index into that
 * vector. Typed text waits in FEditText until Enter, a list pick, a change of row or the loss of
 * focus sends it through ApplyEditText to the item, while an item with AutoUpdate also gets it as
 * it is typed. A write can rebuild the rows, so code that goes on after one looks its item up
 * again by row. A refused value is reported in a dialog, then through WriteFailed. The last part
 * keeps the shared table of property captions, loaded from string resources, which SetCaption
 * consults.
 */
#include "zivurozuzidev/designer/inspector/props_page.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

namespace zivurozuzidev {

using platform::TCanvas;

namespace {

// ColorToRGB first turns system colours into real ones. The low byte is red, so 0x0000FF gives
// QColor(255, 0, 0); passing the number to QColor unsplit would swap red and blue.
QColor ToQColor(platform::TColor color)
{
    const platform::TColor rgb = platform::ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A canvas over an image of the given size, drawing in the grid's font.
struct TImageCanvas {
    // Declared before the canvas so that it is destroyed after it: the canvas draws into this
    // image.
    QImage image;
    TCanvas canvas;
    // At least 1 by 1, because a zero-sized QImage is null and cannot be painted on; a cell
    // squeezed to no width still gets a usable canvas.
    TImageCanvas(QSize size, const platform::TFont& font) : image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
        canvas.SetImageDevice(&image);
        canvas.Font()->Assign(&font);
    }
    // Runs while both members still exist, so the canvas lets go of the image before either is
    // destroyed.
    ~TImageCanvas() { canvas.ReleaseDevice(); }
};

// Measures on a throwaway one-pixel canvas; the measured width does not depend on the image's
// size.
int TextWidthIn(const platform::TFont& font, const QString& text)
{
    TImageCanvas c(QSize(1, 1), font);
    return c.canvas.TextWidth(text);
}

int TextHeightIn(const platform::TFont& font, const QString& text)
{
    TImageCanvas c(QSize(1, 1), font);
    return c.canvas.TextHeight(text);
}

// Draws the entries of an owner-drawn list through the row's item; the
// entries of any other list are plain text.
class TPickListDelegate : public QStyledItemDelegate {
public:
    TPickListDelegate(TRMCustomPropsPage* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

    // The list opens for the current row alone, so the active item is the one whose entries are
    // being drawn.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TRMPropsPageItem* item = grid_->ActiveItem();
        if (item == nullptr || !item->OwnerDrawPickList()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        // The entry is drawn at origin 0, 0 on its own image and then copied to its place, so
        // DrawValue needs to know nothing of the list's scrolling.
        TImageCanvas c(r.size(), grid_->GridFont());
        const bool selected = option.state & QStyle::State_Selected;
        c.canvas.Brush()->SetColor(selected ? platform::clHighlight : platform::clWindow);
        c.canvas.Font()->SetColor(selected ? platform::clHighlightText : platform::clWindowText);
        c.canvas.FillRect(platform::Rect(0, 0, r.width(), r.height()));
        item->DrawValue(index.data().toString(), c.canvas, platform::Rect(0, 0, r.width(), r.height()), selected);
        painter->drawImage(r.topLeft(), c.image);
    }

    // The default height goes into MeasureHeight and comes back unchanged when the item does not
    // override it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (TRMPropsPageItem* item = grid_->ActiveItem(); item != nullptr && item->OwnerDrawPickList()) {
            TImageCanvas c(QSize(1, 1), grid_->GridFont());
            int height = size.height();
            item->MeasureHeight(index.data().toString(), c.canvas, height);
            size.setHeight(height);
        }
        return size;
    }

private:
    TRMCustomPropsPage* grid_;
};

// Null until RMCreatePropInfoList runs and again after RMFreePropInfoList, so users of the table
// check for null first.
TRMPropInfoList* gPropInfoList = nullptr;
// -1 stands for no subscription.
int gPropInfoSubscriber = -1;

} // namespace

// --- TRMObjectList -----------------------------------------------------------------

TRMObjectList::~TRMObjectList()
{
    FreeItems();
}

// Frees from the last item to the first, one at a time; the destructor of an item frees its own
// children in turn.
void TRMObjectList::FreeItems()
{
    while (!items_.empty())
        items_.pop_back();
}

// Returns the new item's index, or -1 when CreateItem gives none. AfterAdd and Changed run only
// once the item is stored.
int TRMObjectList::Add()
{
    BeforeAdd();
    std::unique_ptr<TRMPropsPageItem> item = CreateItem();
    if (item == nullptr)
        return -1;
    items_.push_back(std::move(item));
    AfterAdd();
    // Held back while SetCount is at work, which reports the whole batch once at its end.
    if (!FChangingCount)
        Changed();
    return int(items_.size()) - 1;
}

// An index out of range throws before any hook runs, so the list is unchanged then.
void TRMObjectList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    BeforeDelete();
    // Taken out of the vector before it is destroyed, so the item's destructor runs when the list
    // no longer holds it.
    std::unique_ptr<TRMPropsPageItem> item = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    // Destroyed here and not at the end of the scope: ItemDestroyed has to correct FRows before
    // Changed rebuilds the rows from them.
    item.reset();
    AfterDelete();
    if (!FChangingCount)
        Changed();
}

// An item that is not in this list is ignored; children of its items are not searched.
void TRMObjectList::Remove(TRMPropsPageItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
}

int TRMObjectList::IndexOf(const TRMPropsPageItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return int(i);
    return -1;
}

// Grows or shrinks at the end of the list with a single Changed. Going from 2 to 5 makes three Add
// calls without a rebuild and then one rebuild; a negative count is taken as 0.
void TRMObjectList::SetCount(int value)
{
    value = std::max(0, value);
    if (value == Count())
        return;
    FChangingCount = true;
    try {
        // Stops early when Add returns -1, since the count would otherwise never reach the value.
        while (Count() < value && Add() >= 0) {
        }
        while (Count() > value)
            Delete(Count() - 1);
    } catch (...) {
        // Cleared on failure too, or later Add and Delete calls would no longer report their
        // changes.
        FChangingCount = false;
        throw;
    }
    FChangingCount = false;
    Changed();
}

// --- TRMPropsPageItem --------------------------------------------------------------

TRMPropsPageItem::TRMPropsPageItem(TRMCustomPropsPage* owner, TRMPropsPageItem* parent)
    : FParent(parent), FOwner(owner)
{
}

TRMPropsPageItem::~TRMPropsPageItem()
{
    if (FOwner != nullptr)
        FOwner->ItemDestroyed(this);
    FreeItems();
}

// Children come from the page's factory with this item as parent, so a page subclass decides the
// class of rows at all levels.
std::unique_ptr<TRMPropsPageItem> TRMPropsPageItem::CreateItem()
{
    return FOwner->CreateItem(this);
}

void TRMPropsPageItem::Changed()
{
    FOwner->RebuildRows();
}

// An item left without children is no longer expanded; otherwise children added later would show
// at once, without Expand and its ItemExpanded call.
void TRMPropsPageItem::AfterDelete()
{
    if (Count() == 0)
        FExpanded = false;
}

// Counts the parents: 0 for a top-level row, 1 for its children.
int TRMPropsPageItem::Level() const
{
    int level = 0;
    for (const TRMPropsPageItem* p = FParent; p != nullptr; p = p->FParent)
        ++level;
    return level;
}

// The flag is set first, then the page's ItemExpanded hook may add the children. The update
// bracket holds back the rebuilds those additions ask for, so the grid is laid out once, in
// EndUpdate.
void TRMPropsPageItem::Expand()
{
    if (FExpanded || !HasChildren())
        return;
    FOwner->BeginUpdate();
    try {
        FExpanded = true;
        FOwner->ItemExpanded(this);
        Changed();
    } catch (...) {
        // The bracket must be closed on an exception too: a count left above zero would keep
        // RebuildRows deferring for good.
        FOwner->EndUpdate();
        throw;
    }
    FOwner->EndUpdate();
}

// The mirror of Expand. ItemCollapsed may free the children; if one of them was the current row,
// ItemDestroyed puts its parent in that slot and the parent becomes current.
void TRMPropsPageItem::Collapse()
{
    if (!FExpanded)
        return;
    FOwner->BeginUpdate();
    try {
        FExpanded = false;
        FOwner->ItemCollapsed(this);
        Changed();
    } catch (...) {
        FOwner->EndUpdate();
        throw;
    }
    FOwner->EndUpdate();
}

void TRMPropsPageItem::SetExpandable(TRMPropsPageItemExpandable value)
{
    if (value == FExpandable)
        return;
    FExpandable = value;
    // An item that can no longer have children drops its expanded state, without an ItemCollapsed
    // call.
    if (!HasChildren())
        FExpanded = false;
    Changed();
}

// Also derives the display caption and FPropCommon. Without a table or an entry both equal the
// caption; an entry without a common part uses its PropName for both. An empty caption leaves the
// two as they were.
void TRMPropsPageItem::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    if (!value.isEmpty()) {
        FVirtualCaption = value;
        FPropCommon = value;
        // The strings are copied out at once, because the entry the pointer refers to goes away
        // when the table is reloaded.
        if (const TRMPropInfo* info = RMPropInfoList() ? RMPropInfoList()->Find(value) : nullptr) {
            FVirtualCaption = info->PropName;
            FPropCommon = info->PropCommon.isEmpty() ? FVirtualCaption : info->PropCommon;
        }
    }
    Changed();
}

void TRMPropsPageItem::DoSetDisplayValue(const QString& value)
{
    Store(FDisplayValue, value);
}

void TRMPropsPageItem::SetEditStyle(TRMEditStyle value)
{
    Store(FEditStyle, value);
}

void TRMPropsPageItem::SetReadOnly(bool value)
{
    Store(FReadOnly, value);
}

void TRMPropsPageItem::SetAutoUpdate(bool value)
{
    Store(FAutoUpdate, value);
}

void TRMPropsPageItem::SetOwnerDrawPickList(bool value)
{
    Store(FOwnerDrawPickList, value);
}

// The four defaults leave their arguments alone, so the list stays empty and the sizes the caller
// filled in beforehand stand.
void TRMPropsPageItem::GetPickList(QStringList&) {}
void TRMPropsPageItem::MeasureHeight(const QString&, TCanvas&, int&) {}
void TRMPropsPageItem::MeasureWidth(const QString&, TCanvas&, int&) {}
void TRMPropsPageItem::DrawValue(const QString&, TCanvas&, const platform::TRect&, bool) {}

// --- TRMPropsPageItems -------------------------------------------------------------

std::unique_ptr<TRMPropsPageItem> TRMPropsPageItems::CreateItem()
{
    // A null parent marks a top-level row, which ends the parent walks in Level and RebuildRows.
    return FOwner->CreateItem(nullptr);
}

void TRMPropsPageItems::Changed()
{
    FOwner->RebuildRows();
}

// --- TRMCustomPropsPage ------------------------------------------------------------

TRMCustomPropsPage::TRMCustomPropsPage(QWidget* parent)
    : QAbstractScrollArea(parent), FItems(std::make_unique<TRMPropsPageItems>(this)), FColor(platform::clBtnFace),
      FFont(std::make_unique<platform::TFont>())
{
    setObjectName(QStringLiteral("PropsPage"));
    resize(188, 193);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Must exist before SetGridFont, which sets the font of its line and its list.
    FInplaceEdit = new TRMPropsPageInplaceEdit(this);
    SetGridFont(QStringLiteral("Tahoma"), 8, 1);
    // Reacts to the user's scrolling; SetTopRow's own update of the bar is made with the signals
    // blocked and does not come back here.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != FTopRow)
            SetTopRow(value);
    });
    // Has no parent widget, so the destructor deletes it by hand.
    FHintWnd = new QLabel(nullptr, Qt::ToolTip);
    FHintWnd->setAutoFillBackground(true);
    QPalette hintPalette = FHintWnd->palette();
    hintPalette.setColor(QPalette::Window, ToQColor(platform::clInfoBk));
    hintPalette.setColor(QPalette::WindowText, ToQColor(platform::clInfoText));
    FHintWnd->setPalette(hintPalette);
    FHintWnd->setObjectName(QStringLiteral("PropsPageHint"));
    RebuildRows();
}

TRMCustomPropsPage::~TRMCustomPropsPage()
{
    // From here on RebuildRows returns at once, so freeing the items does not lay out a
    // half-destroyed grid.
    FState |= ppsDestroying;
    // The editor's line loses the focus as the page's children go, after
    // this page is gone: it applies nothing then.
    DetachEditor();
    // Freed while FRows is still filled, as the item destructors call ItemDestroyed, which looks
    // into it.
    FItems.reset();
    FRows.clear();
    delete FHintWnd;
}

// Without the filter the line's FocusOut no longer reaches eventFilter, which would otherwise call
// back into the page to write the pending text.
void TRMCustomPropsPage::DetachEditor()
{
    if (FInplaceEdit != nullptr)
        FInplaceEdit->Edit()->removeEventFilter(FInplaceEdit);
}

// Sets the drawing font, derives the row height from it and gives the Qt editor a matching font.
// Rows, caption column and editor place are then worked out again, the editor last because its
// cell depends on the other two.
void TRMCustomPropsPage::SetGridFont(const QString& name, int size, int charset)
{
    FFont->SetName(name);
    FFont->SetSize(size);
    FFont->SetCharset(charset);
    // "Wg" has both a tall letter and a descender. A text height of 13 gives rows of 18 pixels.
    FRowHeight = TextHeightIn(*FFont, QStringLiteral("Wg")) + 5;
    QFont qfont(platform::SubstituteFontFamily(name));
    // A negative Height is the character height in pixels, so -11 becomes 11; the lower bound is
    // there because Qt refuses a pixel size of 0 or less.
    qfont.setPixelSize(std::max(1, -FFont->Height()));
    FInplaceEdit->Edit()->setFont(qfont);
    FInplaceEdit->PickList()->setFont(qfont);
    FitRows();
    FitCaptionColumn();
    PlaceEditor();
    viewport()->update();
}

std::unique_ptr<TRMPropsPageItem> TRMCustomPropsPage::CreateItem(TRMPropsPageItem* parent)
{
    return std::make_unique<TRMPropsPageItem>(this, parent);
}

// The base gives all captions the grid font's colour; DrawCell asks through this hook, so a
// subclass can colour single rows.
platform::TColor TRMCustomPropsPage::GetCaptionColor(TRMPropsPageItem*)
{
    return FFont->Color();
}

// Called from the item's destructor. The slot of a destroyed row that is not current becomes null
// until the next rebuild, which is why loops over FRows test for null. The comparison with the
// stored pointer keeps an outdated FRow from clearing another item's slot.
void TRMCustomPropsPage::ItemDestroyed(TRMPropsPageItem* item)
{
    // The current row's item going (its parent collapsed): the parent takes
    // its place, so the next rebuild makes the parent current.
    if (FRowIndex >= 0 && FRowIndex < int(FRows.size()) && FRows[size_t(FRowIndex)] == item)
        FRows[size_t(FRowIndex)] = item->FParent;
    else if (item->FRow >= 0 && item->FRow < int(FRows.size()) && FRows[size_t(item->FRow)] == item)
        FRows[size_t(item->FRow)] = nullptr;
    item->FRow = -1;
}

// Closing the outermost bracket runs one rebuild, and only if one was asked for meanwhile. Surplus
// calls leave the count at 0 instead of driving it negative.
void TRMCustomPropsPage::EndUpdate()
{
    --FUpdateCount;
    if (FUpdateCount <= 0) {
        FUpdateCount = 0;
        if (FState & ppsChanged) {
            // Cleared before the rebuild, because RebuildRows sets the flag but does not clear it.
            FState &= ~ppsChanged;
            RebuildRows();
        }
    }
}

// Gives null for an index out of range as well as for the emptied slot of a destroyed item.
TRMPropsPageItem* TRMCustomPropsPage::RowItem(int row) const
{
    return row >= 0 && row < int(FRows.size()) ? FRows[size_t(row)] : nullptr;
}

TRMPropsPageItem* TRMCustomPropsPage::ActiveItem() const
{
    return RowItem(FRowIndex);
}

// Flattens the expanded tree into FRows, keeps the current row where it can, then refits scrolling
// and columns and reloads the editor. Text typed but not applied is replaced by the item's value.
void TRMCustomPropsPage::RebuildRows()
{
    // Within an update bracket the request is just remembered for EndUpdate.
    if (FUpdateCount > 0 || (FState & ppsDestroying)) {
        FState |= ppsChanged;
        return;
    }
    // Read before FRows is cleared, since the active item is found through it.
    TRMPropsPageItem* active = ActiveItem();
    // Rows that drop out keep -1 after the walk; the search for the nearest shown parent relies on
    // that.
    for (TRMPropsPageItem* item : FRows)
        if (item != nullptr)
            item->FRow = -1;
    FRows.clear();
    // The lambda gets itself as a parameter because it cannot name itself to recurse. Parents come
    // before their children: A expanded with A1 and A2, then B, become rows 0, 1, 2 and 3.
    const auto walk = [this](auto& self, TRMObjectList& list) -> void {
        for (int i = 0; i < list.Count(); ++i) {
            TRMPropsPageItem* item = list.Items(i);
            item->FRow = int(FRows.size());
            FRows.push_back(item);
            if (item->FExpanded)
                self(self, *item);
        }
    };
    walk(walk, *FItems);
    // The remembered item, else its nearest shown parent, stays current.
    int row = -1;
    // With A2 current and A just collapsed, A2 has FRow -1, so the step to its parent finds A at
    // row 0.
    for (TRMPropsPageItem* p = active; p != nullptr && row < 0; p = p->FParent)
        if (p->FRow >= 0)
            row = p->FRow;
    if (row >= 0)
        FRowIndex = row;
    // With nothing remembered the old index stays, cut to the new end: index 5 with three rows
    // left becomes 2.
    FRowIndex = std::clamp(FRowIndex, 0, RowCount() - 1);
    FOldRow = FRowIndex;
    FitRows();
    FitCaptionColumn();
    UpdateEditor();
    viewport()->update();
    // Raised after a rebuild even when the same row stays current.
    if (OnRowChanged)
        OnRowChanged();
}

// Loads the current row into the editor. The line and button are restyled just when the style or
// read-only state differs; with no item the editor is a plain, empty, read-only line.
void TRMCustomPropsPage::UpdateEditor()
{
    TRMPropsPageItem* item = ActiveItem();
    if (item != nullptr) {
        if (FInplaceEdit->ReadOnlyStyle() != item->ReadOnly() || FInplaceEdit->EditStyle() != item->EditStyle())
            FInplaceEdit->Rebuild(item->EditStyle(), item->ReadOnly());
        FInplaceEdit->UpdateContents(item->DisplayValue());
    } else {
        if (!FInplaceEdit->ReadOnlyStyle() || FInplaceEdit->EditStyle() != TRMEditStyle::esSimple)
            FInplaceEdit->Rebuild(TRMEditStyle::esSimple, true);
        FInplaceEdit->UpdateContents(QString());
    }
    // The pending text starts out equal to what the line shows, so a later apply sends that text
    // unless the user types.
    FEditText = FInplaceEdit->Edit()->text();
    PlaceEditor();
}

// Asks the item anew instead of remembering what was loaded; the focus-out handler compares this
// with FEditText to tell whether there is something to write.
QString TRMCustomPropsPage::EditorLoadText() const
{
    TRMPropsPageItem* item = ActiveItem();
    return item != nullptr ? item->DisplayValue() : QString();
}

// Counts whole rows: 100 pixels with rows of 18 give 5. The minimum of 1 keeps paging and
// scrolling moving in a viewport lower than one row.
int TRMCustomPropsPage::VisibleRowCount() const
{
    return std::max(1, viewport()->height() / std::max(1, FRowHeight));
}

// In viewport coordinates: row 4 with top row 2 and rows of 18 starts at y = 36. Rows above the
// top get a negative y.
QRect TRMCustomPropsPage::CellRect(int column, int row) const
{
    const int y = (row - FTopRow) * FRowHeight;
    return column == 0 ? QRect(0, y, FColWidth0, FRowHeight)
                       : QRect(FColWidth0, y, std::max(0, viewport()->width() - FColWidth0), FRowHeight);
}

int TRMCustomPropsPage::RowAt(int y) const
{
    // Needed because integer division rounds towards zero: y = -5 would otherwise count as the top
    // row.
    if (y < 0)
        return -1;
    // The inverse of CellRect: y = 40 with top row 2 and rows of 18 gives 2 + 2 = 4. The space
    // below the last row gives -1.
    const int row = FTopRow + y / std::max(1, FRowHeight);
    return row < RowCount() ? row : -1;
}

void TRMCustomPropsPage::SetTopRow(int value)
{
    // The last page stays full: 10 rows with 4 visible allow a top row of at most 6.
    value = std::clamp(value, 0, std::max(0, RowCount() - VisibleRowCount()));
    if (value == FTopRow)
        return;
    FTopRow = value;
    UpdateScrollBar();
    PlaceEditor();
    viewport()->update();
}

void TRMCustomPropsPage::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    {
        // Setting range and value would otherwise signal back into SetTopRow in the middle of the
        // update.
        const QSignalBlocker block(bar);
        bar->setRange(0, std::max(0, RowCount() - VisibleRowCount()));
        bar->setPageStep(VisibleRowCount());
        bar->setValue(FTopRow);
    }
    // With the bar's signals held the area never hears of the new range, which
    // decides whether the bar shows at all: it lays out bar and rows again.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
}

// Pulls the top row back when the rows have become fewer or the viewport taller: 6 rows, 4 visible
// and top row 5 move the top to 2, so no blank space is left below.
void TRMCustomPropsPage::FitRows()
{
    const int visible = VisibleRowCount();
    if (RowCount() - FTopRow < visible)
        FTopRow = std::max(0, RowCount() - visible);
    UpdateScrollBar();
}

// Scrolls as little as needed. With 4 rows visible from row 2, row 9 moves the top to 9 - 4 + 1 =
// 6, which makes it the last whole row.
void TRMCustomPropsPage::EnsureRowVisible(int row)
{
    if (row < FTopRow)
        SetTopRow(row);
    else if (row >= FTopRow + VisibleRowCount())
        SetTopRow(row - VisibleRowCount() + 1);
}

void TRMCustomPropsPage::FitCaptionColumn()
{
    // Once the user has dragged the splitter, or a width was restored, captions no longer move it.
    if (FUserSplitter)
        return;
    int widest = 84;
    const bool localized = RMLocalizedPropertyNames();
    for (TRMPropsPageItem* item : FRows)
        if (item != nullptr) {
            const QString& text = localized ? item->VirtualCaption() : item->Caption();
            // DrawCell starts the caption 13 pixels after the indent and draws the 2-pixel column
            // separator at the right edge, which makes 15.
            widest = std::max(widest, TextWidthIn(*FFont, text) + item->Indent() + 15);
        }
    // The values keep at least half the grid, so they read whole; a caption
    // longer than the rest shows whole in its hint.
    const int limit = viewport()->width() / 2;
    // In a viewport of 300 a widest caption of 170 is cut to 150. In one of 160 the half, 80, is
    // below the minimum, so the column is 84 wide.
    FColWidth0 = limit > 84 ? std::min(widest, limit) : std::min(widest, 84);
}

void TRMCustomPropsPage::SetSplitter(int value)
{
    // A grid that has no real width yet would clamp the column to almost nothing, so the call is
    // ignored.
    if (width() <= 10)
        return;
    FColWidth0 = std::clamp(value, 0, std::max(0, viewport()->width()));
    PlaceEditor();
    viewport()->update();
}

// The wanted width is remembered apart from the column width, which SetSplitter cuts to the
// viewport. A value of 200 in a viewport of 120 shows as 120, and resizeEvent brings back 200 once
// there is room.
void TRMCustomPropsPage::RestoreSplitter(int value)
{
    FUserSplitter = true;
    FRestoredSplitter = value;
    SetSplitter(value);
}

void TRMCustomPropsPage::SetCellHints(bool value)
{
    if (value == FCellHints)
        return;
    FCellHints = value;
    viewport()->update();
}

void TRMCustomPropsPage::SetValuesColor(platform::TColor value)
{
    if (value == FValuesColor)
        return;
    FValuesColor = value;
    viewport()->update();
}

// Lays the editor over the value cell of the current row, or hides it when that row is scrolled
// out of view. It has to follow whatever changes the top row, the column width or the row height.
void TRMCustomPropsPage::PlaceEditor()
{
    if (FInplaceEdit == nullptr)
        return;
    const int row = FRowIndex;
    // The extra row is the one partly visible at the bottom edge.
    if (row < FTopRow || row >= FTopRow + VisibleRowCount() + 1) {
        FInplaceEdit->hide();
        return;
    }
    const QRect cell = CellRect(1, row);
    // Two pixels less in height leave free the lines DrawCell draws along the bottom of the
    // current row.
    FInplaceEdit->setGeometry(cell.x(), cell.y(), cell.width(), std::max(1, cell.height() - 2));
    FInplaceEdit->show();
}

void TRMCustomPropsPage::InvalidateRow(int row)
{
    if (row < 0)
        return;
    viewport()->update(QRect(0, (row - FTopRow) * FRowHeight, viewport()->width(), FRowHeight));
}

// Sends the pending text to the row's item. SelectRow calls it even when nothing was typed, so an
// item can be handed the text it already shows.
void TRMCustomPropsPage::ApplyEditText(int row)
{
    TRMPropsPageItem* item = RowItem(row);
    if (item == nullptr)
        return;
    try {
        item->SetDisplayValue(FEditText);
    } catch (...) {
        // A refused value puts the item's own value back in the line before the exception goes on;
        // the callers show the message.
        if (TRMPropsPageItem* again = RowItem(row); again != nullptr && row == FRowIndex)
            FInplaceEdit->UpdateContents(again->DisplayValue());
        FEditText = FInplaceEdit->Edit()->text();
        throw;
    }
    // Looked up again because the write may have rebuilt the rows. The value is read back as the
    // item may hold it in another form than was typed.
    if (TRMPropsPageItem* again = RowItem(row)) {
        FEditText = again->DisplayValue();
        if (row == FRowIndex)
            FInplaceEdit->UpdateContents(FEditText);
    }
}

// The dialog takes the focus from the line; FShowingError tells the focus-out handler and
// UserApply not to write the refused text a second time meanwhile.
void TRMCustomPropsPage::ShowWriteError(const QString& message)
{
    FLastError = message;
    FShowingError = true;
    platform::MessageDlg(QStringLiteral("属性值无法写入：%1").arg(message), platform::mtError,
                         platform::MsgDlgSet({platform::mbOK}));
    FShowingError = false;
}

// The write for user actions: exceptions end here in a dialog, and the result tells EditKey
// whether the value went in. WriteFailed is called after the dialog has closed.
bool TRMCustomPropsPage::UserApply(int row)
{
    if (FShowingError)
        return false;
    try {
        ApplyEditText(row);
        return true;
    } catch (const platform::Exception& e) {
        ShowWriteError(e.Message());
    } catch (const std::exception& e) {
        ShowWriteError(QString::fromLocal8Bit(e.what()));
    }
    WriteFailed();
    return false;
}

// Changes the current row after applying the pending text of the old one. The row is clamped
// first, so callers may pass -1 or a page step beyond the end.
void TRMCustomPropsPage::SelectRow(int row)
{
    row = std::clamp(row, 0, RowCount() - 1);
    // Staying on the row scrolls to it but applies nothing, so typed text stays pending.
    if (row == FRowIndex) {
        EnsureRowVisible(row);
        return;
    }
    const int old = FRowIndex;
    // Done before FRowIndex changes: if the write throws, the old row stays current.
    ApplyEditText(old);
    FRowIndex = row;
    // The neighbours are repainted too, because DrawCell gives the row above the current one its
    // own edge lines.
    for (int r : {old - 1, old, old + 1, row - 1, row, row + 1})
        InvalidateRow(r);
    FOldRow = row;
    EnsureRowVisible(row);
    UpdateEditor();
    if (OnRowChanged)
        OnRowChanged();
}

void TRMCustomPropsPage::ToggleItem(TRMPropsPageItem* item)
{
    if (item->Expanded())
        item->Collapse();
    else
        item->Expand();
}

void TRMCustomPropsPage::ClosePopup()
{
    FInplaceEdit->CloseUp(false);
}

QString TRMCustomPropsPage::CellText(int column, int row) const
{
    TRMPropsPageItem* item = RowItem(row);
    if (item == nullptr)
        return {};
    if (column == 0)
        return RMLocalizedPropertyNames() ? item->VirtualCaption() : item->Caption();
    return item->DisplayValue();
}

// --- drawing

void TRMCustomPropsPage::DrawCell(TCanvas& canvas, int column, int row, const QRect& rect)
{
    // Order matters here: background, text, expand box, separator, then the row lines over them.
    TRMPropsPageItem* item = RowItem(row);
    const int w = rect.width();
    const int h = rect.height();
    const int x0 = rect.x();
    const int y0 = rect.y();
    canvas.Brush()->SetColor(FColor);
    canvas.FillRect(platform::Rect(x0, y0, x0 + w, y0 + h));
    canvas.Font()->Assign(FFont.get());
    canvas.Font()->SetColor(column == 1 ? FValuesColor : (item ? GetCaptionColor(item) : FFont->Color()));
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    const QString text = CellText(column, row);
    const platform::TRect clip = platform::Rect(x0, y0, x0 + w, y0 + h);
    if (column == 1) {
        canvas.TextRect(clip, x0 + 1, y0 + 1, text);
    } else {
        const int indent = item ? item->Indent() : 0;
        // The 13 pixels hold the 9-pixel expand box, which starts 2 pixels after the indent.
        canvas.TextRect(clip, x0 + indent + 13, y0 + 1, text);
        if (item != nullptr && item->HasChildren()) {
            const int bx = x0 + indent + 2;
            // Centres the box: a row of 18 gives (18 - 9) / 2 = 4 pixels above it.
            const int by = y0 + (h - 9) / 2;
            canvas.Pen()->SetColor(platform::clBlack);
            canvas.Brush()->SetColor(platform::clWhite);
            canvas.Rectangle(bx, by, bx + 9, by + 9);
            canvas.MoveTo(bx + 2, by + 4);
            canvas.LineTo(bx + 7, by + 4);
            // The vertical stroke turns the minus into a plus for a collapsed item.
            if (!item->Expanded()) {
                canvas.MoveTo(bx + 4, by + 2);
                canvas.LineTo(bx + 4, by + 7);
            }
        }
        canvas.Pen()->SetColor(platform::clBtnShadow);
        canvas.MoveTo(x0 + w - 2, y0);
        canvas.LineTo(x0 + w - 2, y0 + h);
        canvas.Pen()->SetColor(platform::clBtnHighlight);
        canvas.MoveTo(x0 + w - 1, y0);
        canvas.LineTo(x0 + w - 1, y0 + h);
    }
    const auto hline = [&](int y, platform::TColor color) {
        canvas.Pen()->SetColor(color);
        canvas.MoveTo(x0, y0 + y);
        canvas.LineTo(x0 + w, y0 + y);
    };
    // The dark lines at the foot of the row above and the light ones at the foot of the current
    // row make the current row look sunken.
    if (row == FRowIndex - 1) {
        hline(h - 2, platform::cl3DDkShadow);
        hline(h - 1, platform::clBtnShadow);
    } else if (row == FRowIndex) {
        if (column == 0) {
            canvas.Pen()->SetColor(platform::cl3DDkShadow);
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x0, y0 + h);
            canvas.Pen()->SetColor(platform::clBtnShadow);
            canvas.MoveTo(x0 + 1, y0);
            canvas.LineTo(x0 + 1, y0 + h);
        }
        hline(h - 2, platform::clBtnHighlight);
        hline(h - 1, platform::cl3DLight);
    } else {
        hline(h - 1, platform::clBtnShadow);
    }
}

void TRMCustomPropsPage::paintEvent(QPaintEvent*)
{
    // The whole viewport is drawn into one image and copied in a single step, so half-drawn cells
    // do not show.
    const QSize size = viewport()->size();
    TImageCanvas c(size, *FFont);
    c.canvas.Brush()->SetColor(FColor);
    c.canvas.FillRect(platform::Rect(0, 0, size.width(), size.height()));
    // Goes one row past the whole ones to fill the partly visible row at the bottom.
    const int last = std::min(RowCount() - 1, FTopRow + VisibleRowCount());
    for (int row = FTopRow; row <= last; ++row)
        for (int column = 0; column < 2; ++column)
            DrawCell(c.canvas, column, row, CellRect(column, row));
    QPainter painter(viewport());
    painter.drawImage(0, 0, c.image);
}

// --- sizes, mouse, keys

void TRMCustomPropsPage::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    FitRows();
    FitCaptionColumn();
    // A restored width is tried again at the new size; otherwise the present width is passed
    // through to be cut to the viewport and drawn.
    SetSplitter(FRestoredSplitter > 0 ? FRestoredSplitter : FColWidth0);
    PlaceEditor();
}

void TRMCustomPropsPage::scrollContentsBy(int, int)
{
    // The rows are painted from FTopRow, so there are no pixels to shift, just a repaint.
    viewport()->update();
}

void TRMCustomPropsPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    if (IsOnSplitter(x)) {
        FState |= ppsMovingSplitter;
        // Keeps the distance between pointer and edge: a press at 102 with the edge at 100 gives
        // 2, and moving to 130 puts the edge at 128, without a jump.
        FSplitterOffset = x - FColWidth0;
        return;
    }
    const int row = RowAt(y);
    if (row < 0)
        return;
    // Taking the focus from the line can apply its pending text and rebuild the rows, so the item
    // is fetched after this.
    setFocus();
    TRMPropsPageItem* item = RowItem(row);
    if (FShowingError)
        return;
    try {
        // The hit zone of the expand box runs from the indent to the start of the caption.
        if (x < FColWidth0 && item != nullptr && item->HasChildren() && x >= item->Indent()
            && x <= item->Indent() + 13) {
            SelectRow(row);
            ToggleItem(item);
        } else {
            SelectRow(row);
            // A click on a value leads straight into editing it; a click on a caption leaves the
            // focus on the grid.
            if (x >= FColWidth0)
                FInplaceEdit->Edit()->setFocus();
        }
    } catch (const platform::Exception& e) {
        ShowWriteError(e.Message());
        WriteFailed();
    }
}

void TRMCustomPropsPage::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    if (FState & ppsMovingSplitter) {
        FUserSplitter = true;
        // The dragged width replaces the restored one, or the next resize would bring the old
        // value back.
        FRestoredSplitter = 0;
        SetSplitter(x - FSplitterOffset);
        return;
    }
    viewport()->setCursor(IsOnSplitter(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (FCellHints)
        UpdateCellHint(x, y);
}

void TRMCustomPropsPage::mouseReleaseEvent(QMouseEvent*)
{
    FState &= ~ppsMovingSplitter;
}

void TRMCustomPropsPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    const int row = RowAt(event->position().toPoint().y());
    TRMPropsPageItem* item = RowItem(row);
    // The expand box is left out because the first press of the double click has already toggled
    // the item there.
    if (item == nullptr || x >= FColWidth0 || (item->HasChildren() && x >= item->Indent() && x <= item->Indent() + 13))
        return;
    if (item->HasChildren())
        ToggleItem(item);
}

void TRMCustomPropsPage::wheelEvent(QWheelEvent* event)
{
    // One row for a wheel event, whatever its delta.
    if (event->angleDelta().y() < 0) {
        if (FTopRow < RowCount() - VisibleRowCount())
            SetTopRow(FTopRow + 1);
    } else if (event->angleDelta().y() > 0 && FTopRow > 0) {
        SetTopRow(FTopRow - 1);
    }
    // Accepted at either end of the list too, so a surrounding scroll area does not start to move.
    event->accept();
}

void TRMCustomPropsPage::leaveEvent(QEvent* event)
{
    HideHint();
    QAbstractScrollArea::leaveEvent(event);
}

bool TRMCustomPropsPage::viewportEvent(QEvent* event)
{
    // The mouse mostly leaves the viewport and not the page around it, so the hint has to be
    // hidden here as well.
    if (event->type() == QEvent::Leave)
        HideHint();
    return QAbstractScrollArea::viewportEvent(event);
}

void TRMCustomPropsPage::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
}

// Handles the keys while the grid itself has the focus; EditKey does the same for the line.
// Targets may lie outside the rows, as SelectRow clamps them.
void TRMCustomPropsPage::keyPressEvent(QKeyEvent* event)
{
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = FRowIndex - 1; break;
    case Qt::Key_Down: target = FRowIndex + 1; break;
    case Qt::Key_PageUp: target = FRowIndex - VisibleRowCount(); break;
    case Qt::Key_PageDown: target = FRowIndex + VisibleRowCount(); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    try {
        SelectRow(target);
    } catch (const platform::Exception& e) {
        ShowWriteError(e.Message());
        WriteFailed();
    }
}

void TRMCustomPropsPage::UpdateCellHint(int x, int y)
{
    // Repeated events without movement need no new measuring.
    if (x == FLastXPos && y == FLastYPos)
        return;
    FLastXPos = x;
    FLastYPos = y;
    const int row = RowAt(y);
    if (row < 0 || RowItem(row) == nullptr || x < 0 || x >= viewport()->width()) {
        HideHint();
        return;
    }
    const int column = x < FColWidth0 ? 0 : 1;
    const QRect cell = CellRect(column, row);
    const QString text = CellText(column, row);
    // Matches the space FitCaptionColumn reserves around a caption; a value needs just its small
    // inset.
    const int margin = column == 0 ? RowItem(row)->Indent() + 15 : 3;
    // A hint shows only for cut text: in a cell of 100 with a margin of 15, text of 80 fits (95)
    // and text of 90 does not (105).
    if (text.isEmpty() || cell.width() >= TextWidthIn(*FFont, text) + margin) {
        HideHint();
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    FHintWnd->setFont(FInplaceEdit->Edit()->font());
    FHintWnd->setText(text);
    FHintWnd->setMaximumWidth(screen.width() / 2);
    FHintWnd->setWordWrap(true);
    FHintWnd->adjustSize();
    QPoint at = viewport()->mapToGlobal(cell.topLeft()) - QPoint(1, 1);
    QRect r(at, FHintWnd->size());
    // Pushed back by the overhang: a right edge of 1930 on a screen ending at 1919 moves the hint
    // 11 pixels left.
    if (r.right() > screen.right())
        r.moveLeft(r.left() - (r.right() - screen.right()));
    if (r.bottom() > screen.bottom())
        r.moveTop(r.top() - (r.bottom() - screen.bottom()));
    // Already shown in this place, so showing it again is spared.
    if (FHintWnd->isVisible() && FHintWnd->geometry() == r)
        return;
    FHintWnd->setGeometry(r);
    FHintWnd->show();
}

void TRMCustomPropsPage::HideHint()
{
    // Forgets the last position, so the next move is examined even if the mouse comes back to the
    // same point.
    FLastXPos = FLastYPos = -1;
    if (FHintWnd != nullptr)
        FHintWnd->hide();
}

QString TRMCustomPropsPage::HintText() const
{
    return FHintWnd != nullptr && FHintWnd->isVisible() ? FHintWnd->text() : QString();
}

// --- TRMPropsPageInplaceEdit -------------------------------------------------------

TRMPropsPageInplaceEdit::TRMPropsPageInplaceEdit(TRMCustomPropsPage* grid)
    : QWidget(grid->viewport()), FGrid(grid), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)),
      FPickList(new QListWidget(this))
{
    setObjectName(QStringLiteral("InplaceEdit"));
    FEdit->setObjectName(QStringLiteral("InplaceEditText"));
    FEdit->setFrame(false);
    FButton->setObjectName(QStringLiteral("InplaceEditButton"));
    // A click on the button leaves the focus in the line, so it does not set off the focus-out
    // write.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->hide();
    FPickList->setObjectName(QStringLiteral("InplaceEditList"));
    FPickList->setWindowFlags(Qt::Popup);
    FPickList->setFocusPolicy(Qt::StrongFocus);
    FPickList->setItemDelegate(new TPickListDelegate(grid, FPickList));
    FPickList->hide();
    // Both filters end in eventFilter, which takes the keys before the line or the list handles
    // them.
    FEdit->installEventFilter(this);
    FPickList->installEventFilter(this);
    // textChanged also fires for setText from code, which is why UpdateContents sets a flag around
    // its call.
    connect(FEdit, &QLineEdit::textChanged, this, &TRMPropsPageInplaceEdit::TextEdited);
    connect(FButton, &QToolButton::clicked, this, &TRMPropsPageInplaceEdit::ButtonClicked);
    connect(FPickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    Rebuild(TRMEditStyle::esSimple, true);
}

TRMPropsPageInplaceEdit::~TRMPropsPageInplaceEdit() = default;

bool TRMPropsPageInplaceEdit::ListVisible() const
{
    return FPickList->isVisible();
}

// Restyles the line and button for a row. A read-only line takes the grid's own colours and so
// looks like a painted cell; the button depends on the style alone and shows for read-only rows
// too.
void TRMPropsPageInplaceEdit::Rebuild(TRMEditStyle style, bool readOnly)
{
    FEditStyle = style;
    FReadOnlyStyle = readOnly;
    FEdit->setReadOnly(readOnly);
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Base, ToQColor(readOnly ? FGrid->Color() : platform::clWindow));
    palette.setColor(QPalette::Text, ToQColor(readOnly ? FGrid->ValuesColor() : platform::clWindowText));
    FEdit->setPalette(palette);
    FButton->setVisible(style != TRMEditStyle::esSimple);
    FButton->setText(style == TRMEditStyle::esEllipsis ? QStringLiteral("...") : QString());
    FButton->setArrowType(style == TRMEditStyle::esPickList ? Qt::DownArrow : Qt::NoArrow);
    // Called directly since the button's appearance changes the layout without a resize; the
    // handler does not use its argument.
    resizeEvent(nullptr);
}

void TRMPropsPageInplaceEdit::resizeEvent(QResizeEvent*)
{
    // isVisibleTo counts the button as shown even while the whole editor is hidden; isVisible
    // would give it no room then.
    const int buttonWidth = FButton->isVisibleTo(this) ? ButtonWidth : 0;
    FEdit->setGeometry(0, 0, std::max(0, width() - buttonWidth), height());
    FButton->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}

// The flag keeps TextEdited from taking the loaded value for typing and, on an AutoUpdate row,
// from writing it back to the item.
void TRMPropsPageInplaceEdit::UpdateContents(const QString& text)
{
    FGrid->FState |= ppsUpdatingEditorContent;
    FEdit->setText(text);
    FGrid->FState &= ~ppsUpdatingEditorContent;
}

void TRMPropsPageInplaceEdit::TextEdited(const QString& text)
{
    if (FGrid->FState & ppsUpdatingEditorContent)
        return;
    TRMPropsPageItem* item = FGrid->ActiveItem();
    FGrid->FEditText = text;
    // An AutoUpdate row is written at each change of the text; a refused text is replaced by the
    // item's value.
    if (item != nullptr && item->AutoUpdate()) {
        try {
            item->SetDisplayValue(text);
        } catch (const platform::Exception& e) {
            FGrid->ShowWriteError(e.Message());
            UpdateContents(item->DisplayValue());
            FGrid->FEditText = item->DisplayValue();
            FGrid->WriteFailed();
        }
    }
}

void TRMPropsPageInplaceEdit::ButtonClicked()
{
    TRMPropsPageItem* item = FGrid->ActiveItem();
    if (item == nullptr)
        return;
    // For a list style the button opens or closes the list and writes nothing itself; for the
    // others it runs the item's own action.
    if (FEditStyle == TRMEditStyle::esPickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
        return;
    }
    try {
        item->EditButtonClick();
    } catch (const platform::Exception& e) {
        FGrid->ShowWriteError(e.Message());
        FGrid->WriteFailed();
    }
    // Fetched again, as the action may have rebuilt the rows or changed the value.
    if (TRMPropsPageItem* again = FGrid->ActiveItem()) {
        UpdateContents(again->DisplayValue());
        FGrid->FEditText = again->DisplayValue();
    }
}

// Fills the list from the current item, sizes it to its entries and opens it as a popup below the
// line, or above when there is no room.
void TRMPropsPageInplaceEdit::DropDown()
{
    TRMPropsPageItem* item = FGrid->ActiveItem();
    if (ListVisible() || item == nullptr)
        return;
    QStringList entries;
    item->GetPickList(entries);
    FPickList->clear();
    FPickList->addItems(entries);
    FPickList->setFont(FEdit->font());
    for (int i = 0; i < FPickList->count(); ++i)
        if (FPickList->item(i)->text() == FEdit->text())
            FPickList->setCurrentRow(i);
    const int visible = std::min(DropDownRows, FPickList->count());
    const int itemHeight = std::max(FGrid->DefaultRowHeight() - 1, FPickList->fontMetrics().height() + 2);
    int height = 20;
    int widest = 0;
    TImageCanvas c(QSize(1, 1), FGrid->GridFont());
    for (int i = 0; i < FPickList->count(); ++i) {
        const QString text = FPickList->item(i)->text();
        int w = c.canvas.TextWidth(text) + 8;
        int h = itemHeight;
        // Width and height already hold the plain-text sizes, which remain when the item does not
        // change them.
        if (item->OwnerDrawPickList()) {
            item->MeasureWidth(text, c.canvas, w);
            item->MeasureHeight(text, c.canvas, h);
        }
        FPickList->item(i)->setSizeHint(QSize(w, h));
        widest = std::max(widest, w);
        // The list is as high as its first visible entries plus 4: three entries of 17 give 21, 38
        // and 55. An empty list keeps the height of 20.
        if (i < visible)
            height = (i == 0 ? 4 : height) + h;
    }
    // Never narrower than the editor it belongs to.
    const int listWidth = std::max(width(), widest + 4);
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    // Flips above the line when the list would pass the bottom of the screen.
    if (at.y() + height > screen.bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    FPickList->setGeometry(at.x(), at.y(), listWidth, height);
    FPickList->show();
    FPickList->setFocus();
}

// Closes the list and, when accepted, writes the chosen entry like typed text. A second call finds
// the list hidden and does nothing.
void TRMPropsPageInplaceEdit::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    // Picked up before the list is hidden and the focus moves.
    QListWidgetItem* chosen = FPickList->currentItem();
    FPickList->hide();
    FEdit->setFocus();
    if (!accept || chosen == nullptr)
        return;
    FEdit->setText(chosen->text());
    // Set by hand because setText signals nothing when the text is already the same.
    FGrid->FEditText = chosen->text();
    FGrid->UserApply(FGrid->CurrentRow());
    FEdit->selectAll();
}

// Returns true for keys handled here, which the line then does not see; false leaves a key to the
// line's own editing.
bool TRMPropsPageInplaceEdit::EditKey(QKeyEvent* event)
{
    TRMPropsPageItem* item = FGrid->ActiveItem();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FGrid->FEditText = FEdit->text();
        // Ctrl+Enter goes on to the item's double-click action, but not after a refused value.
        if (FGrid->UserApply(FGrid->CurrentRow()) && ctrl && item != nullptr) {
            try {
                item->DblClick();
            } catch (const platform::Exception& e) {
                FGrid->ShowWriteError(e.Message());
                FGrid->WriteFailed();
            }
            if (TRMPropsPageItem* again = FGrid->ActiveItem())
                UpdateContents(again->DisplayValue());
        }
        FEdit->selectAll();
        return true;
    case Qt::Key_Escape:
        if (item == nullptr)
            return false;
        // Escape drops the pending text and shows the item's value again; nothing is written.
        UpdateContents(item->DisplayValue());
        FGrid->FEditText = item->DisplayValue();
        FEdit->selectAll();
        return true;
    case Qt::Key_End:
        // After selectAll, End and Home drop the selection and put the cursor at that end; without
        // such a selection the line handles them itself.
        if (FEdit->hasSelectedText() && FEdit->selectionEnd() == FEdit->text().size()) {
            FEdit->deselect();
            FEdit->setCursorPosition(FEdit->text().size());
            return true;
        }
        return false;
    case Qt::Key_Home:
        if (FEdit->hasSelectedText() && FEdit->selectionStart() == 0) {
            FEdit->deselect();
            FEdit->setCursorPosition(0);
            return true;
        }
        return false;
    case Qt::Key_F4: DropDown(); return true;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            DropDown();
            return true;
        }
        // Down without Alt moves to the next row like the other navigation keys.
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int row = FGrid->CurrentRow();
        const int step = event->key() == Qt::Key_Up     ? -1
                         : event->key() == Qt::Key_Down ? 1
                         : event->key() == Qt::Key_PageUp ? -FGrid->VisibleRowCount()
                                                          : FGrid->VisibleRowCount();
        // SelectRow writes FEditText, so it is brought up to date first.
        FGrid->FEditText = FEdit->text();
        try {
            FGrid->SelectRow(row + step);
        } catch (const platform::Exception& e) {
            FGrid->ShowWriteError(e.Message());
            FGrid->WriteFailed();
        }
        // The same line now sits over the new row; selecting its text lets the next typing replace
        // the value.
        FEdit->setFocus();
        FEdit->selectAll();
        return true;
    }
    default: return false;
    }
}

bool TRMPropsPageInplaceEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit) {
        switch (event->type()) {
        case QEvent::KeyPress: return EditKey(static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonDblClick:
            if (TRMPropsPageItem* item = FGrid->ActiveItem()) {
                try {
                    item->DblClick();
                } catch (const platform::Exception& e) {
                    FGrid->ShowWriteError(e.Message());
                    FGrid->WriteFailed();
                }
                // The item's value is loaded afresh after its action, which also replaces text
                // typed but not yet applied.
                if (TRMPropsPageItem* again = FGrid->ActiveItem()) {
                    UpdateContents(again->DisplayValue());
                    FGrid->FEditText = again->DisplayValue();
                }
                FEdit->selectAll();
                return true;
            }
            return false;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the line applies changed text, but not when the focus goes to the drop-down
            // list or the error dialog: the edit is still under way there.
            if (!ListVisible() && reason != Qt::PopupFocusReason && !FGrid->FShowingError
                && FGrid->FEditText != FGrid->EditorLoadText())
                FGrid->UserApply(FGrid->CurrentRow());
            return false;
        }
        default: return false;
        }
    }
    // Only Enter and Escape are taken here; the arrow keys go on to the list and move its
    // selection.
    if (watched == FPickList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CloseUp(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseUp(false);
            return true;
        }
    }
    return false;
}

// --- TRMPropInfoList ---------------------------------------------------------------

TRMPropInfoList::TRMPropInfoList()
{
    GetResource();
}

// Splits "TrueName=Name;Common;Class"; missing pieces stay empty. "Left=Links;Pos" gives
// PropTrueName "Left", PropName "Links" and PropCommon "Pos". Text without "=", or ending at its
// first one, is refused and leaves info untouched.
bool TRMPropInfoList::ParseEntry(const QString& text, TRMPropInfo& info)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0 || (eq == text.size() - 1 && text.indexOf(QLatin1Char('='), eq + 1) < 0))
        return false;
    info = TRMPropInfo();
    info.PropTrueName = text.left(eq);
    qsizetype at = eq + 1;
    QString* pieces[3] = {&info.PropName, &info.PropCommon, &info.ObjectClass};
    for (QString* piece : pieces) {
        if (at > text.size())
            break;
        const qsizetype semi = text.indexOf(QLatin1Char(';'), at);
        if (semi < 0) {
            *piece = text.mid(at);
            // One past the end marks the text as used up; a position equal to the size still
            // yields an empty piece, as after a trailing semicolon.
            at = text.size() + 1;
        } else {
            *piece = text.mid(at, semi - at);
            at = semi + 1;
        }
    }
    return true;
}

void TRMPropInfoList::GetResource()
{
    // Emptied first, so a reload replaces the entries instead of adding to them.
    Clear();
    for (int id = 50001; id <= 65535; ++id) {
        const QString text = RMLoadStr(id);
        // The entries have consecutive ids: the first empty string ends the table, while one that
        // does not parse is merely skipped.
        if (text.isEmpty())
            break;
        TRMPropInfo info;
        if (ParseEntry(text, info)) {
            const QString key = info.PropTrueName.toLower();
            // Of entries whose names differ only in case or not at all, the first is the one Find
            // returns; later ones are kept in FItems alone.
            if (!FIndex.contains(key))
                FIndex.insert(key, int(FItems.size()));
            FItems.push_back(std::move(info));
        }
    }
}

// Ignores case and returns null for an unknown name. The pointer leads into FItems and holds until
// the next GetResource.
const TRMPropInfo* TRMPropInfoList::Find(const QString& propTrueName) const
{
    const int index = FIndex.value(propTrueName.toLower(), -1);
    return index >= 0 ? &FItems[size_t(index)] : nullptr;
}

TRMPropInfoList* RMPropInfoList()
{
    return gPropInfoList;
}

// Calling it again does nothing, so there is one table and one subscription.
void RMCreatePropInfoList()
{
    if (gPropInfoList != nullptr)
        return;
    gPropInfoList = new TRMPropInfoList();
    // The callback goes through the global and not a captured pointer, so it finds null once the
    // table is freed.
    gPropInfoSubscriber = RMResourceManager().AddReloadSubscriber([] {
        if (gPropInfoList != nullptr)
            gPropInfoList->GetResource();
    });
}

void RMFreePropInfoList()
{
    // Unsubscribed before the table is deleted, so no reload reaches it in between. Without a
    // created table the whole call has no effect.
    if (gPropInfoSubscriber >= 0)
        RMResourceManager().RemoveReloadSubscriber(gPropInfoSubscriber);
    gPropInfoSubscriber = -1;
    delete gPropInfoList;
    gPropInfoList = nullptr;
}

} // namespace zivurozuzidev
