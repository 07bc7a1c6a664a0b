#include "zivurozuzidev/designer/page/work_space.h"

#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QPainter>
#include <QPaintEvent>
#include <QtMath>

namespace zivurozuzidev {

namespace {

constexpr platform::TColor kFrameColor = 0x808080;

} // namespace

TRMWorkSpace::TRMWorkSpace(TRMDesignerForm& designer, QWidget* parent) : QWidget(parent), designer_(designer)
{
    setObjectName(QStringLiteral("WorkSpace"));
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void TRMWorkSpace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FDisableDraw || designer_.Page == nullptr) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    if (backing_.size() != size())
        backing_ = QImage(size(), QImage::Format_RGB32);
    Draw(backing_);
    painter.drawImage(0, 0, backing_);
}

void TRMWorkSpace::Draw(QImage& image)
{
    TRMCustomPage* page = designer_.Page;
    designer_.Report()->SetDocMode(TRMDocMode::rmdmDesigning);
    image.fill(Qt::white);
    {
        platform::TCanvas canvas;
        canvas.SetImageDevice(&image);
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
        }
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)); view != nullptr && !view->IsSubObject())
                view->Draw(&canvas);
        canvas.ReleaseDevice();
    }
    DrawSelectionPoints(image);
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
