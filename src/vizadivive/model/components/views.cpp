/*
 * Implements the view classes that a report draws and the property tables that describe them: the
 * base view, shapes, stretchable views, lines and pictures. Printing passes a view through
 * BeforePrint, GetData and AfterPrint: the first saves the tag and hyperlink texts, the second
 * replaces them with calculated values, the third puts the saved texts back. Drawing begins with
 * BeginDraw, which turns template units into the device coordinates (X, Y, X1, Y1, DX, DY,
 * FrameWidth) that the later drawing steps read, so none of them may run before it. Diff writes
 * the fields that differ from another view as XML attributes, with derived classes adding to the
 * base result.
 */
#include "vizadivive/model/components/views.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "platform/graphics/raster_images.h"
#include "platform/graphics/stretch_draw.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/xml/diff_attributes.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QFileInfo>
#include <QPainterPath>
#include <cmath>

namespace vizadivive {

using platform::TBrushStyle;
using platform::TCanvas;
using platform::TColor;
using platform::TPenStyle;
using platform::TPropBuilder;

namespace {

// Device coordinates from template values, kept inside the integer range
// with room for the sums drawing makes of them.
int RoundInt(double value)
{
    // NaN is the one value that is not equal to itself. It has to be caught here because it would
    // pass through the clamp, and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // The clamp comes before the cast, since a double outside the int range has no defined
    // conversion. With a limit of 1e9, the sum of two results still fits in 32 bits. Halves go to
    // the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

QString Attr(const char* name, const QString& value)
{
    return frxAttribute(name, value);
}

QChar SeparatorOf(const TfrxHyperlink& link)
{
    // Only the first character of the setting counts, and a semicolon stands in when the setting
    // is empty, so callers get a usable separator either way.
    return link.ValuesSeparator().isEmpty() ? QChar(u';') : link.ValuesSeparator().at(0);
}

// Styles without a dashed or dotted counterpart become solid, fsDouble among them.
// TfrxShapeView::Draw gets its double line by drawing the shape twice, not from a pen style.
TPenStyle PenStyleOf(TfrxFrameStyle style)
{
    switch (style) {
    case TfrxFrameStyle::fsDash: return TPenStyle::psDash;
    case TfrxFrameStyle::fsDot:
    case TfrxFrameStyle::fsAltDot: return TPenStyle::psDot;
    case TfrxFrameStyle::fsDashDot: return TPenStyle::psDashDot;
    case TfrxFrameStyle::fsDashDotDot: return TPenStyle::psDashDotDot;
    default: return TPenStyle::psSolid;
    }
}

// Bounds of a view are written only when they are not 0, their default.
template <double (TfrxComponent::*Get)() const>
bool NonZero(const platform::TObject& o)
{
    // The getter is a template argument, so each instance is a plain function without captured
    // state. The cast is unchecked and holds because these predicates are attached to properties
    // of TfrxView and its descendants.
    return (static_cast<const TfrxView&>(o).*Get)() != 0;
}

} // namespace

// The type descriptions are function-local statics, built on the first call. Class tables in other
// translation units can therefore ask for them during start-up without depending on the order of
// static initialisation. The names stand in ordinal order, which the numeric defaults in the
// property tables rely on: Default(0) for Align means baNone.
const platform::TTypeInfo& TypeInfoTfrxAlign()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxAlign"),
                                         {QStringLiteral("baNone"), QStringLiteral("baLeft"), QStringLiteral("baRight"),
                                          QStringLiteral("baCenter"), QStringLiteral("baWidth"),
                                          QStringLiteral("baBottom"), QStringLiteral("baClient")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxShiftMode()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxShiftMode"),
                                         {QStringLiteral("smDontShift"), QStringLiteral("smAlways"),
                                          QStringLiteral("smWhenOverlapped")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxVisibilityTypes()
{
    // The set is built from its element type, so the element must exist first; both are static
    // because the set description may outlive the call. Three members give the full set the value
    // 1 + 2 + 4 = 7, which is the default of the Visibility property.
    static const auto element =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxVisibilityType"),
                                         {QStringLiteral("vsPreview"), QStringLiteral("vsExport"),
                                          QStringLiteral("vsPrint")});
    static const auto info = platform::TTypeInfo::Set(QStringLiteral("TfrxVisibilityTypes"), element);
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxShapeKind()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxShapeKind"),
                                         {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"),
                                          QStringLiteral("skEllipse"), QStringLiteral("skTriangle"),
                                          QStringLiteral("skDiamond"), QStringLiteral("skDiagonal1"),
                                          QStringLiteral("skDiagonal2")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxStretchMode()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxStretchMode"),
                                         {QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"),
                                          QStringLiteral("smMaxHeight")});
    return info;
}

// Turns a text into a string literal of the given script language, whose name is compared without
// regard to case. In PascalScript it's becomes 'it''s', in BasicScript a"b becomes "a""b", and any
// other language gets backslash escapes.
QString frxQuoteScriptString(const QString& value, const QString& scriptLanguage)
{
    const QString lang = scriptLanguage.toLower();
    if (lang == u"pascalscript") {
        QString s = value;
        return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    if (lang == u"basicscript") {
        // Basic strings know no backslash escapes: a quote is doubled.
        QString s = value;
        return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    QString out = QStringLiteral("\"");
    // One pass over the source handles both characters, so a backslash that was just added is not
    // escaped again, as could happen with two replacements in a row. The input a\b comes out as
    // "a\\b".
    for (QChar c : value) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// Replaces each bracketed expression with its calculated value. Text without an opening bracket,
// or a component that belongs to no report, comes back unchanged, as there is nothing to calculate
// or nobody to do it.
QString frxExpandExpressions(const TfrxComponent& component, const QString& text)
{
    TfrxReportBase* report = frxReportOf(&component);
    if (report == nullptr || !text.contains(u'['))
        return text;
    QString s = text;
    // Positions count from 1 here, matching what frxExtractBracketedText takes and returns, so
    // each access to the QString subtracts 1.
    int i = 1;
    while (i <= s.size()) {
        if (s.at(i - 1) == u'[') {
            QString expr;
            int endPos = 0;
            int startPos = i;
            frxExtractBracketedText(s, QStringLiteral("["), QStringLiteral("]"), expr, endPos, startPos);
            // Equal positions mean that no complete bracket pair was found from here on. The rest
            // of the text stays as it is, and leaving the loop prevents searching the same place
            // forever.
            if (startPos == endPos)
                break;
            const QString value = platform::VarToStr(report->Calc(expr));
            // Both ends are inclusive, hence the + 1. In "No [x]!" the brackets stand at 4 and 6,
            // so 3 characters are replaced from index 3, and with x = 12 the text becomes "No
            // 12!".
            s.replace(startPos - 1, endPos - startPos + 1, value);
            // Scanning goes on behind the inserted value. Brackets inside a calculated value are
            // thus taken as plain text and not calculated again, which also keeps a value that
            // contains its own expression from looping.
            i = startPos + int(value.size());
            continue;
        }
        ++i;
    }
    return s;
}

// Builds a thick line from parallel strokes one pixel apart, leaving colour, style and stroke
// width to the pen the caller has set. The strokes are shifted across the main direction of the
// line: down for a flat line, sideways for a steep one or one at exactly 45 degrees.
void frxDrawThickLine(TCanvas& canvas, int x1, int y1, int x2, int y2, int width)
{
    // A width of 0 still gives one stroke. Width 3 runs from -1 to 1, while width 4 runs from -2
    // to 1, so an even width has its extra stroke on the left or upper side.
    const int w = width == 0 ? 1 : width;
    const int from = -(w / 2);
    const int to = w % 2 == 0 ? w / 2 - 1 : w / 2;
    const bool horizontal = std::abs(x2 - x1) > std::abs(y2 - y1);
    for (int i = from; i <= to; ++i) {
        if (horizontal) {
            canvas.MoveTo(x1, y1 + i);
            canvas.LineTo(x2, y2 + i);
        } else {
            canvas.MoveTo(x1 + i, y1);
            canvas.LineTo(x2 + i, y2);
        }
    }
}

// --- TfrxView --------------------------------------------------------------

const platform::TClassInfo& TfrxView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxView>;
    const auto& ev = TypeInfoTfrxNotifyEvent();
    // Printable is not stored because it is one bit of Visibility, which is; saving both would
    // write the same fact twice. The position and size use NonZero in place of a default value.
    // Descendants name this table as their parent and add their own properties to it.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxView"), TfrxReportComponent::StaticClassInfo(),
        {
            P::Enum("Align", TypeInfoTfrxAlign(), &TfrxView::Align, &TfrxView::SetAlign).Default(0),
            P::Bool("Printable", &TfrxView::Printable, &TfrxView::SetPrintable).NotStored(),
            P::Enum("ShiftMode", TypeInfoTfrxShiftMode(), &TfrxView::ShiftMode, &TfrxView::SetShiftMode)
                .Default(qint64(TfrxShiftMode::smAlways)),
            P::Float("Left", &TfrxView::Left, &TfrxView::SetLeft).Stored(NonZero<&TfrxView::Left>),
            P::Float("Top", &TfrxView::Top, &TfrxView::SetTop).Stored(NonZero<&TfrxView::Top>),
            P::Float("Width", &TfrxView::Width, &TfrxView::SetWidth).Stored(NonZero<&TfrxView::Width>),
            P::Float("Height", &TfrxView::Height, &TfrxView::SetHeight).Stored(NonZero<&TfrxView::Height>),
            P::Integer("GroupIndex", &TfrxView::GroupIndex, &TfrxView::SetGroupIndex).Default(0),
            P::Set("Restrictions", TypeInfoTfrxRestrictions(), &TfrxView::Restrictions, &TfrxView::SetRestrictions)
                .Default(0),
            P::Bool("Visible", &TfrxView::Visible, &TfrxView::SetVisible).Default(true),
            P::String("OnAfterData", &TfrxView::GetOnAfterData, &TfrxView::SetOnAfterData, ev),
            P::String("OnAfterPrint", &TfrxView::GetOnAfterPrint, &TfrxView::SetOnAfterPrint, ev),
            P::String("OnBeforePrint", &TfrxView::GetOnBeforePrint, &TfrxView::SetOnBeforePrint, ev),
            P::String("OnPreviewClick", &TfrxView::GetOnPreviewClick, &TfrxView::SetOnPreviewClick,
                      TypeInfoTfrxPreviewClickEvent()),
            P::String("OnPreviewDblClick", &TfrxView::GetOnPreviewDblClick, &TfrxView::SetOnPreviewDblClick,
                      TypeInfoTfrxPreviewClickEvent()),
            P::Object("Hyperlink", &TfrxView::Hyperlink, &TfrxView::SetHyperlink),
            P::String("Hint", &TfrxView::Hint, &TfrxView::SetHint),
            P::Bool("ShowHint", &TfrxView::ShowHint, &TfrxView::SetShowHint).Default(false),
            P::Set("Visibility", TypeInfoTfrxVisibilityTypes(), &TfrxView::Visibility, &TfrxView::SetVisibility)
                .Default(7),
        });
    return info;
}

TfrxView::TfrxView(platform::TComponent* owner) : TfrxReportComponent(owner)
{
    // The flag is added to whatever the base class has set. TfrxShapeView, TfrxCustomLineView and
    // TfrxPictureView take it out again in their own constructors, which run after this one.
    SetfrComponentStyle(frComponentStyle() | csDefaultDiff);
}

TfrxView::~TfrxView() = default;

TfrxReportBase* TfrxView::ReportBase() const
{
    return frxReportOf(this);
}

// The link object is created on first use, so a view without data carries no more than an empty
// pointer. Clearing a dataset that was never set does not create one either.
void TfrxView::SetDataSet(TfrxDataSet* value)
{
    if (dataSet_ == nullptr) {
        if (value == nullptr)
            return;
        dataSet_ = std::make_unique<TfrxDataSetLink>();
    }
    dataSet_->Set(this, value);
}

QString TfrxView::DataSetName() const
{
    return dataSet_ != nullptr ? dataSet_->Name() : QString();
}

void TfrxView::SetDataSetName(const QString& value)
{
    if (dataSet_ == nullptr)
        dataSet_ = std::make_unique<TfrxDataSetLink>();
    // The name is looked up from the report where there is one, and from the page otherwise.
    // Unlike SetDataSet, this creates the link even for an empty name.
    dataSet_->SetName(this, Report() != nullptr ? Report() : Page(), value);
}

// The notice is passed on to the link so that it can drop a dataset that is going away. The base
// class has to see it as well, because it may hold references of its own.
void TfrxView::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxReportComponent::Notification(component, operation);
    if (dataSet_ != nullptr)
        dataSet_->Forget(component, operation);
}

// Creates a brush fill on first request, even through a const view, and the view owns it. The
// pointer stays valid until the kind of fill changes. Code that merely reads should use
// FillOrDefault, which allocates nothing.
TfrxCustomFill* TfrxView::Fill() const
{
    if (fill_ == nullptr)
        fill_ = std::make_unique<TfrxBrushFill>();
    return fill_.get();
}

// Views that never touched their fill share one static default brush fill. It is returned as const
// because a change to it would show in all of them.
const TfrxCustomFill* TfrxView::FillOrDefault() const
{
    static const TfrxBrushFill plain;
    return fill_ != nullptr ? fill_.get() : &plain;
}

// Changing the kind throws away the old fill object with its settings, so pointers taken from
// Fill() earlier are no longer valid and the kind must be set before the details. Asking for the
// present kind keeps the object and its settings. A kind that yields no object leaves the old fill
// in place.
void TfrxView::SetFillType(TfrxFillType value)
{
    if (value == FillType())
        return;
    auto fill = frxNewFillOfKind(value);
    if (fill == nullptr)
        return;
    fill_ = std::move(fill);
    if (TfrxReportBase* report = ReportBase())
        report->UpdateInspector();
}

void TfrxView::SetFill(const TfrxCustomFill* value)
{
    if (value == nullptr)
        return;
    // The kind is matched first so that Assign copies between fills of the same class. The
    // settings are copied, and the caller keeps ownership of value.
    SetFillType(frxFillKindOf(value));
    Fill()->Assign(value);
}

// Fills other than a brush report bsClear. DrawWithPenAndBrush therefore takes its second route
// for them, and DrawShape paints the actual fill.
TBrushStyle TfrxView::BrushStyle() const
{
    if (auto* brush = platform::DownCast<const TfrxBrushFill>(FillOrDefault()))
        return brush->Style();
    return TBrushStyle::bsClear;
}

void TfrxView::SetBrushStyle(TBrushStyle value)
{
    if (auto* brush = dynamic_cast<TfrxBrushFill*>(Fill()))
        brush->SetStyle(value);
}

TColor TfrxView::Color() const
{
    if (auto* brush = platform::DownCast<const TfrxBrushFill>(FillOrDefault()))
        return brush->BackColor();
    if (auto* gradient = platform::DownCast<const TfrxGradientFill>(FillOrDefault()))
        return gradient->GetColor();
    return platform::clNone;
}

// Has an effect on brush fills only. A gradient keeps its colours, although Color() can read one
// from it.
void TfrxView::SetColor(TColor value)
{
    if (auto* brush = dynamic_cast<TfrxBrushFill*>(Fill()))
        brush->SetBackColor(value);
}

void TfrxView::SetPrintable(bool value)
{
    // Changes the print bit alone and leaves preview and export as they were. The casts bring the
    // result back to 8 bits, since the bit operators work on int.
    visibility_ = value ? quint8(visibility_ | vsPrint) : quint8(visibility_ & ~vsPrint);
}

// Derives the hyperlink kind from the first character, which is then dropped: "@5" becomes page
// number 5 and "#top" the anchor "top". Other text is kept whole as a URL. An empty text leaves
// the present hyperlink alone, so this cannot be used to clear it.
void TfrxView::SetURL(const QString& value)
{
    if (value.isEmpty())
        return;
    if (value.startsWith(u'@')) {
        hyperlink_.SetKind(TfrxHyperlinkKind::hkPageNumber);
        hyperlink_.SetValue(value.mid(1));
    } else if (value.startsWith(u'#')) {
        hyperlink_.SetKind(TfrxHyperlinkKind::hkAnchor);
        hyperlink_.SetValue(value.mid(1));
    } else {
        hyperlink_.SetKind(TfrxHyperlinkKind::hkURL);
        hyperlink_.SetValue(value);
    }
}

// Stores the canvas, scale and offset and derives the device box from them. A null canvas is
// stored too, which is why the drawing steps test Canvas before using it. Changes to the bounds
// after this call have no effect until it is called again.
void TfrxView::BeginDraw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    Canvas = canvas;
    ScaleX = scaleX;
    ScaleY = scaleY;
    OffsetX = offsetX;
    OffsetY = offsetY;
    // Each walks up the parents: once each.
    const double left = AbsLeft();
    const double top = AbsTop();
    X = RoundInt(left * scaleX + offsetX);
    Y = RoundInt(top * scaleY + offsetY);
    // The right edge is rounded from its own position and not built from X plus a rounded width,
    // so two views that touch in the template also touch on the device. With left 10.4 and width
    // 10.4 at scale 1, X is 10 and X1 is 21; rounding the width separately would give 20.
    X1 = RoundInt((left + Width()) * scaleX + offsetX);
    Y1 = RoundInt((top + Height()) * scaleY + offsetY);
    // The box shrinks by the shadow width to leave room for the shadow inside the view's bounds.
    // DX and DY are taken afterwards and so measure the reduced box.
    if (frame_.DropShadow()) {
        X1 -= RoundInt(frame_.ShadowWidth() * scaleX);
        Y1 -= RoundInt(frame_.ShadowWidth() * scaleY);
    }
    DX = X1 - X;
    DY = Y1 - Y;
    FrameWidth = RoundInt(frame_.Width() * scaleX);
}

void TfrxView::DrawBackground()
{
    if (Canvas == nullptr)
        return;
    // Where a side has a frame line, the fill is extended by half the line width so that no gap
    // shows between the two. An odd device width has one pixel more, which goes to the right and
    // bottom. At width 1 and scale 1, hx is 0 and ex is 1, so the fill ends at X1 + 1 on a framed
    // right side.
    const double w = frame_.Width();
    const int hx = RoundInt(w * ScaleX / 2);
    const int hy = RoundInt(w * ScaleY / 2);
    const int ex = RoundInt(w * ScaleX) % 2;
    const int ey = RoundInt(w * ScaleY) % 2;
    const quint8 typ = frame_.Typ();
    FillOrDefault()->Draw(*Canvas, (typ & ftLeft) ? X - hx : X, (typ & ftTop) ? Y - hy : Y,
                          (typ & ftRight) ? X1 + hx + ex : X1, (typ & ftBottom) ? Y1 + hy + ey : Y1, ScaleX, ScaleY);
}

void TfrxView::DrawFrame()
{
    if (Canvas != nullptr)
        frame_.Draw(*Canvas, X, Y, X1, Y1, ScaleX, ScaleY);
}

void TfrxView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // The background goes first, as it reaches under the frame lines and would otherwise cover
    // them.
    DrawBackground();
    DrawFrame();
}

// Saves the texts that GetData overwrites, so it must run before GetData, with AfterPrint
// following. It also gives the report this view as its Self value, ready for the expressions
// calculated next.
void TfrxView::BeforePrint()
{
    TfrxReportComponent::BeforePrint();
    TempTag = tagStr_;
    TempHyperlink = hyperlink_.Value();
    if (TfrxReportBase* report = ReportBase())
        report->SetSelfValue(platform::Variant::FromObject(this));
}

// Replaces the expressions in the tag and the hyperlink with their values for the current data.
// The texts are changed in place, so without the AfterPrint restore the next record would print
// the values of this one.
void TfrxView::GetData()
{
    TfrxReportBase* report = ReportBase();
    if (tagStr_->contains(u'['))
        tagStr_ = frxExpandExpressions(*this, tagStr_);
    const QChar separator = SeparatorOf(hyperlink_);
    const QString separatorText(separator);
    // Several values may share the field, split by the separator: "[a];[b]" with a = 1 and b = 2
    // becomes "1;2". If the split yields no items, the text is expanded as a whole.
    if (hyperlink_.Value().contains(u'[')) {
        QStringList items;
        frxSplitBySeparator(items, hyperlink_.Value(), separator);
        if (items.isEmpty()) {
            hyperlink_.SetValue(frxExpandExpressions(*this, hyperlink_.Value()));
        } else {
            for (QString& item : items)
                item = frxExpandExpressions(*this, item);
            hyperlink_.SetValue(items.join(separatorText));
        }
    }
    // Comes after the expansion of Value and overwrites it, so Expression wins when both are
    // filled. Each part between separators is calculated on its own.
    if (!hyperlink_.Expression().isEmpty() && report != nullptr) {
        QStringList items;
        frxSplitBySeparator(items, hyperlink_.Expression(), separator);
        if (items.isEmpty())
            items.append(hyperlink_.Expression());
        QStringList values;
        for (const QString& item : items) {
            const platform::Variant v = report->Calc(item);
            QString text = platform::VarToStr(v);
            // String results are written as literals of the report's script language, except for a
            // URL, which must stay plain text. In PascalScript the string Bob and the number 5
            // give 'Bob';5, so text and numbers can still be told apart.
            if (v.IsString() && hyperlink_.Kind() != TfrxHyperlinkKind::hkURL)
                text = frxQuoteScriptString(text, report->ScriptLanguage());
            values.append(text);
        }
        hyperlink_.SetValue(values.join(separatorText));
    }
}

// Value is the one part of the hyperlink to restore, because GetData leaves the kind and the
// expression unchanged.
void TfrxView::AfterPrint()
{
    TfrxReportComponent::AfterPrint();
    tagStr_ = TempTag;
    hyperlink_.SetValue(TempHyperlink);
}

// Lists the fields that differ from other, with the values of this view and with enumerations as
// ordinals. The cast is unchecked, so other must be a TfrxView, and derived versions need an
// object of their own class.
QString TfrxView::Diff(const TfrxComponent* other) const
{
    const auto* v = static_cast<const TfrxView*>(other);
    QString out = TfrxReportComponent::Diff(other);
    if (align_ != v->align_)
        out += Attr("Align", QString::number(int(align_)));
    out += frame_.Diff(v->frame_);
    if (cursor_ != v->cursor_)
        out += Attr("Cursor", QString::number(cursor_));
    if (visibility_ != v->visibility_)
        out += Attr("Visibility", QString::number(visibility_));
    if (tagStr_ != v->tagStr_)
        out += Attr("TagStr", frxEscapeXMLText(tagStr_));
    // The kind is written ahead of the fill's own attributes, because setting a kind replaces the
    // fill object. Both sides are read through FillOrDefault, so a comparison does not create
    // fills.
    if (FillType() != v->FillType())
        out += Attr("FillType", QString::number(int(FillType())));
    out += FillOrDefault()->Diff(v->FillOrDefault(), QStringLiteral("Fill"));
    out += hyperlink_.Diff(v->hyperlink_, QStringLiteral("Hyperlink"));
    return out;
}

// --- TfrxShapeView ---------------------------------------------------------

const platform::TClassInfo& TfrxShapeView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxShapeView>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxShapeView>(
        QStringLiteral("TfrxShapeView"), TfrxView::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TfrxShapeView::Color, &TfrxShapeView::SetColor)
                .NotStored(),
            P::Integer("Cursor", &TfrxShapeView::Cursor, &TfrxShapeView::SetCursor).Default(0),
            P::Integer("Curve", &TfrxShapeView::Curve, &TfrxShapeView::SetCurve).Default(0),
            P::Enum("FillType", TypeInfoTfrxFillType(), &TfrxShapeView::FillType, &TfrxShapeView::SetFillType)
                .Default(0),
            P::Object("Fill", &TfrxShapeView::Fill, &TfrxShapeView::SetFill),
            P::Object("Frame", &TfrxShapeView::Frame, &TfrxShapeView::SetFrame),
            P::Enum("Shape", TypeInfoTfrxShapeKind(), &TfrxShapeView::Shape, &TfrxShapeView::SetShape).Default(0),
            P::String("TagStr", &TfrxShapeView::TagStr, &TfrxShapeView::SetTagStr),
            P::String("URL", &TfrxShapeView::URL, &TfrxShapeView::SetURL).NotStored(),
        });
    return info;
}

TfrxShapeView::TfrxShapeView(platform::TComponent* owner) : TfrxView(owner)
{
    // Takes back the flag that the TfrxView constructor has just set; this class adds its shape to
    // the result in its own Diff.
    SetfrComponentStyle(frComponentStyle() & ~csDefaultDiff);
}

QString TfrxShapeView::Diff(const TfrxComponent* other) const
{
    QString out = TfrxView::Diff(other);
    if (shape_ != static_cast<const TfrxShapeView*>(other)->shape_)
        out += Attr("Shape", QString::number(int(shape_)));
    return out;
}

QString TfrxShapeView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obShape"));
}

// A double frame is produced by drawing the shape twice, the second time inside the first. For
// this the view's own style and bounds are changed for a moment and restored at the end, so code
// called in between sees the temporary values.
void TfrxShapeView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (Frame()->Style() != TfrxFrameStyle::fsDouble) {
        BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
        DrawWithPenAndBrush();
        return;
    }
    // The style has to be a single line during both passes. The bounds are saved before the second
    // pass moves them.
    Frame()->SetStyle(TfrxFrameStyle::fsSolid);
    const double l = Left(), t = Top(), w = Width(), h = Height();
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawWithPenAndBrush();
    const double fw = Frame()->Width();
    // The inner shape is inset according to its form, because slanted sides need more distance
    // than straight ones. A rectangle of 100 by 50 at 0, 0 with frame width 1 gets an inner one of
    // 96 by 46 at 2, 2. A diagonal is not shrunk, only its left edge moves by two frame widths,
    // giving a parallel line.
    switch (shape_) {
    case TfrxShapeKind::skTriangle: SetBounds(l + 4 * fw, t + 4 * fw, w - 8 * fw, h - 6 * fw); break;
    case TfrxShapeKind::skDiamond: SetBounds(l + 3 * fw, t + 3 * fw, w - 6 * fw, h - 6 * fw); break;
    case TfrxShapeKind::skDiagonal1:
    case TfrxShapeKind::skDiagonal2: SetLeft(l + 2 * fw); break;
    default: SetBounds(l + 2 * fw, t + 2 * fw, w - 4 * fw, h - 4 * fw); break;
    }
    // The device box still describes the outer shape, so it has to be calculated again from the
    // changed bounds.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawWithPenAndBrush();
    Frame()->SetStyle(TfrxFrameStyle::fsDouble);
    SetLeft(l);
    SetTop(t);
    SetWidth(w);
    SetHeight(h);
}

void TfrxShapeView::DrawWithPenAndBrush()
{
    if (Canvas == nullptr)
        return;
    TCanvas& c = *Canvas;
    const TColor frameColor = Frame()->Color();
    c.Pen()->SetColor(frameColor);
    c.Pen()->SetWidth(FrameWidth);
    c.Brush()->SetStyle(TBrushStyle::bsSolid);
    c.SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
    // A frame colour of clNone switches the pen off, so the shape has a filled area without an
    // outline.
    c.Pen()->SetStyle(frameColor == platform::clNone ? TPenStyle::psClear : PenStyleOf(Frame()->Style()));
    if (BrushStyle() == TBrushStyle::bsSolid) {
        if (Color() == platform::clNone)
            c.Brush()->SetStyle(TBrushStyle::bsClear);
        else
            c.Brush()->SetColor(Color());
        DrawShape();
        return;
    }
    // A patterned brush takes two passes: first the area in the background colour, if there is
    // one, then the pattern over it in the frame colour. A solid brush needs one pass and has
    // returned above.
    if (Color() != platform::clNone) {
        c.Brush()->SetColor(Color());
        DrawShape();
    }
    c.Brush()->SetStyle(BrushStyle());
    c.Brush()->SetColor(frameColor);
    DrawShape();
}

// Draws the chosen shape with the pen and brush already set and reads the box from BeginDraw.
// Canvas is not tested here; DrawWithPenAndBrush has done that.
void TfrxShapeView::DrawShape()
{
    TCanvas& c = *Canvas;
    const bool diagonal = shape_ == TfrxShapeKind::skDiagonal1 || shape_ == TfrxShapeKind::skDiagonal2;
    const platform::TPoint triangle[] = {{X1, Y1}, {X, Y1}, {X + DX / 2, Y}, {X1, Y1}};
    const platform::TPoint diamond[] = {{X + DX / 2, Y}, {X1, Y + DY / 2}, {X + DX / 2, Y1}, {X, Y + DY / 2}};
    // A curve of 0 means a quarter of the shorter side, so a box of 100 by 40 gets corners of 10.
    // Other values are multiplied by 10 and the scale: a curve of 2 at scale 1.5 gives 30.
    const int corner = curve_ != 0 ? RoundInt(curve_ * ScaleX * 10) : std::min(DX, DY) / 4;
    auto outline = [&] {
        switch (shape_) {
        case TfrxShapeKind::skRectangle: c.Rectangle(X, Y, X1 + 1, Y1 + 1); break;
        case TfrxShapeKind::skRoundRectangle: c.RoundRect(X, Y, X1 + 1, Y1 + 1, corner, corner); break;
        case TfrxShapeKind::skEllipse: c.Ellipse(X, Y, X1 + 1, Y1 + 1); break;
        case TfrxShapeKind::skTriangle: c.Polygon(triangle); break;
        case TfrxShapeKind::skDiamond: c.Polygon(diamond); break;
        case TfrxShapeKind::skDiagonal1: frxDrawThickLine(c, X, Y1, X1, Y, FrameWidth); break;
        case TfrxShapeKind::skDiagonal2: frxDrawThickLine(c, X, Y, X1, Y1, FrameWidth); break;
        }
    };
    // Diagonals are left out because a line encloses no area to clip to. Brush fills need no
    // clipping either, as the canvas brush fills the shape while it is drawn.
    if (!diagonal && FillType() != TfrxFillType::ftBrush) {
        // The fill paints inside the outline only.
        const QRegion saved = c.ClipRegion();
        // The region and the fact that a clip was set are remembered separately, because having no
        // clip is restored by a different call from setting an old one.
        const bool hadClip = c.HasClip();
        c.BeginPath();
        // Between BeginPath and EndPath the shape is recorded as a path, which then becomes the
        // clip. The rectangular fill of DrawBackground is thereby cut to the form of the shape.
        outline();
        c.EndPath();
        c.SelectClipPath();
        DrawBackground();
        // The shape is drawn once more below for its outline. With a filling brush that would
        // cover the fill just painted.
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        if (hadClip)
            c.SetClipRegion(saved);
        else
            c.ResetClip();
    }
    outline();
}

// --- TfrxStretcheable ------------------------------------------------------

const platform::TClassInfo& TfrxStretcheable::StaticClassInfo()
{
    using P = TPropBuilder<TfrxStretcheable>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxStretcheable"), TfrxView::StaticClassInfo(),
                                    {
                                        P::Enum("StretchMode", TypeInfoTfrxStretchMode(),
                                                &TfrxStretcheable::StretchMode, &TfrxStretcheable::SetStretchMode)
                                            .Default(0),
                                    });
    return info;
}

TfrxStretcheable::TfrxStretcheable(platform::TComponent* owner) : TfrxView(owner) {}

// --- TfrxCustomLineView ----------------------------------------------------

const platform::TClassInfo& TfrxCustomLineView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomLineView>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxCustomLineView>(QStringLiteral("TfrxCustomLineView"),
                                                            TfrxStretcheable::StaticClassInfo(),
                                                            {
                                                                P::Ordinal("Color", platform::TypeInfoTColor(),
                                                                           &TfrxCustomLineView::LineColor,
                                                                           &TfrxCustomLineView::SetLineColor)
                                                                    .Default(platform::clNone),
                                                                P::String("TagStr", &TfrxCustomLineView::TagStr,
                                                                          &TfrxCustomLineView::SetTagStr),
                                                            });
    return info;
}

TfrxCustomLineView::TfrxCustomLineView(platform::TComponent* owner) : TfrxStretcheable(owner)
{
    SetfrComponentStyle(frComponentStyle() & ~csDefaultDiff);
}

// Sets all three switches from one number: 0 is a straight line, 1 a diagonal, 2 a diagonal with
// an arrow at the end, 3 with one at the start, 4 with both. Any other non-zero number gives a
// plain diagonal.
void TfrxCustomLineView::ApplyDesignFlags(quint16 flags)
{
    diagonal_ = flags != 0;
    arrowEnd_ = flags == 2 || flags == 4;
    arrowStart_ = flags == 3 || flags == 4;
}

void TfrxCustomLineView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (!diagonal_) {
        // A line that is not diagonal is straightened along its longer side, and one frame side
        // then serves as the line. A view 3 wide and 100 high gets width 0 and a left frame; equal
        // sides count as vertical. The view itself keeps these values, and they must be set before
        // BeginDraw reads the bounds.
        if (Height() >= Width()) {
            SetWidth(0);
            Frame()->SetTyp(ftLeft);
        } else {
            SetHeight(0);
            Frame()->SetTyp(ftTop);
        }
    }
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    if (Canvas == nullptr)
        return;
    if (!diagonal_) {
        DrawFrame();
        DrawArrows();
        return;
    }
    // Without a colour or a width the line is invisible, and its arrows are left out as well.
    if (Frame()->Color() == platform::clNone || Frame()->Width() == 0)
        return;
    TCanvas& c = *Canvas;
    if (color_ == platform::clNone) {
        c.Brush()->SetStyle(TBrushStyle::bsClear);
    } else {
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Brush()->SetColor(color_);
    }
    c.Pen()->SetColor(Frame()->Color());
    // The thickness comes from the number of strokes in frxDrawThickLine, so each stroke is one
    // pixel wide. A wider pen would add to it.
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(PenStyleOf(Frame()->Style()));
    frxDrawThickLine(c, X, Y, X1, Y1, FrameWidth);
    DrawArrows();
}

QString TfrxCustomLineView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obLine"));
}

// The tip sits at the second point passed. For the start arrow the ends are therefore swapped, so
// that it points away from the line.
void TfrxCustomLineView::DrawArrows()
{
    if (arrowStart_)
        DrawArrow(X1, Y1, X, Y);
    if (arrowEnd_)
        DrawArrow(X, Y, X1, Y1);
}

// Finds the point on the line that lies one arrow length before the tip x2, y2 and sets the two
// rear corners to either side of it. Coordinates are in device units; length and width are both
// scaled by ScaleX so that the head keeps its form.
void TfrxCustomLineView::DrawArrow(double x1, double y1, double x2, double y2)
{
    const double len = arrowLength_ * ScaleX;
    // The width property is measured from the line to one corner, so a value of 5 gives a head 10
    // units across.
    const double half = arrowWidth_ * ScaleX;
    double x = 0, y = 0;
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    auto between = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    // Lines with at most 8 device units of sideways run are treated as vertical in the other
    // branch, because the slope would grow very large or divide by zero.
    if (std::abs(x2 - x1) > 8) {
        const double k = (y2 - y1) / (x2 - x1);
        const double n = (x2 * y1 - y2 * x1) / (x2 - x1);
        const double a = k * k + 1;
        // The line y = k * x + n is cut with a circle of radius len around the tip, which gives a
        // quadratic in x. From 0, 0 to 100, 0 with len 20, a is 1, b is -200, c is 9600 and d is
        // 40. The roots are 120 and 80, and 80 is chosen because it lies between the ends.
        const double b = 2 * (k * (n - y2) - x2);
        const double c = x2 * x2 + (n - y2) * (n - y2) - len * len;
        // In exact arithmetic the value under the root is 4 * a * len * len. The lower bound of 0
        // keeps a rounding error from producing NaN.
        const double d = std::sqrt(std::max(0.0, b * b - 4 * a * c));
        x = (d - b) / (2 * a);
        if (!between(x, x1, x2))
            x = (-d - b) / (2 * a);
        y = k * x + n;
        if (y1 != y2) {
            // The offset from sine and cosine of the slope angle is at right angles to the line,
            // so both corners are equally far from it.
            const double t = std::atan(k);
            cx1 = x + half * std::sin(t);
            cy1 = y - half * std::cos(t);
            cx2 = x - half * std::sin(t);
            cy2 = y + half * std::cos(t);
        } else {
            cx1 = x;
            cy1 = y - half;
            cx2 = x;
            cy2 = y + half;
        }
    } else {
        x = x2;
        // The line may run down or up. From y 0 to 100 with len 20, the base is at 80; for a line
        // drawn upwards that point lies past the tip, and the other side is used.
        y = y2 - len;
        if (!between(y, y1, y2))
            y = y2 + len;
        cx1 = x - half;
        cy1 = y;
        cx2 = x + half;
        cy2 = y;
    }
    TCanvas& c = *Canvas;
    const platform::TPoint tip{RoundInt(x2), RoundInt(y2)};
    const platform::TPoint c1{RoundInt(cx1), RoundInt(cy1)};
    const platform::TPoint c2{RoundInt(cx2), RoundInt(cy2)};
    c.Pen()->SetColor(Frame()->Color());
    if (arrowSolid_) {
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Brush()->SetColor(Frame()->Color());
        const platform::TPoint triangle[] = {tip, c2, c1};
        c.Polygon(triangle);
    } else {
        c.Pen()->SetWidth(RoundInt(Frame()->Width() * ScaleX));
        // An open head is two strokes that meet at the tip, so the tip has to be the middle point.
        const platform::TPoint open[] = {c1, tip, c2};
        c.Polyline(open);
    }
}

const platform::TClassInfo& TfrxLineView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxLineView>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxLineView>(
        QStringLiteral("TfrxLineView"), TfrxCustomLineView::StaticClassInfo(),
        {
            P::Bool("ArrowEnd", &TfrxLineView::ArrowEnd, &TfrxLineView::SetArrowEnd).Default(false),
            P::Integer("ArrowLength", &TfrxLineView::ArrowLength, &TfrxLineView::SetArrowLength).Default(20),
            P::Bool("ArrowSolid", &TfrxLineView::ArrowSolid, &TfrxLineView::SetArrowSolid).Default(false),
            P::Bool("ArrowStart", &TfrxLineView::ArrowStart, &TfrxLineView::SetArrowStart).Default(false),
            P::Integer("ArrowWidth", &TfrxLineView::ArrowWidth, &TfrxLineView::SetArrowWidth).Default(5),
            P::Object("Frame", &TfrxLineView::Frame, &TfrxLineView::SetFrame),
            P::Bool("Diagonal", &TfrxLineView::Diagonal, &TfrxLineView::SetDiagonal).Default(false),
        });
    return info;
}

// --- TfrxPictureView -------------------------------------------------------

const platform::TClassInfo& TfrxPictureView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxPictureView>;
    using O = platform::TObject;
    // Whether ImageIndex and Picture are stored is decided by flags on each object, not by
    // comparison with a default. URL is not stored, because setting it merely fills the hyperlink.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxPictureView>(
        QStringLiteral("TfrxPictureView"), TfrxView::StaticClassInfo(),
        {
            P::Integer("Cursor", &TfrxPictureView::Cursor, &TfrxPictureView::SetCursor).Default(0),
            P::Bool("AutoSize", &TfrxPictureView::AutoSize, &TfrxPictureView::SetAutoSize).Default(false),
            P::Bool("Center", &TfrxPictureView::Center, &TfrxPictureView::SetCenter).Default(false),
            P::String("DataField", &TfrxPictureView::DataField, &TfrxPictureView::SetDataField),
            P::Object("DataSet", &TfrxPictureView::DataSet, &TfrxPictureView::SetDataSet),
            P::String("DataSetName", &TfrxPictureView::DataSetName, &TfrxPictureView::SetDataSetName),
            P::Object("Frame", &TfrxPictureView::Frame, &TfrxPictureView::SetFrame),
            P::Enum("FillType", TypeInfoTfrxFillType(), &TfrxPictureView::FillType, &TfrxPictureView::SetFillType)
                .Default(0),
            P::Object("Fill", &TfrxPictureView::Fill, &TfrxPictureView::SetFill),
            P::String("FileLink", &TfrxPictureView::FileLink, &TfrxPictureView::SetFileLink),
            P::Integer("ImageIndex", &TfrxPictureView::ImageIndex, &TfrxPictureView::SetImageIndex)
                .Stored([](const O& o) { return static_cast<const TfrxPictureView&>(o).IsImageIndexStored; }),
            P::Bool("KeepAspectRatio", &TfrxPictureView::KeepAspectRatio, &TfrxPictureView::SetKeepAspectRatio)
                .Default(true),
            P::Object("Picture", &TfrxPictureView::Picture, &TfrxPictureView::SetPicture).Stored([](const O& o) {
                return static_cast<const TfrxPictureView&>(o).IsPictureStored;
            }),
            P::Bool("Stretched", &TfrxPictureView::Stretched, &TfrxPictureView::SetStretched).Default(true),
            P::String("TagStr", &TfrxPictureView::TagStr, &TfrxPictureView::SetTagStr),
            P::String("URL", &TfrxPictureView::URL, &TfrxPictureView::SetURL).NotStored(),
            P::Bool("HightQuality", &TfrxPictureView::HightQuality, &TfrxPictureView::SetHightQuality).Default(false),
            P::Bool("Transparent", &TfrxPictureView::Transparent, &TfrxPictureView::SetTransparent).Default(false),
            P::Ordinal("TransparentColor", platform::TypeInfoTColor(), &TfrxPictureView::TransparentColor,
                       &TfrxPictureView::SetTransparentColor)
                .Default(platform::clWhite),
        });
    return info;
}

TfrxPictureView::TfrxPictureView(platform::TComponent* owner)
    : TfrxView(owner), picture_(std::make_unique<platform::TPicture>())
{
    SetfrComponentStyle(frComponentStyle() & ~csDefaultDiff);
    // The handler captures this, which works because the view owns the picture that holds it. It
    // keeps the size and the changed flag in step with the graphic.
    picture_->OnChange = [this] { PictureChangedStep(); };
}

QString TfrxPictureView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obPicture"));
}

// Setting AutoSize to its present value applies it again, so the view takes the size of the new
// picture. The flag tells Diff that the picture has yet to be handed to the preview pages.
void TfrxPictureView::PictureChangedStep()
{
    SetAutoSize(autoSize_);
    PictureChanged = true;
}

// One picture pixel counts as one template unit. Without a picture the size stays as it is, and
// switching the option off does not bring back an earlier size.
void TfrxPictureView::SetAutoSize(bool value)
{
    autoSize_ = value;
    const platform::TGraphic* g = picture_->Graphic();
    if (value && g != nullptr && !g->Empty()) {
        SetWidth(g->Width());
        SetHeight(g->Height());
    }
}

// Recognises the picture format from its first bytes, loads it and returns 0. An empty stream or
// an unknown format clears the present picture and returns frxNoPictureResult, so an old picture
// does not stay behind.
quint32 TfrxPictureView::LoadPictureFromStream(platform::TStream& s, bool resetStreamPos)
{
    const qint64 p0 = resetStreamPos ? 0 : s.Position();
    s.SetPosition(p0);
    const qint64 size = s.Size() - p0;
    if (size <= 0) {
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        return frxNoPictureResult;
    }
    qint64 p = p0;
    // A database graphic field puts its own header before the picture.
    if (size >= 8)
        p = p0 + platform::GraphicFieldHeaderSize(s.ReadBytes(8), s.Size());
    s.SetPosition(p);
    const qint64 left = s.Size() - p;
    // 108 bytes cover all the checks below. Each check tests left before it reads, as a short
    // stream gives a shorter array.
    const QByteArray head = s.ReadBytes(std::min<qint64>(left, 108));
    // Reading the head has moved the stream, and the loader has to start at the first byte of the
    // picture.
    s.SetPosition(p);
    auto u8 = [&](int i) { return quint32(quint8(head[i])); };
    // Numbers are put together low byte first, whatever the machine's own order: the bytes 42 4D
    // at the start give 0x4D42.
    auto u16 = [&](int i) { return u8(i) | u8(i + 1) << 8; };
    auto u32 = [&](int i) { return u16(i) | u16(i + 2) << 16; };
    QString kind;
    if (left >= 14 && u16(0) == 0x4D42)
        kind = QStringLiteral("TBitmap");
    else if (left >= 2 && u8(0) == 0xFF && u8(1) == 0xD8)
        kind = QStringLiteral("TJPEGImage");
    else if (left >= 8 && head.startsWith(QByteArray::fromHex("89504E470D0A1A0A")))
        kind = QStringLiteral("TPngImage");
    else if (left >= 22 && u32(0) == 0x9AC6CDD7)
        kind = QStringLiteral("TMetafile");
    else if (left >= 108 && u32(40) == 0x464D4520)
        kind = QStringLiteral("TMetafile");
    else if (left >= 6 && u16(0) == 0 && (u16(2) == 1 || u16(2) == 2) && u16(4) >= 1)
        // Only a real icon directory: reserved 0, type icon or cursor, at least one image.
        kind = QStringLiteral("TIcon");
    if (kind.isEmpty()) {
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        return frxNoPictureResult;
    }
    std::unique_ptr<platform::TGraphic> graphic = platform::CreateGraphic(kind);
    graphic->LoadFromStream(s);
    // The view takes the graphic over once it is loaded. If the loader throws, the previous
    // picture is still in place.
    picture_->SetGraphic(std::move(graphic));
    // Running this step again for the same picture does no harm, as it sets the same size and the
    // same flag.
    if (kind == u"TPngImage")
        PictureChangedStep();
    return 0;
}

void TfrxPictureView::GetData()
{
    TfrxView::GetData();
    // A file link takes precedence over a data field. It is expanded into a local name and stays
    // unchanged in the view, so the next record can expand it anew and AfterPrint has nothing to
    // restore.
    if (!fileLink_.isEmpty()) {
        const QString name = frxExpandExpressions(*this, fileLink_);
        if (QFileInfo(name).isFile())
            picture_->LoadFromFile(name);
        else
            picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
    } else if (IsDataField() && DataSet()->IsBlobField(DataField())) {
        platform::TMemoryStream stream;
        DataSet()->AssignBlobTo(DataField(), &stream);
        // Loading starts from position 0, because the blob has just been written into the stream.
        LoadPictureFromStream(stream, true);
    }
}

QString TfrxPictureView::Diff(const TfrxComponent* other) const
{
    // The picture is handed over before ImageIndex is written below. AddPicture receives the view
    // as non-const and may change it, so this order lets the attribute show the index as it is
    // afterwards. Clearing the flag prevents the same picture from being added at each call.
    if (PictureChanged) {
        if (TfrxReportBase* report = ReportBase(); report != nullptr && report->PreviewPages() != nullptr)
            report->PreviewPages()->AddPicture(const_cast<TfrxPictureView*>(this));
        PictureChanged = false;
    }
    QString out = QStringLiteral(" ") + TfrxView::Diff(other) + Attr("ImageIndex", QString::number(imageIndex_));
    if (transparent_)
        out += Attr("Transparent", QStringLiteral("1"));
    if (transparentColor_ != platform::clWhite)
        out += Attr("TransparentColor", QString::number(transparentColor_));
    return out;
}

// Paints in layers: background, picture or placeholder, and the frame last so that the picture
// does not cover its lines.
void TfrxPictureView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    if (Canvas == nullptr)
        return;
    if (!DrawAsMask())
        DrawBackground();
    platform::TRect r{X, Y, X1, Y1};
    platform::TGraphic* g = picture_->Graphic();
    if (g != nullptr && !g->Empty()) {
        const int pw = g->Width();
        const int ph = g->Height();
        TCanvas& c = *Canvas;
        // With a transparent colour of clNone there is no colour to leave out, so the picture is
        // drawn opaque.
        const bool transparent = transparent_ && transparentColor_ != platform::clNone;
        // Fits the picture into r, which starts as the whole box and is narrowed here, so it can
        // run only once per drawing. Without the aspect ratio setting the picture fills the box,
        // and centring has no effect.
        const auto drawStretched = [&] {
            if (keepAspectRatio_) {
                const double kx = pw == 0 ? 0 : double(DX) / pw;
                const double ky = ph == 0 ? 0 : double(DY) / ph;
                // The smaller factor decides, so the picture fits in both directions. A 100 by 100
                // picture in a box of 200 by 100 has factors 2 and 1: it is drawn 100 wide, and
                // centring moves it 50 to the right.
                if (kx < ky)
                    r.Bottom = r.Top + RoundInt(ph * kx);
                else
                    r.Right = r.Left + RoundInt(pw * ky);
                if (center_) {
                    const int mx = (DX - r.Width()) / 2;
                    const int my = (DY - r.Height()) / 2;
                    r = {r.Left + mx, r.Top + my, r.Right + mx, r.Bottom + my};
                }
            }
            platform::frxDrawGraphic(c, r, *g, transparentColor_, transparent, hightQuality_, IsPrinting());
        };
        if (stretched_) {
            drawStretched();
        } else {
            const QRegion saved = c.ClipRegion();
            const bool hadClip = c.HasClip();
            // At its own size the picture may be larger than the view, so drawing is limited to
            // the box. The earlier clip is put back afterwards.
            c.IntersectClipRect({X, Y, X1, Y1});
            // A separate rectangle keeps r at the full box, which drawStretched still needs if it
            // is called below.
            platform::TRect own = r;
            if (center_) {
                // The shift is negative for a picture larger than the box: 300 wide in 200 gives
                // -50, so its middle part shows.
                const int mx = (DX - RoundInt(pw * ScaleX)) / 2;
                const int my = (DY - RoundInt(ph * ScaleY)) / 2;
                own = {r.Left + mx, r.Top + my, r.Right + mx, r.Bottom + my};
            }
            // The shifted rectangle still has the size of the box, so the right and bottom edges
            // are set again from the scaled picture size.
            own.Right = own.Left + RoundInt(ScaleX * pw);
            own.Bottom = own.Top + RoundInt(ScaleY * ph);
            // What is wrong with a damaged picture is laid out for the box it
            // is drawn into: at the picture's own size only its corner shows.
            if (platform::DrawsReason(*g, c, own))
                drawStretched();
            else
                platform::frxDrawGraphic(c, own, *g, transparentColor_, transparent, hightQuality_, IsPrinting());
            if (hadClip)
                c.SetClipRegion(saved);
            else
                c.ResetClip();
        }
    } else if (IsDesigning()) {
        // An empty picture shows its placeholder in the designer.
        const platform::TImageList* images = frxResources().ObjectImages();
        // The placeholder has index 3, so the list must hold at least four images.
        if (images != nullptr && images->Count() > 3)
            images->Draw(*Canvas, X + 1, Y + 2, 3);
    }
    DrawFrame();
}

} // namespace vizadivive
