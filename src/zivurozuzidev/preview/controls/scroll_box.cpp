/*
 * Keeps the scroll state of a framed box in two models, one for each bar, with the Qt bars acting
 * as display and input. A user action on a bar becomes a scroll message, the message becomes a
 * requested position, and SetPosition clamps it, stores it, moves the bar and runs the box's
 * OnChange. Changes to range or page size go through Push, which also shows or hides the bar and
 * has the box lay itself out again. The bars must exist before their models, since each model
 * writes to its bar while being constructed.
 */
#include "zivurozuzidev/preview/controls/scroll_box.h"

#include "platform/graphics/colors.h"

#include <QScrollBar>
#include <QStyle>

namespace zivurozuzidev {

TRMScrollBar::TRMScrollBar(TRMScrollBox& box, TRMScrollBarKind kind, QScrollBar* bar)
    : FScrollBox(box), FKind(kind), FBar(bar)
{
    FWidth = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    // What the user does to the bar arrives as an action; the model decides
    // where the thumb ends up.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: ScrollMessage(TRMScrollCode::LineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: ScrollMessage(TRMScrollCode::LineDown); break;
        case QAbstractSlider::SliderPageStepSub: ScrollMessage(TRMScrollCode::PageUp); break;
        case QAbstractSlider::SliderPageStepAdd: ScrollMessage(TRMScrollCode::PageDown); break;
        case QAbstractSlider::SliderToMinimum: ScrollMessage(TRMScrollCode::Top); break;
        case QAbstractSlider::SliderToMaximum: ScrollMessage(TRMScrollCode::Bottom); break;
        case QAbstractSlider::SliderMove: ScrollMessage(TRMScrollCode::ThumbTrack, FBar->sliderPosition()); break;
        default: break;
        }
        // Qt emits actionTriggered before it takes the slider position over as the value, so
        // writing the model's position here makes the bar settle on the clamped or snapped place.
        FBar->setSliderPosition(FPosition);
    });
    Push();
}

void TRMScrollBar::Push()
{
    const int maximum = FRange < FPageSize ? 0 : FRange;
    const QSignalBlocker quiet(FBar);
    FBar->setRange(0, std::max(maximum - FPageSize, 0));
    // The page step sets the thumb's length; the distance paged comes from FLargeChange in
    // ScrollMessage.
    FBar->setPageStep(std::max(FPageSize, 1));
    FBar->setSingleStep(std::max(FSmallChange, 1));
    FBar->setValue(FPosition);
    // A range of 50 with a page of 100 gives maximum 0 and hides the bar; a range equal to the
    // page still shows it, with nowhere to move.
    const bool shown = maximum >= FPageSize;
    if (FBar->isVisibleTo(&FScrollBox) != shown) {
        FBar->setVisible(shown);
        FScrollBox.Arrange();
    }
}

void TRMScrollBar::SetSmallChange(int value)
{
    FSmallChange = value;
    FBar->setSingleStep(std::max(value, 1));
}

void TRMScrollBar::SetLargeChange(int value)
{
    FLargeChange = value;
}

void TRMScrollBar::SetRange(int value)
{
    FRange = value;
    Push();
}

void TRMScrollBar::SetPageSize(int value)
{
    if (value == FPageSize)
        return;
    FPageSize = value;
    Push();
}

void TRMScrollBar::SetPosition(int value)
{
    // The lower limit is applied last, so it wins when the page exceeds the range: with range 100
    // and page 30, 90 becomes 70; with range 20 and page 30, the limit of -10 becomes 0.
    value = std::max(std::min(value, FRange - FPageSize), 0);
    if (value == FPosition)
        return;
    FPosition = value;
    {
        const QSignalBlocker quiet(FBar);
        FBar->setValue(value);
    }
    // Runs after model and bar are updated, so a handler reads the new position.
    if (FScrollBox.OnChange)
        FScrollBox.OnChange(this, FKind);
}

int TRMScrollBar::TrackPos() const
{
    return FBar->sliderPosition();
}

void TRMScrollBar::ScrollMessage(TRMScrollCode code, int trackPos)
{
    switch (code) {
    case TRMScrollCode::LineUp: SetPosition(FPosition - FSmallChange); break;
    case TRMScrollCode::LineDown: SetPosition(FPosition + FSmallChange); break;
    case TRMScrollCode::PageUp: SetPosition(FPosition - FLargeChange); break;
    case TRMScrollCode::PageDown: SetPosition(FPosition + FLargeChange); break;
    case TRMScrollCode::ThumbPosition:
    // With a thumb value of 10, a track position of 47 gives 40. SetThumbValue keeps the divisor
    // at 1 or more.
    case TRMScrollCode::ThumbTrack: SetPosition(trackPos - trackPos % FThumbValue); break;
    case TRMScrollCode::Top: SetPosition(0); break;
    // SetPosition cuts this down to the range less one page.
    case TRMScrollCode::Bottom: SetPosition(FRange); break;
    case TRMScrollCode::EndScroll: break;
    }
}

TRMScrollBox::TRMScrollBox(QWidget* parent) : QFrame(parent), client_(new QWidget(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::ColorToQColor(platform::clBtnFace));
    setPalette(colours);
    client_->setObjectName(QStringLiteral("ScrollBoxClient"));
    auto* horizontal = new QScrollBar(Qt::Horizontal, this);
    horizontal->setObjectName(QStringLiteral("HScrollBar"));
    auto* vertical = new QScrollBar(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("VScrollBar"));
    FHorzScrollBar = std::make_unique<TRMScrollBar>(*this, rmsbHorizontal, horizontal);
    FVertScrollBar = std::make_unique<TRMScrollBar>(*this, rmsbVertical, vertical);
    Arrange();
}

TRMScrollBox::~TRMScrollBox()
{
    OnChange = nullptr;
}

void TRMScrollBox::Arrange()
{
    // The models' constructors can get here through Push before both pointers are set; the box's
    // constructor calls again once they are.
    if (!FHorzScrollBar || !FVertScrollBar)
        return;
    const QRect area = contentsRect();
    QScrollBar* horizontal = FHorzScrollBar->Bar();
    QScrollBar* vertical = FVertScrollBar->Bar();
    const bool showH = horizontal->isVisibleTo(this);
    const bool showV = vertical->isVisibleTo(this);
    const int barH = showH ? horizontal->sizeHint().height() : 0;
    const int barV = showV ? vertical->sizeHint().width() : 0;
    client_->setGeometry(area.left(), area.top(), std::max(area.width() - barV, 0),
                         std::max(area.height() - barH, 0));
    // QRect's bottom() and right() are the last pixel inside, hence the + 1. Each bar stops short
    // of the other, leaving the corner free when both are shown.
    if (showH)
        horizontal->setGeometry(area.left(), area.bottom() + 1 - barH, std::max(area.width() - barV, 0), barH);
    if (showV)
        vertical->setGeometry(area.right() + 1 - barV, area.top(), barV, std::max(area.height() - barH, 0));
}

void TRMScrollBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

bool TRMScrollBox::focusNextPrevChild(bool next)
{
    (void)next;
    // False tells Qt that focus did not move, so the Tab press goes on to the box's key handling.
    return false;
}

} // namespace zivurozuzidev
