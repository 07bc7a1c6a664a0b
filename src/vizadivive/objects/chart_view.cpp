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

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

// --- enumerations and series kinds ----------------------------------------------------

const platform::TTypeInfo& TypeInfoTfrxSeriesDataType()
{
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

const char* const kSeriesKindNames =
    "csLine, csArea, csPoint, csBar, csHorizBar, csPie, csGantt, csFastLine, csArrow, csBubble, csChartShape, "
    "csHorizArea, csHorizLine, csPolar, csRadar, csPolarBar, csGauge, csSmith, csPyramid, csDonut, csBezier, csCandle, "
    "csVolume, csPointFigure, csHistogram, csHorizHistogram, csErrorBar, csError, csHighLow, csFunnel, csBox, "
    "csHorizBox, csSurface, csContour, csWaterFall, csColorGrid, csVector3D, csTower, csTriSurface, csPoint3D, "
    "csBubble3D, csMyPoint, csBarJoin, csBar3D";

// The mapped kinds' classes and designer names, in kind order.
struct TSeriesKindEntry {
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
        for (const QString& n : QString::fromLatin1(kSeriesKindNames).split(QLatin1Char(',')))
            names << n.trimmed();
        return platform::TTypeInfo::Enumeration(QStringLiteral("TfrxChartSeries"), names);
    }();
    return info;
}

std::unique_ptr<platform::TChartSeries> frxCreateChartSeries(TfrxChartSeries kind, platform::TComponent* owner)
{
    const int k = int(kind);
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
    for (int k = 0; k < frxMappedChartSeries; ++k)
        if (&series.ClassInfo() == &kMappedKinds[k].info())
            return TfrxChartSeries(k);
    return TfrxChartSeries::csLine;
}

bool frxIsNullText(const QString& text)
{
    return text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// --- series items ----------------------------------------------------------------------

const platform::TClassInfo& TfrxSeriesItem::StaticClassInfo()
{
    using P = TPropBuilder<TfrxSeriesItem>;
    using T = TfrxSeriesItem;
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
    return dataSet_ != nullptr ? dataSet_->UserName() : dataSetName_;
}

void TfrxSeriesItem::SetDataSetName(const QString& value)
{
    dataSetName_ = value;
    if (value.isEmpty()) {
        dataSet_ = nullptr;
        return;
    }
    if (TfrxReportBase* report = Report()) {
        dataSet_ = report->FindReportDataSet(nullptr, value);
        Watch(dataSet_);
    }
}

void TfrxSeriesItem::ClearValues()
{
    for (QString& v : values_)
        v.clear();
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
    dataSetName_ = s->DataSetName();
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

double SortValue(const QString& text)
{
    return frxIsValidFloat(text) ? frxTextToFloat(text) : 0;
}

} // namespace

void TfrxSeriesItem::Sort(TfrxSeriesSortOrder order)
{
    QStringList& y = lists_[1];
    const qsizetype count = y.size();
    for (qsizetype p = 0; p < count; ++p) {
        qsizetype best = p;
        double bestValue = SortValue(y.at(p));
        for (qsizetype j = p + 1; j < count; ++j) {
            const double v = SortValue(y.at(j));
            if (order == TfrxSeriesSortOrder::soAscending ? v < bestValue : v > bestValue) {
                best = j;
                bestValue = v;
            }
        }
        if (best == p)
            continue;
        for (QStringList& list : lists_)
            if (list.size() > best)
                list.move(best, p);
    }
}

void TfrxSeriesItem::CutTopN()
{
    // A local order: the item's SortOrder is what the template says.
    Sort(TfrxSeriesSortOrder::soDescending);
    double sum = 0;
    const qsizetype from = topN_ - 1;
    for (qsizetype i = from; i < lists_[1].size(); ++i)
        sum += SortValue(lists_[1].at(i));
    for (QStringList& list : lists_)
        if (list.size() > from)
            list.erase(list.begin() + from, list.end());
    lists_[0].append(topNCaption_);
    lists_[1].append(platform::FloatToStr(sum));
}

void TfrxSeriesItem::FillSeries(platform::TChartSeries* series)
{
    for (QStringList& list : lists_)
        list.clear();
    if (series == nullptr)
        return;
    series->Clear();
    for (size_t k = 0; k < 6; ++k) {
        QString text = values_[k];
        if (text.startsWith(QLatin1Char(';')))
            text.remove(0, 1);
        // Empty pieces count, the last one too: a null last value keeps
        // its place and the columns stay aligned.
        if (!text.isEmpty())
            lists_[k] = text.split(QLatin1Char(';'));
    }
    const std::unique_ptr<TfrxSeriesHelper> helper = frxGetSeriesHelper(*series);
    if (lists_[1].isEmpty())
        return;
    const bool aligned = lists_[0].size() == lists_[1].size();
    if (topN_ > 0 && topN_ < lists_[1].size()) {
        if (aligned)
            CutTopN();
    } else if (sortOrder_ != TfrxSeriesSortOrder::soNone && aligned) {
        Sort(sortOrder_);
    }
    for (qsizetype i = 0; i < lists_[1].size(); ++i) {
        std::array<QString, 6> columns;
        for (size_t k = 0; k < 6; ++k)
            if (i < lists_[k].size())
                columns[k] = lists_[k].at(i);
        helper->AddValues(*series, columns, xType_);
    }
}

const platform::TClassInfo& TfrxSeriesData::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxSeriesData"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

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
    chart_.reset();
}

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
    if (!series)
        return nullptr;
    series->SetName(chart_->NewSeriesName());
    platform::TChartSeries* added = series.release();
    chart_->AddSeries(added);
    seriesData_->Add();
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
    highlightIndex_ = -1;
}

void TfrxChartView::Assign(const platform::TPersistent* source)
{
    TfrxView::Assign(source);
    auto* s = platform::DownCast<const TfrxChartView>(source);
    if (s == nullptr)
        return;
    QStringList lines;
    SetChartData(s->ChartData(), lines);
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
    CreateChart();
    platform::TReader reader(data);
    reader.SetSkippedList(&lines);
    try {
        reader.ReadComponent(*chart_);
        chart_->AdoptSeries();
    } catch (const platform::Exception& e) {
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
            if (TfrxReportBase* report = frxReportOf(this))
                for (const QString& line : lines)
                    report->Errors().append(QStringLiteral("%1.Chart: %2").arg(Name(), line));
        },
        [this] { return ChartData(); }, true);
    filer.DefineProperty(
        QStringLiteral("ChartElevation"),
        [this](platform::TReader& reader) { chart_->View3DOptions()->SetElevation(reader.ReadInteger()); },
        [this](platform::TWriter& writer) { writer.WriteInteger(chart_->View3DOptions()->Elevation()); }, true);
    filer.DefineProperty(
        QStringLiteral("SeriesData"),
        [this](platform::TReader& reader) {
            TfrxReport* report = dynamic_cast<TfrxReport*>(Report());
            frxReadCollection(seriesData_.get(), reader, this, report != nullptr ? report->XMLSerializer() : nullptr);
        },
        [this](platform::TWriter& writer) { frxWriteCollection(seriesData_.get(), writer, this); },
        seriesData_->Count() > 0);
}

// --- gathering -------------------------------------------------------------------------

void TfrxChartView::BeforeStartReport()
{
    for (int i = 0; i < seriesData_->Count(); ++i)
        seriesData_->Series(i)->ClearValues();
    if (auto* report = dynamic_cast<TfrxReport*>(Report())) {
        std::vector<TfrxComponent*>& listeners = report->Engine().NotifyList();
        if (std::find(listeners.begin(), listeners.end(), this) == listeners.end())
            listeners.push_back(this);
    }
}

QString TfrxChartView::ValueText(const platform::Variant& value, int column, bool) const
{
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
        if (item.Source(k).isEmpty())
            continue;
        const QString text = ValueText(report->Calc(item.Source(k)), k, bandData);
        item.SetValues(k, item.Values(k) + QLatin1Char(';') + text);
    }
}

void TfrxChartView::OnNotify(platform::TObject* sender)
{
    TfrxView::OnNotify(sender);
    for (int i = 0; i < seriesData_->Count(); ++i) {
        TfrxSeriesItem* item = seriesData_->Series(i);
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
        if (item->DataType() == TfrxSeriesDataType::dtFixedData) {
            for (int k = 1; k <= 6; ++k)
                item->SetValues(k, item->Source(k));
        } else if (item->DataType() == TfrxSeriesDataType::dtDBData && item->DataSet() != nullptr) {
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
    for (int i = 0; i < seriesData_->Count(); ++i)
        seriesData_->Series(i)->ClearValues();
    TfrxView::AfterPrint();
}

// --- drawing ---------------------------------------------------------------------------

void TfrxChartView::FillAllSeries()
{
    const int count = std::min(seriesData_->Count(), chart_->SeriesCount());
    for (int i = 0; i < count; ++i)
        seriesData_->Series(i)->FillSeries(chart_->Series(i));
}

void TfrxChartView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    try {
        if (!fillSuspended_) {
            highlightIndex_ = -1;
            FillAllSeries();
        }
        double sx = scaleX, sy = scaleY;
        const double pixels = Width() * sx * Height() * sy;
        if (pixels > kMaxChartPixels) {
            const double shrink = std::sqrt(kMaxChartPixels / pixels);
            sx *= shrink;
            sy *= shrink;
        }
        if (Width() > 0 && Height() > 0 && X1 > X && Y1 > Y) {
            const QImage image = chart_->Render(Width(), Height(), sx, sy);
            canvas->DrawAlpha(platform::TRect{X, Y, X1, Y1}, image);
        }
    } catch (...) {
        DrawFrame();
        throw;
    }
    DrawFrame();
}

void TfrxChartView::DoMouseEnter(TfrxComponent*, bool&)
{
    fillSuspended_ = true;
}

void TfrxChartView::DoMouseLeave(TfrxComponent*, bool& refresh)
{
    fillSuspended_ = false;
    if (highlightIndex_ >= 0 && chart_->SeriesCount() > 0) {
        platform::TChartSeries* series = chart_->Series(0);
        if (highlightIndex_ < series->Count())
            series->SetValueColor(highlightIndex_, savedColor_);
        highlightIndex_ = -1;
        refresh = true;
    }
}

void TfrxChartView::DoMouseMove(int x, int y, platform::TMouseButton, platform::TShiftState, bool& refresh)
{
    if (chart_->SeriesCount() == 0 || ScaleX <= 0 || ScaleY <= 0)
        return;
    platform::TChartSeries* series = chart_->Series(0);
    const QPointF at(Nearest((x - X) / ScaleX), Nearest((y - Y) / ScaleY));
    const int index = chart_->Clicked(0, at);
    if (index == highlightIndex_)
        return;
    if (highlightIndex_ >= 0 && highlightIndex_ < series->Count())
        series->SetValueColor(highlightIndex_, savedColor_);
    highlightIndex_ = -1;
    if (index >= 0 && index < series->Count()) {
        savedColor_ = series->ValueColor(index);
        series->SetValueColor(index, highlightColor_);
        highlightIndex_ = index;
        if (seriesData_->Count() > 0) {
            const TfrxSeriesItem* item = seriesData_->Series(0);
            for (int k = 1; k <= 6; ++k)
                if (index < item->List(k).size())
                    clickedVals_[size_t(k - 1)] = item->List(k).at(index);
        }
    }
    refresh = true;
}

} // namespace vizadivive
