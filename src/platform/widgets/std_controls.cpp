/*
 * Implements the standard controls, from labels and edits to scroll boxes, as shells over Qt
 * widgets. A control hands a new widget to its base class and reaches it through Widget(), and a
 * static class info table lists the properties and events it publishes. Setters write down to the
 * widget; news comes back as Qt signals, whose lambdas run the control's handlers inside
 * RunGuarded. Where a control keeps data of its own, such as string lists, glyphs or pictures, an
 * OnChange hook carries changes to the widget, and the destructor clears that hook first.
 */
#include "platform/widgets/std_controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/edit_mask.h"
#include "platform/widgets/forms.h"
#include "platform/graphics/graphic.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/text_boxes.h"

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
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextOption>
#include <QToolButton>
#include <cmath>

namespace platform {

namespace {

// A caption as a label shows it: an ampersand marks the accelerator and is
// not shown; "&&" shows one.
QString WithoutAccelerator(QString text)
{
    // The doubled ampersands are parked as U+FFFF, which is no character of real text, so that
    // removing the single ones does not take them too. "Save && &Exit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xFFFF), QLatin1Char('&'));
    return text;
}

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

// Whole days and time of day are read separately: 2.5 is 1900-01-01 12:00. For -1.25 the whole
// part is -1, which is 1899-12-29, and the remainder counts forward from midnight as a quarter of
// a day, so the time is 06:00.
QDateTime FromDateTimeNumber(double value)
{
    // Before the base the fraction is still the time of day.
    const double days = std::trunc(value);
    const qint64 ms = qint64(std::llround(std::fabs(value - days) * 86400000.0));
    return QDateTime(DateBase().date().addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

// The inverse of FromDateTimeNumber. For 1899-12-29 06:00 the day count is -1 and the fraction
// 0.25, so the result must be -1.25; adding them would give -0.75, which reads back as 18:00 on
// the next day.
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
    // bvSpace draws nothing, like bvNone, but the panel still leaves room for it when it insets
    // its contents.
    if (cut == bvNone || cut == bvSpace)
        return;
    const QColor topLeft = cut == bvRaised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor bottomRight = cut == bvRaised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    // Each step draws one frame and shrinks the rectangle by a pixel on every side. The bottom and
    // right lines come second, so the two corners they share with the first pair take their
    // colour.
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
    // Clearing and refilling would otherwise report changes of the current row that nobody made.
    // The selection is kept by row number, not by text: row 5 of a list that now has 3 items
    // becomes -1.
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
    // The size is left invalid here, which tells ShowGlyph to leave the button's icon size alone.
    if (glyph == nullptr || glyph->Empty()) {
        *size = QSize();
        return {};
    }
    const QImage image = glyph->ToImage().convertToFormat(QImage::Format_ARGB32);
    // The images stand side by side: a strip 32 pixels wide with 2 glyphs gives parts of 16. Both
    // maxima guard the division and keep a part at least one pixel wide.
    const int width = std::max(1, image.width() / std::max(1, numGlyphs));
    // The corner of the whole strip decides the colour for every part, not each part's own corner.
    // Alpha is set to opaque here and in the comparison, so it plays no role in the match.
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
    // A strip with a second image supplies its own disabled look. With one image the greyed copy
    // is made from the part already cut, and GrayImage keeps alpha, so the left-out pixels stay
    // transparent.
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

// Sets the icon even when the glyph is empty, as that is how an old icon goes away. The widget has
// to be a QAbstractButton, because the cast is not checked.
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
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference. The other type and class info functions here work the same way.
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

const TTypeInfo& TypeInfoTListBoxStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(
        QStringLiteral("TListBoxStyle"), Identifiers({"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}));
    return t;
}

const TTypeInfo& TypeInfoTScrollBarKind()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TScrollBarKind"), Identifiers({"sbHorizontal", "sbVertical"}));
    return t;
}

const TTypeInfo& TypeInfoTStaticBorderStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TStaticBorderStyle"),
                                                      Identifiers({"sbsNone", "sbsSingle", "sbsSunken"}));
    return t;
}

// ---------------------------------------------------------------------------
// TLabel

const TClassInfo& TCustomLabel::StaticClassInfo()
{
    // No properties are listed at this level; TLabel's table names those it publishes and reaches
    // the accessors it inherits from this class.
    static const TClassInfo info =
        TClassInfo::Component<TCustomLabel>(QStringLiteral("TCustomLabel"), TGraphicControl::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TLabel::StaticClassInfo()
{
    using P = TPropBuilder<TLabel>;
    static const TClassInfo info = TClassInfo::Component<TLabel>(
        QStringLiteral("TLabel"), TCustomLabel::StaticClassInfo(),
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

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner, new QLabel, csSetCaption)
{
    SetBounds(0, 0, 65, 17);
    // QLabel centres its text vertically by default, so the alignment fields have to be written to
    // it once before a setter has run.
    ApplyAlignment();
}

// A QLabel without a buddy would draw the ampersand as it stands, so the marks are taken out of
// what is shown.
void TCustomLabel::ApplyCaption()
{
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setText(WithoutAccelerator(Caption()));
}

void TCustomLabel::AdjustSize()
{
    auto* w = static_cast<QLabel*>(Widget());
    if (!autoSize_ || w == nullptr)
        return;
    // A wrapping label keeps its width and takes the height that the wrapped text needs there; a
    // label on one line takes both measures from the text.
    const QSize hint = w->wordWrap() ? QSize(Width(), w->heightForWidth(Width())) : w->sizeHint();
    SetBounds(Left(), Top(), hint.width(), hint.height());
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    ApplyAlignment();
}

// Turning the option on fits the label at once. Turning it off leaves the size as it is, since
// AdjustSize then returns early.
void TCustomLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustSize();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    layout_ = value;
    ApplyAlignment();
}

bool TCustomLabel::WordWrap() const
{
    const auto* w = static_cast<const QLabel*>(Widget());
    return w != nullptr && w->wordWrap();
}

void TCustomLabel::SetWordWrap(bool value)
{
    // The wrap mode goes to the widget before the size is worked out, because AdjustSize reads it
    // back from there to choose between its two ways of measuring.
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setWordWrap(value);
    AdjustSize();
}

void TCustomLabel::SetTransparent(bool value)
{
    transparent_ = value;
    // An opaque label fills its area with the palette's background; a transparent one lets its
    // parent show through.
    if (QWidget* w = Widget())
        w->setAutoFillBackground(!value);
}

// Qt keeps both directions in one value, so the horizontal and the vertical setter both come here
// and the pair is written together. Setting one alone would reset the other.
void TCustomLabel::ApplyAlignment()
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

namespace {

// Gives null for a null widget and for one of another class. The methods of TCustomEdit use this
// pair of casts to tell a single-line edit from a memo and serve both from one body.
QLineEdit* LineEdit(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w);
}

QPlainTextEdit* TextEdit(QWidget* w)
{
    return qobject_cast<QPlainTextEdit*>(w);
}

} // namespace

const TClassInfo& TCustomEdit::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TCustomEdit>(
        QStringLiteral("TCustomEdit"), TWinControl::StaticClassInfo(),
        {
            EventProperty<TCustomEdit, &TCustomEdit::OnChange>("OnChange", TypeInfoTNotifyEvent()),
        });
    return info;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit, csSetCaption)
{
    auto* w = static_cast<QLineEdit*>(Widget());
    w->setFrame(true);
    // Qt reports text set by code as well as typing, so OnChange runs for SetCaption too. The
    // widget is the context of the connection, which therefore ends with it.
    QObject::connect(w, &QLineEdit::textChanged, w, [this] { RunGuarded([this] { Changed(); }); });
    SetBounds(0, 0, 121, 21);
}

// For classes that bring their own widget, such as the memo. No text signal is connected here, so
// such a class has to call Changed() itself.
TCustomEdit::TCustomEdit(TComponent* owner, QWidget* widget, quint32 style) : TWinControl(owner, widget, style)
{
    SetColor(clWindow);
    SetTabStop(true);
}

// Text fields paint their background with the palette's Base role; a colour given to the Window
// role would not show behind the text.
int TCustomEdit::ColorRole() const
{
    return QPalette::Base;
}

void TCustomEdit::Changed()
{
    if (OnChange)
        OnChange(this);
}

QString TCustomEdit::Caption() const
{
    const QLineEdit* w = LineEdit(Widget());
    return w != nullptr ? w->text() : QString();
}

void TCustomEdit::SetCaption(const QString& value)
{
    // Equal text is not set again, because setText moves the cursor to the end, drops the
    // selection and clears the undo history.
    if (QLineEdit* w = LineEdit(Widget()); w && w->text() != value)
        w->setText(value);
}

int TCustomEdit::MaxLength() const
{
    const QLineEdit* w = LineEdit(Widget());
    // Qt's "no limit" is 32767; the platform's is 0.
    return w == nullptr || w->maxLength() == 32767 ? 0 : w->maxLength();
}

void TCustomEdit::SetMaxLength(int value)
{
    // Zero and negative values both mean no limit and read back as 0 through MaxLength. A limit of
    // exactly 32767 reads back as 0 as well.
    if (QLineEdit* w = LineEdit(Widget()))
        w->setMaxLength(value <= 0 ? 32767 : value);
}

bool TCustomEdit::ReadOnly() const
{
    if (const QLineEdit* w = LineEdit(Widget()))
        return w->isReadOnly();
    const QPlainTextEdit* t = TextEdit(Widget());
    return t != nullptr && t->isReadOnly();
}

void TCustomEdit::SetReadOnly(bool value)
{
    if (QLineEdit* w = LineEdit(Widget()))
        w->setReadOnly(value);
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->setReadOnly(value);
}

void TCustomEdit::SetPasswordChar(QChar value)
{
    passwordChar_ = value;
    // Whether the character is null decides between plain and hidden text. Qt draws the mask
    // character of its style, so value itself is stored but not shown.
    if (QLineEdit* w = LineEdit(Widget()))
        w->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    charCase_ = value;
    // Going back to ecNormal leaves the text as it is, since the letter case it had before a
    // conversion is not kept.
    if (value != ecNormal)
        SetCaption(value == ecUpperCase ? Caption().toUpper() : Caption().toLower());
}

int TCustomEdit::SelStart() const
{
    // QLineEdit reports a selection start of -1 when nothing is selected, so the cursor position
    // stands in for it then.
    if (const QLineEdit* w = LineEdit(Widget()))
        return w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    const QPlainTextEdit* t = TextEdit(Widget());
    return t != nullptr ? t->textCursor().selectionStart() : 0;
}

void TCustomEdit::SetSelStart(int value)
{
    // A position outside the text moves to the nearer end: with 10 characters, 50 becomes 10 and
    // -1 becomes 0. The length comes from Caption(), whose plain line breaks count one character,
    // as positions in the memo's document do.
    const int position = std::clamp(value, 0, int(Caption().size()));
    if (QLineEdit* w = LineEdit(Widget())) {
        w->deselect();
        w->setCursorPosition(position);
    } else if (QPlainTextEdit* t = TextEdit(Widget())) {
        // textCursor() gives a copy, so the move takes effect only once it is set back. Moving
        // without KeepAnchor also drops the selection, as deselect does for the single-line edit.
        QTextCursor cursor = t->textCursor();
        cursor.setPosition(position);
        t->setTextCursor(cursor);
    }
}

int TCustomEdit::SelLength() const
{
    if (const QLineEdit* w = LineEdit(Widget()))
        return int(w->selectedText().size());
    const QPlainTextEdit* t = TextEdit(Widget());
    return t != nullptr ? t->textCursor().selectionEnd() - t->textCursor().selectionStart() : 0;
}

// To select a stretch, call SetSelStart first and this second, since SetSelStart drops the
// selection. The end is held to the text: with 10 characters and a start of 7, a length of 5
// selects 3. A negative length counts as 0.
void TCustomEdit::SetSelLength(int value)
{
    const int start = SelStart();
    const int end = std::clamp(start + std::max(0, value), start, int(Caption().size()));
    if (QLineEdit* w = LineEdit(Widget())) {
        w->setSelection(start, end - start);
    } else if (QPlainTextEdit* t = TextEdit(Widget())) {
        QTextCursor cursor = t->textCursor();
        // The anchor is put at the start and the cursor at the end, so typing or a shifted arrow
        // key goes on from the end of the selection.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        t->setTextCursor(cursor);
    }
}

QString TCustomEdit::SelText() const
{
    if (const QLineEdit* w = LineEdit(Widget()))
        return w->selectedText();
    const QPlainTextEdit* t = TextEdit(Widget());
    // Qt marks line breaks in a selection with the paragraph separator.
    return t != nullptr ? t->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                        : QString();
}

void TCustomEdit::SetSelText(const QString& value)
{
    // Both widgets replace the selection, or insert at the cursor when there is none, and report
    // the change as they do for typing.
    if (QLineEdit* w = LineEdit(Widget()))
        w->insert(value);
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->insertPlainText(value);
}

void TCustomEdit::SelectAll()
{
    if (QLineEdit* w = LineEdit(Widget()))
        w->selectAll();
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->selectAll();
}

void TCustomEdit::ClearSelection()
{
    // Inserting empty text deletes the selected stretch. Without a selection nothing is called, so
    // the text and its state stay untouched.
    if (SelLength() > 0)
        SetSelText(QString());
}

void TCustomEdit::CopyToClipboard()
{
    // While a password character is set, Qt copies nothing from a line edit; the echo mode set in
    // SetPasswordChar decides that.
    if (QLineEdit* w = LineEdit(Widget()))
        w->copy();
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->copy();
}

void TCustomEdit::CutToClipboard()
{
    if (QLineEdit* w = LineEdit(Widget()))
        w->cut();
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->cut();
}

void TCustomEdit::PasteFromClipboard()
{
    if (QLineEdit* w = LineEdit(Widget()))
        w->paste();
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->paste();
}

bool TCustomEdit::Modified() const
{
    // Editing by the user sets the flag, while QLineEdit's setText clears it, so giving a TEdit a
    // new text through SetCaption makes it unmodified again.
    if (const QLineEdit* w = LineEdit(Widget()))
        return w->isModified();
    const QPlainTextEdit* t = TextEdit(Widget());
    return t != nullptr && t->document()->isModified();
}

void TCustomEdit::SetModified(bool value)
{
    if (QLineEdit* w = LineEdit(Widget()))
        w->setModified(value);
    else if (QPlainTextEdit* t = TextEdit(Widget()))
        t->document()->setModified(value);
}

const TClassInfo& TEdit::StaticClassInfo()
{
    using P = TPropBuilder<TEdit>;
    // Text is published through the caption accessors: an edit has one string, and its caption and
    // its text are the same thing.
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
    // The text is read before editMask_ changes, since Caption() interprets the field by the
    // current mask. The new mask then goes to the widget before the text is set again, so that the
    // text is fitted to the new mask and not to the old one.
    const QString text = Caption();
    editMask_ = value;
    if (auto* w = static_cast<QLineEdit*>(Widget()))
        w->setInputMask(EditMaskToInputMask(value));
    SetCaption(text);
}

QString TMaskEdit::EditText() const
{
    // displayText includes the blanks and literal characters that the input mask shows, which
    // text() may leave out.
    const auto* w = static_cast<const QLineEdit*>(Widget());
    return w != nullptr ? w->displayText() : QString();
}

QString TMaskEdit::Caption() const
{
    // With a mask, what is shown is turned into the caption on reading, and SetCaption turns a
    // caption into masked text on writing. The two conversions belong together: a change to one
    // has to be matched in the other.
    return editMask_.isEmpty() ? TEdit::Caption() : MaskedEditText(editMask_, EditText());
}

void TMaskEdit::SetCaption(const QString& value)
{
    TEdit::SetCaption(editMask_.isEmpty() ? value : FormatMaskText(editMask_, value));
}

// ---------------------------------------------------------------------------
// TMemo

const TClassInfo& TCustomMemo::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TCustomMemo>(QStringLiteral("TCustomMemo"), TCustomEdit::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TMemo::StaticClassInfo()
{
    using P = TPropBuilder<TMemo>;
    // The defaults for ScrollBars and WordWrap repeat what the TCustomMemo constructor sets, so a
    // change in one place needs the same change in the other.
    static const TClassInfo info = TClassInfo::Component<TMemo>(
        QStringLiteral("TMemo"), TCustomMemo::StaticClassInfo(),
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

// lines_ and the widget hold the same text, and both report their changes. syncing_ breaks the
// circle: it is set while one side is written from the other, and the handler on the receiving
// side returns at once when it finds it set.
TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner, new platform::TPlainTextBox, 0), lines_(std::make_unique<TStringList>())
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    lines_->OnChange = [this](TObject*) { LinesChanged(); };
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, w] {
        if (syncing_)
            return;
        // The limit is applied after the fact by cutting the end: with a limit of 5, "abcdefg"
        // becomes "abcde". Setting the text puts the cursor at the start, so it is moved back to
        // the end where the user was typing.
        if (maxLength_ > 0 && w->toPlainText().size() > maxLength_) {
            syncing_ = true;
            w->setPlainText(w->toPlainText().left(maxLength_));
            w->moveCursor(QTextCursor::End);
            syncing_ = false;
        }
        syncing_ = true;
        // The lines are brought up to date before Changed() runs, so a handler that reads Lines
        // sees the text it is told about.
        lines_->SetText(w->toPlainText());
        syncing_ = false;
        RunGuarded([this] { Changed(); });
    });
    SetScrollBars(ssNone);
    SetWordWrap(true);
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo()
{
    // The hook holds this control's pointer, so it is cut before the members are taken down.
    lines_->OnChange = nullptr;
}

QString TCustomMemo::Caption() const
{
    const auto* w = static_cast<const QPlainTextEdit*>(Widget());
    return w != nullptr ? w->toPlainText() : QString();
}

void TCustomMemo::SetCaption(const QString& value)
{
    // Nothing is written to the widget here. The list's OnChange leads to LinesChanged, which does
    // it and keeps both copies equal.
    lines_->SetText(value);
}

TStrings* TCustomMemo::Lines() const
{
    return lines_.get();
}

void TCustomMemo::SetLines(TStrings* value)
{
    // The given list's contents are taken over; lines_ itself stays the same object, so its hook
    // and pointers handed out by Lines() remain good.
    if (value != nullptr)
        lines_->Assign(value);
}

void TCustomMemo::LinesChanged()
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (syncing_ || w == nullptr)
        return;
    QString text = lines_->Text();
    // The lines' text ends each line with a line break; the memo shows no
    // empty line after the last one.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // Qt separates lines with a single line feed. Lines "a" and "b" arrive as "a\r\nb\r\n", lose
    // the last break above and end up as "a\nb". An empty last line survives, because only one
    // break is cut.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    syncing_ = true;
    // Replaces the whole document, so the cursor returns to the start and the undo history is
    // lost.
    w->setPlainText(text);
    syncing_ = false;
    // The widget's own signal was silenced by syncing_, so a change made through Lines or
    // SetCaption has to be reported from here.
    Changed();
}

void TCustomMemo::SetMaxLength(int value)
{
    // Only stores the limit; the widget's textChanged handler applies it at the next edit. Zero
    // and negative values mean no limit.
    maxLength_ = std::max(0, value);
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (w == nullptr)
        return;
    // Both bars are either on or off, never shown as needed, so the visible area does not change
    // with the amount of text.
    const bool h = value == ssHorizontal || value == ssBoth;
    const bool v = value == ssVertical || value == ssBoth;
    w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWordWrap(bool value)
{
    wordWrap_ = value;
    if (auto* w = static_cast<QPlainTextEdit*>(Widget()))
        w->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetAlignment(TAlignment value)
{
    alignment_ = value;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (w == nullptr)
        return;
    // The option is taken from the document, changed and put back, so its other settings, among
    // them the wrap mode, are kept. As the document's default it applies to every paragraph.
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
    // The whole caption is measured at once. If it is wider than the button less 8 pixels, every
    // blank becomes a line break, so "Save all files" takes three lines; a caption that fits stays
    // on one.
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

// The widget must be a QPushButton or derived from one, because the casts here and in SetDefault
// are not checked.
TButton::TButton(TComponent* owner, QWidget* widget) : TButtonControl(owner, widget, 0)
{
    auto* w = static_cast<QPushButton*>(Widget());
    QObject::connect(w, &QPushButton::clicked, w, [this] { RunGuarded([this] { Click(); }); });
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
    // The form gets its result before the inherited click runs, so whatever that calls finds it
    // set and may still change it. With mrNone the form's result is left alone, and so it is when
    // the button stands on no form.
    if (modalResult_ != mrNone)
        if (TCustomForm* form = ParentForm())
            form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

const TClassInfo& TCustomCheckBox::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TCustomCheckBox>(QStringLiteral("TCustomCheckBox"),
                                                                          TButtonControl::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TCheckBox::StaticClassInfo()
{
    using P = TPropBuilder<TCheckBox>;
    static const TClassInfo info = TClassInfo::Component<TCheckBox>(
        QStringLiteral("TCheckBox"), TCustomCheckBox::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TCheckBox::Alignment, &TCheckBox::SetAlignment)
                .Default(taRightJustify),
            P::Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false),
            P::Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false),
            P::Enum("State", TypeInfoTCheckBoxState(), &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked),
        });
    return info;
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner, new QCheckBox, 0)
{
    auto* w = static_cast<QCheckBox*>(Widget());
    // The platform's check box reports every change of its state as a click,
    // also one made by code.
    QObject::connect(w, &QCheckBox::stateChanged, w, [this] { RunGuarded([this] { Click(); }); });
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetAlignment(TAlignment value)
{
    alignment_ = value;
    // Reversing the layout direction moves the box to the right of the text; taLeftJustify means
    // the text is on the left.
    if (QWidget* w = Widget())
        w->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TCustomCheckBox::AllowGrayed() const
{
    // Read from the widget, not from a field, so it also turns true when SetState makes the box
    // grey.
    const auto* w = static_cast<const QCheckBox*>(Widget());
    return w != nullptr && w->isTristate();
}

void TCustomCheckBox::SetAllowGrayed(bool value)
{
    if (auto* w = static_cast<QCheckBox*>(Widget()))
        w->setTristate(value);
}

bool TCustomCheckBox::Checked() const
{
    return State() == cbChecked;
}

void TCustomCheckBox::SetChecked(bool value)
{
    SetState(value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCustomCheckBox::State() const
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

void TCustomCheckBox::SetState(TCheckBoxState value)
{
    auto* w = static_cast<QCheckBox*>(Widget());
    if (w == nullptr)
        return;
    if (value == cbGrayed)
        w->setTristate(true);
    // Qt reports only a real change, so setting the state the box already has causes no click.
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
    // When the choice moves, one button is switched off and another on, and both report it. Only
    // the one switched on counts as clicked, whether by the user or by code.
    QObject::connect(w, &QRadioButton::toggled, w, [this](bool on) {
        if (on)
            RunGuarded([this] { Click(); });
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
    // Qt switches off the other radio buttons under the same parent widget by itself, so there is
    // no loop over siblings here as in TSpeedButton::SetDown.
    if (auto* w = static_cast<QRadioButton*>(Widget()))
        w->setChecked(value);
}

// ---------------------------------------------------------------------------
// Owner-drawn items

// Paints and measures the items of a list or combo box whose owner draws
// them: through OnDrawItem on the control's item canvas, at the fixed item
// height or the one OnMeasureItem gives; other items as the style does.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    using Kind = std::function<int()>; // 0 standard, 1 fixed, 2 variable

    // Keeps references to the control, its item state and its event fields, so handlers assigned
    // later are seen without telling the delegate. The price is that it must not be used after the
    // control is gone, and the destructors of both list classes replace it. kind is asked at each
    // use, so a new style needs no new delegate.
    TOwnerDrawDelegate(TWinControl& control, TOwnerDrawItems& items, TDrawItemEvent& draw,
                       TMeasureItemEvent& measure, Kind kind, QObject* parent)
        : QStyledItemDelegate(parent)
        , control_(control)
        , items_(items)
        , draw_(draw)
        , measure_(measure)
        , kind_(std::move(kind))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An owner-drawn style without a handler is painted like a standard one, so the items do
        // not turn up blank.
        if (kind_() == 0 || !draw_) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (!(option.state & QStyle::State_Enabled))
            state |= odDisabled;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        if (!items_.canvas)
            items_.canvas = std::make_unique<TCanvas>();
        TCanvas& canvas = *items_.canvas;
        // The canvas is lent the view's painter for this one item and has to be released below,
        // because the painter belongs to the paint event and does not outlive it.
        canvas.SetPainterDevice(painter, TCanvasKind::ckBitmap);
        // Font and brush are set afresh for each item, since the canvas is shared and the handler
        // of the item before may have changed them.
        canvas.Font()->Assign(control_.Font());
        const bool selected = state & odSelected;
        canvas.Brush()->SetColor(selected ? clHighlight : control_.Color());
        if (selected)
            canvas.Font()->SetColor(clHighlightText);
        const QRect r = option.rect;
        // While this is set, the control's Canvas() gives the item canvas. Handlers draw on the
        // control's canvas, so without it they would miss the item.
        items_.painting = true;
        // QRect's right and bottom are the last pixels inside, while TRect's lie one past them,
        // hence the + 1: an item 100 wide at 0 has right() 99 and gets Right 100.
        RunGuarded([&] { draw_(&control_, index.row(), {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state); });
        items_.painting = false;
        canvas.ReleaseDevice();
    }

    // Whether the owner draws the items now (an owner-drawn style with a handler).
    bool OwnerDraws() const { return kind_() != 0 && draw_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize standard = QStyledItemDelegate::sizeHint(option, index);
        const int kind = kind_();
        if (kind == 0)
            return standard;
        // The width stays the standard one and only the height is the owner's. For the variable
        // kind the handler starts from the fixed height and may change it, so one that does
        // nothing leaves the fixed height in force; a negative result counts as 0.
        int height = items_.itemHeight;
        if (kind == 2 && measure_)
            RunGuarded([&] { measure_(&control_, index.row(), height); });
        return {standard.width(), std::max(0, height)};
    }

private:
    TWinControl& control_;
    TOwnerDrawItems& items_;
    TDrawItemEvent& draw_;
    TMeasureItemEvent& measure_;
    Kind kind_;
};

// ---------------------------------------------------------------------------
// List boxes

const TClassInfo& TCustomListBox::StaticClassInfo()
{
    using P = TPropBuilder<TCustomListBox>;
    static const TClassInfo info = TClassInfo::Component<TCustomListBox>(
        QStringLiteral("TCustomListBox"), TWinControl::StaticClassInfo(),
        {
            P::Object("Items", &TCustomListBox::Items, &TCustomListBox::SetItems),
            P::Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false),
            P::Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false),
            EventProperty<TCustomListBox, &TCustomListBox::OnDrawItem>("OnDrawItem", TypeInfoTDrawItemEvent()),
            EventProperty<TCustomListBox, &TCustomListBox::OnMeasureItem>("OnMeasureItem",
                                                                           TypeInfoTMeasureItemEvent()),
        });
    return info;
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListBox(owner, new QListWidget) {}

TCustomListBox::TCustomListBox(TComponent* owner, QWidget* widget)
    : TWinControl(owner, widget, 0), items_(std::make_unique<TStringList>())
{
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    auto* w = static_cast<QListWidget*>(Widget());
    // The style's number serves directly as the delegate's kind, so TListBoxStyle has to stay in
    // the order standard, fixed, variable. The view does not own its delegate; passing w as parent
    // is what ties its life to the widget.
    w->setItemDelegate(new TOwnerDrawDelegate(*this, ownerDraw_, OnDrawItem, OnMeasureItem,
                                              [this] { return int(listStyle_); }, w));
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox()
{
    items_->OnChange = nullptr;
    // The widget outlives this part of the control; its items no longer
    // reach the owner-draw state.
    if (auto* w = static_cast<QListWidget*>(Widget()))
        w->setItemDelegate(new QStyledItemDelegate(w));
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
    // The refill is done with signals blocked and keeps the current row by its number.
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
    // An index outside the list clears the selection instead of failing, unlike Selected and
    // SetSelected, which throw.
    if (auto* w = static_cast<QListWidget*>(Widget()))
        w->setCurrentRow(value >= 0 && value < w->count() ? value : -1);
}

void TCustomListBox::SetSorted(bool value)
{
    sorted_ = value;
    // The string list does the sorting, not the widget, so a row in the widget and an index into
    // Items stay the same item.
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
    // With one item selectable, the selected item is the current one.
    if (!MultiSelect() && value)
        w->setCurrentRow(index);
    else if (!MultiSelect() && w->currentRow() == index)
        w->setCurrentRow(-1);
    // With MultiSelect this is the only step taken, so the current row stays where it was while
    // the item joins or leaves the selection.
    w->item(index)->setSelected(value);
}

int TCustomListBox::SelCount() const
{
    const auto* w = static_cast<const QListWidget*>(Widget());
    return w != nullptr ? int(w->selectedItems().size()) : 0;
}

void TCustomListBox::Relayout()
{
    if (auto* w = static_cast<QListWidget*>(Widget())) {
        // The view keeps the item heights it got from the delegate's sizeHint. After a new style
        // or height it has to ask again, and a repaint alone would use the old places.
        w->doItemsLayout();
        w->viewport()->update();
    }
}

int TCustomListBox::TopIndex() const
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr || w->count() == 0)
        return 0;
    // Qt puts off laying out its items, so positions may be stale until this call. The other
    // methods that deal with positions begin the same way.
    w->doItemsLayout();
    const int row = w->indexAt(QPoint(1, 1)).row();
    // A point that hits no item gives row -1, which is reported as 0.
    return row < 0 ? 0 : row;
}

void TCustomListBox::SetTopIndex(int value)
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr || value < 0 || value >= w->count())
        return;
    w->doItemsLayout();
    // Near the end the list can scroll no further, so the item may stay below the top and TopIndex
    // then gives a smaller number than value.
    w->scrollToItem(w->item(value), QAbstractItemView::PositionAtTop);
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr)
        return -1;
    w->doItemsLayout();
    // pos counts from the corner of the control, frame included, while indexAt expects coordinates
    // of the viewport inside the frame.
    const QPoint at = w->viewport()->mapFrom(w, QPoint(pos.X, pos.Y));
    const int row = w->viewport()->rect().contains(at) ? w->indexAt(at).row() : -1;
    if (row >= 0)
        return row;
    // With 3 items, a point below the last gives -1 when an existing item is wanted and 3
    // otherwise, the index at which a further item would go.
    return existing ? -1 : w->count();
}

TRect TCustomListBox::ItemRect(int index) const
{
    auto* w = static_cast<QListWidget*>(Widget());
    // index may equal the number of items, which asks for the place after the last; one beyond
    // that gives an empty rectangle.
    if (w == nullptr || index < 0 || index > w->count())
        return {};
    w->doItemsLayout();
    // Translates from viewport to control coordinates, the reverse of ItemAtPos, and adds 1
    // because TRect's right and bottom lie outside the item.
    const auto box = [w](int row) {
        const QRect r = w->visualItemRect(w->item(row)).translated(w->viewport()->mapTo(w, QPoint(0, 0)));
        return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    if (index < w->count())
        return box(index);
    // The place a further item would take.
    const QPoint origin = w->viewport()->mapTo(w, QPoint(0, 0));
    const int top = w->count() > 0 ? box(w->count() - 1).Bottom : origin.y();
    // The new place starts where the last item ends, as Bottom is already one past it: after an
    // item from 32 to 48 with a height of 16 it runs from 48 to 64. In an empty list it starts at
    // the top of the viewport.
    return {origin.x(), top, origin.x() + w->viewport()->width(), top + ItemHeight()};
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    listStyle_ = value;
    Relayout();
}

void TCustomListBox::SetItemHeight(int value)
{
    // Heights below 1 are ignored and the old one stays.
    if (value > 0)
        ownerDraw_.itemHeight = value;
    Relayout();
}

TCanvas* TCustomListBox::Canvas()
{
    // Inside an owner-draw handler this is the canvas of the item being painted; at other times it
    // is the control's own.
    return ownerDraw_.painting ? ownerDraw_.canvas.get() : TWinControl::Canvas();
}

const TClassInfo& TListBox::StaticClassInfo()
{
    using P = TPropBuilder<TListBox>;
    static const TClassInfo info = TClassInfo::Component<TListBox>(
        QStringLiteral("TListBox"), TCustomListBox::StaticClassInfo(),
        {
            P::Integer("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Default(16),
            P::Enum("Style", TypeInfoTListBoxStyle(), &TListBox::Style, &TListBox::SetStyle).Default(lbStandard),
        });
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
    // Qt reports a change of an item's data whoever made it, so a mark set through SetState also
    // reaches OnClickCheck.
    QObject::connect(w, &QListWidget::itemChanged, w, [this](QListWidgetItem*) {
        if (OnClickCheck)
            RunGuarded([this] { OnClickCheck(this); });
    });
}

void TCheckListBox::ItemsChanged()
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (w == nullptr)
        return;
    // Items keep their check marks by position across a change of the list.
    std::vector<Qt::CheckState> states;
    // The marks are collected first, because the refill deletes the items that hold them.
    for (int i = 0; i < w->count(); ++i)
        states.push_back(w->item(i)->checkState());
    TCustomListBox::ItemsChanged();
    // Restoring the marks changes every item and would otherwise call OnClickCheck for each.
    QSignalBlocker block(w);
    for (int i = 0; i < w->count(); ++i) {
        QListWidgetItem* item = w->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable
                       | (allowGrayed_ ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
        // Marks stay with the row, not with the text: with row 1 checked, an item inserted at the
        // front leaves the mark on row 1. Rows beyond the old count start unchecked. The state has
        // to be set even then, since Qt draws no box for an item without one.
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
    // Called with true before the list opens and with false after it has closed. It holds a
    // pointer to the control, which clears it in its destructor.
    std::function<void(bool)> dropped;

    void showPopup() override
    {
        // Runs before the list is shown, so that a handler of OnDropDown can still fill in the
        // items that are about to appear.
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

protected:
    // An owner-drawn list without an edit shows its chosen item as the
    // owner draws it in the list, in the box's text field.
    void paintEvent(QPaintEvent* event) override
    {
        // Once the control is destroyed the delegate is a plain one, the cast gives null and the
        // box paints itself as usual.
        auto* owner = dynamic_cast<TOwnerDrawDelegate*>(itemDelegate());
        if (isEditable() || owner == nullptr || !owner->OwnerDraws() || currentIndex() < 0) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox box;
        initStyleOption(&box);
        // Text and icon are taken out so that the style draws only the frame and the arrow,
        // leaving the field free for the owner.
        box.currentText.clear();
        box.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, box);
        QStyleOptionViewItem item;
        item.initFrom(this);
        item.rect = style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, this);
        // A focused box shows its item as selected, so the delegate gives it the highlight colours
        // as it does in the list.
        if (hasFocus())
            item.state |= QStyle::State_Selected | QStyle::State_HasFocus;
        owner->paint(&painter, item, model()->index(currentIndex(), modelColumn(), rootModelIndex()));
    }
};

const TClassInfo& TCustomComboBox::StaticClassInfo()
{
    using P = TPropBuilder<TCustomComboBox>;
    static const TClassInfo info = TClassInfo::Component<TCustomComboBox>(
        QStringLiteral("TCustomComboBox"), TWinControl::StaticClassInfo(),
        {
            P::Integer("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16),
            P::Integer("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1),
            P::Object("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems),
            P::Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false),
            P::Enum("Style", TypeInfoTComboBoxStyle(), &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
                .Default(csDropDown),
            P::String("Text", &TCustomComboBox::Caption, &TCustomComboBox::SetCaption, TypeInfoTCaption()),
            EventProperty<TCustomComboBox, &TCustomComboBox::OnChange>("OnChange", TypeInfoTNotifyEvent()),
            EventProperty<TCustomComboBox, &TCustomComboBox::OnDropDown>("OnDropDown", TypeInfoTNotifyEvent()),
            EventProperty<TCustomComboBox, &TCustomComboBox::OnCloseUp>("OnCloseUp", TypeInfoTNotifyEvent()),
            EventProperty<TCustomComboBox, &TCustomComboBox::OnDrawItem>("OnDrawItem", TypeInfoTDrawItemEvent()),
            EventProperty<TCustomComboBox, &TCustomComboBox::OnMeasureItem>("OnMeasureItem",
                                                                             TypeInfoTMeasureItemEvent()),
        });
    return info;
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomComboBox(owner, new TComboWidget) {}

TCustomComboBox::TCustomComboBox(TComponent* owner, QWidget* widget)
    : TWinControl(owner, widget, 0), items_(std::make_unique<TStringList>())
{
    // The widget passed in must be a TComboWidget, because the cast here is not checked and
    // dropped exists only there.
    auto* w = static_cast<TComboWidget*>(Widget());
    w->dropped = [this](bool open) {
        const TNotifyEvent& slot = open ? OnDropDown : OnCloseUp;
        if (slot)
            RunGuarded([&] { slot(this); });
    };
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    // Fires for a choice by the user and for one made through SetCaption on a box without an edit.
    // SetItemIndex and ItemsChanged block the widget's signals, so they cause no OnChange here.
    QObject::connect(w, &QComboBox::currentIndexChanged, w, [this] {
        if (OnChange)
            RunGuarded([this] { OnChange(this); });
    });
    QObject::connect(w, &QComboBox::editTextChanged, w, [this, w] {
        // Choosing an item also puts its text into the edit, which would give a second OnChange
        // for one choice. Only text that differs from the current item's, so text that was typed,
        // is reported from here.
        if (OnChange && w->currentText() != w->itemText(w->currentIndex()))
            RunGuarded([this] { OnChange(this); });
    });
    // TComboBoxStyle has three styles that are not owner-drawn, so its number cannot serve as the
    // kind as it does for the list box and is mapped by hand.
    w->setItemDelegate(new TOwnerDrawDelegate(
        *this, ownerDraw_, OnDrawItem, OnMeasureItem,
        [this] { return style_ == csOwnerDrawFixed ? 1 : style_ == csOwnerDrawVariable ? 2 : 0; }, w));
    // A new QComboBox has no edit field; this gives it the one that csDropDown needs.
    SetStyle(csDropDown);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox()
{
    // The widget may live on after this part of the control, so the three ways back to it are cut:
    // the list's hook, the popup callback and the delegate with its references.
    items_->OnChange = nullptr;
    if (auto* w = static_cast<TComboWidget*>(Widget())) {
        w->dropped = nullptr;
        w->setItemDelegate(new QStyledItemDelegate(w));
    }
}

void TCustomComboBox::Clear()
{
    // Emptying the items is not enough: ItemsChanged keeps typed text when the current item is
    // gone, so the text has to be cleared separately.
    items_->Clear();
    SetCaption(QString());
}

int TCustomComboBox::SelStart() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    const QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr;
    // Styles without an edit field have no text to select. The selection getters then give 0 or
    // empty text, and the setters do nothing.
    if (edit == nullptr)
        return 0;
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomComboBox::SetSelStart(int value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr) {
        edit->deselect();
        edit->setCursorPosition(std::clamp(value, 0, int(edit->text().size())));
    }
}

int TCustomComboBox::SelLength() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    const QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr;
    return edit != nullptr ? int(edit->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(int value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr) {
        const int start = SelStart();
        // The length is held to what follows the start: with 10 characters and a start of 7, a
        // value of 5 selects 3.
        edit->setSelection(start, std::clamp(value, 0, int(edit->text().size()) - start));
    }
}

QString TCustomComboBox::SelText() const
{
    const auto* w = static_cast<const QComboBox*>(Widget());
    const QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr;
    return edit != nullptr ? edit->selectedText() : QString();
}

void TCustomComboBox::SetSelText(const QString& value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr)
        edit->insert(value);
}

void TCustomComboBox::SelectAll()
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (QLineEdit* edit = w != nullptr ? w->lineEdit() : nullptr)
        edit->selectAll();
}

void TCustomComboBox::SetItemHeight(int value)
{
    if (value > 0)
        ownerDraw_.itemHeight = value;
}

TCanvas* TCustomComboBox::Canvas()
{
    return ownerDraw_.painting ? ownerDraw_.canvas.get() : TWinControl::Canvas();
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
    // An editable box takes any text. Otherwise the item with that text is chosen, compared as a
    // whole without regard to letter case, and no match leaves nothing selected.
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
    // Text and index are read first, because clear() loses both.
    const QString text = w->currentText();
    const int index = w->currentIndex();
    QSignalBlocker block(w);
    w->clear();
    for (int i = 0; i < items_->Count(); ++i)
        w->addItem(items_->Strings(i));
    // Adding to an empty QComboBox makes its first item current, so the index has to be put back
    // even when it was -1. It is kept by number; one past the new end becomes -1.
    w->setCurrentIndex(index < w->count() ? index : -1);
    // If an item is still current, the edit shows that item's text from the new list. If none is,
    // what stood in the edit stays, so refilling the list does not wipe typed text.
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
    // Choosing an item from code is not reported through OnChange.
    QSignalBlocker block(w);
    w->setCurrentIndex(value >= 0 && value < w->count() ? value : -1);
    // The edit has to match the item, since ItemIndex gives -1 as soon as the two differ. An index
    // outside the list empties the edit.
    if (w->isEditable())
        w->setEditText(value >= 0 && value < w->count() ? w->itemText(value) : QString());
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    style_ = value;
    if (auto* w = static_cast<QComboBox*>(Widget())) {
        // csDropDownList and the owner-drawn styles have no edit field. Turning it off deletes the
        // line edit, which is why the methods above ask for it at each call and do not keep it.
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


// ---------------------------------------------------------------------------
// Scroll bar

namespace {

// The scroll code of a slider action; -1 for the actions that scroll nothing.
int ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
    case QAbstractSlider::SliderSingleStepSub: return scLineUp;
    case QAbstractSlider::SliderPageStepAdd: return scPageDown;
    case QAbstractSlider::SliderPageStepSub: return scPageUp;
    case QAbstractSlider::SliderToMinimum: return scTop;
    case QAbstractSlider::SliderToMaximum: return scBottom;
    case QAbstractSlider::SliderMove: return scTrack;
    default: return -1;
    }
}

} // namespace

const TClassInfo& TScrollBar::StaticClassInfo()
{
    using P = TPropBuilder<TScrollBar>;
    // The defaults for Max, Min, SmallChange and LargeChange repeat the values that the
    // constructor gives the Qt bar; the two have to be changed together.
    static const TClassInfo info = TClassInfo::Component<TScrollBar>(
        QStringLiteral("TScrollBar"), TWinControl::StaticClassInfo(),
        {
            P::Enum("Kind", TypeInfoTScrollBarKind(), &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal),
            P::Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1),
            P::Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100),
            P::Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0),
            P::Integer("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0),
            P::Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0),
            P::Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1),
            EventProperty<TScrollBar, &TScrollBar::OnChange>("OnChange", TypeInfoTNotifyEvent()),
            EventProperty<TScrollBar, &TScrollBar::OnScroll>("OnScroll", TypeInfoTScrollEvent()),
        });
    return info;
}

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner, new QScrollBar(Qt::Horizontal), 0)
{
    auto* w = static_cast<QScrollBar*>(Widget());
    // Keys move the slider the way their arrows point (see SetKind).
    w->setInvertedControls(false);
    w->setRange(0, 100);
    w->setSingleStep(1);
    w->setPageStep(1);
    // The slider has taken its proposed place when an action is reported and
    // moves there afterwards: OnScroll may still choose another.
    QObject::connect(w, &QAbstractSlider::actionTriggered, w, [this, w](int action) {
        const int code = ScrollCodeOf(action);
        // Actions without a scroll code are dropped, and so is everything when there is no
        // handler, in which case the slider moves as Qt proposes.
        if (code < 0 || !OnScroll)
            return;
        RunGuarded([&] {
            int position = w->sliderPosition();
            OnScroll(this, TScrollCode(code), position);
            w->setSliderPosition(position);
        });
    });
    // Letting go of the slider sends two codes: scPosition, whose handler may still move the
    // slider, and then scEndScroll with the place where it came to rest.
    QObject::connect(w, &QAbstractSlider::sliderReleased, w, [this, w] {
        if (!OnScroll)
            return;
        RunGuarded([&] {
            int position = w->sliderPosition();
            OnScroll(this, scPosition, position);
            w->setSliderPosition(position);
            // Read again from the bar, as the position the handler asked for may have been held to
            // the range. What the second handler does to it is not written back.
            int end = w->sliderPosition();
            OnScroll(this, scEndScroll, end);
        });
    });
    // Fires for each real change of the value, from the user or from SetPosition, and also when a
    // narrower range pushes the value.
    QObject::connect(w, &QAbstractSlider::valueChanged, w, [this] {
        if (OnChange)
            RunGuarded([this] { OnChange(this); });
    });
    SetTabStop(true);
    SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind value)
{
    // Without this return, setting the kind the bar already has would swap its sides below.
    if (value == kind_)
        return;
    kind_ = value;
    if (auto* w = static_cast<QScrollBar*>(Widget())) {
        w->setOrientation(value == sbVertical ? Qt::Vertical : Qt::Horizontal);
        // The toolkit's sliders grow upwards; a scroll bar's position grows
        // downwards, as Down and Page Down move it.
        w->setInvertedControls(value == sbVertical);
    }
    // Width and height change places, so a bar of 121 by 17 becomes one of 17 by 121 at the same
    // corner.
    SetBounds(Left(), Top(), Height(), Width());
}

int TScrollBar::Min() const
{
    const auto* w = static_cast<const QScrollBar*>(Widget());
    return w != nullptr ? w->minimum() : 0;
}

void TScrollBar::SetMin(int value)
{
    SetParams(Position(), value, Max());
}

int TScrollBar::Max() const
{
    const auto* w = static_cast<const QScrollBar*>(Widget());
    // The Qt bar stores the last slider position, not Max, so the part taken by the page is added
    // back: with Max 100 and a page of 10 the slider stops at 91, and 91 + 9 gives 100.
    return w != nullptr ? w->maximum() + std::max(0, pageSize_ - 1) : 0;
}

void TScrollBar::SetMax(int value)
{
    SetParams(Position(), Min(), value);
}

int TScrollBar::Position() const
{
    const auto* w = static_cast<const QScrollBar*>(Widget());
    return w != nullptr ? w->value() : 0;
}

void TScrollBar::SetPosition(int value)
{
    SetParams(value, Min(), Max());
}

int TScrollBar::SmallChange() const
{
    const auto* w = static_cast<const QScrollBar*>(Widget());
    return w != nullptr ? w->singleStep() : 1;
}

void TScrollBar::SetSmallChange(int value)
{
    if (auto* w = static_cast<QScrollBar*>(Widget()))
        w->setSingleStep(value);
}

int TScrollBar::LargeChange() const
{
    const auto* w = static_cast<const QScrollBar*>(Widget());
    return w != nullptr ? w->pageStep() : 1;
}

void TScrollBar::SetLargeChange(int value)
{
    if (auto* w = static_cast<QScrollBar*>(Widget()))
        w->setPageStep(value);
}

void TScrollBar::SetPageSize(int value)
{
    // Max() is worked out from pageSize_, so it must be read before that changes. With a slider
    // end of 100 and no page, reading it after setting a page of 10 would give 109.
    const int max = Max();
    pageSize_ = std::max(0, value);
    SetParams(Position(), Min(), max);
}

// The page takes up the last positions of the range: the slider stops
// PageSize - 1 before Max.
void TScrollBar::SetParams(int position, int min, int max)
{
    // Thrown before the bar is touched. Min and Max are set one at a time, so moving the range
    // from 0..100 to 200..300 has to start with Max.
    if (max < min)
        throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    auto* w = static_cast<QScrollBar*>(Widget());
    if (w == nullptr)
        return;
    // A page larger than the range leaves the slider no room: with 0..5 and a page of 10, 5 - 9 is
    // -4, and last is raised to 0.
    const int last = std::max(min, max - std::max(0, pageSize_ - 1));
    // The range goes first, because setValue holds the value to whatever range is in force.
    w->setRange(min, last);
    w->setValue(std::clamp(position, min, last));
}

// ---------------------------------------------------------------------------
// Static text

const TClassInfo& TCustomStaticText::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TCustomStaticText>(QStringLiteral("TCustomStaticText"),
                                                                            TWinControl::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TStaticText::StaticClassInfo()
{
    using P = TPropBuilder<TStaticText>;
    static const TClassInfo info = TClassInfo::Component<TStaticText>(
        QStringLiteral("TStaticText"), TCustomStaticText::StaticClassInfo(),
        {
            P::Enum("Alignment", TypeInfoTAlignment(), &TStaticText::Alignment, &TStaticText::SetAlignment)
                .Default(taLeftJustify),
            P::Bool("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize).Default(true),
            P::Enum("BorderStyle", TypeInfoTStaticBorderStyle(), &TStaticText::BorderStyle,
                    &TStaticText::SetBorderStyle)
                .Default(sbsNone),
            P::String("Caption", &TStaticText::Caption, &TStaticText::SetCaption, TypeInfoTCaption()),
            P::Object("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl),
            P::Bool("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true),
        });
    return info;
}

TCustomStaticText::TCustomStaticText(TComponent* owner) : TWinControl(owner, new QLabel, csSetCaption)
{
    // Otherwise Qt guesses from the text whether it is markup, and a caption with tags would be
    // shown formatted instead of as written.
    static_cast<QLabel*>(Widget())->setTextFormat(Qt::PlainText);
    SetBounds(0, 0, 65, 17);
    SetAlignment(taLeftJustify);
}

void TCustomStaticText::ApplyCaption()
{
    auto* w = static_cast<QLabel*>(Widget());
    if (w == nullptr)
        return;
    // With showAccelChar_ set, ampersands are accelerator marks and are not shown; without it the
    // caption goes to the label as it stands.
    w->setText(showAccelChar_ ? WithoutAccelerator(Caption()) : Caption());
}

void TCustomStaticText::AdjustSize()
{
    auto* w = static_cast<QLabel*>(Widget());
    if (autoSize_ && w != nullptr) {
        const QSize hint = w->sizeHint();
        SetBounds(Left(), Top(), hint.width(), hint.height());
    }
}

void TCustomStaticText::SetAlignment(TAlignment value)
{
    alignment_ = value;
    // Static text has no vertical setting, so the top is written along with the horizontal part;
    // leaving it out would drop Qt's vertical alignment altogether.
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setAlignment(HorizontalAlignment(value) | Qt::AlignTop);
}

void TCustomStaticText::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustSize();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle value)
{
    borderStyle_ = value;
    auto* w = static_cast<QLabel*>(Widget());
    if (w == nullptr)
        return;
    w->setFrameStyle(value == sbsNone     ? QFrame::NoFrame
                         : value == sbsSingle ? int(QFrame::Box | QFrame::Plain)
                                              : int(QFrame::Panel | QFrame::Sunken));
    w->setLineWidth(1);
    // The frame counts in the label's size hint, so a new border changes the fitted size.
    AdjustSize();
}

TWinControl* TCustomStaticText::FocusControl() const
{
    // The field holds a handle, not a pointer, and is turned back into an object at each call. The
    // result is null when the handle yields no window control.
    return dynamic_cast<TWinControl*>(ObjectFromHandle(focusControl_));
}

void TCustomStaticText::SetFocusControl(TWinControl* value)
{
    focusControl_ = HandleOf(value);
    // The buddy is the Qt widget behind the control; null takes an earlier one away.
    if (auto* w = static_cast<QLabel*>(Widget()))
        w->setBuddy(value != nullptr ? value->Widget() : nullptr);
}

void TCustomStaticText::SetShowAccelChar(bool value)
{
    showAccelChar_ = value;
    // The shown text changes first, because AdjustSize measures what the label holds at that
    // moment.
    ApplyCaption();
    AdjustSize();
}

// ---------------------------------------------------------------------------
// Panel and group box

class TPanelWidget : public QWidget {
public:
    // Set by TPanel's constructor after the widget has been handed to the base class; until then
    // the widget paints nothing.
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (panel == nullptr)
            return;
        QPainter p(this);
        // r shrinks from the outside in: border line, outer bevel, border width, inner bevel, and
        // the caption gets what is left. With no border line, bevels of width 1 on both edges and
        // a border width of 2, the text area lies 1 + 2 + 1 = 4 pixels in from each side.
        QRect r = rect();
        if (panel->borderStyle_ == bsSingle) {
            p.setPen(palette().color(QPalette::WindowText));
            // drawRect's outline reaches one pixel past the given width and height, so the
            // rectangle is made one smaller to keep the right and bottom lines inside the widget.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        DrawEdge(p, r, panel->bevelOuter_, panel->bevelWidth_, palette());
        // Tested against bvNone alone, so bvSpace takes up its width although DrawEdge paints
        // nothing for it.
        if (panel->bevelOuter_ != bvNone)
            r.adjust(panel->bevelWidth_, panel->bevelWidth_, -panel->bevelWidth_, -panel->bevelWidth_);
        r.adjust(panel->borderWidth_, panel->borderWidth_, -panel->borderWidth_, -panel->borderWidth_);
        DrawEdge(p, r, panel->bevelInner_, panel->bevelWidth_, palette());
        if (panel->bevelInner_ != bvNone)
            r.adjust(panel->bevelWidth_, panel->bevelWidth_, -panel->bevelWidth_, -panel->bevelWidth_);
        p.setPen(palette().color(QPalette::WindowText));
        // The caption is read from the panel at each painting, which is why the panel's setters
        // only store their value and ask for a repaint.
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
    // A bevel is at least one pixel wide; to have none, the cut is set to bvNone.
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
    // QGroupBox reads an ampersand in its title as the mark of the shortcut key, so the caption is
    // passed on with its marks, unlike a label's.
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
    // A new QProgressBar is in its reset state, with a value below its minimum; this gives it the
    // range and position held in the fields.
    Apply();
}

void TProgressBar::SetMin(int value)
{
    min_ = value;
    // A minimum above the maximum pulls the maximum along instead of failing: in 0..100,
    // SetMin(150) gives 150..150 and the position follows to 150. SetMax does the same downwards.
    // This keeps min_ <= max_, which std::clamp in SetPosition requires.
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
        // The range has to come first, since QProgressBar ignores a value outside it. With both
        // ends at 0 Qt shows a busy indicator in place of a position.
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
    // The picker starts at the present moment. It is set before the signal is connected.
    w->setDateTime(QDateTime::currentDateTime());
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [this] {
        if (OnChange)
            RunGuarded([this] { OnChange(this); });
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
    // Whole days only: 1900-01-01 gives 2 whatever the time of day, which is left to Time.
    return w != nullptr ? double(DateBase().date().daysTo(w->date())) : 0.0;
}

void TDateTimePicker::SetDate(double value)
{
    // Just the date part is used and the time of day in the widget stays: 2.75 sets 1900-01-01 and
    // ignores the 18:00.
    if (auto* w = static_cast<QDateTimeEdit*>(Widget()))
        w->setDate(FromDateTimeNumber(value).date());
}

double TDateTimePicker::Time() const
{
    const auto* w = static_cast<const QDateTimeEdit*>(Widget());
    // The time is put on the base date, so the day count is 0 and the result is the bare fraction:
    // 18:00 gives 0.75.
    return w != nullptr ? ToDateTimeNumber(QDateTime(DateBase().date(), w->time())) : 0.0;
}

void TDateTimePicker::SetTime(double value)
{
    // The counterpart of SetDate: the whole days of value are ignored and the date in the widget
    // stays.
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
    // Stored even when there is no calendar to show it, so that ApplyFormat can apply it once the
    // picker shows dates again.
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
    // The toolkit resets the time of day for a date format and pins the
    // date for a time format; the value stays as it was here.
    const QDateTime kept = w->dateTime();
    // The platform's short and long date formats and its time format.
    if (kind_ == dtkTime) {
        w->setDisplayFormat(QStringLiteral("H:mm:ss"));
        w->setCalendarPopup(false);
    } else {
        // The characters in quotes are literal text around the year, month and day.
        w->setDisplayFormat(dateFormat_ == dfLong ? QStringLiteral("yyyy'年'M'月'd'日'") : QStringLiteral("yyyy/M/d"));
        w->setCalendarPopup(true);
    }
    // The limits have to go before the kept value returns, because a date outside them would be
    // held to the pinned one.
    w->clearMinimumDateTime();
    w->clearMaximumDateTime();
    w->setDateTime(kept);
    // Switching the popup off and on may leave a different calendar, so the week numbers are set
    // again.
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
        // By default the picture stands in the top left corner in its own size. Stretching fills
        // the whole widget without regard to proportions and takes precedence over centring.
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
    // Changes made to the picture object itself, not only through SetPicture, arrive here and
    // refresh the widget.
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
    // Does not depend on whether the calls above ran the hook. A second run does no harm, since
    // the result is built anew from picture_ each time.
    PictureChanged();
}

void TImage::PictureChanged()
{
    auto* w = static_cast<TImageWidget*>(Widget());
    if (w == nullptr)
        return;
    const TGraphic* graphic = picture_->Graphic();
    // The widget's copy is made from the original graphic at every call, so switching Transparent
    // off brings back the pixels it had removed. An empty picture gives a null image, for which
    // the widget paints nothing.
    w->picture =
        graphic != nullptr && !graphic->Empty() ? graphic->ToImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    if (transparent_ && !w->picture.isNull()) {
        // The lower-left pixel names the colour to leave out, as with glyphs, and again alpha has
        // no part in the comparison.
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
    // Without a picture the control keeps its last size and does not shrink to nothing.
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
    // The left-out pixels are part of the prepared image, so it has to be rebuilt; a repaint alone
    // would show the old one.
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
        // first is the upper or left of the two lines. Shadow before light looks like a groove in
        // the surface, light before shadow like a ridge.
        const QColor first = bevel->bevelStyle_ == bsLowered ? shadow : light;
        const QColor second = bevel->bevelStyle_ == bsLowered ? light : shadow;
        const QRect r = rect();
        // Draws two rows, y and y + 1. That is why the bottom line starts at bottom() - 1: in a
        // bevel 50 high that is 48, and the rows are 48 and 49. The right line is placed the same
        // way.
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
            // The inner frame has the opposite cut, so the two together look like a groove or
            // ridge running round the box, where bsBox has a single edge.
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
    // Drawing into or reloading the bitmap got through Glyph() rebuilds the icon as well, without
    // a call to SetGlyph.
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
    // The number says how the strip is cut, so the icon has to be made again: a bitmap 32 wide is
    // one image with 1 glyph and two of 16 with 2.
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
    // Indexed by the kind's number, so the rows must follow the order of TBitBtnKind. Help and
    // Close have mrNone and leave the form's result alone when clicked.
    static const KindInfo kinds[] = {
        {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
        {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
        {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
    };
    kind_ = value;
    // A custom kind leaves caption, result and flags as they were; any other kind overwrites all
    // of them, so own values have to be set after the kind.
    if (value == bkCustom)
        return;
    SetCaption(QString::fromUtf8(kinds[value].caption));
    SetModalResult(kinds[value].modalResult);
    // OK and Yes become the form's default button, Cancel and No its cancel button. The other
    // kinds clear both flags, also ones set by hand before.
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
}

void TBitBtn::SetLayout(TButtonLayout value)
{
    glyph_.layout = value;
    // A push button has no setting for the side of its icon; reversing the layout direction puts
    // the icon to the right of the text.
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
    // A QToolButton shows only its icon by default, which would hide the caption.
    w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The signal goes to Pressed and not straight to Click, so that the state of the group is
    // settled before the click is passed on.
    QObject::connect(w, &QToolButton::clicked, w, [this] { RunGuarded([this] { Pressed(); }); });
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
        // Qt has already toggled the button when it reports the click, so the state before is the
        // opposite of what it shows now.
        const bool wasDown = !w->isChecked();
        // A button that was up goes down. One that was down goes up when allowAllUp_ is set;
        // otherwise it is put back down, undoing Qt's toggle. SetDown also lifts the rest of the
        // group.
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
    // Qt ignores setChecked on a button that is not checkable, and one without a group is not.
    w->setCheckable(true);
    w->setChecked(value);
    // Only a grouped button going down affects others. This return also ends the recursion: the
    // calls below pass false and come back from here without looking for siblings.
    if (!value || groupIndex_ == 0 || Parent() == nullptr)
        return;
    // A group is made of speed buttons with the same index on the same parent; equal numbers on
    // different panels do not touch each other.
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
    // Leaving the group also lifts the button, because Qt unchecks a button that stops being
    // checkable.
    if (auto* w = static_cast<QToolButton*>(Widget()))
        w->setCheckable(groupIndex_ > 0);
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    glyph_.layout = value;
    // QToolButton can place its text beside or under the icon, so the four layouts fall into these
    // two.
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
    // The scroll area takes ownership of this inner widget. It is the surface that scrolls, and
    // ClientWidget gives it out instead of the scroll area.
    w->setWidget(new QWidget);
    // The contents fill the visible area when they need less room; a minimum size set in
    // ScrollBarChanged is what makes them larger than the view.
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
        // Sets both bars alike. ScrollBarChanged later decides for one bar at a time and also
        // takes its Visible into account.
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

// A range of its own makes the contents that wide or high; the position
// moves the view.
void TScrollBox::ScrollBarChanged(TControlScrollBar& bar)
{
    auto* w = static_cast<QScrollArea*>(Widget());
    if (w == nullptr)
        return;
    const bool horizontal = bar.Kind() == sbHorizontal;
    QScrollBar* scroll = horizontal ? w->horizontalScrollBar() : w->verticalScrollBar();
    // A range of 500 in a view 300 wide makes the contents 500 wide, and the bar then runs from 0
    // to 200. A range of 0 leaves the contents' size alone.
    if (bar.Range() > 0 && w->widget() != nullptr) {
        QWidget* contents = w->widget();
        if (horizontal)
            contents->setMinimumWidth(bar.Range());
        else
            contents->setMinimumHeight(bar.Range());
        // Resized now, because setValue at the end holds the position to the range that follows
        // from this size.
        w->widget()->adjustSize();
    }
    scroll->setSingleStep(bar.Increment());
    scroll->setTracking(true);
    // A hidden bar is off whatever else is set. A visible one comes and goes with the contents
    // under AutoScroll and stays in place without it.
    const Qt::ScrollBarPolicy policy =
        !bar.Visible() ? Qt::ScrollBarAlwaysOff : AutoScroll() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    if (horizontal)
        w->setHorizontalScrollBarPolicy(policy);
    else
        w->setVerticalScrollBarPolicy(policy);
    scroll->setValue(bar.Position());
}

int TScrollBox::ScrollPosOf(const TControlScrollBar& bar) const
{
    const auto* w = static_cast<const QScrollArea*>(Widget());
    if (w == nullptr)
        return bar.Position();
    // The bar on the screen knows where the user has scrolled to; the position stored in bar
    // serves only when there is no widget.
    return (bar.Kind() == sbHorizontal ? w->horizontalScrollBar() : w->verticalScrollBar())->value();
}

} // namespace platform
