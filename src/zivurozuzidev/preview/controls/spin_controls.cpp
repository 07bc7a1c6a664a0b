/*
 * Draws and drives a numeric edit with its pair of step arrows, and a button split along its
 * diagonal that repeats while held. In the edit the text is the only store of the number: reading
 * parses it, writing clamps and formats it, and the last text that parsed is remembered so that
 * Commit can bring it back. Arrow presses and the up and down keys meet in UpClick and DownClick,
 * which step first and call the click handlers afterwards. The split button steps once on the
 * press, then lets its repeat clock click for as long as the pressed half stays down. Its three
 * faces are kept as images and rebuilt on painting when the size, palette or enabled state has
 * changed.
 */
#include "zivurozuzidev/preview/controls/spin_controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

int ArrowWidth(const QWidget* widget)
{
    // The style's scroll bar width is used up to 15 pixels; a style with wider bars does not widen
    // the arrows.
    return std::min(widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget), 15);
}

platform::TColor ToTColor(const QColor& color)
{
    // Red goes in the lowest byte and blue in the third, the reverse of the usual RGB order: red
    // 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return platform::TColor(quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16);
}

platform::TColor SystemTColor(platform::TColor color)
{
    return ToTColor(platform::WidgetColor(color));
}

} // namespace

// --- TRxUpDown ---------------------------------------------------------------------

TRxUpDown::TRxUpDown(QWidget* parent) : QWidget(parent)
{
    // A press on the arrows must not take the focus from the edit, which would make the edit
    // commit in the middle of a step.
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(ArrowWidth(this));
}

void TRxUpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
    // With an odd height the lower half gets the spare pixel: 21 is split into 10 and 11.
    // mousePressEvent divides the height the same way, so the half that sinks is the half that was
    // hit.
    const QRect parts[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = parts[i];
        const bool sunken = pressed_ == (i == 0 ? TPressed::Upper : TPressed::Lower);
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        option.rect = parts[i].adjusted(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
                               &painter, this);
    }
}

void TRxUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const bool upper = event->position().y() < height() / 2;
    pressed_ = upper ? TPressed::Upper : TPressed::Lower;
    update();
    // The half is already drawn as pressed here, so a press from within a handler still shows but
    // does not step again.
    if (changing_ || !OnClick)
        return;
    // The rollback clears the flag also when the handler throws; otherwise the arrows would stay
    // dead afterwards.
    const QScopedValueRollback guard(changing_, true);
    OnClick(upper ? btNext : btPrev);
}

void TRxUpDown::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    pressed_ = TPressed::None;
    update();
}

// --- TRMSpinEdit -------------------------------------------------------------------

TRMSpinEdit::TRMSpinEdit(QWidget* parent) : QLineEdit(parent), upDown_(new TRxUpDown(this))
{
    // The text is set before the signal is connected, so building the edit does not run this
    // handler.
    setText(QStringLiteral("0"));
    upDown_->OnClick = [this](TRxUpDown::TButton button) { ArrowClicked(button); };
    // Runs for typed and for written text alike. Text that parses becomes the number to fall back
    // on, also during a step, when only the OnChange call is held back. Emptying the edit
    // therefore sets the fallback to 0, while "12+" leaves it at 12.
    connect(this, &QLineEdit::textChanged, this, [this] {
        double value = 0;
        if (ReadText(value))
            lastValid_ = value;
        if (!changing_ && OnChange)
            OnChange();
    });
    setMinimumHeight(fontMetrics().height() + 5);
    PlaceArrows();
}

TRMSpinEdit::~TRMSpinEdit()
{
    // The arrows are a child widget, deleted by the base class after this class's own members are
    // gone. Their handler holds this pointer, so it is dropped first.
    upDown_->OnClick = nullptr;
}

// Which text counts as a number depends on the value type: "2.50" fails for whole numbers, and so
// does a whole number that does not fit an int. Callers must look at the result before they use
// the value.
bool TRMSpinEdit::ReadText(double& value) const
{
    const QString t = text();
    if (t.isEmpty() || t == QLatin1String("-")) {
        value = 0;
        return true;
    }
    if (valueType_ == rmvtFloat)
        return platform::TryStrToFloat(t, value);
    bool ok = false;
    const int whole = t.toInt(&ok, 10);
    value = whole;
    return ok;
}

double TRMSpinEdit::Value() const
{
    double value = 0;
    if (ReadText(value))
        return value;
    // A whole-number edit cuts the fraction off the bound, so a minimum of 2.7 reads as 2.
    return valueType_ == rmvtFloat ? minValue_ : std::trunc(minValue_);
}

void TRMSpinEdit::SetValue(double value)
{
    ShowValue(Clamp(value));
}

int TRMSpinEdit::AsInteger() const
{
    // The limits are applied before the cast because converting a double outside the int range is
    // undefined. The fraction is cut, not rounded: 3.9 gives 3, and 3e9 gives 2147483647.
    return int(std::clamp(std::trunc(Value()), -2147483648.0, 2147483647.0));
}

double TRMSpinEdit::Clamp(double value) const
{
    // Equal bounds mean there is no range. Otherwise the bounds are sorted first, since std::clamp
    // needs the lower one first: with a minimum of 10 and a maximum of 5, the value 12 becomes 10
    // and 7 stays.
    if (maxValue_ == minValue_)
        return value;
    return std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
}

void TRMSpinEdit::ShowValue(double value)
{
    if (valueType_ == rmvtFloat) {
        setText(platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, decimal_));
        return;
    }
    // Whole numbers past what 64 bits hold show at their limit.
    const double whole = platform::RoundTiesToEven(std::clamp(value, -9.2e18, 9.2e18));
    // Halves go to the even neighbour, so 2.5 shows as 2 and 3.5 as 4.
    setText(QString::number(qint64(whole)));
}

void TRMSpinEdit::SetDecimal(int value)
{
    value = std::clamp(value, 0, 255);
    if (decimal_ == value)
        return;
    // The number is read back from the text, so digits dropped by a smaller count are gone: 1.26
    // shown with one decimal becomes 1.3, and going back to two decimals shows 1.30.
    const double shown = Value();
    decimal_ = value;
    SetValue(shown);
}

void TRMSpinEdit::SetValueType(TRMValueType value)
{
    if (valueType_ == value)
        return;
    // This must be read under the old type. After the switch to whole numbers "2.50" would no
    // longer parse, and the lower bound would take its place.
    const double shown = Value();
    valueType_ = value;
    if (value == rmvtInteger) {
        // The step is made whole as well. One of 0.25 rounds to 0, which would leave the arrows
        // without effect, so it becomes 1.
        increment_ = platform::RoundTiesToEven(increment_);
        if (increment_ == 0)
            increment_ = 1;
    }
    SetValue(shown);
}

void TRMSpinEdit::SetEditorEnabled(bool value)
{
    editorEnabled_ = value;
    // Without typing, nothing may come in by the menu or by dragging either.
    setContextMenuPolicy(value ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    setAcceptDrops(value);
}

void TRMSpinEdit::SetArrowKeys(bool value)
{
    arrowKeys_ = value;
    PlaceArrows();
}

// Text that is a number within the range is left exactly as typed, so "007" is not rewritten. With
// a range of 0 to 10, "25" becomes 10. A correction goes through textChanged like any other edit,
// so OnChange hears of it.
void TRMSpinEdit::Commit()
{
    double value = 0;
    if (!ReadText(value))
        SetValue(lastValid_);
    else if (Clamp(value) != value)
        SetValue(value);
}

bool TRMSpinEdit::IsValidChar(QChar key) const
{
    const char16_t c = key.unicode();
    if (c > 255)
        return false;
    // Without typing, control characters still pass so that key combinations keep working, except
    // backspace (8), which would delete text.
    if (!editorEnabled_)
        return c < 32 && c != 8;
    // A sign is accepted at any position; whether the whole text is a number is decided later by
    // ReadText.
    if (c < 32 || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
        return true;
    if (valueType_ != rmvtFloat)
        return false;
    // The decimal separator and the exponent letter may each stand in the text once, and only in
    // an edit with decimals.
    const QString t = text();
    if (key == platform::FormatSettings().DecimalSeparator)
        return !t.contains(key);
    if (c == u'e' || c == u'E')
        return !t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    return false;
}

void TRMSpinEdit::Step(double delta)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // A step starts from the last number shown when the text is none.
    double start = 0;
    if (!ReadText(start))
        start = lastValid_;
    const QString old = text();
    {
        // The signal is silenced while the text is written, and OnChange is called below instead,
        // once and only if the text differs. A step up at the upper bound thus reports nothing.
        // The clamp follows the addition: with a maximum of 10 and "25" typed, a step down of 1
        // goes to 24 and shows 10.
        const QScopedValueRollback guard(changing_, true);
        SetValue(start + delta);
    }
    if (text().compare(old, Qt::CaseInsensitive) != 0) {
        // setText clears the modified flag, so it has to be set after the new text is in.
        setModified(true);
        if (OnChange)
            OnChange();
    }
}

void TRMSpinEdit::UpClick()
{
    Step(increment_);
    if (OnTopClick)
        OnTopClick();
}

void TRMSpinEdit::DownClick()
{
    Step(-increment_);
    if (OnBottomClick)
        OnBottomClick();
}

void TRMSpinEdit::ArrowClicked(TRxUpDown::TButton button)
{
    // The focus moves before the step, so another spin edit that loses it commits its text before
    // this one changes.
    if ((focusPolicy() & Qt::TabFocus) && isEnabled() && isVisible() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (button == TRxUpDown::btNext)
        UpClick();
    else
        DownClick();
}

void TRMSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (arrowKeys_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (key == Qt::Key_Up)
            UpClick();
        else
            DownClick();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The dialog's default button reads the number next.
        Commit();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Paste and cut work on whole pieces of text, so they skip the character check; Commit later
    // replaces a pasted text that is no number. Delete is caught here when typing is off because
    // the check below lets its character, 127, through.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || (key == Qt::Key_Delete && !editorEnabled_)) {
        if (!editorEnabled_) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Keys without text, such as Home or End, go straight to the line edit. For the others the
    // first character decides.
    if (!typed.isEmpty() && typed[0].unicode() != 127 && !IsValidChar(typed[0])) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TRMSpinEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // With a mouse button down the click places the cursor, and selecting everything would work
    // against it.
    if (autoSelect_ && QApplication::mouseButtons() == Qt::NoButton)
        selectAll();
}

void TRMSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // This comes before the base class, which emits editingFinished, so listeners already find the
    // corrected text.
    Commit();
    QLineEdit::focusOutEvent(event);
}

void TRMSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceArrows();
}

void TRMSpinEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setMinimumHeight(fontMetrics().height() + 5);
        PlaceArrows();
    } else if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange) {
        PlaceArrows();
    }
}

// The text margins keep the text clear of the arrows. An edit 100 wide with arrows of 15 puts them
// at x = 85 and keeps 17 pixels free on the right; right to left, they stand at 0 with 16 free on
// the left.
void TRMSpinEdit::PlaceArrows()
{
    const int arrows = ArrowWidth(this);
    upDown_->setFixedWidth(arrows);
    if (layoutDirection() == Qt::RightToLeft) {
        upDown_->setGeometry(0, 0, arrows, height());
        setTextMargins(arrows + 1, 0, 1, 0);
    } else {
        upDown_->setGeometry(width() - arrows, 0, arrows, height());
        setTextMargins(0, 0, arrows + 2, 0);
    }
}

// --- TRMSpinButton -------------------------------------------------------------------

namespace {

// Starting it while it runs begins a new wait with the new interval, which is how the first long
// delay gives way to the short one.
class TQtRepeatTimer : public TRMRepeatTimer {
public:
    TQtRepeatTimer()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void Start(int milliseconds) override { timer_.start(milliseconds); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }
    int Interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

// The arrows drawn on the faces: a small triangle on the olive colour that
// drawing leaves out.
std::unique_ptr<platform::TBitmap> ArrowBitmap(bool up)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetPixelFormat(platform::TPixelFormat::pf24bit);
    bitmap->SetSize(7, 5);
    platform::TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(platform::clOlive);
    canvas->FillRect(platform::TRect{0, 0, 7, 5});
    canvas->Brush()->SetColor(platform::clBlack);
    for (int row = 0; row < 3; ++row) {
        // The three rows are 1, 3 and 5 pixels wide. Pointing up they run from y = 1 down to 3,
        // pointing down from y = 3 up to 1.
        const int y = up ? 1 + row : 3 - row;
        canvas->FillRect(platform::TRect{3 - row, y, 4 + row, y + 1});
    }
    bitmap->SetTransparent(true);
    return bitmap;
}

} // namespace

TRMSpinButton::TRMSpinButton(QWidget* parent) : QWidget(parent)
{
    resize(20, 20);
}

TRMSpinButton::~TRMSpinButton() = default;

void TRMSpinButton::SetDown(TRMSpinButtonState value)
{
    if (down_ == value)
        return;
    down_ = value;
    update();
}

void TRMSpinButton::SetRepeatTimer(std::unique_ptr<TRMRepeatTimer> timer)
{
    // The previous clock is destroyed here. Passing null is allowed: the next press then makes the
    // default one.
    repeatTimer_ = std::move(timer);
    if (repeatTimer_)
        repeatTimer_->OnTimer = [this] { RepeatTick(); };
}

TRMSpinButtonState TRMSpinButton::PartAt(const QPoint& point) const
{
    const double w = width();
    const double h = height();
    if (w <= 0)
        return rmsbTopDown;
    // On a 20 by 20 button the point (5, 5) lies above the line, since 5 is not more than 15, and
    // (15, 10) below it, since 10 is more than 5. A point exactly on the diagonal, such as (10,
    // 10), belongs to the upper part. The check for zero width above avoids the division.
    return point.y() > h - (h / w) * point.x() ? rmsbBottomDown : rmsbTopDown;
}

void TRMSpinButton::Click(TRMSpinButtonState part)
{
    if (part == rmsbTopDown && OnTopClick)
        OnTopClick();
    else if (part == rmsbBottomDown && OnBottomClick)
        OnBottomClick();
}

void TRMSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (focusControl_ && (focusControl_->focusPolicy() & Qt::TabFocus) && focusControl_->isEnabled()
        && focusControl_->isVisible() && !focusControl_->hasFocus())
        focusControl_->setFocus(Qt::MouseFocusReason);
    if (down_ == rmsbNotDown) {
        const TRMSpinButtonState part = PartAt(event->position().toPoint());
        // Remembers which half the press began on; mouseMoveEvent sinks only that half again.
        lastDown_ = part;
        SetDown(part);
        Click(part);
        if (!(event->buttons() & Qt::LeftButton))
            SetDown(rmsbNotDown);
        if (!repeatTimer_)
            SetRepeatTimer(std::make_unique<TQtRepeatTimer>());
        // The wait begins after the first click has returned, so a slow handler does not use up
        // the delay before repeating.
        repeatTimer_->Start(400);
    }
    dragging_ = true;
}

void TRMSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!dragging_)
        return;
    const QPoint point = event->position().toPoint();
    // Sliding off the pressed half raises it, and coming back sinks it again. The clock runs on
    // meanwhile, and RepeatTick skips its clicks while nothing is down.
    if (!rect().contains(point))
        SetDown(rmsbNotDown);
    else
        SetDown(PartAt(point) == lastDown_ ? lastDown_ : rmsbNotDown);
}

void TRMSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    if (repeatTimer_)
        repeatTimer_->Stop();
    if (rect().contains(event->position().toPoint())) {
        lastDown_ = rmsbNotDown;
        SetDown(rmsbNotDown);
    }
}

void TRMSpinButton::RepeatTick()
{
    // The clock is set to the short interval before the click, so a release that is handled while
    // the click handler runs can still stop it.
    repeatTimer_->Start(100);
    if (down_ == rmsbNotDown || !dragging_)
        return;
    try {
        Click(down_);
    } catch (...) {
        // A handler that throws ends the repeating; otherwise the same failure would come back
        // every 100 ms.
        repeatTimer_->Stop();
        throw;
    }
}

void TRMSpinButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // The stored faces hold the old palette's colours, so the next paint has to draw them
        // anew.
        invalidate_ = true;
        update();
    }
}

// Draws frame and diagonal first, then the bevels of both halves, then the arrows, each over what
// came before. A pressed half swaps shadow and highlight on its outer edges so that it looks
// sunken.
QImage TRMSpinButton::Face(TRMSpinButtonState state) const
{
    const int w = width();
    const int h = height();
    platform::TBitmap face;
    face.SetPixelFormat(platform::TPixelFormat::pf24bit);
    face.SetSize(w, h);
    platform::TCanvas& canvas = *face.Canvas();
    const platform::TColor shadow = SystemTColor(platform::clBtnShadow);
    const platform::TColor highlight = SystemTColor(platform::clBtnHighlight);
    canvas.Brush()->SetColor(SystemTColor(platform::clBtnFace));
    canvas.FillRect(platform::TRect{0, 0, w, h});
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas.Pen()->SetColor(SystemTColor(platform::clWindowFrame));
    canvas.Rectangle(0, 0, w, h);
    canvas.MoveTo(-1, h);
    canvas.LineTo(w, -1);

    const bool top = state == rmsbTopDown;
    const bool bottom = state == rmsbBottomDown;
    canvas.Pen()->SetColor(top ? shadow : highlight);
    canvas.MoveTo(1, h - 4);
    canvas.LineTo(1, 1);
    canvas.LineTo(w - 3, 1);
    if (!top) {
        canvas.Pen()->SetColor(shadow);
        canvas.MoveTo(1, h - 3);
        canvas.LineTo(w - 2, 0);
    }
    canvas.Pen()->SetColor(bottom ? highlight : shadow);
    canvas.MoveTo(2, h - 2);
    canvas.LineTo(w - 2, h - 2);
    canvas.LineTo(w - 2, 1);
    canvas.Pen()->SetColor(bottom ? shadow : highlight);
    canvas.MoveTo(2, h - 2);
    canvas.LineTo(w - 1, 1);

    const std::unique_ptr<platform::TBitmap> up = ArrowBitmap(true);
    const std::unique_ptr<platform::TBitmap> down = ArrowBitmap(false);
    // The upper arrow moves one pixel right and down while its half is pressed. At 20 by 20 it
    // stands at (3, 3), since 1.5 and 2.5 both round to 2, and pressed at (4, 4); the lower arrow
    // stands at (11, 11).
    const int d = top ? 1 : 0;
    canvas.Draw(int(platform::RoundTiesToEven(w / 4.0 - up->Width() / 2.0)) + d + 1,
                int(platform::RoundTiesToEven(h / 4.0 - up->Height() / 2.0)) + d + 1, up.get());
    canvas.Draw(int(platform::RoundTiesToEven(3 * w / 4.0 - down->Width() / 2.0)) - 1,
                int(platform::RoundTiesToEven(3 * h / 4.0 - down->Height() / 2.0)) - 1, down.get());
    if (bottom) {
        canvas.Pen()->SetColor(shadow);
        canvas.MoveTo(3, h - 2);
        canvas.LineTo(w - 1, 2);
    }
    return face.ToImage();
}

void TRMSpinButton::BuildFaces()
{
    notDown_ = Face(rmsbNotDown);
    topDown_ = Face(rmsbTopDown);
    bottomDown_ = Face(rmsbBottomDown);
    facesSize_ = size();
    invalidate_ = false;
}

void TRMSpinButton::paintEvent(QPaintEvent*)
{
    // A button disabled while held ends the drag here, and with it the clicks of RepeatTick.
    if (!isEnabled())
        dragging_ = false;
    if (invalidate_ || facesSize_ != size())
        BuildFaces();
    QPainter painter(this);
    painter.drawImage(0, 0, down_ == rmsbTopDown ? topDown_ : down_ == rmsbBottomDown ? bottomDown_ : notDown_);
}

} // namespace zivurozuzidev
