/*
 * Drop-down pickers and small preview controls for choosing colours and line styles, plus the
 * process-wide state they share. Each picker is the child of a pop-up form that deletes itself on
 * closing, so a picker reports its choice through a callback first and closes the form last.
 * Painting goes through a canvas on an off-screen image that is then copied to the widget. Three
 * statics outlive the controls: the installed prompts object, the tick at which a pop-up last
 * closed, and the swatch table, which picks up colours chosen in the dialog.
 */
#include "vizadivive/designer/trees/pickers.h"

#include "platform/widgets/dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/texts/resources.h"

#include <QColorDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vizadivive {

using platform::RGB;
using platform::TCanvas;
using platform::TColor;

// --- prompts ---

bool TfrxDesignerPrompts::ChooseColor(TColor& color)
{
    // The dialog starts at the caller's colour. Cancelling yields an invalid QColor, and then the
    // caller's value is left untouched.
    const QColor chosen = QColorDialog::getColor(platform::ColorToQColor(color), nullptr);
    if (!chosen.isValid())
        return false;
    color = platform::QColorToColor(chosen);
    return true;
}

void TfrxDesignerPrompts::ErrorMessage(const QString& text)
{
    platform::ShowStandardMessage(QMessageBox::Critical, nullptr, QString(), text);
}

namespace {
// Returns a reference to the static pointer, so the setter can assign through it and the getter
// can read it. Null means that nothing is installed.
TfrxDesignerPrompts*& InstalledPrompts()
{
    static TfrxDesignerPrompts* prompts = nullptr;
    return prompts;
}
} // namespace

// An installed object takes precedence over the built-in dialogs. The choice is made on each call,
// so callers should ask again rather than keep the reference across a change of prompts.
TfrxDesignerPrompts& frxDesignerPrompts()
{
    static TfrxDesignerPrompts dialogs;
    TfrxDesignerPrompts* prompts = InstalledPrompts();
    return prompts != nullptr ? *prompts : dialogs;
}

// Only the pointer is stored and nothing here deletes it, so the object has to live for as long as
// it is installed. Passing nullptr brings the built-in dialogs back.
void frxSetDesignerPrompts(TfrxDesignerPrompts* prompts)
{
    InstalledPrompts() = prompts;
}

// --- process-wide state ---

qint64 frxTickCount()
{
    // The clock starts on the first call, so the values mean something only as differences between
    // two calls, not as a time of day.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Never 0, so a control that has never seen a pop-up close is not blocked.
    return timer.elapsed() + 1000000;
}

// One value for the whole process, handed out by reference: the pop-up forms write it and the
// controls that open them compare it with frxTickCount.
qint64& PopupCloseTick()
{
    static qint64 tick = 0;
    return tick;
}

std::array<TColor, 48>& SelectorColors()
{
    using namespace platform;
    // The index is row * 8 + column. Slot 0 is clNone, and slots 40 to 47 start out as clBtnFace,
    // which doubles as the mark of an empty slot. The table is shared, so a colour added through
    // one picker shows up in the next one.
    static std::array<TColor, 48> colors = {clNone,
                                            clWhite,
                                            clBlack,
                                            RGB(128, 0, 0),
                                            RGB(0, 128, 0),
                                            RGB(128, 128, 0),
                                            RGB(0, 0, 128),
                                            RGB(128, 0, 128),
                                            RGB(128, 128, 128),
                                            RGB(192, 192, 192),
                                            RGB(0, 128, 128),
                                            RGB(255, 0, 0),
                                            RGB(0, 255, 0),
                                            RGB(255, 255, 0),
                                            RGB(0, 0, 255),
                                            RGB(255, 0, 255),
                                            RGB(204, 204, 204),
                                            RGB(228, 228, 228),
                                            RGB(0, 255, 255),
                                            RGB(255, 204, 0),
                                            RGB(152, 204, 0),
                                            RGB(255, 255, 152),
                                            RGB(0, 204, 255),
                                            RGB(204, 152, 255),
                                            RGB(216, 216, 216),
                                            RGB(240, 240, 240),
                                            RGB(220, 255, 255),
                                            RGB(255, 228, 202),
                                            RGB(204, 255, 204),
                                            RGB(255, 255, 204),
                                            RGB(204, 244, 255),
                                            RGB(255, 152, 204),
                                            clBtnFace,
                                            RGB(255, 218, 70),
                                            RGB(255, 235, 155),
                                            RGB(123, 164, 0),
                                            RGB(151, 189, 253),
                                            RGB(186, 211, 254),
                                            RGB(255, 207, 106),
                                            RGB(204, 244, 255),
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace,
                                            clBtnFace};
    return colors;
}

void AddCustomColor(TColor color)
{
    auto& colors = SelectorColors();
    // Besides keeping duplicates out, this turns away clBtnFace itself, which is in the table from
    // the start at slot 32. The empty mark can therefore never be stored as a custom colour.
    if (std::find(colors.begin(), colors.end(), color) != colors.end())
        return;
    // Slots 38 and 39 are fixed colours, so the search in effect starts at 40.
    for (int i = 38; i < 48; ++i) {
        if (colors[size_t(i)] == platform::clBtnFace) {
            colors[size_t(i)] = color;
            return;
        }
    }
    // With the row full, slots 41 to 47 move down to 40 to 46 and the new colour takes 47. The
    // destination lies before the source, so the overlapping forward move is well defined.
    std::move(colors.begin() + 41, colors.end(), colors.begin() + 40);
    colors[47] = color;
}

// --- pop-up form ---

TfrxPopupForm::TfrxPopupForm() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Closing the form deletes it together with its child widgets. Code that runs in a picker must
    // not use the picker once control has gone back to the event loop after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TfrxPopupForm"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::ColorToQColor(platform::clBtnFace));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // A starting size only; the selector placed on the form resizes it to its own dimensions.
    resize(20, 20);
}

// The tick is noted on closing as well as on hiding, so the time is recorded whichever way the
// form leaves the screen.
void TfrxPopupForm::closeEvent(QCloseEvent* event)
{
    PopupCloseTick() = frxTickCount();
    QWidget::closeEvent(event);
}

void TfrxPopupForm::hideEvent(QHideEvent* event)
{
    PopupCloseTick() = frxTickCount();
    QWidget::hideEvent(event);
}

// The image starts out white and the canvas lets go of it before the widget's painter copies it.
// The paint function therefore works in the widget's own coordinates with (0, 0) at the top left,
// and must cover whatever should not stay white.
void frxPaintThroughCanvas(QWidget& widget, const std::function<void(TCanvas&)>& paint)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        paint(canvas);
        canvas.ReleaseDevice();
    }
    QPainter painter(&widget);
    painter.drawImage(0, 0, image);
}

// --- selectors ---

namespace {

void FrameRectangle(TCanvas& canvas, int l, int t, int r, int b, TColor color)
{
    canvas.Pen()->SetColor(color);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    // The clear brush leaves the inside of the frame as it was. The solid style is put back at the
    // end, because later fills on the same canvas rely on it.
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas.Rectangle(l, t, r, b);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

// Three nested frames: the outer in the selection blue, two inner light ones.
void DrawHighlight(TCanvas& canvas, const platform::TRect& r)
{
    // Each frame is inset by one pixel from the one before, so the highlight is three pixels thick
    // and lies wholly inside r.
    FrameRectangle(canvas, r.Left, r.Top, r.Right, r.Bottom, RGB(49, 106, 197));
    FrameRectangle(canvas, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, RGB(226, 230, 232));
    FrameRectangle(canvas, r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2, RGB(226, 230, 232));
}

void UseControlFont(TCanvas& canvas)
{
    canvas.Font()->SetName(QStringLiteral("Tahoma"));
    canvas.Font()->SetHeight(-11);
    canvas.Font()->SetColor(platform::clBlack);
}

// Rows of a line style list: the pen styles 0 … 4 and the double line.
void DrawStyleLine(TCanvas& canvas, int style, int y, int x1, int x2, int thickness)
{
    // The pen stays one pixel wide and thickness is made by stacking lines downwards from y. The
    // pen is left black and solid, so a caller that wants another colour has to set it again
    // afterwards.
    canvas.Pen()->SetColor(platform::clBlack);
    canvas.Pen()->SetWidth(1);
    auto line = [&](int yy) {
        canvas.MoveTo(x1, yy);
        canvas.LineTo(x2, yy);
    };
    if (style == 5) {
        canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
        // The gap grows with the thickness so that the two strokes stay apart. At thickness 2 they
        // cover y - 2, y - 1 and y + 2, y + 3; at thickness 1 they are y - 1 and y + 1.
        const int gap = thickness == 2 ? 2 : 1;
        for (int k = 0; k < thickness; ++k) {
            line(y - gap + k);
            line(y + gap + k);
        }
        return;
    }
    canvas.Pen()->SetStyle(platform::TPenStyle(style));
    for (int k = 0; k < thickness; ++k)
        line(y + k);
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
}

} // namespace

int frxLineStyleRow(int y)
{
    // Row 0 covers y 5 to 20 and row 1 starts at 21; y 40 gives 35 / 16 = 2. Positions above the
    // list count as row 0, and those below it, such as y 105 with 100 / 16 = 6, are held at 5.
    const int row = y - 5 < 0 ? 0 : (y - 5) / 16;
    return std::min(row, 5);
}

// The form is created in the base initialiser as this widget's parent, which is why casting
// parentWidget() back to TfrxPopupForm is valid. An owner is optional: without one the tag stays 0
// and the form is not moved.
TfrxCustomSelector::TfrxCustomSelector(QWidget* owner, int clWidth, int clHeight)
    : QWidget(new TfrxPopupForm()), form_(static_cast<TfrxPopupForm*>(parentWidget()))
{
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow a hovering mouse.
    setMouseTracking(true);
    resize(clWidth, clHeight);
    form_->resize(clWidth, clHeight);
    if (owner != nullptr) {
        // An owner without a Tag property gives an invalid QVariant, which reads as 0.
        tag_ = owner->property("Tag").toInt();
        // The form is a top-level window, so the point two pixels below the owner's bottom edge
        // has to be turned into screen coordinates.
        form_->move(owner->mapToGlobal(QPoint(0, owner->height() + 2)));
    }
}

void TfrxCustomSelector::paintEvent(QPaintEvent*)
{
    // PaintOn is virtual, so the derived picker's picture is drawn here.
    frxPaintThroughCanvas(*this, [this](TCanvas& canvas) { PaintOn(canvas); });
}

// Fills the whole picker and draws its border. Derived pickers call this first, as it would cover
// anything drawn before it.
void TfrxCustomSelector::PaintOn(TCanvas& canvas)
{
    canvas.Pen()->SetColor(platform::clBtnShadow);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(0, 0, width(), height());
}

void TfrxCustomSelector::mousePressEvent(QMouseEvent* event)
{
    Highlight(event->position().toPoint().x(), event->position().toPoint().y(), true);
}

void TfrxCustomSelector::mouseMoveEvent(QMouseEvent* event)
{
    Highlight(event->position().toPoint().x(), event->position().toPoint().y(), false);
}

// Closing the form leads to the deletion of this picker too, so the handlers call this as their
// last step.
void TfrxCustomSelector::HideForm()
{
    form_->close();
}

// The size follows from the layout in PaintOn: the last swatch ends at 7 * 18 + 20 = 146, and a
// margin of 9 makes 155. The button ends at 134, and the same margin makes 143.
TfrxColorSelector::TfrxColorSelector(QWidget* owner) : TfrxCustomSelector(owner, 155, 143)
{
    setObjectName(QStringLiteral("TfrxColorSelector"));
}

// Returns as soon as the form is shown, without waiting for a choice. The caller sets the caption,
// the colour and the callback on the returned picker, and must not delete it.
TfrxColorSelector* TfrxColorSelector::Open(QWidget* owner)
{
    auto* selector = new TfrxColorSelector(owner);
    selector->PopupForm()->show();
    return selector;
}

void TfrxColorSelector::PaintOn(TCanvas& canvas)
{
    TfrxCustomSelector::PaintOn(canvas);
    const auto& colors = SelectorColors();
    for (int r = 0; r <= 5; ++r) {
        for (int c = 0; c <= 7; ++c) {
            const int i = r * 8 + c;
            canvas.Pen()->SetColor(RGB(128, 128, 128));
            // Slot 0 holds clNone, which is no colour to paint with, so it appears as a white
            // swatch with a cross.
            canvas.Brush()->SetColor(i == 0 ? platform::clWhite : colors[size_t(i)]);
            // Swatches are 12 pixels square on an 18 pixel grid starting at 8. Index 19 is row 2,
            // column 3 and so spans x 62 to 74 and y 44 to 56.
            canvas.Rectangle(c * 18 + 8, r * 18 + 8, c * 18 + 20, r * 18 + 20);
            if (i == 0) {
                canvas.MoveTo(10, 10);
                canvas.LineTo(18, 18);
                canvas.MoveTo(17, 10);
                canvas.LineTo(9, 18);
            }
        }
    }
    canvas.Pen()->SetColor(RGB(128, 128, 128));
    canvas.Brush()->SetColor(platform::clBtnFace);
    canvas.Rectangle(8, 116, width() - 9, height() - 9);
    UseControlFont(canvas);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas.TextOut((width() - canvas.TextWidth(btnCaption_)) / 2, 118, btnCaption_);
    // The rectangle is empty until the mouse first moves or presses over the picker, so a newly
    // opened one shows no highlight. It is drawn last to lie on top of the swatches.
    if (!highlight_.IsEmpty())
        DrawHighlight(canvas, highlight_);
}

void TfrxColorSelector::Highlight(int x, int y, bool)
{
    // Rows 0 to 5 end at y 112; from y 113 the division gives 6, which stands for the button below
    // the swatches.
    const int r = (y - 5) / 18;
    if (r > 5)
        highlight_ = platform::Rect(5, 113, width() - 6, height() - 6);
    else {
        // The strip right of the last column, from x 149 on, counts as column 7. The highlight
        // reaches three pixels beyond the swatch on each side.
        const int c = std::min((x - 5) / 18, 7);
        highlight_ = platform::Rect(c * 18 + 5, r * 18 + 5, c * 18 + 23, r * 18 + 23);
    }
    update();
}

void TfrxColorSelector::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Uses the same grid as Highlight, so the colour taken is the one that was framed: (60, 50)
    // gives row 2 and column 3, index 19.
    const int r = (p.y() - 5) / 18;
    if (r > 5) {
        // The picker gets out of the dialog's way before it opens.
        PopupForm()->setFixedHeight(0);
        // The dialog works on a copy, so cancelling leaves color_ as it was and no callback is
        // made.
        TColor chosen = color_;
        if (!frxDesignerPrompts().ChooseColor(chosen))
            return;
        color_ = chosen;
        // Stored before the callback runs, so pickers opened from then on already offer the new
        // colour.
        AddCustomColor(chosen);
    } else
        color_ = SelectorColors()[size_t(r * 8 + std::min((p.x() - 5) / 18, 7))];
    update();
    // The callback gets the picker itself and reads the result with Color(), so it has to run
    // while the picker still exists.
    if (OnColorChanged)
        OnColorChanged(this);
    HideForm();
}

// Six rows of 16 pixels with a margin of 5 above and below give the height of 106.
TfrxLineSelector::TfrxLineSelector(QWidget* owner) : TfrxCustomSelector(owner, 98, 106)
{
    setObjectName(QStringLiteral("TfrxLineSelector"));
}

TfrxLineSelector* TfrxLineSelector::Open(QWidget* owner)
{
    auto* selector = new TfrxLineSelector(owner);
    selector->PopupForm()->show();
    return selector;
}

void TfrxLineSelector::PaintOn(TCanvas& canvas)
{
    TfrxCustomSelector::PaintOn(canvas);
    for (int i = 0; i <= 5; ++i)
        DrawStyleLine(canvas, i, i * 16 + 12, 7, width() - 8, 2);
    // The row is -1 until the first mouse event, and nothing is marked until then. A press adds a
    // second frame inside the first, which tells it from hovering.
    if (highlightRow_ >= 0) {
        const platform::TRect r = platform::Rect(5, highlightRow_ * 16 + 5, width() - 5, highlightRow_ * 16 + 21);
        FrameRectangle(canvas, r.Left, r.Top, r.Right, r.Bottom, platform::clBtnShadow);
        if (highlightPressed_)
            FrameRectangle(canvas, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, platform::clBtnShadow);
    }
}

// The horizontal position does not matter, as a row takes the full width.
void TfrxLineSelector::Highlight(int, int y, bool pressed)
{
    highlightRow_ = frxLineStyleRow(y);
    highlightPressed_ = pressed;
    update();
}

void TfrxLineSelector::mouseReleaseEvent(QMouseEvent* event)
{
    // The row is worked out again from the release point, so dragging to another row before
    // letting go selects that row.
    style_ = frxLineStyleRow(event->position().toPoint().y());
    update();
    if (OnStyleChanged)
        OnStyleChanged(this);
    HideForm();
}

// --- frame sample ---

TfrxFrameSampleControl::TfrxFrameSampleControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrxFrameSampleControl"));
}

// Keeps the pointer and not a copy. The frame has to outlive the control or be replaced first;
// null is allowed and shows the sample without a frame.
void TfrxFrameSampleControl::SetFrame(const TfrxFrame* value)
{
    frame_ = value;
    update();
}

quint8 TfrxFrameSampleControl::SideAt(int x, int y) const
{
    const int w = width();
    const int h = height();
    // Each zone is a strip 12 pixels deep around the frame line, which PaintOn draws 10 pixels in
    // from the edge. At a size of 100 by 80, (50, 10) is the top and (50, 70) the bottom, while
    // (10, 10) is in a corner and belongs to no side.
    if (x > 12 && x < w - 12 && y > 5 && y < 18)
        return ftTop;
    if (x > 12 && x < w - 12 && y > h - 18 && y < h - 5)
        return ftBottom;
    // Near a corner the strips overlap. At (15, 15) both top and left would match, and the top
    // wins because the horizontal sides are tested first.
    if (x > 5 && x < 18 && y > 12 && y < h - 12)
        return ftLeft;
    if (x > w - 18 && x < w - 5 && y > 12 && y < h - 12)
        return ftRight;
    return 0;
}

void TfrxFrameSampleControl::PaintOn(TCanvas& canvas) const
{
    const int w = width();
    const int h = height();
    canvas.Pen()->SetColor(platform::clBtnShadow);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(0, 0, w, h);
    canvas.Pen()->SetColor(RGB(128, 128, 128));
    // Draws two five pixel strokes outwards from a corner of the frame; dx and dy give their
    // direction. The first call runs from (10, 10) to x 5 and to y 5.
    auto corner = [&](int x, int y, int dx, int dy) {
        canvas.MoveTo(x, y);
        canvas.LineTo(x + dx * 5, y);
        canvas.MoveTo(x, y);
        canvas.LineTo(x, y + dy * 5);
    };
    corner(10, 10, -1, -1);
    corner(w - 11, 10, 1, -1);
    corner(10, h - 11, -1, 1);
    corner(w - 11, h - 11, 1, 1);
    UseControlFont(canvas);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    const QString sample = QStringLiteral("Sample");
    const platform::TPoint size = canvas.TextExtent(sample);
    canvas.TextOut((w - size.X) / 2, (h - size.Y) / 2, sample);
    if (frame_ != nullptr)
        frame_->Draw(canvas, 10, 10, w - 11, h - 11, 1, 1);
}

void TfrxFrameSampleControl::paintEvent(QPaintEvent*)
{
    frxPaintThroughCanvas(*this, [this](TCanvas& canvas) { PaintOn(canvas); });
}

void TfrxFrameSampleControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const quint8 side = SideAt(p.x(), p.y());
    if (side == 0)
        return;
    // The handler is told the state wanted, the opposite of the present one: a click on an
    // existing top side passes ftTop and false. With no frame set, each side counts as absent. The
    // control does not change the frame itself; it repaints afterwards to show what the handler
    // did.
    const bool present = frame_ != nullptr && (frame_->Typ() & side) != 0;
    if (OnFrameLineClicked)
        OnFrameLineClicked(side, !present);
    update();
}

// --- line style list ---

TfrxLineStyleControl::TfrxLineStyleControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrxLineStyleControl"));
}

// Setting the style from code does not call OnStyleChanged; only a click by the user does.
void TfrxLineStyleControl::SetStyle(TfrxFrameStyle value)
{
    style_ = value;
    update();
}

void TfrxLineStyleControl::PaintOn(TCanvas& canvas) const
{
    canvas.Pen()->SetColor(platform::clBtnShadow);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(0, 0, width(), height());
    for (int i = 0; i <= 5; ++i) {
        if (i == int(style_)) {
            // The pen has to be set again here because DrawStyleLine left it black after the rows
            // above.
            canvas.Pen()->SetColor(platform::clBtnShadow);
            canvas.Brush()->SetColor(platform::clHighlight);
            canvas.Rectangle(5, i * 16 + 5, width() - 5, i * 16 + 21);
        }
        DrawStyleLine(canvas, i, i * 16 + 12, 7, width() - 8, 1);
    }
}

void TfrxLineStyleControl::paintEvent(QPaintEvent*)
{
    frxPaintThroughCanvas(*this, [this](TCanvas& canvas) { PaintOn(canvas); });
}

void TfrxLineStyleControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Row numbers and style values are taken to be the same thing, here and in PaintOn, so the
    // enumeration has to stay in the order in which DrawStyleLine draws its rows.
    style_ = TfrxFrameStyle(frxLineStyleRow(event->position().toPoint().y()));
    update();
    if (OnStyleChanged)
        OnStyleChanged(this);
}

// --- colour combo box ---

TfrxColorComboBox::TfrxColorComboBox(QWidget* parent) : QWidget(parent), combo_(new QComboBox(this))
{
    setObjectName(QStringLiteral("TfrxColorComboBox"));
    combo_->setObjectName(QStringLiteral("FCombo"));
    // The inner combo box sits above the visible area and is never clicked. It supplies the
    // control's height and the look that paintEvent renders.
    combo_->move(0, -100);
    resize(combo_->width(), combo_->sizeHint().height());
}

void TfrxColorComboBox::SetColor(TColor value)
{
    color_ = value;
    update();
}

void TfrxColorComboBox::SetShowColorName(bool value)
{
    showColorName_ = value;
    update();
}

// The guarded pointer turns null by itself once the pop-up form has deleted the picker.
TfrxColorSelector* TfrxColorComboBox::OpenSelector() const
{
    return selector_.data();
}

QString TfrxColorComboBox::ColorCaption(TColor color)
{
    QString name = platform::ColorToString(color);
    // The length checks keep a bare prefix from being cut down to nothing. Text that matches
    // neither form is returned unchanged.
    if (name.length() > 2 && name.startsWith(QLatin1String("cl")))
        name.remove(0, 2);
    else if (name.length() > 3 && name.startsWith(QLatin1String("$00")))
        name.remove(1, 2);
    return name;
}

void TfrxColorComboBox::resizeEvent(QResizeEvent* event)
{
    // The control keeps the inner combo box's height.
    combo_->resize(width(), combo_->sizeHint().height());
    // Resizing here brings another resize event, but by then the heights agree and the recursion
    // stops.
    if (height() != combo_->height())
        resize(width(), combo_->height());
    QWidget::resizeEvent(event);
}

void TfrxColorComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The inner box is rendered as part of this control's picture, so it has to carry the same
        // enabled state.
        combo_->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

void TfrxColorComboBox::paintEvent(QPaintEvent*)
{
    QImage look(size(), QImage::Format_ARGB32);
    look.fill(Qt::white);
    // The inner box is drawn into the image first, and the colour swatch and caption are then
    // painted over it.
    combo_->render(&look);
    QImage image = look;
    {
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        canvas.Pen()->SetColor(platform::clBtnShadow);
        // A disabled control shows only the outline of the swatch, without its colour.
        if (isEnabled()) {
            canvas.Brush()->SetColor(color_);
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        } else
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
        canvas.Rectangle(4, 4, 24, height() - 5);
        if (showColorName_) {
            UseControlFont(canvas);
            canvas.Font()->SetColor(platform::clWindowText);
            canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
            canvas.TextOut(28, 3, ColorCaption(color_));
        }
        canvas.ReleaseDevice();
    }
    QPainter(this).drawImage(0, 0, image);
}

void TfrxColorComboBox::mousePressEvent(QMouseEvent*)
{
    // A press outside an open pop-up closes it and may then arrive here. If the close was 3 ms ago
    // the press is taken as the one that dismissed the pop-up, and the release will not open it
    // again; after 400 ms it opens as usual.
    blockPopup_ = frxTickCount() - PopupCloseTick() < 50;
}

void TfrxColorComboBox::mouseReleaseEvent(QMouseEvent*)
{
    if (blockPopup_)
        return;
    TfrxColorSelector* selector = TfrxColorSelector::Open(this);
    selector->SetBtnCaption(frxResources().Get(QStringLiteral("dsColorOth")));
    selector->SetColor(color_);
    // The new colour is stored before the control's own callback runs, so a handler that asks for
    // Color() gets the new value.
    selector->OnColorChanged = [this](TfrxColorSelector* sender) {
        color_ = sender->Color();
        update();
        if (OnColorChanged)
            OnColorChanged(this);
    };
    selector_ = selector;
}

} // namespace vizadivive
