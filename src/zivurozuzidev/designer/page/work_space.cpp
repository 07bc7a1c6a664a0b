#include "zivurozuzidev/designer/page/work_space.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/engine/memo_paint_rows.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace zivurozuzidev {

namespace {

constexpr platform::TColor kFrameColor = 0x808080;
// The corner of an object's box its markers may cover.
constexpr int kMarkersWidth = 32;
constexpr int kMarkersHeight = 16;

} // namespace

void RMDrawObjectMarkers(platform::TCanvas& canvas, const TRMView& view)
{
    const bool script = view.HasEventHandlers();
    const auto* memo = dynamic_cast<const TRMCustomMemoView*>(&view);
    const bool highlight = memo != nullptr && memo->HasHighlight() && !memo->Highlight()->Condition().isEmpty();
    if (!script && !highlight)
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    const int left = view.spLeft_Designer();
    const int top = view.spTop_Designer();
    if (script)
        RMDrawScriptMark(painter, left + 1, top + 1);
    if (highlight)
        RMDrawHighlightMark(painter, left + 9, top + 1);
    painter.restore();
}

QRect RMOutsideBandsOutline(const TRMView& view, int factor)
{
    // A pixel apart from the box, so that a red fill or frame does not
    // swallow the outline; its right and bottom pixels included.
    return {RMDesignerPixels(view.nmLeft(), factor) - 2, RMDesignerPixels(view.nmTop(), factor) - 2,
            RMDesignerPixels(view.nmWidth(), factor) + 4, RMDesignerPixels(view.nmHeight(), factor) + 4};
}

std::vector<TRMView*> RMObjectsOutsideBands(const std::vector<TRMView*>& objects, std::optional<QRect> near)
{
    std::vector<const TRMCustomBandView*> bands;
    for (const TRMView* view : objects)
        if (auto* band = view->IsBand() ? dynamic_cast<const TRMCustomBandView*>(view) : nullptr;
            band != nullptr && RMBandTakesObjects(*band))
            bands.push_back(band);
    std::vector<TRMView*> outside;
    if (bands.empty())
        return outside;
    // Places first, types last: a paint asks for the few objects near its
    // area among thousands, most of them held by a band.
    const int factor = RMDesignerFactor();
    for (TRMView* view : objects) {
        if (view->IsBand() || view->IsSubObject() ||
            (near && !RMOutsideBandsOutline(*view, factor).intersects(*near)) ||
            std::any_of(bands.begin(), bands.end(),
                        [view](const TRMCustomBandView* band) { return RMBandHoldsObject(*band, *view); }) ||
            dynamic_cast<const TRMReportView*>(view) == nullptr)
            continue;
        // A fixed sub-report prints its page where it stands by design.
        if (auto* sub = dynamic_cast<const TRMSubReportView*>(view);
            sub == nullptr || sub->SubReportType() != TRMSubReportType::rmstFixed)
            outside.push_back(view);
    }
    return outside;
}

TRMWorkSpace::TRMWorkSpace(TRMDesignerForm& designer, QWidget* parent) : QWidget(parent), designer_(designer)
{
    setObjectName(QStringLiteral("WorkSpace"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    FFieldListBox = new QListWidget(this);
    FFieldListBox->setObjectName(QStringLiteral("FieldListBox"));
    FFieldListBox->hide();
    connect(FFieldListBox, &QListWidget::itemClicked, this, [this] { FieldChosen(); });
}

void TRMWorkSpace::SetPage()
{
    TRMCustomPage* page = designer_.Page;
    if (page == nullptr)
        return;
    const double z = designer_.Factor() / 100.0;
    const auto scaled = [z](int value) { return qRound(value * z); };
    if (auto* report = dynamic_cast<TRMReportPage*>(page)) {
        const int w = report->PrinterInfo.ScreenPageWidth;
        const int h = report->PrinterInfo.ScreenPageHeight * (designer_.FUnlimitedHeight ? 3 : 1);
        const int l = report->spMargin(pmLeft);
        const int t = report->spMargin(pmTop);
        const int r = report->spMargin(pmRight);
        const int b = report->spMargin(pmBottom);
        paper_ = QSize(scaled(w), scaled(h));
        setGeometry(scaled(l), scaled(t), scaled(w - l - r), scaled(h - t - b));
        // The bands take the places their pictures give them now, not at the
        // first paint, which may come after a save.
        for (TRMView* view : designer_.Objects())
            if (auto* band = view->IsBand() ? dynamic_cast<TRMCustomBandView*>(view) : nullptr)
                band->StretchAcrossPage();
    } else if (dynamic_cast<TRMDialogPage*>(page) != nullptr) {
        // The surface is the dialog form's client area.
        paper_ = parentWidget() != nullptr ? parentWidget()->size() : QSize();
        setGeometry(QRect(QPoint(0, 0), paper_));
        update();
        return;
    } else {
        const auto* data = dynamic_cast<TRMDataPage*>(page);
        const QSize size = data != nullptr ? QSize(data->Width, data->Height) : QSize(1000, 1000);
        paper_ = QSize(scaled(size.width()), scaled(size.height()));
        setGeometry(0, 0, paper_.width(), paper_.height());
    }
    if (parentWidget() != nullptr)
        parentWidget()->setFixedSize(paper_);
    update();
}

void TRMWorkSpace::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (FDisableDraw || designer_.Page == nullptr) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // Only the invalid area is drawn: in a scroll box that is the part of
    // the page in view, and objects elsewhere cost no pixels.
    const QRect area = event->rect() & rect();
    if (!feedbackOnly_ || backing_.size() != size() || !drawn_.contains(area)) {
        if (backing_.size() != size())
            backing_ = QImage(size(), QImage::Format_RGB32);
        Draw(backing_, area);
        drawn_ = area;
    }
    feedbackOnly_ = false;
    painter.drawImage(area.topLeft(), backing_, area);
    DrawFeedback(painter);
}

void TRMWorkSpace::UpdateFeedback()
{
    feedbackOnly_ = true;
    update();
}

void TRMWorkSpace::Draw(QImage& image, const QRect& area)
{
    TRMCustomPage* page = designer_.Page;
    designer_.Report()->SetDocMode(TRMDocMode::rmdmDesigning);
    DrawBackground(image, area);
    {
        platform::TCanvas canvas;
        canvas.SetImageDevice(&image);
        // Pixels outside the area are left as they were: the image is only
        // good within the area afterwards.
        const platform::TRect clip{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        canvas.SetClipRect(clip);
        if (auto* report = dynamic_cast<TRMReportPage*>(page)) {
            canvas.Pen()->SetWidth(1);
            canvas.Pen()->SetColor(kFrameColor);
            canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
            canvas.Rectangle({0, 0, width(), height()});
            const int columns = report->ColumnCount();
            if (columns >= 2) {
                const int gap = qRound(report->spMargin(pmColumnGap) * designer_.Factor() / 100.0);
                const int cw = (width() - (columns - 1) * gap) / columns;
                canvas.Pen()->SetStyle(platform::TPenStyle::psDot);
                for (int i = 0; i < columns; ++i) {
                    const int x = i * (cw + gap);
                    canvas.Rectangle({x, 0, x + cw + 1, height()});
                }
                canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
            }
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
            DrawBackPicture(canvas, *report);
        }
        // The designer's list of the page's views, in the page's order,
        // taken whole: a paint must not see it rebuilt under it.
        const std::vector<TRMView*> views = designer_.Objects();
        // A view may set its own size as it draws (a QR Code stays square):
        // the inspector then shows the selection again once the paint is over.
        bool selectionResized = false;
        for (TRMView* view : views) {
            if (view->IsSubObject())
                continue;
            // A band fills its whole box pixel by pixel, which on a long page
            // cost more than all its text objects: one that paints nothing
            // in the area is only kept to the page's width, as its paint
            // would. Its pixels lie within its extended region (title strip
            // and frame) and its markers at its top left corner.
            // Only bands carry the band mark, and only a plain memo has its
            // rows reckoned: the type checks cost less than the objects'
            // paint on a long page.
            if (auto* band = view->IsBand() ? dynamic_cast<TRMCustomBandView*>(view) : nullptr) {
                band->StretchAcrossPage();
                const QRect painted = band->GetClipRgn(TRMRgnType::rmrtExtended).boundingRect().united(
                    QRect(band->spLeft_Designer(), band->spTop_Designer(), kMarkersWidth, kMarkersHeight));
                if (!painted.intersects(area))
                    continue;
            }
            // Wrapping and measuring every text on a long page cost more
            // than all the pixels in view: a memo whose rows of paint, text
            // running out of its box included, and markers all miss the
            // area is left out.
            if (&view->ClassInfo() == &TRMMemoView::StaticClassInfo()) {
                auto* memo = static_cast<TRMMemoView*>(view);
                int top = 0;
                int bottom = 0;
                const int markers = view->spTop_Designer();
                if (RMMemoDesignerPaintRows(*memo, top, bottom) && (bottom < area.top() || top > area.bottom())
                    && (markers + kMarkersHeight <= area.top() || markers > area.bottom()))
                    continue;
            }
            // An object that clips itself leaves the canvas unclipped.
            canvas.SetClipRect(clip);
            const auto bounds = [view] {
                return std::array<qint32, 4>{view->nmLeft(), view->nmTop(), view->nmWidth(), view->nmHeight()};
            };
            const std::array<qint32, 4> before = bounds();
            view->Draw(&canvas);
            selectionResized = selectionResized || (view->Selected && bounds() != before);
            RMDrawObjectMarkers(canvas, *view);
        }
        canvas.ReleaseDevice();
        if (selectionResized)
            QTimer::singleShot(0, this, [this] { designer_.InspFill(); });
    }
    if (dynamic_cast<TRMReportPage*>(page) != nullptr) {
        // What no band holds is outlined, so that it is not taken for part
        // of the band it touches: it prints once, not with each record.
        QPainter painter(&image);
        painter.setClipRect(area);
        painter.setPen(QPen(QColor(0xFF, 0x00, 0x00), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        const int factor = RMDesignerFactor();
        for (const TRMView* view : RMObjectsOutsideBands(designer_.Objects(), area))
            painter.drawRect(RMOutsideBandsOutline(*view, factor).adjusted(0, 0, -1, -1));
    }
    if (FCurrentView != nullptr) {
        // The drop-down button of the field chooser.
        QPainter painter(&image);
        const QRect button(FCurrentView->spRight_Designer() - 16, FCurrentView->spTop_Designer() + 1, 15, 15);
        painter.fillRect(button, QColor(0xE0, 0xE0, 0xE0));
        painter.setPen(Qt::darkGray);
        painter.drawRect(button.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QPoint c = button.center();
        painter.drawPolygon(QPolygon({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 4, c.y() - 1), QPoint(c.x(), c.y() + 3)}));
    }
    DrawSelectionPoints(image);
}

void TRMWorkSpace::DrawBackPicture(platform::TCanvas& canvas, TRMReportPage& page)
{
    const platform::TGraphic* graphic = page.BackPicture().Graphic();
    if (graphic == nullptr || graphic->Empty())
        return;
    const double z = designer_.Factor() / 100.0;
    RMStretchDrawGraphic(canvas, {0, 0, qRound(page.bkPictureWidth * z), qRound(page.bkPictureHeight * z)}, *graphic,
                         false, false, false);
}

void TRMWorkSpace::DrawBackground(QImage& image, const QRect& area)
{
    TRMCustomPage* page = designer_.Page;
    auto* dialog = dynamic_cast<TRMDialogPage*>(page);
    QPainter painter(&image);
    painter.setClipRect(area);
    // A hidden grid leaves the page white whatever its colour; a data page
    // has no grid.
    if (!designer_.GridOptions.ShowGrid || page->IsDataPage()) {
        painter.fillRect(area, Qt::white);
        return;
    }
    painter.fillRect(area, platform::ColorToQColor(dialog != nullptr ? dialog->Color : designer_.FWorkSpaceColor));
    const TRMUnitType unit = designer_.Report()->UnitType();
    if (dialog != nullptr || unit == TRMUnitType::rmutScreenPixels) {
        // Dots at every grid step, none when a step is too small to tell
        // the dots from a grey surface.
        const TRMGridSteps grid = Grid();
        if (grid.X <= 2 || grid.Y <= 2)
            return;
        painter.setPen(Qt::gray);
        for (int ky = 0; qRound(ky * grid.Y) < image.height(); ++ky) {
            const int y = qRound(ky * grid.Y);
            if (y < area.top() || y > area.bottom())
                continue;
            for (int kx = 0; qRound(kx * grid.X) < image.width(); ++kx)
                if (const int x = qRound(kx * grid.X); x >= area.left() && x <= area.right())
                    painter.drawPoint(x, y);
        }
        return;
    }
    // Lines one centimetre (or one inch) of paper apart at the zoom.
    const TRMUnitType lineUnit = unit == TRMUnitType::rmutInches ? TRMUnitType::rmutInches : TRMUnitType::rmutCentimeters;
    const double step = RMConvertFromMMThousandths(RMConvertToMMThousandths(lineUnit, 1), TRMUnitType::rmutScreenPixels) *
                        designer_.Factor() / 100.0;
    if (!(step >= 1))
        return;
    painter.setPen(QColor(0xD3, 0xD3, 0xD3));
    const int extent = std::max(image.width(), image.height());
    for (int k = 0; qRound(k * step) < extent; ++k) {
        const int at = qRound(k * step);
        if (at >= area.left() && at <= area.right())
            painter.drawLine(at, 0, at, image.height() - 1);
        if (at >= area.top() && at <= area.bottom())
            painter.drawLine(0, at, image.width() - 1, at);
    }
}

void TRMWorkSpace::DrawSelectionPoints(QImage& image)
{
    // The points invert what lies under them, so they show on any colour.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const auto point = [&painter](int x, int y) { painter.drawRect(x - 2, y - 2, 5, 5); };
    const std::vector<TRMView*>& objects = designer_.Objects();
    int selected = 0;
    for (const TRMView* view : objects)
        selected += view->Selected ? 1 : 0;
    for (const TRMView* view : objects) {
        if (!view->Selected)
            continue;
        const int left = view->spLeft_Designer();
        const int top = view->spTop_Designer();
        const int w = std::max(view->spWidth_Designer(), 1);
        const int h = std::max(view->spHeight_Designer(), 1);
        point(left, top);
        point(left + w, top + h);
        if (view->Typ == 3)
            continue;
        point(left + w, top);
        point(left, top + h);
        if (selected == 1) {
            point(left + w / 2, top);
            point(left + w / 2, top + h);
            point(left, top + h / 2);
            point(left + w, top + h / 2);
        }
    }
}

} // namespace zivurozuzidev

namespace zivurozuzidev {

namespace {

bool IsBand(const TRMView& view)
{
    return dynamic_cast<const TRMCustomBandView*>(&view) != nullptr;
}

bool IsDiagonalLine(const TRMView& view)
{
    return view.Typ == 3 && view.spWidth_Designer() != 0 && view.spHeight_Designer() != 0;
}

// The side of the line through the view's top left with its slope on which
// the point lies.
bool SideOfLine(const TRMView& view, double x, double y)
{
    const double k = double(view.spHeight_Designer()) / view.spWidth_Designer();
    return (k * (x - view.spLeft_Designer()) - (y - view.spTop_Designer())) * std::cos(std::atan(k)) >= 0;
}

} // namespace

bool RMPointOnView(TRMView& view, int x, int y, int factor)
{
    // Far from its box the object's region cannot hold the point; most
    // objects of a page are answered without making their region, and most
    // of those by their left and right alone.
    constexpr int kSlack = 16;
    const int left = RMDesignerPixels(view.nmLeft(), factor);
    const int right = left + RMDesignerPixels(view.nmWidth(), factor);
    const int a = std::min(left, right), c = std::max(left, right);
    if (view.Typ != 3 && (x < a - kSlack || x > c + kSlack))
        return false;
    const int top = RMDesignerPixels(view.nmTop(), factor);
    const int bottom = top + RMDesignerPixels(view.nmHeight(), factor);
    const int b = std::min(top, bottom), d = std::max(top, bottom);
    if (IsDiagonalLine(view)) {
        if (x < a - 5 || x > c + 5 || y < b - 5 || y > d + 5)
            return false;
        const double k = double(view.spHeight_Designer()) / view.spWidth_Designer();
        return std::abs(k * (x - left) - (y - top)) * std::cos(std::atan(k)) < 5.0;
    }
    if (view.Typ == 3)
        return x >= a && x <= c && y >= b && y <= d;
    if (y < b - kSlack || y > d + kSlack)
        return false;
    return view.GetClipRgn(TRMRgnType::rmrtNormal).contains(QPoint(x, y));
}

std::vector<TRMView*> RMObjectsInsideBand(const std::vector<TRMView*>& objects, const TRMView& band)
{
    const int left = band.spLeft_Designer();
    const int top = band.spTop_Designer();
    const int right = band.spRight_Designer();
    const int bottom = band.spBottom_Designer();
    std::vector<TRMView*> inside;
    for (TRMView* view : objects)
        if (view != &band && !IsBand(*view) && view->spLeft_Designer() >= left && view->spRight_Designer() <= right &&
            view->spTop_Designer() >= top && view->spBottom_Designer() <= bottom)
            inside.push_back(view);
    return inside;
}

bool RMBandTouchesView(const TRMView& view, const QRect& band)
{
    const int left = view.spLeft_Designer();
    const int top = view.spTop_Designer();
    const int right = left + view.spWidth_Designer();
    const int bottom = top + view.spHeight_Designer();
    if (IsDiagonalLine(view)) {
        const bool first = SideOfLine(view, band.left(), band.top());
        if (SideOfLine(view, band.right(), band.top()) == first && SideOfLine(view, band.left(), band.bottom()) == first &&
            SideOfLine(view, band.right(), band.bottom()) == first)
            return false;
    }
    return std::min(left, right) <= band.right() && std::max(left, right) >= band.left() &&
           std::min(top, bottom) <= band.bottom() && std::max(top, bottom) >= band.top();
}

void TRMWorkSpace::UnSelectAll()
{
    designer_.UnSelectAll();
    designer_.SelNum = 0;
    designer_.FirstSelected = nullptr;
}

void TRMWorkSpace::SelectionChanged()
{
    if (designer_.PageEditor() != nullptr)
        designer_.PageEditor()->Editor_SelectionChanged(true);
    update();
}

void TRMWorkSpace::Hover(const QPoint& at)
{
    int number = 0;
    const std::vector<TRMView*>& objects = designer_.Objects();
    const TRMView* view = nullptr;
    if (designer_.SelNum == 1)
        for (auto it = objects.rbegin(); it != objects.rend() && view == nullptr; ++it)
            if ((*it)->Selected)
                view = *it;
    if (view != nullptr) {
        const int left = view->spLeft_Designer();
        const int top = view->spTop_Designer();
        const int w = view->spWidth_Designer();
        const int h = view->spHeight_Designer();
        const struct {
            int x, y, cursor;
        } handles[] = {
            {left, top, -8},          {left + w, top + h, -8},     {left + w, top, -6},
            {left, top + h, -6},      {left + w / 2, top, -7},     {left + w / 2, top + h, -7},
            {left, top + h / 2, -9},  {left + w, top + h / 2, -9},
        };
        for (const auto& handle : handles)
            if (at.x() >= handle.x - 2 && at.x() <= handle.x + 3 && at.y() >= handle.y - 2 && at.y() <= handle.y + 3) {
                number = handle.cursor;
                break;
            }
        if (view->Typ == 3) {
            if (IsDiagonalLine(*view))
                number = number == -8 ? 12 : number;
            else if (h == 0)
                number = number == -7 ? 0 : number == -8 ? -9 : number;
            else if (w == 0)
                number = number == -9 ? 0 : number == -8 ? -7 : number;
        }
    }
    SetCursorNumber(number);
}

void TRMWorkSpace::FindCurrentView(const QPoint& at)
{
    TRMReportView* previous = FCurrentView;
    FCurrentView = nullptr;
    FCurrentBand = nullptr;
    if (RMShowDropDownField() && dynamic_cast<TRMDialogPage*>(designer_.Page) == nullptr) {
        const std::vector<TRMView*>& objects = designer_.Objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            TRMView* view = *it;
            if (IsBand(*view) || !view->GetClipRgn(TRMRgnType::rmrtNormal).contains(at))
                continue;
            auto* printable = dynamic_cast<TRMReportView*>(view);
            auto* band = dynamic_cast<TRMBandMasterData*>(designer_.GetParentBand(view));
            if (printable != nullptr && printable->HasProperty(QStringLiteral("DataField")) && band != nullptr &&
                !band->DataSetName().isEmpty() && !band->IsVirtualDataSet()) {
                FCurrentView = printable;
                FCurrentBand = band;
            }
            break;
        }
    }
    if (FCurrentView != previous)
        update();
}

bool TRMWorkSpace::OnDropDownButton(const QPoint& at) const
{
    if (FCurrentView == nullptr)
        return false;
    const int right = FCurrentView->spRight_Designer();
    const int top = FCurrentView->spTop_Designer();
    return at.x() >= right - 16 && at.x() <= right && at.y() >= top && at.y() <= top + 16;
}

void TRMWorkSpace::OpenFieldChooser()
{
    platform::TStringList fields;
    designer_.Report()->Dictionary()->GetDataSetFields(FCurrentBand->DataSetName(), fields);
    FFieldListBox->clear();
    for (int i = 0; i < fields.Count(); ++i)
        FFieldListBox->addItem(fields.Strings(i));
    if (FCurrentView->Memo()->Count() > 0) {
        QString current;
        RMExtractFieldName(FCurrentView->Memo()->Strings(0), current);
        const QList<QListWidgetItem*> found = FFieldListBox->findItems(current, Qt::MatchExactly);
        if (!found.isEmpty())
            FFieldListBox->setCurrentItem(found.first());
    }
    int left = std::max(FCurrentView->spLeft_Designer(), 0);
    int top = FCurrentView->spTop_Designer() + 18;
    const int w = std::max(FCurrentView->spWidth_Designer(), 140);
    const int h = 200;
    if (top + h > height())
        top = height() - h;
    FFieldListBox->setGeometry(left, top, w, h);
    FFieldListBox->show();
    FFieldListBox->raise();
}

void TRMWorkSpace::FieldChosen()
{
    FFieldListBox->hide();
    QListWidgetItem* item = FFieldListBox->currentItem();
    if (item == nullptr || FCurrentView == nullptr || FCurrentBand == nullptr || FCurrentView->ModifyForbidden())
        return;
    const QString field = item->text();
    if (field.contains(u'"') || !RMFieldReferenceReadsBack(field)) {
        RMRefuseFieldReference(field);
        return;
    }
    designer_.BeforeChange();
    RMSetPublishedPropValue(FCurrentView, QStringLiteral("DataField"),
                            QStringLiteral("[%1.\"%2\"]").arg(FCurrentBand->DataSetName(), field));
    if (dynamic_cast<TRMCustomMemoView*>(FCurrentView) != nullptr)
        designer_.DBFieldOnly = true;
    designer_.AfterChange();
    update();
}

void TRMWorkSpace::SelectAll()
{
    const std::vector<TRMView*>& objects = designer_.Objects();
    const TRMView* band = nullptr;
    for (const TRMView* view : objects)
        if (view->Selected && IsBand(*view)) {
            band = view;
            break;
        }
    if (band != nullptr) {
        for (TRMView* view : objects)
            if (!IsBand(*view) && !view->Selected && view->spTop_Designer() >= band->spTop_Designer() &&
                view->spBottom_Designer() <= band->spBottom_Designer()) {
                view->Selected = true;
                ++designer_.SelNum;
            }
    } else {
        designer_.SelNum = 0;
        for (TRMView* view : objects) {
            view->Selected = true;
            ++designer_.SelNum;
        }
    }
    SelectionChanged();
}

} // namespace zivurozuzidev
