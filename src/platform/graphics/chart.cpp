#include "platform/graphics/chart.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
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

// Labels that a category axis accepts: it drops repeated ones.
QStringList UniqueLabels(const TChartSeries& series)
{
    QStringList labels;
    QSet<QString> taken;
    for (int i = 0; i < series.Count(); ++i) {
        QString label = series.Points(i).label;
        if (label.isEmpty())
            label = QString::number(i);
        while (taken.contains(label))
            label += QChar(0x200B);
        taken.insert(label);
        labels << label;
    }
    return labels;
}

QPainterPath CircleAround(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

} // namespace

QImage TCustomChart::Render(double width, double height, double scaleX, double scaleY)
{
    const int w = std::max(1, Nearest(width * scaleX));
    const int h = std::max(1, Nearest(height * scaleY));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shapes_.assign(series_.size(), {});
    shapeOwners_.assign(series_.begin(), series_.end());
    // Qt Charts draws through the widgets' graphics scene, which needs the
    // widgets application; a program without one gets a blank picture.
    if (width <= 0 || height <= 0 || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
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
    const TChartSeries* categories = nullptr;
    bool anyAxes = false;
    for (size_t i = 0; i < series_.size(); ++i) {
        const TChartSeries& s = *series_[i];
        colors[i] = s.SeriesColor() != clTeeColor ? s.SeriesColor() : ChartPaletteColor(i);
        if (!s.Active())
            continue;
        std::unique_ptr<QAbstractSeries> qs = s.CreateQtSeries(colors[i]);
        drawn[i] = qs.get();
        chart->addSeries(qs.release());
        const auto kind = s.SeriesKind();
        if (kind != TChartSeries::Kind::Pie)
            anyAxes = true;
        if (categories == nullptr && (kind == TChartSeries::Kind::Bar || kind == TChartSeries::Kind::HorizBar))
            categories = &s;
    }
    if (anyAxes) {
        chart->createDefaultAxes();
        if (categories != nullptr) {
            for (QAbstractAxis* axis : chart->axes()) {
                if (auto* cat = qobject_cast<QBarCategoryAxis*>(axis)) {
                    cat->clear();
                    cat->append(UniqueLabels(*categories));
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

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(0, 0, w, h), QRectF(0, 0, width, height), Qt::IgnoreAspectRatio);
    painter.scale(double(w) / width, double(h) / height);

    // The points' shapes, and the kinds Qt Charts has no series for.
    for (size_t i = 0; i < series_.size(); ++i) {
        QAbstractSeries* qs = drawn[i];
        if (qs == nullptr)
            continue;
        const TChartSeries& s = *series_[i];
        std::vector<QPainterPath>& shapes = shapes_[i];
        shapes.resize(size_t(s.Count()));
        const auto map = [&](double x, double y) { return chart->mapToPosition(QPointF(x, y), qs); };
        const auto kind = s.SeriesKind();
        for (int p = 0; p < s.Count(); ++p) {
            const TChartPoint& point = s.Points(p);
            if (point.isNull && kind != TChartSeries::Kind::Pie)
                continue;
            const double x = PointX(point, p);
            const QColor color = ColorOf(point, colors[i]);
            switch (kind) {
            case TChartSeries::Kind::Bar:
            case TChartSeries::Kind::HorizBar: {
                const double half = static_cast<QAbstractBarSeries*>(qs)->barWidth() / 2;
                const QPointF a = kind == TChartSeries::Kind::Bar ? map(p - half, 0) : map(0, p - half);
                const QPointF b = kind == TChartSeries::Kind::Bar ? map(p + half, point.value)
                                                                  : map(point.value, p + half);
                shapes[size_t(p)].addRect(QRectF(a, b).normalized());
                break;
            }
            case TChartSeries::Kind::Pie: {
                auto* pie = static_cast<QPieSeries*>(qs);
                if (p >= pie->count())
                    break;
                const QPieSlice* slice = pie->slices().at(p);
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
                shapes[size_t(p)] = path;
                break;
            }
            case TChartSeries::Kind::Gantt: {
                const QPointF a = map(x, point.value + 0.3);
                const QPointF b = map(point.x1, point.value - 0.3);
                const QRectF bar = QRectF(a, b).normalized();
                painter.fillRect(bar, color);
                painter.setPen(Qt::black);
                painter.drawRect(bar);
                shapes[size_t(p)].addRect(bar);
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
                shapes[size_t(p)] = stroker.createStroke(path);
                break;
            }
            case TChartSeries::Kind::Bubble: {
                const QPointF c = map(x, point.value);
                const double r = std::abs(map(x, point.value + point.x1).y() - c.y());
                painter.setPen(Qt::black);
                painter.setBrush(color);
                painter.drawEllipse(c, r, r);
                shapes[size_t(p)] = CircleAround(c, std::max(r, 3.0));
                break;
            }
            case TChartSeries::Kind::Shape: {
                if (p + 1 >= s.Count() || p % 2 != 0)
                    break;
                const TChartPoint& other = s.Points(p + 1);
                const QRectF box = QRectF(map(x, point.value), map(PointX(other, p + 1), other.value)).normalized();
                painter.setPen(Qt::black);
                painter.setBrush(ColorToQColor(colors[i]));
                painter.drawRect(box);
                shapes[size_t(p)].addRect(box);
                break;
            }
            default: shapes[size_t(p)] = CircleAround(map(x, point.value), 5); break;
            }
        }
    }
    painter.end();
    return image;
}

int TCustomChart::Clicked(int seriesIndex, QPointF pos) const
{
    if (seriesIndex < 0 || size_t(seriesIndex) >= shapes_.size() || size_t(seriesIndex) >= series_.size()
        || shapeOwners_[size_t(seriesIndex)] != series_[size_t(seriesIndex)])
        return -1;
    const std::vector<QPainterPath>& shapes = shapes_[size_t(seriesIndex)];
    // The last drawn lies on top.
    for (size_t p = shapes.size(); p-- > 0;)
        if (!shapes[p].isEmpty() && shapes[p].contains(pos))
            return int(p);
    return -1;
}

} // namespace platform
