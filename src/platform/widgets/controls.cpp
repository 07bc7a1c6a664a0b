#include "platform/widgets/controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_resolver.h"
#include "platform/widgets/forms.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {

const char* const kControlProperty = "kelvoraControl";

QStringList Identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// The system colours by their index, from the application's palette.
QColor PaletteSystemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button); // scroll bar
    case 1: return pal.color(QPalette::Dark); // desktop
    case 2: return pal.color(QPalette::Highlight); // active caption
    case 3: return pal.color(QPalette::Mid); // inactive caption
    case 4: return pal.color(QPalette::Window); // menu
    case 5: return pal.color(QPalette::Base); // window
    case 6: return pal.color(QPalette::Shadow); // window frame
    case 7: return pal.color(QPalette::WindowText); // menu text
    case 8: return pal.color(QPalette::Text); // window text
    case 9: return pal.color(QPalette::HighlightedText); // caption text
    case 10:
    case 11: return pal.color(QPalette::Window); // borders
    case 12: return pal.color(QPalette::Mid); // application workspace
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button); // button face
    case 16: return pal.color(QPalette::Dark); // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return pal.color(QPalette::Light); // button highlight
    case 21: return pal.color(QPalette::Shadow); // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight); // 3D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 26: return pal.color(QPalette::Link); // hot light
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

QColor WidgetColor(TColor color)
{
    if (quint32(color) & 0x80000000u)
        return PaletteSystemColor(color & 0xFF);
    if (color == clNone || color == clDefault)
        return PaletteSystemColor(clWindow & 0xFF);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

const TTypeInfo& TypeInfoTAlignment()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TAlignment"),
                                                      Identifiers({"taLeftJustify", "taRightJustify", "taCenter"}));
    return t;
}

const TTypeInfo& TypeInfoTTextLayout()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TTextLayout"), Identifiers({"tlTop", "tlCenter", "tlBottom"}));
    return t;
}

const TTypeInfo& TypeInfoTBevelCut()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TBevelCut"),
                                                      Identifiers({"bvNone", "bvLowered", "bvRaised", "bvSpace"}));
    return t;
}

const TTypeInfo& TypeInfoTScrollStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TScrollStyle"),
                                                      Identifiers({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}));
    return t;
}

const TTypeInfo& TypeInfoTCheckBoxState()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TCheckBoxState"), Identifiers({"cbUnchecked", "cbChecked", "cbGrayed"}));
    return t;
}

const TTypeInfo& TypeInfoTEditCharCase()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TEditCharCase"),
                                                      Identifiers({"ecNormal", "ecUpperCase", "ecLowerCase"}));
    return t;
}

const TTypeInfo& TypeInfoTCursor()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TCursor"));
    return t;
}

const TTypeInfo& TypeInfoTCaption()
{
    static const TTypeInfo t = TTypeInfo::String(QStringLiteral("TCaption"));
    return t;
}

const TTypeInfo& TypeInfoTModalResult()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TModalResult"));
    return t;
}

// Turns the widget's Qt events into the control's event slots. Installed on
// the widget, on a scroll area's viewport (where its mouse events arrive)
// and on a focus proxy (where its keys arrive).
class TControlEventFilter : public QObject {
public:
    explicit TControlEventFilter(TControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (replaying_)
            return false;
        auto* source = qobject_cast<QWidget*>(watched);
        QWidget* widget = control_.Widget();
        if (source == nullptr || widget == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: Mouse(*source, *widget, static_cast<QMouseEvent&>(*event)); return false;
        case QEvent::KeyPress: return KeyPress(*source, static_cast<QKeyEvent&>(*event));
        case QEvent::KeyRelease: return KeyRelease(static_cast<QKeyEvent&>(*event));
        case QEvent::FocusIn:
            if (auto* win = dynamic_cast<TWinControl*>(&control_); win && win->OnEnter)
                win->OnEnter(&control_);
            return false;
        case QEvent::FocusOut:
            if (auto* win = dynamic_cast<TWinControl*>(&control_); win && win->OnExit)
                win->OnExit(&control_);
            return false;
        case QEvent::Resize:
            if (source == widget) {
                control_.BoundsFromWidget();
                if (control_.OnResize)
                    control_.OnResize(&control_);
            }
            return false;
        case QEvent::Move:
            if (source == widget)
                control_.BoundsFromWidget();
            return false;
        default: return false;
        }
    }

private:
    void Mouse(QWidget& source, QWidget& widget, QMouseEvent& e)
    {
        const QPoint p = source.mapTo(&widget, e.position().toPoint());
        const bool dbl = e.type() == QEvent::MouseButtonDblClick;
        // The shift state of a press holds the button just pressed, of a
        // release the buttons still down, as the platform reports them.
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), int(e.buttons()), dbl);
        switch (e.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed_ = e.button() == Qt::LeftButton;
            if (control_.OnMouseDown)
                control_.OnMouseDown(&control_, MouseButtonFromQt(e.button()), shift, p.x(), p.y());
            if (dbl && control_.OnDblClick)
                control_.OnDblClick(&control_);
            break;
        case QEvent::MouseButtonRelease: {
            const bool click = pressed_ && e.button() == Qt::LeftButton && widget.rect().contains(p);
            pressed_ = false;
            if (control_.OnMouseUp)
                control_.OnMouseUp(&control_, MouseButtonFromQt(e.button()), shift, p.x(), p.y());
            if (click && !(control_.ControlStyle() & csClickBySignal))
                control_.Click();
            break;
        }
        default:
            if (control_.OnMouseMove)
                control_.OnMouseMove(&control_, shift, p.x(), p.y());
            break;
        }
    }

    bool KeyPress(QWidget& source, QKeyEvent& e)
    {
        auto* win = dynamic_cast<TWinControl*>(&control_);
        if (win == nullptr)
            return false;
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), 0);
        const quint16 original = QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier);
        quint16 key = original;
        TCustomForm* form = control_.ParentForm();
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyDown && key != 0)
            form->OnKeyDown(form, key, shift);
        if (key != 0 && win->OnKeyDown)
            win->OnKeyDown(&control_, key, shift);
        if (key == 0 && original != 0)
            return true;
        if (key != original) {
            Replay(source, QKeyEvent(QEvent::KeyPress, VKToQtKey(key), e.modifiers(), KeyText(key, shift)));
            return true;
        }
        if (form != nullptr && form->DialogKey(key, control_))
            return true;
        if (e.text().isEmpty())
            return false;
        QChar c = e.text().at(0);
        const QChar typed = c;
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyPress)
            form->OnKeyPress(form, c);
        if (c != QChar() && win->OnKeyPress)
            win->OnKeyPress(&control_, c);
        if (c == QChar())
            return true;
        if (c != typed) {
            Replay(source, QKeyEvent(QEvent::KeyPress, 0, e.modifiers(), QString(c)));
            return true;
        }
        return false;
    }

    bool KeyRelease(QKeyEvent& e)
    {
        auto* win = dynamic_cast<TWinControl*>(&control_);
        if (win == nullptr || e.isAutoRepeat())
            return false;
        const TShiftState shift = ShiftStateFromQt(int(e.modifiers()), 0);
        quint16 key = QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier);
        TCustomForm* form = control_.ParentForm();
        if (form != nullptr && form != &control_ && form->KeyPreview() && form->OnKeyUp && key != 0)
            form->OnKeyUp(form, key, shift);
        if (key != 0 && win->OnKeyUp)
            win->OnKeyUp(&control_, key, shift);
        return key == 0 && QtKeyToVK(e.key(), e.modifiers() & Qt::KeypadModifier) != 0;
    }

    static QString KeyText(quint16 vk, TShiftState shift)
    {
        if (vk >= 'A' && vk <= 'Z')
            return QString(QChar(shift & ssShift ? vk : vk + 32));
        if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
            return QString(QChar(vk));
        return {};
    }

    // A changed key goes to the widget as if it had been typed.
    void Replay(QWidget& target, QKeyEvent event)
    {
        replaying_ = true;
        QApplication::sendEvent(&target, &event);
        replaying_ = false;
    }

    TControl& control_;
    bool pressed_ = false;
    bool replaying_ = false;
};

// ---------------------------------------------------------------------------
// TControl

const TClassInfo& TControl::StaticClassInfo()
{
    using P = TPropBuilder<TControl>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TControl"), TComponent::StaticClassInfo(),
        {
            P::Integer("Left", &TControl::Left, &TControl::SetLeft),
            P::Integer("Top", &TControl::Top, &TControl::SetTop),
            P::Integer("Width", &TControl::Width, &TControl::SetWidth),
            P::Integer("Height", &TControl::Height, &TControl::SetHeight),
            P::Ordinal("Color", TypeInfoTColor(), &TControl::Color, &TControl::SetColor),
            P::Ordinal("Cursor", TypeInfoTCursor(), &TControl::Cursor, &TControl::SetCursor).Default(crDefault),
            P::Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true),
            P::Object("Font", &TControl::Font, &TControl::SetFont),
            P::Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false),
            P::Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true),
            P::String("Hint", &TControl::Hint, &TControl::SetHint),
            P::Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false),
            P::Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true),
        });
    return info;
}

TControl::TControl(TComponent* owner, QWidget* widget, quint32 style, TColor color)
    : TComponent(owner)
    , widget_(widget)
    , filter_(std::make_unique<TControlEventFilter>(*this))
    , style_(style)
    , font_(std::make_unique<TFont>())
    , color_(color)
{
    widget->setProperty(kControlProperty, QVariant::fromValue(Handle()));
    widget->setMouseTracking(true);
    widget->installEventFilter(filter_.get());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->installEventFilter(filter_.get());
        area->viewport()->setMouseTracking(true);
    }
    if (QWidget* proxy = widget->focusProxy())
        proxy->installEventFilter(filter_.get());
    if (!(style & csWindowed))
        widget->setFocusPolicy(Qt::NoFocus);
    const QRect r = widget->geometry();
    left_ = r.left();
    top_ = r.top();
    width_ = r.width();
    height_ = r.height();
    font_->SetName(QStringLiteral("Tahoma"));
    font_->SetHeight(-11);
    font_->OnChange = [this] { FontChanged(); };
    ApplyFont();
    ApplyColor();
}

TControl::~TControl()
{
    // The filter goes first, so the widget's last events reach no slot.
    filter_.reset();
    if (parent_ != nullptr)
        SetParent(nullptr);
    delete widget_.data();
}

QWidget* TControl::Widget() const
{
    return widget_.data();
}

TControl* TControl::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant handle = w->property(kControlProperty);
        if (handle.isValid())
            if (auto* control = dynamic_cast<TControl*>(ObjectFromHandle(handle.toULongLong())))
                return control;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_ != nullptr) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->controls_.push_back(this);
        if (auto* win = dynamic_cast<TWinControl*>(this))
            parent_->tabList_.push_back(win);
    }
    if (QWidget* w = Widget()) {
        w->setParent(parent_ != nullptr ? parent_->ClientWidget() : nullptr);
        w->setGeometry(left_, top_, width_, height_);
        w->setVisible(visible_ && parent_ != nullptr);
    }
    if (parent_ != nullptr)
        parent_->RebuildTabChain();
    ParentChanged();
}

TCustomForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_ != nullptr)
        c = c->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

int TControl::Left() const
{
    return left_;
}

int TControl::Top() const
{
    return top_;
}

int TControl::Width() const
{
    return width_;
}

int TControl::Height() const
{
    return height_;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if ((width != width_ || height != height_) && OnCanResize) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = width_;
            height = height_;
        }
    }
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (QWidget* w = Widget())
        w->setGeometry(left, top, width, height);
}

void TControl::BoundsFromWidget()
{
    if (QWidget* w = Widget()) {
        const QRect r = w->geometry();
        left_ = r.left();
        top_ = r.top();
        width_ = r.width();
        height_ = r.height();
    }
}

int TControl::ClientWidth() const
{
    return Width();
}

void TControl::SetClientWidth(int value)
{
    SetWidth(value);
}

int TControl::ClientHeight() const
{
    return Height();
}

void TControl::SetClientHeight(int value)
{
    SetHeight(value);
}

QString TControl::Caption() const
{
    return caption_;
}

void TControl::SetCaption(const QString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    ApplyCaption();
    AdjustSize();
}

void TControl::SetColor(TColor value)
{
    color_ = value;
    parentColor_ = false;
    ApplyColor();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentChanged();
}

void TControl::SetParentColor(bool value)
{
    parentColor_ = value;
    if (value)
        ParentChanged();
}

bool TControl::Enabled() const
{
    return enabled_;
}

void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (QWidget* w = Widget())
        w->setEnabled(value);
}

void TControl::SetFont(TFont* value)
{
    if (value != nullptr)
        font_->Assign(value);
}

void TControl::SetParentFont(bool value)
{
    parentFont_ = value;
    if (value)
        ParentChanged();
}

void TControl::SetHint(const QString& value)
{
    hint_ = value;
    SetShowHint(showHint_);
}

void TControl::SetShowHint(bool value)
{
    showHint_ = value;
    // The short part of a hint is the text before the first "|".
    if (QWidget* w = Widget())
        w->setToolTip(value ? hint_.section(QLatin1Char('|'), 0, 0) : QString());
}

void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (QWidget* w = Widget())
        w->setVisible(value && parent_ != nullptr);
}

void TControl::SetCursor(TCursor value)
{
    cursor_ = value;
    if (QWidget* w = Widget())
        w->setCursor(CursorOf(value));
}

void TControl::SetName(const QString& newName)
{
    const bool follow = (style_ & csSetCaption) && !HasState(csLoading) && Caption() == Name();
    TComponent::SetName(newName);
    // Tests and scripts find a window's controls by the names they were given.
    if (QWidget* w = Widget())
        w->setObjectName(Name());
    if (follow)
        SetCaption(newName);
}

void TControl::Invalidate()
{
    if (QWidget* w = Widget())
        w->update();
}

void TControl::Repaint()
{
    if (QWidget* w = Widget())
        w->repaint();
}

void TControl::BringToFront()
{
    if (QWidget* w = Widget())
        w->raise();
}

void TControl::SendToBack()
{
    if (QWidget* w = Widget())
        w->lower();
}

void TControl::PaintTo(TBitmap& bitmap)
{
    QImage image(std::max(1, width_), std::max(1, height_), QImage::Format_RGB32);
    image.fill(WidgetColor(clBtnFace));
    if (QWidget* w = Widget()) {
        w->ensurePolished();
        w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    bitmap.SetImage(image);
}

void TControl::CreateWindowHandle()
{
    if (QWidget* w = Widget())
        w->winId();
}

void TControl::DestroyWindowHandle()
{
    if (QWidget* w = Widget())
        if (QWindow* window = w->windowHandle())
            window->destroy();
}

bool TControl::HandleAllocated() const
{
    const QWidget* w = Widget();
    return w != nullptr && w->windowHandle() != nullptr && w->windowHandle()->handle() != nullptr;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

int TControl::ColorRole() const
{
    return QPalette::Window;
}

void TControl::ApplyFont()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    QFont f = w->font();
    f.setFamily(SubstituteFontFamily(font_->Name()));
    f.setPixelSize(std::max(1, std::abs(font_->Height())));
    f.setBold(font_->Style() & fsBold);
    f.setItalic(font_->Style() & fsItalic);
    f.setUnderline(font_->Style() & fsUnderline);
    f.setStrikeOut(font_->Style() & fsStrikeOut);
    w->setFont(f);
    QPalette pal = w->palette();
    const QColor text = WidgetColor(font_->Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, text);
    w->setPalette(pal);
    AdjustSize();
}

void TControl::ApplyColor()
{
    QWidget* w = Widget();
    if (w == nullptr)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::ColorRole(ColorRole()), WidgetColor(color_));
    w->setPalette(pal);
    w->setAutoFillBackground(ColorRole() == QPalette::Window);
}

void TControl::FontChanged()
{
    if (!applyingParentFont_)
        parentFont_ = false;
    ApplyFont();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentChanged();
}

void TControl::ParentChanged()
{
    if (parent_ == nullptr)
        return;
    if (parentFont_ && !font_->SameAs(*parent_->Font())) {
        applyingParentFont_ = true;
        font_->Assign(parent_->Font());
        applyingParentFont_ = false;
    }
    if (parentColor_ && color_ != parent_->Color()) {
        color_ = parent_->Color();
        ApplyColor();
    }
}

// ---------------------------------------------------------------------------
// TWinControl

const TClassInfo& TWinControl::StaticClassInfo()
{
    using P = TPropBuilder<TWinControl>;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TWinControl"), TControl::StaticClassInfo(),
                          {
                              P::Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop),
                              P::Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder),
                          });
    return info;
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, quint32 style)
    : TControl(owner, widget, style | csWindowed)
{
    widget->setFocusPolicy(Qt::ClickFocus);
}

TWinControl::~TWinControl()
{
    // Children stay with their owners; they only lose their parent here. Their
    // widgets go with this control's widget.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
}

bool TWinControl::TabStop() const
{
    return tabStop_;
}

void TWinControl::SetTabStop(bool value)
{
    tabStop_ = value;
    if (QWidget* w = Widget())
        w->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const
{
    if (Parent() == nullptr)
        return -1;
    const auto& tabs = Parent()->tabList_;
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (Parent() == nullptr)
        return;
    auto& tabs = Parent()->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    value = std::clamp(value, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + value, this);
    Parent()->RebuildTabChain();
}

void TWinControl::RebuildTabChain()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList_) {
        QWidget* w = c->Widget();
        if (w == nullptr)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

bool TWinControl::Focused() const
{
    const QWidget* w = Widget();
    return w != nullptr && (w->hasFocus() || (w->focusProxy() && w->focusProxy()->hasFocus()));
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (QWidget* w = Widget())
        w->setFocus(Qt::OtherFocusReason);
}

QWidget* TWinControl::ClientWidget() const
{
    return Widget();
}

void TWinControl::ParentChanged()
{
    TControl::ParentChanged();
    for (TControl* child : controls_)
        child->ParentChanged();
}

// ---------------------------------------------------------------------------

const TClassInfo& TGraphicControl::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TGraphicControl"), TControl::StaticClassInfo(), {});
    return info;
}

TGraphicControl::TGraphicControl(TComponent* owner, QWidget* widget, quint32 style)
    : TControl(owner, widget, style & ~quint32(csWindowed))
{
}

const TClassInfo& TCustomControl::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCustomControl"), TWinControl::StaticClassInfo(), {});
    return info;
}

} // namespace platform

namespace platform {

const TClassInfo& TScrollingWinControl::StaticClassInfo()
{
    using P = TPropBuilder<TScrollingWinControl>;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TScrollingWinControl"), TWinControl::StaticClassInfo(),
                          {
                              P::Bool("AutoScroll", &TScrollingWinControl::AutoScroll,
                                      &TScrollingWinControl::SetAutoScroll)
                                  .Default(true),
                          });
    return info;
}

} // namespace platform
