/*
 * Draws the rulers beside the workspace, lets a guide be dragged out of them, and passes keys from
 * the scroll box on to the workspace. Layout turns units and scale into a pixel step, Marks turns
 * the step into ticks and labels, and PaintOn draws these and the line at position_. The mouse
 * handlers share pressed_ and dragging_: a press arms the drag, a move far enough starts it, and
 * the release drops the guide or cancels.
 */
#include "vizadivive/designer/workspace/rulers.h"

#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/components/pages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace vizadivive {

using platform::TCanvas;

TfrxRuler::TfrxRuler(Qt::Alignment align, QWidget* parent) : QWidget(parent), vertical_((align & Qt::AlignLeft) != 0)
{
    setObjectName(QStringLiteral("TfrxRuler"));
}

void TfrxRuler::SetOffset(int value)
{
    offset_ = value;
    update();
}

void TfrxRuler::SetScale(double value)
{
    scale_ = value;
    update();
}

void TfrxRuler::SetStart(int value)
{
    start_ = value;
    update();
}

void TfrxRuler::SetUnits(TfrxRulerUnits value)
{
    units_ = value;
    update();
}

void TfrxRuler::SetPosition(double value)
{
    position_ = value;
    update();
}

void TfrxRuler::SetRulerSize(int value)
{
    size_ = value;
    update();
}

TfrxRulerLayout TfrxRuler::Layout() const
{
    // Step is a tenth of the labelled unit, except for pixels, where it is one pixel times the
    // scale. Marks and PaintOn rely on this when they divide or multiply by 10.
    switch (units_) {
    case TfrxRulerUnits::ruCM: return {fr01cm * scale_, 10, 5};
    case TfrxRulerUnits::ruInches: return {fr01in * scale_, 10, 5};
    case TfrxRulerUnits::ruChars: return {(vertical_ ? double(fr1CharY) : fr1CharX) * scale_ / 10, 10, 5};
    case TfrxRulerUnits::ruPixels: break;
    }
    return {scale_, 100, 50};
}

std::vector<TfrxRulerMark> TfrxRuler::Marks(const std::function<int(const QString&)>& textWidth) const
{
    const TfrxRulerLayout layout = Layout();
    const double step = layout.Step;
    std::vector<TfrxRulerMark> marks;
    // The loop below advances by step, so a step of zero would never reach length.
    if (step <= 0)
        return marks;
    const bool pixels = units_ == TfrxRulerUnits::ruPixels;
    const double length = size_ != 0 ? size_ : Length() + start_;
    const int widest = pixels ? frxRound(length / step) + start_ : (frxRound(length / step) + start_) / 10;
    const int w = textWidth(QString::number(widest));
    // Labels stand one big period apart, so wide ones are thinned out. With a step of 3, big is
    // 30: a widest label of 22 pixels exceeds 21 and every second big mark is labelled; above 45
    // it is every fourth.
    const double big = step * layout.BigPeriod;
    int every = 1;
    if (w > 1.5 * big)
        every = 4;
    else if (w > 0.7 * big)
        every = 2;

    // The pixel of the ruler's zero, which start_ moves back as the page scrolls. With offset_ 20
    // and start_ 50 it is -30, so a mark 100 pixels along lands at 70. PaintOn repeats this sum
    // for its position line, and the two must stay equal.
    int d = offset_ - start_;
    if (units_ == TfrxRulerUnits::ruChars)
        d += frxRound((vertical_ ? double(fr1CharY) : fr1CharX) * scale_ / 2);

    for (int i = 0; i * step < length; ++i) {
        if (i * step + d < offset_)
            continue;
        const int p = frxRound(i * step);
        int f;
        if (i == 0)
            f = 0;
        else if (i % layout.BigPeriod == 0)
            f = 6;
        else if (i % layout.MiddlePeriod == 0)
            f = 4;
        else
            f = pixels ? 0 : 2;
        // Crowded ticks are left out: with a step of 3 (big 30) the small ones go and the middle
        // ones stay; below 21 only the big marks remain.
        if ((f == 2 && big < 41) || (f == 4 && big < 21))
            f = 0;
        // A big mark without a label keeps its tick of 6. Zero has f set to 0 above, so it gets
        // neither tick nor label.
        if (f == 6 && (i / layout.BigPeriod) % every == 0) {
            marks.push_back({d + p, 0, QString::number(pixels ? i : i / 10)});
            continue;
        }
        if (f != 0)
            marks.push_back({d + p, f, {}});
    }
    return marks;
}

void TfrxRuler::PaintOn(TCanvas& canvas) const
{
    const int w = width();
    const int h = height();
    canvas.Brush()->SetColor(platform::clBtnFace);
    canvas.FillRect(platform::Rect(0, 0, w, h));
    canvas.Brush()->SetColor(platform::clWindow);
    if (vertical_)
        canvas.FillRect(platform::Rect(3, offset_, w - 5, size_ != 0 ? size_ + offset_ : h));
    else
        canvas.FillRect(platform::Rect(offset_, 3, size_ != 0 ? size_ + offset_ : w, h - 5));

    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetSize(7);
    canvas.Font()->SetColor(platform::clBlack);
    // Escapement counts tenths of a degree, so 900 turns the text to run upwards. That is why a
    // vertical label starts half its width below its mark.
    canvas.Font()->SetEscapement(vertical_ ? 900 : 0);
    canvas.Pen()->SetColor(platform::clBlack);
    canvas.Pen()->SetWidth(1);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);

    // Labels are measured on the canvas that draws them, so the font has to be set before this
    // call.
    for (const TfrxRulerMark& mark : Marks([&canvas](const QString& t) { return canvas.TextWidth(t); })) {
        if (mark.Length == 0) {
            const int wi = canvas.TextWidth(mark.Label);
            if (vertical_)
                canvas.TextOut(w - canvas.TextHeight(mark.Label) - 6, mark.Pos + wi / 2 + 1, mark.Label);
            else
                canvas.TextOut(mark.Pos - wi / 2 + 1, 4, mark.Label);
            continue;
        }
        // Centres the tick across the strip: a length of 6 runs from 6 to 12, a length of 2 from 8
        // to 10.
        const int from = (13 - mark.Length) / 2 + 3;
        if (vertical_) {
            canvas.MoveTo(from, mark.Pos);
            canvas.LineTo(from + mark.Length, mark.Pos);
        } else {
            canvas.MoveTo(mark.Pos, from);
            canvas.LineTo(mark.Pos, from + mark.Length);
        }
    }

    const TfrxRulerLayout layout = Layout();
    int d = offset_ - start_;
    if (units_ == TfrxRulerUnits::ruChars)
        d += frxRound((vertical_ ? double(fr1CharY) : fr1CharX) * scale_ / 2);
    // position_ is in whole units while Step is a tenth of one: with a step of 4, position 2.5
    // lies 4 * 2.5 * 10 = 100 pixels from zero.
    const double factor = units_ == TfrxRulerUnits::ruPixels ? 1 : 10;
    const int marker = d + frxRound(layout.Step * position_ * factor);
    if (marker >= offset_) {
        if (vertical_) {
            canvas.MoveTo(3, marker);
            canvas.LineTo(16, marker);
        } else {
            canvas.MoveTo(marker, 3);
            canvas.LineTo(marker, 16);
        }
    }
}

void TfrxRuler::paintEvent(QPaintEvent*)
{
    frxPaintThroughCanvas(*this, [this](TCanvas& canvas) { PaintOn(canvas); });
}

TfrxGuideDropTarget* TfrxRuler::DropTarget() const
{
    // The QPointer turns null when the target widget is destroyed, and the cast then gives null,
    // as it does for a widget that is no drop target.
    return dynamic_cast<TfrxGuideDropTarget*>(dropTarget_.data());
}

void TfrxRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragging_ = false;
    over_ = false;
    pressAt_ = event->position().toPoint();
}

void TfrxRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint at = event->position().toPoint();
    // The press holds the mouse, so the ruler follows it across the workspace.
    if (!dragging_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Once set, this holds until the release, so coming back near the press point does not end the
    // drag.
    dragging_ = true;
    TfrxGuideDropTarget* target = DropTarget();
    const bool over = target != nullptr && target->RulerDragOver(this, mapToGlobal(at));
    if (over_ && !over)
        target->RulerDragLeave();
    over_ = over;
    setCursor(over ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TfrxRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    const bool dragged = dragging_;
    pressed_ = dragging_ = false;
    unsetCursor();
    TfrxGuideDropTarget* target = DropTarget();
    if (!dragged || target == nullptr)
        return;
    const QPoint global = mapToGlobal(event->position().toPoint());
    // The target is asked again because the release may lie at another point than the last move; a
    // refusal cancels the guide.
    if (target->RulerDragOver(this, global))
        target->RulerDrop(this, global);
    else
        target->RulerDragLeave();
    over_ = false;
}

TfrxScrollBox::TfrxScrollBox(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("TfrxScrollBox"));
    setFocusPolicy(Qt::StrongFocus);
}

void TfrxScrollBox::PassOn(QKeyEvent* event)
{
    QWidget* content = widget();
    // A child that ignores a key hands it back up to this box: once is enough.
    if (content == nullptr || passing_)
        return;
    const QScopedValueRollback<bool> passing(passing_, true);
    for (QObject* child : content->children()) {
        if (auto* control = qobject_cast<QWidget*>(child)) {
            // Each child gets its own copy, so whether it accepts the key does not touch the
            // original event.
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                           ushort(event->count()));
            QCoreApplication::sendEvent(control, &copy);
        }
    }
}

void TfrxScrollBox::keyPressEvent(QKeyEvent* event)
{
    PassOn(event);
    // Accepted whatever the children did, so the key goes no further up; the base class is not
    // called, so it does not scroll the box either.
    event->accept();
}

void TfrxScrollBox::keyReleaseEvent(QKeyEvent* event)
{
    PassOn(event);
    event->accept();
}

} // namespace vizadivive
