// A chart payload from hostile bytes: the component stream's object form
// with child series. Whatever part is read, the chart is written again and
// drawn with a point in each series.
#include "platform/graphics/chart.h"
#include "vizadivive/objects/chart_view.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        platform::RegisterChartClasses();
        return true;
    }();
    (void)registered;
    vizadivive::TfrxChartView chart(nullptr);
    QStringList lines;
    chart.SetChartData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), lines);
    platform::TChart& read = *chart.Chart();
    for (int i = 0; i < read.SeriesCount(); ++i)
        read.Series(i)->AddXY(i, 1, QStringLiteral("p"), platform::clTeeColor);
    const QByteArray again = chart.ChartData();
    QStringList none;
    // Reading replaces the chart, so it is asked for again.
    chart.SetChartData(again, none);
    chart.Chart()->Render(60, 40, 1, 1);
    return 0;
}
