/*
 * Shows the properties and events of the selected objects as a two-column grid and writes edits
 * back through the property editor of the row. A new selection arrives from the designer, from
 * Inspect or from the object combo and ends in ShowSelection, which builds the property list,
 * moves the event properties into a second list and lets Layout flatten the current tab's list
 * into rows_. The grid is painted by hand, while one shared line edit and two buttons are moved
 * onto the current row. Typed text goes through SetItemValue to the editor, and Modified then
 * tells the owner. Rows point into the lists, so a rebuild asked for during a write waits until
 * the outermost write has ended.
 */
#include "vizadivive/designer/inspector/inspector.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/texts/resources.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace vizadivive {

namespace {

using platform::TCanvas;

// The grid and its drop-down are drawn in the window's font.
void SetGridFont(platform::TFont& font)
{
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
}

// The designer is checked before the window exists, so a wrong owner leaves nothing behind.
QWidget* CheckedParent(platform::TComponent* owner, QWidget* parent)
{
    // Runs while the base class is being initialised, ahead of the inspector's own members. A null
    // owner fails the cast too and is refused the same way.
    if (!dynamic_cast<TfrxCustomDesigner*>(owner))
        throw platform::Exception(QStringLiteral("The Owner of the object inspector should be TfrxCustomDesigner"));
    return parent;
}

// The designer's own table holds these keys; it is added at the designer's start-up.
QString DesignerText(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Measures on a one-pixel image, since the width depends on the font and not on the surface, so it
// can be asked for outside a paint event. The static image is shared between calls without a lock,
// which ties this to the GUI thread.
int TextWidth(const QString& text)
{
    static QImage image(1, 1, QImage::Format_ARGB32);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    SetGridFont(*canvas.Font());
    const int width = canvas.TextWidth(text);
    canvas.ReleaseDevice();
    return width;
}

// Gives the row height its base: BuildControls measures "Wg", a tall letter beside one with a
// descender, and adds 3 pixels.
int TextHeight(const QString& text)
{
    static QImage image(1, 1, QImage::Format_ARGB32);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    SetGridFont(*canvas.Font());
    const int height = canvas.TextExtent(text).Y;
    canvas.ReleaseDevice();
    return height;
}

// Reads a value for display. An editor that throws platform::Exception yields an empty text, so
// callers can't tell an unreadable value from an empty one; other exception types pass through.
QString SafeValue(TfrxPropertyEditor& editor)
{
    try {
        return editor.GetValue();
    } catch (const platform::Exception&) {
        return {};
    }
}

// Accepts names that start with "Tfrx" and whose first "Event" is also their ending.
// "TfrxNotifyEvent" has 15 characters with "Event" at 10 = 15 - 5, so it counts; "TfrxEventList"
// has it at 4, not at 13 - 5 = 8, so it doesn't.
bool IsEventType(const QString& typeName)
{
    const qsizetype at = typeName.indexOf(QLatin1String("Event"));
    return typeName.startsWith(QLatin1String("Tfrx")) && at >= 0 && at == typeName.size() - 5;
}

// Gives "Name: ClassName" for components. Other objects get an empty text but can still be found,
// because entries are matched by address.
QString EntryText(const platform::TObject* object)
{
    const auto* component = dynamic_cast<const platform::TComponent*>(object);
    return component ? component->Name() + QStringLiteral(": ") + component->ClassName() : QString();
}

// Draws the items of an owner-drawn drop-down through their editor.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The editor is borrowed from the property list, which is why ShowSelection closes the
    // drop-down before it frees that list.
    TOwnerDrawDelegate(TfrxPropertyEditor* editor, int rowHeight, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor), rowHeight_(rowHeight)
    {
    }

    // Editors draw on a TCanvas and not on a QPainter, so the item is drawn into an image at the
    // origin and the finished image is copied to the item's place.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        QImage image(r.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        SetGridFont(*canvas.Font());
        const bool selected = option.state & QStyle::State_Selected;
        canvas.Brush()->SetColor(selected ? platform::clHighlight : platform::clWindow);
        canvas.Font()->SetColor(selected ? platform::clHighlightText : platform::clWindowText);
        // The editor must know the row height before it draws; PaintRow sets it in the same way
        // for the grid.
        editor_->SetItemHeight(rowHeight_);
        editor_->OnDrawLBItem(canvas, index.row(), platform::Rect(0, 0, r.width(), r.height()));
        canvas.ReleaseDevice();
        painter->drawImage(r.topLeft(), image);
    }

    // The width comes from the style, but the height is the grid's row height, the same figure
    // DropDown uses to work out the height of the popup.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight_};
    }

private:
    TfrxPropertyEditor* editor_;
    int rowHeight_;
};

// The object combo's entries: their text at the item's left + 2, top + 1.
class TObjectEntryDelegate : public QStyledItemDelegate {
public:
    // The flag is bound by reference, so a change of the inspector's disableUpdate_ counts at the
    // next paint without the delegate being told.
    TObjectEntryDelegate(const bool& disableUpdate, QObject* parent)
        : QStyledItemDelegate(parent), disableUpdate_(disableUpdate)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (disableUpdate_)
            return;
        const QRect r = option.rect;
        QImage image(r.size(), QImage::Format_ARGB32);
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        SetGridFont(*canvas.Font());
        const bool selected = option.state & QStyle::State_Selected;
        canvas.Brush()->SetColor(selected ? platform::clHighlight : platform::clWindow);
        canvas.Font()->SetColor(selected ? platform::clHighlightText : platform::clWindowText);
        // A new QImage has undefined pixels, so the whole item is filled before the text is put on
        // it.
        canvas.FillRect(platform::Rect(0, 0, r.width(), r.height()));
        canvas.TextOut(2, 1, index.data().toString());
        canvas.ReleaseDevice();
        painter->drawImage(r.topLeft(), image);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 15};
    }

private:
    const bool& disableUpdate_;
};

} // namespace

// Without a parent the inspector is a tool window that stays on top, otherwise an ordinary child.
// designer_ is not null here, because CheckedParent has already thrown if the same cast failed.
// BuildControls must come before the divider is set to the middle, since it creates pb_.
TfrxObjectInspector::TfrxObjectInspector(platform::TComponent* owner, QWidget* parent)
    : QWidget(CheckedParent(owner, parent), parent ? Qt::Widget : Qt::Tool | Qt::WindowStaysOnTopHint)
    , designer_(dynamic_cast<TfrxCustomDesigner*>(owner))
{
    BuildControls();
    itemIndex_ = -1;
    splitterPos_ = pb_->width() / 2;
    // Commits typed text when the focus leaves the inspector. The drop-down has no parent and has
    // to be tested separately, or moving from the edit box into its list would count as leaving. A
    // null now, as when another application takes the focus, counts as outside.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) {
            return w && (w == this || isAncestorOf(w) || (popupForm_ && popupForm_->isAncestorOf(w)));
        };
        if (inside(old) && !inside(now))
            FormDeactivate();
    });
}

// The focus watch is cut first: destroying widgets can move the focus, and FormDeactivate would
// then run on an object half gone. The drop-down was created without a parent, so it is deleted
// here; when there is none, deleting null does nothing.
TfrxObjectInspector::~TfrxObjectInspector()
{
    disconnect(focusWatch_);
    delete popupForm_.data();
    rows_.clear();
}

// Stacks the combo and the tabs above a splitter that holds the scrolling grid and the description
// panel. rowHeight_ is measured early because the scroll step and the minimum height are derived
// from it. The sizing calls stay at the end, as they touch controls created throughout the method.
void TfrxObjectInspector::BuildControls()
{
    // The designer's dock that holds the inspector carries the tool window's name.
    setObjectName(QStringLiteral("TfrxObjectInspector"));
    setWindowTitle(DesignerText("2000"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    rowHeight_ = TextHeight(QStringLiteral("Wg")) + 3;

    objectsCB_ = new QComboBox(this);
    objectsCB_->setObjectName(QStringLiteral("ObjectsCB"));
    objectsCB_->setItemDelegate(new TObjectEntryDelegate(disableUpdate_, objectsCB_));
    // The activated signal reports a choice made by the user and not a setCurrentIndex call, so
    // filling the combo doesn't select objects.
    connect(objectsCB_, &QComboBox::activated, this, [this](int index) { ObjectChosen(index); });

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabSet"));
    tabs_->setExpanding(false);
    tabs_->addTab(DesignerText("oiProp"));
    tabs_->addTab(DesignerText("oiEvent"));
    // Connected after both tabs are in: adding the first tab to an empty bar already changes the
    // current index, and TabChanged would then lay out controls that don't exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });

    backPanel_ = new QWidget(this);
    backPanel_->setObjectName(QStringLiteral("BackPanel"));
    auto* backLayout = new QVBoxLayout(backPanel_);
    backLayout->setContentsMargins(0, 0, 0, 0);
    splitter1_ = new QSplitter(Qt::Vertical, backPanel_);
    splitter1_->setObjectName(QStringLiteral("Splitter1"));
    splitter1_->setHandleWidth(3);
    splitter1_->setChildrenCollapsible(false);
    backLayout->addWidget(splitter1_);

    box_ = new QScrollArea;
    box_->setObjectName(QStringLiteral("Box"));
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setFrameShape(QFrame::Box);
    box_->verticalScrollBar()->setSingleStep(rowHeight_);
    box_->verticalScrollBar()->setTracking(true);
    innerPanel_ = new QWidget;
    innerPanel_->setAttribute(Qt::WA_OpaquePaintEvent);
    innerPanel_->setAttribute(Qt::WA_NoSystemBackground);
    box_->setWidget(innerPanel_);
    box_->viewport()->installEventFilter(this);

    // A plain widget whose painting and mouse handling happen in eventFilter. The edit box and the
    // button panels are its siblings inside innerPanel_, so they scroll along with the painted
    // rows.
    pb_ = new QWidget(innerPanel_);
    pb_->setObjectName(QStringLiteral("PB"));
    // Without tracking, moves would arrive only while a button is held, and neither the divider
    // cursor nor the hints would appear.
    pb_->setMouseTracking(true);
    // PaintGrid fills the whole widget, so Qt needn't erase it beforehand, which would flicker.
    pb_->setAttribute(Qt::WA_OpaquePaintEvent);
    pb_->installEventFilter(this);

    edit1_ = new QLineEdit(innerPanel_);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setFrame(false);
    edit1_->hide();
    edit1_->installEventFilter(this);

    // Makes a hidden panel with one button in it and hands the panel back through the reference.
    // The button refuses the focus, so a click on it leaves the focus in the edit box.
    const auto makeButton = [this](const char* panelName, const char* buttonName, QWidget*& panel) {
        panel = new QWidget(innerPanel_);
        panel->setObjectName(QLatin1String(panelName));
        panel->hide();
        auto* button = new QToolButton(panel);
        button->setObjectName(QLatin1String(buttonName));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    editBtn_ = makeButton("EditPanel", "EditBtn", editPanel_);
    editBtn_->setText(QStringLiteral("..."));
    connect(editBtn_, &QToolButton::clicked, this, [this] { CallEditor(); });
    comboBtn_ = makeButton("ComboPanel", "ComboBtn", comboPanel_);
    comboBtn_->setArrowType(Qt::DownArrow);
    connect(comboBtn_, &QToolButton::pressed, this, [this] { DropDown(); });

    hintPanel_ = new QFrame;
    hintPanel_->setObjectName(QStringLiteral("HintPanel"));
    hintPanel_->setFrameShape(QFrame::Box);
    auto* hintLayout = new QVBoxLayout(hintPanel_);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(0);
    propL_ = new QLabel(hintPanel_);
    propL_->setObjectName(QStringLiteral("PropL"));
    QFont bold = propL_->font();
    bold.setBold(true);
    propL_->setFont(bold);
    propL_->setFixedHeight(16);
    propL_->setAutoFillBackground(true);
    QPalette info = propL_->palette();
    info.setColor(QPalette::Window, platform::ColorToQColor(platform::clInfoBk));
    propL_->setPalette(info);
    descrL_ = new QLabel(hintPanel_);
    descrL_->setObjectName(QStringLiteral("DescrL"));
    descrL_->setWordWrap(true);
    descrL_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintLayout->addWidget(propL_);
    hintLayout->addWidget(descrL_, 1);

    splitter1_->addWidget(box_);
    splitter1_->addWidget(hintPanel_);
    splitter1_->setStretchFactor(0, 1);
    splitter1_->setStretchFactor(1, 0);
    // Remembers the height the user drags the description panel to; ApplySplitter1Pos restores it
    // when the window is resized.
    connect(splitter1_, &QSplitter::splitterMoved, this, [this] { split1Pos_ = hintPanel_->height(); });

    // The edit box's clipboard keys, also while the focus is elsewhere in the window.
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addClipboardItem = [this](QKeySequence first, QKeySequence second, auto act) {
        auto* action = popupMenu1_->addAction(QString());
        action->setShortcuts({first, second});
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, act] {
            // While no row is shown the edit box is hidden, and the key then does nothing.
            if (edit1_->isVisible())
                (edit1_->*act)();
        });
        // A widget-with-children shortcut works from the widget its action was added to, so the
        // action goes to the inspector as well as to the menu.
        addAction(action);
    };
    addClipboardItem(QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete), &QLineEdit::cut);
    addClipboardItem(QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert), &QLineEdit::paste);
    addClipboardItem(QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert), &QLineEdit::copy);

    // These two are watched so that OnKeyPreview sees their keys first; eventFilter has no branch
    // of its own for them.
    for (QWidget* w : std::initializer_list<QWidget*>{objectsCB_, tabs_})
        w->installEventFilter(this);

    resize(198, 474);
    // However far the separators are dragged, and whatever layout the
    // settings bring back, the inspector keeps a few rows to work with.
    constexpr int kUsableRows = 6;
    // Adds up the combo, the gap of 4, the tab bar of 22, the rows, the 16-pixel property title
    // and 8 to spare. With a combo of 22 and rows of 16 that is 22 + 4 + 22 + 96 + 16 + 8 = 168.
    setMinimumHeight(objectsCB_->sizeHint().height() + 4 + 22 + kUsableRows * rowHeight_ + propL_->height() + 8);
    SetColor(platform::clWindow);
    FormResize();
    SetSplitter1Pos(65);
}

// --- selection ---

void TfrxObjectInspector::SetObjects(const std::vector<TfrxComponent*>& objects)
{
    // Fills the combo alone; the rows and the selection stay as they are until the selection
    // itself is set.
    SetEntries({objects.begin(), objects.end()});
}

// Keeps the pointer and not a copy, so the caller's vector must stay alive: ObjectChosen later
// writes the user's choice into it. Null shows an empty grid. The call also ends the mode that
// Inspect starts.
void TfrxObjectInspector::SetSelectedObjects(std::vector<TfrxComponent*>* selection)
{
    selectedObjects_ = selection;
    inspecting_ = false;
    ShowSelection(SelectedList());
}

// Shows a list of the inspector's own in the combo and the grid. While inspecting_ is set, the
// designer's selection is ignored and a choice in the combo narrows tempList_ instead.
void TfrxObjectInspector::Inspect(const std::vector<platform::TObject*>& objects)
{
    tempList_ = objects;
    inspecting_ = true;
    SetEntries(tempList_);
    ShowSelection(tempList_);
}

// Held during a write to keep the rows and editors alive, as ShowSelection merely notes a refresh
// while the count is above zero. Writes may nest: with two open the count goes 2, 1, 0 and the
// refresh runs at 0. Once the outermost guard is gone, rows and editors fetched earlier may have
// been freed.
class TfrxObjectInspector::TWriting {
public:
    explicit TWriting(TfrxObjectInspector& inspector) : inspector_(inspector) { ++inspector_.writing_; }
    ~TWriting()
    {
        if (--inspector_.writing_ == 0 && inspector_.refreshPending_) {
            // Cleared before the refresh, so that a write started from within it doesn't find the
            // old request and repeat it.
            inspector_.refreshPending_ = false;
            inspector_.UpdateProperties();
        }
    }
    TWriting(const TWriting&) = delete;
    TWriting& operator=(const TWriting&) = delete;

private:
    TfrxObjectInspector& inspector_;
};

void TfrxObjectInspector::UpdateProperties()
{
    ShowSelection(SelectedList());
}

// Returns a copy, so the list stays whole while the code working on it causes the designer's own
// selection to change.
std::vector<platform::TObject*> TfrxObjectInspector::SelectedList() const
{
    if (inspecting_)
        return tempList_;
    if (!selectedObjects_)
        return {};
    return {selectedObjects_->begin(), selectedObjects_->end()};
}

void TfrxObjectInspector::ShowSelection(const std::vector<platform::TObject*>& objects)
{
    // Whatever is selected meanwhile is shown once the write ends.
    if (writing_ > 0) {
        refreshPending_ = true;
        return;
    }
    // Closed, not deleted: this may run inside a click on the list itself.
    if (popupForm_)
        popupForm_->close();
    // The rows go first because they point into the two lists freed right after.
    rows_.clear();
    propertyList_.reset();
    eventList_.reset();
    propertyList_ = frxBuildPropertyList(objects, designer_);
    if (propertyList_) {
        eventList_ = std::make_unique<TfrxPropertyList>(designer_);
        // Extract takes the item out and the next one moves to its index, so i advances only past
        // items that stay. With A, OnB, C, index 1 is extracted and C is then examined at 1. The
        // order within both lists is kept.
        for (int i = 0; i < propertyList_->Count();) {
            if (IsEventType(propertyList_->Items(i).Editor->PropInfo()->PropType().Name()))
                eventList_->Append(propertyList_->Extract(i));
            else
                ++i;
        }
    }

    updatingObjectsCB_ = true;
    if (objects.size() == 1) {
        // A single object the combo doesn't know yet is added on the spot. With none or several
        // selected, no entry is current.
        int entry = FindEntry(objects.front());
        if (entry < 0) {
            AddEntry(objects.front());
            entry = FindEntry(objects.front());
        }
        SelectEntry(entry);
    } else {
        SelectEntry(-1);
    }
    updatingObjectsCB_ = false;

    // Reset before anything can call SetItemIndex, which would otherwise write text left in the
    // edit box into the newly shown objects.
    itemIndex_ = -1;
    Layout();
    if (rows_.empty())
        return;
    // Looks for the property that was current last, so going from object to object stays on the
    // same row name.
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[size_t(r)].item->Editor->GetName() == lastPosition_) {
            SetItemIndex(r);
            return;
        }
    // SetItemIndex overwrites lastPosition_, so the wanted name is put back. If "Color" was
    // current and this object lacks it, row 0 is shown, but the next object that has "Color" lands
    // on it again.
    const QString kept = lastPosition_;
    SetItemIndex(0);
    lastPosition_ = kept;
}

TfrxPropertyList* TfrxObjectInspector::ShownList() const
{
    return tabs_->currentIndex() == 1 ? eventList_.get() : propertyList_.get();
}

// Walks depth first, so sub-properties follow directly beneath their parent, one level deeper;
// those of a collapsed item are left out. An expanded Font with Name and Size gives levels 0, 1,
// 1. The rows keep pointers to the items, so they must be collected again whenever a list is
// replaced.
void TfrxObjectInspector::CollectRows(TfrxPropertyList* list, int level)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TfrxPropertyItem& item = list->Items(i);
        rows_.push_back({&item, level, list});
        if (item.SubProperty && item.Expanded)
            CollectRows(item.SubProperty.get(), level + 1);
    }
}

// Needed after a change of tab, list or expansion. FormResize then fits the scrolled panel to the
// new number of rows. The current index is left alone, so a caller that changes lists resets it
// first.
void TfrxObjectInspector::Layout()
{
    rows_.clear();
    CollectRows(ShownList(), 0);
    FormResize();
}

// Gives null for an index outside the rows, including the -1 that means no current row; callers
// rely on that test.
TfrxPropertyEditor* TfrxObjectInspector::RowEditor(int row) const
{
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].item->Editor.get() : nullptr;
}

QListWidget* TfrxObjectInspector::PopupList() const
{
    return popupForm_ && popupForm_->isVisible() ? popupLB_ : nullptr;
}

// --- the object combo ---

int TfrxObjectInspector::FindEntry(const platform::TObject* object) const
{
    // Compares the address kept in the item data and not the text, so an entry is found even after
    // its object was renamed.
    for (int i = 0; i < objectsCB_->count(); ++i)
        if (objectsCB_->itemData(i).value<quintptr>() == quintptr(object))
            return i;
    return -1;
}

void TfrxObjectInspector::AddEntry(platform::TObject* object)
{
    const QString text = EntryText(object);
    int at = 0;
    // Passing over equal names puts the new entry behind them, the same order the stable sort in
    // SetEntries gives.
    while (at < objectsCB_->count() && platform::CompareNames(objectsCB_->itemText(at), text) <= 0)
        ++at;
    objectsCB_->insertItem(at, text, QVariant::fromValue(quintptr(object)));
}

void TfrxObjectInspector::SetEntries(const std::vector<platform::TObject*>& objects)
{
    // Each entry added after those whose names sort before or alike is a
    // stable sort: done once, a page of thousands of objects is listed in
    // n log n instead of a walk of the list for each.
    std::vector<std::pair<QString, platform::TObject*>> entries;
    entries.reserve(objects.size());
    for (platform::TObject* object : objects)
        entries.emplace_back(EntryText(object), object);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return platform::CompareNames(a.first, b.first) < 0;
    });
    updatingObjectsCB_ = true;
    objectsCB_->clear();
    for (const auto& [text, object] : entries)
        objectsCB_->addItem(text, QVariant::fromValue(quintptr(object)));
    updatingObjectsCB_ = false;
}

// Restores the guard to what it was instead of clearing it, because ShowSelection and
// UpdateObjectEntry call this with the guard already raised.
void TfrxObjectInspector::SelectEntry(int index)
{
    const bool guard = updatingObjectsCB_;
    updatingObjectsCB_ = true;
    objectsCB_->setCurrentIndex(index);
    updatingObjectsCB_ = guard;
}

// A write may have changed the object's name, so its entry is taken out and inserted again at the
// place its new text sorts to. With several objects selected there is no current entry to renew.
void TfrxObjectInspector::UpdateObjectEntry()
{
    const std::vector<platform::TObject*> selected = SelectedList();
    if (selected.size() != 1)
        return;
    updatingObjectsCB_ = true;
    const int entry = FindEntry(selected.front());
    if (entry >= 0)
        objectsCB_->removeItem(entry);
    AddEntry(selected.front());
    SelectEntry(FindEntry(selected.front()));
    updatingObjectsCB_ = false;
}

void TfrxObjectInspector::ObjectChosen(int index)
{
    if (updatingObjectsCB_)
        return;
    // An index without data converts to address 0, giving a null object and so an empty selection.
    auto* object = reinterpret_cast<platform::TObject*>(objectsCB_->itemData(index).value<quintptr>());
    if (inspecting_) {
        tempList_.clear();
        if (object)
            tempList_.push_back(object);
    } else if (selectedObjects_) {
        // The designer's vector is changed in place, and OnSelectionChanged at the end lets the
        // owner follow.
        selectedObjects_->clear();
        if (auto* component = dynamic_cast<TfrxComponent*>(object))
            selectedObjects_->push_back(component);
    }
    ShowSelection(SelectedList());
    edit1_->setFocus();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TfrxObjectInspector::TabChanged(int index)
{
    // The events tab is refused in a preview designer. Signals are blocked while the bar is put
    // back to the first tab, or this handler would run again from inside itself.
    if (index != 0 && designer_->IsPreviewDesigner()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(0);
        return;
    }
    // What was typed on the tab left behind is kept, not lost.
    if (itemIndex_ >= 0 && edit1_->isModified()) {
        // rows_ still holds the rows of the tab left behind, since Layout comes later, so
        // itemIndex_ is still the row that was typed in. The flag is cleared before the write so
        // that nothing running during it takes the text as unsaved and writes it again.
        edit1_->setModified(false);
        SetItemValue(edit1_->text());
    }
    itemIndex_ = -1;
    Layout();
}

// --- rows ---

void TfrxObjectInspector::SetItemIndex(int value)
{
    propL_->clear();
    descrL_->clear();
    // Limits the target to -1 up to the last row: with 5 rows, 7 becomes 4 and -3 becomes -1.
    value = std::max(-1, std::min(value, RowCount() - 1));
    edit1_->setVisible(RowCount() > 0);
    if (RowCount() == 0) {
        itemIndex_ = -1;
        return;
    }
    if (itemIndex_ != -1 && edit1_->isModified()) {
        edit1_->setModified(false);
        SetItemValue(edit1_->text());
        // The write can end in a postponed refresh that rebuilds rows_, so the target is limited
        // again: 9 with 6 rows left becomes 5.
        value = std::max(-1, std::min(value, RowCount() - 1));
    }
    itemIndex_ = value;
    if (itemIndex_ >= 0) {
        const Row& row = rows_[size_t(itemIndex_)];
        const QString name = row.item->Editor->GetName();
        lastPosition_ = name;
        propL_->setText(name);
        TfrxPropertyList* list = row.list;
        if (list && list->Component()) {
            // A description for the class is tried before the general one, for example
            // "propWidth.TfrxMemoView" and then "propWidth". An answer equal to the key itself is
            // taken as not found.
            const QString key = QStringLiteral("prop") + name;
            const QString classKey = key + QLatin1Char('.') + list->Component()->ClassName();
            const QString classText = frxResources().Get(classKey);
            descrL_->setText(classText != classKey ? classText : frxResources().Get(key));
        }
    }
    PlaceControls();
}

// Writes text through the current row's editor. If the editor refuses, the message is shown and
// the edit box goes back to the stored value. WriteCount before and after the attempt tells
// whether some of several selected objects were changed before the refusal, in which case the
// owner is still notified.
void TfrxObjectInspector::SetItemValue(const QString& value)
{
    TfrxPropertyEditor* editor = RowEditor(itemIndex_);
    if (!editor)
        return;
    // Declared before the write so that editor outlives the call and the error box; a selection
    // change during either is shown on return.
    const TWriting writing(*this);
    const int written = editor->WriteCount();
    try {
        editor->SetValue(value);
    } catch (const platform::Exception& e) {
        // Objects written before the one that refused still changed.
        const bool changed = editor->WriteCount() != written;
        frxDesignerPrompts().ErrorMessage(e.Message());
        // The box's own loop may have asked for the rows afresh: they then
        // show the values, the objects behind this editor may be gone.
        if (!refreshPending_)
            edit1_->setText(SafeValue(*editor));
        edit1_->setModified(false);
        if (changed)
            Modified();
        return;
    }
    Modified();
}

// The combo entry is renewed before OnModify runs, so the owner finds the new name there. The
// whole grid is repainted because one write can alter what other rows show.
void TfrxObjectInspector::Modified()
{
    UpdateObjectEntry();
    if (OnModify)
        OnModify(this);
    pb_->update();
}

void TfrxObjectInspector::CallEditor()
{
    TfrxPropertyEditor* editor = RowEditor(itemIndex_);
    if (!editor)
        return;
    const TWriting writing(*this);
    bool changed = false;
    const int written = editor->WriteCount();
    try {
        // The editor reports whether it changed anything; if it throws, the difference in
        // WriteCount answers that instead.
        changed = editor->Edit();
    } catch (const platform::Exception& e) {
        changed = editor->WriteCount() != written;
        frxDesignerPrompts().ErrorMessage(e.Message());
    }
    if (!changed)
        return;
    // The edit box still holds the text from before the dialog. Clearing the flag stops
    // SetItemIndex from writing that old text over the new value; it then just reloads the row.
    edit1_->setModified(false);
    SetItemIndex(itemIndex_);
    Modified();
}

// Does nothing for a row without sub-properties. The mouse handlers pass the current row, whose
// index remains right because rows come and go beneath it.
void TfrxObjectInspector::ToggleExpanded(int row)
{
    TfrxPropertyItem* item = row >= 0 && row < RowCount() ? rows_[size_t(row)].item : nullptr;
    if (!item || !item->SubProperty)
        return;
    item->Expanded = !item->Expanded;
    Layout();
}

bool TfrxObjectInspector::IsCheckBoxRow(int row) const
{
    // An index outside the rows gives a null editor, and the cast of null is null, so the answer
    // is false.
    return dynamic_cast<const TfrxBooleanProperty*>(RowEditor(row)) != nullptr;
}

// --- layout ---

void TfrxObjectInspector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrxObjectInspector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormResize();
}

// Places the parts by hand from the top down. QRect::bottom is the last pixel row inside, so with
// a combo of 22 the tabs cover 26 to 47 and the panel starts at 47, overlapping the bar by one
// pixel.
void TfrxObjectInspector::FormResize()
{
    const int w = width();
    const int comboHeight = objectsCB_->sizeHint().height();
    objectsCB_->setGeometry(0, 0, w, comboHeight);
    tabs_->setGeometry(0, comboHeight + 4, w, 22);
    const int backTop = tabs_->geometry().bottom();
    backPanel_->setGeometry(0, backTop, w, std::max(0, height() - backTop));
    ApplySplitter1Pos();
    // The panel is as high as all rows together and the scroll area moves it; the grid fills it
    // completely.
    innerPanel_->resize(box_->viewport()->width(), RowCount() * rowHeight_);
    pb_->setGeometry(0, 0, innerPanel_->width(), innerPanel_->height());
    PlaceControls();
}

// Puts the edit box and the buttons on the current row and loads its value. updatingPB_ stops
// re-entry: showing controls and scrolling can cause a resize that leads back here through
// FormResize.
void TfrxObjectInspector::PlaceControls()
{
    if (disableUpdate_ || updatingPB_)
        return;
    if (itemIndex_ < 0 || itemIndex_ >= RowCount()) {
        edit1_->hide();
        editPanel_->hide();
        comboPanel_->hide();
        pb_->update();
        return;
    }
    updatingPB_ = true;
    TfrxPropertyEditor& editor = *RowEditor(itemIndex_);
    const TfrxPropertyAttributes attributes = editor.GetAttributes();
    const bool dialog = attributes & paDialog;
    const bool valueList = attributes & paValueList;
    editPanel_->setVisible(dialog);
    comboPanel_->setVisible(valueList);
    edit1_->setReadOnly(attributes & paReadOnly);
    const int top = itemIndex_ * rowHeight_;
    const int w = pb_->width();
    // Visibility is asked relative to innerPanel_, since isVisible would be false for every panel
    // while the inspector itself is still hidden.
    for (QWidget* panel : {editPanel_, comboPanel_})
        if (panel->isVisibleTo(innerPanel_)) {
            panel->setGeometry(w - 15, top, 15, rowHeight_ - 1);
            panel->findChild<QToolButton*>()->setGeometry(0, 0, 15, rowHeight_ - 1);
            panel->raise();
        }
    // Leaves room for a 15-pixel button. With w = 198 and the divider at 99, the box starts at
    // 101; a dialog or list row gets 82 and ends at 183, where the button begins, and a plain row
    // gets 97 and reaches 198.
    edit1_->setGeometry(splitterPos_ + 2, top + 1, w - splitterPos_ - (dialog ? 17 : 2) - (valueList ? 15 : 0),
                        rowHeight_ - 2);
    edit1_->show();
    edit1_->setText(SafeValue(editor));
    edit1_->setModified(false);
    edit1_->selectAll();
    // Aims at the middle of the row with a margin of half a row and one pixel, which brings the
    // entire row into view.
    box_->ensureVisible(0, top + rowHeight_ / 2, 0, rowHeight_ / 2 + 1);
    updatingPB_ = false;
    pb_->update();
}

int TfrxObjectInspector::Splitter1Pos() const
{
    return split1Pos_;
}

void TfrxObjectInspector::SetSplitter1Pos(int value)
{
    // The value is the height of the description panel and not the distance from the top. It is
    // kept even if it can't be applied yet.
    split1Pos_ = value;
    ApplySplitter1Pos();
}

// The description panel keeps its height when the window is resized; only
// the splitter changes it.
void TfrxObjectInspector::ApplySplitter1Pos()
{
    const int total = backPanel_->height() - splitter1_->handleWidth();
    if (total <= 0)
        return;
    // Blocked so that applying the height isn't recorded as a drag. With 400 pixels to share and a
    // height of 65, the grid gets 335.
    const QSignalBlocker block(splitter1_);
    splitter1_->setSizes({std::max(0, total - split1Pos_), split1Pos_});
}

void TfrxObjectInspector::SetSplitterPos(int value)
{
    splitterPos_ = value;
    PlaceControls();
    pb_->update();
}

int TfrxObjectInspector::NameColumnWidth() const
{
    // A name starts 13 pixels into its level and keeps 2 from the divider.
    int widest = 0;
    // A name 40 pixels wide at level 1 needs 12 + 13 + 40 + 2 = 67. Without rows the result is 0.
    for (const Row& row : rows_)
        widest = std::max(widest, row.level * 12 + 13 + TextWidth(row.item->Editor->GetName()) + 2);
    return widest;
}

void TfrxObjectInspector::SetColor(platform::TColor color)
{
    color_ = color;
    QPalette pal = objectsCB_->palette();
    pal.setColor(QPalette::Base, platform::ColorToQColor(color));
    objectsCB_->setPalette(pal);
    QPalette boxPal = box_->viewport()->palette();
    boxPal.setColor(QPalette::Window, platform::ColorToQColor(color));
    box_->viewport()->setPalette(boxPal);
    // The viewport fills itself, so the area below the last row has the grid's colour too.
    box_->viewport()->setAutoFillBackground(true);
    pb_->update();
}

// Commits what was typed: SetItemIndex with an unchanged index writes a modified edit box and then
// reloads it.
void TfrxObjectInspector::FormDeactivate()
{
    // The focus also leaves for a box a write in progress shows; that write
    // is not started again from under itself.
    if (!disableUpdate_ && writing_ == 0)
        SetItemIndex(itemIndex_);
}

// --- drawing ---

void TfrxObjectInspector::PaintGrid(TCanvas& canvas)
{
    SetGridFont(*canvas.Font());
    canvas.Brush()->SetColor(color_);
    canvas.FillRect(platform::Rect(0, 0, pb_->width(), pb_->height()));
    if (disableUpdate_)
        return;
    // The current row is painted last because an owner-drawn value is given a cell that reaches
    // past its own row into the next one.
    for (int r = 0; r < RowCount(); ++r)
        if (r != itemIndex_)
            PaintRow(canvas, r);
    if (itemIndex_ >= 0 && itemIndex_ < RowCount())
        PaintRow(canvas, itemIndex_);
}

// Draws row r at r * rowHeight_. The value of the current row is left out, since the edit box lies
// over it.
void TfrxObjectInspector::PaintRow(TCanvas& canvas, int r)
{
    const Row& row = rows_[size_t(r)];
    TfrxPropertyEditor& editor = *row.item->Editor;
    editor.SetItemHeight(rowHeight_);
    const int y = r * rowHeight_;
    const int d = 0;
    const int w = pb_->width();
    const bool hasSub = row.item->SubProperty != nullptr;
    // One pixel short of the row's height, which keeps the separating line at the bottom free.
    const platform::TRect nameCell = platform::Rect(0, y, splitterPos_, y + rowHeight_ - 1);

    canvas.Pen()->SetColor(platform::clBtnFace);
    canvas.MoveTo(0, y + rowHeight_ - 1);
    canvas.LineTo(w, y + rowHeight_ - 1);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    if (r == itemIndex_) {
        canvas.Brush()->SetColor(platform::clBtnFace);
        canvas.FillRect(nameCell);
    } else {
        canvas.MoveTo(splitterPos_ - 1, y);
        canvas.LineTo(splitterPos_ - 1, y + rowHeight_);
        canvas.Font()->SetColor(platform::RGB(0, 0, 128));
        canvas.Brush()->SetColor(color_);
        try {
            if (editor.GetAttributes() & paOwnerDraw)
                editor.OnDrawItem(canvas, platform::Rect(splitterPos_ + 2, y + 1, w, y + rowHeight_ + 1));
            else
                canvas.TextOut(splitterPos_ + 2, y + 1, editor.GetValue());
        } catch (const platform::Exception&) {
            // A value that cannot be read leaves its cell empty.
        }
    }

    // Names of one level line up with or without an expander. At level 0 a plain name starts at
    // 13; with sub-properties the box starts from 1, and the 12 added after it also gives 13.
    int x = row.level * (d + 12) + (hasSub ? d + 1 : d + 13);
    if (hasSub) {
        canvas.Pen()->SetColor(platform::clGray);
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.Rectangle(x + 1, y + d + 3, x + 10, y + d + 12);
        canvas.Pen()->SetColor(platform::clBlack);
        canvas.MoveTo(x + 3, y + d + 7);
        canvas.LineTo(x + 8, y + d + 7);
        // The horizontal stroke alone is a minus; a collapsed item gets the vertical stroke as
        // well and shows a plus.
        if (!row.item->Expanded) {
            canvas.MoveTo(x + 5, y + d + 5);
            canvas.LineTo(x + 5, y + d + 10);
        }
        x += d + 12;
    }
    const QString name = editor.GetName();
    static const QStringList boldNames = {QStringLiteral("Name"), QStringLiteral("Width"), QStringLiteral("Height"),
                                          QStringLiteral("Left"), QStringLiteral("Top")};
    canvas.Font()->SetColor(platform::clWindowText);
    // The level test keeps a sub-property that happens to be called Name or Width in plain type.
    canvas.Font()->SetStyle(row.level == 0 && boldNames.contains(name) ? platform::fsBold : 0);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas.TextRect(nameCell, x, y + 1, name);
    // The canvas is shared by the rows, so what was changed for this name is set back before the
    // next row is drawn.
    canvas.Font()->SetStyle(0);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
    canvas.Brush()->SetColor(color_);
}

// --- mouse and keys ---

void TfrxObjectInspector::ShowHint(const QString& text, QPoint at)
{
    // The same text is not shown again, as this runs on mouse moves and would restart the tooltip
    // over and over.
    if (QToolTip::isVisible() && QToolTip::text() == text)
        return;
    QToolTip::showText(pb_->mapToGlobal(at), text, pb_);
}

void TfrxObjectInspector::HideHint()
{
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

// Drags the divider while down_ is set. Otherwise it shows the resize cursor near the divider, or
// a hint with the full text of a cell too narrow for it.
void TfrxObjectInspector::GridMouseMove(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (down_) {
        // Keeps more than 30 pixels for names and about as much for values: in a grid 198 wide, x
        // from 31 to 167 is accepted and moves beyond are ignored.
        if (x > 30 && x < pb_->width() - 30) {
            splitterPos_ = x;
            PlaceControls();
            pb_->update();
        }
        return;
    }
    // With the divider at 99 this is x from 96 to 100; GridMousePress tests the same range before
    // it starts a drag.
    if (splitterPos_ - 4 < x && x < splitterPos_ + 2) {
        pb_->setCursor(Qt::SplitHCursor);
        HideHint();
        return;
    }
    pb_->unsetCursor();
    const int r = y / rowHeight_;
    if (x <= 12 || y < 0 || r >= RowCount()) {
        HideHint();
        return;
    }
    TfrxPropertyEditor& editor = *RowEditor(r);
    QString text;
    int start = 0;
    int room = 0;
    if (x > splitterPos_ - 4) {
        text = SafeValue(editor);
        start = splitterPos_;
        // The current row's value stands in the edit box, so its room is unlimited and no hint
        // comes up over it.
        room = r == itemIndex_ ? INT_MAX : pb_->width() - splitterPos_;
    } else {
        text = editor.GetName();
        start = rows_[size_t(r)].level * 12 + 12;
        room = splitterPos_ - start;
    }
    if (TextWidth(text) > room)
        ShowHint(text, QPoint(start - 2, r * rowHeight_ - 2));
    else
        HideHint();
}

// Tests the divider first, then a check box, and only then selects the row and looks for the
// expander.
void TfrxObjectInspector::GridMousePress(QMouseEvent* event)
{
    if (RowCount() == 0)
        return;
    disableDblClick_ = false;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (splitterPos_ - 4 < x && x < splitterPos_ + 2) {
        down_ = true;
        return;
    }
    const int r = y / rowHeight_;
    // A press on the box toggles the value directly, without making the row current.
    if (x > splitterPos_ && x < splitterPos_ + 15 && IsCheckBoxRow(r)) {
        const TWriting writing(*this);
        TfrxPropertyEditor& editor = *RowEditor(r);
        try {
            editor.Edit();
        } catch (const platform::Exception& e) {
            frxDesignerPrompts().ErrorMessage(e.Message());
        }
        Modified();
        return;
    }
    SetItemIndex(r);
    edit1_->setFocus();
    // The edit box now lies on this row, so a second click may land on it instead of on the grid.
    // EditMousePress compares with this time to recognise the pair as a double-click.
    tickCount_ = frxTickCount();
    if (itemIndex_ < 0)
        return;
    // Selecting the row may have written typed text and rebuilt the rows, so the row is looked up
    // again by itemIndex_.
    const Row& row = rows_[size_t(itemIndex_)];
    const int expander = row.level * 12;
    if (row.item->SubProperty && x >= expander && x <= expander + 13) {
        ToggleExpanded(itemIndex_);
        // The expander zone, x from 12 to 25 at level 1, has already toggled on this press; the
        // double-click that may follow must not toggle back.
        disableDblClick_ = true;
    }
}

void TfrxObjectInspector::GridDoubleClick()
{
    if (disableDblClick_) {
        disableDblClick_ = false;
        return;
    }
    ToggleExpanded(itemIndex_);
}

bool TfrxObjectInspector::EditMousePress()
{
    // Returning false lets the line edit handle the press as well, so a single click still places
    // the caret.
    if (frxTickCount() - tickCount_ < QApplication::doubleClickInterval())
        CallEditor();
    return false;
}

// Handles the keys of the edit box and returns true for those it uses up. editor is not touched
// again after CallEditor or SetItemValue, since either can end in a rebuild that frees it.
bool TfrxObjectInspector::EditKey(QKeyEvent* event)
{
    TfrxPropertyEditor* editor = RowEditor(itemIndex_);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the dialog on rows that have one; elsewhere it writes the text if it was
        // changed.
        if (editor && (editor->GetAttributes() & paDialog)) {
            CallEditor();
        } else if (edit1_->isModified()) {
            edit1_->setModified(false);
            SetItemValue(edit1_->text());
        }
        edit1_->selectAll();
        return true;
    case Qt::Key_Escape:
        // Escape drops the typed text by reloading the stored value.
        if (editor)
            edit1_->setText(SafeValue(*editor));
        edit1_->setModified(false);
        edit1_->selectAll();
        return true;
    case Qt::Key_Up:
        if (itemIndex_ > 0)
            SetItemIndex(itemIndex_ - 1);
        return true;
    case Qt::Key_Down:
        if (itemIndex_ < RowCount() - 1)
            SetItemIndex(itemIndex_ + 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // A viewport of 160 with rows of 16 gives pages of 10, and at least one row is moved.
        const int page = std::max(1, box_->viewport()->height() / rowHeight_);
        const int target = itemIndex_ + (event->key() == Qt::Key_PageUp ? -page : page);
        // Zero is enforced here because SetItemIndex accepts -1 as no row: Page Up by 10 from row
        // 3 gives -7 and so row 0. The upper end is limited by SetItemIndex.
        SetItemIndex(std::max(0, target));
        return true;
    }
    default: return false;
    }
}

// Handles events of the watched child widgets. OnKeyPreview is asked first for a key on any of
// them and can use it up; returning true keeps the event from the widget.
bool TfrxObjectInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && OnKeyPreview && OnKeyPreview(this, static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == pb_) {
        switch (event->type()) {
        case QEvent::Paint: frxPaintThroughCanvas(*pb_, [this](TCanvas& canvas) { PaintGrid(canvas); }); return true;
        case QEvent::MouseMove: GridMouseMove(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                GridMousePress(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease: down_ = false; return true;
        case QEvent::MouseButtonDblClick: GridDoubleClick(); return true;
        case QEvent::Leave: HideHint(); return false;
        case QEvent::Wheel: {
            // One wheel event scrolls one row, whatever the size of its delta.
            const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -rowHeight_ : rowHeight_;
            box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->value() + step);
            return true;
        }
        default: return false;
        }
    }
    if (watched == edit1_) {
        switch (event->type()) {
        case QEvent::KeyPress: return EditKey(static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress: return EditMousePress();
        case QEvent::MouseButtonDblClick: CallEditor(); return true;
        default: return false;
        }
    }
    // The viewport also changes width when the vertical scroll bar comes or goes, which does not
    // resize the inspector itself.
    if (watched == box_->viewport() && event->type() == QEvent::Resize)
        FormResize();
    return false;
}

// --- the drop-down ---

void TfrxObjectInspector::DropDown()
{
    // The button works as a switch: a press while the list is open closes it.
    if (popupForm_ && popupForm_->isVisible()) {
        popupForm_->close();
        edit1_->setFocus();
        return;
    }
    // A press on the button can close the open list before it arrives here. A close less than 100
    // ticks ago is taken for that same press, so the list isn't opened again.
    popupLBVisible_ = frxTickCount() - PopupCloseTick() < 100;
    if (popupLBVisible_) {
        edit1_->setFocus();
        return;
    }
    TfrxPropertyEditor* editor = RowEditor(itemIndex_);
    if (!editor)
        return;
    try {
        // The editor fills its value list on request; if that fails the message is shown and no
        // list opens.
        editor->GetValues();
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        return;
    }
    const platform::TStringList& values = editor->Values();
    if (values.Count() == 0)
        return;

    if (popupForm_)
        popupForm_->close();
    popupForm_ = new TfrxPopupForm;
    popupLB_ = new QListWidget(popupForm_);
    popupLB_->setObjectName(QStringLiteral("PopupLB"));
    popupLB_->setFrameShape(QFrame::NoFrame);
    popupLB_->setFont(font());
    popupLB_->setUniformItemSizes(true);
    const bool ownerDraw = editor->GetAttributes() & paOwnerDraw;
    if (ownerDraw)
        popupLB_->setItemDelegate(new TOwnerDrawDelegate(editor, rowHeight_, popupLB_));
    int widest = 0;
    const QString current = SafeValue(*editor);
    for (int i = 0; i < values.Count(); ++i) {
        auto* item = new QListWidgetItem(values.Strings(i), popupLB_);
        item->setSizeHint(QSize(0, rowHeight_));
        widest = std::max(widest, TextWidth(values.Strings(i)));
        // The current value is preselected; if it occurs more than once, the last match stays
        // selected.
        if (values.Strings(i) == current)
            popupLB_->setCurrentItem(item);
    }
    // Texts 60 wide give 68 before any extra for owner drawing. Beyond eight values the list
    // scrolls and the width of a scroll bar is added; eight rows of 16 make it 130 high.
    int width = widest + 8 + (ownerDraw ? editor->GetExtraLBSize() : 0);
    const int shown = std::min(8, values.Count());
    if (values.Count() > 8)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int height = shown * rowHeight_ + 2;

    const QPoint under = edit1_->mapToGlobal(QPoint(0, edit1_->height()));
    const int valueColumn = pb_->width() - splitterPos_;
    int x = 0;
    // Both cases end at the grid's right edge. A narrow list is widened to the value column and
    // starts one pixel left of the divider, as the edit box begins 2 pixels right of it; a wide
    // list extends to the left instead.
    if (width < valueColumn) {
        x = under.x() - 3;
        width = valueColumn + 1;
    } else {
        x = under.x() + valueColumn - width - 2;
    }
    int y = under.y();
    const QRect screenArea = (screen() ? screen()->geometry() : QRect(0, 0, 1 << 16, 1 << 16));
    if (x < screenArea.left())
        x = screenArea.left();
    // QRect::bottom is one less than the edge, hence the + 1. On a screen 1080 high, a list of 130
    // at y = 1000 would end at 1130, so it moves up to 950.
    if (y + height > screenArea.bottom() + 1)
        y = screenArea.bottom() + 1 - height;
    popupForm_->setGeometry(x, y, width, height);
    popupLB_->setGeometry(0, 0, width, height);
    connect(popupLB_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { PopupChosen(item->text()); });
    connect(popupLB_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { PopupChosen(item->text()); });
    popupForm_->setUpdatesEnabled(false);
    popupForm_->show();
    popupForm_->setUpdatesEnabled(true);
    popupLB_->setFocus();
}

void TfrxObjectInspector::PopupChosen(const QString& text)
{
    // The value is written last, after the list has closed and the focus is back: a refusal shows
    // a message box, and a postponed refresh may rebuild the rows. The modified flag is cleared
    // beforehand, so the text is not also written as typed input.
    edit1_->setText(text);
    if (popupForm_)
        popupForm_->close();
    edit1_->setFocus();
    edit1_->selectAll();
    edit1_->setModified(false);
    SetItemValue(text);
}

} // namespace vizadivive
