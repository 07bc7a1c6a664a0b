/*
 * Publishes the property tables of the report bands and carries out the band behaviour that is
 * more than storing a value. Setters do the early work: they snap places to the character grid on
 * a dot-matrix page, refuse child cycles and swap fill objects. CreateFillMemo later turns fill,
 * frame and gaps into a memo for prepared pages, and DisposeFillMemo removes it. Links to a child,
 * a dataset or a subreport's page are held without ownership: Notification clears them when the
 * other side goes, and the destructors let go of them when this side goes first.
 */
#include "vizadivive/model/components/bands.h"

#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/xml/xml_document.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

namespace {

// Held to the integer range: a damaged template can give a band any place.
int RoundInt(double value)
{
    // nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Only NaN differs from itself. It must leave here, since clamp would pass it through and
    // converting NaN to int is undefined.
    if (!(rounded == rounded))
        return 0;
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. 1e300 becomes 2147483647, and an infinity ends at the limit of its sign.
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The band-level properties a kind publishes, by name, in the kind's order.
template <class T>
std::vector<platform::TPropInfo> BandProps(std::initializer_list<const char*> names)
{
    using P = TPropBuilder<T>;
    // TfrxBand has the accessors for these properties but does not publish them itself, so a kind
    // shows only those it names here. The builder is made for T, the kind, not for TfrxBand.
    std::vector<platform::TPropInfo> out;
    for (const char* name : names) {
        // Wrapped so that == compares the characters and not the pointers. A name that matches no
        // branch adds nothing and raises nothing, so a new band-level property needs a branch here
        // before a kind can list it.
        const QLatin1String n(name);
        if (n == "AllowSplit")
            out.push_back(P::Bool("AllowSplit", &T::AllowSplit, &T::SetAllowSplit).Default(false));
        else if (n == "Child")
            out.push_back(P::Object("Child", &T::Child, &T::SetChild));
        else if (n == "KeepChild")
            out.push_back(P::Bool("KeepChild", &T::KeepChild, &T::SetKeepChild).Default(false));
        else if (n == "OutlineText")
            out.push_back(P::String("OutlineText", &T::OutlineText, &T::SetOutlineText));
        else if (n == "PrintChildIfInvisible")
            out.push_back(P::Bool("PrintChildIfInvisible", &T::PrintChildIfInvisible, &T::SetPrintChildIfInvisible)
                              .Default(false));
        else if (n == "StartNewPage")
            out.push_back(P::Bool("StartNewPage", &T::StartNewPage, &T::SetStartNewPage).Default(false));
        else if (n == "Stretched")
            out.push_back(P::Bool("Stretched", &T::Stretched, &T::SetStretched).Default(false));
    }
    return out;
}

// Puts b after a, keeping both orders. Nested calls let a kind place its own property between the
// shared ones: TfrxHeader gets ReprintOnNewPage after PrintChildIfInvisible and before
// StartNewPage.
std::vector<platform::TPropInfo> Join(std::vector<platform::TPropInfo> a, std::vector<platform::TPropInfo> b)
{
    for (platform::TPropInfo& p : b)
        a.push_back(std::move(p));
    return a;
}

bool BrushIsDefault(const TfrxCustomFill* fill)
{
    // A null fill or one of another class gives a null cast and so counts as not default.
    // CreateFillMemo relies on a true answer to mean that there is nothing to carry.
    const auto* brush = dynamic_cast<const TfrxBrushFill*>(fill);
    return brush != nullptr && brush->BackColor() == platform::clNone && brush->ForeColor() == platform::clBlack
        && brush->Style() == platform::TBrushStyle::bsSolid;
}

} // namespace

// --- TfrxFillGaps ----------------------------------------------------------

const platform::TClassInfo& TfrxFillGaps::StaticClassInfo()
{
    using P = TPropBuilder<TfrxFillGaps>;
    // Built on the first call and kept for the life of the process, so the reference handed out
    // stays valid and its address can identify the class. The defaults of 0 match the field
    // initialisers in the header.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxFillGaps"), platform::TPersistent::StaticClassInfo(),
        {
            P::Integer("Top", &TfrxFillGaps::Top, &TfrxFillGaps::SetTop).Default(0),
            P::Integer("Left", &TfrxFillGaps::Left, &TfrxFillGaps::SetLeft).Default(0),
            P::Integer("Bottom", &TfrxFillGaps::Bottom, &TfrxFillGaps::SetBottom).Default(0),
            P::Integer("Right", &TfrxFillGaps::Right, &TfrxFillGaps::SetRight).Default(0),
        });
    return info;
}

void TfrxFillGaps::Assign(const platform::TPersistent* source)
{
    // A null source or an object of another class leaves all four gaps as they were.
    if (const auto* g = dynamic_cast<const TfrxFillGaps*>(source)) {
        top_ = g->top_;
        left_ = g->left_;
        bottom_ = g->bottom_;
        right_ = g->right_;
    }
}

// --- TfrxBand --------------------------------------------------------------

const platform::TClassInfo& TfrxBand::StaticClassInfo()
{
    using P = TPropBuilder<TfrxBand>;
    using T = TfrxBand;
    const auto& ev = TypeInfoTfrxNotifyEvent();
    // Holds what every band kind inherits. Child, AllowSplit and the like are absent on purpose of
    // the tables below: each kind adds the ones it supports through BandProps or its own list.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxBand"), TfrxReportComponent::StaticClassInfo(),
        {
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Object("FillGap", &T::FillGap, &T::SetFillGap),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                // A band that takes its parent's font does not store one of its own. The cast
                // holds because this table serves TfrxBand and the classes derived from it.
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Float("Height", &T::Height, &T::SetHeight),
            P::Float("Left", &T::Left, &T::SetLeft),
            P::Bool("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true),
            P::Set("Restrictions", TypeInfoTfrxRestrictions(), &T::Restrictions, &T::SetRestrictions).Default(0),
            P::Float("Top", &T::Top, &T::SetTop),
            P::Bool("Vertical", &T::Vertical, &T::SetVertical).Default(false),
            P::Bool("Visible", &T::Visible, &T::SetVisible).Default(true),
            P::Float("Width", &T::Width, &T::SetWidth),
            P::String("OnAfterCalcHeight", &T::OnAfterCalcHeight, &T::SetOnAfterCalcHeight, ev),
            P::String("OnAfterPrint", &T::GetOnAfterPrint, &T::SetOnAfterPrint, ev),
            P::String("OnBeforePrint", &T::GetOnBeforePrint, &T::SetOnBeforePrint, ev),
        });
    return info;
}

// Only the frame is made at once, so frame_ can be used everywhere without a null check. The fill
// and the gaps wait for Fill() and FillGap().
TfrxBand::TfrxBand(platform::TComponent* owner) : TfrxReportComponent(owner), frame_(std::make_unique<TfrxFrame>())
{
}

TfrxCustomFill* TfrxBand::Fill() const
{
    // fill_ can be null only while fillType_ is still ftBrush, because SetFillType sets the two
    // together. A brush fill is therefore the right one to make here. The member is mutable, so
    // even a const call may allocate.
    if (fill_ == nullptr)
        fill_ = std::make_unique<TfrxBrushFill>();
    return fill_.get();
}

TfrxFillGaps* TfrxBand::FillGap() const
{
    if (fillGap_ == nullptr)
        fillGap_ = std::make_unique<TfrxFillGaps>();
    return fillGap_.get();
}

TfrxBand::~TfrxBand()
{
    // Takes this band off the child's notification list. Otherwise the child, when freed later,
    // would notify a band that no longer exists.
    SetChild(nullptr);
}

QString TfrxBand::BandName() const
{
    // "TfrxMasterData" gives "MasterData", and "TfrxDataBand4" gives "Data4", since the text after
    // the removed part is kept.
    QString name = ClassName();
    const qsizetype tfrx = name.indexOf(QStringLiteral("Tfrx"));
    if (tfrx >= 0)
        name.remove(tfrx, 4);
    // Searched for after the first removal, so the index fits the shortened name. A name without
    // "Band" passes through unchanged.
    const qsizetype band = name.indexOf(QStringLiteral("Band"));
    if (band >= 0)
        name.remove(band, 4);
    return name;
}

int TfrxBand::BandNumber() const
{
    // The position in this table is the number returned, so reordering or inserting entries
    // changes the numbers of the kinds behind them. TfrxMasterData is 6, TfrxGroupHeader 12 and
    // TfrxOverlay 17. TfrxReportTitle is 0, the same value that a band outside the table gets,
    // such as TfrxNullBand.
    static const platform::TClassInfo* const kinds[] = {
        &TfrxReportTitle::StaticClassInfo(),   &TfrxReportSummary::StaticClassInfo(),
        &TfrxPageHeader::StaticClassInfo(),    &TfrxPageFooter::StaticClassInfo(),
        &TfrxHeader::StaticClassInfo(),        &TfrxFooter::StaticClassInfo(),
        &TfrxMasterData::StaticClassInfo(),    &TfrxDetailData::StaticClassInfo(),
        &TfrxSubdetailData::StaticClassInfo(), &TfrxDataBand4::StaticClassInfo(),
        &TfrxDataBand5::StaticClassInfo(),     &TfrxDataBand6::StaticClassInfo(),
        &TfrxGroupHeader::StaticClassInfo(),   &TfrxGroupFooter::StaticClassInfo(),
        &TfrxChild::StaticClassInfo(),         &TfrxColumnHeader::StaticClassInfo(),
        &TfrxColumnFooter::StaticClassInfo(),  &TfrxOverlay::StaticClassInfo(),
    };
    int result = 0;
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        // The loop does not stop at a match: the last one wins. A kind derived from another in the
        // table must therefore stand after its base.
        if (ClassInfo().InheritsFrom(*kinds[i]))
            result = i;
    }
    return result;
}

QString TfrxBand::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obBand"));
}

void TfrxBand::SetChild(TfrxChild* value)
{
    // Walks down the chain that starts at the new child and throws before anything is changed, so
    // a refused call leaves the old child in place. With A leading to B and B to C, giving C the
    // child A meets C at the third step. A band set as its own child is caught at the first step,
    // and null skips the walk.
    for (const TfrxBand* b = value; b != nullptr; b = b->child_) {
        if (b == this)
            throw platform::Exception(frxResources().Get(QStringLiteral("clCirRefNotAllow")));
    }
    // The old child must stop notifying this band before the pointer to it is lost. Setting the
    // same child again is harmless, as the registration is removed and then made anew.
    if (child_ != nullptr)
        child_->RemoveFreeNotification(this);
    child_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TfrxBand::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxReportComponent::Notification(component, operation);
    // Runs because SetChild registered this band with the child. Without it child_ would point to
    // freed memory, and the next SetChild or the destructor would use it.
    if (operation == platform::TOperation::opRemove && component == child_)
        child_ = nullptr;
}

void TfrxBand::SetFillType(TfrxFillType value)
{
    if (value == fillType_)
        return;
    // The new fill is made before the old one is given up. A kind for which none can be made
    // leaves both fill_ and fillType_ untouched, so the two keep agreeing.
    auto fill = frxNewFillOfKind(value);
    if (fill == nullptr)
        return;
    // Destroys the previous fill with its settings, so a pointer taken from Fill() earlier is no
    // longer valid after this line.
    fill_ = std::move(fill);
    fillType_ = value;
    // A band outside a report has no inspector to refresh.
    if (TfrxReportBase* report = frxReportOf(this))
        report->UpdateInspector();
}

void TfrxBand::SetFill(const TfrxCustomFill* value)
{
    if (value == nullptr)
        return;
    // The kind comes first so that Assign copies between fills of one kind. The band keeps its own
    // object and takes only the values. A null value was turned away above and changes nothing.
    SetFillType(frxFillKindOf(value));
    Fill()->Assign(value);
}

bool TfrxBand::OnDotMatrixPage() const
{
    // Only the direct parent is asked. A place set before the band has a parent is therefore not
    // snapped to the grid.
    if (Parent() == nullptr)
        return false;
    // Asked for each band's every move: the answer is kept per page class.
    thread_local const platform::TClassInfo* lastClass = nullptr;
    thread_local bool lastAnswer = false;
    // Class infos are static objects, so comparing addresses is enough to tell classes apart, and
    // the walk by name runs only when the page class differs from the last one asked for. Being
    // thread_local, the pair needs no lock.
    const platform::TClassInfo& cls = Parent()->ClassInfo();
    if (&cls != lastClass) {
        lastAnswer = cls.InheritsFrom(QStringLiteral("TfrxDMPPage"));
        lastClass = &cls;
    }
    return lastAnswer;
}

void TfrxBand::SetLeft(double value)
{
    // Columns of the grid are 9.6 wide: 100 / 9.6 is about 10.42, which rounds to 10 and gives 96.
    // On other pages the value passes unchanged.
    if (OnDotMatrixPage())
        value = RoundInt(value / 9.6) * 9.6;
    TfrxReportComponent::SetLeft(value);
}

void TfrxBand::SetTop(double value)
{
    // Rows are 17 high: 50 / 17 is about 2.94, which rounds to 3 and gives 51.
    if (OnDotMatrixPage())
        value = RoundInt(value / 17) * 17.0;
    TfrxReportComponent::SetTop(value);
}

void TfrxBand::SetHeight(double value)
{
    // Uses the same row step as SetTop, so a snapped top plus a snapped height again ends on a
    // row. A height of 10 becomes 17, while 8, less than half a row, becomes 0.
    if (OnDotMatrixPage())
        value = RoundInt(value / 17) * 17.0;
    TfrxReportComponent::SetHeight(value);
}

void TfrxBand::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // The band paints itself only while it is being designed. In prepared pages its look is
    // carried by the memo from CreateFillMemo.
    if (!IsDesigning() || canvas == nullptr)
        return;
    // Each edge is rounded from its absolute place, not from a rounded width, so that neighbouring
    // bands meet on the same pixel. At scale 1 and offset 0, a left of 10.4 and a width of 10.4
    // give 10 and 21, where adding a rounded width would end at 20.
    const int x = RoundInt(offsetX + scaleX * AbsLeft());
    const int y = RoundInt(offsetY + scaleY * AbsTop());
    const int x1 = RoundInt(offsetX + scaleX * (AbsLeft() + Width()));
    const int y1 = RoundInt(offsetY + scaleY * (AbsTop() + Height()));
    Fill()->Draw(*canvas, x, y, x1, y1, scaleX, scaleY);
}

void TfrxBand::CreateFillMemo()
{
    if (ClassInfo().InheritsFrom(TfrxNullBand::StaticClassInfo()))
        return;
    // A plain brush with no frame lines has nothing to show, so no memo is made. The gaps are not
    // looked at here: on their own they do not call for a memo.
    if (fillType_ == TfrxFillType::ftBrush && BrushIsDefault(Fill()) && frame_->Typ() == 0)
        return;
    // A memo from an earlier call is used again, and the lines below give it fresh values. The
    // band is both its owner and its parent.
    if (fillMemo_ == nullptr)
        fillMemo_ = new TfrxMemoView(this);
    fillMemo_->SetParent(this);
    fillMemo_->SetFill(Fill());
    fillMemo_->SetFrame(frame_.get());
    // The carrier sits inside the gaps on all four sides.
    const TfrxFillGaps& gaps = *FillGap();
    // The memo's place is relative to the band. With a band of 200 by 50 and gaps of 5 left, 10
    // right, 2 top and 3 bottom, it starts at 5, 2 and measures 185 by 45.
    fillMemo_->SetBounds(gaps.Left(), gaps.Top(), Width() - gaps.Left() - gaps.Right(),
                         Height() - gaps.Top() - gaps.Bottom());
    MoveObjectToFront(fillMemo_);
}

void TfrxBand::DisposeFillMemo()
{
    // Deleting null does nothing, so a band that never got a memo can be passed through here. The
    // pointer is reset so that the next CreateFillMemo makes a new memo instead of touching the
    // freed one.
    delete fillMemo_;
    fillMemo_ = nullptr;
}

// --- TfrxDataBand ----------------------------------------------------------

const platform::TClassInfo& TfrxDataBand::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDataBand>;
    using T = TfrxDataBand;
    // Published once for the whole family of data bands: TfrxMasterData to TfrxDataBand6 add
    // nothing of their own. AllowSplit, Child and the other band-level properties are spelled out
    // here, so BandProps must not list them again for a derived kind.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDataBand"), TfrxBand::StaticClassInfo(),
        {
            P::Bool("AllowSplit", &T::AllowSplit, &T::SetAllowSplit).Default(false),
            P::Object("Child", &T::Child, &T::SetChild),
            P::Integer("Columns", &T::Columns, &T::SetColumns).Default(0),
            P::Float("ColumnWidth", &T::ColumnWidth, &T::SetColumnWidth).Stored([](const O& o) {
                // A width of zero is the initial value and need not be stored. The gap follows the
                // same rule.
                return static_cast<const T&>(o).ColumnWidth() != 0;
            }),
            P::Float("ColumnGap", &T::ColumnGap, &T::SetColumnGap).Stored([](const O& o) {
                return static_cast<const T&>(o).ColumnGap() != 0;
            }),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Bool("FooterAfterEach", &T::FooterAfterEach, &T::SetFooterAfterEach).Default(false),
            P::String("Filter", &T::Filter, &T::SetFilter),
            P::Bool("KeepChild", &T::KeepChild, &T::SetKeepChild).Default(false),
            P::Bool("KeepFooter", &T::KeepFooter, &T::SetKeepFooter).Default(false),
            P::Bool("KeepHeader", &T::KeepHeader, &T::SetKeepHeader).Default(false),
            P::Bool("KeepTogether", &T::KeepTogether, &T::SetKeepTogether).Default(false),
            P::String("OutlineText", &T::OutlineText, &T::SetOutlineText),
            P::Bool("PrintChildIfInvisible", &T::PrintChildIfInvisible, &T::SetPrintChildIfInvisible).Default(false),
            P::Bool("PrintIfDetailEmpty", &T::PrintIfDetailEmpty, &T::SetPrintIfDetailEmpty).Default(false),
            P::Integer("RowCount", &T::RowCount, &T::SetRowCount),
            P::Bool("StartNewPage", &T::StartNewPage, &T::SetStartNewPage).Default(false),
            P::Bool("Stretched", &T::Stretched, &T::SetStretched).Default(false),
            P::String("OnMasterDetail", &T::OnMasterDetail, &T::SetOnMasterDetail, TypeInfoTfrxNotifyEvent()),
        });
    return info;
}

TfrxDataBand::TfrxDataBand(platform::TComponent* owner) : TfrxBand(owner) {}

TfrxUserDataSet* TfrxDataBand::VirtualDataSet() const
{
    if (virtualDataSet_ == nullptr) {
        // Made without an owner because the unique_ptr is the only one to delete it. A component
        // owner would delete it a second time.
        virtualDataSet_ = std::make_unique<TfrxUserDataSet>(nullptr);
        // The set ends by count, and the count is the row count known at this moment. Later
        // changes reach it through SetRowCount.
        virtualDataSet_->SetRangeEnd(reCount);
        virtualDataSet_->SetRangeEndCount(rowCount_);
    }
    return virtualDataSet_.get();
}

TfrxDataBand::~TfrxDataBand()
{
    // Lets go of the dataset while the band and its link are still whole, since members and base
    // parts are destroyed only after this body.
    SetDataSet(nullptr);
}

QString TfrxDataBand::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDataBand"));
}

void TfrxDataBand::SetCurColumn(int value)
{
    // Columns count from 1. With three columns, 4 becomes 1. With columns_ at its initial 0, any
    // positive value becomes 1, so a band without columns stays at the left edge.
    curColumn_ = value > columns_ ? 1 : value;
    // Column 1 begins a new row, so the depth noted for the previous row no longer applies.
    if (curColumn_ == 1)
        MaxY = 0;
    // With a width of 200 and a gap of 10, column 2 starts at 210 and column 3 at 420. The call
    // goes through the band's SetLeft, so on a dot-matrix page 210 ends up at 211.2, the 22nd grid
    // step.
    SetLeft((columnWidth_ + columnGap_) * (curColumn_ - 1));
}

void TfrxDataBand::SetRowCount(int value)
{
    rowCount_ = value;
    // Before the virtual set exists the number only waits in rowCount_, and VirtualDataSet picks
    // it up. Afterwards both must change together, or the set would go on with the old count.
    if (virtualDataSet_ != nullptr)
        virtualDataSet_->SetRangeEndCount(value);
}

void TfrxDataBand::SetDataSet(TfrxDataSet* value)
{
    dataSet_.Set(this, value);
}

QString TfrxDataBand::DataSetName() const
{
    return dataSet_.Name();
}

void TfrxDataBand::SetDataSetName(const QString& value)
{
    // The name is looked for from the report, or from the page when the band belongs to no report.
    dataSet_.SetName(this, Report() != nullptr ? Report() : Page(), value);
}

void TfrxDataBand::Notification(platform::TComponent* component, platform::TOperation operation)
{
    // The base clears the child link, then the dataset link gets the same notice. Both are needed,
    // as the freed component may be either one.
    TfrxBand::Notification(component, operation);
    dataSet_.Forget(component, operation);
}

// --- the kinds -------------------------------------------------------------

#define KV_BAND_INFO(Name, Base, ...)                                                                                  \
    const platform::TClassInfo& Name::StaticClassInfo()                                                                \
    {                                                                                                                  \
        static const platform::TClassInfo info =                                                                       \
            platform::TClassInfo::Component<Name>(QStringLiteral(#Name), Base::StaticClassInfo(), __VA_ARGS__);        \
        return info;                                                                                                   \
    }

// Each use gives only what the kind adds to its base, and an empty list means that it adds
// nothing. The last macro parameter is variadic because braces do not shield commas from the
// preprocessor: a property list arrives in pieces and __VA_ARGS__ puts it together again.
KV_BAND_INFO(TfrxReportTitle, TfrxBand,
             BandProps<TfrxReportTitle>({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage",
                                         "Stretched"}))
KV_BAND_INFO(TfrxReportSummary, TfrxBand,
             BandProps<TfrxReportSummary>({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage",
                                           "Stretched"}))
KV_BAND_INFO(TfrxPageHeader, TfrxBand,
             Join(BandProps<TfrxPageHeader>({"Child", "PrintChildIfInvisible"}),
                  {TPropBuilder<TfrxPageHeader>::Bool("PrintOnFirstPage", &TfrxPageHeader::PrintOnFirstPage,
                                                      &TfrxPageHeader::SetPrintOnFirstPage)
                       .Default(true),
                   TPropBuilder<TfrxPageHeader>::Bool("Stretched", &TfrxPageHeader::Stretched,
                                                      &TfrxPageHeader::SetStretched)
                       .Default(false)}))
KV_BAND_INFO(TfrxPageFooter, TfrxBand,
             {TPropBuilder<TfrxPageFooter>::Bool("PrintOnFirstPage", &TfrxPageFooter::PrintOnFirstPage,
                                                 &TfrxPageFooter::SetPrintOnFirstPage)
                  .Default(true),
              TPropBuilder<TfrxPageFooter>::Bool("PrintOnLastPage", &TfrxPageFooter::PrintOnLastPage,
                                                 &TfrxPageFooter::SetPrintOnLastPage)
                  .Default(true)})
KV_BAND_INFO(TfrxHeader, TfrxBand,
             Join(BandProps<TfrxHeader>({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible"}),
                  Join({TPropBuilder<TfrxHeader>::Bool("ReprintOnNewPage", &TfrxHeader::ReprintOnNewPage,
                                                       &TfrxHeader::SetReprintOnNewPage)
                            .Default(false)},
                       BandProps<TfrxHeader>({"StartNewPage", "Stretched"}))))
KV_BAND_INFO(TfrxFooter, TfrxBand,
             BandProps<TfrxFooter>({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"}))
KV_BAND_INFO(TfrxMasterData, TfrxDataBand, {})
KV_BAND_INFO(TfrxDetailData, TfrxDataBand, {})
KV_BAND_INFO(TfrxSubdetailData, TfrxDataBand, {})
KV_BAND_INFO(TfrxDataBand4, TfrxDataBand, {})
KV_BAND_INFO(TfrxDataBand5, TfrxDataBand, {})
KV_BAND_INFO(TfrxDataBand6, TfrxDataBand, {})
KV_BAND_INFO(TfrxGroupFooter, TfrxBand,
             Join(BandProps<TfrxGroupFooter>({"AllowSplit", "Child"}),
                  Join({TPropBuilder<TfrxGroupFooter>::Bool("HideIfSingleDataRecord",
                                                            &TfrxGroupFooter::HideIfSingleDataRecord,
                                                            &TfrxGroupFooter::SetHideIfSingleDataRecord)
                            .Default(false)},
                       BandProps<TfrxGroupFooter>({"KeepChild", "PrintChildIfInvisible", "Stretched"}))))
KV_BAND_INFO(TfrxChild, TfrxBand,
             BandProps<TfrxChild>({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage",
                                   "Stretched"}))
KV_BAND_INFO(TfrxColumnHeader, TfrxBand, BandProps<TfrxColumnHeader>({"Child", "Stretched"}))
KV_BAND_INFO(TfrxColumnFooter, TfrxBand, {})
KV_BAND_INFO(TfrxOverlay, TfrxBand,
             {TPropBuilder<TfrxOverlay>::Bool("PrintOnTop", &TfrxOverlay::PrintOnTop, &TfrxOverlay::SetPrintOnTop)
                  .Default(false)})
KV_BAND_INFO(TfrxNullBand, TfrxBand, {})

#undef KV_BAND_INFO

const platform::TClassInfo& TfrxGroupHeader::StaticClassInfo()
{
    using P = TPropBuilder<TfrxGroupHeader>;
    using T = TfrxGroupHeader;
    // Only the first two properties come from BandProps. The other band-level ones, such as
    // KeepChild and Stretched, are written out to keep their places among the group's own.
    // LastValue is working state and is not published.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxGroupHeader>(
        QStringLiteral("TfrxGroupHeader"), TfrxBand::StaticClassInfo(),
        Join(BandProps<T>({"AllowSplit", "Child"}),
             {
                 P::String("Condition", &T::Condition, &T::SetCondition),
                 P::Bool("DrillDown", &T::DrillDown, &T::SetDrillDown).Default(false),
                 P::Bool("ExpandDrillDown", &T::ExpandDrillDown, &T::SetExpandDrillDown).Default(false),
                 P::Bool("KeepChild", &T::KeepChild, &T::SetKeepChild).Default(false),
                 P::Bool("KeepTogether", &T::KeepTogether, &T::SetKeepTogether).Default(false),
                 P::Bool("ReprintOnNewPage", &T::ReprintOnNewPage, &T::SetReprintOnNewPage).Default(false),
                 P::String("OutlineText", &T::OutlineText, &T::SetOutlineText),
                 P::Bool("PrintChildIfInvisible", &T::PrintChildIfInvisible, &T::SetPrintChildIfInvisible)
                     .Default(false),
                 P::Bool("ResetPageNumbers", &T::ResetPageNumbers, &T::SetResetPageNumbers).Default(false),
                 P::Bool("ShowFooterIfDrillDown", &T::ShowFooterIfDrillDown, &T::SetShowFooterIfDrillDown)
                     .Default(false),
                 P::Bool("ShowChildIfDrillDown", &T::ShowChildIfDrillDown, &T::SetShowChildIfDrillDown).Default(false),
                 P::Bool("StartNewPage", &T::StartNewPage, &T::SetStartNewPage).Default(false),
                 P::Bool("Stretched", &T::Stretched, &T::SetStretched).Default(false),
                 P::String("DrillName", &T::DrillName, &T::SetDrillName),
             }));
    return info;
}

QString TfrxGroupHeader::Diff(const TfrxComponent* other) const
{
    // The drill name is added to whatever the base finds different, and only for a drill-down
    // group. It is not compared with the other component's, so it is written even when both names
    // are equal.
    QString out = TfrxBand::Diff(other);
    // Escaped like every attribute: a quote, "<" or "&" in the name must
    // not break the prepared page.
    if (drillDown_)
        out += QStringLiteral(" DrillName=\"%1\"").arg(frxEscapeXMLText(drillName_));
    return out;
}

// --- TfrxSubreport ---------------------------------------------------------

const platform::TClassInfo& TfrxSubreport::StaticClassInfo()
{
    using P = TPropBuilder<TfrxSubreport>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxSubreport>(
        QStringLiteral("TfrxSubreport"), TfrxView::StaticClassInfo(),
        {
            P::Object("Page", &TfrxSubreport::SubPage, &TfrxSubreport::SetSubPage),
            P::Bool("PrintOnParent", &TfrxSubreport::PrintOnParent, &TfrxSubreport::SetPrintOnParent).Default(false),
        });
    return info;
}

TfrxSubreport::TfrxSubreport(platform::TComponent* owner) : TfrxView(owner)
{
    // Clears this one style bit and keeps the others that TfrxView has set.
    SetfrComponentStyle(frComponentStyle() & ~csPreviewVisible);
    Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetColor(0xC0C0C0);
}

TfrxSubreport::~TfrxSubreport()
{
    // The page may meanwhile have been given to another subreport, so its back link is cleared
    // only if it still names this object. The cast also gives null for no page and for a page
    // without the interface.
    if (auto* link = dynamic_cast<TfrxSubreportPageLink*>(page_); link != nullptr && link->SubReport() == this)
        link->SetSubReport(nullptr);
    // The page is not deleted, only told to stop notifying this object.
    if (page_ != nullptr)
        page_->RemoveFreeNotification(this);
}

QString TfrxSubreport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obSubRep"));
}

void TfrxSubreport::SetSubPage(TfrxComponent* value)
{
    // The old page's registration goes first, while the pointer to it is still at hand. Passing
    // null ends here with no page and no registration.
    if (page_ != nullptr)
        page_->RemoveFreeNotification(this);
    page_ = value;
    if (value == nullptr)
        return;
    value->FreeNotification(this);
    // A component without the interface is still kept as the page; it just does not learn who
    // shows it.
    if (auto* link = dynamic_cast<TfrxSubreportPageLink*>(value))
        link->SetSubReport(this);
}

void TfrxSubreport::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxView::Notification(component, operation);
    // A freed page leaves none behind, so the destructor never casts or calls through a dead
    // pointer.
    if (operation == platform::TOperation::opRemove && component == page_)
        page_ = nullptr;
}

void TfrxSubreport::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // The view is drawn first so that the name lands on top of its background and frame. The null
    // check comes after, so the base receives a null canvas as well.
    TfrxView::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    if (canvas == nullptr)
        return;
    canvas->SetFont(Font());
    // Without this the text would paint its own background box over the view.
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas->TextOut(X + 2, Y + 2, Name());
}

} // namespace vizadivive
