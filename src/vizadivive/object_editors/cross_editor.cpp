/*
 * Edits a cross-tab in place through a modal dialog with draggable field lists, option boxes, a
 * style menu and a live preview. The component editor builds the form, hands it the cross-tab
 * through SetCross, which first takes a backup copy, and then runs it. List boxes turn mouse
 * events into calls on the form; the form alters the lists or the cross-tab, and ApplyDialog
 * copies the lists over, refreshes captions and redraws. The lists' delegate reads sort, function
 * and subtotal state from the form while painting. Closing without OK restores the backup, and
 * updating_ mutes the handlers while widgets are loaded.
 */
#include "vizadivive/object_editors/cross_editor.h"

#include "platform/graphics/canvas.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/objects/cross_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>

namespace vizadivive {

namespace {

// A structure list takes no more entries than a cross-tab has levels.
constexpr int kMaxEntries = 64;
// Hit zones of an entry, from its left edge: the subtotal box and the arrow
// that opens the sort or function menu.
constexpr int kSubtotalFrom = 119;
// Both zone ends count as hits. The painted box starts at 120 and its outline ends at 131, so 119
// to 132 leaves one pixel of margin on each side; the arrow's zone is built the same way.
constexpr int kSubtotalTo = 132;
constexpr int kArrowFrom = 184;
constexpr int kArrowTo = 197;

// Indexed by the number of a TfrxCrossFunction value, and the function menu stores the same index
// in its items. The order here and the order of the menu texts must change together.
const char* const kFunctionKeys[6] = {"crNone", "crSum", "crMin", "crMax", "crAvg", "crCount"};
// Indexed by the number of a TfrxCrossSortOrder value, in the order of the sort menu. Unsorted is
// index 2 here, not 0 as in the function table.
const char* const kSortKeys[4] = {"crAsc", "crDesc", "crNone", "crGroup"};

QString ResText(const char* key)
{
    return frxResources().Get(QLatin1String(key));
}

// Gives a null pixmap when there is no image list or the index is out of range, so callers simply
// get an entry without a picture.
QPixmap ButtonImage(int index)
{
    platform::TImageList* images = frxResources().MainButtonImages();
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QPixmap::fromImage(images->Image(index));
}

// The lowest byte is red, the reverse of Qt's usual hex notation: 255 becomes QColor(255, 0, 0).
// ColorToRGB runs first, so the bytes are taken from a plain RGB value.
QColor QtColor(platform::TColor color)
{
    const quint32 rgb = quint32(platform::ColorToRGB(color));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// A style set's picture: the column headers' colour above the cells'.
QIcon StyleIcon(const TfrxStyles& style)
{
    // A new pixmap has undefined content, so the two 16 by 8 fills must cover all of it between
    // them.
    QPixmap picture(16, 16);
    QPainter painter(&picture);
    // A style set may lack the named item, or the item may have no colour; both show as white.
    const auto colour = [&style](const char* name) {
        const TfrxStyleItem* item = style.Find(QLatin1String(name));
        return item == nullptr || item->Color() == platform::clNone ? QColor(Qt::white) : QtColor(item->Color());
    };
    painter.fillRect(0, 0, 16, 8, colour("column"));
    painter.fillRect(0, 8, 16, 8, colour("cell"));
    painter.setPen(QtColor(12632256));
    // An outline of width 15 ends on pixel 15, the last one of the picture; 16 would put the right
    // and bottom edges outside.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(picture);
}

// Draws the entries of a structure list: the name, the level's sort or
// function behind a drop-down arrow, and the subtotal switch of the levels
// that have one.
class TEntryDelegate : public QStyledItemDelegate {
public:
    // The list is the parent because setItemDelegate takes no ownership; the delegate dies with
    // the list it refers to.
    TEntryDelegate(TfrxCrossListBox& list, TfrxCrossEditorForm& form)
        : QStyledItemDelegate(&list), list_(list), form_(form)
    {
    }

    // Paints background and text itself, without the base class. Sort, function and subtotal are
    // fetched on every paint and not kept in the items, so a viewport update is enough to show a
    // change.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& pal = list_.palette();
        painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const int row = index.row();
        const int textY = r.top();
        const int h = r.height();
        // The name gets 115 pixels from offset 2, so it stops before the subtotal zone at 119.
        painter->drawText(QRect(r.left() + 2, textY, kSubtotalFrom - 4, h), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
        const TfrxCrossListBox::TKind kind = list_.Kind();
        if (kind == TfrxCrossListBox::TKind::Fields)
            return;
        // The last level has no subtotal switch: with three entries, rows 0 and 1 get the box.
        // EntryPressed tests the same condition, and the two must agree or a click would act on a
        // box that is not drawn.
        if (kind != TfrxCrossListBox::TKind::Cells && row < list_.count() - 1) {
            const QRect box(r.left() + kSubtotalFrom + 1, r.top() + (h - 12) / 2, 11, 11);
            painter->drawRect(box);
            if (form_.SubtotalShown(kind, row)) {
                painter->drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
                painter->drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
            }
            painter->drawText(QRect(r.left() + 135, textY, kArrowFrom - 137, h), Qt::AlignVCenter | Qt::AlignLeft,
                              ResText("crSubtotal"));
        }
        // Drawn one pixel inside the arrow zone that EntryPressed and CellReleased test; moving it
        // means moving the kArrow constants.
        const QRect arrow(r.left() + kArrowFrom + 1, r.top() + (h - 12) / 2, 11, 11);
        painter->drawRect(arrow);
        const QPoint tip(arrow.center().x(), arrow.bottom() - 3);
        painter->drawLine(arrow.left() + 3, arrow.top() + 4, tip.x(), tip.y());
        painter->drawLine(tip.x(), tip.y(), arrow.right() - 3, arrow.top() + 4);
        const QString value = kind == TfrxCrossListBox::TKind::Cells ? form_.FunctionName(row)
                                                                     : form_.SortName(kind, row);
        // The value shows whole: where the entry is too narrow for it at
        // the list's font, it is drawn smaller rather than cut.
        const QRect valueRect(r.left() + kArrowTo + 3, textY, std::max(r.right() - kArrowTo - 4, 0), h);
        const int needed = painter->fontMetrics().horizontalAdvance(value);
        if (needed > valueRect.width() && valueRect.width() > 0) {
            QFont smaller = painter->font();
            // The font was set in points, for which QFont itself reports no pixel size; QFontInfo
            // gives the size really used.
            const int pixels = QFontInfo(smaller).pixelSize();
            // Scales by the ratio of room to need: 11 pixels with 40 available and 60 needed gives
            // 11 * 40 / 60 = 7. The floor of 6 keeps the text legible, so a very long value can
            // still be wider than its room.
            smaller.setPixelSize(std::max(6, pixels * valueRect.width() / needed));
            painter->setFont(smaller);
        }
        painter->drawText(valueRect, Qt::AlignVCenter | Qt::AlignLeft, value);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Keeps room for the 11-pixel boxes whatever the font: at height 16 they start 2 pixels
        // below the top.
        size.setHeight(std::max(size.height(), 16));
        return size;
    }

private:
    TfrxCrossListBox& list_;
    TfrxCrossEditorForm& form_;
};

QStringList EntriesOf(const platform::TStrings& list)
{
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries << list.Strings(i);
    return entries;
}

QCheckBox* NamedCheck(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The upper limit is the one drops into a list obey as well. A minimum of 1 lifts the initial
// value 0 to 1 right here, before the constructor connects valueChanged.
QSpinBox* NamedSpin(const char* name, int minimum, int tag, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, kMaxEntries);
    spin->setProperty("tag", tag);
    return spin;
}

// The preview: the sample matrix drawn by the cross-tab itself.
class TPreviewBox : public QWidget {
public:
    // The callback draws on the widget passed to it, so the drawing code stays in the form, where
    // the cross-tab is known.
    TPreviewBox(QWidget* parent, std::function<void(QWidget&)> paint) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override { paint_(*this); }

private:
    std::function<void(QWidget&)> paint_;
};

} // namespace

// --- the lists ----------------------------------------------------------------------------

TfrxCrossListBox::TfrxCrossListBox(TKind kind, TfrxCrossEditorForm& form, QWidget* parent)
    : QListWidget(parent), kind_(kind), form_(form)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Text is not edited in the list itself; a double-click asks for an expression through the
    // form instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (kind != TKind::Fields)
        setItemDelegate(new TEntryDelegate(*this, form));
}

QStringList TfrxCrossListBox::Entries() const
{
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries << item(i)->text();
    return entries;
}

// Replaces the whole content and tells nobody. A caller that wants the cross-tab to take the new
// entries must follow with ApplyDialog.
void TfrxCrossListBox::SetEntries(const QStringList& entries)
{
    clear();
    addItems(entries);
}

void TfrxCrossListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the pressed entry is already selected when the form hears of
    // it.
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    QListWidgetItem* entry = itemAt(p);
    // -1 marks a press on empty space, which mouseMoveEvent then refuses to drag.
    pressedRow_ = entry != nullptr ? row(entry) : -1;
    pressedAt_ = p;
    // The x passed on counts from the entry's left edge, the origin the delegate paints from, so
    // the zone constants hold for both. The call is made for empty space too, because the form
    // still has to clear the other lists' selections.
    form_.EntryPressed(*this, pressedRow_, entry != nullptr ? p.x() - visualItemRect(entry).left() : -1,
                       event->globalPosition().toPoint());
}

void TfrxCrossListBox::mouseMoveEvent(QMouseEvent* event)
{
    // No rubber-band selection: a move with the button down drags the entry.
    if ((event->buttons() & Qt::LeftButton) == 0 || pressedRow_ < 0 || !DragEnabled || form_.Dragging())
        return;
    // A drag starts only after the platform's drag distance, so a slightly shaky click remains a
    // click.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
        form_.BeginDrag(*this, pressedRow_);
}

void TfrxCrossListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    pressedRow_ = -1;
    if (event->button() != Qt::LeftButton)
        return;
    // A drop is settled before the click test, so letting go over a cell entry's arrow at the end
    // of a drag does not open the function menu.
    if (form_.Dragging()) {
        form_.EndDrag(event->globalPosition().toPoint());
        return;
    }
    const QPoint p = event->position().toPoint();
    QListWidgetItem* entry = itemAt(p);
    // The function menu of cells opens on release, whereas the sort menu of rows and columns opens
    // on press in EntryPressed.
    if (kind_ == TKind::Cells && entry != nullptr && entry->isSelected())
        form_.CellReleased(row(entry), p.x() - visualItemRect(entry).left(), event->globalPosition().toPoint());
}

void TfrxCrossListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    QListWidgetItem* entry = itemAt(event->position().toPoint());
    // Entries of the field list are source names and are not editable; the other three kinds are.
    if (entry != nullptr && kind_ != TKind::Fields && event->button() == Qt::LeftButton)
        form_.EntryDoubleClicked(*this, row(entry));
}

// --- the dialog ---------------------------------------------------------------------------

TfrxCrossEditorForm::TfrxCrossEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxCrossEditorForm", frxKeyText(4300, "交叉报表编辑器")),
      backup_(std::make_unique<TfrxDBCrossView>(nullptr)), styleSheet_(std::make_unique<TfrxStyleSheet>())
{
    setFixedSize(703, 535);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    // The call returns an error text, empty on success. It is held back and shown at the end of
    // the constructor, when the form is complete.
    const QString sheetError = frxLoadCrossStyleSheet(*styleSheet_);

    datasetL_ = new QGroupBox(frxKeyText(4301, "来源数据"), this);
    datasetL_->setObjectName(QStringLiteral("DatasetL"));
    Place(datasetL_, 4, 4, 165, 205);
    datasetCB_ = new QComboBox(datasetL_);
    datasetCB_->setObjectName(QStringLiteral("DatasetCB"));
    QFont bold = datasetCB_->font();
    bold.setBold(true);
    datasetCB_->setFont(bold);
    Place(datasetCB_, 8, 18, 149, 22);
    fieldsLB_ = new TfrxCrossListBox(TfrxCrossListBox::TKind::Fields, *this, datasetL_);
    fieldsLB_->setObjectName(QStringLiteral("FieldsLB"));
    Place(fieldsLB_, 8, 44, 149, 153);

    // Takes the same rectangle as the dataset group. SetCross shows exactly one of the two,
    // depending on the kind of cross-tab.
    dimensionsL_ = new QGroupBox(frxKeyText(4302, "空间"), this);
    dimensionsL_->setObjectName(QStringLiteral("DimensionsL"));
    Place(dimensionsL_, 4, 4, 165, 205);
    rowsE_ = NamedSpin("RowsE", 0, 0, dimensionsL_);
    columnsE_ = NamedSpin("ColumnsE", 0, 1, dimensionsL_);
    // Cells start at 1 while rows and columns may be 0; SetCross raises the loaded value to 1 to
    // match.
    cellsE_ = NamedSpin("CellsE", 1, 2, dimensionsL_);
    const char* const labelNames[3] = {"RowsL", "ColumnsL", "CellsL"};
    const char* const labelTexts[3] = {"列", "栏", "小方格"};
    QSpinBox* const spins[3] = {rowsE_, columnsE_, cellsE_};
    // The loop index picks label, resource key and spin box, and is also the tag DimensionChanged
    // receives: 0 rows, 1 columns, 2 cells. For i = 2 the key is 4305 and the label sits at 28 +
    // 64 = 92.
    for (int i = 0; i < 3; ++i) {
        QLabel* label = frxNamedLabel(labelNames[i], frxKeyText(4303 + i, labelTexts[i]), dimensionsL_);
        Place(label, 12, 28 + 32 * i, 80, 20);
        Place(spins[i], 96, 26 + 32 * i, 57, 22);
        connect(spins[i], &QSpinBox::valueChanged, this, [this, i](int value) { DimensionChanged(i, value); });
    }

    structureL_ = new QGroupBox(frxKeyText(4306, "交叉报表结构"), this);
    structureL_->setObjectName(QStringLiteral("StructureL"));
    Place(structureL_, 176, 4, 521, 205);
    // The three lists are laid out like the cross-tab itself: columns at the top right, rows at
    // the bottom left, cells where the two meet.
    columnsLB_ = new TfrxCrossListBox(TfrxCrossListBox::TKind::Columns, *this, structureL_);
    columnsLB_->setObjectName(QStringLiteral("ColumnsLB"));
    Place(columnsLB_, 268, 16, 249, 81);
    rowsLB_ = new TfrxCrossListBox(TfrxCrossListBox::TKind::Rows, *this, structureL_);
    rowsLB_->setObjectName(QStringLiteral("RowsLB"));
    Place(rowsLB_, 12, 112, 249, 81);
    cellsLB_ = new TfrxCrossListBox(TfrxCrossListBox::TKind::Cells, *this, structureL_);
    cellsLB_->setObjectName(QStringLiteral("CellsLB"));
    Place(cellsLB_, 268, 112, 249, 81);
    swapB_ = new QToolButton(structureL_);
    swapB_->setObjectName(QStringLiteral("SwapB"));
    swapB_->setToolTip(frxKeyText(4311, "列/栏互换"));
    swapB_->setText(QStringLiteral("⇄"));
    Place(swapB_, 230, 40, 25, 25);
    connect(swapB_, &QToolButton::clicked, this, [this] { Swap(); });

    optionsL_ = new QGroupBox(this);
    optionsL_->setObjectName(QStringLiteral("OptionsL"));
    Place(optionsL_, 4, 216, 693, 281);
    auto* toolBar = new QToolBar(optionsL_);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    Place(toolBar, 8, 12, 200, 26);
    styleB_ = new QToolButton(toolBar);
    styleB_->setObjectName(QStringLiteral("StyleB"));
    styleB_->setText(frxKeyText(4312, "选择样式"));
    styleB_->setPopupMode(QToolButton::InstantPopup);
    styleB_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addWidget(styleB_);
    styleMenu_ = new QMenu(this);
    styleMenu_->setObjectName(QStringLiteral("StylePopup"));
    styleB_->setMenu(styleMenu_);
    previewSB_ = new QScrollArea(optionsL_);
    previewSB_->setObjectName(QStringLiteral("ScrollBox1"));
    previewSB_->setFrameShape(QFrame::Box);
    previewSB_->setBackgroundRole(QPalette::Base);
    Place(previewSB_, 8, 40, 510, 233);
    // The scroll area does not resize this widget to fit; its size is set by RepaintPreview, and
    // scroll bars appear when that exceeds the viewport.
    previewPB_ = new TPreviewBox(previewSB_, [this](QWidget& box) { PaintPreview(box); });
    previewPB_->setObjectName(QStringLiteral("PaintBox1"));
    previewSB_->setWidget(previewPB_);

    // Position in these arrays is the identity of an option. The values read in SetCross and the
    // setters in OptionClicked use the same twelve positions, so a new or moved option must change
    // in all of them; the resource keys do not run in sequence.
    const char* const checkNames[12] = {"TitleCB",       "CornerCB",    "ColumnHeaderCB", "RowHeaderCB",
                                        "ColumnTotalCB", "RowTotalCB",  "AutoSizeCB",     "BorderCB",
                                        "DownAcrossCB",  "RepeatCB",    "PlainCB",        "JoinCB"};
    const int checkKeys[12] = {4314, 4315, 4308, 4307, 4310, 4309, 4317, 4318, 4319, 4316, 4320, 4321};
    const char* const checkTexts[12] = {"显示标题", "显示转角", "栏首", "列首", "栏总计", "列总计", "自动大小",
                                        "围绕单元格的边框", "往下打印然后交叉", "在新页面上打印页头",
                                        "并排单元格", "连接相等单元格"};
    for (int i = 0; i < 12; ++i) {
        checks_[i] = NamedCheck(checkNames[i], frxKeyText(checkKeys[i], checkTexts[i]), optionsL_);
        Place(checks_[i], 528, 16 + 21 * i, 157, 20);
        // clicked fires for the user's clicks but not for setChecked, so loading the boxes in
        // SetCross does not write anything back.
        connect(checks_[i], &QCheckBox::clicked, this, [this] { OptionClicked(); });
    }

    QPushButton* ok = frxNamedButton("OkB", frxKeyText(1, "确定"), this);
    ok->setDefault(true);
    Place(ok, 540, 504, 75, 25);
    QPushButton* cancel = frxNamedButton("CancelB", frxKeyText(2, "取消"), this);
    Place(cancel, 620, 504, 75, 25);
    // Accepting and rejecting both end in done(), which decides whether the edits stay.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    funcMenu_ = new QMenu(this);
    funcMenu_->setObjectName(QStringLiteral("FuncPopup"));
    const char* const funcTexts[6] = {"无", "合计", "最小值", "最大值", "平均值", "计数"};
    for (int i = 0; i < 6; ++i) {
        QAction* item = funcMenu_->addAction(frxKeyText(4322 + i, funcTexts[i]));
        item->setCheckable(true);
        // The index doubles as the enum value: it is cast back to TfrxCrossFunction when the item
        // is chosen.
        item->setData(i);
    }
    sortMenu_ = new QMenu(this);
    sortMenu_->setObjectName(QStringLiteral("SortPopup"));
    const char* const sortTexts[4] = {"递增 (A-Z)", "递减 (Z-A)", "不排序", "Grouping"};
    for (int i = 0; i < 4; ++i) {
        QAction* item = sortMenu_->addAction(frxKeyText(4328 + i, sortTexts[i]));
        item->setCheckable(true);
        item->setData(i);
    }
    // The menu is opened without waiting, so the choice arrives later. menuRow_, set when the menu
    // was opened, still tells which level it is meant for.
    connect(funcMenu_, &QMenu::triggered, this, [this](QAction* item) {
        if (cross_ == nullptr || menuRow_ < 0)
            return;
        cross_->SetCellFunctions(menuRow_, TfrxCrossFunction(item->data().toInt()));
        cellsLB_->viewport()->update();
        RepaintPreview();
    });
    connect(sortMenu_, &QMenu::triggered, this, [this](QAction* item) {
        if (cross_ == nullptr || menuRow_ < 0 || menuList_ == nullptr)
            return;
        const auto order = TfrxCrossSortOrder(item->data().toInt());
        // One menu serves both row and column levels; menuList_ remembers which list opened it.
        if (menuList_ == rowsLB_)
            cross_->SetRowSort(menuRow_, order);
        else
            cross_->SetColumnSort(menuRow_, order);
        menuList_->viewport()->update();
        ApplyDialog(TChange::Options, false);
    });
    // activated reports the user's choice only, not the index set by FillDataSets.
    connect(datasetCB_, &QComboBox::activated, this, [this] { DataSetChanged(); });

    BuildStyleMenu();
    if (QGuiApplication::isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    if (!sheetError.isEmpty())
        frxDesignerPrompts().ErrorMessage(sheetError);
}

// Defined here, where TfrxDBCrossView and TfrxStyleSheet can be complete types, which the
// unique_ptr members need to delete their objects.
TfrxCrossEditorForm::~TfrxCrossEditorForm() = default;

void TfrxCrossEditorForm::Place(QWidget* widget, int x, int y, int width, int height)
{
    // The form is laid out left to right; a right-to-left program mirrors each place.
    if (QGuiApplication::isRightToLeft()) {
        const QWidget* parent = widget->parentWidget();
        // The form's width is the constant given to setFixedSize. Other parents are asked for
        // their current width, so a group must be placed before the widgets in it. Mirrored, x = 4
        // with width 165 on the form becomes 703 - 4 - 165 = 534.
        const int parentWidth = parent == this ? 703 : parent->width();
        x = parentWidth - x - width;
    }
    widget->setGeometry(x, y, width, height);
}

// The cross-tab must not be null, and it must outlive the dialog, which keeps the pointer and
// edits the object directly. Call this before exec().
void TfrxCrossEditorForm::SetCross(TfrxCustomCrossView* cross)
{
    cross_ = cross;
    // The copy has to be taken before anything below or any handler can alter the cross-tab, since
    // it is what Cancel returns to.
    backup_->Assign(cross);
    // Setting the spin boxes below emits valueChanged. Without the flag DimensionChanged would
    // write half-loaded dialog state back into the cross-tab.
    updating_ = true;
    FillDataSets();
    // Must follow FillDataSets, whose LoadFields call empties the three structure lists.
    LoadLists();
    // A cross-tab that is not a TfrxDBCrossView has no dataset to drag fields from: dragging and
    // swapping are switched off, and the levels are set by number instead.
    const bool script = dynamic_cast<TfrxDBCrossView*>(cross) == nullptr;
    for (TfrxCrossListBox* list : {rowsLB_, columnsLB_, cellsLB_})
        list->DragEnabled = !script;
    swapB_->setVisible(!script);
    dimensionsL_->setVisible(script);
    datasetL_->setVisible(!script);
    if (script) {
        rowsE_->setValue(cross->RowLevels());
        columnsE_->setValue(cross->ColumnLevels());
        cellsE_->setValue(std::max(cross->CellLevels(), 1));
    }
    // Same order as the check boxes built in the constructor.
    const bool values[12] = {cross->ShowTitle(),      cross->ShowCorner(),    cross->ShowColumnHeader(),
                             cross->ShowRowHeader(),  cross->ShowColumnTotal(), cross->ShowRowTotal(),
                             cross->AutoSize(),       cross->Border(),        cross->DownThenAcross(),
                             cross->RepeatHeaders(),  cross->PlainCells(),    cross->JoinEqualCells()};
    for (int i = 0; i < 12; ++i)
        checks_[i]->setChecked(values[i]);
    styleB_->setVisible(!cross->DotMatrix());
    updating_ = false;
    RepaintPreview();
}

// Restoring happens before the base class closes the dialog, so the cross-tab is already back in
// its old state when exec() returns.
void TfrxCrossEditorForm::done(int result)
{
    // The dialog edited the cross-tab in place: Cancel puts it all back.
    if (result != QDialog::Accepted && cross_ != nullptr)
        cross_->Assign(backup_.get());
    TfrxEditorDialog::done(result);
}

void TfrxCrossEditorForm::FillDataSets()
{
    const QSignalBlocker quiet(datasetCB_);
    datasetCB_->clear();
    // Without a report the box stays empty, and SelectedDataSet then gives null.
    if (auto* report = dynamic_cast<TfrxReport*>(cross_->Report())) {
        platform::TStringList list;
        report->GetDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            datasetCB_->addItem(ButtonImage(53), list.Strings(i),
                                QVariant::fromValue(static_cast<void*>(dynamic_cast<TfrxDataSet*>(list.Objects(i)))));
    }
    // If no entry matches the cross-tab's dataset, the first one is selected; an empty box gets
    // index -1.
    int selected = 0;
    for (int i = 0; i < datasetCB_->count(); ++i)
        if (datasetCB_->itemData(i).value<void*>() == cross_->DataSet())
            selected = i;
    datasetCB_->setCurrentIndex(datasetCB_->count() > 0 ? selected : -1);
    LoadFields();
}

TfrxDataSet* TfrxCrossEditorForm::SelectedDataSet() const
{
    const int i = datasetCB_->currentIndex();
    // The entry was stored as a TfrxDataSet pointer turned into void*, so this cast back must name
    // exactly that type.
    return i < 0 ? nullptr : static_cast<TfrxDataSet*>(datasetCB_->itemData(i).value<void*>());
}

void TfrxCrossEditorForm::LoadFields()
{
    fieldsLB_->clear();
    if (TfrxDataSet* ds = SelectedDataSet()) {
        platform::TStringList fields;
        ds->GetFieldList(fields);
        for (int i = 0; i < fields.Count(); ++i)
            fieldsLB_->addItem(new QListWidgetItem(QIcon(ButtonImage(54)), fields.Strings(i)));
    }
    // The chosen fields belong to the previous dataset, so the structure lists are emptied too. A
    // caller that wants them filled must load them afterwards, as SetCross does.
    rowsLB_->clear();
    columnsLB_->clear();
    cellsLB_->clear();
}

// The structure lists are empty by the time ApplyDialog runs, so the cross-tab gets the new
// dataset, cleared field lists and level counts of zero. Choosing the current dataset again has
// the same effect, as activated fires for that too.
void TfrxCrossEditorForm::DataSetChanged()
{
    LoadFields();
    ApplyDialog(TChange::All, true);
}

// Copies from the cross-tab to the lists; ApplyDialog is the opposite direction.
void TfrxCrossEditorForm::LoadLists()
{
    rowsLB_->SetEntries(EntriesOf(*cross_->RowFields()));
    columnsLB_->SetEntries(EntriesOf(*cross_->ColumnFields()));
    cellsLB_->SetEntries(EntriesOf(*cross_->CellFields()));
}

TfrxCrossEditorForm::TChange TfrxCrossEditorForm::ChangeOf(const TfrxCrossListBox* list)
{
    switch (list->Kind()) {
    case TfrxCrossListBox::TKind::Rows: return TChange::Rows;
    case TfrxCrossListBox::TKind::Columns: return TChange::Columns;
    case TfrxCrossListBox::TKind::Cells: return TChange::Cells;
    case TfrxCrossListBox::TKind::Fields: break;
    }
    // The field list is no part of the structure. Options is the kind of change for which
    // UpdateCaptions alters nothing.
    return TChange::Options;
}

// The single path from the dialog's lists to the cross-tab. The change tells which captions are
// affected, and refresh is false where only options, sorting or subtotals changed and captions
// must stay as they are.
void TfrxCrossEditorForm::ApplyDialog(TChange change, bool refresh)
{
    if (cross_ == nullptr || updating_)
        return;
    // Read before the lists are written over, because UpdateCaptions compares old and new cells to
    // decide which captions to keep.
    const QStringList oldCells = EntriesOf(*cross_->CellFields());
    const int oldCellLevels = cross_->CellLevels();
    auto* db = dynamic_cast<TfrxDBCrossView*>(cross_);
    // Only a TfrxDBCrossView takes its dataset and field names from the lists; for other
    // cross-tabs just the level counts below are passed on.
    if (db != nullptr) {
        db->SetDataSet(SelectedDataSet());
        const auto set = [](platform::TStrings& target, const QStringList& entries) {
            target.Clear();
            for (const QString& entry : entries)
                target.Add(entry);
        };
        set(*db->RowFields(), rowsLB_->Entries());
        set(*db->ColumnFields(), columnsLB_->Entries());
        set(*db->CellFields(), cellsLB_->Entries());
    }
    cross_->SetRowLevels(rowsLB_->count());
    cross_->SetColumnLevels(columnsLB_->count());
    cross_->SetCellLevels(cellsLB_->count());
    if (refresh)
        UpdateCaptions(change, oldCells, oldCellLevels);
    RepaintPreview();
}

// Sets the texts of corner and cell header memos from the list entries. Corner 0 takes the cell
// name if there is just one cell level, corner 1 the joined column names, and corners from 3 on
// the row names.
void TfrxCrossEditorForm::UpdateCaptions(TChange change, const QStringList& oldCells, int oldCellLevels)
{
    const auto& corner = cross_->CornerMemos();
    const auto& headers = cross_->CellHeaderMemos();
    const int cellLevels = cross_->CellLevels();
    const int rowLevels = cross_->RowLevels();
    const QStringList cells = cellsLB_->Entries();
    const QStringList rows = rowsLB_->Entries();
    // Memos that do not exist are skipped, so callers need not check how many corners the
    // cross-tab has.
    const auto setCorner = [&corner](size_t index, const QString& text) {
        if (index < corner.size())
            corner[index]->SetText(text);
    };
    // Each cell level's caption, once under every row total.
    const auto headerCaptions = [&](bool keepTyped) {
        for (int t = 0; t <= rowLevels; ++t)
            for (int c = 0; c < cellLevels && c < cells.size(); ++c) {
                // Captions lie in groups of cellLevels, one group per t from 0 to rowLevels. With
                // two cell levels, the second cell (c = 1) in group t = 1 is header 3.
                const size_t index = size_t(c + t * cellLevels);
                if (index >= headers.size())
                    continue;
                TfrxCustomMemoView& header = *headers[index];
                // A caption the user typed stays while its level is the same.
                if (keepTyped && cellLevels == oldCellLevels && c < oldCells.size() && oldCells[c] == cells[c]
                    && !header.Text().isEmpty())
                    continue;
                header.SetText(cells[c]);
            }
    };
    const bool all = change == TChange::All;
    if (all || change == TChange::Cells) {
        if (cellLevels == 1 && !cells.isEmpty())
            setCorner(0, cells.front());
        // A change of cells alone keeps typed captions of unchanged levels; a full change, such as
        // a new dataset or a swap, overwrites them.
        headerCaptions(!all);
    }
    if (all || change == TChange::Rows) {
        // The number of caption groups depends on the row levels, so every group is written anew
        // here, typed captions included.
        headerCaptions(false);
        // Row names start at corner 3: the third row name goes to corner 5.
        for (int i = 0; i < rows.size(); ++i)
            setCorner(size_t(3 + i), rows[i]);
    }
    if (all || change == TChange::Columns)
        setCorner(1, columnsLB_->Entries().join(QStringLiteral(", ")));
}

void TfrxCrossEditorForm::OptionClicked()
{
    if (updating_ || cross_ == nullptr)
        return;
    using Setter = void (TfrxCustomCrossView::*)(bool);
    // Each setter stands at the position of its check box. Every click writes all twelve options,
    // not just the one that changed, so one misplaced entry would alter an unrelated option.
    const Setter setters[12] = {&TfrxCustomCrossView::SetShowTitle,       &TfrxCustomCrossView::SetShowCorner,
                                &TfrxCustomCrossView::SetShowColumnHeader, &TfrxCustomCrossView::SetShowRowHeader,
                                &TfrxCustomCrossView::SetShowColumnTotal,  &TfrxCustomCrossView::SetShowRowTotal,
                                &TfrxCustomCrossView::SetAutoSize,         &TfrxCustomCrossView::SetBorder,
                                &TfrxCustomCrossView::SetDownThenAcross,   &TfrxCustomCrossView::SetRepeatHeaders,
                                &TfrxCustomCrossView::SetPlainCells,       &TfrxCustomCrossView::SetJoinEqualCells};
    for (int i = 0; i < 12; ++i)
        (cross_->*setters[i])(checks_[i]->isChecked());
    ApplyDialog(TChange::Options, false);
}

void TfrxCrossEditorForm::DimensionChanged(int tag, int value)
{
    if (updating_ || cross_ == nullptr)
        return;
    if (tag == 0)
        cross_->SetRowLevels(value);
    else if (tag == 1)
        cross_->SetColumnLevels(value);
    else
        cross_->SetCellLevels(value);
    // The lists must be reloaded before ApplyDialog, which takes the level counts from their
    // lengths. With the old lists it would set the previous count again.
    LoadLists();
    ApplyDialog(tag == 0 ? TChange::Rows : tag == 1 ? TChange::Columns : TChange::Cells, true);
}

void TfrxCrossEditorForm::Swap()
{
    // The copy is needed because SetEntries clears the row list before the column list has been
    // given its names.
    const QStringList rows = rowsLB_->Entries();
    rowsLB_->SetEntries(columnsLB_->Entries());
    columnsLB_->SetEntries(rows);
    ApplyDialog(TChange::All, true);
}

// --- list entries -------------------------------------------------------------------------

QString TfrxCrossEditorForm::FunctionName(int level) const
{
    // The bound equals kMaxEntries; a level outside it gives an empty text, so the delegate just
    // draws no name.
    if (cross_ == nullptr || level < 0 || level >= 64)
        return {};
    return ResText(kFunctionKeys[int(cross_->GetCellFunctions(level))]);
}

QString TfrxCrossEditorForm::SortName(TfrxCrossListBox::TKind kind, int level) const
{
    if (cross_ == nullptr || level < 0 || level >= 64)
        return {};
    // Any kind other than Rows reads the column order; the delegate calls this for rows and
    // columns only.
    const TfrxCrossSortOrder order =
        kind == TfrxCrossListBox::TKind::Rows ? cross_->GetRowSort(level) : cross_->GetColumnSort(level);
    return ResText(kSortKeys[int(order)]);
}

bool TfrxCrossEditorForm::SubtotalShown(TfrxCrossListBox::TKind kind, int row) const
{
    if (cross_ == nullptr)
        return false;
    const auto& totals =
        kind == TfrxCrossListBox::TKind::Rows ? cross_->RowTotalMemos() : cross_->ColumnTotalMemos();
    // Entry n belongs to total memo n + 1, so memo 0 is not reached from here. In a list of three,
    // rows 0 and 1 read memos 1 and 2. A memo that does not exist counts as not shown.
    return size_t(row + 1) < totals.size() && totals[size_t(row + 1)]->Visible();
}

void TfrxCrossEditorForm::EntryPressed(TfrxCrossListBox& list, int row, int x, const QPoint& global)
{
    // Keeps a single selection across all four lists, as each list on its own knows only its own
    // entries.
    for (TfrxCrossListBox* other : {fieldsLB_, rowsLB_, columnsLB_, cellsLB_})
        if (other != &list)
            other->clearSelection();
    if (row < 0 || cross_ == nullptr)
        return;
    const bool rows = &list == rowsLB_;
    // A press in the field or cell list needs nothing more; the cell list's menu is handled by
    // CellReleased.
    if (!rows && &list != columnsLB_)
        return;
    // On row 0 of three, x = 125 toggles the subtotal, x = 190 opens the sort menu, and x = 150
    // merely selects the entry.
    if (x >= kSubtotalFrom && x <= kSubtotalTo && row < list.count() - 1) {
        const auto& totals = rows ? cross_->RowTotalMemos() : cross_->ColumnTotalMemos();
        if (size_t(row + 1) < totals.size())
            totals[size_t(row + 1)]->SetVisible(!totals[size_t(row + 1)]->Visible());
        list.viewport()->update();
        ApplyDialog(TChange::Options, false);
    } else if (x >= kArrowFrom && x <= kArrowTo) {
        // List and row are noted before the menu opens, since its handler has no other way to find
        // the level.
        menuList_ = &list;
        menuRow_ = row;
        const int order = int(rows ? cross_->GetRowSort(row) : cross_->GetColumnSort(row));
        // Only the current order is ticked; the marks are set afresh each time because the menu is
        // shared by all levels.
        for (QAction* item : sortMenu_->actions())
            item->setChecked(item->data().toInt() == order);
        sortMenu_->popup(global);
    }
}

void TfrxCrossEditorForm::CellReleased(int row, int x, const QPoint& global)
{
    if (cross_ == nullptr || x < kArrowFrom || x > kArrowTo)
        return;
    menuList_ = cellsLB_;
    menuRow_ = row;
    const int function = int(cross_->GetCellFunctions(row));
    for (QAction* item : funcMenu_->actions())
        item->setChecked(item->data().toInt() == function);
    funcMenu_->popup(global);
}

void TfrxCrossEditorForm::EntryDoubleClicked(TfrxCrossListBox& list, int row)
{
    // An empty answer leaves the entry as it was, so an entry cannot be blanked this way.
    const QString answer = AskExpression(list.item(row)->text());
    if (answer.isEmpty())
        return;
    list.item(row)->setText(answer);
    ApplyDialog(ChangeOf(&list), true);
}

void TfrxCrossEditorForm::BeginDrag(TfrxCrossListBox& source, int row)
{
    if (row < 0 || row >= source.count())
        return;
    dragSource_ = &source;
    dragRow_ = row;
    // Override cursors are stacked, so each one set here needs the restore in EndDrag.
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
}

void TfrxCrossEditorForm::EndDrag(const QPoint& global)
{
    // The drag state is copied and reset first, so every early return below leaves the drag
    // finished.
    TfrxCrossListBox* source = dragSource_;
    const int row = dragRow_;
    dragSource_ = nullptr;
    dragRow_ = -1;
    QApplication::restoreOverrideCursor();
    TfrxCrossListBox* target = nullptr;
    // Hidden lists are passed over. If the mouse is over none of the lists, the drop is dropped
    // and nothing changes.
    for (TfrxCrossListBox* list : {fieldsLB_, rowsLB_, columnsLB_, cellsLB_})
        if (list->isVisible() && list->rect().contains(list->mapFromGlobal(global)))
            target = list;
    if (source == nullptr || target == nullptr || row >= source->count())
        return;
    const bool sourceIsStructure = source != fieldsLB_;
    const bool targetIsStructure = target != fieldsLB_;
    if (target == source) {
        if (!sourceIsStructure)
            return;
        // Within one list the entry moves to the place under the mouse.
        QListWidgetItem* under = target->itemAt(target->viewport()->mapFromGlobal(global));
        // The target position is taken before the entry is removed. Dragging A over C in A, B, C
        // gives 2, and inserting at 2 into B, C yields B, C, A. Below the last entry, the entry
        // moves to the end.
        const int to = under != nullptr ? target->row(under) : target->count() - 1;
        // takeItem hands over ownership of the entry, and insertItem gives it back to the list.
        QListWidgetItem* moved = target->takeItem(row);
        target->insertItem(to, moved);
        target->setCurrentItem(moved);
        ApplyDialog(ChangeOf(target), true);
        return;
    }
    // The text is copied now because the source entry may be deleted next. Fields are copied into
    // the structure and stay in the field list, while a structure entry is moved; dropped on the
    // field list, it is just removed.
    const QString text = source->item(row)->text();
    if (sourceIsStructure)
        delete source->takeItem(row);
    if (targetIsStructure && target->count() < kMaxEntries)
        target->addItem(text);
    // A move between two structure lists affects two sets of captions, and each call refreshes
    // those of one list.
    if (sourceIsStructure)
        ApplyDialog(ChangeOf(source), true);
    if (targetIsStructure)
        ApplyDialog(ChangeOf(target), true);
}

// --- preview and styles -------------------------------------------------------------------

void TfrxCrossEditorForm::RepaintPreview()
{
    if (cross_ == nullptr)
        return;
    // With no canvas the call serves only to measure. Its other arguments must match those in
    // PaintPreview, or the widget would not fit the drawing.
    const QPointF size = cross_->DrawCross(nullptr, 1, 1, 0, 0);
    const QSize viewport = previewSB_->viewport()->size();
    // At least as large as the viewport, so the background fills it: a width of 300.4 gives 301 +
    // 1 = 302, which in a viewport of 508 becomes 508.
    previewPB_->resize(std::max(int(std::ceil(size.x())) + 1, viewport.width()),
                       std::max(int(std::ceil(size.y())) + 1, viewport.height()));
    previewPB_->update();
}

void TfrxCrossEditorForm::PaintPreview(QWidget& box)
{
    QPainter painter(&box);
    painter.fillRect(box.rect(), box.palette().color(QPalette::Window));
    if (cross_ == nullptr)
        return;
    // The canvas borrows the painter. It is released after the try block, so that also happens
    // when drawing stopped halfway on a platform exception; what was drawn until then stays
    // visible.
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    // A paint handler must not raise.
    try {
        cross_->DrawCross(&canvas, 1, 1, 0, 0);
    } catch (const platform::Exception&) {
    }
    canvas.ReleaseDevice();
}

void TfrxCrossEditorForm::BuildStyleMenu()
{
    // Everything above the separator is a style set; the save item stays,
    // so the menu can be rebuilt while that item is being triggered.
    if (styleMenu_->isEmpty()) {
        styleMenu_->addSeparator();
        QAction* save = styleMenu_->addAction(QIcon(ButtonImage(2)), frxKeyText(4313, "保存当前样式..."));
        save->setObjectName(QStringLiteral("SaveStyleMI"));
        connect(save, &QAction::triggered, this, [this] { SaveStyle(); });
    }
    // Works on a copy of the action list, as actions are removed from the menu during the loop.
    // The loop ends at the separator, which also marks where the new items go in.
    const QList<QAction*> items = styleMenu_->actions();
    QAction* separator = nullptr;
    for (QAction* item : items) {
        if (item->isSeparator()) {
            separator = item;
            break;
        }
        styleMenu_->removeAction(item);
        // removeAction does not delete the action, so it is deleted separately, and only once
        // control is back in the event loop.
        item->deleteLater();
    }
    for (int i = 0; i < styleSheet_->Count(); ++i) {
        TfrxStyles* style = styleSheet_->GetItems(i);
        auto* item = new QAction(StyleIcon(*style), style->Name(), styleMenu_);
        // Captures the position rather than the style pointer and checks it again when triggered.
        // Positions stay right because SaveStyle rebuilds the menu after adding to the sheet.
        connect(item, &QAction::triggered, this, [this, i] {
            if (cross_ == nullptr || i >= styleSheet_->Count())
                return;
            cross_->ApplyStyle(*styleSheet_->GetItems(i));
            RepaintPreview();
        });
        styleMenu_->insertAction(separator, item);
    }
}

void TfrxCrossEditorForm::SaveStyle()
{
    if (cross_ == nullptr)
        return;
    QString name;
    if (!platform::InputQuery(frxKeyText(4313, "保存当前样式..."), ResText("crStName"), name) || name.isEmpty())
        return;
    // A name already in the sheet is overwritten without a question; an unknown one adds a new
    // set.
    TfrxStyles* style = styleSheet_->Find(name);
    if (style == nullptr) {
        style = styleSheet_->Add();
        style->SetName(name);
    }
    cross_->GetStyle(*style);
    try {
        // If saving fails the user sees the message, but the style stays in the sheet held by this
        // dialog and appears in the rebuilt menu.
        frxSaveCrossStyleSheet(*styleSheet_);
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
    }
    BuildStyleMenu();
}

// --- the component editor -----------------------------------------------------------------

bool TfrxCrossEditor::Edit()
{
    // A component of another class is refused before any dialog is built.
    auto* cross = dynamic_cast<TfrxCustomCrossView*>(Component);
    if (cross == nullptr)
        return false;
    // A designer that is absent or not a widget gives a null parent, and the dialog then opens
    // without an owner.
    TfrxCrossEditorForm dialog(dynamic_cast<QWidget*>(Designer));
    if (Designer != nullptr)
        dialog.SetDesigner(Designer);
    dialog.SetCross(cross);
    return dialog.exec() == QDialog::Accepted;
}

void frxCrossEditorsStartup()
{
    // Both classes share one editor; the form tells them apart by a cast in SetCross, so they are
    // registered separately but need no editor of their own.
    frxComponentEditors().Register(TfrxCrossView::StaticClassInfo(), &frxMakeComponentEditor<TfrxCrossEditor>);
    frxComponentEditors().Register(TfrxDBCrossView::StaticClassInfo(), &frxMakeComponentEditor<TfrxCrossEditor>);
}

} // namespace vizadivive
