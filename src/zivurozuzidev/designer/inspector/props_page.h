#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace platform {
class TCanvas;
class TFont;
struct TRect;
} // namespace platform

// The two-column property grid the object inspector is built on: captions
// on the left, value texts on the right, one row per visible item of a tree
// of items, expand boxes, a draggable splitter and one in-place editor over
// the current row's value (a plain edit, an edit with a drop-down list, or
// an edit with an ellipsis button). The grid knows nothing of objects: it
// shows what its items hold and tells an item when the user typed or picked
// a value. Writes the user starts (Enter, leaving a row or the grid, a list
// entry) never let an error out of the event handler: the message shows
// once and the row keeps its old value.
namespace zivurozuzidev {

class TRMCustomPropsPage;
class TRMPropsPageItem;
class TRMPropsPageInplaceEdit;

// An owning list of items with hooks around adding and deleting.
class TRMObjectList {
public:
    TRMObjectList() = default;
    TRMObjectList(const TRMObjectList&) = delete;
    TRMObjectList& operator=(const TRMObjectList&) = delete;
    virtual ~TRMObjectList();

    // The index of the new item (made by CreateItem; none is kept when it
    // makes none).
    int Add();
    void Delete(int index);
    void Remove(TRMPropsPageItem* item);
    void Clear() { SetCount(0); }
    int IndexOf(const TRMPropsPageItem* item) const;
    TRMPropsPageItem* Items(int index) const { return items_[size_t(index)].get(); }
    int Count() const { return int(items_.size()); }
    void SetCount(int value);

protected:
    virtual std::unique_ptr<TRMPropsPageItem> CreateItem() { return nullptr; }
    virtual void BeforeAdd() {}
    virtual void BeforeDelete() {}
    virtual void Changed() {}
    virtual void AfterAdd() {}
    virtual void AfterDelete() {}
    // Frees the items without hooks (destruction).
    void FreeItems();

private:
    std::vector<std::unique_ptr<TRMPropsPageItem>> items_;
    bool FChangingCount = false;
};

enum TRMPropsPageItemExpandable { mieAuto, mieYes, mieNo };
enum class TRMEditStyle { esSimple, esEllipsis, esPickList };

class TRMPropsPageItem : public TRMObjectList {
public:
    TRMPropsPageItem(TRMCustomPropsPage* owner, TRMPropsPageItem* parent);
    ~TRMPropsPageItem() override;

    void Expand();
    void Collapse();
    TRMCustomPropsPage* Owner() const { return FOwner; }
    TRMPropsPageItem* Parent() const { return FParent; }
    TRMPropsPageItemExpandable Expandable() const { return FExpandable; }
    void SetExpandable(TRMPropsPageItemExpandable value);
    bool Expanded() const { return FExpanded; }
    bool HasChildren() const { return FExpandable == mieYes || (FExpandable == mieAuto && Count() > 0); }
    int Level() const;
    int Indent() const { return Level() * 10; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    const QString& VirtualCaption() const { return FVirtualCaption; }
    const QString& PropCommon() const { return FPropCommon; }
    QString DisplayValue() const { return GetDisplayValue(); }
    void SetDisplayValue(const QString& value) { DoSetDisplayValue(value); }
    TRMEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TRMEditStyle value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool value);
    bool OwnerDrawPickList() const { return FOwnerDrawPickList; }
    void SetOwnerDrawPickList(bool value);
    int Row() const { return FRow; }

    virtual void GetPickList(QStringList& list);
    virtual void MeasureHeight(const QString& text, platform::TCanvas& canvas, int& height);
    virtual void MeasureWidth(const QString& text, platform::TCanvas& canvas, int& width);
    virtual void DrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect, bool selected);
    virtual void EditButtonClick() {}
    virtual void DblClick() {}

protected:
    virtual QString GetDisplayValue() const { return FDisplayValue; }
    virtual void DoSetDisplayValue(const QString& value);
    std::unique_ptr<TRMPropsPageItem> CreateItem() override;
    void Changed() override;
    void AfterDelete() override;

private:
    friend class TRMCustomPropsPage;
    // Stores a changed value and rebuilds the rows.
    template <class T>
    void Store(T& field, T value)
    {
        if (value == field)
            return;
        field = value;
        Changed();
    }
    TRMPropsPageItem* FParent;
    TRMCustomPropsPage* FOwner;
    TRMPropsPageItemExpandable FExpandable = mieAuto;
    QString FCaption;
    QString FVirtualCaption;
    QString FPropCommon;
    bool FExpanded = false;
    QString FDisplayValue;
    TRMEditStyle FEditStyle = TRMEditStyle::esSimple;
    int FRow = -1;
    bool FReadOnly = false;
    bool FAutoUpdate = false;
    bool FOwnerDrawPickList = false;
};

// The top-level items of a grid.
class TRMPropsPageItems : public TRMObjectList {
public:
    explicit TRMPropsPageItems(TRMCustomPropsPage* owner) : FOwner(owner) {}
    ~TRMPropsPageItems() override { FreeItems(); }

protected:
    std::unique_ptr<TRMPropsPageItem> CreateItem() override;
    void Changed() override;

private:
    TRMCustomPropsPage* FOwner;
};

enum TRMPropsPageState : unsigned {
    ppsMovingSplitter = 1u << 0,
    ppsChanged = 1u << 1,
    ppsDestroying = 1u << 2,
    ppsUpdatingEditorContent = 1u << 3,
};

class ERMPropsPage : public platform::Exception {
public:
    using platform::Exception::Exception;
};

class TRMCustomPropsPage : public QAbstractScrollArea {
public:
    explicit TRMCustomPropsPage(QWidget* parent = nullptr);
    ~TRMCustomPropsPage() override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Closes an open drop-down list without taking its entry.
    void ClosePopup();
    TRMPropsPageItem* ActiveItem() const;
    TRMPropsPageItems& Items() { return *FItems; }
    unsigned State() const { return FState; }
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value);
    // The caption column's width; taken only while the grid is wider than 10.
    int Splitter() const { return FColWidth0; }
    void SetSplitter(int value);
    // A caption column width kept from an earlier session: it stays, as one
    // the user dragged does, and is taken again whenever the grid is sized
    // until the user drags the divider.
    void RestoreSplitter(int value);
    platform::TColor ValuesColor() const { return FValuesColor; }
    void SetValuesColor(platform::TColor value);
    platform::TColor Color() const { return FColor; }
    // The grid's font (name, size, character set); rows take its height.
    void SetGridFont(const QString& name, int size, int charset);
    const platform::TFont& GridFont() const { return *FFont; }

    // Rows and the current row.
    int RowCount() const { return std::max(1, int(FRows.size())); }
    TRMPropsPageItem* RowItem(int row) const;
    int CurrentRow() const { return FRowIndex; }
    // Moves the current row (the pending text of the old one is written
    // first; an error there keeps the row and propagates).
    void SelectRow(int row);
    int TopRow() const { return FTopRow; }
    void SetTopRow(int value);
    int DefaultRowHeight() const { return FRowHeight; }
    int VisibleRowCount() const;
    // The cell rectangle in viewport coordinates.
    QRect CellRect(int column, int row) const;
    // The text of the current row's value as last typed or loaded.
    const QString& EditText() const { return FEditText; }
    // Writes the pending edit text of a row into its item; errors propagate.
    void ApplyEditText(int row);
    // The in-place editor writes nothing more, whatever focus it loses: for
    // the windows around it as they go.
    void DetachEditor();
    // The in-place editor and its parts (none until first shown).
    TRMPropsPageInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    // The visible hint text ("" while hidden).
    QString HintText() const;
    void RebuildRows();
    // The text a cell shows.
    QString CellText(int column, int row) const;

    // The message a failed write showed last, for the caller's checks.
    const QString& LastError() const { return FLastError; }

    // After the current row changed or the rows were rebuilt.
    std::function<void()> OnRowChanged;

protected:
    virtual std::unique_ptr<TRMPropsPageItem> CreateItem(TRMPropsPageItem* parent);
    virtual void ItemExpanded(TRMPropsPageItem*) {}
    virtual void ItemCollapsed(TRMPropsPageItem*) {}
    virtual platform::TColor GetCaptionColor(TRMPropsPageItem* item);
    // Called after a user-started write failed and its message showed.
    virtual void WriteFailed() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TRMPropsPageItems;
    friend class TRMPropsPageItem;
    friend class TRMPropsPageInplaceEdit;

    void DrawCell(platform::TCanvas& canvas, int column, int row, const QRect& rect);
    bool IsOnSplitter(int x) const { return x >= FColWidth0 - 4 && x <= FColWidth0; }
    int RowAt(int y) const;
    void UpdateScrollBar();
    void FitRows();
    void UpdateEditor();
    void PlaceEditor();
    void InvalidateRow(int row);
    void UpdateCellHint(int x, int y);
    void HideHint();
    // The writes the user starts: the error shows once, the row keeps its
    // value; false when the write failed.
    bool UserApply(int row);
    void ShowWriteError(const QString& message);
    // Widens the caption column to the longest caption shown, as far as
    // half the grid.
    void FitCaptionColumn();
    void EnsureRowVisible(int row);
    void ToggleItem(TRMPropsPageItem* item);
    void ItemDestroyed(TRMPropsPageItem* item);
    QString EditorLoadText() const;

    unsigned FState = 0;
    int FOldRow = 0;
    int FSplitterOffset = 0;
    QString FEditText;
    std::unique_ptr<TRMPropsPageItems> FItems;
    std::vector<TRMPropsPageItem*> FRows;
    int FUpdateCount = 0;
    platform::TColor FValuesColor = platform::TColor(0x800000);
    platform::TColor FColor;
    bool FCellHints = true;
    QLabel* FHintWnd = nullptr;
    int FLastXPos = -1;
    int FLastYPos = -1;
    std::unique_ptr<platform::TFont> FFont;
    int FRowHeight = 16;
    int FColWidth0 = 84;
    bool FUserSplitter = false;
    int FRestoredSplitter = 0;
    int FRowIndex = 0;
    int FTopRow = 0;
    TRMPropsPageInplaceEdit* FInplaceEdit = nullptr;
    bool FShowingError = false;
    QString FLastError;
};

// The editor over the current row's value: an edit box with, by the row's
// edit style, a drop-down button or an ellipsis button, and its drop-down
// list. Keys: Enter writes, Ctrl+Enter also runs the row's double-click,
// Esc puts the shown value back, Up/Down/PgUp/PgDn move the row, Alt+Down
// and F4 open the list.
class TRMPropsPageInplaceEdit : public QWidget {
public:
    explicit TRMPropsPageInplaceEdit(TRMCustomPropsPage* grid);
    ~TRMPropsPageInplaceEdit() override;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }
    QListWidget* PickList() const { return FPickList; }
    bool ListVisible() const;
    bool ReadOnlyStyle() const { return FReadOnlyStyle; }
    TRMEditStyle EditStyle() const { return FEditStyle; }
    // Restyles the editor for the style and read-only state.
    void Rebuild(TRMEditStyle style, bool readOnly);
    // Loads the text without it counting as typed.
    void UpdateContents(const QString& text);
    void DropDown();
    void CloseUp(bool accept);

    static constexpr int DropDownRows = 12;
    static constexpr int ButtonWidth = 16;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool EditKey(QKeyEvent* event);
    void ButtonClicked();
    void TextEdited(const QString& text);

    TRMCustomPropsPage* FGrid;
    QLineEdit* FEdit;
    QToolButton* FButton;
    QListWidget* FPickList;
    TRMEditStyle FEditStyle = TRMEditStyle::esSimple;
    bool FReadOnlyStyle = false;
};

// Localized property captions and descriptions read from the user texts.
struct TRMPropInfo {
    QString ObjectClass;
    QString PropTrueName;
    QString PropName;
    QString PropCommon;
};

class TRMPropInfoList {
public:
    // Loads at once.
    TRMPropInfoList();
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
    }
    // Reads the texts 50001, 50002 … up to the first empty one; each is
    // "TrueName=Name;Description;Class", a text without "=" or ending at
    // its only "=" is skipped.
    void GetResource();
    int Count() const { return int(FItems.size()); }
    const TRMPropInfo& Items(int index) const { return FItems[size_t(index)]; }
    // The entry of a property name (case ignored), or nullptr.
    const TRMPropInfo* Find(const QString& propTrueName) const;
    // Parses one text into an entry; false when it is skipped.
    static bool ParseEntry(const QString& text, TRMPropInfo& info);

private:
    std::vector<TRMPropInfo> FItems;
    // Entry index by lower-case true name, the first entry of a name.
    QHash<QString, int> FIndex;
};

// The process-wide list: made at the designer's start-up, reloaded with
// the user texts, gone at shut-down (nullptr outside).
TRMPropInfoList* RMPropInfoList();
void RMCreatePropInfoList();
void RMFreePropInfoList();

} // namespace zivurozuzidev
