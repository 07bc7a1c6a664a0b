/*
 * Implements buttons that open a popup window below themselves, and two pickers built on them, one
 * for colours and one for frame styles. A click on the inner speed button goes through OpenStep to
 * SetActive, which asks DropDownPanel for the window, takes the focus and shows the popup; focus
 * moving elsewhere closes it again. The pickers build their window on the first DropDownPanel call
 * and register it with SetDropDownPanel, which ties the window's closing back to the button. A
 * click in the popup stores the choice, closes the window and calls the picker's change handler.
 */
#include "zivurozuzidev/preview/controls/pickers.h"

#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zivurozuzidev {

using namespace platform;

namespace {

// The bare widget under a popup button. It fills itself with the button face, so that the flat
// speed button on top has a background.
class TPanelFaceWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
    }
};

// The popup button's speed button, which tells the panel when its size
// changed, whether it is shown or not.
class TRMPopupInnerButton : public TRMSpeedButton {
public:
    using TRMSpeedButton::TRMSpeedButton;
    std::function<void()> OnBoundsChanged;

    void SetBounds(int left, int top, int width, int height) override
    {
        // The base class goes first, so that the handler reads the new size from the button.
        TRMSpeedButton::SetBounds(left, top, width, height);
        if (OnBoundsChanged)
            OnBoundsChanged();
    }
};

void SetGlyphImage(TRMSpeedButton& button, const QImage& image)
{
    TBitmap bitmap;
    bitmap.SetImage(image);
    button.SetGlyph(&bitmap);
}

} // namespace

// A press outside the popup closes it (Qt does); a press on the popup's own
// caller then only closes it, so it is not handed on to open it again.
class TRMPopupFilter : public QObject {
public:
    explicit TRMPopupFilter(TRMPopupWindow& popup) : popup_(popup) {}

    // Returning false throughout lets Qt handle the press as usual; the filter only sets an
    // attribute on the way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        bool onCaller = false;
        if (popup_.caller_ != nullptr)
            if (QWidget* caller = popup_.caller_->Widget())
                onCaller = QRect(caller->mapToGlobal(QPoint(0, 0)), caller->size()).contains(global);
        // Qt replays a press that closed a popup to the widget below unless this attribute is set.
        // It is written on each press, so a press elsewhere clears what an earlier press on the
        // caller had set.
        widget->setAttribute(Qt::WA_NoMouseReplay, onCaller);
        return false;
    }

private:
    TRMPopupWindow& popup_;
};

// The popup hangs below the caller, left edges aligned. If it would pass the right edge of the
// screen, the right edges are aligned instead; if it would pass the bottom, it goes above. On a
// 1000 x 800 screen at 0, 0, a 158 x 148 popup for a 40 x 24 caller at (900, 700) lands at 900 +
// 40 - 158 = 782 and 700 - 148 = 552.
QPoint RMPopupPosition(const QRect& callerRect, const QSize& popupSize, const QRect& screen)
{
    int left = callerRect.left();
    int top = callerRect.top() + callerRect.height();
    if (left + popupSize.width() > screen.left() + screen.width())
        left = callerRect.left() + callerRect.width() - popupSize.width();
    if (top + popupSize.height() > screen.top() + screen.height())
        top = callerRect.top() - popupSize.height();
    // For a popup that fits on neither side, the top left corner stays on the screen and the rest
    // may run over.
    return {std::max(left, screen.left()), std::max(top, screen.top())};
}

// ---------------------------------------------------------------------------
// TRMPopupWindow

const TClassInfo& TRMPopupWindow::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TRMPopupWindow>(QStringLiteral("TRMPopupWindow"), TForm::StaticClassInfo(), {});
    return info;
}

TRMPopupWindow::TRMPopupWindow(TComponent* owner) : TForm(owner), parentOwner_(owner)
{
    SetBorderIcons(0);
    SetBorderStyle(bsNone);
    // Called on TControl directly, as in Popup and Close, to pass by the form's own showing and
    // hiding.
    TControl::SetVisible(false);
    QWidget* w = Widget();
    // With Qt::Popup, Qt itself closes the window on a press outside it and sends that press here
    // first, which is what TRMPopupFilter relies on.
    w->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    filter_ = std::make_unique<TRMPopupFilter>(*this);
    w->installEventFilter(filter_.get());
}

TRMPopupWindow::~TRMPopupWindow()
{
    // Closing hides the window and clears caller_. The filter then comes off the widget, because
    // filter_ is destroyed before the base class and refers back to this window.
    Close(this);
    if (QWidget* w = Widget())
        w->removeEventFilter(filter_.get());
}

bool TRMPopupWindow::Showing() const
{
    const QWidget* w = Widget();
    return w != nullptr && w->isVisible();
}

void TRMPopupWindow::Popup(TControl* caller)
{
    if (Showing())
        return;
    // Set before the window is shown, since the filter compares each press with this control.
    caller_ = caller;
    // Both OnPopup and OnActivate run before Width() and Height() are read for the position, so a
    // handler may still resize the popup.
    if (OnPopup)
        OnPopup(this);
    QWidget* callerWidget = caller != nullptr ? caller->Widget() : nullptr;
    QRect callerRect;
    QRect screen;
    // The caller's own screen is used, so on several monitors the popup stays beside its button.
    // Without a caller the rectangle is empty at 0, 0 and the primary screen sets the limits.
    if (callerWidget != nullptr) {
        callerRect = QRect(callerWidget->mapToGlobal(QPoint(0, 0)), callerWidget->size());
        if (const QScreen* s = callerWidget->screen())
            screen = s->geometry();
    }
    if (screen.isNull())
        if (const QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry();
    if (OnActivate)
        OnActivate(this);
    const QPoint at = RMPopupPosition(callerRect, QSize(Width(), Height()), screen);
    SetBounds(at.x(), at.y(), Width(), Height());
    // Shown as a popup, without the form's raising and activating.
    TControl::SetVisible(true);
    if (QWidget* w = Widget())
        w->show();
}

void TRMPopupWindow::Close(TObject*)
{
    // Qt may have hidden the widget already after a press outside, so this part is conditional,
    // while the control's state and caller_ are reset in either case.
    if (QWidget* w = Widget(); w != nullptr && w->isVisible())
        w->hide();
    TControl::SetVisible(false);
    caller_ = nullptr;
}

// ---------------------------------------------------------------------------
// TRMPopupWindowButton

const TClassInfo& TRMPopupWindowButton::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TRMPopupWindowButton>(
        QStringLiteral("TRMPopupWindowButton"), TCustomControl::StaticClassInfo(), {});
    return info;
}

TRMPopupWindowButton::TRMPopupWindowButton(TComponent* owner) : TCustomControl(owner, new TPanelFaceWidget, 0)
{
    auto* inner = new TRMPopupInnerButton(this);
    button_ = inner;
    button_->SetParent(this);
    button_->SetFlat(true);
    button_->SetAllowAllUp(true);
    // The button face and its drop-down arrow lead to the same place.
    button_->OnClick = [this](TObject*) { OpenStep(); };
    button_->OnDropdown = [this](TObject*, bool&, bool&) { OpenStep(); };
    // Sizes pass both ways: the inner button resizes this control here, and SetBounds resizes the
    // inner button. sizing_ stops each from answering the change it caused itself.
    inner->OnBoundsChanged = [this] {
        if (sizing_)
            return;
        sizing_ = true;
        TCustomControl::SetBounds(Left(), Top(), button_->Width(), button_->Height());
        sizing_ = false;
    };
    // Takes on the size the speed button came with.
    SetBounds(0, 0, button_->Width(), button_->Height());
}

TRMPopupWindowButton::~TRMPopupWindowButton()
{
    // The connection and the two callbacks capture this, so they are cut before the base classes
    // take the control apart.
    QObject::disconnect(focusConnection_);
    if (auto* inner = dynamic_cast<TRMPopupInnerButton*>(button_))
        inner->OnBoundsChanged = nullptr;
    SetDropDownPanel(nullptr);
}

void TRMPopupWindowButton::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    // Before button_ exists only the outer control takes the bounds.
    if (button_ == nullptr || sizing_)
        return;
    sizing_ = true;
    button_->SetBounds(0, 0, width, height);
    sizing_ = false;
}

void TRMPopupWindowButton::SetEnabled(bool value)
{
    TCustomControl::SetEnabled(value);
    button_->SetEnabled(value);
}

// Returns the window last registered; the two pickers have versions that build theirs on first
// use.
TRMPopupWindow* TRMPopupWindowButton::DropDownPanel()
{
    return dropDownPanel_;
}

void TRMPopupWindowButton::SetDropDownPanel(TRMPopupWindow* value)
{
    // A panel that is replaced must no longer call back into this button. Registering the same
    // panel again just renews its handler.
    if (dropDownPanel_ != nullptr && dropDownPanel_ != value)
        dropDownPanel_->OnClose = nullptr;
    dropDownPanel_ = value;
    if (value != nullptr)
        value->OnClose = [this](TObject*, TCloseAction&) { SetActive(false); };
}

void TRMPopupWindowButton::OpenStep()
{
    // With a panel, the click opens it and OnClick stays silent; OnClick is for a button that has
    // no panel.
    if (active_ || DropDownPanel() != nullptr)
        SetActive(true);
    else if (OnClick)
        OnClick(this);
}

void TRMPopupWindowButton::SetActive(bool value)
{
    TRMPopupWindow* popup = DropDownPanel();
    if (popup == nullptr)
        return;
    active_ = value;
    if (value) {
        if (HasState(csDesigning))
            return;
        // The focus is taken and the popup shown before the connection below is made, so on a
        // first opening this change of focus does not reach FocusChanged.
        SetFocus();
        popup->Popup(this);
        // Another control taking the focus is the cancel mode that closes it.
        if (!focusConnection_ && Widget() != nullptr)
            focusConnection_ = QObject::connect(qApp, &QApplication::focusChanged, Widget(),
                                                [this](QWidget*, QWidget* now) { FocusChanged(now); });
    } else {
        // Cut before the popup closes, so that focus moves caused by closing do not come back here
        // through FocusChanged. The empty connection lets the next opening connect again.
        QObject::disconnect(focusConnection_);
        focusConnection_ = {};
        button_->SetDown(false);
        popup->Close(this);
    }
}

void TRMPopupWindowButton::FocusChanged(QWidget* now)
{
    if (!active_ || dropDownPanel_ == nullptr)
        return;
    const QWidget* mine = Widget();
    const QWidget* popup = dropDownPanel_->Widget();
    // The focus may rest on this control, on the popup or on anything inside it. A null widget
    // means that no widget of the application has the focus, and that closes the popup too.
    if (now != nullptr && (now == mine || (popup != nullptr && (now == popup || popup->isAncestorOf(now)))))
        return;
    SetActive(false);
}

// ---------------------------------------------------------------------------
// Colours

const TTypeInfo& TypeInfoTRMColorType()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(
        QStringLiteral("TRMColorType"), QStringList{QStringLiteral("rmptFont"), QStringLiteral("rmptLine"),
                                                    QStringLiteral("rmptFill"), QStringLiteral("rmptHighlight"),
                                                    QStringLiteral("rmptCustom")});
    return t;
}

// Listed in the order the popup shows them, eight to a row and five rows, with the index as the
// cell's tag. Index 16, red, comes first in the third row (16 / 8 = 2, 16 % 8 = 0).
const std::array<TColor, 40>& RMPickerColors()
{
    static const std::array<TColor, 40> colors{{
        RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
        RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
        RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
        RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
        RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
        RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
        RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
        RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
    }};
    return colors;
}

const TClassInfo& TRMColorSpeedButton::StaticClassInfo()
{
    using P = TPropBuilder<TRMColorSpeedButton>;
    static const TClassInfo info = TClassInfo::Component<TRMColorSpeedButton>(
        QStringLiteral("TRMColorSpeedButton"), TRMSpeedButton::StaticClassInfo(),
        {
            P::Ordinal("CurColor", TypeInfoTColor(), &TRMColorSpeedButton::CurColor, &TRMColorSpeedButton::SetCurColor),
        });
    return info;
}

TRMColorSpeedButton::TRMColorSpeedButton(TComponent* owner) : TRMSpeedButton(owner) {}

void TRMColorSpeedButton::SetCurColor(TColor value)
{
    if (value == curColor_)
        return;
    curColor_ = value;
    Invalidate();
}

// Adds the colour on top of the normal button in one of three ways: as a bar under a glyph, as a
// framed square beside a caption, or as a square filling a bare button.
void TRMColorSpeedButton::PaintButton(TCanvas& canvas)
{
    TRMSpeedButton::PaintButton(canvas);
    const bool disabled = State() == rmbsDisabled;
    const TRect r = Rect(0, 0, Width() - 1, Height() - 1);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    if (!Glyph()->Empty()) {
        const int pushed = PushedLook() ? 1 : 0;
        // The bar is 16 pixels wide like the pictures and moves by one pixel with the pushed look.
        // On a 22 x 22 button it starts at 23 / 2 - 8 = 3 across and 11 + 4 = 15 down.
        const int left = (Width() + 1) / 2 - 8 + pushed;
        const int top = (Height() + 1) / 2 + 4 + pushed;
        const TColor bar = disabled ? clInactiveCaption : curColor_;
        canvas.Pen()->SetColor(bar);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(bar);
        canvas.Rectangle(left, top, left + 16, top + 4);
        return;
    }
    const TColor pen = disabled ? clInactiveCaption : RGB(128, 128, 128);
    canvas.Pen()->SetColor(pen);
    if (!Caption().isEmpty()) {
        const int b = r.Height() / 7;
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        const TPoint frame[] = {
            {r.Left + b, r.Top + b}, {r.Right - b, r.Top + b}, {r.Right - b, r.Bottom - b}, {r.Left + b, r.Bottom - b}};
        canvas.Polygon(frame);
        const int c = r.Height() / 6 + 3;
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(disabled ? clBtnFace : curColor_);
        // The right edge is measured from r.Bottom, not r.Right, which keeps the swatch square at
        // the left of a wide button. At 22 pixels high, r.Height() is 21 and c is 6, so it spans 7
        // to 18 across and 6 to 17 down, 11 pixels each way.
        canvas.Rectangle(r.Left + c + 1, r.Top + c, r.Bottom - c + 3, r.Bottom - c + 2);
    } else {
        const int c = r.Height() / 6 + 1;
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(disabled ? clBtnFace : curColor_);
        // For an 18 x 18 cell, r.Height() is 17 and c is 3, so the swatch spans 3 to 15 both ways
        // and leaves a border of 3 pixels all round.
        canvas.Rectangle(r.Left + c, r.Top + c, r.Right - c + 1, r.Bottom - c + 1);
    }
}

const TClassInfo& TRMColorPickerButton::StaticClassInfo()
{
    using P = TPropBuilder<TRMColorPickerButton>;
    using B = TRMColorPickerButton;
    static const TClassInfo info = TClassInfo::Component<TRMColorPickerButton>(
        QStringLiteral("TRMColorPickerButton"), TRMPopupWindowButton::StaticClassInfo(),
        {
            P::Enum("ColorType", TypeInfoTRMColorType(), &B::ColorType, &B::SetColorType).Default(rmptFill),
            P::Ordinal("CurrentColor", TypeInfoTColor(), &B::CurrentColor, &B::SetCurrentColor),
            P::String("AutoCaption", &B::AutoCaption, &B::SetAutoCaption),
            P::Integer("HoriMargin", &B::HoriMargin, &B::SetHoriMargin).Default(7),
            P::Integer("TopMargin", &B::TopMargin, &B::SetTopMargin).Default(2),
            P::Integer("BottomMargin", &B::BottomMargin, &B::SetBottomMargin).Default(4),
            P::Integer("DragBarHeight", &B::DragBarHeight, &B::SetDragBarHeight).Default(0),
            P::Integer("DragBarSpace", &B::DragBarSpace, &B::SetDragBarSpace).Default(0),
            P::Integer("ButtonHeight", &B::ButtonHeight, &B::SetButtonHeight).Default(22),
            P::Integer("ColorSpace", &B::ColorSpace, &B::SetColorSpace).Default(0),
            P::Integer("ColorSize", &B::ColorSize, &B::SetColorSize).Default(18),
            P::Integer("ColorSpaceTop", &B::ColorSpaceTop, &B::SetColorSpaceTop).Default(4),
            P::Integer("ColorSpaceBottom", &B::ColorSpaceBottom, &B::SetColorSpaceBottom).Default(4),
            P::Object("CustomColors", &B::CustomColors, &B::SetCustomColors),
        });
    return info;
}

TRMColorPickerButton::TRMColorPickerButton(TComponent* owner) : TRMPopupWindowButton(owner)
{
    Button()->SetDropdownCombo(true);
    Button()->SetDropdownAlways(true);
    autoCaption_ = RMLoadStr(47229);
    colorDialog_ = new TColorDialog(this);
    colorDialog_->SetOptions((1u << cdFullOpen) | (1u << cdSolidColor) | (1u << cdAnyColor));
    // Loads the picture, automatic colour and caption of the initial type.
    SetColorType(rmptFill);
}

TRMColorPickerButton::~TRMColorPickerButton()
{
    // Detaches the panel while it still exists, as the popup is owned by this component.
    SetDropDownPanel(nullptr);
}

void TRMColorPickerButton::SetColorType(TRMColorType value)
{
    // The picture, automatic colour and automatic caption of each type but
    // rmptCustom, which keeps what it has.
    struct TTypeLook {
        const char* glyph;
        TColor autoColor;
        int captionId;
    };
    // Indexed by the type, so the rows must follow the order rmptFont, rmptLine, rmptFill,
    // rmptHighlight. rmptFill is 2 and picks the third row. rmptCustom comes after the last row
    // and must not be used as an index.
    static const TTypeLook looks[] = {
        {"RM_FONTCOLOR", clWindowText, 45878},
        {"RM_LINECOLOR", clBlack, 45878},
        {"RM_BACKGROUDCOLOR", clNone, 47229},
        {"RM_HIGHLIGHTCOLOR", clWindow, 45878},
    };
    colorType_ = value;
    if (value != rmptCustom) {
        const TTypeLook& look = looks[value];
        autoColor_ = look.autoColor;
        autoCaption_ = RMLoadStr(look.captionId);
        SetGlyphImage(*Button(), RMPickerImage(QLatin1String(look.glyph)));
    }
    // A newly loaded picture has blank rows where the bar belongs, so the current colour is
    // painted in again.
    PaintColorBar();
}

void TRMColorPickerButton::SetCurrentColor(TColor value)
{
    currentColor_ = value;
    PaintColorBar();
    Invalidate();
}

// The bar under the glyph's picture shows the current colour.
void TRMColorPickerButton::PaintColorBar()
{
    const TBitmap* glyph = Button()->Glyph();
    if (glyph->Empty())
        return;
    // The bar is painted into a copy, which then replaces the button's glyph.
    QImage image = glyph->ToImage().convertToFormat(QImage::Format_RGB32);
    {
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(currentColor_);
        // Right and bottom edges are excluded, so the bar takes rows 12 to 14. Row 15 stays as it
        // was, which keeps the lower-left pixel magenta, the colour the button leaves out.
        canvas.FillRect(Rect(0, 12, 15, 15));
        // The canvas lets go of the image before the image is passed on.
        canvas.ReleaseDevice();
    }
    SetGlyphImage(*Button(), image);
}

// The window is built once, and each later call only brings the pressed marks up to date with
// currentColor_. SetActive calls this before showing the popup, so the marks are right when it
// opens.
TRMPopupWindow* TRMColorPickerButton::DropDownPanel()
{
    if (popup_ == nullptr) {
        popup_ = new TRMPopupWindow(this);
        popup_->SetFont(Font());
        const int step = colorSpace_ + colorSize_;
        // With the published defaults this is 18 * 8 + 2 * 7 = 158.
        const int width = step * 8 + 2 * horiMargin_;
        popup_->SetClientWidth(width);
        // With the published defaults this is 2 + 4 + 4 + 5 * 22 + 7 * 4 = 148. The last button
        // then ends at 144, which leaves the bottom margin of 4.
        popup_->SetClientHeight(topMargin_ + bottomMargin_ + colorSpaceBottom_ + 5 * buttonHeight_ + 7 * colorSpaceTop_);
        auto click = [this](TObject* sender) { ColorClick(sender); };

        autoButton_ = new TRMColorSpeedButton(popup_);
        autoButton_->SetParent(popup_);
        autoButton_->SetFlat(true);
        autoButton_->SetGroupIndex(1);
        // Tags 0 to 39 are the cells, 41 is the automatic colour and 42 opens the dialog.
        // ColorClick tests only for 42 and treats the rest by their colour.
        autoButton_->SetTag(41);
        autoButton_->SetDown(true);
        autoButton_->SetAllowAllUp(true);
        autoButton_->SetCurColor(autoColor_);
        autoButton_->SetCaption(autoCaption_);
        autoButton_->SetBounds(horiMargin_, topMargin_ + dragBarSpace_ + 2 * dragBarHeight_, width - 2 * horiMargin_,
                               buttonHeight_);
        autoButton_->OnClick = click;

        const int cellsTop = autoButton_->Top() + autoButton_->Height() + colorSpaceTop_;
        for (int i = 0; i < 40; ++i) {
            auto* cell = new TRMColorSpeedButton(popup_);
            cell->SetParent(popup_);
            cell->SetFlat(true);
            cell->SetGroupIndex(1);
            cell->SetAllowAllUp(true);
            cell->SetCurColor(RMPickerColors()[size_t(i)]);
            cell->SetTag(i);
            // Column i % 8, row i / 8. With the default sizes, cell 10 is in column 2 of row 1, at
            // 7 + 36 = 43 across and 28 + 18 = 46 down.
            cell->SetBounds(autoButton_->Left() + step * (i % 8), cellsTop + step * (i / 8), colorSize_, colorSize_);
            cell->OnClick = click;
            colorButtons_[size_t(i)] = cell;
        }

        // A plain speed button, as it stands for no colour of its own.
        otherButton_ = new TRMSpeedButton(popup_);
        otherButton_->SetParent(popup_);
        otherButton_->SetFlat(true);
        otherButton_->SetTag(42);
        otherButton_->SetCaption(RMLoadStr(47230));
        // Cell 39 is the last of the bottom row, so this button goes right below the grid.
        otherButton_->SetBounds(autoButton_->Left(), colorButtons_[39]->Top() + colorSize_ + colorSpaceBottom_,
                                autoButton_->Width(), buttonHeight_);
        otherButton_->OnClick = click;
        SetDropDownPanel(popup_);
    }
    // The automatic colour comes first, and the cells are compared only if it does not match. With
    // rmptLine, black therefore marks the automatic button and not the black cell.
    autoButton_->SetDown(autoColor_ == currentColor_);
    if (!autoButton_->Down())
        for (TRMColorSpeedButton* cell : colorButtons_)
            cell->SetDown(cell->CurColor() == currentColor_);
    return popup_;
}

void TRMColorPickerButton::ColorClick(TObject* sender)
{
    auto* button = dynamic_cast<TRMSpeedButton*>(sender);
    if (button == nullptr)
        return;
    if (button->Tag() == 42) {
        // The dialog is modal: the popup, which holds the mouse, goes first.
        popup_->Close(this);
        colorDialog_->SetColor(currentColor_);
        // A cancelled dialog changes nothing and calls no handler.
        if (colorDialog_->Execute()) {
            SetCurrentColor(colorDialog_->Color());
            if (OnColorChange)
                OnColorChange(this);
        }
        return;
    }
    // The automatic button is of this class too, so choosing it stores the automatic colour like
    // any cell's. The handler is called even if the colour is the same as before, and it already
    // sees the new CurrentColor().
    if (auto* colorButton = dynamic_cast<TRMColorSpeedButton*>(button)) {
        SetCurrentColor(colorButton->CurColor());
        if (OnColorChange)
            OnColorChange(this);
    }
    popup_->Close(this);
}

// ---------------------------------------------------------------------------
// TRMFrameStyleButton

const TClassInfo& TRMFrameStyleButton::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TRMFrameStyleButton>(
        QStringLiteral("TRMFrameStyleButton"), TRMPopupWindowButton::StaticClassInfo(), {});
    return info;
}

TRMFrameStyleButton::TRMFrameStyleButton(TComponent* owner) : TRMPopupWindowButton(owner)
{
    Button()->SetDropdownCombo(true);
    Button()->SetDropdownAlways(true);
}

TRMFrameStyleButton::~TRMFrameStyleButton()
{
    // popup_ is destroyed after this body but before the base class destructor runs. Without this
    // call the base class would still hold the destroyed window and reset its OnClose.
    SetDropDownPanel(nullptr);
}

TRMPopupWindow* TRMFrameStyleButton::DropDownPanel()
{
    if (!popup_) {
        // The window has no component owner; the unique_ptr alone owns it.
        popup_ = std::make_unique<TRMPopupWindow>(nullptr);
        popup_->SetFont(Font());
        popup_->SetClientWidth(98);
        popup_->SetClientHeight(112);
        for (int i = 1; i <= 6; ++i) {
            auto* style = new TRMSpeedButton(popup_.get());
            style->SetParent(popup_.get());
            style->SetFlat(true);
            style->SetGroupIndex(1);
            // The tags run from 25 to 30 for pictures 1 to 6, and StyleClick stores the tag as the
            // current style.
            style->SetTag(24 + i);
            SetGlyphImage(*style, RMPickerImage(QStringLiteral("RM_BORDERSTYLE%1").arg(i)));
            // Rows are 18 pixels apart from y = 2: the first is at 18 - 16 = 2, the sixth at 92,
            // ending at 110 of the 112 pixels. Across, 4 + 90 leaves 4 of the 98 pixels on the
            // right as well.
            style->SetBounds(4, 18 * i - 16, 90, 18);
            style->OnClick = [this](TObject* sender) { StyleClick(sender); };
        }
        SetDropDownPanel(popup_.get());
    }
    return popup_.get();
}

void TRMFrameStyleButton::StyleClick(TObject* sender)
{
    auto* style = dynamic_cast<TRMSpeedButton*>(sender);
    if (style == nullptr)
        return;
    currentStyle_ = style->Tag();
    // The popup is gone before the handler runs, so the handler may open a window of its own. It
    // receives the clicked style button as sender, where OnColorChange receives the picker.
    popup_->Close(this);
    if (OnStyleChange)
        OnStyleChange(sender);
}

} // namespace zivurozuzidev
