#pragma once

#include "platform/graphics/chart.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/components/views.h"

#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// The chart object: a view holding a chart whose series are fed from report
// data. Each series has an item in SeriesData that says where its values
// come from (a dataset walked from first to last record, the records of a
// data band as they print, or fixed lists), how they are sorted or cut to
// the top N, and how the X axis reads them. While a report builds, the
// object gathers the values as ";"-separated texts; drawing refills every
// series from them through a helper that knows the kind's value columns. In
// a preview the point under the mouse takes HighlightColor and its values
// reach scripts.
namespace vizadivive {

class TfrxDataBand;
class TfrxDataSet;
class TfrxChartView;

enum class TfrxSeriesDataType : quint8 { dtDBData, dtBandData, dtFixedData };
enum class TfrxSeriesSortOrder : quint8 { soNone, soAscending, soDescending };
enum class TfrxSeriesXType : quint8 { xtText, xtNumber, xtDate };
// The kinds scripts and the editor ask for; the first eleven have series
// classes.
enum class TfrxChartSeries : quint8 {
    csLine, csArea, csPoint, csBar, csHorizBar, csPie, csGantt, csFastLine, csArrow, csBubble, csChartShape,
    csHorizArea, csHorizLine, csPolar, csRadar, csPolarBar, csGauge, csSmith, csPyramid, csDonut, csBezier, csCandle,
    csVolume, csPointFigure, csHistogram, csHorizHistogram, csErrorBar, csError, csHighLow, csFunnel, csBox,
    csHorizBox, csSurface, csContour, csWaterFall, csColorGrid, csVector3D, csTower, csTriSurface, csPoint3D,
    csBubble3D, csMyPoint, csBarJoin, csBar3D
};
constexpr int frxMappedChartSeries = 11;

const platform::TTypeInfo& TypeInfoTfrxSeriesDataType();
const platform::TTypeInfo& TypeInfoTfrxSeriesSortOrder();
const platform::TTypeInfo& TypeInfoTfrxSeriesXType();
const platform::TTypeInfo& TypeInfoTfrxChartSeries();

// A new series of the kind's class, or none for the kinds without one.
std::unique_ptr<platform::TChartSeries> frxCreateChartSeries(TfrxChartSeries kind, platform::TComponent* owner);
// The name a kind goes by in the designer ("Line", "Pie" …).
QString frxChartSeriesName(TfrxChartSeries kind);
// The kind of a series' class (csLine for classes not mapped).
TfrxChartSeries frxChartSeriesKind(const platform::TChartSeries& series);

class TfrxSeriesItem : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxSeriesItem)
    TfrxSeriesItem();
    ~TfrxSeriesItem() override;

    // Clears the series and fills it from the gathered values.
    void FillSeries(platform::TChartSeries* series);
    void Assign(const platform::TPersistent* source) override;
    bool IsInheritedNameStored() const override { return true; }

    TfrxSeriesDataType DataType() const { return dataType_; }
    void SetDataType(TfrxSeriesDataType value) { dataType_ = value; }
    // The band and dataset are watched through the chart: when one is freed
    // (a template reloaded under the prepared pages that copied the chart),
    // the reference goes and the dataset's name stays.
    TfrxDataBand* DataBand() const { return dataBand_; }
    void SetDataBand(TfrxDataBand* value);
    TfrxDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TfrxDataSet* value);
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    // Drops the references to component, which is being freed.
    void Forget(const platform::TComponent* component);
    TfrxSeriesSortOrder SortOrder() const { return sortOrder_; }
    void SetSortOrder(TfrxSeriesSortOrder value) { sortOrder_ = value; }
    qint32 TopN() const { return topN_; }
    void SetTopN(qint32 value) { topN_ = value; }
    const QString& TopNCaption() const { return topNCaption_; }
    void SetTopNCaption(const QString& value) { topNCaption_ = value; }
    TfrxSeriesXType XType() const { return xType_; }
    void SetXType(TfrxSeriesXType value) { xType_ = value; }

    // Columns 1 to 6: the expression or fixed list, and the gathered values.
    const QString& Source(int column) const { return sources_[size_t(column - 1)]; }
    void SetSource(int column, const QString& value) { sources_[size_t(column - 1)] = value; }
    const QString& Values(int column) const { return values_[size_t(column - 1)]; }
    void SetValues(int column, const QString& value) { values_[size_t(column - 1)] = value; }
    void ClearValues();
    // Adds ";" and text to a column's values, in place: a long run of
    // records costs what it adds.
    void AppendValue(int column, const QString& text);
    // The split values of a column while the series fills (1 to 6).
    const QStringList& List(int column) const { return lists_[size_t(column - 1)]; }

private:
    TfrxReportBase* Report() const;
    // Asks that the chart holding this item be told when target is freed.
    void Watch(platform::TComponent* target) const;
    // Sorts the lists by the Y values; gives those values in their new order.
    std::vector<double> Sort(TfrxSeriesSortOrder order);
    void CutTopN();

    // What a fill read: the series and the revision of its points after
    // the fill, the item's values and settings, the series' date flags.
    struct TFillKey {
        const platform::TChartSeries* series = nullptr;
        quint64 revision = 0;
        std::array<QString, 6> values;
        TfrxSeriesSortOrder sortOrder = TfrxSeriesSortOrder::soNone;
        qint32 topN = 0;
        QString topNCaption;
        TfrxSeriesXType xType = TfrxSeriesXType::xtText;
        std::array<bool, 3> dates{};
        bool operator==(const TFillKey&) const = default;
    };
    TFillKey FillKey(const platform::TChartSeries& series) const;

    TfrxSeriesDataType dataType_ = TfrxSeriesDataType::dtDBData;
    TfrxDataBand* dataBand_ = nullptr;
    TfrxDataSet* dataSet_ = nullptr;
    QString dataSetName_;
    TfrxSeriesSortOrder sortOrder_ = TfrxSeriesSortOrder::soNone;
    qint32 topN_ = 0;
    QString topNCaption_;
    TfrxSeriesXType xType_ = TfrxSeriesXType::xtText;
    std::array<QString, 6> sources_;
    std::array<QString, 6> values_;
    std::array<QStringList, 6> lists_;
    std::optional<TFillKey> filled_;
};

class TfrxSeriesData : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxSeriesData)
    // The chart whose report the items look datasets up in.
    explicit TfrxSeriesData(TfrxChartView* chart);

    TfrxSeriesItem* Add() { return static_cast<TfrxSeriesItem*>(TfrxCollection::Add()); }
    TfrxSeriesItem* Series(int index) const { return static_cast<TfrxSeriesItem*>(TfrxCollection::Items(index)); }
    TfrxChartView* Chart() const { return chart_; }

private:
    TfrxChartView* chart_;
};

class TfrxChartView : public TfrxView {
public:
    KELVORA_CLASS(TfrxChartView)
    explicit TfrxChartView(platform::TComponent* owner);
    ~TfrxChartView() override;

    QString GetDescription() const override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void BeforeStartReport() override;
    void OnNotify(platform::TObject* sender) override;
    void GetData() override;
    void AfterPrint() override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void DoMouseMove(int x, int y, platform::TMouseButton button, platform::TShiftState shift, bool& refresh) override;
    void DoMouseEnter(TfrxComponent* previous, bool& refresh) override;
    void DoMouseLeave(TfrxComponent* next, bool& refresh) override;
    void DefineProperties(platform::TFiler& filer) override;
    void Assign(const platform::TPersistent* source) override;

    // A series of the mapped class with its item; a pie switches the 3D
    // view's orthogonal look, the axes and the walls off, other kinds on.
    // Kinds without a class add nothing (none returned).
    platform::TChartSeries* AddSeries(TfrxChartSeries kind);
    // A new empty chart and no items.
    void ClearSeries();
    // Fills every series from its item, as drawing does.
    void FillAllSeries();

    platform::TChart* Chart() const { return chart_.get(); }
    TfrxSeriesData* SeriesData() const { return seriesData_.get(); }
    void SetSeriesData(const TfrxSeriesData* value);
    bool IgnoreNulls() const { return ignoreNulls_; }
    void SetIgnoreNulls(bool value) { ignoreNulls_ = value; }
    platform::TColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(platform::TColor value) { highlightColor_ = value; }
    int HighlightIndex() const { return highlightIndex_; }
    const QString& ClickedVal(int column) const { return clickedVals_[size_t(column - 1)]; }

    // The "Chart" payload: the chart in the component stream's object form.
    QByteArray ChartData() const;
    // Reads a payload into a new chart; what the chart lacks is skipped and
    // named in lines; a damaged block leaves an empty chart and a line.
    void SetChartData(const QByteArray& data, QStringList& lines);

protected:
    virtual void CreateChart();

private:
    // The text a value gathered from an expression adds to its column.
    QString ValueText(const platform::Variant& value, int column, bool bandData) const;
    void Gather(TfrxSeriesItem& item, bool bandData);

    std::unique_ptr<platform::TChart> chart_;
    std::unique_ptr<TfrxSeriesData> seriesData_;
    bool ignoreNulls_ = false;
    bool fillSuspended_ = false;
    platform::TColor savedColor_ = platform::clTeeColor;
    int highlightIndex_ = -1;
    platform::TColor highlightColor_ = 0;
    std::array<QString, 6> clickedVals_;
};

// Placed on a form, it links the chart object into the program.
class TfrxChartObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxChartObject)
    explicit TfrxChartObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// What a series kind's value columns are and how one point is added.
class TfrxSeriesHelper {
public:
    virtual ~TfrxSeriesHelper() = default;
    // The columns' captions, ";"-separated.
    virtual QString GetParamNames() const = 0;
    // Adds one point from the six column texts.
    virtual void AddValues(platform::TChartSeries& series, const std::array<QString, 6>& values,
                           TfrxSeriesXType xType) const = 0;
};

// The helper for the series' exact class.
std::unique_ptr<TfrxSeriesHelper> frxGetSeriesHelper(const platform::TChartSeries& series);
// Empty, or "NULL" in any letter case.
bool frxIsNullText(const QString& text);

// The chart object's classes, script binding and palette entry (image 25),
// added at start-up and withdrawn at shut-down.
void frxChartStartup();
void frxChartShutdown();

} // namespace vizadivive
