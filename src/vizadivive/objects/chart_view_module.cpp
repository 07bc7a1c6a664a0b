// The chart object for report scripts and its start-up: the series kinds
// and data types, the series items, the chart view's chart, series and the
// values of the point under the mouse, and the palette entry.
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/objects/chart_view.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"

#include <algorithm>

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;
using platform::Variant;

namespace {

// Lets report scripts reach a chart view through handlers bound to a script's class table, and
// switches that binding and the palette entry on and off. The constructor declares script names on
// the script it is given; later uses of them come back to CallMethod or GetProp, which pick the
// action by comparing upper-case names. Start-up puts a factory for this module in the shared
// module list, and the flag behind Enrolled decides, as each script's module is made, whether the
// factory gives this class or the plain base.
class TfrxChartModule : public TfsRTTIModule {
public:
    explicit TfrxChartModule(TfsScript* script) : TfsRTTIModule(script)
    {
        // Both handlers capture this, so the module must outlive any script call that can reach
        // them.
        const TfsCallMethodNewEvent call = [this](TObject* i, const TClassInfo* c, const QString& n,
                                                  TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
        const TfsGetValueEvent read = [this](TObject* i, const TClassInfo* c, const QString& n) {
            return GetProp(i, c, n);
        };
        script->AddEnum(QStringLiteral("TfrxSeriesDataType"), QStringLiteral("dtDBData, dtBandData, dtFixedData"));
        // Joined from the enum's type information, so new kinds follow from there; the data types
        // above are spelled out by hand and must be changed together with their enum.
        script->AddEnum(QStringLiteral("TfrxChartSeries"),
                        TypeInfoTfrxChartSeries().Identifiers().join(QStringLiteral(", ")));
        script->AddClass(TfrxSeriesItem::StaticClassInfo(), QStringLiteral("TPersistent"));
        if (TfsClassVariable* data = script->AddClass(TfrxSeriesData::StaticClassInfo(), QStringLiteral("TPersistent"))) {
            data->AddMethod(QStringLiteral("function Add: TfrxSeriesItem"), call);
            data->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"),
                                     QStringLiteral("TfrxSeriesItem"), call, true);
        }
        if (TfsClassVariable* c = script->AddClass(TfrxChartView::StaticClassInfo(), QStringLiteral("TfrxView"))) {
            c->AddProperty(QStringLiteral("Chart"), QStringLiteral("TChart"), read);
            c->AddIndexProperty(QStringLiteral("Series"), QStringLiteral("Integer"), QStringLiteral("TChartSeries"),
                                call, true);
            c->AddProperty(QStringLiteral("SeriesData"), QStringLiteral("TfrxSeriesData"), read);
            c->AddProperty(QStringLiteral("SeriesCount"), QStringLiteral("Integer"), read);
            c->AddProperty(QStringLiteral("HighlightIndex"), QStringLiteral("Integer"), read);
            // Declares ClickedVal1 to ClickedVal6, matching the six value columns; GetProp takes
            // the digit back out of the name.
            for (int k = 1; k <= 6; ++k)
                c->AddProperty(QStringLiteral("ClickedVal%1").arg(k), QStringLiteral("String"), read);
            c->AddMethod(QStringLiteral("procedure AddSeries(ASeries:TfrxChartSeries)"), call);
        }
    }

private:
    // Serves two script classes, so the class is tested before the instance is cast. Indexed reads
    // arrive as the property name plus ".GET".
    Variant CallMethod(TObject* instance, const TClassInfo* classType, const QString& name, TfsMethodHelper* caller)
    {
        if (classType == &TfrxSeriesData::StaticClassInfo()) {
            auto& data = fsSelf<TfrxSeriesData>(instance, name);
            if (name == QLatin1String("ADD"))
                return Variant::FromObject(data.Add());
            if (name == QLatin1String("ITEMS.GET"))
                return Variant::FromObject(data.Series(caller->Params(0).AsInteger()));
            return Variant(0);
        }
        auto& chart = fsSelf<TfrxChartView>(instance, name);
        if (name == QLatin1String("SERIES.GET"))
            return Variant::FromObject(chart.Chart()->Series(caller->Params(0).AsInteger()));
        // The kind is stored in a quint8, so the number is clamped before the cast: 256 would
        // otherwise wrap to 0 and add a csLine series. At 255 it matches no kind.
        if (name == QLatin1String("ADDSERIES"))
            chart.AddSeries(TfrxChartSeries(std::clamp(caller->Params(0).AsInteger(), 0, 255)));
        return Variant(0);
    }

    Variant GetProp(TObject* instance, const TClassInfo*, const QString& name)
    {
        auto& chart = fsSelf<TfrxChartView>(instance, name);
        if (name == QLatin1String("CHART"))
            return Variant::FromObject(chart.Chart());
        if (name == QLatin1String("SERIESDATA"))
            return Variant::FromObject(chart.SeriesData());
        if (name == QLatin1String("SERIESCOUNT"))
            return Variant(chart.Chart()->SeriesCount());
        if (name == QLatin1String("HIGHLIGHTINDEX"))
            return Variant(chart.HighlightIndex());
        // The prefix has ten characters, so the digit sits at index 10: "CLICKEDVAL3" gives column
        // 3. A digit outside 1 to 6, or a non-digit (-1), falls through to 0.
        if (name.startsWith(QLatin1String("CLICKEDVAL")) && name.size() == 11) {
            const int k = name.at(10).digitValue();
            if (k >= 1 && k <= 6)
                return Variant(chart.ClickedVal(k));
        }
        return Variant(0);
    }
};

bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

} // namespace

void frxChartStartup()
{
    static bool listed = false;
    Enrolled() = true;
    // The list entry is never removed, so listed keeps a second start-up from adding it twice. If
    // there is no list yet, listed stays false and a later call can try again.
    if (std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules(); modules != nullptr && !listed) {
        listed = true;
        modules->push_back([](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
            if (Enrolled())
                return std::make_unique<TfrxChartModule>(script);
            // After shut-down the entry still has to return a module, so it gives the base one,
            // which adds no chart names.
            return std::make_unique<TfsRTTIModule>(script);
        });
    }
    platform::RegisterChartClasses();
    platform::RegisterClass(TfrxChartObject::StaticClassInfo());
    frxObjectCollection().RegisterObject1(&TfrxChartView::StaticClassInfo(), nullptr, QString(), QString(), 0, 25, 0);
}

void frxChartShutdown()
{
    // Affects only modules made from now on; scripts that already have theirs keep the chart
    // binding.
    Enrolled() = false;
    frxObjectCollection().Unregister(&TfrxChartView::StaticClassInfo());
}

} // namespace vizadivive
