#include "platform/widgets/std_controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/edit_mask.h"
#include "platform/widgets/forms.h"
#include "platform/graphics/graphic.h"
#include "platform/widgets/image_list.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextOption>
#include <QToolButton>
#include <cmath>

namespace platform {

namespace {

QStringList Identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// Days since 1899-12-30, as the platform counts dates.
const QDateTime& DateBase()
{
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base;
}

QDateTime FromDateTimeNumber(double value)
{
    // Before the base the fraction is still the time of day.
    const double days = std::trunc(value);
    const qint64 ms = qint64(std::llround(std::fabs(value - days) * 86400000.0));
    return QDateTime(DateBase().date().addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

double ToDateTimeNumber(const QDateTime& dt)
{
    const qint64 days = DateBase().date().daysTo(dt.date());
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

Qt::Alignment HorizontalAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// The raised or lowered edge of panels and bevels, one pixel wide per step:
// light on top and left for raised, shadow for lowered.
void DrawEdge(QPainter& p, QRect r, TBevelCut cut, int width, const QPalette& pal)
{
    if (cut == bvNone || cut == bvSpace)
        return;
    const QColor topLeft = cut == bvRaised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor bottomRight = cut == bvRaised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

// Fills a Qt list from a string list, keeping the selected row where it can.
template <class Widget>
void RefillItems(Widget& widget, const TStrings& items)
{
    const int index = widget.currentRow();
    QSignalBlocker block(&widget);
    widget.clear();
    for (int i = 0; i < items.Count(); ++i)
        widget.addItem(items.Strings(i));
    widget.setCurrentRow(index < items.Count() ? index : -1);
}

// The icon of a glyph: its first image for the enabled button, its second
// (or the greyed first) for the disabled one, the lower-left colour left out.
QIcon GlyphIcon(const TBitmap* glyph, int numGlyphs, QSize* size)
{
    if (glyph == nullptr || glyph->Empty()) {
        *size = QSize();
        return {};
    }
    const QImage image = glyph->ToImage().convertToFormat(QImage::Format_ARGB32);
    const int width = std::max(1, image.width() / std::max(1, numGlyphs));
    const QRgb transparent = image.pixel(0, image.height() - 1) | 0xFF000000u;
    auto part = [&](int index) {
        QImage cell = image.copy(index * width, 0, width, image.height());
        for (int y = 0; y < cell.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < cell.width(); ++x)
                if ((line[x] | 0xFF000000u) == transparent)
                    line[x] = 0;
        }
        return cell;
    };
    QIcon icon;
    const QImage up = part(0);
    icon.addPixmap(QPixmap::fromImage(up), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(numGlyphs >= 2 ? part(1) : GrayImage(up)), QIcon::Disabled);
    *size = QSize(width, image.height());
    return icon;
}

// A new glyph is a copy of the given one; none empties it.
void AssignGlyph(TBitmap& glyph, TBitmap* value)
{
    if (value != nullptr)
        glyph.Assign(value);
    else
        glyph.SetSize(0, 0);
}

void ShowGlyph(QWidget* widget, const TBitmap& glyph, int numGlyphs)
{
    auto* w = static_cast<QAbstractButton*>(widget);
    if (w == nullptr)
        return;
    QSize size;
    w->setIcon(GlyphIcon(&glyph, numGlyphs, &size));
    if (size.isValid())
        w->setIconSize(size);
}

} // namespace

const TTypeInfo& TypeInfoTBevelShape()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TBevelShape"),
                                                      Identifiers({"bsBox", "bsFrame", "bsTopLine", "bsBottomLine",
                                                                   "bsLeftLine", "bsRightLine", "bsSpacer"}));
    return t;
}

const TTypeInfo& TypeInfoTBevelStyle()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TBevelStyle"), Identifiers({"bsLowered", "bsRaised"}));
    return t;
}

const TTypeInfo& TypeInfoTComboBoxStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TComboBoxStyle"),
                                                      Identifiers({"csDropDown", "csSimple", "csDropDownList",
                                                                   "csOwnerDrawFixed", "csOwnerDrawVariable"}));
    return t;
}

const TTypeInfo& TypeInfoTDateTimeKind()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TDateTimeKind"), Identifiers({"dtkDate", "dtkTime"}));
    return t;
}

const TTypeInfo& TypeInfoTDTDateFormat()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TDTDateFormat"), Identifiers({"dfShort", "dfLong"}));
    return t;
}

const TTypeInfo& TypeInfoTButtonLayout()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TButtonLayout"),
                               Identifiers({"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}));
    return t;
}

const TTypeInfo& TypeInfoTBitBtnKind()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TBitBtnKind"),
                               Identifiers({"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                                            "bkAbort", "bkRetry", "bkIgnore", "bkAll"}));
    return t;
}

const TTypeInfo& TypeInfoTBorderStyle()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TBorderStyle"), Identifiers({"bsNone", "bsSingle"}));
    return t;
}

// ---------------------------------------------------------------------------
// TLabel

const TClassInfo& TLabel::StaticClassInfo()
{
    using P = TPropBuilder<TLabel>;
    static const TClassInfo info = TClassInfo::Component<TLabel>(
        QStringLiteral("TLabel"), TGraphicControl::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TLabel::Alignment, &TLabel::SetAlignment)
                .Default(taLeftJustify),
            P::Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true),
            P::String("Caption", &TLabel::Caption, &TLabel::SetCaption, TypeInfoTCaption()),
            P::Enum("Layout", TypeInfoTTextLayout(), &TLabel::Layout, &TLabel::SetLayout).Default(tlTop),
            P::Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false),
            P::Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false),
        });
    return info;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner, new QLabel, csSetCaption)
{
    SetBounds(0, 0, 65, 17);
    ApplyAlignment();
}

void TLabel::ApplyCaption()
{
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setText(Caption());
}

void TLabel::AdjustSize()
{
    auto* w = static_cast<QLabel*>(Widget());
    if (!autoSize_ || w == nullptr)
        return;
    const QSize hint = w->wordWrap() ? QSize(Width(), w->heightForWidth(Width())) : w->sizeHint();
    SetBounds(Left(), Top(), hint.width(), hint.height());
}

void TLabel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    ApplyAlignment();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustSize();
}

void TLabel::SetLayout(TTextLayout value)
{
    layout_ = value;
    ApplyAlignment();
}

bool TLabel::WordWrap() const
{
    const auto* w = static_cast<const QLabel*>(Widget());
    return w != nullptr && w->wordWrap();
}

void TLabel::SetWordWrap(bool value)
{
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setWordWrap(value);
    AdjustSize();
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    if (QWidget* w = Widget())
        w->setAutoFillBackground(!value);
}

void TLabel::ApplyAlignment()
{
    auto* w = static_cast<QLabel*>(Widget());
    if (w == nullptr)
        return;
    const Qt::Alignment vertical = layout_ == tlCenter ? Qt::AlignVCenter
        : layout_ == tlBottom                          ? Qt::AlignBottom
                                                       : Qt::AlignTop;
    w->setAlignment(HorizontalAlignment(alignment_) | vertical);
}

// ---------------------------------------------------------------------------
// TCustomEdit, TEdit, TMaskEdit

const TClassInfo& TCustomEdit::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TCustomEdit"), TWinControl::StaticClassInfo(), {});
    return info;
}

TCustomEdit::TCustomEdit(TComponent* owner, QWidget* widget, quint32 style) : TWinControl(owner, widget, style)
{
    SetColor(clWindow);
    SetTabStop(true);
}

int TCustomEdit::ColorRole() const
{
    return QPalette::Base;
}

void TCustomEdit::Changed()
{
    if (OnChange)
        OnChange(this);
}

const TClassInfo& TEdit::StaticClassInfo()
{
    using P = TPropBuilder<TEdit>;
    static const TClassInfo info = TClassInfo::Component<TEdit>(
        QStringLiteral("TEdit"), TCustomEdit::StaticClassInfo(),
        {
            P::Enum("CharCase", TypeInfoTEditCharCase(), &TEdit::CharCase, &TEdit::SetCharCase).Default(ecNormal),
            P::Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0),
            P::Char("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(0),
            P::Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false),
            P::String("Text", &TEdit::Caption, &TEdit::SetCaption, TypeInfoTCaption()),
        });
    return info;
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit, csSetCaption)
{
    auto* w = static_cast<QLineEdit*>(Widget());
    w->setFrame(true);
    QObject::connect(w, &QLineEdit::textChanged, w, [this] { Changed(); });
    SetBounds(0, 0, 121, 21);
}

QString TEdit::Caption() const
{
    const auto* w = static_cast<const QLineEdit*>(Widget());
    return w != nullptr ? w->text() : QString();
}

void TEdit::SetCaption(const QString& value)
{
    if (auto* w = static_cast<QLineEdit*>(Widget()); w && w->text() != value)
        w->setText(value);
}

int TEdit::MaxLength() const
{
    const auto* w = static_cast<const QLineEdit*>(Widget());
    // Qt's "no limit" is 32767; the platform's is 0.
    return w == nullptr || w->maxLength() == 32767 ? 0 : w->maxLength();
}

void TEdit::SetMaxLength(int value)
{
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->setMaxLength(value <= 0 ? 32767 : value);
}

bool TEdit::ReadOnly() const
{
    const auto* w = static_cast<const QLineEdit*>(Widget());
    return w != nullptr && w->isReadOnly();
}

void TEdit::SetReadOnly(bool value)
{
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->setReadOnly(value);
}

void TEdit::SetPasswordChar(QChar value)
{
    passwordChar_ = value;
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TEdit::SetCharCase(TEditCharCase value)
{
    charCase_ = value;
    if (value != ecNormal)
        SetCaption(value == ecUpperCase ? Caption().toUpper() : Caption().toLower());
}

void TEdit::SelectAll()
{
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->selectAll();
}

const TClassInfo& TMaskEdit::StaticClassInfo()
{
    using P = TPropBuilder<TMaskEdit>;
    static const TClassInfo info =
        TClassInfo::Component<TMaskEdit>(QStringLiteral("TMaskEdit"), TEdit::StaticClassInfo(),
                                         {
                                             P::String("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask),
                                         });
    return info;
}

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner) {}

void TMaskEdit::SetEditMask(const QString& value)
{
    const QString text = Caption();
    editMask_ = value;
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->setInputMask(EditMaskToInputMask(value));
    SetCaption(text);
}

QString TMaskEdit::EditText() const
{
    const auto* w = static_cast<const QLineEdit*>(Widget());
    return w != nullptr ? w->displayText() : QString();
}

QString TMaskEdit::Caption() const
{
    return editMask_.isEmpty() ? TEdit::Caption() : MaskedEditText(editMask_, EditText());
}

void TMaskEdit::SetCaption(const QString& value)
{
    TEdit::SetCaption(editMask_.isEmpty() ? value : FormatMaskText(editMask_, value));
}

// ---------------------------------------------------------------------------
// TMemo

const TClassInfo& TMemo::StaticClassInfo()
{
    using P = TPropBuilder<TMemo>;
    static const TClassInfo info = TClassInfo::Component<TMemo>(
        QStringLiteral("TMemo"), TCustomEdit::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify),
            P::Object("Lines", &TMemo::Lines, &TMemo::SetLines),
            P::Integer("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0),
            P::Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false),
            P::Enum("ScrollBars", TypeInfoTScrollStyle(), &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone),
            P::Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true),
        });
    return info;
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner, new QPlainTextEdit, 0), lines_(std::make_unique<TStringList>())
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    lines_->OnChange = [this](TObject*) { LinesChanged(); };
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, w] {
        if (syncing_)
            return;
        if (maxLength_ > 0 && w->toPlainText().size() > maxLength_) {
            syncing_ = true;
            w->setPlainText(w->toPlainText().left(maxLength_));
            w->moveCursor(QTextCursor::End);
            syncing_ = false;
        }
        syncing_ = true;
        lines_->SetText(w->toPlainText());
        syncing_ = false;
        Changed();
    });
    SetScrollBars(ssNone);
    SetWordWrap(true);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo()
{
    lines_->OnChange = nullptr;
}

QString TMemo::Caption() const
{
    const auto* w = static_cast<const QPlainTextEdit*>(Widget());
    return w != nullptr ? w->toPlainText() : QString();
}

void TMemo::SetCaption(const QString& value)
{
    lines_->SetText(value);
}

TStrings* TMemo::Lines() const
{
    return lines_.get();
}

void TMemo::SetLines(TStrings* value)
{
    if (value != nullptr)
        lines_->Assign(value);
}

void TMemo::LinesChanged()
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (syncing_ || w == nullptr)
        return;
    QString text = lines_->Text();
    // The lines' text ends each line with a line break; the memo shows no
    // empty line after the last one.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    syncing_ = true;
    w->setPlainText(text);
    syncing_ = false;
    Changed();
}

void TMemo::SetMaxLength(int value)
{
    maxLength_ = std::max(0, value);
}

bool TMemo::ReadOnly() const
{
    const auto* w = static_cast<const QPlainTextEdit*>(Widget());
    return w != nullptr && w->isReadOnly();
}

void TMemo::SetReadOnly(bool value)
{
    if (auto* w = static_cast<QPlainTextEdit*>(Widget()))
        w->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (w == nullptr)
        return;
    const bool h = value == ssHorizontal || value == ssBoth;
    const bool v = value == ssVertical || value == ssBoth;
    w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool value)
{
    wordWrap_ = value;
    if (auto* w = static_cast<QPlainTextEdit*>(Widget()))
        w->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetAlignment(TAlignment value)
{
    alignment_ = value;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (w == nullptr)
        return;
    QTextOption option = w->document()->defaultTextOption();
    option.setAlignment(HorizontalAlignment(value));
    w->document()->setDefaultTextOption(option);
}

// ---------------------------------------------------------------------------
// Buttons

const TClassInfo& TButtonControl::StaticClassInfo()
{
    using P = TPropBuilder<TButtonControl>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TButtonControl"), TWinControl::StaticClassInfo(),
        {
            P::String("Caption", &TButtonControl::Caption, &TButtonControl::SetCaption, TypeInfoTCaption()),
            P::Bool("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(false),
        });
    return info;
}

TButtonControl::TButtonControl(TComponent* owner, QWidget* widget, quint32 style)
    : TWinControl(owner, widget, style | csSetCaption | csClickBySignal)
{
    SetTabStop(true);
    ApplyCaption();
}

void TButtonControl::SetWordWrap(bool value)
{
    wordWrap_ = value;
    ApplyCaption();
}

void TButtonControl::ApplyCaption()
{
    // Qt's buttons do not wrap their text; a wrapping caption breaks at the
    // blanks that do not fit instead.
    auto* w = static_cast<QAbstractButton*>(Widget());
    if (w == nullptr)
        return;
    QString text = Caption();
    if (wordWrap_ && w->fontMetrics().horizontalAdvance(text) > std::max(1, Width() - 8))
        text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    w->setText(text);
}

const TClassInfo& TButton::StaticClassInfo()
{
    using P = TPropBuilder<TButton>;
    static const TClassInfo info =
        TClassInfo::Component<TButton>(QStringLiteral("TButton"), TButtonControl::StaticClassInfo(),
                                       {
                                           P::Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false),
                                           P::Bool("Default", &TButton::Default, &TButton::SetDefault).Default(false),
                                           P::Ordinal("ModalResult", TypeInfoTModalResult(), &TButton::ModalResult,
                                                      &TButton::SetModalResult)
                                               .Default(mrNone),
                                       });
    return info;
}

TButton::TButton(TComponent* owner) : TButton(owner, new QPushButton) {}

TButton::TButton(TComponent* owner, QWidget* widget) : TButtonControl(owner, widget, 0)
{
    auto* w = static_cast<QPushButton*>(Widget());
    QObject::connect(w, &QPushButton::clicked, w, [this] { Click(); });
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    if (auto* w = static_cast<QPushButton*>(Widget()))
        w->setDefault(value);
}

void TButton::Click()
{
    if (modalResult_ != mrNone)
        if (TCustomForm* form = ParentForm())
            form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

const TClassInfo& TCheckBox::StaticClassInfo()
{
    using P = TPropBuilder<TCheckBox>;
    static const TClassInfo info = TClassInfo::Component<TCheckBox>(
        QStringLiteral("TCheckBox"), TButtonControl::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TCheckBox::Alignment, &TCheckBox::SetAlignment)
                .Default(taRightJustify),
            P::Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false),
            P::Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false),
            P::Enum("State", TypeInfoTCheckBoxState(), &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked),
        });
    return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner, new QCheckBox, 0)
{
    auto* w = static_cast<QCheckBox*>(Widget());
    // The platform's check box reports every change of its state as a click,
    // also one made by code.
    QObject::connect(w, &QCheckBox::stateChanged, w, [this] { Click(); });
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetAlignment(TAlignment value)
{
    alignment_ = value;
    if (QWidget* w = Widget())
        w->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TCheckBox::AllowGrayed() const
{
    const auto* w = static_cast<const QCheckBox*>(Widget());
    return w != nullptr && w->isTristate();
}

void TCheckBox::SetAllowGrayed(bool value)
{
    if (auto* w = static_cast<QCheckBox*>(Widget()))
        w->setTristate(value);
}

bool TCheckBox::Checked() const
{
    return State() == cbChecked;
}

void TCheckBox::SetChecked(bool value)
{
    SetState(value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckBox::State() const
{
    const auto* w = static_cast<const QCheckBox*>(Widget());
    if (w == nullptr)
        return cbUnchecked;
    switch (w->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState value)
{
    auto* w = static_cast<QCheckBox*>(Widget());
    if (w == nullptr)
        return;
    if (value == cbGrayed)
        w->setTristate(true);
    w->setCheckState(value == cbChecked ? Qt::Checked : value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

const TClassInfo& TRadioButton::StaticClassInfo()
{
    using P = TPropBuilder<TRadioButton>;
    static const TClassInfo info = TClassInfo::Component<TRadioButton>(
        QStringLiteral("TRadioButton"), TButtonControl::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TRadioButton::Alignment, &TRadioButton::SetAlignment)
                .Default(taRightJustify),
            P::Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false),
        });
    return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, new QRadioButton, 0)
{
    auto* w = static_cast<QRadioButton*>(Widget());
    QObject::connect(w, &QRadioButton::toggled, w, [this](bool on) {
        if (on)
            Click();
    });
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetAlignment(TAlignment value)
{
    alignment_ = value;
    if (QWidget* w = Widget())
        w->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TRadioButton::Checked() const
{
    const auto* w = static_cast<const QRadioButton*>(Widget());
    return w != nullptr && w->isChecked();
}

void TRadioButton::SetChecked(bool value)
{
    if (auto* w = static_cast<QRadioButton*>(Widget()))
        w->setChecked(value);
}

// ---------------------------------------------------------------------------
// List boxes

const TClassInfo& TCustomListBox::StaticClassInfo()
{
    using P = TPropBuilder<TCustomListBox>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCustomListBox"), TWinControl::StaticClassInfo(),
        {
            P::Object("Items", &TCustomListBox::Items, &TCustomListBox::SetItems),
            P::Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false),
            P::Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false),
        });
    return info;
}

TCustomListBox::TCustomListBox(TComponent* owner, QWidget* widget)
    : TWinControl(owner, widget, 0), items_(std::make_unique<TStringList>())
{
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox()
{
    items_->OnChange = nullptr;
}

int TCustomListBox::ColorRole() const
{
    return QPalette::Base;
}

TStrings* TCustomListBox::Items() const
{
    return items_.get();
}

void TCustomListBox::SetItems(TStrings* value)
{
    if (value != nullptr)
        items_->Assign(value);
}

void TCustomListBox::ItemsChanged()
{
    if (auto* w = static_cast<QListWidget*>(Widget()))
        RefillItems(*w, *items_);
}

int TCustomListBox::ItemIndex() const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    return w != nullptr ? w->currentRow() : -1;
}

void TCustomListBox::SetItemIndex(int value)
{
    if (auto* w = static_cast<QListWidget*>(Widget()))
        w->setCurrentRow(value >= 0 && value < w->count() ? value : -1);
}

void TCustomListBox::SetSorted(bool value)
{
    sorted_ = value;
    items_->SetSorted(value);
}

bool TCustomListBox::MultiSelect() const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    return w != nullptr && w->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (auto* w = static_cast<QListWidget*>(Widget()))
        w->setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    if (w == nullptr || index < 0 || index >= w->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return w->item(index)->isSelected();
}

void TCustomListBox::SetSelected(int index, bool value)
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr || index < 0 || index >= w->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    w->item(index)->setSelected(value);
}

int TCustomListBox::SelCount() const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    return w != nullptr ? int(w->selectedItems().size()) : 0;
}

const TClassInfo& TListBox::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TListBox>(QStringLiteral("TListBox"), TCustomListBox::StaticClassInfo(), {});
    return info;
}

TListBox::TListBox(TComponent* owner) : TCustomListBox(owner, new QListWidget) {}

const TClassInfo& TCheckListBox::StaticClassInfo()
{
    using P = TPropBuilder<TCheckListBox>;
    static const TClassInfo info = TClassInfo::Component<TCheckListBox>(
        QStringLiteral("TCheckListBox"), TCustomListBox::StaticClassInfo(),
        {
            P::Bool("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false),
        });
    return info;
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner, new QListWidget)
{
    auto* w = static_cast<QListWidget*>(Widget());
    QObject::connect(w, &QListWidget::itemChanged, w, [this](QListWidgetItem*) {
        if (OnClickCheck)
            OnClickCheck(this);
    });
}

void TCheckListBox::ItemsChanged()
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr)
        return;
    // Items keep their check marks by position across a change of the list.
    std::vector<Qt::CheckState> states;
    for (int i = 0; i < w->count(); ++i)
        states.push_back(w->item(i)->checkState());
    TCustomListBox::ItemsChanged();
    QSignalBlocker block(w);
    for (int i = 0; i < w->count(); ++i) {
        QListWidgetItem* item = w->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable
                       | (allowGrayed_ ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
        item->setCheckState(size_t(i) < states.size() ? states[size_t(i)] : Qt::Unchecked);
    }
}

void TCheckListBox::SetAllowGrayed(bool value)
{
    allowGrayed_ = value;
    if (auto* w = static_cast<QListWidget*>(Widget()))
        for (int i = 0; i < w->count(); ++i) {
            QListWidgetItem* item = w->item(i);
            item->setFlags(value ? item->flags() | Qt::ItemIsUserTristate : item->flags() & ~Qt::ItemIsUserTristate);
        }
}

bool TCheckListBox::Checked(int index) const
{
    return State(index) == cbChecked;
}

void TCheckListBox::SetChecked(int index, bool value)
{
    SetState(index, value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    if (w == nullptr || index < 0 || index >= w->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    switch (w->item(index)->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckListBox::SetState(int index, TCheckBoxState value)
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr || index < 0 || index >= w->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    w->item(index)->setCheckState(value == cbChecked      ? Qt::Checked
                                      : value == cbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
}

// ---------------------------------------------------------------------------
// Combo boxes

// The combo box's widget reports the opening and closing of its list.
class TComboWidget : public QComboBox {
public:
    std::function<void(bool)> dropped;

    void showPopup() override
    {
        if (dropped)
            dropped(true);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (dropped)
            dropped(false);
    }
};

const TClassInfo& TCustomComboBox::StaticClassInfo()
{
    using P = TPropBuilder<TCustomComboBox>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCustomComboBox"), TWinControl::StaticClassInfo(),
        {
            P::Integer("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1),
            P::Object("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems),
            P::Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false),
            P::Enum("Style", TypeInfoTComboBoxStyle(), &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
                .Default(csDropDown),
            P::String("Text", &TCustomComboBox::Caption, &TCustomComboBox::SetCaption, TypeInfoTCaption()),
        });
    return info;
}

TCustomComboBox::TCustomComboBox(TComponent* owner, QWidget* widget)
    : TWinControl(owner, widget, 0), items_(std::make_unique<TStringList>())
{
    auto* w = static_cast<TComboWidget*>(Widget());
    w->dropped = [this](bool open) {
        const TNotifyEvent& slot = open ? OnDropDown : OnCloseUp;
        if (slot)
            slot(this);
    };
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    QObject::connect(w, &QComboBox::currentIndexChanged, w, [this] {
        if (OnChange)
            OnChange(this);
    });
    QObject::connect(w, &QComboBox::editTextChanged, w, [this, w] {
        if (OnChange && w->currentText() != w->itemText(w->currentIndex()))
            OnChange(this);
    });
    SetStyle(csDropDown);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox()
{
    items_->OnChange = nullptr;
    if (auto* w = static_cast<TComboWidget*>(Widget()))
        w->dropped = nullptr;
}

int TCustomComboBox::ColorRole() const
{
    return QPalette::Base;
}

QString TCustomComboBox::Caption() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    return w != nullptr ? w->currentText() : QString();
}

void TCustomComboBox::SetCaption(const QString& value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (w == nullptr)
        return;
    if (w->isEditable())
        w->setEditText(value);
    else
        w->setCurrentIndex(w->findText(value, Qt::MatchFixedString));
}

TStrings* TCustomComboBox::Items() const
{
    return items_.get();
}

void TCustomComboBox::SetItems(TStrings* value)
{
    if (value != nullptr)
        items_->Assign(value);
}

void TCustomComboBox::ItemsChanged()
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (w == nullptr)
        return;
    const QString text = w->currentText();
    const int index = w->currentIndex();
    QSignalBlocker block(w);
    w->clear();
    for (int i = 0; i < items_->Count(); ++i)
        w->addItem(items_->Strings(i));
    w->setCurrentIndex(index < w->count() ? index : -1);
    if (w->isEditable())
        w->setEditText(index >= 0 && index < w->count() ? w->itemText(index) : text);
}

int TCustomComboBox::ItemIndex() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    if (w == nullptr)
        return -1;
    // Text typed over the selected item leaves no item selected.
    if (w->isEditable() && w->currentIndex() >= 0 && w->currentText() != w->itemText(w->currentIndex()))
        return -1;
    return w->currentIndex();
}

void TCustomComboBox::SetItemIndex(int value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (w == nullptr)
        return;
    QSignalBlocker block(w);
    w->setCurrentIndex(value >= 0 && value < w->count() ? value : -1);
    if (w->isEditable())
        w->setEditText(value >= 0 && value < w->count() ? w->itemText(value) : QString());
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    style_ = value;
    if (auto* w = static_cast<QComboBox*>(Widget())) {
        const bool editable = value == csDropDown || value == csSimple;
        if (w->isEditable() != editable)
            w->setEditable(editable);
    }
}

void TCustomComboBox::SetSorted(bool value)
{
    sorted_ = value;
    items_->SetSorted(value);
}

bool TCustomComboBox::DroppedDown() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    return w != nullptr && w->view() != nullptr && w->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (auto* w = static_cast<QComboBox*>(Widget()))
        value ? w->showPopup() : w->hidePopup();
}

const TClassInfo& TComboBox::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TComboBox>(QStringLiteral("TComboBox"), TCustomComboBox::StaticClassInfo(), {});
    return info;
}

TComboBox::TComboBox(TComponent* owner) : TCustomComboBox(owner, new TComboWidget) {}

// ---------------------------------------------------------------------------
// Panel and group box

class TPanelWidget : public QWidget {
public:
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (panel == nullptr)
            return;
        QPainter p(this);
        QRect r = rect();
        if (panel->borderStyle_ == bsSingle) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        DrawEdge(p, r, panel->bevelOuter_, panel->bevelWidth_, palette());
        if (panel->bevelOuter_ != bvNone)
            r.adjust(panel->bevelWidth_, panel->bevelWidth_, -panel->bevelWidth_, -panel->bevelWidth_);
        r.adjust(panel->borderWidth_, panel->borderWidth_, -panel->borderWidth_, -panel->borderWidth_);
        DrawEdge(p, r, panel->bevelInner_, panel->bevelWidth_, palette());
        if (panel->bevelInner_ != bvNone)
            r.adjust(panel->bevelWidth_, panel->bevelWidth_, -panel->bevelWidth_, -panel->bevelWidth_);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, int(HorizontalAlignment(panel->alignment_) | Qt::AlignVCenter), panel->Caption());
    }
};

const TClassInfo& TPanel::StaticClassInfo()
{
    using P = TPropBuilder<TPanel>;
    static const TClassInfo info = TClassInfo::Component<TPanel>(
        QStringLiteral("TPanel"), TCustomControl::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter),
            P::Enum("BevelInner", TypeInfoTBevelCut(), &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone),
            P::Enum("BevelOuter", TypeInfoTBevelCut(), &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised),
            P::Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1),
            P::Enum("BorderStyle", TypeInfoTBorderStyle(), &TPanel::BorderStyle, &TPanel::SetBorderStyle)
                .Default(bsNone),
            P::Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0),
            P::String("Caption", &TPanel::Caption, &TPanel::SetCaption, TypeInfoTCaption()),
        });
    return info;
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner, new TPanelWidget, csSetCaption)
{
    static_cast<TPanelWidget*>(Widget())->panel = this;
    SetBounds(0, 0, 185, 41);
}

void TPanel::ApplyCaption()
{
    Invalidate();
}

void TPanel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value)
{
    bevelInner_ = value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    bevelOuter_ = value;
    Invalidate();
}

void TPanel::SetBevelWidth(int value)
{
    bevelWidth_ = std::max(1, value);
    Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value == bsSingle ? bsSingle : bsNone;
    Invalidate();
}

void TPanel::SetBorderWidth(int value)
{
    borderWidth_ = std::max(0, value);
    Invalidate();
}

const TClassInfo& TGroupBox::StaticClassInfo()
{
    using P = TPropBuilder<TGroupBox>;
    static const TClassInfo info =
        TClassInfo::Component<TGroupBox>(QStringLiteral("TGroupBox"), TCustomControl::StaticClassInfo(),
                                         {
                                             P::String("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption,
                                                       TypeInfoTCaption()),
                                         });
    return info;
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner, new QGroupBox, csSetCaption)
{
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::ApplyCaption()
{
    if (auto* w = static_cast<QGroupBox*>(Widget()))
        w->setTitle(Caption());
}

// ---------------------------------------------------------------------------
// TProgressBar

const TClassInfo& TProgressBar::StaticClassInfo()
{
    using P = TPropBuilder<TProgressBar>;
    static const TClassInfo info =
        TClassInfo::Component<TProgressBar>(QStringLiteral("TProgressBar"), TWinControl::StaticClassInfo(),
                                            {
                                                P::Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0),
                                                P::Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100),
                                                P::Integer("Position", &TProgressBar::Position,
                                                           &TProgressBar::SetPosition)
                                                    .Default(0),
                                            });
    return info;
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new QProgressBar, 0)
{
    SetBounds(0, 0, 150, 16);
    if (auto* w = static_cast<QProgressBar*>(Widget()))
        w->setTextVisible(false);
    Apply();
}

void TProgressBar::SetMin(int value)
{
    min_ = value;
    max_ = std::max(max_, min_);
    SetPosition(position_);
}

void TProgressBar::SetMax(int value)
{
    max_ = value;
    min_ = std::min(min_, max_);
    SetPosition(position_);
}

void TProgressBar::SetPosition(int value)
{
    position_ = std::clamp(value, min_, max_);
    Apply();
}

void TProgressBar::Apply()
{
    if (auto* w = static_cast<QProgressBar*>(Widget())) {
        w->setRange(min_, max_);
        w->setValue(position_);
    }
}

// ---------------------------------------------------------------------------
// TDateTimePicker

const TClassInfo& TDateTimePicker::StaticClassInfo()
{
    using P = TPropBuilder<TDateTimePicker>;
    static const TClassInfo info = TClassInfo::Component<TDateTimePicker>(
        QStringLiteral("TDateTimePicker"), TWinControl::StaticClassInfo(),
        {
            P::Float("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate, TypeInfoTDateTime()),
            P::Enum("DateFormat", TypeInfoTDTDateFormat(), &TDateTimePicker::DateFormat,
                    &TDateTimePicker::SetDateFormat)
                .Default(dfShort),
            P::Enum("Kind", TypeInfoTDateTimeKind(), &TDateTimePicker::Kind, &TDateTimePicker::SetKind)
                .Default(dtkDate),
            P::Float("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime, TypeInfoTDateTime()),
            P::Bool("WeekNumbers", &TDateTimePicker::WeekNumbers, &TDateTimePicker::SetWeekNumbers).Default(false),
        });
    return info;
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner, new QDateTimeEdit, 0)
{
    auto* w = static_cast<QDateTimeEdit*>(Widget());
    w->setCalendarPopup(true);
    w->setDateTime(QDateTime::currentDateTime());
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [this] {
        if (OnChange)
            OnChange(this);
    });
    SetColor(clWindow);
    SetTabStop(true);
    ApplyFormat();
    SetBounds(0, 0, 145, 21);
}

int TDateTimePicker::ColorRole() const
{
    return QPalette::Base;
}

double TDateTimePicker::Date() const
{
    const auto* w = static_cast<const QDateTimeEdit*>(Widget());
    return w != nullptr ? double(DateBase().date().daysTo(w->date())) : 0.0;
}

void TDateTimePicker::SetDate(double value)
{
    if (auto* w = static_cast<QDateTimeEdit*>(Widget()))
        w->setDate(FromDateTimeNumber(value).date());
}

double TDateTimePicker::Time() const
{
    const auto* w = static_cast<const QDateTimeEdit*>(Widget());
    return w != nullptr ? ToDateTimeNumber(QDateTime(DateBase().date(), w->time())) : 0.0;
}

void TDateTimePicker::SetTime(double value)
{
    if (auto* w = static_cast<QDateTimeEdit*>(Widget()))
        w->setTime(FromDateTimeNumber(value).time());
}

void TDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    dateFormat_ = value;
    ApplyFormat();
}

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    kind_ = value;
    ApplyFormat();
}

void TDateTimePicker::SetWeekNumbers(bool value)
{
    weekNumbers_ = value;
    auto* w = static_cast<QDateTimeEdit*>(Widget());
    // The drop-down calendar exists only for dates; a time picker has none.
    if (w == nullptr || !w->calendarPopup() || w->calendarWidget() == nullptr)
        return;
    w->calendarWidget()->setVerticalHeaderFormat(value ? QCalendarWidget::ISOWeekNumbers
                                                       : QCalendarWidget::NoVerticalHeader);
}

void TDateTimePicker::ApplyFormat()
{
    auto* w = static_cast<QDateTimeEdit*>(Widget());
    if (w == nullptr)
        return;
    // The platform's short and long date formats and its time format.
    if (kind_ == dtkTime) {
        w->setDisplayFormat(QStringLiteral("H:mm:ss"));
        w->setCalendarPopup(false);
    } else {
        w->setDisplayFormat(dateFormat_ == dfLong ? QStringLiteral("yyyy'年'M'月'd'日'") : QStringLiteral("yyyy/M/d"));
        w->setCalendarPopup(true);
    }
    SetWeekNumbers(weekNumbers_);
}

// ---------------------------------------------------------------------------
// TImage and TBevel: small widgets of our own.

class TImageWidget : public QWidget {
public:
    TImage* image = nullptr;
    // The picture's graphic as drawn, the left-out colour already transparent.
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image == nullptr || picture.isNull())
            return;
        QPainter p(this);
        QRect target(QPoint(0, 0), picture.size());
        if (image->stretch_)
            target = rect();
        else if (image->center_)
            target.moveCenter(rect().center());
        p.drawImage(target, picture);
    }
};

const TClassInfo& TImage::StaticClassInfo()
{
    using P = TPropBuilder<TImage>;
    static const TClassInfo info = TClassInfo::Component<TImage>(
        QStringLiteral("TImage"), TGraphicControl::StaticClassInfo(),
        {
            P::Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false),
            P::Bool("Center", &TImage::Center, &TImage::SetCenter).Default(false),
            P::Object("Picture", &TImage::Picture, &TImage::SetPicture),
            P::Bool("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false),
            P::Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false),
        });
    return info;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner, new TImageWidget, 0), picture_(std::make_unique<TPicture>())
{
    static_cast<TImageWidget*>(Widget())->image = this;
    picture_->OnChange = [this] { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage()
{
    picture_->OnChange = nullptr;
}

void TImage::SetPicture(TPicture* value)
{
    if (value != nullptr)
        picture_->Assign(value);
    else
        picture_->SetGraphic(static_cast<const TGraphic*>(nullptr));
    PictureChanged();
}

void TImage::PictureChanged()
{
    auto* w = static_cast<TImageWidget*>(Widget());
    if (w == nullptr)
        return;
    const TGraphic* graphic = picture_->Graphic();
    w->picture =
        graphic != nullptr && !graphic->Empty() ? graphic->ToImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    if (transparent_ && !w->picture.isNull()) {
        const QRgb transparent = w->picture.pixel(0, w->picture.height() - 1) | 0xFF000000u;
        for (int y = 0; y < w->picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(w->picture.scanLine(y));
            for (int x = 0; x < w->picture.width(); ++x)
                if ((line[x] | 0xFF000000u) == transparent)
                    line[x] = 0;
        }
    }
    AdjustSize();
    Invalidate();
}

void TImage::AdjustSize()
{
    auto* w = static_cast<TImageWidget*>(Widget());
    if (autoSize_ && w != nullptr && !w->picture.isNull())
        SetBounds(Left(), Top(), w->picture.width(), w->picture.height());
}

void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustSize();
}

void TImage::SetCenter(bool value)
{
    center_ = value;
    Invalidate();
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    PictureChanged();
}

class TBevelWidget : public QWidget {
public:
    TBevel* bevel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (bevel == nullptr || bevel->shape_ == bsSpacer)
            return;
        QPainter p(this);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const QColor first = bevel->bevelStyle_ == bsLowered ? shadow : light;
        const QColor second = bevel->bevelStyle_ == bsLowered ? light : shadow;
        const QRect r = rect();
        auto hline = [&](int y) {
            p.setPen(first);
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(second);
            p.drawLine(r.left(), y + 1, r.right(), y + 1);
        };
        auto vline = [&](int x) {
            p.setPen(first);
            p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(second);
            p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        };
        switch (bevel->shape_) {
        case bsBox: DrawEdge(p, r, bevel->bevelStyle_ == bsLowered ? bvLowered : bvRaised, 1, palette()); break;
        case bsFrame:
            DrawEdge(p, r, bevel->bevelStyle_ == bsLowered ? bvLowered : bvRaised, 1, palette());
            DrawEdge(p, r.adjusted(1, 1, -1, -1), bevel->bevelStyle_ == bsLowered ? bvRaised : bvLowered, 1, palette());
            break;
        case bsTopLine: hline(r.top()); break;
        case bsBottomLine: hline(r.bottom() - 1); break;
        case bsLeftLine: vline(r.left()); break;
        case bsRightLine: vline(r.right() - 1); break;
        case bsSpacer: break;
        }
    }
};

const TClassInfo& TBevel::StaticClassInfo()
{
    using P = TPropBuilder<TBevel>;
    static const TClassInfo info = TClassInfo::Component<TBevel>(
        QStringLiteral("TBevel"), TGraphicControl::StaticClassInfo(),
        {
            P::Enum("Shape", TypeInfoTBevelShape(), &TBevel::Shape, &TBevel::SetShape).Default(bsBox),
            P::Enum("Style", TypeInfoTBevelStyle(), &TBevel::Style, &TBevel::SetStyle).Default(bsLowered),
        });
    return info;
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner, new TBevelWidget, 0)
{
    static_cast<TBevelWidget*>(Widget())->bevel = this;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    shape_ = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    bevelStyle_ = value;
    Invalidate();
}

// ---------------------------------------------------------------------------
// TBitBtn and TSpeedButton

const TClassInfo& TBitBtn::StaticClassInfo()
{
    using P = TPropBuilder<TBitBtn>;
    static const TClassInfo info = TClassInfo::Component<TBitBtn>(
        QStringLiteral("TBitBtn"), TButton::StaticClassInfo(),
        {
            P::Object("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph),
            P::Enum("Kind", TypeInfoTBitBtnKind(), &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom),
            P::Enum("Layout", TypeInfoTButtonLayout(), &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft),
            P::Integer("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1),
            P::Integer("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1),
            P::Integer("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4),
        });
    return info;
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyphBitmap_(std::make_unique<TBitmap>())
{
    glyphBitmap_->OnChange = [this] { GlyphChanged(); };
}

TBitBtn::~TBitBtn()
{
    glyphBitmap_->OnChange = nullptr;
}

void TBitBtn::SetGlyph(TBitmap* value)
{
    AssignGlyph(*glyphBitmap_, value);
    GlyphChanged();
}

void TBitBtn::SetNumGlyphs(int value)
{
    glyph_.numGlyphs = std::clamp(value, 1, 4);
    GlyphChanged();
}

void TBitBtn::GlyphChanged()
{
    ShowGlyph(Widget(), *glyphBitmap_, glyph_.numGlyphs);
}

void TBitBtn::SetKind(TBitBtnKind value)
{
    struct KindInfo {
        const char* caption;
        int modalResult;
    };
    static const KindInfo kinds[] = {
        {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
        {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
        {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
    };
    kind_ = value;
    if (value == bkCustom)
        return;
    SetCaption(QString::fromUtf8(kinds[value].caption));
    SetModalResult(kinds[value].modalResult);
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
}

void TBitBtn::SetLayout(TButtonLayout value)
{
    glyph_.layout = value;
    if (QWidget* w = Widget())
        w->setLayoutDirection(value == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::SetSpacing(int value)
{
    glyph_.spacing = value;
}

const TClassInfo& TSpeedButton::StaticClassInfo()
{
    using P = TPropBuilder<TSpeedButton>;
    static const TClassInfo info = TClassInfo::Component<TSpeedButton>(
        QStringLiteral("TSpeedButton"), TGraphicControl::StaticClassInfo(),
        {
            P::Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false),
            P::String("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption, TypeInfoTCaption()),
            P::Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false),
            P::Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false),
            P::Object("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph),
            P::Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0),
            P::Enum("Layout", TypeInfoTButtonLayout(), &TSpeedButton::Layout, &TSpeedButton::SetLayout)
                .Default(blGlyphLeft),
            P::Integer("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1),
            P::Integer("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1),
            P::Integer("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4),
        });
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner, new QToolButton, csClickBySignal), glyphBitmap_(std::make_unique<TBitmap>())
{
    glyphBitmap_->OnChange = [this] { GlyphChanged(); };
    auto* w = static_cast<QToolButton*>(Widget());
    w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(w, &QToolButton::clicked, w, [this] { Pressed(); });
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton()
{
    glyphBitmap_->OnChange = nullptr;
}

void TSpeedButton::SetGlyph(TBitmap* value)
{
    AssignGlyph(*glyphBitmap_, value);
    GlyphChanged();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    glyph_.numGlyphs = std::clamp(value, 1, 4);
    GlyphChanged();
}

void TSpeedButton::GlyphChanged()
{
    ShowGlyph(Widget(), *glyphBitmap_, glyph_.numGlyphs);
}

void TSpeedButton::ApplyCaption()
{
    if (auto* w = static_cast<QToolButton*>(Widget()))
        w->setText(Caption());
}

void TSpeedButton::Pressed()
{
    // A grouped button stays down when clicked; clicking it again lifts it
    // only when the group allows all buttons up.
    if (groupIndex_ > 0) {
        auto* w = static_cast<QToolButton*>(Widget());
        const bool wasDown = !w->isChecked();
        SetDown(wasDown && allowAllUp_ ? false : true);
    }
    Click();
}

bool TSpeedButton::Down() const
{
    const auto* w = static_cast<const QToolButton*>(Widget());
    return w != nullptr && w->isChecked();
}

void TSpeedButton::SetDown(bool value)
{
    auto* w = static_cast<QToolButton*>(Widget());
    if (w == nullptr)
        return;
    w->setCheckable(true);
    w->setChecked(value);
    if (!value || groupIndex_ == 0 || Parent() == nullptr)
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            other && other != this && other->groupIndex_ == groupIndex_)
            other->SetDown(false);
}

bool TSpeedButton::Flat() const
{
    const auto* w = static_cast<const QToolButton*>(Widget());
    return w != nullptr && w->autoRaise();
}

void TSpeedButton::SetFlat(bool value)
{
    if (auto* w = static_cast<QToolButton*>(Widget()))
        w->setAutoRaise(value);
}

void TSpeedButton::SetGroupIndex(int value)
{
    groupIndex_ = std::max(0, value);
    if (auto* w = static_cast<QToolButton*>(Widget()))
        w->setCheckable(groupIndex_ > 0);
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    glyph_.layout = value;
    if (auto* w = static_cast<QToolButton*>(Widget()))
        w->setToolButtonStyle(value == blGlyphTop || value == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                            : Qt::ToolButtonTextBesideIcon);
}

// ---------------------------------------------------------------------------
// TScrollBox

const TClassInfo& TScrollBox::StaticClassInfo()
{
    using P = TPropBuilder<TScrollBox>;
    static const TClassInfo info =
        TClassInfo::Component<TScrollBox>(QStringLiteral("TScrollBox"), TScrollingWinControl::StaticClassInfo(),
                                          {
                                              P::Enum("BorderStyle", TypeInfoTBorderStyle(), &TScrollBox::BorderStyle,
                                                      &TScrollBox::SetBorderStyle)
                                                  .Default(bsSingle),
                                          });
    return info;
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner, new QScrollArea, 0)
{
    auto* w = static_cast<QScrollArea*>(Widget());
    w->setWidget(new QWidget);
    w->setWidgetResizable(true);
    SetBounds(0, 0, 185, 41);
    SetBorderStyle(bsSingle);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value == bsNone ? bsNone : bsSingle;
    if (auto* w = static_cast<QScrollArea*>(Widget()))
        w->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TScrollBox::SetAutoScroll(bool value)
{
    TScrollingWinControl::SetAutoScroll(value);
    if (auto* w = static_cast<QScrollArea*>(Widget())) {
        const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        w->setHorizontalScrollBarPolicy(policy);
        w->setVerticalScrollBarPolicy(policy);
    }
}

QWidget* TScrollBox::ClientWidget() const
{
    const auto* w = static_cast<const QScrollArea*>(Widget());
    return w != nullptr ? w->widget() : nullptr;
}

} // namespace platform
