/*
 * Feeds report data into a chart and paints it as a report view. While the report runs, source
 * expressions are calculated per dataset row or band notice and appended to semicolon-separated
 * column texts in the series items. Draw has each item split, sort and cut these texts and add the
 * points, through the helper for the kind, to the chart series at the same index. Items and series
 * are paired by position alone, so they must be added and cleared together. BeforeStartReport has
 * to run before band data arrives, as it empties the texts and registers for the notices;
 * AfterPrint empties them again.
 */
#include "vizadivive/objects/chart_view.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

// --- enumerations and series kinds ----------------------------------------------------

const platform::TTypeInfo& TypeInfoTfrxSeriesDataType()
{
    // The order of the names gives the ordinals: Default(0) on the item's DataType means dtDBData.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxSeriesDataType"),
        {QStringLiteral("dtDBData"), QStringLiteral("dtBandData"), QStringLiteral("dtFixedData")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxSeriesSortOrder()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxSeriesSortOrder"),
        {QStringLiteral("soNone"), QStringLiteral("soAscending"), QStringLiteral("soDescending")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxSeriesXType()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxSeriesXType"), {QStringLiteral("xtText"), QStringLiteral("xtNumber"), QStringLiteral("xtDate")});
    return info;
}

namespace {

// TypeInfoTfrxChartSeries splits this at the commas. The leading names must keep the order of
// kMappedKinds; the kinds after the mapped ones have a name but no class, so creating them yields
// null.
const char* const kSeriesKindNames =
    "csLine, csArea, csPoint, csBar, csHorizBar, csPie, csGantt, csFastLine, csArrow, csBubble, csChartShape, "
    "csHorizArea, csHorizLine, csPolar, csRadar, csPolarBar, csGauge, csSmith, csPyramid, csDonut, csBezier, csCandle, "
    "csVolume, csPointFigure, csHistogram, csHorizHistogram, csErrorBar, csError, csHighLow, csFunnel, csBox, "
    "csHorizBox, csSurface, csContour, csWaterFall, csColorGrid, csVector3D, csTower, csTriSurface, csPoint3D, "
    "csBubble3D, csMyPoint, csBarJoin, csBar3D";

// The mapped kinds' classes and designer names, in kind order.
struct TSeriesKindEntry {
    // Held as a function, so that setting up the table calls no class code at start-up.
    const platform::TClassInfo& (*info)();
    const char* name;
};

const TSeriesKindEntry kMappedKinds[frxMappedChartSeries] = {
    {&platform::TLineSeries::StaticClassInfo, "Line"},
    {&platform::TAreaSeries::StaticClassInfo, "Area"},
    {&platform::TPointSeries::StaticClassInfo, "Point"},
    {&platform::TBarSeries::StaticClassInfo, "Bar"},
    {&platform::THorizBarSeries::StaticClassInfo, "Horiz. Bar"},
    {&platform::TPieSeries::StaticClassInfo, "Pie"},
    {&platform::TGanttSeries::StaticClassInfo, "Gantt"},
    {&platform::TFastLineSeries::StaticClassInfo, "Fast Line"},
    {&platform::TArrowSeries::StaticClassInfo, "Arrow"},
    {&platform::TBubbleSeries::StaticClassInfo, "Bubble"},
    {&platform::TChartShape::StaticClassInfo, "Shape"},
};

int Nearest(double value)
{
    // Infinities give 0 here as well as NaN, instead of being clamped to the limit.
    if (!std::isfinite(value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// The largest picture a chart draws into, in pixels.
constexpr double kMaxChartPixels = 16.0e6;

} // namespace

const platform::TTypeInfo& TypeInfoTfrxChartSeries()
{
    static const auto info = [] {
        QStringList names;
        // Splitting leaves the blank after each comma on the next name, hence the trim.
        for (const QString& n : QString::fromLatin1(kSeriesKindNames).split(QLatin1Char(',')))
            names << n.trimmed();
        return platform::TTypeInfo::Enumeration(QStringLiteral("TfrxChartSeries"), names);
    }();
    return info;
}

std::unique_ptr<platform::TChartSeries> frxCreateChartSeries(TfrxChartSeries kind, platform::TComponent* owner)
{
    const int k = int(kind);
    // Guards the table index. Callers must expect null for a kind without a class, as AddSeries
    // does.
    if (k < 0 || k >= frxMappedChartSeries)
        return nullptr;
    return std::unique_ptr<platform::TChartSeries>(
        static_cast<platform::TChartSeries*>(kMappedKinds[k].info().CreateComponent(owner)));
}

QString frxChartSeriesName(TfrxChartSeries kind)
{
    const int k = int(kind);
    return k >= 0 && k < frxMappedChartSeries ? QLatin1String(kMappedKinds[k].name) : QString();
}

TfrxChartSeries frxChartSeriesKind(const platform::TChartSeries& series)
{
    // Matches the exact class only. The fallback is csLine, so that answer alone does not prove
    // that the series is a line.
    for (int k = 0; k < frxMappedChartSeries; ++k)
        if (&series.ClassInfo() == &kMappedKinds[k].info())
            return TfrxChartSeries(k);
    return TfrxChartSeries::csLine;
}

bool frxIsNullText(const QString& text)
{
    // Letter case is ignored for NULL, but blanks are not trimmed: a text of one space is not
    // null.
    return text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// --- series items ----------------------------------------------------------------------

const platform::TClassInfo& TfrxSeriesItem::StaticClassInfo()
{
    using P = TPropBuilder<TfrxSeriesItem>;
    using T = TfrxSeriesItem;
    // The column number is captured by value, so each of the six properties keeps its own after
    // this helper has returned.
    const auto source = [](int column) {
        return P::String(QStringLiteral("Source%1").arg(column),
                         [column](const T& t) { return t.Source(column); },
                         [column](T& t, const QString& v) { t.SetSource(column, v); });
    };
    const auto values = [](int column) {
        return P::String(QStringLiteral("Values%1").arg(column),
                         [column](const T& t) { return t.Values(column); },
                         [column](T& t, const QString& v) { t.SetValues(column, v); });
    };
    // The aliases reach the same storage as the numbered properties: XSource is Source1 and
    // YValues is Values2. They are not stored, so each column is written once, under its number.
    const auto alias = [](const char* name, bool isSource, int column) {
        if (isSource)
            return P::String(QLatin1String(name), [column](const T& t) { return t.Source(column); },
                             [column](T& t, const QString& v) { t.SetSource(column, v); })
                .NotStored();
        return P::String(QLatin1String(name), [column](const T& t) { return t.Values(column); },
                         [column](T& t, const QString& v) { t.SetValues(column, v); })
            .NotStored();
    };
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxSeriesItem"), TfrxCollectionItem::StaticClassInfo(),
        {
            P::Object("DataBand", &T::DataBand, &T::SetDataBand),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Enum("DataType", TypeInfoTfrxSeriesDataType(), &T::DataType, &T::SetDataType).Default(0),
            P::Enum("SortOrder", TypeInfoTfrxSeriesSortOrder(), &T::SortOrder, &T::SetSortOrder).Default(0),
            P::Integer("TopN", &T::TopN, &T::SetTopN).Default(0),
            P::String("TopNCaption", &T::TopNCaption, &T::SetTopNCaption),
            source(1), source(2), source(3), source(4), source(5), source(6),
            values(1), values(2), values(3), values(4), values(5), values(6),
            alias("XSource", true, 1), alias("YSource", true, 2), alias("XValues", false, 1),
            alias("YValues", false, 2),
            P::Enum("XType", TypeInfoTfrxSeriesXType(), &T::XType, &T::SetXType).Default(0),
        });
    return info;
}

TfrxSeriesItem::TfrxSeriesItem() = default;
TfrxSeriesItem::~TfrxSeriesItem() = default;

TfrxReportBase* TfrxSeriesItem::Report() const
{
    // Null for an item outside a series collection, or in one without a chart; SetDataSetName
    // tests for that.
    auto* data = dynamic_cast<TfrxSeriesData*>(Collection());
    return data != nullptr && data->Chart() != nullptr ? frxReportOf(data->Chart()) : nullptr;
}

void TfrxSeriesItem::Watch(platform::TComponent* target) const
{
    // Registrations are not taken back when a reference changes: another
    // item of the chart may name the same band or dataset, and a notice
    // about an object no item names is ignored.
    auto* data = dynamic_cast<TfrxSeriesData*>(Collection());
    if (target != nullptr && data != nullptr && data->Chart() != nullptr)
        target->FreeNotification(data->Chart());
}

void TfrxSeriesItem::SetDataBand(TfrxDataBand* value)
{
    dataBand_ = value;
    Watch(value);
}

void TfrxSeriesItem::SetDataSet(TfrxDataSet* value)
{
    dataSet_ = value;
    // The name is kept beside the pointer so that it outlives the dataset: once Forget has cleared
    // the pointer, DataSetName still answers.
    dataSetName_ = value != nullptr ? value->UserName() : QString();
    Watch(value);
}

void TfrxSeriesItem::Forget(const platform::TComponent* component)
{
    // Nothing of component is read: it is past its own destructor. The
    // name is the one kept when the dataset was set.
    if (static_cast<const platform::TComponent*>(dataSet_) == component)
        dataSet_ = nullptr;
    if (static_cast<const platform::TComponent*>(dataBand_) == component)
        dataBand_ = nullptr;
}

QString TfrxSeriesItem::DataSetName() const
{
    // The living dataset is asked first, so a rename after the assignment shows through.
    return dataSet_ != nullptr ? dataSet_->UserName() : dataSetName_;
}

void TfrxSeriesItem::SetDataSetName(const QString& value)
{
    dataSetName_ = value;
    // An empty name drops the link as well, even when no report can be reached.
    if (value.isEmpty()) {
        dataSet_ = nullptr;
        return;
    }
    if (TfrxReportBase* report = Report()) {
        // When the lookup gives null, the name stays and Watch accepts the null.
        dataSet_ = report->FindReportDataSet(nullptr, value);
        Watch(dataSet_);
    }
}

void TfrxSeriesItem::ClearValues()
{
    for (QString& v : values_)
        v.clear();
}

void TfrxSeriesItem::AppendValue(int column, const QString& text)
{
    // Columns count from 1 to 6. Each value gets a semicolon in front, the first one too, so an
    // empty first value still leaves its mark: "" and then "5" make ";;5", which FillSeries reads
    // as two pieces.
    QString& values = values_[size_t(column - 1)];
    values += QLatin1Char(';');
    values += text;
}

void TfrxSeriesItem::Assign(const platform::TPersistent* source)
{
    auto* s = platform::DownCast<const TfrxSeriesItem>(source);
    if (s == nullptr) {
        TfrxCollectionItem::Assign(source);
        return;
    }
    dataType_ = s->dataType_;
    dataBand_ = s->dataBand_;
    dataSet_ = s->dataSet_;
    // Read through the getter, so the copy gets the dataset's current name and not an older one.
    dataSetName_ = s->DataSetName();
    // The source's registrations served its own chart; this item's chart needs its own to hear of
    // the band's or dataset's end. The fill key is not copied, since comparing it with the new
    // values shows whether a refill is due.
    Watch(dataBand_);
    Watch(dataSet_);
    sortOrder_ = s->sortOrder_;
    topN_ = s->topN_;
    topNCaption_ = s->topNCaption_;
    xType_ = s->xType_;
    sources_ = s->sources_;
    values_ = s->values_;
    SetInheritedName(s->InheritedName());
}

namespace {

// The number a Y text sorts and sums by: a text that is not a number counts
// as 0. The reader knows only decimals, so no value is NaN and the numbers
// are totally ordered.
double SortValue(QStringView text)
{
    double value = 0;
    return frxTryTextToFloat(text, value) ? value : 0;
}

// Positions 0 … size − 1, each present until taken: how many present ones
// lie before a position, and which is the k-th present one, in log time.
class TPresentPositions {
public:
    // Builds a binary indexed tree in linear time: each node, once complete, adds its sum to the
    // next node that covers it. The term i & (~i + 1) is the lowest set bit of i. For size 4,
    // nodes 1 to 4 end as 1, 2, 1, 4; node 0 stays unused.
    explicit TPresentPositions(qsizetype size) : tree_(size_t(size) + 1, 0)
    {
        for (size_t i = 1; i < tree_.size(); ++i) {
            tree_[i] += 1;
            if (const size_t up = i + (i & (~i + 1)); up < tree_.size())
                tree_[up] += tree_[i];
        }
    }

    qsizetype Before(qsizetype position) const
    {
        qsizetype count = 0;
        // Nodes count from 1, so the first position nodes cover exactly the places before
        // position. Each round clears the lowest set bit: 6 reads nodes 6 and 4.
        for (size_t i = size_t(position); i > 0; i &= i - 1)
            count += tree_[i];
        return count;
    }

    // k counts from 0 and must be less than the number still present. The search jumps over a
    // block when it holds no more than k present entries, halving the block each time. With
    // position 1 of four taken, Nth(1) skips the first two places, which hold one entry, and
    // returns 2.
    qsizetype Nth(qsizetype k) const
    {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < tree_.size())
            step *= 2;
        for (; step > 0; step /= 2)
            if (at + step < tree_.size() && tree_[at + step] <= k) {
                at += step;
                k -= tree_[at];
            }
        return qsizetype(at);
    }

    // Take each position once at most: a second call would subtract it again and spoil all later
    // counts.
    void Take(qsizetype position)
    {
        for (size_t i = size_t(position) + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] -= 1;
    }

private:
    std::vector<qsizetype> tree_;
};

} // namespace

std::vector<double> TfrxSeriesItem::Sort(TfrxSeriesSortOrder order)
{
    // The documented sort moves, step by step, the first entry with the best
    // value of those left to the front: a stable sort. It is made here in
    // n log n on values read once, with the same moves applied to every list.
    const QStringList& y = lists_[1];
    const qsizetype count = y.size();
    std::vector<double> values(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        values[size_t(i)] = SortValue(y.at(i));
    std::vector<qsizetype> chosen(static_cast<size_t>(count));
    std::iota(chosen.begin(), chosen.end(), 0);
    const bool ascending = order == TfrxSeriesSortOrder::soAscending;
    // Strict comparison in both directions leaves equal values in their incoming order, and
    // std::stable_sort requires it. For Y of 3, 1, 2 ascending, chosen becomes 1, 2, 0.
    std::stable_sort(chosen.begin(), chosen.end(), [&values, ascending](qsizetype a, qsizetype b) {
        return ascending ? values[size_t(a)] < values[size_t(b)] : values[size_t(a)] > values[size_t(b)];
    });
    // How far behind its step's position each chosen entry stood.
    std::vector<qsizetype> behind(static_cast<size_t>(count));
    TPresentPositions left(count);
    for (qsizetype p = 0; p < count; ++p) {
        // Entries already taken no longer count, hence the tree. For chosen 1, 2, 0 the distances
        // are 1, 1, 0.
        behind[size_t(p)] = left.Before(chosen[size_t(p)]);
        left.Take(chosen[size_t(p)]);
    }
    for (QStringList& list : lists_) {
        const qsizetype length = list.size();
        if (length == 0)
            continue;
        QStringList sorted;
        sorted.reserve(length);
        // A list at least as long as Y can follow the final order directly; entries beyond the
        // last Y stay behind in their old order.
        if (length >= count) {
            for (const qsizetype from : chosen)
                sorted << list.at(from);
            sorted << list.mid(count);
        } else {
            // A shorter list takes only the moves that start within it; a
            // move from beyond its end leaves the entry at the step in place.
            TPresentPositions waiting(length);
            for (qsizetype p = 0; p < length; ++p) {
                // With distances 1, 1, 0 and a list of a, b: step 0 takes b; step 1 would reach 1
                // + 1 = 2, past the end, so it takes the first one waiting, a.
                const qsizetype k = p + behind[size_t(p)] < length ? behind[size_t(p)] : 0;
                const qsizetype from = waiting.Nth(k);
                sorted << list.at(from);
                waiting.Take(from);
            }
        }
        list = std::move(sorted);
    }
    // Handed back in sorted order, so CutTopN can sum the tail without reading the texts again.
    std::vector<double> sortedValues(static_cast<size_t>(count));
    for (qsizetype p = 0; p < count; ++p)
        sortedValues[size_t(p)] = values[size_t(chosen[size_t(p)])];
    return sortedValues;
}

void TfrxSeriesItem::CutTopN()
{
    // A local order: the item's SortOrder is what the template says.
    const std::vector<double> values = Sort(TfrxSeriesSortOrder::soDescending);
    double sum = 0;
    // The collected rest counts as one of the TopN points. With TopN 3 and Y of 10, 50, 20, 40,
    // the order is 50, 40, 20, 10; two stay and 20 + 10 become a third point of 30. The caller
    // ensures that topN_ is above 0 and below the number of values.
    const qsizetype from = topN_ - 1;
    for (qsizetype i = from; i < qsizetype(values.size()); ++i)
        sum += values[size_t(i)];
    for (QStringList& list : lists_)
        if (list.size() > from)
            list.erase(list.begin() + from, list.end());
    // Labels and Y were equally long before the cut, so both appended entries land at the same
    // index. The other columns get none, and the collected point finds empty texts there.
    lists_[0].append(topNCaption_);
    lists_[1].append(platform::FloatToStr(sum));
}

TfrxSeriesItem::TFillKey TfrxSeriesItem::FillKey(const platform::TChartSeries& series) const
{
    TFillKey key;
    key.series = &series;
    // The revision reveals points that were changed outside FillSeries; the values and settings
    // below cover changes to the item.
    key.revision = series.PointsRevision();
    key.values = values_;
    key.sortOrder = sortOrder_;
    key.topN = topN_;
    key.topNCaption = topNCaption_;
    key.xType = xType_;
    // The helpers read a text as date or number according to these flags, so switching one calls
    // for a refill even with the same texts. The third stays false except for a Gantt series' end
    // values.
    key.dates = {series.XValues()->DateTime(), series.YValues()->DateTime(), false};
    if (auto* gantt = platform::DownCast<const platform::TGanttSeries>(&series))
        key.dates[2] = gantt->EndValues()->DateTime();
    return key;
}

void TfrxSeriesItem::FillSeries(platform::TChartSeries* series)
{
    // A page drawn again (each scroll step, each repaint) finds its series
    // as the last fill left them, unless the values, the item or the points
    // changed since.
    if (series != nullptr && filled_ && *filled_ == FillKey(*series))
        return;
    // Dropped before the work starts: if a helper throws on a bad text, no key claims the
    // half-filled series is up to date, and the next call fills it again.
    filled_.reset();
    for (QStringList& list : lists_)
        list.clear();
    if (series == nullptr)
        return;
    series->Clear();
    for (size_t k = 0; k < 6; ++k) {
        QString text = values_[k];
        // Removes the mark AppendValue puts before the first value; texts set whole, without it,
        // pass unchanged. ";a;;c" splits into a, an empty piece and c.
        if (text.startsWith(QLatin1Char(';')))
            text.remove(0, 1);
        // Empty pieces count, the last one too: a null last value keeps
        // its place and the columns stay aligned.
        if (!text.isEmpty())
            lists_[k] = text.split(QLatin1Char(';'));
    }
    const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*series);
    if (!lists_[1].isEmpty()) {
        // Cutting and sorting need one label per Y. If the counts differ, the points go in as they
        // came.
        const bool aligned = lists_[0].size() == lists_[1].size();
        // A cut takes precedence over SortOrder, as CutTopN sorts downwards itself. A TopN that
        // would cut nothing falls through to the ordinary sort.
        if (topN_ > 0 && topN_ < lists_[1].size()) {
            if (aligned)
                CutTopN();
        } else if (sortOrder_ != TfrxSeriesSortOrder::soNone && aligned) {
            Sort(sortOrder_);
        }
        // The Y column decides how many points there are: shorter columns give empty texts, and
        // what longer ones have beyond it is ignored.
        for (qsizetype i = 0; i < lists_[1].size(); ++i) {
            std::array<QString, 6> columns;
            for (size_t k = 0; k < 6; ++k)
                if (i < lists_[k].size())
                    columns[k] = lists_[k].at(i);
            helper->AddValues(*series, columns, xType_);
        }
    }
    // Taken last, so that the key holds the revision of the finished points.
    filled_ = FillKey(*series);
}

const platform::TClassInfo& TfrxSeriesData::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxSeriesData"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

// The collection makes its items through this factory. The chart is passed along so that items can
// reach the report and register for removal notices through it.
TfrxSeriesData::TfrxSeriesData(TfrxChartView* chart)
    : TfrxCollection([] { return std::make_unique<TfrxSeriesItem>(); }), chart_(chart)
{
}

// --- the chart view --------------------------------------------------------------------

const platform::TClassInfo& TfrxChartView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxChartView>;
    using T = TfrxChartView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxChartView>(
        QStringLiteral("TfrxChartView"), TfrxView::StaticClassInfo(),
        {
            P::Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Ordinal("HighlightColor", platform::TypeInfoTColor(), &T::HighlightColor, &T::SetHighlightColor)
                .Default(platform::clHotLight),
            P::Bool("IgnoreNulls", &T::IgnoreNulls, &T::SetIgnoreNulls).Default(0),
            P::String("TagStr", &T::TagStr, &T::SetTagStr),
            P::String("URL", &T::URL, &T::SetURL).NotStored(),
        });
    return info;
}

const platform::TClassInfo& TfrxChartObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxChartObject>(
        QStringLiteral("TfrxChartObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxChartView::TfrxChartView(platform::TComponent* owner)
    : TfrxView(owner), seriesData_(std::make_unique<TfrxSeriesData>(this))
{
    CreateChart();
}

TfrxChartView::~TfrxChartView()
{
    // Runs before the members are torn down, so the chart goes while the series data still exists.
    chart_.reset();
}

// Replaces the chart along with its series, so series pointers fetched earlier must not be used
// afterwards. The series items are left alone; ClearSeries empties them itself.
void TfrxChartView::CreateChart()
{
    chart_ = std::make_unique<platform::TChart>(nullptr);
    chart_->SetColor(platform::clWhite);
    chart_->SetBevelInner(platform::TPanelBevel::bvNone);
    chart_->SetBevelOuter(platform::TPanelBevel::bvNone);
    chart_->SetName(QStringLiteral("Chart"));
    chart_->SetFrameVisible(false);
    chart_->View3DOptions()->SetRotation(0);
    chart_->Title()->SetText(QString());
}

QString TfrxChartView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obChart"));
}

void TfrxChartView::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxView::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    // Several items may refer to the same band or dataset, so all of them are told.
    for (int i = 0; i < seriesData_->Count(); ++i)
        seriesData_->Series(i)->Forget(component);
}

void TfrxChartView::SetSeriesData(const TfrxSeriesData* value)
{
    seriesData_->Assign(value);
}

platform::TChartSeries* TfrxChartView::AddSeries(TfrxChartSeries kind)
{
    std::unique_ptr<platform::TChartSeries> series = frxCreateChartSeries(kind, nullptr);
    // A kind without a class leaves both the chart and the series data untouched.
    if (!series)
        return nullptr;
    series->SetName(chart_->NewSeriesName());
    platform::TChartSeries* added = series.release();
    // Ownership passes to the chart here; the pointer returned to the caller is only borrowed.
    chart_->AddSeries(added);
    // Adds the item that belongs to the new series. FillAllSeries pairs the two by index, so one
    // must not be added without the other.
    seriesData_->Add();
    // These settings belong to the whole chart, so the series added last decides: a pie after a
    // line hides the axes for both.
    const bool pie = kind == TfrxChartSeries::csPie;
    chart_->View3DOptions()->SetOrthogonal(!pie);
    chart_->SetAxisVisible(!pie);
    chart_->SetView3DWalls(!pie);
    return added;
}

void TfrxChartView::ClearSeries()
{
    CreateChart();
    seriesData_->Clear();
    // The old index referred to a point of the chart just replaced.
    highlightIndex_ = -1;
}

void TfrxChartView::Assign(const platform::TPersistent* source)
{
    TfrxView::Assign(source);
    auto* s = platform::DownCast<const TfrxChartView>(source);
    if (s == nullptr)
        return;
    QStringList lines;
    // Copying goes through the streamed form, which gives this view series of its own instead of
    // sharing the source's. Messages gathered in lines are dropped here.
    SetChartData(s->ChartData(), lines);
    // Elevation is copied separately, just as DefineProperties stores it separately from the
    // chart's own data.
    chart_->View3DOptions()->SetElevation(s->chart_->View3DOptions()->Elevation());
    seriesData_->Assign(s->seriesData_.get());
    ignoreNulls_ = s->ignoreNulls_;
    highlightColor_ = s->highlightColor_;
}

// --- the payload -----------------------------------------------------------------------

QByteArray TfrxChartView::ChartData() const
{
    platform::TWriter writer;
    writer.WriteComponent(*chart_);
    return writer.Bytes();
}

void TfrxChartView::SetChartData(const QByteArray& data, QStringList& lines)
{
    // Reading starts from a fresh chart, so no series or setting of the previous one mixes with
    // the data.
    CreateChart();
    platform::TReader reader(data);
    reader.SetSkippedList(&lines);
    try {
        reader.ReadComponent(*chart_);
        chart_->AdoptSeries();
    } catch (const platform::Exception& e) {
        // A chart read halfway is thrown away for an empty one. The caller learns of it through
        // lines and not by an exception.
        CreateChart();
        lines << e.Message();
    }
}

void TfrxChartView::DefineProperties(platform::TFiler& filer)
{
    TfrxView::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Chart"),
        [this](const QByteArray& bytes) {
            QStringList lines;
            SetChartData(bytes, lines);
            if (lines.isEmpty())
                return;
            // Loading goes on after such messages; with a report at hand they join its errors
            // under the view's name, as in "Chart1.Chart: ...".
            if (TfrxReportBase* report = frxReportOf(this))
                for (const QString& line : lines)
                    report->Errors().append(QStringLiteral("%1.Chart: %2").arg(Name(), line));
        },
        [this] { return ChartData(); }, true);
    // Comes after Chart because reading that property makes a new chart; an elevation set earlier
    // would be lost with the old one.
    filer.DefineProperty(
        QStringLiteral("ChartElevation"),
        [this](platform::TReader& reader) { chart_->View3DOptions()->SetElevation(reader.ReadInteger()); },
        [this](platform::TWriter& writer) { writer.WriteInteger(chart_->View3DOptions()->Elevation()); }, true);
    filer.DefineProperty(
        QStringLiteral("SeriesData"),
        [this](platform::TReader& reader) {
            // The serializer exists only on a full report; otherwise the collection is read
            // without one.
            TfrxReport* report = dynamic_cast<TfrxReport*>(Report());
            frxReadCollection(seriesData_.get(), reader, this, report != nullptr ? report->XMLSerializer() : nullptr);
        },
        [this](platform::TWriter& writer) { frxWriteCollection(seriesData_.get(), writer, this); },
        seriesData_->Count() > 0);
}

// --- gathering -------------------------------------------------------------------------

void TfrxChartView::BeforeStartReport()
{
    // Gathering appends, so values left from an earlier run would come out as extra points.
    for (int i = 0; i < seriesData_->Count(); ++i)
        seriesData_->Series(i)->ClearValues();
    if (auto* report = dynamic_cast<TfrxReport*>(Report()))
        report->Engine().AddToNotifyList(this);
}

QString TfrxChartView::ValueText(const platform::Variant& value, int column, bool) const
{
    // Labels stay outside the null rule below: a missing label must not turn into the text "0".
    if (column == 1)
        return platform::VarToStr(value);
    // Datasets and bands alike: a Null is a null point with IgnoreNulls, else 0.
    if (value.IsNull() || value.IsEmpty())
        return ignoreNulls_ ? QString() : QStringLiteral("0");
    return platform::VarToStr(value);
}

void TfrxChartView::Gather(TfrxSeriesItem& item, bool bandData)
{
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr)
        return;
    for (int k = 1; k <= 6; ++k) {
        // A column without a source stays wholly empty. The others get exactly one piece per call,
        // which keeps their values aligned row by row.
        if (item.Source(k).isEmpty())
            continue;
        item.AppendValue(k, ValueText(report->Calc(item.Source(k)), k, bandData));
    }
}

void TfrxChartView::OnNotify(platform::TObject* sender)
{
    TfrxView::OnNotify(sender);
    for (int i = 0; i < seriesData_->Count(); ++i) {
        TfrxSeriesItem* item = seriesData_->Series(i);
        // The sender is compared by address with the item's own band, so a notice from another
        // band adds nothing. Several items may follow the same band, so the loop does not stop at
        // a match.
        if (item->DataType() != TfrxSeriesDataType::dtBandData || item->DataBand() == nullptr
            || static_cast<platform::TObject*>(item->DataBand()) != sender)
            continue;
        if (auto* report = dynamic_cast<TfrxReport*>(Report()))
            report->SetCurObject(Name());
        Gather(*item, true);
    }
}

void TfrxChartView::GetData()
{
    TfrxView::GetData();
    for (int i = 0; i < seriesData_->Count(); ++i) {
        TfrxSeriesItem* item = seriesData_->Series(i);
        // Fixed data needs no calculation: the source text is itself the list of values, such as
        // "10;20;30". Band data is not touched here, having arrived through OnNotify.
        if (item->DataType() == TfrxSeriesDataType::dtFixedData) {
            for (int k = 1; k <= 6; ++k)
                item->SetValues(k, item->Source(k));
        } else if (item->DataType() == TfrxSeriesDataType::dtDBData && item->DataSet() != nullptr) {
            // Emptied first, so that calling GetData again does not double the rows. The walk
            // moves the dataset's own position and leaves it at the end.
            item->ClearValues();
            TfrxDataSet* dataSet = item->DataSet();
            dataSet->First();
            while (!dataSet->Eof()) {
                Gather(*item, false);
                dataSet->Next();
            }
        }
    }
}

void TfrxChartView::AfterPrint()
{
    // Band values only ever accumulate in OnNotify, so they are emptied here to keep one
    // printing's rows out of the next.
    for (int i = 0; i < seriesData_->Count(); ++i)
        seriesData_->Series(i)->ClearValues();
    TfrxView::AfterPrint();
}

// --- drawing ---------------------------------------------------------------------------

void TfrxChartView::FillAllSeries()
{
    // The two counts can differ, as chart and series data are loaded separately; whatever has no
    // partner is left as it is.
    const int count = std::min(seriesData_->Count(), chart_->SeriesCount());
    for (int i = 0; i < count; ++i)
        seriesData_->Series(i)->FillSeries(chart_->Series(i));
}

void TfrxChartView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    try {
        // Refilling is held back while the mouse is over the view, since rebuilt points would lose
        // the highlight colour and leave the saved index pointing at the wrong one.
        if (!fillSuspended_) {
            highlightIndex_ = -1;
            FillAllSeries();
        }
        double sx = scaleX, sy = scaleY;
        const double pixels = Width() * sx * Height() * sy;
        if (pixels > kMaxChartPixels) {
            // Both scales shrink by the same factor, which keeps the proportions: 8,000 by 8,000
            // pixels are 64 million, the factor is 0.5, and the chart is rendered at 4,000 by
            // 4,000 and stretched to the view.
            const double shrink = std::sqrt(kMaxChartPixels / pixels);
            sx *= shrink;
            sy *= shrink;
        }
        if (Width() > 0 && Height() > 0 && X1 > X && Y1 > Y) {
            // A picture too large to keep (a chart metres wide, or drawn at a
            // high zoom) is drawn by the tiles of it that show, each kept by
            // the chart: a scroll step mostly shows tiles already drawn.
            const int w = std::max(1, Nearest(Width() * sx)), h = std::max(1, Nearest(Height() * sy));
            // Widened to 64 bits before multiplying, so the area of a huge chart cannot overflow
            // int.
            if (qint64(w) * h <= platform::TCustomChart::kKeptPicturePixels) {
                canvas->DrawAlpha(platform::TRect{X, Y, X1, Y1}, chart_->Render(Width(), Height(), sx, sy));
            } else {
                const platform::TRect seen = canvas->VisibleRect();
                // Picture pixels per canvas pixel; below 1 when the picture was shrunk above.
                const double fx = double(w) / (X1 - X), fy = double(h) / (Y1 - Y);
                const int left = std::max(X, seen.Left), top = std::max(Y, seen.Top);
                const int right = std::min(X1, seen.Right), bottom = std::min(Y1, seen.Bottom);
                // Nothing of the chart shows, so rendering is skipped. This way out bypasses the
                // last line, hence its own DrawFrame.
                if (right <= left || bottom <= top) {
                    DrawFrame();
                    return;
                }
                // Rounded outwards, so that picture pixels showing only in part are included. The
                // 1 is subtracted because QRect's second corner belongs to the rectangle.
                const QRect part(QPoint(int(std::floor((left - X) * fx)), int(std::floor((top - Y) * fy))),
                                 QPoint(int(std::ceil((right - X) * fx)) - 1, int(std::ceil((bottom - Y) * fy)) - 1));
                // 1,024 pixels wide and, where small enough, the chart's whole height.
                constexpr int kTile = 1024;
                const int tileHeight = qint64(kTile) * h <= platform::TCustomChart::kKeptPicturePixels ? h : kTile;
                // Dividing by the tile size gives the first and last tile touched: pixels 1,500 to
                // 3,000 across lie in tiles 1 and 2. The bounds keep rounding from asking for a
                // tile outside the picture.
                for (int ty = std::max(0, part.top()) / tileHeight; ty <= std::min(part.bottom(), h - 1) / tileHeight; ++ty)
                    for (int tx = std::max(0, part.left()) / kTile; tx <= std::min(part.right(), w - 1) / kTile; ++tx) {
                        // The intersection trims the last tile: in a picture 2,500 wide, the third
                        // one covers 2,048 to 2,499 and is 452 wide.
                        const QRect tile = QRect(tx * kTile, ty * tileHeight, kTile, tileHeight) & QRect(0, 0, w, h);
                        // Both edges are rounded from picture positions, not from a rounded width,
                        // so one tile ends exactly where the next begins and no seam shows.
                        const platform::TRect dest{X + Nearest(tile.left() / fx), Y + Nearest(tile.top() / fy),
                                                   X + Nearest((tile.right() + 1) / fx),
                                                   Y + Nearest((tile.bottom() + 1) / fy)};
                        canvas->DrawAlpha(dest, chart_->Render(Width(), Height(), sx, sy, tile));
                    }
            }
        }
    } catch (...) {
        // The frame is painted even when filling or rendering fails; the error then goes on to the
        // caller.
        DrawFrame();
        throw;
    }
    DrawFrame();
}

void TfrxChartView::DoMouseEnter(TfrxComponent*, bool&)
{
    // Draw stops refilling from here until DoMouseLeave, which must follow for new data to show
    // again.
    fillSuspended_ = true;
}

void TfrxChartView::DoMouseLeave(TfrxComponent*, bool& refresh)
{
    fillSuspended_ = false;
    if (highlightIndex_ >= 0 && chart_->SeriesCount() > 0) {
        platform::TChartSeries* series = chart_->Series(0);
        // The series may hold fewer points than when the highlight was set, so the index is
        // checked before the colour goes back.
        if (highlightIndex_ < series->Count())
            series->SetValueColor(highlightIndex_, savedColor_);
        highlightIndex_ = -1;
        refresh = true;
    }
}

void TfrxChartView::DoMouseMove(int x, int y, platform::TMouseButton, platform::TShiftState, bool& refresh)
{
    // The position is divided by the scales below, so a scale of zero or less has to end here.
    if (chart_->SeriesCount() == 0 || ScaleX <= 0 || ScaleY <= 0)
        return;
    platform::TChartSeries* series = chart_->Series(0);
    // Undoes the drawing offset and scale to get chart units: with X at 100 and ScaleX 2, a mouse
    // at 150 gives 25.
    const QPointF at(Nearest((x - X) / ScaleX), Nearest((y - Y) / ScaleY));
    const int index = chart_->Clicked(0, at);
    // Moving within the same point, or over empty ground with nothing highlighted, needs no
    // repaint.
    if (index == highlightIndex_)
        return;
    // The previous point must get its colour back before savedColor_ is overwritten for the new
    // one.
    if (highlightIndex_ >= 0 && highlightIndex_ < series->Count())
        series->SetValueColor(highlightIndex_, savedColor_);
    highlightIndex_ = -1;
    if (index >= 0 && index < series->Count()) {
        savedColor_ = series->ValueColor(index);
        series->SetValueColor(index, highlightColor_);
        highlightIndex_ = index;
        // The item's lists are in the order FillSeries left them, already sorted and cut, so the
        // point's index also picks its texts.
        if (seriesData_->Count() > 0) {
            const TfrxSeriesItem* item = seriesData_->Series(0);
            for (int k = 1; k <= 6; ++k)
                if (index < item->List(k).size())
                    clickedVals_[size_t(k - 1)] = item->List(k).at(index);
        }
    }
    // Reached as well when the mouse has left a point for empty ground, so that the restored
    // colour is shown.
    refresh = true;
}

} // namespace vizadivive
