/*
 * Creates report bands of each kind, describes their published properties, streams them and ties
 * them to datasets for a build. The Kinds table links a band kind to its stream id and base name,
 * and the constructors rely on it. Text setters store trimmed text and, during a preview build,
 * some also compile expressions or resolve names, while LoadFromStream fills most fields directly.
 * PrepareObject resolves the dataset and applies range overrides; UnprepareObject has to follow,
 * to restore the ranges and drop a virtual dataset. RMGetCurrentDataset picks the dataset that
 * suits the report's current band.
 */
#include "zivurozuzidev/core/model/bands.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

using platform::Variant;

namespace zivurozuzidev {

namespace {

// Rows are found by the enum's ordinal, so a new TRMBandType value needs its row at the same
// position. The ids don't follow that order: ordinal 8 (Overlay) has 66 and ordinal 9
// (ColumnHeader) has 54.
struct TKind {
    // Ends up in Typ, the byte PlaceOnEndPage writes ahead of the record, so changing an id
    // changes the stream format.
    quint8 typeId;
    const char* baseName;
};

// By TRMBandType.
constexpr TKind Kinds[RMBandTypeCount] = {
    {50, "ReportTitle"},      {51, "ReportSummary"},   {52, "PageHeader"},       {53, "PageFooter"},
    {56, "Header"},           {57, "Footer"},          {60, "MasterData"},       {61, "DetailData"},
    {66, "Overlay"},          {54, "ColumnHeader"},    {55, "ColumnFooter"},     {58, "GroupHeader"},
    {59, "GroupFooter"},      {63, "CrossHeader"},     {65, "CrossFooter"},      {64, "CrossMasterData"},
    {67, "CrossDetailData"},  {68, "CrossGroupHeader"}, {69, "CrossGroupFooter"}, {70, "CrossChild"},
    {62, "Child"},            {71, "None"},
};

// Depends on the cross kinds being contiguous in TRMBandType, from ordinal 13 (CrossHeader) to 19
// (CrossChild). Child, at 20, falls just outside. A cross kind added elsewhere in the enum would
// be treated as an ordinary band.
bool IsCrossKind(TRMBandType kind)
{
    return kind >= TRMBandType::rmbtCrossHeader && kind <= TRMBandType::rmbtCrossChild;
}

const platform::TTypeInfo& TypeInfoTRMBeforePrintRecordEvent()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Method(QStringLiteral("TRMBeforePrintRecordEvent"), platform::TMethodKind::mkProcedure,
                                    {{platform::pfVar, QStringLiteral("PrintCount"), QStringLiteral("Integer")}});
    return t;
}

} // namespace

// Indexes the table directly, so kind must be a declared enumerator; Child, ordinal 20, gives 62.
quint8 RMBandTypeId(TRMBandType kind)
{
    return Kinds[int(kind)].typeId;
}

// Cross bands and the None band take no objects, so RMBandHoldsObject answers false for them
// whatever the positions are.
bool RMBandTakesObjects(const TRMCustomBandView& band)
{
    return !IsCrossKind(band.BandType()) && band.BandType() != TRMBandType::rmbtNone;
}

// Only the vertical extent counts, and both edges are inclusive. A band at top 100 with height 50
// holds a view at 120 with height 30, since both end at 150, but not one with height 31.
bool RMBandHoldsObject(const TRMCustomBandView& band, const TRMView& view)
{
    // Compared wide: a damaged file's place and size can sum past the
    // coordinates' range.
    return RMBandTakesObjects(band) && view.nmTop() >= band.nmTop() &&
           qint64(view.nmTop()) + view.nmHeight() <= qint64(band.nmTop()) + band.nmHeight();
}

// The caller owns the new band. Its constructor sets the kind, so BandType() of the result equals
// the argument.
std::unique_ptr<TRMBand> RMNewBand(TRMBandType kind)
{
    switch (kind) {
    case TRMBandType::rmbtReportTitle: return std::make_unique<TRMBandReportTitle>();
    case TRMBandType::rmbtReportSummary: return std::make_unique<TRMBandReportSummary>();
    case TRMBandType::rmbtPageHeader: return std::make_unique<TRMBandPageHeader>();
    case TRMBandType::rmbtPageFooter: return std::make_unique<TRMBandPageFooter>();
    case TRMBandType::rmbtHeader: return std::make_unique<TRMBandHeader>();
    case TRMBandType::rmbtFooter: return std::make_unique<TRMBandFooter>();
    case TRMBandType::rmbtMasterData: return std::make_unique<TRMBandMasterData>();
    case TRMBandType::rmbtDetailData: return std::make_unique<TRMBandDetailData>();
    case TRMBandType::rmbtOverlay: return std::make_unique<TRMBandOverlay>();
    case TRMBandType::rmbtColumnHeader: return std::make_unique<TRMBandColumnHeader>();
    case TRMBandType::rmbtColumnFooter: return std::make_unique<TRMBandColumnFooter>();
    case TRMBandType::rmbtGroupHeader: return std::make_unique<TRMBandGroupHeader>();
    case TRMBandType::rmbtGroupFooter: return std::make_unique<TRMBandGroupFooter>();
    case TRMBandType::rmbtCrossHeader: return std::make_unique<TRMBandCrossHeader>();
    case TRMBandType::rmbtCrossFooter: return std::make_unique<TRMBandCrossFooter>();
    case TRMBandType::rmbtCrossMasterData: return std::make_unique<TRMBandCrossMasterData>();
    case TRMBandType::rmbtCrossDetailData: return std::make_unique<TRMBandCrossDetailData>();
    case TRMBandType::rmbtCrossGroupHeader: return std::make_unique<TRMBandCrossGroupHeader>();
    case TRMBandType::rmbtCrossGroupFooter: return std::make_unique<TRMBandCrossGroupFooter>();
    case TRMBandType::rmbtCrossChild: return std::make_unique<TRMBandCrossChild>();
    case TRMBandType::rmbtChild: return std::make_unique<TRMBandChild>();
    case TRMBandType::rmbtNone: return std::make_unique<TRMBandNone>();
    }
    // Reached when kind matches none of the cases, so a caller that casts a number to TRMBandType
    // has to be ready for null.
    return nullptr;
}

// --- type information ----------------------------------------------------------------

const platform::TClassInfo& TRMBandObjects::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMBandObjects"), platform::TObject::StaticClassInfo(), {});
    return info;
}

namespace {

// The published properties of the band kinds, by name.
platform::TPropInfo BandProperty(QLatin1String name)
{
    using P = platform::TPropBuilder<TRMCustomBandView>;
    using B = TRMCustomBandView;
    struct TFlag {
        const char* name;
        bool (B::*get)() const;
        void (B::*set)(bool);
    };
    // A flag listed here is merely available; a band kind publishes it when its RM_BAND_CLASS_INFO
    // line names it.
    static const TFlag flags[] = {
        {"HideIfEmpty", &B::HideIfEmpty, &B::SetHideIfEmpty},
        {"Stretched", &B::Stretched, &B::SetStretched},
        {"AllowSplit", &B::AllowSplit, &B::SetAllowSplit},
        {"KeepChild", &B::KeepChild, &B::SetKeepChild},
        {"PrintChildIfInvisible", &B::PrintChildIfInvisible, &B::SetPrintChildIfInvisible},
        {"AlignToBottom", &B::AlignToBottom, &B::SetAlignToBottom},
        {"PrintOnFirstPage", &B::PrintOnFirstPage, &B::SetPrintOnFirstPage},
        {"PrintOnLastPage", &B::PrintOnLastPage, &B::SetPrintOnLastPage},
        {"ReprintOnNewColumn", &B::ReprintOnNewColumn, &B::SetReprintOnNewColumn},
        {"PrintBeforeSummaryBand", &B::PrintBeforeSummaryBand, &B::SetPrintBeforeSummaryBand},
        {"NewPageAfter", &B::NewPageAfter, &B::SetNewPageAfter},
        {"ReprintOnNewPage", &B::ReprintOnNewPage, &B::SetReprintOnNewPage},
        {"PrintIfSubsetEmpty", &B::PrintIfSubsetEmpty, &B::SetPrintIfSubsetEmpty},
        {"PrintColumnFirst", &B::PrintColumnFirst, &B::SetPrintColumnFirst},
        {"AutoAppendBlank", &B::AutoAppendBlank, &B::SetAutoAppendBlank},
        {"AppendBlankOnce", &B::AppendBlankOnce, &B::SetAppendBlankOnce},
        {"PrintIfEmpty", &B::PrintIfEmpty, &B::SetPrintIfEmpty},
        {"AdjustColumns", &B::AdjustColumns, &B::SetAdjustColumns},
        {"CalcPriority", &B::CalcPriority, &B::SetCalcPriority},
        {"ShowDBFilter", &B::ShowDBFilter, &B::SetShowDBFilter},
        {"KeepFooter", &B::KeepFooter, &B::SetKeepFooter},
        {"KeepTogether", &B::KeepTogether, &B::SetKeepTogether},
        {"ResetPageNo", &B::ResetPageNo, &B::SetResetPageNo},
        {"DrillDown", &B::DrillDown, &B::SetDrillDown},
        {"ExpandDrillDown", &B::ExpandDrillDown, &B::SetExpandDrillDown},
        {"ShowFooterIfDrillDown", &B::ShowFooterIfDrillDown, &B::SetShowFooterIfDrillDown},
    };
    for (const TFlag& flag : flags)
        if (name == QLatin1String(flag.name))
            return P::Bool(name, flag.get, flag.set);
    struct TText {
        const char* name;
        const QString& (TRMCustomBandView::*get)() const;
        void (TRMCustomBandView::*set)(const QString&);
    };
    using C = TRMCustomBandView;
    // Two published names can share one setter. PrintCondition on data bands and GroupCondition on
    // group headers both write groupCondition_; GroupHeaderBandName on group footers and
    // MasterBandName both write masterBand_.
    static const TText texts[] = {
        {"ChildBand", &C::ChildBand, &C::SetChildBand},
        {"OutlineText", &C::OutlineText, &C::SetOutlineText},
        {"DataBandName", &C::DataBandName, &C::SetDataBandName},
        {"PrintCondition", &C::GroupCondition, &C::SetGroupCondition},
        {"GroupCondition", &C::GroupCondition, &C::SetGroupCondition},
        {"MasterBandName", &C::MasterBandName, &C::SetMasterBandName},
        {"GroupHeaderBandName", &C::MasterBandName, &C::SetMasterBandName},
        {"DataSetName", &C::DataSetName, &C::SetDataSetName},
        {"NewPageCondition", &C::NewPageCondition, &C::SetNewPageCondition},
    };
    for (const TText& text : texts)
        if (name == QLatin1String(text.name))
            return P::String(name, text.get, text.set);
    if (name == QLatin1String("Columns"))
        return P::Integer(name, &C::Columns, &C::SetColumns).Default(1);
    if (name == QLatin1String("LinesPerPage"))
        return P::Integer(name, &C::LinesPerPage, &C::SetLinesPerPage);
    if (name == QLatin1String("RangeEndCount"))
        return P::Integer(name, &C::RangeEndCount, &C::SetRangeEndCount);
    if (name == QLatin1String("ColumnGap"))
        return P::Float(name, &C::ColumnGap, &C::SetColumnGap);
    if (name == QLatin1String("ColumnWidth"))
        return P::Float(name, &C::ColumnWidth, &C::SetColumnWidth);
    if (name == QLatin1String("ColumnOffset"))
        return P::Float(name, &C::ColumnOffset, &C::SetColumnOffset);
    if (name == QLatin1String("RangeBegin"))
        return P::Enum(name, TypeInfoTRMRangeBegin(), &C::RangeBegin, &C::SetRangeBegin)
            .Default(int(TRMRangeBegin::rmrbDefault));
    if (name == QLatin1String("RangeEnd"))
        return P::Enum(name, TypeInfoTRMRangeEnd(), &C::RangeEnd, &C::SetRangeEnd)
            .Default(int(TRMRangeEnd::rmreDefault));
    if (name == QLatin1String("OnBeforePrintRecord"))
        return P::Method(name, TypeInfoTRMBeforePrintRecordEvent(), &C::OnBeforePrintRecord,
                         &C::SetOnBeforePrintRecord);
    // Reached for a misspelt name in an RM_BAND_CLASS_INFO list. The names are plain strings, so
    // the compiler can't catch it; the exception appears when that class info is first asked for.
    throw platform::EPropertyError(QStringLiteral("Unknown band property %1").arg(name));
}

// Keeps the order of the names given. An empty list, as for TRMBandNone, gives an empty vector.
std::vector<platform::TPropInfo> BandProperties(std::initializer_list<const char*> names)
{
    std::vector<platform::TPropInfo> properties;
    properties.reserve(names.size());
    for (const char* name : names)
        properties.push_back(BandProperty(QLatin1String(name)));
    return properties;
}

} // namespace

const platform::TClassInfo& TRMCustomBandView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomBandView>;
    // Font and OnAfterPrint sit at the root of the band classes, so the lists of the kinds below
    // leave them out.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomBandView"), TRMReportView::StaticClassInfo(),
        {
            P::Object("Font", &TRMCustomBandView::Font, &TRMCustomBandView::SetFont),
            P::Method("OnAfterPrint", platform::TypeInfoTNotifyEvent(), &TRMCustomBandView::OnAfterPrint,
                      &TRMCustomBandView::SetOnAfterPrint),
        });
    return info;
}

const platform::TClassInfo& TRMBand::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMBand"), TRMCustomBandView::StaticClassInfo(), {});
    return info;
}

// The function-local static builds the info on the first call and asks for the base's info while
// doing so. The chain therefore comes up in the right order without relying on initialisation
// order between source files.
#define RM_BAND_CLASS_INFO(Class, Base, ...)                                                                          \
    const platform::TClassInfo& Class::StaticClassInfo()                                                              \
    {                                                                                                                  \
        static const platform::TClassInfo info =                                                                      \
            platform::TClassInfo::Plain(QStringLiteral(#Class), Base::StaticClassInfo(), BandProperties({__VA_ARGS__})); \
        return info;                                                                                                   \
    }

// Each list holds only what a kind adds to its base. TRMBandDetailData names MasterBandName alone
// on top of TRMBandMasterData, and the cross kinds other than TRMBandCrossHeader add nothing to
// their plain counterparts.
RM_BAND_CLASS_INFO(TRMBandReportTitle, TRMBand, "HideIfEmpty", "Stretched", "AllowSplit", "ChildBand", "KeepChild",
                   "PrintChildIfInvisible", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandReportSummary, TRMBand, "HideIfEmpty", "Stretched", "ChildBand", "KeepChild",
                   "PrintChildIfInvisible", "AlignToBottom", "OutlineText", "AllowSplit")
RM_BAND_CLASS_INFO(TRMBandPageHeader, TRMBand, "HideIfEmpty", "Stretched", "AllowSplit", "PrintOnFirstPage",
                   "PrintOnLastPage", "PrintChildIfInvisible", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandPageFooter, TRMBand, "HideIfEmpty", "PrintOnFirstPage", "PrintOnLastPage",
                   "PrintChildIfInvisible", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandColumnHeader, TRMBand, "HideIfEmpty", "Stretched", "AllowSplit", "ReprintOnNewColumn",
                   "PrintChildIfInvisible", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandColumnFooter, TRMBand, "HideIfEmpty", "PrintBeforeSummaryBand", "PrintChildIfInvisible",
                   "OutlineText")
RM_BAND_CLASS_INFO(TRMBandHeader, TRMBand, "HideIfEmpty", "NewPageAfter", "Stretched", "AllowSplit",
                   "ReprintOnNewPage", "ReprintOnNewColumn", "ChildBand", "KeepChild", "PrintChildIfInvisible",
                   "DataBandName", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandFooter, TRMBand, "HideIfEmpty", "NewPageAfter", "Stretched", "AllowSplit", "AlignToBottom",
                   "ChildBand", "KeepChild", "PrintChildIfInvisible", "DataBandName", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandMasterData, TRMBand, "PrintCondition", "HideIfEmpty", "NewPageAfter", "Stretched",
                   "AllowSplit", "ColumnGap", "Columns", "ColumnWidth", "ColumnOffset", "DataSetName",
                   "PrintIfSubsetEmpty", "PrintColumnFirst", "LinesPerPage", "AutoAppendBlank", "AppendBlankOnce",
                   "RangeBegin", "RangeEnd", "RangeEndCount", "PrintChildIfInvisible", "PrintIfEmpty",
                   "NewPageCondition", "OutlineText", "AdjustColumns", "CalcPriority", "ShowDBFilter", "ChildBand",
                   "KeepChild", "KeepFooter", "KeepTogether", "OnBeforePrintRecord")
RM_BAND_CLASS_INFO(TRMBandDetailData, TRMBandMasterData, "MasterBandName")
RM_BAND_CLASS_INFO(TRMBandGroupHeader, TRMBand, "HideIfEmpty", "NewPageAfter", "Stretched", "AllowSplit",
                   "GroupCondition", "ReprintOnNewPage", "ReprintOnNewColumn", "MasterBandName",
                   "PrintChildIfInvisible", "OutlineText", "ChildBand", "KeepChild", "KeepTogether", "KeepFooter",
                   "ResetPageNo", "DrillDown", "ExpandDrillDown", "ShowFooterIfDrillDown")
RM_BAND_CLASS_INFO(TRMBandGroupFooter, TRMBand, "NewPageAfter", "HideIfEmpty", "Stretched", "AllowSplit",
                   "PrintChildIfInvisible", "GroupHeaderBandName", "ChildBand", "KeepChild", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandOverlay, TRMBand, "PrintChildIfInvisible")
RM_BAND_CLASS_INFO(TRMBandChild, TRMBand, "NewPageAfter", "PrintChildIfInvisible", "Stretched", "AllowSplit",
                   "ChildBand", "KeepChild", "OutlineText")
RM_BAND_CLASS_INFO(TRMBandCrossHeader, TRMBandHeader, "DataSetName")
RM_BAND_CLASS_INFO(TRMBandNone, TRMBand)
RM_BAND_CLASS_INFO(TRMBandCrossFooter, TRMBandFooter)
RM_BAND_CLASS_INFO(TRMBandCrossMasterData, TRMBandMasterData)
RM_BAND_CLASS_INFO(TRMBandCrossDetailData, TRMBandDetailData)
RM_BAND_CLASS_INFO(TRMBandCrossGroupHeader, TRMBandGroupHeader)
RM_BAND_CLASS_INFO(TRMBandCrossGroupFooter, TRMBandGroupFooter)
RM_BAND_CLASS_INFO(TRMBandCrossChild, TRMBandChild)

#undef RM_BAND_CLASS_INFO

// --- TRMCustomBandView ---------------------------------------------------------------

TRMCustomBandView::TRMCustomBandView()
{
    SetBandMarks(true, false);
    // Id and name last only until a kind's constructor calls SetBandType; 50 is also the report
    // title's id in Kinds.
    Typ = 50;
    BaseName = QStringLiteral("BandView");
    SetFlag(rmbandflags::PrintColumnFirst, true);
    // Given in pixels but kept in thousandths of a millimetre, the unit SetColumnGap and
    // SetColumnWidth convert to.
    mmColumnGap_ = RMFromPixels(20);
    mmColumnWidth_ = RMFromPixels(200);
}

TRMCustomBandView::~TRMCustomBandView() = default;

// Called from the constructors of the kinds. If one kind's class derives from another's, the base
// constructor runs first and the last call wins. The cross marks are raised here but not lowered,
// so a plain kind derived from a cross kind would keep them.
void TRMCustomBandView::SetBandType(TRMBandType kind, quint8 typeId, const QString& baseName)
{
    bandType_ = kind;
    Typ = typeId;
    BaseName = baseName;
    if (IsCrossKind(kind))
        SetBandMarks(true, true);
}

// Copies the settings into the band's own font and doesn't keep the pointer. Null and the band's
// own font are ignored.
void TRMCustomBandView::SetFont(platform::TFont* value)
{
    if (value != nullptr && value != &font_)
        font_.Assign(value);
}

// False without a report, so the setters of a detached band just store their text.
bool TRMCustomBandView::BuildRunning() const
{
    return ParentReport() != nullptr && ParentReport()->DocMode() == TRMDocMode::rmdmPreviewing;
}

// Gives the form the report's parser produces, or the text unchanged when there is no report.
// Callers pass source text, as a second pass would parse the parser's own output.
QString TRMCustomBandView::Compiled(const QString& text) const
{
    return ParentReport() != nullptr ? ParentReport()->Parser()->Str2OPZ(text) : text;
}

// Text starting with a minus sign or a digit from 1 to 9 is taken as a number and marks the
// dataset as virtual: " 25 " is trimmed and stored as 25. Other text, including 0 or 05, is an
// ordinary dataset name.
void TRMCustomBandView::SetDataSetName(const QString& value)
{
    const QString text = value.trimmed();
    // Empty text yields a null QChar, which fails the tests below, so it is stored as an ordinary
    // empty name.
    const QChar first = text.isEmpty() ? QChar() : text.at(0);
    if (first == u'-' || (first >= u'1' && first <= u'9')) {
        isVirtualDataSet_ = true;
        bool number = false;
        const int count = text.toInt(&number);
        // Only a positive int replaces the name. Text such as 12abc, or a number beyond the int
        // range, still marks the band as virtual but leaves the previous name in place.
        if (number && count > 0)
            dataSetName_ = text;
        return;
    }
    isVirtualDataSet_ = false;
    dataSetName_ = text;
}

void TRMCustomBandView::SetNewPageCondition(const QString& value)
{
    newPageCondition_ = value.trimmed();
    // An empty condition isn't sent to the parser, unlike in SetGroupCondition and SetOutlineText,
    // which compile whatever trimming leaves.
    if (BuildRunning() && !newPageCondition_.isEmpty())
        newPageCondition_ = Compiled(newPageCondition_);
}

// During a preview build the field ends up holding the compiled form, not the source text, and
// SaveToStream would write that form.
void TRMCustomBandView::SetGroupCondition(const QString& value)
{
    groupCondition_ = value.trimmed();
    if (BuildRunning())
        groupCondition_ = Compiled(groupCondition_);
}

void TRMCustomBandView::SetOutlineText(const QString& value)
{
    outlineText_ = value.trimmed();
    if (BuildRunning())
        outlineText_ = Compiled(outlineText_);
}

void TRMCustomBandView::SetRangeEndCount(int value)
{
    rangeEndCount_ = value;
    TRMDataset* dataset = DataSet();
    // The number is stored in any case, but reaches the dataset only during a preview build, when
    // it is positive and the band either overrides the range end or is virtual. Otherwise a
    // dataset would get a limit although the band left its range alone.
    if (BuildRunning() && dataset != nullptr && value > 0
        && (rangeEnd_ != TRMRangeEnd::rmreDefault || isVirtualDataSet_))
        dataset->SetRangeEndCount(value);
}

// Computed from the stored size on each call, so a change of units changes the number returned but
// not the size. ColumnWidth and ColumnOffset work the same way.
double TRMCustomBandView::ColumnGap() const
{
    return RMConvertFromMMThousandths(mmColumnGap_, GetUnits());
}

void TRMCustomBandView::SetColumnGap(double value)
{
    mmColumnGap_ = RMConvertToMMThousandths(GetUnits(), value);
}

double TRMCustomBandView::ColumnWidth() const
{
    return RMConvertFromMMThousandths(mmColumnWidth_, GetUnits());
}

void TRMCustomBandView::SetColumnWidth(double value)
{
    mmColumnWidth_ = RMConvertToMMThousandths(GetUnits(), value);
}

double TRMCustomBandView::ColumnOffset() const
{
    return RMConvertFromMMThousandths(mmColumnOffset_, GetUnits());
}

void TRMCustomBandView::SetColumnOffset(double value)
{
    mmColumnOffset_ = RMConvertToMMThousandths(GetUnits(), value);
}

void TRMCustomBandView::SetChildBand(const QString& value)
{
    childBandName_ = value.trimmed();
    // Dropped before the early return, so a new name can't leave the link pointing to the band
    // named before.
    bandChild_ = nullptr;
    if (!BuildRunning() || childBandName_.isEmpty() || ParentPage() == nullptr)
        return;
    // A name that belongs to something other than a TRMBandChild gives null, so the band then
    // simply has no child.
    bandChild_ = platform::DownCast<TRMBandChild>(ParentPage()->FindObject(childBandName_));
}

// Stores the name without looking the band up, unlike SetChildBand. Group footers also come
// through here, by way of GroupHeaderBandName.
void TRMCustomBandView::SetMasterBandName(const QString& value)
{
    masterBand_ = value.trimmed();
}

void TRMCustomBandView::SetDataBandName(const QString& value)
{
    dataBandName_ = value.trimmed();
}

void TRMCustomBandView::SetOnAfterPrint(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnAfterPrint, value);
}

void TRMCustomBandView::SetOnBeforePrintRecord(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnBeforePrintRecord, value);
}

QString TRMCustomBandView::Caption() const
{
    const QStringList& names = RMBandNames();
    // An ordinal past the end of the list leaves the kind empty, so a band named B1 would show as
    // :B1.
    const QString kind = int(bandType_) < names.size() ? names.at(int(bandType_)) : QString();
    return kind + QLatin1Char(':') + Name();
}

// --- designer menu

void TRMCustomBandView::DefinePopupMenu(TRMPopupMenu& popup)
{
    // The lists below hold TRMBandType ordinals, which match the row positions in Kinds: 5 is
    // Footer, 6 MasterData, 7 DetailData and 11 GroupHeader. Reordering the enum would silently
    // change which items a kind gets.
    const int kind = int(bandType_);
    auto in = [kind](std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    const TRMCustomBandView* band = this;
    popup.push_back(RMMenuSeparator());
    if (in({5, 6, 7, 11}))
        popup.push_back(RMMenuCheckItem(this, 47194, "NewPageAfter", band->NewPageAfter()));
    if (in({6, 7}))
        popup.push_back(RMMenuCheckItem(this, 47195, "PrintIfSubsetEmpty", band->PrintIfSubsetEmpty()));
    // This list excludes, unlike the others, so a newly added kind gets both items unless its
    // ordinal is put here. PageHeader (2) passes and PageFooter (3) doesn't.
    if (!in({3, 8, 9, 10, 14, 15, 16, 17, 18, 19, 21})) {
        popup.push_back(RMMenuCheckItem(this, 47190, "Stretched", Stretched()));
        popup.push_back(RMMenuCheckItem(this, 47196, "AllowSplit", band->AllowSplit()));
    }
    if (in({2, 3}))
        popup.push_back(RMMenuCheckItem(this, 47231, "PrintOnFirstPage", band->PrintOnFirstPage()));
    if (in({3}))
        popup.push_back(RMMenuCheckItem(this, 47232, "PrintOnLastPage", band->PrintOnLastPage()));
    // Stands for Header, GroupHeader and CrossHeader; the last has Header's class info as its base
    // and so shares the property.
    if (in({4, 11, 13}))
        popup.push_back(RMMenuCheckItem(this, 47233, "ReprintOnNewPage", band->ReprintOnNewPage()));
    if (in({6, 7}))
        popup.push_back(RMMenuCheckItem(this, 47443, "AutoAppendBlank", band->AutoAppendBlank()));
    if (in({6, 7, 11})) {
        popup.push_back(RMMenuCheckItem(this, 45883, "KeepTogether", band->KeepTogether()));
        popup.push_back(RMMenuCheckItem(this, 45884, "KeepFooter", band->KeepFooter()));
    }
    // Covers title, summary, header, footer, both data bands, both group bands and Child (20), the
    // kinds that list KeepChild among their properties.
    if (in({0, 1, 4, 5, 6, 7, 11, 12, 20}))
        popup.push_back(RMMenuCheckItem(this, 45885, "KeepChild", band->KeepChild()));
}

// --- record

namespace {

// Both the version SaveToStream writes and the newest layout LoadFromStream knows. A new field
// belongs at the end of the record, with this number raised and the read guarded by it, or older
// records would be read out of step.
constexpr quint16 BandRecordVersion = 6;

} // namespace

// Reads the fields in exactly the order SaveToStream writes them, since nothing in the stream
// names them. Apart from the dataset name they are set directly, so no expression is compiled and
// no child band is looked up here.
void TRMCustomBandView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    quint16 version = RMReadWord(stream);
    // A record with a higher version is read by the version 6 layout; whatever follows those
    // fields isn't consumed here.
    if (version > BandRecordVersion)
        version = BandRecordVersion;
    // Goes through the setter because the virtual flag isn't part of the record: it is worked out
    // again from the text, so a stored 25 comes back as a virtual dataset.
    SetDataSetName(RMReadString(stream));
    // This string and the next byte are read only to keep the position; SaveToStream writes an
    // empty string and a zero there.
    RMReadString(stream);
    RMReadByte(stream);
    RMReadFont(stream, font_);
    linesPerPage_ = RMReadInt32(stream);
    newPageCondition_ = RMReadString(stream);
    masterBand_ = RMReadString(stream);
    rangeBegin_ = TRMRangeBegin(ReadEnumByte(stream, 3, quint8(TRMRangeBegin::rmrbDefault), "RangeBegin"));
    rangeEnd_ = TRMRangeEnd(ReadEnumByte(stream, 4, quint8(TRMRangeEnd::rmreDefault), "RangeEnd"));
    rangeEndCount_ = RMReadInt32(stream);
    mmColumnGap_ = RMReadInt32(stream);
    columns_ = RMReadInt32(stream);
    mmColumnWidth_ = RMReadInt32(stream);
    groupCondition_ = RMReadString(stream);
    // The column offset is present from version 1, the child band from 2, flags and data band from
    // 3, outline text from 5 and the drill-down tag from 6. A version 2 record thus supplies
    // offset and child band, and its flags become 0.
    mmColumnOffset_ = version >= 1 ? RMReadInt32(stream) : 0;
    childBandName_ = version >= 2 ? RMReadString(stream) : QString();
    flags1_ = version >= 3 ? RMReadLongWord(stream) : 0;
    // Not reset for an older record, unlike the three fields above. The same goes for outlineText_
    // and drillDownTag_, so loading into a band already in use keeps their earlier values.
    if (version >= 3)
        dataBandName_ = RMReadString(stream);
    if (version >= 5)
        outlineText_ = RMReadString(stream);
    if (version >= 6)
        drillDownTag_ = RMReadString(stream);
    // Older data bands kept something else in this field.
    if (version < 4 && (bandType_ == TRMBandType::rmbtMasterData || bandType_ == TRMBandType::rmbtDetailData))
        groupCondition_.clear();
}

// Writes the version 6 layout whatever version the band was loaded from, so loading and saving an
// older record brings it to the current layout.
void TRMCustomBandView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, BandRecordVersion);
    RMWriteString(stream, dataSetName_);
    RMWriteString(stream, QString());
    RMWriteByte(stream, 0);
    RMWriteFont(stream, font_);
    RMWriteInt32(stream, linesPerPage_);
    RMWriteString(stream, newPageCondition_);
    RMWriteString(stream, masterBand_);
    // Both range settings are stored by ordinal in a single byte, so renumbering either enum would
    // change the meaning of saved records.
    RMWriteByte(stream, quint8(rangeBegin_));
    RMWriteByte(stream, quint8(rangeEnd_));
    RMWriteInt32(stream, rangeEndCount_);
    // Column sizes go out in thousandths of a millimetre rather than in the current units, so the
    // record reads the same whatever GetUnits returns.
    RMWriteInt32(stream, mmColumnGap_);
    RMWriteInt32(stream, columns_);
    RMWriteInt32(stream, mmColumnWidth_);
    RMWriteString(stream, groupCondition_);
    RMWriteInt32(stream, mmColumnOffset_);
    RMWriteString(stream, childBandName_);
    RMWriteLongWord(stream, flags1_);
    RMWriteString(stream, dataBandName_);
    RMWriteString(stream, outlineText_);
    RMWriteString(stream, drillDownTag_);
}

// --- TRMBand ---------------------------------------------------------------------------

TRMBand::TRMBand() : AggrValues(std::make_unique<TRMVariables>(nullptr)) {}

// The band owns its virtual dataset. UnprepareObject releases it and sets the pointer to null, in
// which case this does nothing; otherwise the dataset of a band destroyed while still prepared is
// freed here.
TRMBand::~TRMBand()
{
    delete virtualDataSet_;
}

namespace {

bool Is(const QString& name, const char* upper)
{
    return platform::SameName(name, QLatin1String(upper));
}

} // namespace

// Returns true once a name is answered here, and passes other names to the base class. A name
// added here therefore hides the same name there.
bool TRMBand::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                           Variant& value)
{
    if (Is(name, "ROWNO")) {
        value = Variant(NowLine);
        return true;
    }
    if (Is(name, "ROWCOUNT")) {
        value = Variant(Positions[0]);
        return true;
    }
    if (Is(name, "CURRENTCOLUMN")) {
        value = Variant(CurrentColumn);
        return true;
    }
    if (Is(name, "COLUMNS")) {
        value = Variant(Columns());
        return true;
    }
    if (Is(name, "DATASET")) {
        value = Variant::FromObject(DataSet());
        return true;
    }
    if (Is(name, "OBJECTS")) {
        value = Variant::FromObject(&Objects);
        return true;
    }
    if (Is(name, "CURPAGENO")) {
        const TRMReport* report = ParentReport();
        // Numbers pages from the band's StartPageNo, beginning at 1: with PageNo 7 and StartPageNo
        // 5 the value is 3. Without a report, 0 takes the place of PageNo.
        const int page = report != nullptr ? report->MasterReport()->PageNo : 0;
        value = Variant(page - StartPageNo + 1);
        return true;
    }
    return TRMCustomBandView::GetPropValue(object, name, arguments, value);
}

// Works in a fixed order: conditions and names, then the dataset, then its range. Without a
// report, only AryAggrBand is cleared and the band stays otherwise as it was.
void TRMBand::PrepareObject()
{
    AryAggrBand.clear();
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return;
    CompileNewPageCondition();
    CurrentColumn = 1;
    LastPageNo = 0;
    // Has to come before the lookup below. The dictionary may give another name, and the setter
    // derives the virtual flag from that one; RMFindBandDataset receives both.
    SetDataSetName(report->Dictionary()->GetRealDataSetName(DataSetName()));
    // Group headers are driven by a condition, so they get it compiled and skip the dataset
    // lookup.
    if (platform::DownCast<TRMBandGroupHeader>(this) != nullptr) {
        CompileGroupCondition();
    } else {
        TRMDataset* dataset = nullptr;
        RMFindBandDataset(report, DataSetName(), IsVirtualDataSet(), dataset);
        // With a virtual name the band becomes the owner of the dataset it is handed, so the one
        // kept from an earlier preparation is deleted first.
        if (IsVirtualDataSet() && dataset != nullptr) {
            delete virtualDataSet_;
            virtualDataSet_ = dataset;
        }
        SetDataSet(dataset);
    }
    // With an error flagged by now, the band stops before any range is saved or changed.
    if (report->ErrorFlag())
        return;
    TRMDataset* dataset = DataSet();
    // A master data band without a dataset falls back to the report's own and initialises it. The
    // test is on the exact kind, so detail and cross master bands get no such fallback.
    if (dataset == nullptr && BandType() == TRMBandType::rmbtMasterData && report->Dataset() != nullptr) {
        dataset = report->Dataset();
        SetDataSet(dataset);
        dataset->Init();
    }
    if (dataset == nullptr)
        return;
    // Taken before the overrides below, so that UnprepareObject can give the dataset back with its
    // own range.
    SaveRangeBegin = dataset->RangeBegin();
    SaveRangeEnd = dataset->RangeEnd();
    SaveRangeEndCount = dataset->RangeEndCount();
    if (RangeBegin() != TRMRangeBegin::rmrbDefault)
        dataset->SetRangeBegin(RangeBegin());
    if (RangeEnd() != TRMRangeEnd::rmreDefault) {
        // A virtual dataset keeps its range end setting and receives only the count. A count of 0
        // or less leaves the dataset's own count in place.
        if (!IsVirtualDataSet())
            dataset->SetRangeEnd(RangeEnd());
        if (RangeEndCount() > 0)
            dataset->SetRangeEndCount(RangeEndCount());
    }
}

// Undoes PrepareObject. The range is restored before Exit, and both come before a virtual dataset
// is deleted, because they still use it.
void TRMBand::UnprepareObject()
{
    TRMDataset* dataset = DataSet();
    if (dataset != nullptr) {
        // Mirrors the overrides in PrepareObject: with both ends at their defaults nothing was
        // changed. One override is enough to write back all three values, since they were saved
        // together.
        if (RangeBegin() != TRMRangeBegin::rmrbDefault || RangeEnd() != TRMRangeEnd::rmreDefault) {
            dataset->SetRangeBegin(SaveRangeBegin);
            dataset->SetRangeEnd(SaveRangeEnd);
            dataset->SetRangeEndCount(SaveRangeEndCount);
        }
        dataset->Exit();
    }
    if (virtualDataSet_ != nullptr) {
        // Cleared before the delete, or DataSet() would return a freed object to the filter step
        // below.
        if (DataSet() == virtualDataSet_)
            SetDataSet(nullptr);
        delete virtualDataSet_;
        virtualDataSet_ = nullptr;
    }
    // Puts back the filter text and its on/off state from SaveFilter and SaveFiltered. This
    // applies only to data bands that show the filter and whose dataset wraps a database dataset.
    if (auto* master = platform::DownCast<TRMBandMasterData>(this); master != nullptr && ShowDBFilter()) {
        if (auto* wrapped = platform::DownCast<TRMDBDataSet>(DataSet()); wrapped != nullptr && wrapped->DataSet()) {
            wrapped->DataSet()->SetFilter(master->SaveFilter);
            wrapped->DataSet()->SetFiltered(master->SaveFiltered);
        }
    }
}

void TRMBand::PlaceOnEndPage(platform::TStream& stream)
{
    // The tag carries Positions[1] into the record as text, such as 12, and is the last field
    // SaveToStream writes. Any tag the band held before is overwritten.
    SetDrillDownTag(QString::number(Positions[1]));
    RMWriteByte(stream, Typ);
    // No id in Kinds is 100, so a band with an id from that table writes just the type byte and
    // its record. With 100, the class name stands between the two, and a reader has to take both
    // before calling LoadFromStream.
    if (Typ == 100)
        RMWriteString(stream, StreamClassName());
    SaveToStream(stream);
}

// --- the kinds -----------------------------------------------------------------------

#define RM_BAND_KIND(Class, Kind)                                                                                      \
    Class::Class()                                                                                                     \
    {                                                                                                                  \
        SetBandType(TRMBandType::Kind, Kinds[int(TRMBandType::Kind)].typeId,                                          \
                    QLatin1String(Kinds[int(TRMBandType::Kind)].baseName));                                           \
    }

// These constructors take id and name from their own row of Kinds, so an edit to the table reaches
// them. The page header and page footer below spell theirs out.
RM_BAND_KIND(TRMBandReportTitle, rmbtReportTitle)
RM_BAND_KIND(TRMBandReportSummary, rmbtReportSummary)
RM_BAND_KIND(TRMBandHeader, rmbtHeader)
RM_BAND_KIND(TRMBandFooter, rmbtFooter)
RM_BAND_KIND(TRMBandMasterData, rmbtMasterData)
RM_BAND_KIND(TRMBandDetailData, rmbtDetailData)
RM_BAND_KIND(TRMBandOverlay, rmbtOverlay)
RM_BAND_KIND(TRMBandColumnHeader, rmbtColumnHeader)
RM_BAND_KIND(TRMBandColumnFooter, rmbtColumnFooter)
RM_BAND_KIND(TRMBandGroupHeader, rmbtGroupHeader)
RM_BAND_KIND(TRMBandGroupFooter, rmbtGroupFooter)
RM_BAND_KIND(TRMBandChild, rmbtChild)
RM_BAND_KIND(TRMBandNone, rmbtNone)
RM_BAND_KIND(TRMBandCrossHeader, rmbtCrossHeader)
RM_BAND_KIND(TRMBandCrossFooter, rmbtCrossFooter)
RM_BAND_KIND(TRMBandCrossMasterData, rmbtCrossMasterData)
RM_BAND_KIND(TRMBandCrossDetailData, rmbtCrossDetailData)
RM_BAND_KIND(TRMBandCrossGroupHeader, rmbtCrossGroupHeader)
RM_BAND_KIND(TRMBandCrossGroupFooter, rmbtCrossGroupFooter)
RM_BAND_KIND(TRMBandCrossChild, rmbtCrossChild)

#undef RM_BAND_KIND

TRMBandPageHeader::TRMBandPageHeader()
{
    // Repeats the PageHeader row of Kinds, which RMBandTypeId reads, so the two have to change
    // together.
    SetBandType(TRMBandType::rmbtPageHeader, 52, QStringLiteral("PageHeader"));
    SetPrintOnFirstPage(true);
    SetPrintOnLastPage(true);
}

TRMBandPageFooter::TRMBandPageFooter()
{
    // Has to agree with the PageFooter row of Kinds in the same way.
    SetBandType(TRMBandType::rmbtPageFooter, 53, QStringLiteral("PageFooter"));
    SetPrintOnFirstPage(true);
    SetPrintOnLastPage(true);
}

// --- the current dataset -----------------------------------------------------------

TRMDataset* RMGetCurrentDataset(TRMReport* report)
{
    // Only a report page has bands to go by, so other pages give null even when the report has a
    // dataset of its own.
    if (report == nullptr || report->CurrentPage == nullptr || !report->CurrentPage->IsReportPage())
        return nullptr;
    auto* band = platform::DownCast<TRMBand>(static_cast<TRMPersistent*>(report->CurrentBand));
    if (band == nullptr)
        return nullptr;
    switch (band->BandType()) {
    case TRMBandType::rmbtMasterData:
    case TRMBandType::rmbtDetailData: return band->DataSet();
    // These kinds are answered with the dataset of the page's first master data band in object
    // order. With master bands at positions 2 and 5, the one at 2 decides, even if its dataset is
    // null.
    case TRMBandType::rmbtReportTitle:
    case TRMBandType::rmbtReportSummary:
    case TRMBandType::rmbtPageHeader:
    case TRMBandType::rmbtPageFooter:
    case TRMBandType::rmbtColumnHeader:
    case TRMBandType::rmbtColumnFooter:
    case TRMBandType::rmbtGroupHeader:
    case TRMBandType::rmbtGroupFooter: {
        const TRMCustomPage* page = report->CurrentPage;
        for (int i = 0; i < page->Count(); ++i) {
            auto* master = platform::DownCast<TRMBand>(page->Objects(i));
            if (master != nullptr && master->BandType() == TRMBandType::rmbtMasterData)
                return master->DataSet();
        }
        // A page without a master data band gives null here; the report's own dataset is not used
        // as a substitute.
        return nullptr;
    }
    // Headers, footers, overlays, child bands, the None band and the cross kinds, cross data bands
    // included, get the report's own dataset, which can be null.
    default: return report->Dataset();
    }
}

} // namespace zivurozuzidev
