/*
 * Implements a scroll area that keeps its own range, page and position, a self-painted combo box
 * with a font-choosing variant, and a line edit with a button inside it. In the scroll area, bar
 * movements and scroll codes both end in the position setters, which clamp the value, update the
 * bar and then notify. The combo box computes the geometry of its edit field and its popup itself,
 * overriding what the base class has just laid out. The font box adds a preview window and keeps
 * recent fonts as extra rows above the full list; numused_ is the index of the last such row, and
 * painting, choosing and storing all depend on it.
 */
#include "vizadivive/engine/shared_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vizadivive {

// Weighs color1 by a and color2 by the rest, channel by channel, adding half the divisor to round
// to nearest. Below 100 a counts in hundredths, from 100 on in thousandths. Channels 200 and 100
// at a = 30 give (6000 + 7000 + 50) / 100 = 130.
platform::TColor MixColors(platform::TColor color1, platform::TColor color2, int a)
{
    const quint32 c1 = quint32(platform::ColorToRGB(color1));
    const quint32 c2 = quint32(platform::ColorToRGB(color2));
    const int b = a < 100 ? 100 : 1000;
    quint32 result = 0;
    for (int shift : {0, 8, 16}) {
        const int v1 = int((c1 >> shift) & 0xFF);
        const int v2 = int((c2 >> shift) & 0xFF);
        result |= quint32((v1 * a + v2 * (b - a) + b / 2) / b) << shift;
    }
    return platform::TColor(result);
}

TfrxScrollWin::TfrxScrollWin(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // UpdateBar sets the flag while it changes the bar, so only movements from outside it
        // reach the position setter; otherwise each update would call back into the setter that
        // started it.
        if (!settingBars_)
            SetHorzPosition(v);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!settingBars_)
            SetVertPosition(v);
    });
}

void TfrxScrollWin::SetBorderStyleSingle(bool single)
{
    if (!single)
        setFrameStyle(QFrame::NoFrame);
    else if (ctl3D_)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(single && ctl3D_ ? 2 : 1);
}

// The frame depends on both the border and the 3D flag, so the border is applied again for the new
// flag to show.
void TfrxScrollWin::SetCtl3D(bool value)
{
    ctl3D_ = value;
    SetBorderStyleSingle(BorderStyleSingle());
}

void TfrxScrollWin::UpdateBar(QScrollBar* bar, int range, int page, int position)
{
    // A page larger than the range leaves nothing to scroll.
    const int maximum = range < page ? 0 : range;
    settingBars_ = true;
    bar->setPageStep(page);
    // The bar's value is the first visible unit, so it stops one page before the end: range 1000
    // with page 300 gives 0 to 700, and range 200 with the same page gives 0 to 0.
    bar->setRange(0, std::max(0, maximum - page));
    bar->setValue(position);
    settingBars_ = false;
}

void TfrxScrollWin::SetHorzPage(int value)
{
    horzPage_ = value;
    UpdateBar(horizontalScrollBar(), horzRange_, horzPage_, horzPosition_);
}

void TfrxScrollWin::SetHorzRange(int value)
{
    horzRange_ = value;
    UpdateBar(horizontalScrollBar(), horzRange_, horzPage_, horzPosition_);
}

void TfrxScrollWin::SetVertPage(int value)
{
    vertPage_ = value;
    UpdateBar(verticalScrollBar(), vertRange_, vertPage_, vertPosition_);
}

void TfrxScrollWin::SetVertRange(int value)
{
    vertRange_ = value;
    UpdateBar(verticalScrollBar(), vertRange_, vertPage_, vertPosition_);
}

void TfrxScrollWin::SetHorzPosition(int value)
{
    // The lower bound is applied last: with a page larger than the range the upper limit is
    // negative, and the result must still be 0.
    value = std::max(0, std::min(value, horzRange_ - horzPage_));
    // An unchanged position ends here, so HorzPositionChanged is called for real moves only, also
    // when a scroll code pushes against either end.
    if (value == horzPosition_)
        return;
    horzPosition_ = value;
    UpdateBar(horizontalScrollBar(), horzRange_, horzPage_, horzPosition_);
    HorzPositionChanged();
}

void TfrxScrollWin::SetVertPosition(int value)
{
    // Same order of bounds as for the horizontal position: 0 wins when the page exceeds the range.
    value = std::max(0, std::min(value, vertRange_ - vertPage_));
    if (value == vertPosition_)
        return;
    vertPosition_ = value;
    UpdateBar(verticalScrollBar(), vertRange_, vertPage_, vertPosition_);
    VertPositionChanged();
}

// Gives the wanted position without limiting it; the position setters clamp. SB_BOTTOM therefore
// returns the whole range, which becomes range minus page, and a line up from 0 returns a negative
// number that becomes 0.
int TfrxScrollWin::ScrolledTo(TfrxScrollCode code, int position, int range, int thumbPosition) const
{
    switch (code) {
    case SB_LINEUP: return position - smallChange_;
    case SB_LINEDOWN: return position + smallChange_;
    case SB_PAGEUP: return position - largeChange_;
    case SB_PAGEDOWN: return position + largeChange_;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumbPosition;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    case SB_ENDSCROLL: break;
    }
    return position;
}

void TfrxScrollWin::HorzScroll(TfrxScrollCode code, int thumbPosition)
{
    if (code != SB_ENDSCROLL)
        SetHorzPosition(ScrolledTo(code, horzPosition_, horzRange_, thumbPosition));
}

void TfrxScrollWin::VertScroll(TfrxScrollCode code, int thumbPosition)
{
    if (code != SB_ENDSCROLL)
        SetVertPosition(ScrolledTo(code, vertPosition_, vertRange_, thumbPosition));
}

void TfrxScrollWin::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
}

TfrxComboBox::TfrxComboBox(QWidget* parent) : QComboBox(parent)
{
    // Must come first: an editable combo box owns a line edit, and PlaceEdit, Hot and SetReadOnly
    // use lineEdit() without testing it.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    resize(100, sizeHint().height());
}

void TfrxComboBox::SetEditOffset(int value)
{
    editOffset_ = value;
    PlaceEdit();
}

void TfrxComboBox::PlaceEdit()
{
    // Leaves editOffset_ pixels free at the left for DrawImage and kButtonWidth at the right for
    // the arrow. With an offset of 16 the text field starts at x = 19, right after the image area,
    // which covers 3 to 18.
    lineEdit()->setGeometry(editOffset_ + 3, 3, width() - kButtonWidth - editOffset_ - 8, height() - 6);
}

void TfrxComboBox::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    QLineEdit* edit = lineEdit();
    // The base class has already handled the key, so the edit holds the new character. Backspace
    // carries no printable character and is left alone; otherwise the tail it removed would be
    // completed again at once.
    if (readOnly_ || event->text().isEmpty() || !event->text().at(0).isPrint() || edit->hasSelectedText())
        return;
    // A typed character completes the text to the first item that starts
    // with what stands before the cursor; the completion stays selected.
    const int typed = edit->cursorPosition();
    const int index = findText(edit->text().left(typed), Qt::MatchStartsWith);
    if (index < 0)
        return;
    edit->setText(itemText(index));
    // Selects backwards from the end, which leaves the cursor after the typed part. Typing "Ar"
    // with "Arial" in the list gives setSelection(5, -3): "ial" is selected, the cursor stands at
    // 2, and the next character replaces the tail.
    edit->setSelection(int(itemText(index).size()), typed - int(itemText(index).size()));
}

void TfrxComboBox::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the line edit by the style, so PlaceEdit has to follow it.
    QComboBox::resizeEvent(event);
    PlaceEdit();
}

// Decides the highlighted look in paintEvent. The enter, leave and focus handlers request a
// repaint because the answer may have changed.
bool TfrxComboBox::Hot() const
{
    return droppedDown_ || hasFocus() || lineEdit()->hasFocus() || underMouse();
}

void TfrxComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    update();
}

void TfrxComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    update();
}

void TfrxComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    update();
}

void TfrxComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    update();
}

void TfrxComboBox::DrawImage(QPainter& painter, const QRect& area)
{
    if (editOffset_ > 0)
        painter.fillRect(area, platform::ColorToQColor(platform::clWindow));
}

void TfrxComboBox::paintEvent(QPaintEvent*)
{
    using platform::ColorToQColor;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // Rectangles as the edges they frame: right and bottom are exclusive.
    const auto frame = [&painter](const QRect& r, platform::TColor color) {
        painter.setPen(ColorToQColor(color));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // hence the reduction by one.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    const QRect button(w - kButtonWidth - 3, 1, kButtonWidth + 2, h - 2);
    const int arrowX = kButtonWidth / 2 + w - kButtonWidth - 4;
    const int arrowY = (h - 4) / 2 + 1;
    const auto arrow = [&](platform::TColor color) {
        painter.setPen(ColorToQColor(color));
        // Three shrinking lines of 5, 3 and 1 pixels make a triangle pointing down, since drawLine
        // includes both ends.
        for (int i = 0; i < 3; ++i)
            painter.drawLine(arrowX + i, arrowY + i, arrowX + 4 - i, arrowY + i);
    };
    if (!isEnabled()) {
        painter.fillRect(rect(), ColorToQColor(platform::clBtnFace));
        frame(rect(), platform::clBtnShadow);
        arrow(platform::clGrayText);
        return;
    }
    painter.fillRect(rect(), ColorToQColor(platform::clWindow));
    // Both corners are inclusive, so the area is exactly editOffset_ wide, and empty when the
    // offset is 0.
    DrawImage(painter, QRect(QPoint(3, 3), QPoint(editOffset_ + 2, h - 4)));
    const bool hot = Hot();
    frame(rect(), hot ? platform::clHighlight : platform::clBtnFace);
    frame(rect().adjusted(1, 1, -1, -1), platform::clWindow);
    frame(rect().adjusted(2, 2, -2 - kButtonWidth - 2, -2), platform::clWindow);
    platform::TColor separator = platform::clWindow;
    platform::TColor arrowColor = platform::clBtnText;
    if (droppedDown_) {
        // An open list tints the button with half highlight colour, mere hovering or focus with 30
        // percent.
        painter.fillRect(button, ColorToQColor(MixColors(platform::clHighlight, platform::clWindow, 50)));
        separator = platform::clHighlight;
        arrowColor = platform::clCaptionText;
    } else if (hot) {
        painter.fillRect(button, ColorToQColor(MixColors(platform::clHighlight, platform::clWindow, 30)));
        separator = platform::clHighlight;
    } else {
        painter.fillRect(button, ColorToQColor(platform::clBtnFace));
        frame(button, platform::clWindow);
    }
    painter.setPen(ColorToQColor(separator));
    painter.drawLine(w - kButtonWidth - 4, 1, w - kButtonWidth - 4, h - 2);
    arrow(arrowColor);
}

void TfrxComboBox::SetReadOnly(bool value)
{
    readOnly_ = value;
    lineEdit()->setReadOnly(value);
}

int TfrxComboBox::ItemHeight() const
{
    return QFontMetrics(font()).height();
}

// Outer size of the popup: as many rows as there are items, up to the drop-down count, plus two
// pixels. An empty list still gets one row, and a list width of 0 means the control's own width.
// With rows of 15 pixels and a limit of 8, 20 items give 122 pixels and 3 items give 47.
QSize TfrxComboBox::ListSize() const
{
    const int width = listWidth_ == 0 ? this->width() : listWidth_;
    const int count = DropDownCount() > 0 && this->count() > 0 ? std::min(DropDownCount(), this->count()) : 1;
    return {width, ItemHeight() * count + 2};
}

bool TfrxComboBox::OpensUpwards(int screenBottom) const
{
    const QSize list = ListSize();
    // Takes font height plus 6 as the height of the control and adds the list below it. A list
    // that ends exactly at screenBottom still opens downwards.
    const QPoint corner = mapToGlobal(QPoint(list.width(), QFontMetrics(font()).height() + list.height() + 6));
    return screenBottom < corner.y();
}

void TfrxComboBox::showPopup()
{
    const QScreen* screen = this->screen();
    const QRect available = screen != nullptr ? screen->geometry() : QRect();
    // QRect::bottom() is the last row inside the screen, so one is added to get the exclusive
    // edge. The direction is settled before the popup shows, and PreviewPosition reads it
    // afterwards.
    upDropdown_ = OpensUpwards(available.bottom() + 1);
    droppedDown_ = true;
    QComboBox::showPopup();
    if (QWidget* popup = view()->window(); popup != nullptr) {
        const QSize list = ListSize();
        const QPoint below = mapToGlobal(QPoint(0, height()));
        const QPoint above = mapToGlobal(QPoint(0, -list.height()));
        // Replaces the geometry the base class chose, so the popup must already have been shown;
        // it touches the control's lower or upper edge.
        popup->setGeometry(QRect(upDropdown_ ? above : below, list));
    }
}

void TfrxComboBox::hidePopup()
{
    // Cleared before the repaint, so that the button loses its open look unless the mouse or focus
    // keeps it hot.
    droppedDown_ = false;
    QComboBox::hidePopup();
    update();
}

namespace {

constexpr int kRecentSlots = 5;
const QString kMRUSection = QStringLiteral("MRUFont");

// Font items: name after the glyph column, the recent entries set off from
// the full list by a line.
class TFontItemDelegate : public QStyledItemDelegate {
public:
    explicit TFontItemDelegate(TfrxFontComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QRect r = option.rect;
        painter->fillRect(r, platform::ColorToQColor(selected ? platform::clHighlight : platform::clWindow));
        painter->setPen(platform::ColorToQColor(selected ? platform::clHighlightText : platform::clWindowText));
        painter->drawText(r.adjusted(kNoGlyphWidth + 2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        // The index of the last recent row, negative when there is none. With the value 1, row 1
        // draws a line near its bottom and row 2 one at its top, which together form the
        // separator.
        const int numused = box_->Numused();
        if (numused < 0)
            return;
        painter->setPen(platform::ColorToQColor(platform::clBtnShadow));
        if (index.row() == numused)
            painter->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        else if (index.row() == numused + 1)
            painter->drawLine(r.left(), r.top(), r.right(), r.top());
    }

private:
    static constexpr int kNoGlyphWidth = 15;
    TfrxFontComboBox* box_;
};

int FontTypeOf(const QString& family)
{
    return QFontDatabase::isSmoothlyScalable(family) ? TfrxFontComboBox::ftScalable : TfrxFontComboBox::ftBitmap;
}

} // namespace

TfrxFontPreview::TfrxFontPreview(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), panel_(new QLabel(this))
{
    // A tool-tip window floats beside the list without a frame. The label fills its own background
    // with the list's colours, so that it does not take on those of a tool tip.
    setObjectName(QStringLiteral("frFontViewForm"));
    resize(200, 50);
    panel_->setObjectName(QStringLiteral("FPanel"));
    panel_->setGeometry(rect());
    panel_->setFrameShape(QFrame::Box);
    panel_->setAlignment(Qt::AlignCenter);
    panel_->setAutoFillBackground(true);
    QPalette colors = panel_->palette();
    colors.setColor(QPalette::Window, platform::ColorToQColor(platform::clWindow));
    colors.setColor(QPalette::WindowText, platform::ColorToQColor(platform::clWindowText));
    panel_->setPalette(colors);
    hide();
}

void TfrxFontPreview::ShowFont(const QString& name)
{
    QFont font(name);
    font.setPointSize(18);
    panel_->setFont(font);
    panel_->setText(name);
}

TfrxFontComboBox::TfrxFontComboBox(QWidget* parent) : TfrxComboBox(parent), preview_(new TfrxFontPreview(this))
{
    SetDropDownCount(12);
    resize(150, height());
    SetEditOffset(16);
    // A view does not take ownership of its delegate; the delegate is a child of the combo box and
    // is deleted with it.
    view()->setItemDelegate(new TFontItemDelegate(this));
    SetReadOnly(true);
    SetMRURegKey(QString());
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        const QString current = currentText();
        // PopulateList keeps the shown text and emits no signals. If that font has disappeared,
        // the first row is chosen outside the signal block, so listeners learn of the change.
        PopulateList();
        if (findText(current) < 0 && count() > 0)
            setCurrentIndex(0);
    });
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this,
            [this](int index) { preview_->ShowFont(itemText(index)); });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // The signal comes from a user's choice, not from setCurrentIndex. The chosen font is
        // moved among the recent rows first, so OnClick finds the list and the stored entries up
        // to date.
        ChooseItem(index);
        if (!update_ && OnClick)
            OnClick(this);
    });
}

void TfrxFontComboBox::SetMRURegKey(const QString& value)
{
    mruRegKey_ = value.isEmpty() ? QStringLiteral("\\Software\\Dive Vovuvuz\\MRUFont") : value;
}

void TfrxFontComboBox::PopulateList()
{
    QList<QPair<QString, int>> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.append({family, FontTypeOf(family)});
    PopulateList(fonts);
}

// Rebuilds the rows as the sorted full list, then puts the stored recent fonts above it. Names
// that occur twice are taken once, with the type of the first. A recent font stands in the list
// twice, as its recent row and at its sorted place.
void TfrxFontComboBox::PopulateList(const QList<QPair<QString, int>>& fonts)
{
    const QSignalBlocker blocker(this);
    const QString current = currentText();
    update_ = true;
    QList<QPair<QString, int>> sorted;
    for (const auto& font : fonts)
        if (std::none_of(sorted.begin(), sorted.end(), [&font](const auto& f) { return f.first == font.first; }))
            sorted.append(font);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    clear();
    for (const auto& font : sorted)
        addItem(font.first, font.second);
    if (showMRU_ && ini_) {
        numused_ = -1;
        ini_->beginGroup(kMRUSection);
        // Goes from the oldest slot to the newest because each insertion lands on top, so Font0
        // ends up first. If only Font0 and Font2 name installed fonts, they become rows 0 and 1
        // and numused_ ends at 1.
        for (int n = kRecentSlots - 1; n >= 0; --n) {
            const QString name = ini_->value(QStringLiteral("Font%1").arg(n)).toString();
            if (!name.isEmpty() && findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
                insertItem(0, name, ini_->value(QStringLiteral("FontType%1").arg(n), 0).toInt());
                ++numused_;
            } else {
                // A font no longer installed drops out of the stored list.
                ini_->setValue(QStringLiteral("Font%1").arg(n), QString());
                ini_->setValue(QStringLiteral("FontType%1").arg(n), 0);
            }
        }
        ini_->endGroup();
    }
    // Clearing and filling changed the edit text; this puts back what was shown without selecting
    // a row.
    setEditText(current);
    update_ = false;
}

void TfrxFontComboBox::ChooseItem(int index)
{
    // Row 0 is already on top, so choosing it, like an invalid index, leaves both the rows and the
    // storage as they are.
    if (index <= 0 || index >= count())
        return;
    if (showMRU_) {
        const QString name = itemText(index);
        // Finds the topmost row with this name, which is the recent copy if there is one, even
        // when the user picked the font in the full list.
        const int first = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        const QSignalBlocker blocker(this);
        if (first > numused_) {
            // The font was not among the recent rows: a copy goes on top and the original keeps
            // its sorted place. With five recent rows already there, the oldest has moved to row 5
            // and is removed, so numused_ stays at 4.
            insertItem(0, name, itemData(index));
            setCurrentIndex(0);
            if (numused_ >= kRecentSlots - 1)
                removeItem(kRecentSlots);
            else
                ++numused_;
        } else {
            const QVariant type = itemData(first);
            // Already a recent row: it moves to the top and the number of recent rows stays the
            // same. Its type is read beforehand, since removal discards it.
            removeItem(first);
            insertItem(0, name, type);
            setCurrentIndex(0);
        }
    }
    WriteRecent();
}

// Prefers the place right of the control, level with the list, and goes to the left side when the
// preview would cross screenWidth. A control 150 wide at x = 900 asks for 1051; a preview 200 wide
// would end at 1251, so on a screen of 1200 it moves to 699.
QPoint TfrxFontComboBox::PreviewPosition(int screenWidth) const
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    QPoint at = mapToGlobal(QPoint(width() + 1, height()));
    if (at.x() + preview_->width() > screenWidth)
        at.setX(topLeft.x() - 1 - preview_->width());
    if (UpDropdown())
        at.setY(topLeft.y() - preview_->height());
    return at;
}

void TfrxFontComboBox::showPopup()
{
    // The base call comes first because it decides whether the list opens upwards, which
    // PreviewPosition needs.
    TfrxComboBox::showPopup();
    // Near the top the list opens at its first item, recent entries in view.
    if (currentIndex() < kRecentSlots && count() > 0) {
        view()->setCurrentIndex(model()->index(0, 0));
        view()->scrollToTop();
    }
    const QScreen* screen = this->screen();
    preview_->move(PreviewPosition(screen != nullptr ? screen->geometry().right() + 1 : 0));
    if (currentIndex() >= 0)
        preview_->ShowFont(currentText());
    preview_->show();
}

void TfrxFontComboBox::hidePopup()
{
    preview_->hide();
    TfrxComboBox::hidePopup();
}

void TfrxFontComboBox::WriteRecent()
{
    if (!ini_)
        return;
    ini_->beginGroup(kMRUSection);
    for (int i = 0; i < kRecentSlots; ++i) {
        // Rows 0 to numused_ are the recent ones. Slots beyond them are emptied, so that entries
        // from an earlier, longer list do not come back at the next fill.
        const bool used = i <= numused_;
        ini_->setValue(QStringLiteral("Font%1").arg(i), used ? itemText(i) : QString());
        ini_->setValue(QStringLiteral("FontType%1").arg(i), used ? itemData(i).toInt() : 0);
    }
    ini_->endGroup();
    ini_->sync();
}

TfrxComboEdit::TfrxComboEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this))
{
    button_->setObjectName(QStringLiteral("FButton"));
    button_->setText(QStringLiteral("..."));
    // The button never takes the focus itself; a click moves it to the edit before OnButtonClick
    // runs.
    button_->setFocusPolicy(Qt::NoFocus);
    resize(width(), 21);
    connect(button_, &QToolButton::clicked, this, [this] {
        setFocus();
        if (OnButtonClick)
            OnButtonClick(this);
    });
}

void TfrxComboEdit::SetButtonEnabled(bool value)
{
    buttonEnabled_ = value;
    // The wish is kept in buttonEnabled_ apart from the actual state, so a button switched off on
    // its own stays off when changeEvent sees the edit enabled again.
    button_->setEnabled(value && isEnabled());
}

void TfrxComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int side = height() - 4;
    // A square with two pixels free on three sides: at height 21 and width 100 it is 17 wide and
    // spans x = 81 to 97. The text margin of 19 keeps the text from running under it.
    button_->setGeometry(width() - height() + 2, 2, side, side);
    setTextMargins(0, 0, height() - 2, 0);
}

void TfrxComboEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        button_->setEnabled(buttonEnabled_ && isEnabled());
}

} // namespace vizadivive
