/*
 * Holds the behaviour report objects share: name, page, place and size, text, script access and
 * designer edits. Geometry is stored in whole thousandths of a millimetre; pixel accessors convert
 * on the way in and out, the designer ones at the current designer's zoom. Seldom used properties
 * sit in a side record that RareForWrite creates at its first call. A name change keeps the
 * report's object index in step and is rolled back if a later step throws. A view on a page is
 * owned by that page, and SetParentPage hands the ownership over. Assign copies a view by saving
 * it to memory and loading it back.
 */
#include "zivurozuzidev/core/model/views.h"

#include "platform/widgets/controls.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/script/adapter_registry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

using platform::Variant;

namespace zivurozuzidev {

// --- rounding and units ----------------------------------------------------------

qint32 RMFromPixels(double pixels)
{
    // One pixel is 264.58 thousandths and is stored as 265, which converts back to 1.00 pixel;
    // 10.5 pixels are stored as 2778.
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

// --- types -------------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoTRMRestrictions()
{
    // Made before the set type below, which is built from it.
    static const platform::TTypeInfo element = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMRestrictionType"),
        {"rmrtDontModify", "rmrtDontSize", "rmrtDontMove", "rmrtDontDelete", "rmrtDontEditMemo"});
    static const platform::TTypeInfo t = platform::TTypeInfo::Set(QStringLiteral("TRMRestrictions"), element);
    return t;
}

// The count of 6 that LoadFromStream passes for BandAlign is the number of names here; a name
// added here needs that count raised, or its value is refused on loading.
const platform::TTypeInfo& TypeInfoTRMBandAlign()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMBandAlign"), {"rmbaNone", "rmbaLeft", "rmbaRight", "rmbaBottom", "rmbaTop", "rmbaCenter"});
    return t;
}

const platform::TTypeInfo& TypeInfoTRMPreviewClickEvent()
{
    // Modified is the one var parameter, through which a handler passes a result back to the
    // caller.
    static const platform::TTypeInfo t = platform::TTypeInfo::Method(
        QStringLiteral("TRMPreviewClickEvent"), platform::TMethodKind::mkProcedure,
        {{0, QStringLiteral("Sender"), QStringLiteral("TRMReportView")},
         {0, QStringLiteral("Button"), QStringLiteral("TMouseButton")},
         {0, QStringLiteral("Shift"), QStringLiteral("TShiftState")},
         {platform::pfVar, QStringLiteral("Modified"), QStringLiteral("Boolean")}});
    return t;
}

const platform::TTypeInfo& TypeInfoTRMPreviewClickUrlEvent()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Method(QStringLiteral("TRMPreviewClickUrlEvent"), platform::TMethodKind::mkProcedure,
                                    {{0, QStringLiteral("Sender"), QStringLiteral("TRMReportView")}});
    return t;
}

const platform::TTypeInfo& TypeInfoTRMOnDesignerChangSizeEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Method(
        QStringLiteral("TRMOnDesignerChangSizeEvent"), platform::TMethodKind::mkProcedure,
        {{0, QStringLiteral("Sender"), QStringLiteral("TRMView")},
         {0, QStringLiteral("aFlag"), QStringLiteral("Integer")},
         {0, QStringLiteral("aValue"), QStringLiteral("Double")}});
    return t;
}

// --- TRMView -----------------------------------------------------------------------

const platform::TClassInfo& TRMView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMView>;
    // Asking for the parent's info as an argument makes sure it is built before this one,
    // whichever class is asked first.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMView"), TRMCustomView::StaticClassInfo(),
        {
            P::String("Name", &TRMView::Name, &TRMView::SetName, platform::TypeInfoTComponentName()),
            P::Set("Restrictions", TypeInfoTRMRestrictions(), &TRMView::Restrictions, &TRMView::SetRestrictions),
        });
    return info;
}

// One constant instance shared by all views that have set no rare property.
const TRMViewRare& TRMView::DefaultRare()
{
    static const TRMViewRare rare;
    return rare;
}

namespace {

// Strips a text's final line break.
QString WithoutFinalBreak(QString text)
{
    // Takes off one break at most: "a\r\n\r\n" keeps its first one, and a text ending in a bare
    // line feed is left as it is.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

} // namespace

TRMView::TRMView() : frame_(std::make_unique<TRMViewFrame>(this)) {}

TRMView::~TRMView() = default;

// Reading allocates nothing. A reference taken before the first RareForWrite refers to the shared
// defaults and does not show what is written afterwards, so don't hold on to it across a setter.
const TRMViewRare& TRMView::Rare() const
{
    return rare_ ? *rare_ : DefaultRare();
}

TRMViewRare& TRMView::RareForWrite()
{
    if (!rare_)
        rare_ = std::make_unique<TRMViewRare>();
    return *rare_;
}

void TRMView::SetTagStr(const QString& value)
{
    SetRare(&TRMViewRare::TagStr, value);
}

void TRMView::SetUrl(const QString& value)
{
    SetRare(&TRMViewRare::Url, value);
}

void TRMView::SetFlowTo(const QString& value)
{
    SetRare(&TRMViewRare::FlowTo, value);
}

void TRMView::SetStyle(const QString& value)
{
    SetRare(&TRMViewRare::Style, value);
}

void TRMView::SetCursor(qint32 value)
{
    SetRare(&TRMViewRare::Cursor, value);
}

void TRMView::SetExpressionDelimiters(const QString& value)
{
    SetRare(&TRMViewRare::ExpressionDelimiters, value);
}

void TRMView::SetTabOrder(qint32 value)
{
    SetRare(&TRMViewRare::TabOrder, value);
}

void TRMView::SetComponent(platform::TComponent* value)
{
    SetRare(&TRMViewRare::Component, value);
}

void TRMView::SetDataSet(TRMDataset* value)
{
    SetRare(&TRMViewRare::DataSet, value);
}

void TRMView::SetDataFieldName(const QString& value)
{
    SetRare(&TRMViewRare::DataFieldName, value);
}

void TRMView::SetOnDesignerChangeSize(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnDesignerChangeSize, value);
}

// --- names and pages

void TRMView::StoreName(const QString& value)
{
    // Taken before the change, because the index is told the old name to rename from.
    const QString old = Name();
    TRMPersistent::SetName(value);
    // The index is touched only while the view lies on a page of the very report it refers to;
    // parentReport_ alone is not enough, as it can outlast the page.
    if (parentPage_ != nullptr && parentReport_ != nullptr && parentPage_->ParentReport() == parentReport_)
        parentReport_->ObjectIndex().Rename(this, old);
}

void TRMView::SetName(const QString& value)
{
    if (value == Name())
        return;
    const QString previous = Name();
    // Only a non-empty name is looked up, and only while the report is being designed. In other
    // cases a duplicate is let through.
    const TRMCustomView* holder =
        !value.isEmpty() && parentReport_ != nullptr && parentReport_->Designing() ? parentReport_->FindObject(value)
                                                                                    : nullptr;
    // If another object holds the name, the old one stays, with no error raised. Finding this view
    // itself does not count as a clash.
    if (holder == nullptr || holder == this)
        StoreName(value);
    AnnounceName(previous);
}

// Tells the rest of the program about a name already stored. If a step throws, the previous name
// goes back through StoreName, so the index follows too. The exception ends here, and a caller
// learns of the refusal only by comparing Name().
void TRMView::AnnounceName(const QString& previous)
{
    try {
        AfterNameChange();
        if (platform::TComponent* component = Component())
            component->SetName(Name());
    } catch (const std::exception&) {
        StoreName(previous);
    }
}

// Unlike SetName it neither stops at an equal name nor looks for another holder, so the name from
// a record is taken as it stands.
void TRMView::LoadName(const QString& name)
{
    const QString previous = Name();
    StoreName(name);
    AnnounceName(previous);
}

void TRMView::CreateName(TRMReport* report)
{
    if (report == nullptr)
        return;
    // The search starts after the last number given and climbs past names in use. With LastID 4
    // and BaseName "Memo", a report that already has Memo5 gives Memo6 and LastID becomes 6.
    int n = report->LastID + 1;
    while (report->FindObject(BaseName + QString::number(n)) != nullptr)
        ++n;
    SetName(BaseName + QString::number(n));
    AfterNameChange();
    report->LastID = n;
}

// A null page, or one without a report, leaves parentReport_ as it was, so a view taken off its
// page still knows its last report.
void TRMView::PlacedOnPage(TRMCustomPage* page)
{
    parentPage_ = page;
    if (page != nullptr && page->ParentReport() != nullptr)
        parentReport_ = page->ParentReport();
}

void TRMView::SetParentPage(TRMCustomPage* page)
{
    if (page == parentPage_)
        return;
    std::unique_ptr<TRMCustomView> self;
    // The old page gives up its ownership here; from now on self alone keeps the view alive until
    // the new page takes it.
    if (parentPage_ != nullptr)
        self = parentPage_->ReleaseObject(this);
    else {
        // A view a script made leaves the scripts for its new page.
        if (page != nullptr)
            (void)ZsReleaseScriptObject(this).release();
        // The pointer returned by the scripts was let go without deleting, since self now takes
        // the same object; two owners would destroy it twice.
        self.reset(this);
    }
    // Off any page, the view has no owner left here: release keeps it from being deleted, and the
    // caller must see to its lifetime.
    if (page == nullptr) {
        (void)self.release();
        return;
    }
    page->AddObject(std::move(self));
    // Runs after the page has received the view. Prepared pages keep the names they have.
    if (NeedCreateName && StreamMode == TRMStreamMode::rmsmDesigning)
        CreateName(page->ParentReport());
}

// --- geometry

int TRMView::spLeft() const
{
    return RMRound(RMToPixels(nmLeft_));
}

void TRMView::SetspLeft(int value)
{
    nmLeft_ = RMFromPixels(value);
}

int TRMView::spTop() const
{
    return RMRound(RMToPixels(nmTop_));
}

void TRMView::SetspTop(int value)
{
    nmTop_ = RMFromPixels(value);
}

int TRMView::spWidth() const
{
    return RMRound(RMToPixels(nmWidth_));
}

void TRMView::SetspWidth(int value)
{
    nmWidth_ = RMFromPixels(value);
    // The control behind the view, if there is one, takes the pixel value as given, not the one
    // rounded through thousandths.
    if (auto* control = platform::DownCast<platform::TControl>(Component()))
        control->SetWidth(value);
}

int TRMView::spHeight() const
{
    return RMRound(RMToPixels(nmHeight_));
}

void TRMView::SetspHeight(int value)
{
    nmHeight_ = RMFromPixels(value);
    if (auto* control = platform::DownCast<platform::TControl>(Component()))
        control->SetHeight(value);
}

// Adds the stored values and rounds once, so the result can differ by a pixel from spLeft() +
// spWidth(). The sum is widened to 64 bits because two large qint32 values could overflow.
int TRMView::spRight() const
{
    return RMRound(RMToPixels(qint64(nmLeft_) + nmWidth_));
}

int TRMView::spBottom() const
{
    return RMRound(RMToPixels(qint64(nmTop_) + nmHeight_));
}

// Goes through the single setters, so a control behind the view is resized as well.
void TRMView::SetspBounds(int left, int top, int width, int height)
{
    SetspLeft(left);
    SetspTop(top);
    SetspWidth(width);
    SetspHeight(height);
}

// Accepts fractions of a pixel and writes the fields directly; a control behind the view is not
// resized.
void TRMView::SetBounds(double left, double top, double width, double height)
{
    nmLeft_ = RMFromPixels(left);
    nmTop_ = RMFromPixels(top);
    nmWidth_ = RMFromPixels(width);
    nmHeight_ = RMFromPixels(height);
}

// The zoom in percent; without a designer, 100, at which designer pixels equal screen pixels.
int RMDesignerFactor()
{
    const TRMKelvoraer* designer = RMCurrentDesigner();
    return designer != nullptr ? designer->Factor() : 100;
}

int TRMView::DesignerFactor() const
{
    return RMDesignerFactor();
}

int TRMView::spLeft_Designer() const
{
    return RMDesignerPixels(nmLeft_, DesignerFactor());
}

int TRMView::spTop_Designer() const
{
    return RMDesignerPixels(nmTop_, DesignerFactor());
}

int TRMView::spWidth_Designer() const
{
    return RMDesignerPixels(nmWidth_, DesignerFactor());
}

int TRMView::spHeight_Designer() const
{
    return RMDesignerPixels(nmHeight_, DesignerFactor());
}

int TRMView::spRight_Designer() const
{
    return RMDesignerPixels(qint64(nmLeft_) + nmWidth_, DesignerFactor());
}

int TRMView::spBottom_Designer() const
{
    return RMDesignerPixels(qint64(nmTop_) + nmHeight_, DesignerFactor());
}

// The accessors ending in 1 return a double, so they can carry the part of a pixel that the int
// versions lose.
double TRMView::spLeft_Designer1() const
{
    return RMDesignerPixels1(nmLeft_, DesignerFactor());
}

double TRMView::spTop_Designer1() const
{
    return RMDesignerPixels1(nmTop_, DesignerFactor());
}

double TRMView::spWidth_Designer1() const
{
    return RMDesignerPixels1(nmWidth_, DesignerFactor());
}

double TRMView::spHeight_Designer1() const
{
    return RMDesignerPixels1(nmHeight_, DesignerFactor());
}

double TRMView::spRight_Designer1() const
{
    return RMDesignerPixels1(qint64(nmLeft_) + nmWidth_, DesignerFactor());
}

double TRMView::spBottom_Designer1() const
{
    return RMDesignerPixels1(qint64(nmTop_) + nmHeight_, DesignerFactor());
}

namespace {

// Designer pixels back to thousandths at the zoom.
qint32 FromDesigner(double pixels, int factor)
{
    // The zoom is undone before converting: at 200 percent, 192 designer pixels are 96 screen
    // pixels, stored as 25400. A factor of 0 is taken as 100 to avoid dividing by zero.
    return RMFromPixels(pixels * 100.0 / (factor != 0 ? factor : 100));
}

} // namespace

// The view's own restrictions come first, and rmrtDontModify blocks every kind of change. Without
// a designer they decide alone; with one, its general modify bit counts for every change and its
// move or size bit only for that change.
bool TRMView::ChangeForbidden(TRMRestriction change) const
{
    if (HasRestriction(rmrtDontModify) || HasRestriction(change))
        return true;
    const TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer == nullptr)
        return false;
    TRMDesignerRestrictions held = RMDesignerRestrictionBit(rmdrDontModifyObj);
    if (change == rmrtDontMove)
        held |= RMDesignerRestrictionBit(rmdrDontMoveObj);
    else if (change == rmrtDontSize)
        held |= RMDesignerRestrictionBit(rmdrDontSizeObj);
    return (designer->DesignerRestrictions() & held) != 0;
}

// Shifts the controls that lie in this container when it moves. They are found by name on the same
// page, as a control records its container only through ParentControlName. Callers pass either
// pixels or thousandths and leave the other pair 0.
void TRMView::MoveContainedControls(int dxPixels, int dyPixels, qint32 dxThousandths, qint32 dyThousandths)
{
    // A container without a name is left out, since it would match every control whose parent name
    // is empty.
    if (parentPage_ == nullptr || (!IsContainerObject() && !IsContainerControl()) || Name().isEmpty())
        return;
    for (int i = 0; i < parentPage_->Count(); ++i) {
        auto* control = platform::DownCast<TRMView>(parentPage_->Objects(i));
        if (control == nullptr || control == this || !platform::SameName(control->ParentControlName(), Name()))
            continue;
        if (dxPixels != 0)
            control->SetspLeft_Designer(control->spLeft_Designer() + dxPixels);
        if (dyPixels != 0)
            control->SetspTop_Designer(control->spTop_Designer() + dyPixels);
        // These shifts are added to the stored values as they are, so no rounding to pixels creeps
        // in between container and control.
        control->nmLeft_ += dxThousandths;
        control->nmTop_ += dyThousandths;
    }
}

// The designer writes back what it shows (a move along one axis the other
// one, a resize all four sides). Pixels at a zoom are coarser than the
// stored thousandths, so a value equal to the one shown keeps the stored one
// and only a changed value is converted back.

void TRMView::SetspLeft_Designer(int value)
{
    // Must be read before nmLeft_ changes, as it serves both the test and the distance for the
    // contained controls.
    const int before = spLeft_Designer();
    if (value == before || MoveForbidden())
        return;
    // At 50 percent, 10 designer pixels are 20 screen pixels, stored as 5292.
    nmLeft_ = FromDesigner(value, DesignerFactor());
    MoveContainedControls(value - before, 0, 0, 0);
}

void TRMView::SetspTop_Designer(int value)
{
    const int before = spTop_Designer();
    if (value == before || MoveForbidden())
        return;
    nmTop_ = FromDesigner(value, DesignerFactor());
    MoveContainedControls(0, value - before, 0, 0);
}

void TRMView::SetspWidth_Designer(int value)
{
    if (value != spWidth_Designer() && !SizeForbidden())
        nmWidth_ = FromDesigner(value, DesignerFactor());
}

void TRMView::SetspHeight_Designer(int value)
{
    if (value != spHeight_Designer() && !SizeForbidden())
        nmHeight_ = FromDesigner(value, DesignerFactor());
}

void TRMView::SetspLeft_Designer1(double value)
{
    if (value == spLeft_Designer1() || MoveForbidden())
        return;
    const qint32 before = nmLeft_;
    nmLeft_ = FromDesigner(value, DesignerFactor());
    // Passes the distance actually stored, after rounding, so contained controls keep their exact
    // offset from this view.
    MoveContainedControls(0, 0, nmLeft_ - before, 0);
}

void TRMView::SetspTop_Designer1(double value)
{
    if (value == spTop_Designer1() || MoveForbidden())
        return;
    const qint32 before = nmTop_;
    nmTop_ = FromDesigner(value, DesignerFactor());
    MoveContainedControls(0, 0, 0, nmTop_ - before);
}

void TRMView::SetspWidth_Designer1(double value)
{
    if (value != spWidth_Designer1() && !SizeForbidden())
        nmWidth_ = FromDesigner(value, DesignerFactor());
}

void TRMView::SetspHeight_Designer1(double value)
{
    if (value != spHeight_Designer1() && !SizeForbidden())
        nmHeight_ = FromDesigner(value, DesignerFactor());
}

// Moves the right edge by changing the width, with the left edge fixed, so it counts as a resize.
// When both change, set the left first. With nmLeft_ at 25400, an edge at 192 pixels and 100
// percent is 50800 and gives a width of 25400.
void TRMView::SetspRight_Designer1(double value)
{
    if (value != spRight_Designer1() && !SizeForbidden())
        nmWidth_ = FromDesigner(value, DesignerFactor()) - nmLeft_;
}

// Same as for the right edge: the height is measured from the current nmTop_, so a new top must be
// stored first.
void TRMView::SetspBottom_Designer1(double value)
{
    if (value != spBottom_Designer1() && !SizeForbidden())
        nmHeight_ = FromDesigner(value, DesignerFactor()) - nmTop_;
}

TRMUnitType TRMView::GetUnits() const
{
    // A dialog page is a form laid out in screen pixels: the designer shows
    // its objects in pixels whatever unit the report's pages use. Most
    // objects lie on a report page, which the cheap test of its exact class
    // answers; the inspector asks this at every read of a place.
    if (parentPage_ != nullptr && typeid(*parentPage_) != typeid(TRMReportPage) &&
        dynamic_cast<const TRMDialogPage*>(parentPage_) != nullptr)
        return TRMUnitType::rmutScreenPixels;
    // The report's unit type counts only while it is being designed; in every other mode, and
    // without a report, values are in screen pixels.
    if (parentReport_ != nullptr && parentReport_->DocMode() == TRMDocMode::rmdmDesigning)
        return parentReport_->UnitType();
    return TRMUnitType::rmutScreenPixels;
}

TRMDocMode TRMView::GetDocMode() const
{
    // A view that belongs to no report counts as being designed.
    return parentReport_ != nullptr ? parentReport_->DocMode() : TRMDocMode::rmdmDesigning;
}

// --- text and look

void TRMView::SetMemo(const platform::TStrings* value)
{
    // Null leaves the text alone. The view's own list passed back is skipped, so it is never
    // assigned onto itself.
    if (value != nullptr && value != &memo_)
        memo_.Assign(value);
}

void TRMView::SetMemo1(const platform::TStrings* value)
{
    if (value != nullptr && value != &memo1_)
        memo1_.Assign(value);
}

void TRMView::SetFrameVisible(bool visible)
{
    frame_->Left.SetVisible(visible);
    frame_->Top.SetVisible(visible);
    frame_->Right.SetVisible(visible);
    frame_->Bottom.SetVisible(visible);
}

void TRMView::SetFillColor(platform::TColor value)
{
    fillColor_ = value;
}

namespace {

// Frame widths come from templates, any integer at all: each line's share
// is held to a quarter of the integer range, so a frame's two sides add up
// without overflowing.
constexpr qint64 kMaxLineExtra = INT_MAX / 4;

qint32 LineExtra(const TRMFrameLine& line)
{
    if (!line.Visible())
        return 0;
    const qint32 width = line.nmWidth();
    qint64 extra = RMRound(width / 2.0);
    if (line.DoubleFrame())
        extra += RMRound(width * 2.0);
    // Clamped at both ends because the width can be negative too. The limit is 536870911, so two
    // sides reach 1073741822 at most, which fits a qint32.
    return qint32(std::clamp(extra, -kMaxLineExtra, kMaxLineExtra));
}

} // namespace

qint32 TRMView::TopBottomFrameSize() const
{
    return LineExtra(frame_->Top) + LineExtra(frame_->Bottom);
}

qint32 TRMView::LeftRightFrameSize() const
{
    return LineExtra(frame_->Left) + LineExtra(frame_->Right);
}

// A binding with an empty value does not count, so a view can have bindings and still report no
// handlers.
bool TRMView::HasEventHandlers() const
{
    if (!HasEventPropVars())
        return false;
    // EventPropVars() is not const, hence the cast; it is called only after HasEventPropVars has
    // confirmed there is something to read.
    const TRMVariables* bindings = const_cast<TRMView*>(this)->EventPropVars();
    for (int i = 0; i < bindings->Count(); ++i)
        if (!platform::VarToStr(bindings->Items(i)->Value()).isEmpty())
            return true;
    return false;
}

void TRMView::AddLoadError(const QString& line) const
{
    // A view without a report has nowhere to log, and the line is dropped.
    if (parentReport_ != nullptr)
        parentReport_->AddLoadError(line);
}

// --- script access

namespace {

bool Is(const QString& name, const char* upper)
{
    return platform::SameName(name, QLatin1String(upper));
}

} // namespace

// Returns true when the name was handled, with the result in value. Dialog controls skip the names
// below and go straight to the base class, as do names not matched here. MEMO reads the template
// text, while TEXT and the value names read the output in memo1_.
bool TRMView::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                           Variant& value)
{
    if (IsDialogControl())
        return TRMCustomView::GetPropValue(object, name, arguments, value);
    if (Is(name, "MEMO")) {
        value = Variant(WithoutFinalBreak(memo_.Text()));
        return true;
    }
    if (Is(name, "MEMO1")) {
        value = Variant(WithoutFinalBreak(memo1_.Text()));
        return true;
    }
    if (Is(name, "TEXT") || Is(name, "ASSTRING")) {
        value = Variant(WithoutFinalBreak(memo1_.Text().remove(QChar(1))));
        return true;
    }
    const bool asFloat = Is(name, "ASFLOAT") || Is(name, "ASNUMBER") || Is(name, "ASDATE") || Is(name, "ASTIME")
        || Is(name, "ASDATETIME");
    const bool asInteger = Is(name, "ASINTEGER");
    const bool asBoolean = Is(name, "ASBOOLEAN");
    if (Is(name, "VALUE") || Is(name, "CALCVALUE") || asFloat || asInteger || asBoolean) {
        Variant result;
        // Only the first output line counts as the value: with lines "12" and "34" it is "12".
        // Empty output gives an empty string for a string view and 0 for the others.
        if (memo1_.Count() == 0) {
            result = isStringValue_ ? Variant(QString()) : Variant(0);
        } else {
            const QString first = memo1_.Strings(0).remove(QChar(1));
            result = first.isEmpty() && !isStringValue_ ? Variant(0) : Variant(first);
        }
        // Converted after the empty case is settled, so ASFLOAT on an empty numeric view converts
        // 0 rather than an empty string.
        if (asFloat)
            value = Variant(result.AsDouble());
        else if (asInteger)
            value = Variant(result.AsInt64());
        else if (asBoolean)
            value = Variant(result.AsBoolean());
        else
            value = result;
        return true;
    }
    if (Is(name, "PARENTPAGE")) {
        value = Variant::FromObject(parentPage_);
        return true;
    }
    if (Is(name, "SETSPBOUNDS")) {
        // Too few arguments make the call count as not handled; surplus ones are ignored.
        if (arguments.size() < 4)
            return false;
        SetspBounds(int(arguments[0].AsInt64()), int(arguments[1].AsInt64()), int(arguments[2].AsInt64()),
                    int(arguments[3].AsInt64()));
        value = Variant();
        return true;
    }
    if (Is(name, "SETFRAMEVISIBLE")) {
        if (arguments.empty())
            return false;
        SetFrameVisible(arguments[0].AsBoolean());
        value = Variant();
        return true;
    }
    return TRMCustomView::GetPropValue(object, name, arguments, value);
}

// Every text and value name except MEMO1 writes the template text in memo_, while GetPropValue
// reads most of them from memo1_. A script that sets TEXT therefore does not read it back until
// the output has been filled.
bool TRMView::SetPropValue(platform::TObject* object, const QString& name, const Variant& value)
{
    if (IsDialogControl())
        return TRMCustomView::SetPropValue(object, name, value);
    if (Is(name, "MEMO") || Is(name, "TEXT") || Is(name, "ASSTRING") || Is(name, "VALUE") || Is(name, "CALCVALUE")
        || Is(name, "ASFLOAT") || Is(name, "ASNUMBER") || Is(name, "ASDATE") || Is(name, "ASTIME")
        || Is(name, "ASDATETIME") || Is(name, "ASINTEGER") || Is(name, "ASBOOLEAN")) {
        memo_.SetText(platform::VarToStr(value));
        return true;
    }
    if (Is(name, "MEMO1")) {
        memo1_.SetText(platform::VarToStr(value));
        return true;
    }
    if (Is(name, "PARENTPAGE")) {
        // A null value is turned into handle 0 instead of being asked for an object.
        auto* page =
            platform::DownCast<TRMCustomPage>(platform::ObjectFromHandle(value.IsNull() ? 0 : value.AsObjectHandle()));
        // This can change the view's owner; see SetParentPage for what a null page means.
        SetParentPage(page);
        return true;
    }
    return TRMCustomView::SetPropValue(object, name, value);
}

Variant TRMView::GetProp(const QString& name)
{
    // The name is passed on in capitals, the form in which the names above are spelled. An unknown
    // one gives a null Variant.
    Variant value;
    if (!GetPropValue(this, name.toUpper(), {}, value))
        return Variant::Null();
    return value;
}

void TRMView::SetProp(const QString& name, const Variant& value)
{
    // The result is dropped, so setting an unknown name does nothing and raises nothing here.
    SetPropValue(this, name.toUpper(), value);
}

// --- designer support

void TRMView::SetPropertyOnSelected(const QString& name, const Variant& value)
{
    // Acts on the designer's selection, not on this view, which is changed only if it is selected
    // itself.
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer == nullptr)
        return;
    designer->BeforeChange();
    // Views that may not be modified are passed over one by one; the rest of the selection still
    // changes.
    for (TRMView* view : designer->PageObjects())
        if (view != nullptr && view->Selected && !view->ModifyForbidden())
            RMSetPublishedPropValue(view, name, value);
    designer->AfterChange();
}

// Finds the band under this view's top left corner on the designer's current page. Edges count as
// inside and the last match wins: with bands from 0 to 1000 and 1000 to 2000, a view at 1000 gets
// whichever comes later in the page's list.
TRMView* TRMView::FindDesignerBand() const
{
    const TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer == nullptr || designer->Page == nullptr)
        return nullptr;
    TRMView* found = nullptr;
    const TRMCustomPage* page = designer->Page;
    for (int i = 0; i < page->Count(); ++i) {
        auto* band = platform::DownCast<TRMView>(page->Objects(i));
        if (band == nullptr || !band->IsBand())
            continue;
        if (nmLeft_ >= band->nmLeft_ && nmLeft_ <= qint64(band->nmLeft_) + band->nmWidth_ && nmTop_ >= band->nmTop_
            && nmTop_ <= qint64(band->nmTop_) + band->nmHeight_)
            found = band;
    }
    return found;
}

// Copies through a record in memory, so whatever saving and loading cover is copied with no list
// of fields here. A source that is not a TRMView is ignored.
void TRMView::Assign(const platform::TPersistent* source)
{
    auto* other = const_cast<TRMView*>(platform::DownCast<const TRMView>(source));
    if (other == nullptr)
        return;
    // Copied by hand because the common record does not hold it; the same goes for Selected at the
    // end.
    Typ = other->Typ;
    platform::TMemoryStream stream;
    {
        const TRMStreamMode otherMode = other->StreamMode;
        // The template variant is forced on both sides, since the prepared one would lose fields
        // such as Tag and FlowTo. The source is changed for the length of the save, hence the
        // const_cast, and the guard restores its mode even if saving throws.
        other->StreamMode = TRMStreamMode::rmsmDesigning;
        const platform::TScopeExit restoreOther([other, otherMode] { other->StreamMode = otherMode; });
        other->SaveToStream(stream);
    }
    // Writing left the position at the end; loading has to start from the beginning.
    stream.SetPosition(0);
    const TRMStreamMode mode = StreamMode;
    StreamMode = TRMStreamMode::rmsmDesigning;
    const platform::TScopeExit restore([this, mode] { StreamMode = mode; });
    LoadFromStream(stream);
    SetName(other->Name());
    Selected = other->Selected;
}

void TRMView::DoReportBeforePrint(platform::TStrings* lines, TRMView* view)
{
    // Views marked as output only do not reach the report's handler, whereas a null view is passed
    // on.
    if (view != nullptr && view->OutputOnly())
        return;
    if (parentReport_ != nullptr)
        parentReport_->DoBeforePrint(lines, view);
}

void TRMView::DefinePopupMenu(TRMPopupMenu&) {}

QRegion TRMView::GetClipRgn(TRMRgnType type)
{
    // A QRect made from two points includes both: from 10 to 20 it is 11 pixels wide. The extended
    // region adds 10 on each side, giving 0 to 30.
    QRect r(QPoint(spLeft_Designer(), spTop_Designer()), QPoint(spRight_Designer(), spBottom_Designer()));
    if (type == TRMRgnType::rmrtExtended)
        r.adjust(-10, -10, 10, 10);
    return QRegion(r);
}

} // namespace zivurozuzidev
