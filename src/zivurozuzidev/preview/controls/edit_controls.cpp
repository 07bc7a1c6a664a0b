/*
 * Draws an edit and a combo box whose three-pixel frame lights up under the mouse or with the
 * focus. The enter, leave and change handlers let Qt's base class go first, then update the
 * control's own state and ask for a repaint; painting reads that state and ends in PaintFrame. The
 * combo box also moves Qt's inner edit into TextRect after a resize, a style or font change and a
 * show, so that the edit stays clear of the painted frame and button. When it is not flat,
 * painting and layout are left to Qt.
 */
#include "zivurozuzidev/preview/controls/edit_controls.h"

#include "platform/widgets/controls.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

QColor SystemColor(platform::TColor color)
{
    return platform::WidgetColor(color);
}

// Each of red, green and blue is (1 - weight) parts of the first colour and
// weight parts of the second.
QColor Blend(const QColor& first, const QColor& second, double weight)
{
    // Rounded to the nearest step, then held within 0 to 255. Mixing 255 with 0 at weight 0.4
    // gives 0.6 * 255 = 153.
    const auto mix = [weight](int a, int b) {
        return std::clamp(int(std::lround((1 - weight) * a + weight * b)), 0, 255);
    };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()),
                  mix(first.blue(), second.blue()));
}

// One ring of the frame, inset from the control's edge.
void Ring(QPainter& painter, const QRect& bounds, int inset, const QColor& color)
{
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, hence the
    // extra -1. At inset 0 on a 100 x 19 control the rectangle is 99 x 18, and its lines fall on x
    // = 0 and 99, y = 0 and 18.
    painter.drawRect(bounds.adjusted(inset, inset, -inset - 1, -inset - 1));
}

// The frame of both controls: the outer ring highlighted and the next one
// in the window colour while hot; otherwise two rings of button face and
// one of the window colour.
void PaintFrame(QPainter& painter, const QRect& bounds, bool hot)
{
    Ring(painter, bounds, 0, SystemColor(platform::clHighlight));
    if (hot) {
        Ring(painter, bounds, 1, SystemColor(platform::clWindow));
        return;
    }
    Ring(painter, bounds, 0, SystemColor(platform::clBtnFace));
    Ring(painter, bounds, 1, SystemColor(platform::clBtnFace));
    Ring(painter, bounds, 2, SystemColor(platform::clWindow));
}

// The three resting rings of PaintFrame; text and inner edit are kept this far from the edges.
constexpr int FrameWidth = 3;

} // namespace

// --- TRMEdit ------------------------------------------------------------------

TRMEdit::TRMEdit(QWidget* parent) : QLineEdit(parent)
{
    // Qt's own frame is off, and the margins keep the text out of the strip that paintEvent draws
    // the rings on.
    setFrame(false);
    setTextMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    resize(width(), 19);
    UpdateColors();
    FitHeight();
}

// Qt's width is kept, but the height is the one FitHeight sets, so a layout asks for the same
// size. A font 13 pixels high gives 13 + 2 * 3 = 19.
QSize TRMEdit::sizeHint() const
{
    return QSize(QLineEdit::sizeHint().width(), fontMetrics().height() + 2 * FrameWidth);
}

QSize TRMEdit::minimumSizeHint() const
{
    return QSize(QLineEdit::minimumSizeHint().width(), fontMetrics().height() + 2 * FrameWidth);
}

void TRMEdit::FitHeight()
{
    resize(width(), fontMetrics().height() + 2 * FrameWidth);
}

void TRMEdit::UpdateColors()
{
    QPalette pal = palette();
    // The base class fills the edit with the Base colour, so this is what makes a disabled edit
    // take on the button face.
    pal.setColor(QPalette::Base, SystemColor(isEnabled() ? platform::clWindow : platform::clBtnFace));
    setPalette(pal);
}

void TRMEdit::paintEvent(QPaintEvent* event)
{
    // The base class paints the background up to the edges, so the frame has to come after it.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    PaintFrame(painter, rect(), hasFocus() || mouseInControl_);
}

void TRMEdit::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    mouseInControl_ = true;
    update();
}

void TRMEdit::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    mouseInControl_ = false;
    update();
}

void TRMEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The palette set by UpdateColors raises a PaletteChange, which neither branch handles, so the
    // call does not come round again.
    if (event->type() == QEvent::FontChange)
        FitHeight();
    else if (event->type() == QEvent::EnabledChange)
        UpdateColors();
}

// --- TRMCustomComboBox97 ----------------------------------------------------------

TRMCustomComboBox97::TRMCustomComboBox97(QWidget* parent)
    : QComboBox(parent), color_(SystemColor(platform::clWindow))
{
    // A 16-pixel scroll bar gives 18. TextRect and PaintFlatFrame both measure from this width, so
    // the text ends where the button's area begins.
    buttonWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    // Agrees with the initial style_, csDropDown, and creates the edit used just below.
    setEditable(true);
    if (QLineEdit* edit = lineEdit())
        edit->setFrame(false);
}

void TRMCustomComboBox97::SetFlat(bool value)
{
    if (flat_ == value)
        return;
    // PlaceEditor tests flat_, so the flag has to change before the edit is placed.
    flat_ = value;
    if (flat_) {
        PlaceEditor();
    } else {
        // The platform's combo box places its edit again on a resize.
        QResizeEvent resized(size(), size());
        QComboBox::resizeEvent(&resized);
    }
    update();
}

void TRMCustomComboBox97::SetStyle(TStyle value)
{
    style_ = value;
    // Qt drops the edit when the combo box stops being editable and makes a new one when it
    // becomes editable again, so the edit's frame and place are set anew here.
    setEditable(value != csDropDownList);
    if (QLineEdit* edit = lineEdit())
        edit->setFrame(false);
    PlaceEditor();
    update();
}

void TRMCustomComboBox97::SetColor(const QColor& value)
{
    // Kept for the areas paintEvent fills; the inner edit paints its own background from its
    // palette and has to be told separately.
    color_ = value;
    if (QLineEdit* edit = lineEdit()) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, value);
        edit->setPalette(pal);
    }
    update();
}

bool TRMCustomComboBox97::Hot() const
{
    const bool focused = hasFocus() || (lineEdit() != nullptr && lineEdit()->hasFocus());
    return mouseInControl_ || focused;
}

void TRMCustomComboBox97::showPopup()
{
    // The flag is set first so that an OnDropDown handler already sees DroppedDown() as true, and
    // the handler runs before Qt opens the list, so entries it adds are shown.
    droppedDown_ = true;
    if (OnDropDown)
        OnDropDown();
    update();
    QComboBox::showPopup();
}

void TRMCustomComboBox97::hidePopup()
{
    QComboBox::hidePopup();
    droppedDown_ = false;
    // The mouse may have left while the list was open, when leaving does
    // not count: the control hears of it once the list is gone.
    QTimer::singleShot(0, this, [this] { MouseLeft(); });
    update();
}

void TRMCustomComboBox97::MouseLeft()
{
    // An open list keeps mouseInControl_ set, and so the frame hot. Qt clears WA_UnderMouse before
    // it delivers a leave event, so that test matters for the delayed call from hidePopup: with
    // the mouse still over the control, nothing changes.
    if (droppedDown_ || !mouseInControl_ || !isEnabled() || testAttribute(Qt::WA_UnderMouse))
        return;
    mouseInControl_ = false;
    update();
}

void TRMCustomComboBox97::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    if (!mouseInControl_ && isEnabled()) {
        mouseInControl_ = true;
        update();
    }
}

void TRMCustomComboBox97::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    MouseLeft();
}

void TRMCustomComboBox97::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    update();
}

void TRMCustomComboBox97::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    update();
}

void TRMCustomComboBox97::resizeEvent(QResizeEvent* event)
{
    // Qt lays the edit out by its own style here, so PlaceEditor has to follow and not precede it.
    QComboBox::resizeEvent(event);
    PlaceEditor();
}

void TRMCustomComboBox97::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        PlaceEditor();
}

void TRMCustomComboBox97::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    PlaceEditor();
}

QRect TRMCustomComboBox97::TextRect() const
{
    // The first column past the text. At width 100 with an 18-pixel button it is 80, so the text
    // takes x = 3 to 79; csSimple has no button and reaches x = 96.
    const int right = style_ == csSimple ? width() - FrameWidth : width() - buttonWidth_ - 2;
    return QRect(QPoint(FrameWidth, FrameWidth), QPoint(right - 1, height() - FrameWidth - 1));
}

void TRMCustomComboBox97::PlaceEditor()
{
    // Flat, the edit sits inside the painted frame, left of the button;
    // otherwise where the platform's combo box puts it.
    if (flat_ && lineEdit() != nullptr)
        lineEdit()->setGeometry(TextRect());
}

void TRMCustomComboBox97::paintEvent(QPaintEvent* event)
{
    if (!flat_) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QColor fill = isEnabled() ? color_ : SystemColor(platform::clBtnFace);
    // In csSimple the inner edit covers all that lies within the frame, so there is nothing to
    // fill.
    if (style_ != csSimple)
        painter.fillRect(rect(), fill);
    if (!isEditable()) {
        // The fixed list shows its current entry as the edit would.
        const QRect text = TextRect();
        // While the list is open the highlight belongs to the list, not to the closed entry.
        const bool selected = hasFocus() && !droppedDown_;
        if (selected)
            painter.fillRect(text, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    }
    PaintFlatFrame(painter);
}

void TRMCustomComboBox97::PaintFlatFrame(QPainter& painter)
{
    if (!flat_)
        return;
    PaintFrame(painter, rect(), Hot());
    if (style_ == csSimple)
        return;
    // Rectangles here are the platform's: right and bottom edges excluded.
    int left = width() - buttonWidth_ - 2;
    int top = 0;
    int right = width();
    int bottom = height();
    QColor pen;
    QColor brush;
    QColor arrow = SystemColor(platform::clMenuText);
    const QColor window = SystemColor(platform::clWindow);
    const QColor highlight = SystemColor(platform::clHighlight);
    // The focus alone lights the frame through Hot() but leaves the button in its resting look.
    if (isEnabled() && (droppedDown_ || mouseInControl_)) {
        left += 2;
        pen = highlight;
        brush = Blend(window, highlight, 0.4);
        if (droppedDown_)
            arrow = SystemColor(platform::clHighlightText);
    } else {
        left += 2;
        top += 2;
        right -= 2;
        bottom -= 2;
        // The resting button's outline takes the text area's colour and so blends into it.
        pen = color_;
        if (isEnabled()) {
            brush = Blend(SystemColor(platform::clBtnFace), window, 0.16);
        } else {
            ++top;
            --right;
            --bottom;
            brush = SystemColor(platform::clBtnFace);
        }
    }
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawRect(left, top, right - left - 1, bottom - top - 1);
    // The arrow is centred in the button. For a hot control of 100 x 22 with an 18-pixel button,
    // left is 82 and right 100, so half is 9 and y is 10, and the corners are (89, 10), (93, 10)
    // and (91, 12).
    const int half = (right - left) / 2;
    const int y = top + (bottom - top) / 2 - 1;
    painter.setPen(arrow);
    painter.setBrush(arrow);
    painter.drawPolygon(QPolygon({QPoint(left + half - 2, y), QPoint(left + half + 2, y), QPoint(left + half, y + 2)}));
}

} // namespace zivurozuzidev
