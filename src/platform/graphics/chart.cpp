#include "platform/graphics/chart.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDataStream>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QHash>
#include <QSet>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>

namespace platform {

const TTypeInfo& TypeInfoTPanelBevel()
{
    static const auto info = TTypeInfo::Enumeration(
        QStringLiteral("TPanelBevel"),
        {QStringLiteral("bvNone"), QStringLiteral("bvLowered"), QStringLiteral("bvRaised"), QStringLiteral("bvSpace")});
    return info;
}

const TClassInfo& TCustomChart::StaticClassInfo()
{
    using P = TPropBuilder<TCustomChart>;
    using T = TCustomChart;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCustomChart"), TComponent::StaticClassInfo(),
        {P::Bool("AxisVisible", &T::AxisVisible, &T::SetAxisVisible).Default(1),
         P::Enum("BevelInner", TypeInfoTPanelBevel(), &T::BevelInner, &T::SetBevelInner).Default(0),
         P::Enum("BevelOuter", TypeInfoTPanelBevel(), &T::BevelOuter, &T::SetBevelOuter).Default(2),
         P::Ordinal("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Default(clBtnFace),
         P::Bool("FrameVisible", &T::FrameVisible, &T::SetFrameVisible).Default(1),
         P::Object("Legend", &T::Legend),
         P::Object("Title", &T::Title),
         P::Bool("View3D", &T::View3D, &T::SetView3D).Default(1),
         P::Object("View3DOptions", &T::View3DOptions),
         P::Bool("View3DWalls", &T::View3DWalls, &T::SetView3DWalls).Default(1)});
    return info;
}

const TClassInfo& TChart::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TChart>(QStringLiteral("TChart"), TCustomChart::StaticClassInfo(), {});
    return info;
}

TCustomChart::TCustomChart(TComponent* owner) : TComponent(owner) {}

TCustomChart::~TCustomChart()
{
    FreeAllSeries();
}

TChartSeries* TCustomChart::Series(int index) const
{
    if (index < 0 || index >= SeriesCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return series_[size_t(index)];
}

int TCustomChart::IndexOfSeries(const TChartSeries* series) const
{
    const auto it = std::find(series_.begin(), series_.end(), series);
    return it == series_.end() ? -1 : int(it - series_.begin());
}

void TCustomChart::AddSeries(TChartSeries* series)
{
    if (series == nullptr)
        return;
    if (series->Owner() != this)
        InsertComponent(series); // joins the list through Notification
    else if (IndexOfSeries(series) < 0)
        series_.push_back(series);
}

void TCustomChart::AdoptSeries()
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* series = DownCast<TChartSeries>(Components(i)); series != nullptr && IndexOfSeries(series) < 0)
            series_.push_back(series);
}

void TCustomChart::SeriesUp(TChartSeries* series)
{
    const int i = IndexOfSeries(series);
    if (i > 0)
        std::swap(series_[size_t(i)], series_[size_t(i - 1)]);
}

void TCustomChart::SeriesDown(TChartSeries* series)
{
    const int i = IndexOfSeries(series);
    if (i >= 0 && i + 1 < SeriesCount())
        std::swap(series_[size_t(i)], series_[size_t(i + 1)]);
}

void TCustomChart::FreeAllSeries()
{
    std::vector<TChartSeries*> doomed;
    doomed.swap(series_);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete *it;
    shapes_.clear();
    shapeOwners_.clear();
}

QString TCustomChart::NewSeriesName() const
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Series%1").arg(n);
        bool taken = FindComponent(name) != nullptr;
        for (const TChartSeries* s : series_)
            taken = taken || s->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

void TCustomChart::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opInsert) {
        // A series being constructed is no series yet; AdoptSeries lists it later.
        if (auto* series = DownCast<TChartSeries>(component); series != nullptr && IndexOfSeries(series) < 0)
            series_.push_back(series);
        return;
    }
    // A series being freed is no series any more: it is found by address.
    const auto same = [component](const TChartSeries* s) { return static_cast<const TComponent*>(s) == component; };
    series_.erase(std::remove_if(series_.begin(), series_.end(), same), series_.end());
    for (const TChartSeries*& owner : shapeOwners_)
        if (owner != nullptr && same(owner))
            owner = nullptr;
}

void TCustomChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    for (TChartSeries* s : series_)
        proc(s);
}

// --- drawing ---------------------------------------------------------------

namespace {

// The labels a category axis keeps: it drops repeated ones. The n-th repeat
// ends in n written in bijective base 2 over two invisible characters, low
// digit first: the first repeat ends in one zero-width space, and the tails
// stay a few characters long however often a label repeats.
QStringList UniqueLabels(QStringList labels)
{
    const auto tail = [](qsizetype repeat) {
        QString text;
        for (; repeat > 0; repeat = (repeat - 1) / 2)
            text += (repeat - 1) % 2 == 0 ? QChar(0x200B) : QChar(0x2060);
        return text;
    };
    QSet<QString> taken;
    taken.reserve(labels.size());
    // Per label, the repeat count its next repeat tries first.
    QHash<QString, qsizetype> repeats;
    for (QString& label : labels) {
        if (taken.contains(label)) {
            qsizetype& repeat = repeats[label];
            QString unique;
            do
                unique = label + tail(++repeat);
            while (taken.contains(unique));
            label = unique;
        }
        taken.insert(label);
    }
    return labels;
}

QString PointLabel(const TChartSeries& series, int index)
{
    const QString& label = series.Points(index).label;
    return label.isEmpty() ? QString::number(index) : label;
}

// Qt Charts labels no category narrower than a pixel or two and draws such
// bars as slivers, yet it keeps a label and an item for every bar, and
// adding n labels to its category axis costs n² comparisons. So a bar series
// with far more points than its axis has room for reaches Qt Charts as two
// bars per unit of the axis' length, each run's lowest and highest value:
// the value axis spans the same, and no category label shows either way.
constexpr qsizetype kBarsDrawnOneByOne = 2000;

// The bars of a series that Qt Charts is given, and the category labels
// they take; empty when every point is a bar of its own. step is the width
// of one point in categories.
struct TShownBars {
    std::vector<int> points;
    QStringList labels;
    double step = 1;
};

// The first label of each set of scripts found in labels, and the first
// label holding markup (the axis reads its labels as rich text): the height
// the axis keeps for its labels follows the fonts their scripts take, so a
// picked set of labels keeps that height when it holds these.
QStringList LabelsOfEachScriptSet(const QStringList& labels)
{
    QStringList found;
    QSet<QByteArray> seen;
    std::vector<quint8> scripts;
    for (const QString& label : labels) {
        scripts.clear();
        for (qsizetype i = 0; i < label.size(); ++i) {
            char32_t c = label.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < label.size() && label.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(label.at(i), label.at(i + 1));
                ++i;
            }
            scripts.push_back(quint8(QChar::script(c)));
        }
        std::sort(scripts.begin(), scripts.end());
        QByteArray key(reinterpret_cast<const char*>(scripts.data()),
                       std::unique(scripts.begin(), scripts.end()) - scripts.begin());
        if (label.contains(QLatin1Char('<')) || label.contains(QLatin1Char('&')))
            key = QByteArrayLiteral("markup");
        if (!seen.contains(key)) {
            seen.insert(key);
            found << label;
        }
    }
    return found;
}

TShownBars ShownBars(const TChartSeries& series, double axisLength)
{
    static_assert(QChar::ScriptCount <= 256, "a script is kept in a byte");
    TShownBars shown;
    const qsizetype count = series.Count();
    const qsizetype runs = qsizetype(std::ceil(std::clamp(axisLength, 1.0, 1.0e5)));
    if (count <= std::max(kBarsDrawnOneByOne, 4 * runs))
        return shown;
    const auto value = [&series](qsizetype index) {
        const TChartPoint& p = series.Points(int(index));
        return p.isNull ? 0.0 : p.value;
    };
    QStringList labels;
    labels.reserve(count);
    for (int i = 0; i < count; ++i)
        labels << PointLabel(series, i);
    shown.points.reserve(size_t(2 * runs));
    QStringList shownLabels;
    shownLabels.reserve(2 * runs);
    for (qsizetype r = 0; r < runs; ++r) {
        const qsizetype from = r * count / runs, to = (r + 1) * count / runs;
        qsizetype low = from, high = from;
        for (qsizetype i = from + 1; i < to; ++i) {
            if (value(i) < value(low))
                low = i;
            if (value(i) > value(high))
                high = i;
        }
        for (const qsizetype i : {std::min(low, high), std::max(low, high)}) {
            shown.points.push_back(int(i));
            shownLabels << labels.at(i);
        }
    }
    // No label shows: which bar carries which is of no matter.
    const QStringList each = LabelsOfEachScriptSet(labels);
    for (qsizetype i = 0; i < each.size() && i < shownLabels.size(); ++i)
        shownLabels[i] = each.at(i);
    shown.labels = UniqueLabels(shownLabels);
    shown.step = double(shown.points.size()) / double(count);
    return shown;
}

} // namespace

QStringList ChartCategoryLabels(const TChartSeries& series)
{
    QStringList labels;
    labels.reserve(series.Count());
    for (int i = 0; i < series.Count(); ++i)
        labels << PointLabel(series, i);
    return UniqueLabels(labels);
}

namespace {

int Nearest(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

double PointX(const TChartPoint& p, int index)
{
    return p.hasX ? p.x : double(index);
}

QColor ColorOf(const TChartPoint& p, TColor seriesColor)
{
    return ColorToQColor(p.color != clTeeColor ? p.color : seriesColor);
}

} // namespace

bool TCustomChart::TPointShape::Contains(QPointF pos) const
{
    switch (form) {
    case Form::None: return false;
    case Form::Box: return box.contains(pos);
    case Form::Circle: {
        const QPointF d = pos - box.center();
        return d.x() * d.x() + d.y() * d.y() <= box.width() * box.width() / 4;
    }
    case Form::Outline: return outline.contains(pos);
    }
    return false;
}

QByteArray TCustomChart::RenderKey(double width, double height, double scaleX, double scaleY)
{
    // What the picture is made of: the chart's and its series' properties as
    // they stream, the points of each series and the size.
    TWriter writer;
    writer.WriteComponent(*this);
    QByteArray key = writer.Bytes();
    QDataStream out(&key, QIODevice::Append);
    out << width << height << scaleX << scaleY;
    for (const TChartSeries* s : series_)
        out << s->PointsRevision();
    return key;
}

QImage TCustomChart::Render(double width, double height, double scaleX, double scaleY)
{
    const int w = std::max(1, Nearest(width * scaleX));
    const int h = std::max(1, Nearest(height * scaleY));
    // Qt Charts draws through the widgets' graphics scene, which needs the
    // widgets application; a program without one gets a blank picture.
    const bool drawable =
        width > 0 && height > 0 && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // A page drawn again (each repaint and scroll step of a preview) gets the
    // picture it got last, with the points' shapes of that drawing, as long
    // as nothing it was made of changed; small pictures only are kept.
    QByteArray key;
    if (drawable && qint64(w) * h <= kKeptPicturePixels) {
        key = RenderKey(width, height, scaleX, scaleY);
        if (key == renderedKey_)
            return rendered_;
    }
    renderedKey_.clear();
    rendered_ = QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shapes_.assign(series_.size(), {});
    shapeOwners_.assign(series_.begin(), series_.end());
    plotArea_ = QRectF();
    if (!drawable)
        return image;

    QGraphicsScene scene;
    auto* chart = new QChart(); // the scene frees it
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (color_ == clNone) {
        chart->setBackgroundVisible(false);
    } else {
        chart->setBackgroundBrush(ColorToQColor(color_));
        chart->setBackgroundPen(frameVisible_ ? QPen(Qt::black) : QPen(Qt::NoPen));
    }
    chart->setPlotAreaBackgroundVisible(view3DWalls_);
    chart->setPlotAreaBackgroundBrush(QColor(0xF0, 0xF0, 0xF0));
    chart->setPlotAreaBackgroundPen(QPen(Qt::gray));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitle(title_.Visible() ? title_.Text() : QString());
    chart->legend()->setVisible(legend_.Visible());
    chart->legend()->setAlignment(Qt::AlignRight);

    std::vector<QAbstractSeries*> drawn(series_.size(), nullptr);
    std::vector<TColor> colors(series_.size());
    std::vector<TShownBars> shownBars(series_.size());
    const TChartSeries* categories = nullptr;
    QStringList categoryLabels;
    bool anyAxes = false;
    for (size_t i = 0; i < series_.size(); ++i) {
        const TChartSeries& s = *series_[i];
        colors[i] = s.SeriesColor() != clTeeColor ? s.SeriesColor() : ChartPaletteColor(i);
        if (!s.Active())
            continue;
        const auto kind = s.SeriesKind();
        const bool bars = kind == TChartSeries::Kind::Bar || kind == TChartSeries::Kind::HorizBar;
        if (bars)
            shownBars[i] = ShownBars(s, kind == TChartSeries::Kind::Bar ? width : height);
        std::unique_ptr<QAbstractSeries> qs = s.CreateQtSeries(colors[i], shownBars[i].points);
        drawn[i] = qs.get();
        chart->addSeries(qs.release());
        if (kind != TChartSeries::Kind::Pie)
            anyAxes = true;
        if (categories == nullptr && bars) {
            categories = &s;
            categoryLabels = shownBars[i].points.empty() ? ChartCategoryLabels(s) : shownBars[i].labels;
        }
    }
    if (anyAxes) {
        chart->createDefaultAxes();
        if (categories != nullptr) {
            for (QAbstractAxis* axis : chart->axes()) {
                if (auto* cat = qobject_cast<QBarCategoryAxis*>(axis)) {
                    cat->clear();
                    cat->append(categoryLabels);
                }
            }
        }
        // Qt cuts a category label to the room left after its neighbour's
        // text, so all but the first few end as "…"; the labels stand whole.
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setVisible(axisVisible_);
            axis->setTruncateLabels(false);
        }
    }
    chart->setGeometry(QRectF(0, 0, width, height));
    chart->layout()->activate();
    plotArea_ = chart->plotArea();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(0, 0, w, h), QRectF(0, 0, width, height), Qt::IgnoreAspectRatio);
    painter.scale(double(w) / width, double(h) / height);

    // The points' shapes, the bars with colours of their own, and the kinds
    // Qt Charts has no series for.
    for (size_t i = 0; i < series_.size(); ++i) {
        QAbstractSeries* qs = drawn[i];
        if (qs == nullptr)
            continue;
        const TChartSeries& s = *series_[i];
        std::vector<TPointShape>& shapes = shapes_[i];
        shapes.resize(size_t(s.Count()));
        const auto box = [&shapes](int p, const QRectF& rect) {
            shapes[size_t(p)] = {TPointShape::Form::Box, rect, {}};
        };
        const auto circle = [&shapes](int p, QPointF centre, double radius) {
            shapes[size_t(p)] = {TPointShape::Form::Circle,
                                 QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), {}};
        };
        const auto outline = [&shapes](int p, const QPainterPath& path) {
            shapes[size_t(p)] = {TPointShape::Form::Outline, path.boundingRect(), path};
        };
        const auto map = [&](double x, double y) { return chart->mapToPosition(QPointF(x, y), qs); };
        const auto kind = s.SeriesKind();
        const bool bars = kind == TChartSeries::Kind::Bar || kind == TChartSeries::Kind::HorizBar;
        const QList<QPieSlice*> slices =
            kind == TChartSeries::Kind::Pie ? static_cast<QPieSeries*>(qs)->slices() : QList<QPieSlice*>();
        painter.save();
        if (bars) {
            // Qt Charts keeps its bars inside the plot area.
            painter.setClipRect(chart->plotArea());
            painter.setPen(static_cast<QAbstractBarSeries*>(qs)->barSets().at(0)->pen());
        }
        for (int p = 0; p < s.Count(); ++p) {
            const TChartPoint& point = s.Points(p);
            if (point.isNull && kind != TChartSeries::Kind::Pie)
                continue;
            const double x = PointX(point, p);
            const QColor color = ColorOf(point, colors[i]);
            switch (kind) {
            case TChartSeries::Kind::Bar:
            case TChartSeries::Kind::HorizBar: {
                const double step = shownBars[i].step;
                const double at = (p + 0.5) * step - 0.5;
                const double half = static_cast<QAbstractBarSeries*>(qs)->barWidth() / 2 * step;
                const QPointF a = kind == TChartSeries::Kind::Bar ? map(at - half, 0) : map(0, at - half);
                const QPointF b = kind == TChartSeries::Kind::Bar ? map(at + half, point.value)
                                                                  : map(point.value, at + half);
                const QRectF bar = QRectF(a, b).normalized();
                box(p, bar);
                if (point.color != clTeeColor) {
                    painter.setBrush(color);
                    painter.drawRect(bar);
                }
                break;
            }
            case TChartSeries::Kind::Pie: {
                auto* pie = static_cast<QPieSeries*>(qs);
                if (p >= slices.size())
                    break;
                const QPieSlice* slice = slices.at(p);
                const QRectF plot = chart->plotArea();
                const double radius = std::min(plot.width(), plot.height()) / 2 * pie->pieSize();
                const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                                     plot.top() + plot.height() * pie->verticalPosition());
                const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
                if (slice->angleSpan() <= 0)
                    break;
                QPainterPath path(centre);
                path.arcTo(box, 90 - slice->startAngle(), -slice->angleSpan());
                path.closeSubpath();
                outline(p, path);
                break;
            }
            case TChartSeries::Kind::Gantt: {
                const QPointF a = map(x, point.value + 0.3);
                const QPointF b = map(point.x1, point.value - 0.3);
                const QRectF bar = QRectF(a, b).normalized();
                painter.fillRect(bar, color);
                painter.setPen(Qt::black);
                painter.drawRect(bar);
                box(p, bar);
                if (point.nextTask >= 0 && point.nextTask < s.Count() && point.nextTask != p) {
                    const TChartPoint& next = s.Points(point.nextTask);
                    painter.drawLine(QPointF(bar.right(), bar.center().y()), map(next.x, next.value));
                }
                break;
            }
            case TChartSeries::Kind::Arrow: {
                const QPointF a = map(x, point.value);
                const QPointF b = map(point.x1, point.y1);
                painter.setPen(QPen(color, 2));
                painter.drawLine(a, b);
                const QLineF line(b, a);
                QLineF head1 = line;
                head1.setLength(8);
                head1.setAngle(line.angle() + 25);
                QLineF head2 = line;
                head2.setLength(8);
                head2.setAngle(line.angle() - 25);
                painter.drawLine(head1);
                painter.drawLine(head2);
                QPainterPath path(a);
                path.lineTo(b);
                QPainterPathStroker stroker;
                stroker.setWidth(6);
                outline(p, stroker.createStroke(path));
                break;
            }
            case TChartSeries::Kind::Bubble: {
                const QPointF c = map(x, point.value);
                const double r = std::abs(map(x, point.value + point.x1).y() - c.y());
                painter.setPen(Qt::black);
                painter.setBrush(color);
                painter.drawEllipse(c, r, r);
                circle(p, c, std::max(r, 3.0));
                break;
            }
            case TChartSeries::Kind::Shape: {
                if (p + 1 >= s.Count() || p % 2 != 0)
                    break;
                const TChartPoint& other = s.Points(p + 1);
                const QRectF shape = QRectF(map(x, point.value), map(PointX(other, p + 1), other.value)).normalized();
                painter.setPen(Qt::black);
                painter.setBrush(ColorToQColor(colors[i]));
                painter.drawRect(shape);
                box(p, shape);
                break;
            }
            default: circle(p, map(x, point.value), 5); break;
            }
        }
        painter.restore();
    }
    painter.end();
    if (!key.isEmpty()) {
        renderedKey_ = key;
        rendered_ = image;
    }
    return image;
}

int TCustomChart::Clicked(int seriesIndex, QPointF pos) const
{
    if (seriesIndex < 0 || size_t(seriesIndex) >= shapes_.size() || size_t(seriesIndex) >= series_.size()
        || shapeOwners_[size_t(seriesIndex)] != series_[size_t(seriesIndex)])
        return -1;
    const std::vector<TPointShape>& shapes = shapes_[size_t(seriesIndex)];
    // The last drawn lies on top.
    for (size_t p = shapes.size(); p-- > 0;)
        if (shapes[p].Contains(pos))
            return int(p);
    return -1;
}

} // namespace platform
