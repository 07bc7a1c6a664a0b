// The series helpers: per kind of series, the captions of its value columns
// and how the six column texts of one point become a point.
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/objects/chart_view.h"

namespace vizadivive {

namespace {

using platform::TChartSeries;

// A colour name or number; anything else lets the series choose.
platform::TColor ColorText(const QString& text)
{
    if (text.isEmpty())
        return platform::clTeeColor;
    try {
        // A bad colour text must not stop the chart, so the conversion error is absorbed here;
        // other exceptions pass on.
        return platform::StringToColor(text.trimmed());
    } catch (const platform::EConvertError&) {
        return platform::clTeeColor;
    }
}

double Number(const QString& text)
{
    return frxTextToFloat(text);
}

double NumberOrDate(const QString& text, const platform::TChartValueList& list)
{
    // The target list decides how the text is read, not the look of the text.
    return list.DateTime() ? platform::StrToDateTime(text) : Number(text);
}

// Serves each kind of series that has no helper of its own.
class TfrxStdSeriesHelper : public TfrxSeriesHelper {
public:
    QString GetParamNames() const override { return QStringLiteral("Label;Y;X (optional);Color (optional)"); }
    void AddValues(TChartSeries& series, const std::array<QString, 6>& v, TfrxSeriesXType xType) const override
    {
        const platform::TColor color = ColorText(v[3]);
        // A null Y still adds an entry under its label, so the row keeps its place among the
        // points.
        if (frxIsNullText(v[1])) {
            series.AddNull(v[0]);
            return;
        }
        // A text that is neither null nor a number plots at 0: "abc" gives a point of height 0,
        // not a gap.
        double y = 0;
        if (series.YValues()->DateTime())
            y = platform::StrToDateTime(v[1]);
        else if (frxIsValidFloat(v[1]))
            y = Number(v[1]);
        // Without an X column the label doubles as X: label "2020" under xtNumber plots at 2020.
        // Under xtText the X text is not used and the series places the point itself.
        const QString x = v[2].isEmpty() ? v[0] : v[2];
        switch (xType) {
        case TfrxSeriesXType::xtText: series.Add(y, v[0], color); break;
        case TfrxSeriesXType::xtNumber: series.AddXY(Number(x), y, v[0], color); break;
        case TfrxSeriesXType::xtDate: series.AddXY(platform::StrToDateTime(x), y, v[0], color); break;
        }
    }
};

// The colour sits in the third column here, not in the fourth as in the standard helper, and the X
// type plays no part.
class TfrxPieSeriesHelper : public TfrxSeriesHelper {
public:
    QString GetParamNames() const override { return QStringLiteral("Label;Pie;Color (optional)"); }
    void AddValues(TChartSeries& series, const std::array<QString, 6>& v, TfrxSeriesXType) const override
    {
        if (frxIsNullText(v[1])) {
            series.AddNull(v[0]);
            return;
        }
        series.Add(NumberOrDate(v[1], *series.YValues()), v[0], ColorText(v[2]));
    }
};

class TfrxGanttSeriesHelper : public TfrxSeriesHelper {
public:
    QString GetParamNames() const override { return QStringLiteral("Label;Start;End;Y;Next task"); }
    void AddValues(TChartSeries& series, const std::array<QString, 6>& v, TfrxSeriesXType) const override
    {
        // A bar needs its start, its end and its row; when one is null the whole task becomes a
        // null point.
        if (frxIsNullText(v[1]) || frxIsNullText(v[2]) || frxIsNullText(v[3])) {
            series.AddNull(v[0]);
            return;
        }
        // The cast holds because frxGetSeriesHelper pairs this helper with exactly that series
        // class; the arrow and bubble helpers rely on the same rule.
        auto& gantt = static_cast<platform::TGanttSeries&>(series);
        gantt.AddGantt(NumberOrDate(v[1], *gantt.StartValues()), NumberOrDate(v[2], *gantt.EndValues()),
                       Number(v[3]), v[0]);
        // Count() - 1 is the task just added, so the link must be set before another point
        // follows. The text has to be a whole number.
        if (!v[4].isEmpty())
            gantt.SetNextTask(gantt.Count() - 1, platform::StrToInt(v[4]));
    }
};

// The one helper that uses all six columns: label, four coordinates and colour.
class TfrxArrowSeriesHelper : public TfrxSeriesHelper {
public:
    QString GetParamNames() const override { return QStringLiteral("Label;X0;Y0;X1;Y1;Color (optional)"); }
    void AddValues(TChartSeries& series, const std::array<QString, 6>& v, TfrxSeriesXType) const override
    {
        if (frxIsNullText(v[1]) || frxIsNullText(v[2]) || frxIsNullText(v[3]) || frxIsNullText(v[4])) {
            series.AddNull(v[0]);
            return;
        }
        static_cast<platform::TArrowSeries&>(series).AddArrow(Number(v[1]), Number(v[2]), Number(v[3]),
                                                               Number(v[4]), v[0], ColorText(v[5]));
    }
};

// X, Y and radius must all be present for a bubble; the colour comes fifth.
class TfrxBubbleSeriesHelper : public TfrxSeriesHelper {
public:
    QString GetParamNames() const override { return QStringLiteral("Label;X;Y;Radius;Color (optional)"); }
    void AddValues(TChartSeries& series, const std::array<QString, 6>& v, TfrxSeriesXType) const override
    {
        if (frxIsNullText(v[1]) || frxIsNullText(v[2]) || frxIsNullText(v[3])) {
            series.AddNull(v[0]);
            return;
        }
        static_cast<platform::TBubbleSeries&>(series).AddBubble(Number(v[1]), Number(v[2]), Number(v[3]), v[0],
                                                                 ColorText(v[4]));
    }
};

} // namespace

std::unique_ptr<TfrxSeriesHelper> frxGetSeriesHelper(const platform::TChartSeries& series)
{
    const platform::TClassInfo& c = series.ClassInfo();
    // Class descriptors are compared by address, so only the exact class matches. A class derived
    // from one of these gets the standard helper, and the casts in the special helpers stay valid.
    if (&c == &platform::TPieSeries::StaticClassInfo())
        return std::make_unique<TfrxPieSeriesHelper>();
    if (&c == &platform::TGanttSeries::StaticClassInfo())
        return std::make_unique<TfrxGanttSeriesHelper>();
    if (&c == &platform::TArrowSeries::StaticClassInfo())
        return std::make_unique<TfrxArrowSeriesHelper>();
    if (&c == &platform::TBubbleSeries::StaticClassInfo())
        return std::make_unique<TfrxBubbleSeriesHelper>();
    return std::make_unique<TfrxStdSeriesHelper>();
}

} // namespace vizadivive
