/*
 * Turns a text object's template into the text and look that one record shows, then lays it out
 * and draws it. BeforePrint keeps the template text, GetData replaces it with field data or
 * evaluated expressions and may apply a highlight, and AfterPrint puts text and look back, so the
 * three must run in that order for each record. Measuring, splitting and drawing all go through
 * one renderer from frxDrawText(), locked by the caller and given options, then dimensions, then
 * text. Formats and highlights live in lists created on first use. Diff and the nested property
 * methods write the result as XML.
 */
#include "vizadivive/model/components/memo_view.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/xml/diff_attributes.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <algorithm>
#include <cmath>

namespace vizadivive {

using platform::TPropBuilder;
using platform::Variant;

namespace {

// Device lengths from template values, kept inside the integer range.
int RoundInt(double value)
{
    // NaN is the one value that differs from itself; it is caught here because clamp would pass it
    // on and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // The clamp comes before the cast, since a double outside the int range has no defined
    // conversion. With the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

// The value is handed on as it is: callers escape free text with frxEscapeXMLText first, while
// numbers and flags need no escaping.
QString Attr(const char* name, const QString& value)
{
    return frxAttribute(name, value);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QStringList LinesOf(const TfrxWideStrings& memo)
{
    QStringList lines;
    lines.reserve(memo.Count());
    for (int i = 0; i < memo.Count(); ++i)
        lines.append(memo.Get(i));
    return lines;
}

// Characters of the text, a line break counted as one, without joining
// the lines.
qint64 CharsOf(const TfrxWideStrings& memo)
{
    // Three lines of 4 characters count as 12 + 2 = 14. The max keeps an empty memo at 0 instead
    // of -1.
    qint64 chars = std::max(0, memo.Count() - 1);
    for (int i = 0; i < memo.Count(); ++i)
        chars += memo.Get(i).size();
    return chars;
}

// A text longer than MaxTextObjectChars is refused: the report's errors
// name the object, and it is laid out as no text.
bool RefuseLongText(const TfrxCustomMemoView& view)
{
    const qint64 chars = CharsOf(*view.Memo());
    // A text of exactly the limit is still accepted.
    if (chars <= platform::MaxTextObjectChars)
        return false;
    // An object outside a report is refused just the same, but there is nowhere to put the error.
    if (TfrxReportBase* report = frxReportOf(&view)) {
        const QString error = QStringLiteral("文本对象 %1 的文本有 %2 个字符，超过了 %3 个字符的上限，不排版也不绘制")
                                  .arg(view.Name())
                                  .arg(chars)
                                  .arg(platform::MaxTextObjectChars);
        // Each page drawn lays the object out again: the error is said once.
        if (!report->Errors().contains(error))
            report->Errors().append(error);
    }
    return true;
}

// The layout methods take their lines from here, so a refused text measures and draws as an empty
// one while the memo itself stays unchanged.
QStringList LaidOutLines(const TfrxCustomMemoView& view)
{
    if (RefuseLongText(view))
        return {};
    return LinesOf(*view.Memo());
}

// Numeric zero, whatever the value's number kind; a value that is no number is not zero.
bool IsNumericZero(const Variant& value)
{
    // Strings are ruled out before the conversion, so a text field holding "0" is not hidden by
    // HideZeros, whereas a numeric 0 is.
    if (value.IsString() || value.IsNull() || value.IsEmpty() || value.IsArray() || value.IsObject())
        return false;
    try {
        return value.AsDouble() == 0;
    } catch (const platform::Exception&) {
        return false;
    }
}

// Values that cannot be compared count as different, so a highlight condition that yields an
// unsuitable type simply does not match instead of stopping the report.
bool SameValue(const Variant& a, const Variant& b)
{
    try {
        return a == b;
    } catch (const platform::Exception&) {
        return false;
    }
}

// Replaces every occurrence of marker (ASCII case ignored) by the text
// replace gives; with resumeAtStart the search goes on at the replacement,
// which must then not hold the marker itself (a page count never does).
bool ReplaceMacro(QString& text, const QString& marker, const std::function<QString()>& replace, bool resumeAtStart)
{
    bool changed = false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(marker, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const QString value = replace();
        text.replace(at, marker.size(), value);
        changed = true;
        // Going on behind the inserted value keeps its content from being searched again, so a
        // value that holds the marker cannot loop forever.
        from = resumeAtStart ? at : at + value.size();
    }
    return changed;
}

} // namespace

const platform::TTypeInfo& TypeInfoTfrxFormatKind()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxFormatKind"),
                                         {QStringLiteral("fkText"), QStringLiteral("fkNumeric"),
                                          QStringLiteral("fkDateTime"), QStringLiteral("fkBoolean")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxHAlign()
{
    // Diff writes the alignment as its ordinal, so reordering the enumerators would change the
    // meaning of pages already written. The same holds for TfrxVAlign and TfrxFormatKind.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxHAlign"),
                                                              {QStringLiteral("haLeft"), QStringLiteral("haRight"),
                                                               QStringLiteral("haCenter"), QStringLiteral("haBlock")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxVAlign()
{
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxVAlign"),
                                                              {QStringLiteral("vaTop"), QStringLiteral("vaBottom"),
                                                               QStringLiteral("vaCenter")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxScaleFontSize()
{
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxScaleFontSize"),
                                                              {QStringLiteral("sfsWidth"), QStringLiteral("sfsHeight"),
                                                               QStringLiteral("sfsNone")});
    return info;
}

// --- TfrxFormat ------------------------------------------------------------

const platform::TClassInfo& TfrxFormat::StaticClassInfo()
{
    using P = TPropBuilder<TfrxFormat>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxFormat"), TfrxCollectionItem::StaticClassInfo(),
        {
            P::String("DecimalSeparator", &TfrxFormat::DecimalSeparator, &TfrxFormat::SetDecimalSeparator),
            P::String("ThousandSeparator", &TfrxFormat::ThousandSeparator, &TfrxFormat::SetThousandSeparator),
            P::String("FormatStr", &TfrxFormat::FormatStr, &TfrxFormat::SetFormatStr),
            P::Enum("Kind", TypeInfoTfrxFormatKind(), &TfrxFormat::Kind, &TfrxFormat::SetKind).Default(0),
        });
    return info;
}

// A null source or one of another class leaves the format as it was.
void TfrxFormat::Assign(const platform::TPersistent* source)
{
    if (const auto* f = dynamic_cast<const TfrxFormat*>(source)) {
        decimalSeparator_ = f->decimalSeparator_;
        thousandSeparator_ = f->thousandSeparator_;
        formatStr_ = f->formatStr_;
        kind_ = f->kind_;
    }
}

const platform::TClassInfo& TfrxFormatCollection::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxFormatCollection"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

TfrxFormatCollection::TfrxFormatCollection() : TfrxCollection([] { return std::make_unique<TfrxFormat>(); }) {}

// --- TfrxHighlight ---------------------------------------------------------

const platform::TClassInfo& TfrxHighlight::StaticClassInfo()
{
    using P = TPropBuilder<TfrxHighlight>;
    // Color is only a view of the brush fill's back color, so it is not stored: Fill already
    // carries the value.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxHighlight"), TfrxCollectionItem::StaticClassInfo(),
        {
            P::Bool("Active", &TfrxHighlight::Active, &TfrxHighlight::SetActive).NotStored(),
            P::Bool("ApplyFont", &TfrxHighlight::ApplyFont, &TfrxHighlight::SetApplyFont).Default(true),
            P::Bool("ApplyFill", &TfrxHighlight::ApplyFill, &TfrxHighlight::SetApplyFill).Default(true),
            P::Bool("ApplyFrame", &TfrxHighlight::ApplyFrame, &TfrxHighlight::SetApplyFrame).Default(false),
            P::Object("Font", &TfrxHighlight::Font, &TfrxHighlight::SetFont),
            P::Ordinal("Color", platform::TypeInfoTColor(), &TfrxHighlight::Color, &TfrxHighlight::SetColor)
                .NotStored(),
            P::String("Condition", &TfrxHighlight::Condition, &TfrxHighlight::SetCondition),
            P::Enum("FillType", TypeInfoTfrxFillType(), &TfrxHighlight::FillType, &TfrxHighlight::SetFillType)
                .Default(0),
            P::Object("Fill", &TfrxHighlight::Fill, &TfrxHighlight::SetFill),
            P::Object("Frame", &TfrxHighlight::Frame, &TfrxHighlight::SetFrame),
            P::Bool("Visible", &TfrxHighlight::Visible, &TfrxHighlight::SetVisible).Default(true),
        });
    return info;
}

// Font, fill and frame exist from construction on and are later assigned to or replaced by another
// object, never reset to null, so the other methods use them without a check.
TfrxHighlight::TfrxHighlight()
    : font_(std::make_unique<platform::TFont>())
    , fill_(std::make_unique<TfrxBrushFill>())
    , frame_(std::make_unique<TfrxFrame>())
{
    font_->SetName(QStringLiteral("Arial"));
    font_->SetSize(10);
    font_->SetColor(0x0000FF);
    font_->SetCharset(1);
}

TfrxHighlight::~TfrxHighlight() = default;

void TfrxHighlight::Assign(const platform::TPersistent* source)
{
    const auto* h = dynamic_cast<const TfrxHighlight*>(source);
    if (h == nullptr)
        return;
    applyFont_ = h->applyFont_;
    applyFill_ = h->applyFill_;
    applyFrame_ = h->applyFrame_;
    font_->Assign(h->font_.get());
    // SetFill is used rather than a plain Assign because the source's fill may be of another kind,
    // and the object must then be replaced first. The active flag and the Memo pointer are not
    // copied: they belong to this item.
    SetFill(h->fill_.get());
    frame_->Assign(h->frame_.get());
    condition_ = h->condition_;
    visible_ = h->visible_;
}

void TfrxHighlight::SetActive(bool value)
{
    active_ = value;
    // The flag is set before this call because ApplyPreviewHighlight tests Active() itself. Only
    // the first highlight is previewed, and setting the flag to false does not touch the memo's
    // look.
    if (value && Index() == 0 && Memo != nullptr)
        Memo->ApplyPreviewHighlight();
}

void TfrxHighlight::SetFillType(TfrxFillType value)
{
    // Setting the kind it already has must not make a new fill, which would lose the current
    // fill's settings.
    if (value == FillType())
        return;
    // When no fill can be made for the kind, the old one stays, so fill_ is never null. A
    // successful change destroys the old object, and pointers obtained from Fill() before it no
    // longer hold.
    if (auto fill = frxNewFillOfKind(value))
        fill_ = std::move(fill);
}

void TfrxHighlight::SetFill(const TfrxCustomFill* value)
{
    if (value == nullptr)
        return;
    // The kind is matched first so that Assign copies between two fills of the same class. Null is
    // ignored above.
    SetFillType(frxFillKindOf(value));
    fill_->Assign(value);
}

// Fills other than a brush fill have no single back color and report clNone; SetColor leaves such
// fills alone.
platform::TColor TfrxHighlight::Color() const
{
    if (auto* brush = dynamic_cast<const TfrxBrushFill*>(fill_.get()))
        return brush->BackColor();
    return platform::clNone;
}

void TfrxHighlight::SetColor(platform::TColor value)
{
    if (auto* brush = dynamic_cast<TfrxBrushFill*>(fill_.get()))
        brush->SetBackColor(value);
}

const platform::TClassInfo& TfrxHighlightCollection::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxHighlightCollection"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

// The factory gives each new item a plain pointer back to its memo, which SetActive needs. The
// memo holds this collection in its lists and must outlive the items.
TfrxHighlightCollection::TfrxHighlightCollection(TfrxCustomMemoView* memo)
    : TfrxCollection([memo] {
        auto item = std::make_unique<TfrxHighlight>();
        item->Memo = memo;
        return item;
    })
{
}

// --- TfrxCustomMemoView ----------------------------------------------------

namespace {

using O = platform::TObject;

} // namespace

bool TfrxCustomMemoView::OneHighlightWithCondition(const platform::TObject& o)
{
    const auto& m = static_cast<const TfrxCustomMemoView&>(o);
    // The count is tested first because lists_ may still be null. A single highlight with a blank
    // condition is not stored, so merely reading Highlight(), which creates one, leaves no trace
    // in the saved report. Several highlights are written by WriteNestedProperties instead.
    return m.HighlightCount() == 1 && !m.lists_->highlights.Items(0)->Condition().trimmed().isEmpty();
}

// Decides whether DisplayFormat is stored as a property. It asks for the count rather than for
// DisplayFormat(), which would create a format just by being asked. Two or more formats are
// written as a collection by WriteNestedProperties.
bool TfrxCustomMemoView::OneFormat(const platform::TObject& o)
{
    return static_cast<const TfrxCustomMemoView&>(o).FormatCount() == 1;
}

// Creates both lists on the first request, even through a const object; the cast is needed because
// the highlights keep a non-const pointer to their memo. Code that must not create them checks
// FormatCount() or HighlightCount() first and then uses lists_ directly.
TfrxCustomMemoView::TLists& TfrxCustomMemoView::Lists() const
{
    if (lists_ == nullptr)
        lists_ = std::make_unique<TLists>(const_cast<TfrxCustomMemoView*>(this));
    return *lists_;
}

const platform::TClassInfo& TfrxCustomMemoView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomMemoView>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxCustomMemoView>(
        QStringLiteral("TfrxCustomMemoView"), TfrxStretcheable::StaticClassInfo(),
        {
            P::Enum("ScaleFontSize", TypeInfoTfrxScaleFontSize(), &TfrxCustomMemoView::ScaleFontSize,
                    &TfrxCustomMemoView::SetScaleFontSize)
                .Default(qint64(TfrxScaleFontSize::sfsNone)),
            P::Bool("FirstParaBreak", &TfrxCustomMemoView::FirstParaBreak, &TfrxCustomMemoView::SetFirstParaBreak)
                .Default(false),
            P::Bool("LastParaBreak", &TfrxCustomMemoView::LastParaBreak, &TfrxCustomMemoView::SetLastParaBreak)
                .Default(false),
            P::Integer("Cursor", &TfrxCustomMemoView::Cursor, &TfrxCustomMemoView::SetCursor).Default(0),
            P::String("TagStr", &TfrxCustomMemoView::TagStr, &TfrxCustomMemoView::SetTagStr),
            P::String("URL", &TfrxCustomMemoView::URL, &TfrxCustomMemoView::SetURL).NotStored(),
        });
    return info;
}

// The properties both published text objects share, each in its place.
#define KV_MEMO_PROP_AutoWidth(T) P::Bool("AutoWidth", &T::AutoWidth, &T::SetAutoWidth).Default(false)
// Both macros rely on an alias P for the property builder at the place of use, and this one also
// on the alias O. The predicate leaves a spacing of 0 out of the saved report.
#define KV_MEMO_PROP_CharSpacing(T)                                                                                    \
    P::Float("CharSpacing", &T::CharSpacing, &T::SetCharSpacing).Stored([](const O& o) {                               \
        return static_cast<const T&>(o).CharSpacing() != 0;                                                            \
    })

const platform::TClassInfo& TfrxMemoView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxMemoView>;
    using T = TfrxMemoView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxMemoView>(
        QStringLiteral("TfrxMemoView"), TfrxCustomMemoView::StaticClassInfo(),
        {
            KV_MEMO_PROP_AutoWidth(T),
            P::Bool("AllowExpressions", &T::AllowExpressions, &T::SetAllowExpressions).Default(true),
            P::Bool("AllowHTMLTags", &T::AllowHTMLTags, &T::SetAllowHTMLTags).Default(false),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &T::BrushStyle, &T::SetBrushStyle).NotStored(),
            KV_MEMO_PROP_CharSpacing(T),
            P::Bool("Clipped", &T::Clipped, &T::SetClipped).Default(true),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Object("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat).Stored(OneFormat),
            P::String("ExpressionDelimiters", &T::ExpressionDelimiters, &T::SetExpressionDelimiters)
                .Stored([](const O& o) { return static_cast<const T&>(o).ExpressionDelimiters() != u"[,]"; }),
            P::Object("FlowTo", &T::FlowTo, &T::SetFlowTo),
            P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                // A font taken from the parent is not written, so the object goes on following its
                // parent after loading.
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Float("GapX", &T::GapX, &T::SetGapX).Stored([](const O& o) {
                // A value equal to the number in such a predicate is left out when saving, so that
                // number has to be the one a new object starts with. Changing one without the
                // other would alter reports on loading.
                return static_cast<const T&>(o).GapX() != 2;
            }),
            P::Float("GapY", &T::GapY, &T::SetGapY).Stored([](const O& o) {
                return static_cast<const T&>(o).GapY() != 1;
            }),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &T::HAlign, &T::SetHAlign).Default(0),
            P::Bool("HideZeros", &T::HideZeros, &T::SetHideZeros).Default(false),
            P::Object("Highlight", &T::Highlight, &T::SetHighlight).Stored(OneHighlightWithCondition),
            P::Float("LineSpacing", &T::LineSpacing, &T::SetLineSpacing).Stored([](const O& o) {
                return static_cast<const T&>(o).LineSpacing() != 2;
            }),
            // The text is written as the "Text" attribute.
            P::Object("Memo", &T::Memo, &T::SetMemo).NotStored(),
            P::Float("ParagraphGap", &T::ParagraphGap, &T::SetParagraphGap).Stored([](const O& o) {
                return static_cast<const T&>(o).ParagraphGap() != 0;
            }),
            P::Bool("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true),
            P::Integer("Rotation", &T::Rotation, &T::SetRotation).Default(0),
            P::Bool("RTLReading", &T::RTLReading, &T::SetRTLReading).Default(false),
            P::String("Style", &T::Style, &T::SetStyle),
            P::Bool("SuppressRepeated", &T::SuppressRepeated, &T::SetSuppressRepeated).Default(false),
            P::Bool("Underlines", &T::Underlines, &T::SetUnderlines).Default(false),
            P::Bool("UseDefaultCharset", &T::UseDefaultCharset, &T::SetUseDefaultCharset).Default(false),
            P::Bool("WordBreak", &T::WordBreak, &T::SetWordBreak).Default(false),
            P::Bool("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true),
            P::Bool("Wysiwyg", &T::Wysiwyg, &T::SetWysiwyg).Default(true),
            P::Enum("VAlign", TypeInfoTfrxVAlign(), &T::VAlign, &T::SetVAlign).Default(0),
        });
    return info;
}

// Publishes a shorter list than TfrxMemoView: data binding, AllowExpressions, HTML tags and
// FlowTo, among others, are not offered here, though the code of the common base class still
// handles them.
const platform::TClassInfo& TfrxSysMemoView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxSysMemoView>;
    using T = TfrxSysMemoView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxSysMemoView>(
        QStringLiteral("TfrxSysMemoView"), TfrxCustomMemoView::StaticClassInfo(),
        {
            KV_MEMO_PROP_AutoWidth(T),
            KV_MEMO_PROP_CharSpacing(T),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::Object("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat).Stored(OneFormat),
            P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Float("GapX", &T::GapX, &T::SetGapX).Stored([](const O& o) {
                return static_cast<const T&>(o).GapX() != 2;
            }),
            P::Float("GapY", &T::GapY, &T::SetGapY).Stored([](const O& o) {
                return static_cast<const T&>(o).GapY() != 1;
            }),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &T::HAlign, &T::SetHAlign).Default(0),
            P::Bool("HideZeros", &T::HideZeros, &T::SetHideZeros).Default(false),
            P::Object("Highlight", &T::Highlight, &T::SetHighlight).Stored(OneHighlightWithCondition),
            P::Object("Memo", &T::Memo, &T::SetMemo).NotStored(),
            P::Bool("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true),
            P::Integer("Rotation", &T::Rotation, &T::SetRotation).Default(0),
            P::Bool("RTLReading", &T::RTLReading, &T::SetRTLReading).Default(false),
            P::String("Style", &T::Style, &T::SetStyle),
            P::Bool("SuppressRepeated", &T::SuppressRepeated, &T::SetSuppressRepeated).Default(false),
            P::Enum("VAlign", TypeInfoTfrxVAlign(), &T::VAlign, &T::SetVAlign).Default(0),
            P::Bool("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true),
        });
    return info;
}

QString TfrxMemoView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obText"));
}

QString TfrxSysMemoView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obSysText"));
}

#undef KV_MEMO_PROP_AutoWidth
#undef KV_MEMO_PROP_CharSpacing

// One shared object for the whole program, returned by reference and built on the first call.
const platform::Variant& TfrxNullDefault::Value()
{
    static const platform::Variant value = platform::Variant::Null();
    return value;
}

const QString& TfrxDelimitersDefault::Value()
{
    // The comma parts the opening from the closing delimiter, and GetData splits at it.
    // TfrxMemoView's Stored predicate compares with the same text, so the two must change
    // together.
    static const QString value = QStringLiteral("[,]");
    return value;
}

// The look that a highlight may change, kept from GetData until AfterPrint. The fill is a pointer
// because its class can differ from one activation to the next.
struct TfrxCustomMemoView::TSavedLook {
    std::unique_ptr<TfrxCustomFill> fill;
    platform::TFont font;
    TfrxFrame frame;
    bool visible = true;
};

TfrxCustomMemoView::TfrxCustomMemoView(platform::TComponent* owner) : TfrxStretcheable(owner)
{
    // Only these two flags are changed and the other style bits set by the base class stay. This
    // class has its own Diff, WriteNestedProperties and ReadNestedProperty.
    SetfrComponentStyle(quint8((frComponentStyle() & ~csDefaultDiff) | csHandlesNestedProperties));
}

TfrxCustomMemoView::~TfrxCustomMemoView()
{
    // Withdraws the free notification from the target, which would otherwise still refer to this
    // object after its destruction.
    SetFlowTo(nullptr);
}

void TfrxCustomMemoView::SetFlowTo(TfrxCustomMemoView* value)
{
    // The old target is left before the new one is joined, so setting the same target again ends
    // with one registration and not two.
    if (flowTo_ != nullptr)
        flowTo_->RemoveFreeNotification(this);
    flowTo_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TfrxCustomMemoView::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxStretcheable::Notification(component, operation);
    // The target is being destroyed: the pointer is only cleared, because calling SetFlowTo here
    // would reach into the object that is going away.
    if (operation == platform::TOperation::opRemove && component == flowTo_)
        flowTo_ = nullptr;
}

QString TfrxCustomMemoView::Text() const
{
    return memo_.Text();
}

void TfrxCustomMemoView::SetText(const QString& value)
{
    memo_.SetText(value);
}

QByteArray TfrxCustomMemoView::AnsiText() const
{
    return frxWideToAnsi(Text(), Font()->Charset());
}

// The bytes are decoded with the charset of the current font, so the font has to be set before the
// text; AnsiText depends on it in the same way.
void TfrxCustomMemoView::SetAnsiText(const QByteArray& value)
{
    SetText(frxAnsiToWide(value, Font()->Charset()));
}

// Returns the first format and creates it when there is none, so the result is not null. After
// this call FormatCount() is at least 1, which OneFormat and Diff take into account.
TfrxFormat* TfrxCustomMemoView::DisplayFormat() const
{
    TfrxFormatCollection& formats = Lists().formats;
    if (formats.Count() == 0)
        formats.Add();
    return formats.Items(0);
}

TfrxHighlight* TfrxCustomMemoView::Highlight() const
{
    TfrxHighlightCollection& highlights = Lists().highlights;
    if (highlights.Count() == 0)
        highlights.Add();
    return highlights.Items(0);
}

// The renderer is not owned by the memo and carries over what the previous text object set, so
// each use locks it and sets the options again.
TfrxDrawText& TfrxCustomMemoView::Renderer() const
{
    return frxDrawText();
}

// What the height needs beyond the text itself, unscaled. With GapY 1 and a top and bottom line of
// width 1 it is 2 + 0 + 0.5 = 2.5. A drop shadow is added because it takes its room from inside
// the object's height.
double TfrxCustomMemoView::VerticalAllowance() const
{
    const TfrxFrame& f = *Frame();
    double a = 2 * gapY_;
    if (f.Typ() & ftTop)
        a += (f.Width() - 1) / 2;
    if (f.Typ() & ftBottom)
        a += f.Width() / 2;
    if (f.DropShadow())
        a += f.ShadowWidth();
    return a;
}

// The same sum across the width: GapX 2 with a left and right line of width 3 gives 4 + 1 + 1.5 =
// 6.5.
double TfrxCustomMemoView::HorizontalAllowance() const
{
    const TfrxFrame& f = *Frame();
    double a = 2 * gapX_;
    if (f.Typ() & ftLeft)
        a += (f.Width() - 1) / 2;
    if (f.Typ() & ftRight)
        a += f.Width() / 2;
    if (f.DropShadow())
        a += f.ShadowWidth();
    return a;
}

void TfrxCustomMemoView::BeginDraw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                   double offsetY)
{
    // The base call comes first because X and Y are read below, and the offsets have an effect
    // here only through them.
    TfrxStretcheable::BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TfrxFrame& f = *Frame();
    const double w = f.Width();
    // Frame widths, gaps and sizes may each be as large as a coordinate: the
    // sums are worked out wide and held in the coordinates' range.
    const qint64 lx = RoundInt((scaleX * w - 1) / 2);
    const qint64 rx = RoundInt(scaleX * w / 2);
    const qint64 ty = RoundInt((scaleY * w - 1) / 2);
    const qint64 by = RoundInt(scaleY * w / 2);
    const double shadow = f.DropShadow() ? f.ShadowWidth() : 0;
    // The shadow lies inside the object's size, so the text area ends where the shadow begins.
    const qint64 r = X + qint64(RoundInt(scaleX * (Width() - shadow)));
    const qint64 b = Y + qint64(RoundInt(scaleY * (Height() - shadow)));
    const qint64 gx = RoundInt(scaleX * gapX_);
    const qint64 gy = RoundInt(scaleY * gapY_);
    const auto held = [](qint64 value) { return int(std::clamp<qint64>(value, -1'000'000'000, 1'000'000'000)); };
    // At scale 1, with X 100, width 200, GapX 2 and a left and right line of width 1, lx and rx
    // both round to 0: Left is 100 + 0 + 2 = 102 and Right is 300 - 0 - 2 + 1 = 299.
    TextRect.Left = held(((f.Typ() & ftLeft) ? X + lx : X) + gx);
    TextRect.Top = held(((f.Typ() & ftTop) ? Y + ty : Y) + gy);
    TextRect.Right = held(((f.Typ() & ftRight) ? r - rx : r) - gx + 1);
    TextRect.Bottom = held(((f.Typ() & ftBottom) ? b - by : b) - gy + 1);
}

// Sets every option this class controls, since the shared renderer may still hold another
// object's. Callers do this before giving dimensions and text.
void TfrxCustomMemoView::SetRendererOptions(TfrxDrawText& renderer)
{
    renderer.UseDefaultCharset = useDefaultCharset_;
    renderer.UseMonoFont = DrawAsMask();
    renderer.SetFont(*Font());
    renderer.SetOptions(wordWrap_, allowHTMLTags_, rtlReading_, wordBreak_, clipped_, wysiwyg_, rotation_);
    renderer.SetGaps(paragraphGap_, charSpacing_, lineSpacing_);
}

// Loads the renderer with this object's options, rectangles and text; the caller must already hold
// its lock. With AutoWidth it also resizes and moves the object, so methods that seem only to
// read, such as WrapText, can change Width and Left.
void TfrxCustomMemoView::PrepareRenderer(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                         double offsetY)
{
    TfrxDrawText& renderer = Renderer();
    SetRendererOptions(renderer);
    // In the designer the object keeps the size it was given there, even with AutoWidth on.
    if (autoWidth_ && !IsDesigning()) {
        // The text is measured in a large fixed box, because the object's own width is the very
        // thing being worked out.
        renderer.SetDimensions(1, 1, 1, TfrxRect{0, 0, 10000, 10000}, platform::TRect{0, 0, 10000, 10000});
        renderer.SetText(LaidOutLines(*this), false);
        const double oldWidth = Width();
        const double newWidth = renderer.CalcWidth() + HorizontalAllowance();
        SetWidth(newWidth);
        // The edge or center that the alignment refers to stays in place. From Left 100 and width
        // 80 to a new width of 50, right alignment moves Left to 130 and center alignment to 115.
        if (hAlign_ == TfrxHAlign::haRight)
            SetLeft(Left() + oldWidth - newWidth);
        else if (hAlign_ == TfrxHAlign::haCenter)
            SetLeft(Left() + (oldWidth - newWidth) / 2);
        // Siblings aligned to this object have to follow its new position and width.
        if (Parent() != nullptr)
            Parent()->AlignChildren();
    }
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // The scaled rectangle is copied because the second BeginDraw overwrites TextRect with the
    // unscaled one. The renderer is given both.
    const platform::TRect scaled = TextRect;
    // Unscaled it is the same rectangle again.
    if (scaleX != 1 || scaleY != 1 || offsetX != 0 || offsetY != 0)
        BeginDraw(canvas, 1, 1, 0, 0);
    const TfrxRect original{double(TextRect.Left), double(TextRect.Top), double(TextRect.Right),
                            double(TextRect.Bottom)};
    // A scale left from an earlier print run must not affect the screen, so it counts only while
    // printing.
    if (!IsPrinting())
        PrintScale = 1;
    renderer.SetDimensions(scaleX, scaleY, PrintScale, original, scaled);
    // After the measuring above the text is set again, now for the real rectangle and with the
    // paragraph state of this part.
    renderer.SetText(LaidOutLines(*this), firstParaBreak_);
    renderer.SetParaBreaks(firstParaBreak_, lastParaBreak_);
}

// Lays out and draws the object. Outside the designer the page macros are replaced in the memo
// itself, so the new text stays after drawing. A null canvas does the layout, including any
// AutoWidth resize, without underlines or text.
void TfrxCustomMemoView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    QString designText;
    const bool showBinding = IsDesigning() && IsDataField();
    if (!IsDesigning())
        ExtractMacros();
    // In the designer a bound object shows its binding, for example [Orders."Total"], in place of
    // its text. The real text is put back at the end, so drawing does not change the design.
    if (showBinding) {
        designText = Text();
        SetText(QStringLiteral("[%1.\"%2\"]").arg(DataSetName(), DataField()));
    }
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    PrepareRenderer(canvas, scaleX, scaleY, offsetX, offsetY);
    // The base class draws after the layout, so that it sees the width AutoWidth has set, and
    // before the text, so that lines and text lie on top.
    TfrxStretcheable::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    if (canvas != nullptr) {
        if (underlines_ && rotation_ == 0) {
            canvas->Pen()->SetColor(Frame()->Color());
            canvas->Pen()->SetWidth(FrameWidth);
            canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
            canvas->Pen()->SetMode(platform::TPenMode::pmCopy);
            const double step = renderer.LineHeight() * scaleY;
            // A step of zero or less would never reach Y1 and the loop would not end.
            if (step > 0) {
                // At scale 1, with Y 0, Y1 50, line height 15, GapY 1 and LineSpacing 2, the rules
                // fall at 15, 30 and 45. The position stays a double and is rounded only for
                // drawing, so rounding errors do not add up down the page.
                for (double y = Y + step + (gapY_ - lineSpacing_ + 1) * scaleY; y < Y1; y += step) {
                    canvas->MoveTo(X, RoundInt(y));
                    canvas->LineTo(X1, RoundInt(y));
                }
            }
        }
        renderer.DrawText(*canvas, hAlign_, vAlign_);
    }
    renderer.Unlock();
    if (showBinding)
        SetText(designText);
}

// Returns the height the whole text needs at the present width, without resizing the object.
// TextRect is overwritten as a side effect when AutoWidth is off.
double TfrxCustomMemoView::CalcHeight()
{
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    SetRendererOptions(renderer);
    if (autoWidth_) {
        renderer.SetDimensions(1, 1, 1, TfrxRect{0, 0, 10000, 10000}, platform::TRect{0, 0, 10000, 10000});
    } else {
        // No canvas is needed here: the call serves only to work out TextRect at scale 1, whose
        // width decides where lines wrap.
        BeginDraw(nullptr, 1, 1, 0, 0);
        const TfrxRect r{double(TextRect.Left), double(TextRect.Top), double(TextRect.Right), double(TextRect.Bottom)};
        renderer.SetDimensions(1, 1, 1, r, TextRect);
    }
    renderer.SetText(LaidOutLines(*this), false);
    // The result is a whole number: text 30 high with an allowance of 2.5 makes 32.5, which rounds
    // to the even 32.
    const double result = RoundInt(renderer.CalcHeight() + VerticalAllowance());
    renderer.Unlock();
    return result;
}

// Measures as PrepareRenderer does for AutoWidth, but leaves the object's position and size alone
// and returns a rounded width.
double TfrxCustomMemoView::CalcWidth()
{
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    SetRendererOptions(renderer);
    renderer.SetDimensions(1, 1, 1, TfrxRect{0, 0, 10000, 10000}, platform::TRect{0, 0, 10000, 10000});
    renderer.SetText(LaidOutLines(*this), false);
    const double result = RoundInt(renderer.CalcWidth() + HorizontalAllowance());
    renderer.Unlock();
    return result;
}

// Starts a split over several parts and must come before the first DrawPart, which takes its text
// from PartMemo and not from the memo.
void TfrxCustomMemoView::InitPart()
{
    PartMemo = Text();
    firstParaBreak_ = false;
    lastParaBreak_ = false;
}

// Fits as much of PartMemo as the present height holds, leaves that in the memo and puts the rest
// back into PartMemo for the next call. Nothing is painted, since the canvas is null.
double TfrxCustomMemoView::DrawPart()
{
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    SetText(PartMemo);
    PrepareRenderer(nullptr, 1, 1, 0, 0);
    bool paraBreak = false;
    // The renderer still holds the whole layout, so both halves can be taken from it. paraBreak is
    // kept in lastParaBreak_, from where Diff passes it on as the next part's firstParaBreak_.
    PartMemo = renderer.GetOutBoundsText(paraBreak);
    SetText(renderer.GetInBoundsText());
    lastParaBreak_ = paraBreak;
    const double unused = renderer.UnusedSpace();
    renderer.Unlock();
    // When the renderer reports no unused space, the full height is returned in its place.
    return unused == 0 ? Height() : unused;
}

// With wrapWords the text is laid out and returned with the breaks the layout made. Without it
// there is no layout and only the tags are taken out.
QString TfrxCustomMemoView::WrapText(bool wrapWords)
{
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    QString result;
    if (wrapWords) {
        PrepareRenderer(nullptr, 1, 1, 0, 0);
        result = renderer.WrappedText();
    } else {
        result = renderer.DeleteTags(Text());
    }
    renderer.Unlock();
    return result;
}

bool TfrxCustomMemoView::WrappedLines(QStringList& lines)
{
    TfrxDrawText& renderer = Renderer();
    renderer.Lock();
    PrepareRenderer(nullptr, 1, 1, 0, 0);
    lines = renderer.WrappedLines();
    renderer.Unlock();
    // A break inside an entry would make one list entry read as two lines, so the whole list is
    // then given up and the caller gets false. An empty list counts as plain and gives true.
    const bool plain = std::none_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    });
    if (!plain)
        lines.clear();
    return plain;
}

void TfrxCustomMemoView::BeforePrint()
{
    TfrxStretcheable::BeforePrint();
    // AfterPrint restores the template text from here. A bound object needs no copy, because
    // GetData fetches its text anew for each record.
    if (!IsDataField())
        TempMemo = Text();
    // Fitting stops at 1 point: a text that never fits must not loop.
    if (scaleFontSize_ == TfrxScaleFontSize::sfsHeight && StretchMode() == TfrxStretchMode::smDontStretch) {
        // The spacing of one line is not counted against the height. With Height 20 and
        // LineSpacing 2, a measured 24 leaves 2 too many and the font shrinks, while 22 leaves 0
        // and the loop stops.
        while (Font()->Size() > 1 && CalcHeight() - lineSpacing_ - Height() > 0)
            Font()->SetSize(Font()->Size() - 1);
    } else if (scaleFontSize_ == TfrxScaleFontSize::sfsWidth && !wordWrap_ && !autoWidth_) {
        // Fitting by width makes sense only for text that neither wraps nor widens its object,
        // hence the two extra conditions above.
        while (Font()->Size() > 1 && CalcWidth() - Width() > 0)
            Font()->SetSize(Font()->Size() - 1);
    }
}

// Formats a value by aFormat, or by the object's first format when that is null. Null values give
// an empty text, and a value or format string that fails to convert falls back to the plain text
// instead of an error.
QString TfrxCustomMemoView::FormatData(const Variant& value, TfrxFormat* aFormat)
{
    TfrxFormat* format = aFormat != nullptr ? aFormat : DisplayFormat();
    if (value.IsNull())
        return {};
    const QString plain = platform::VarToStr(value);
    try {
        switch (format->Kind()) {
        case TfrxFormatKind::fkText: return plain;
        case TfrxFormatKind::fkNumeric: {
            const QString& f = format->FormatStr();
            const platform::TFormatSettings& sys = platform::FormatSettings();
            QString result;
            if (f.contains(u'#') || f.startsWith(u'0'))
                result = platform::FormatFloat(f, value.AsDouble());
            else if (f.contains(u'd') || f.contains(u'u'))
                result = platform::Format(f, {platform::FormatArg(qint64(std::nearbyint(value.AsDouble())))});
            else
                result = platform::Format(f, {platform::FormatArg(value.AsDouble())});
            // The decimal position is noted before the thousand separators are swapped, because
            // afterwards the two may be the same character. With system separators ',' and '.',
            // "1,234.50" has its decimal at index 5, becomes "1.234.50" and then "1.234,50". One
            // character replaces one, so the index stays right.
            qsizetype decimalAt = -1;
            const QString& ds = format->DecimalSeparator();
            const QString& ts = format->ThousandSeparator();
            if (ds.size() == 1 && ds.at(0) != sys.DecimalSeparator)
                decimalAt = result.lastIndexOf(sys.DecimalSeparator);
            if (ts.size() == 1 && ts.at(0) != sys.ThousandSeparator)
                result.replace(sys.ThousandSeparator, ts.at(0));
            if (decimalAt >= 0)
                result[decimalAt] = ds.at(0);
            return result;
        }
        case TfrxFormatKind::fkDateTime: return platform::FormatDateTime(format->FormatStr(), value.AsDouble());
        case TfrxFormatKind::fkBoolean: {
            const QString& f = format->FormatStr();
            const qsizetype comma = f.indexOf(u',');
            // The format holds the text for false, a comma, then the text for true: "No,Yes" gives
            // "Yes" for true. Without a comma the whole string stands for false and true gives an
            // empty text.
            const bool isTrue = SameValue(value, Variant(true));
            if (comma < 0)
                return isTrue ? QString() : f;
            return isTrue ? f.mid(comma + 1) : f.left(comma);
        }
        }
    } catch (const platform::Exception&) {
        return plain;
    }
    return plain;
}

// Evaluates one expression, leaves the result in Value and returns it formatted. A format written
// after " #" inside the expression takes the place of the one passed in: Amount #n%2,2f evaluates
// Amount with format %2.2f and decimal separator ','.
QString TfrxCustomMemoView::CalcAndFormat(const QString& expression, TfrxFormat* format)
{
    QString expr = expression;
    // Declared at this level because format may point to it until FormatData has returned.
    std::unique_ptr<TfrxFormat> inlineFormat;
    const qsizetype hash = expression.indexOf(QStringLiteral(" #"));
    if (hash >= 0) {
        QString formatText = expression.mid(hash + 2);
        // A ')' after the " #" means that it stood inside a call's arguments, for example in a
        // quoted text, and is part of the expression. An empty format is not taken as one either.
        if (!formatText.contains(u')') && !formatText.isEmpty()) {
            expr = expression.left(hash);
            inlineFormat = std::make_unique<TfrxFormat>();
            const QChar kind = formatText.at(0).toLower();
            if (kind == u'n') {
                inlineFormat->SetKind(TfrxFormatKind::fkNumeric);
                for (QChar& c : formatText) {
                    // The character becomes the separator to show and is turned into '.', which
                    // the formatting functions expect. If there are several, the last one decides
                    // the separator.
                    if (c == u',' || c == u'-' || c == u'.') {
                        inlineFormat->SetDecimalSeparator(QString(c));
                        c = u'.';
                    }
                }
            } else if (kind == u'd' || kind == u't') {
                inlineFormat->SetKind(TfrxFormatKind::fkDateTime);
            } else if (kind == u'b') {
                inlineFormat->SetKind(TfrxFormatKind::fkBoolean);
            }
            inlineFormat->SetFormatStr(formatText.mid(1));
            format = inlineFormat.get();
        }
    }
    // These two values are not known while the data is read, so the macro is written back into the
    // text for ExtractMacros to fill in at drawing time. It gets square brackets whatever
    // delimiters the object uses, as ExtractMacros looks for those.
    if (expr.compare(QStringLiteral("TOTALPAGES#"), Qt::CaseInsensitive) == 0) {
        Value = Variant(QStringLiteral("[TotalPages#]"));
    } else if (expr.compare(QStringLiteral("COPYNAME#"), Qt::CaseInsensitive) == 0) {
        Value = Variant(QStringLiteral("[CopyName#]"));
    } else {
        TfrxReportBase* report = ReportBase();
        // Without a report nothing can be evaluated: the value is null and FormatData turns it
        // into an empty text.
        Value = report != nullptr ? report->Calc(expr) : Variant::Null();
    }
    // Tested on the value and before formatting, since a formatted zero such as "0.00" could no
    // longer be recognized.
    if (hideZeros_ && IsNumericZero(Value))
        return {};
    return FormatData(Value, format);
}

// Fills the object for the current record. The steps build on each other: text and Value first,
// then the highlight that may test Value, then suppression of repeats on the finished text, then
// the length limit, and last the split into the FlowTo object.
void TfrxCustomMemoView::GetData()
{
    TfrxStretcheable::GetData();
    TfrxFormatCollection& formats = Lists().formats;
    // At least one format must exist, because the index used for the expressions below is Count()
    // - 1 at most.
    if (formats.Count() == 0)
        formats.Add();
    if (IsDataField()) {
        TfrxDataSet* ds = DataSet();
        // A blob goes straight into the memo, without formatting.
        if (ds->IsBlobField(DataField())) {
            ds->AssignBlobTo(DataField(), &memo_);
        } else {
            Value = ds->GetValue(DataField());
            // Text fields use the dataset's own display text; with any other kind the object's
            // format is applied to the raw value.
            if (DisplayFormat()->Kind() != TfrxFormatKind::fkText)
                SetText(FormatData(Value));
            else
                SetText(ds->GetDisplayText(DataField()));
            if (hideZeros_ && IsNumericZero(Value))
                SetText(QString());
        }
    } else if (allowExpressions_) {
        const QString& delimiters = expressionDelimiters_;
        // "[,]" gives "[" and "]". Without a comma the opening delimiter stays empty, which
        // switches the expansion off and leaves the text as it is.
        const qsizetype comma = delimiters.indexOf(u',');
        const QString open = comma < 0 ? QString() : delimiters.left(comma);
        const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1);
        QString s = Text();
        if (!open.isEmpty() && s.contains(open)) {
            int formatIndex = 0;
            // Positions count from 1, so the character at i is s[i - 1].
            int i = 1;
            while (i <= s.size()) {
                if (QStringView(s).mid(i - 1).startsWith(open)) {
                    QString inner;
                    int endPos = 0;
                    int startPos = i;
                    frxExtractBracketedText(s, open, close, inner, endPos, startPos);
                    // Equal positions mean that no closing delimiter was found; the rest of the
                    // text then stays as written.
                    if (startPos == endPos)
                        break;
                    // Formats are handed out in the order of the expressions, and the last one
                    // serves all that remain: with two formats the third expression uses the
                    // second.
                    TfrxFormat* f = formats.Items(std::min(formatIndex, formats.Count() - 1));
                    ++formatIndex;
                    const QString value = CalcAndFormat(inner, f);
                    // In "Total: [Sum] pcs" the bracket spans 8 to 12; replacing those 5
                    // characters by "42" gives "Total: 42 pcs" and i becomes 10. Scanning goes on
                    // behind the value, so brackets that come from the data are not evaluated.
                    s.replace(startPos - 1, endPos - startPos + 1, value);
                    i = startPos + int(value.size());
                    continue;
                }
                ++i;
            }
            SetText(s);
        }
    }
    TfrxReportBase* report = ReportBase();
    // Set before the conditions are evaluated, so that they can refer to this object's value.
    // After several expressions it is the value of the last one.
    if (report != nullptr)
        report->SetLocalValue(Value);
    for (int i = 0; i < HighlightCount(); ++i) {
        TfrxHighlight* h = lists_->highlights.Items(i);
        if (h->Condition().isEmpty() || report == nullptr)
            continue;
        // The first highlight whose condition is true wins and the loop ends; later ones are not
        // evaluated.
        if (SameValue(report->Calc(h->Condition()), Variant(true))) {
            if (savedLook_ == nullptr)
                savedLook_ = std::make_unique<TSavedLook>();
            // The look is saved before the highlight changes it. AfterPrint has to run before the
            // next GetData, or the highlighted look would be saved as the original one.
            savedLook_->fill = frxNewFillOfKind(FillType());
            savedLook_->fill->Assign(Fill());
            savedLook_->font.Assign(Font());
            savedLook_->frame.Assign(Frame());
            savedLook_->visible = Visible();
            HighlightActivated = true;
            ApplyHighlight(h);
            break;
        }
    }
    if (suppressRepeated_) {
        const Variant current(Text());
        // The finished text is compared with the last one shown, so A, A, B prints as A, empty, B.
        // LastValue stays unchanged while a text is suppressed, which keeps a longer run of equal
        // texts hidden.
        if (SameValue(LastValue, current))
            SetText(QString());
        else
            LastValue = current;
    }
    // A text past the limit goes onto no page, so neither the pages nor the
    // exports carry it.
    if (RefuseLongText(*this))
        SetText(QString());
    if (flowTo_ != nullptr) {
        // The text is already evaluated, so the part that does not fit is passed on as plain text.
        // Expressions are switched off in the target, because brackets in the data would otherwise
        // be evaluated there.
        InitPart();
        DrawPart();
        flowTo_->SetText(PartMemo);
        flowTo_->SetAllowExpressions(false);
    }
}

void TfrxCustomMemoView::AfterPrint()
{
    if (!IsDataField())
        SetText(TempMemo);
    // The flag shows that savedLook_ exists and belongs to this record; clearing it keeps an old
    // look from being restored for a later record without a highlight.
    if (HighlightActivated) {
        SetFill(savedLook_->fill.get());
        SetFont(&savedLook_->font);
        SetFrame(&savedLook_->frame);
        SetVisible(savedLook_->visible);
        HighlightActivated = false;
    }
    TfrxStretcheable::AfterPrint();
}

namespace {

// A highlight's or a style's font, fill and frame, as far as its flags say.
template <class Look>
void CopyLook(TfrxCustomMemoView& memo, const Look& look)
{
    if (look.ApplyFont())
        memo.SetFont(look.Font());
    if (look.ApplyFill())
        memo.SetFill(look.Fill());
    if (look.ApplyFrame())
        memo.SetFrame(look.Frame());
}

} // namespace

void TfrxCustomMemoView::ApplyHighlight(const TfrxHighlight* highlight)
{
    if (highlight == nullptr)
        return;
    CopyLook(*this, *highlight);
    // Visibility has no flag of its own and is taken over in any case, so a highlight can hide the
    // object.
    SetVisible(highlight->Visible());
}

// The name is kept even when there is no report or the style is not found; the look then stays as
// it is, since ApplyStyle ignores null.
void TfrxCustomMemoView::SetStyle(const QString& value)
{
    style_ = value;
    if (auto* report = dynamic_cast<TfrxReport*>(Report()))
        ApplyStyle(report->Styles().Find(value));
}

void TfrxCustomMemoView::ApplyStyle(const TfrxStyleItem* style)
{
    if (style != nullptr)
        CopyLook(*this, *style);
}

// Shows the first highlight's look without evaluating its condition; the item's active flag alone
// decides.
void TfrxCustomMemoView::ApplyPreviewHighlight()
{
    if (HighlightCount() > 0 && lists_->highlights.Items(0)->Active())
        ApplyHighlight(lists_->highlights.Items(0));
}

void TfrxCustomMemoView::ExtractMacros()
{
    if (!allowExpressions_)
        return;
    // Both macros end in "#]": lines without a '#' hold neither, and the
    // text need not be joined to find that out.
    if (!memo_.Holds(QLatin1Char('#')))
        return;
    QString s = Text();
    bool changed = ReplaceMacro(
        s, QStringLiteral("[TOTALPAGES#]"), [this] { return QString::number(TotalPages); }, true);
    // The call stands on the right of |= so that it runs even when the first macro was already
    // found; a short-circuit || would skip it.
    changed |= ReplaceMacro(
        s, QStringLiteral("[COPYNAME#]"),
        [this] {
            // The name for copy 2 is looked up as the shared variable CopyName2. If there is none,
            // the macro is replaced by an empty text.
            const TfrxVariables& vars = frxSharedVariables();
            const int i = vars.IndexOf(QStringLiteral("CopyName") + QString::number(CopyNo));
            return i < 0 ? QString() : platform::VarToStr(vars.Items(i)->Value());
        },
        false);
    if (changed)
        SetText(s);
}

// Fills in the page count on a copy, so unlike ExtractMacros it leaves the memo unchanged. The
// copy name macro stays in the result.
QString TfrxCustomMemoView::GetComponentText() const
{
    QString s = Text();
    if (allowExpressions_)
        ReplaceMacro(
            s, QStringLiteral("[TOTALPAGES#]"), [this] { return QString::number(TotalPages); }, true);
    return s;
}

// On false, text and delimiters are left untouched, so the caller must check the result before
// using them.
bool TfrxCustomMemoView::ExpressionSource(QString& text, QString& delimiters) const
{
    if (!allowExpressions_)
        return false;
    text = Text();
    delimiters = expressionDelimiters_;
    return true;
}

// Writes the attributes in which this object differs from other, which must be a memo view and not
// null since the cast is unchecked. The text goes out each time, as "u", whether or not it
// differs. The call also moves the paragraph flags on, so it is meant to run once per written
// part.
QString TfrxCustomMemoView::Diff(const TfrxComponent* other) const
{
    const auto* m = static_cast<const TfrxCustomMemoView*>(other);
    QString out = TfrxStretcheable::Diff(other);
    if (autoWidth_ != m->autoWidth_)
        out += Attr("AutoWidth", BoolText(autoWidth_));
    if (frxFloatsDiffer(charSpacing_, m->charSpacing_))
        out += Attr("CharSpacing", platform::FloatToStr(charSpacing_));
    if (frxFloatsDiffer(gapX_, m->gapX_))
        out += Attr("GapX", platform::FloatToStr(gapX_));
    if (frxFloatsDiffer(gapY_, m->gapY_))
        out += Attr("GapY", platform::FloatToStr(gapY_));
    if (hAlign_ != m->hAlign_)
        out += Attr("HAlign", QString::number(int(hAlign_)));
    if (frxFloatsDiffer(lineSpacing_, m->lineSpacing_))
        out += Attr("LineSpacing", platform::FloatToStr(lineSpacing_));
    if (useDefaultCharset_ != m->useDefaultCharset_)
        out += Attr("UseDefaultCharset", BoolText(useDefaultCharset_));
    // Text() ends in a two-character line break, which is cut off so that reading the text back
    // does not add an empty line. No line and one line need no joining.
    if (memo_.Count() == 0)
        out += Attr("u", QString());
    else if (memo_.Count() == 1)
        out += Attr("u", frxEscapeXMLText(memo_.Get(0)));
    else
        out += Attr("u", frxEscapeXMLText(Text().chopped(2)));
    if (frxFloatsDiffer(paragraphGap_, m->paragraphGap_))
        out += Attr("ParagraphGap", platform::FloatToStr(paragraphGap_));
    if (rotation_ != m->rotation_)
        out += Attr("Rotation", QString::number(rotation_));
    if (rtlReading_ != m->rtlReading_)
        out += Attr("RTLReading", BoolText(rtlReading_));
    if (underlines_ != m->underlines_)
        out += Attr("Underlines", BoolText(underlines_));
    if (vAlign_ != m->vAlign_)
        out += Attr("VAlign", QString::number(int(vAlign_)));
    if (wordWrap_ != m->wordWrap_)
        out += Attr("WordWrap", BoolText(wordWrap_));
    // Formats are compared only when this object has exactly one. Asking the other object for
    // DisplayFormat() creates its first format if it has none, so there is something to compare
    // with.
    if (FormatCount() == 1) {
        const TfrxFormat* f = lists_->formats.Items(0);
        const TfrxFormat* g = m->DisplayFormat();
        if (f->Kind() != g->Kind())
            out += Attr("DisplayFormat.Kind", QString::number(int(f->Kind())));
        if (f->DecimalSeparator() != g->DecimalSeparator())
            out += Attr("DisplayFormat.DecimalSeparator", frxEscapeXMLText(f->DecimalSeparator()));
        if (f->ThousandSeparator() != g->ThousandSeparator())
            out += Attr("DisplayFormat.ThousandSeparator", frxEscapeXMLText(f->ThousandSeparator()));
        if (f->FormatStr() != g->FormatStr())
            out += Attr("DisplayFormat.FormatStr", frxEscapeXMLText(f->FormatStr()));
    }
    if (firstParaBreak_)
        out += Attr("FirstParaBreak", QStringLiteral("1"));
    if (lastParaBreak_)
        out += Attr("LastParaBreak", QStringLiteral("1"));
    // The next part starts where this one ended.
    auto* self = const_cast<TfrxCustomMemoView*>(this);
    // A part that ended inside a paragraph makes the next one start inside it. This changes the
    // object in spite of const, so a second Diff in a row can give other flags.
    self->firstParaBreak_ = lastParaBreak_;
    self->lastParaBreak_ = false;
    return out;
}

// Only lists of two or more are written here; a single format or highlight is stored through the
// DisplayFormat and Highlight properties, so nothing is written twice.
void TfrxCustomMemoView::WriteNestedProperties(TfrxXMLItem* item)
{
    if (FormatCount() > 1)
        frxCollectionToXML(&lists_->formats, QStringLiteral("Formats"), item, nullptr, this);
    if (HighlightCount() > 1)
        frxCollectionToXML(&lists_->highlights, QStringLiteral("Highlights"), item, nullptr, this);
}

// Takes the two collections whatever the case of their names and creates the lists if needed.
// False tells the caller that the item is not one of this class's.
bool TfrxCustomMemoView::ReadNestedProperty(TfrxXMLItem* item)
{
    if (item->Name().compare(QStringLiteral("Formats"), Qt::CaseInsensitive) == 0) {
        frxXMLToCollection(&Lists().formats, item, this, nullptr);
        return true;
    }
    if (item->Name().compare(QStringLiteral("Highlights"), Qt::CaseInsensitive) == 0) {
        frxXMLToCollection(&Lists().highlights, item, this, nullptr);
        return true;
    }
    return false;
}

} // namespace vizadivive
