/*
 * Shows a report's prepared pages in a scrolling, zoomable view and follows a build as it adds
 * pages. Layout gives the pages rectangles in content pixels at the current scale, ScrollHandler
 * turns bar positions into negative offsets, and the draw panel adds the two to paint what meets
 * the dirty region. Connect or BuildBegin attaches the report with a free notification, so that
 * its destruction clears the pointer. FCurPage counts from 1, while the page store is indexed from
 * 0. FPaintAllowed stands between layout and painting: while it is off the panel paints plain
 * grey.
 */
#include "zivurozuzidev/preview/virtual_preview.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/pen_brush.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace zivurozuzidev {

namespace {

// The status bar's page text and the gap around and between pages.
const QString PageText = QStringLiteral("页");
constexpr int PageGap = 10;
// The height of the top ruler strip and the width of the left one, and so the side of the corner
// where they meet.
constexpr int RulerPanelSize = 29;
// Also the least distance Layout tries to keep between a bar's position and the end of its range.
constexpr int LargeScrollStep = 300;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// mark over found text uses lround instead, which rounds halves away from zero.
int RoundPixels(double value)
{
    return int(std::nearbyint(value));
}

// The result is for scale 1; callers multiply by the scale first and round afterwards, so that the
// zoom does not magnify a rounding error.
double ScreenPixels(qint32 mmThousandths)
{
    return RMConvertFromMMThousandths(mmThousandths, TRMUnitType::rmutScreenPixels);
}

platform::TRect Offset(const platform::TRect& r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Right and Bottom lie just outside a TRect, but a QRect made from two points includes both.
// Without the -1 a rectangle from 10 to 110 would be 101 pixels wide instead of 100.
QRect ToQRect(const platform::TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// A wide pen's style as dashes: three widths of line and one of gap each,
// less the square caps every piece gets at both ends.
std::vector<int> GeometricDashes(platform::TPenStyle style, int width)
{
    // At width 3 a dash is 6 long, which the caps bring to 9, and a gap is 6, which they cut to 3.
    // A dot has no length of its own: its two caps make the 3 pixels seen.
    const int dash = 2 * width, dot = 0, gap = 2 * width;
    switch (style) {
    case platform::TPenStyle::psDash: return {dash, gap};
    case platform::TPenStyle::psDot: return {dot, gap};
    case platform::TPenStyle::psDashDot: return {dash, gap, dot, gap};
    case platform::TPenStyle::psDashDotDot: return {dash, gap, dot, gap, dot, gap};
    default: return {};
    }
}

// An outline line: caption, 0-based page, position and level, 0x01 apart.
struct TOutlineLine {
    QString caption;
    int page = 0;
    // In pixels at scale 1, measured from the top margin; GotoPosition scales it and adds the
    // margin.
    int position = 0;
    int level = 0;
};

// False for a line without four fields, a page outside the pages or a
// position or level that is no number.
bool ParseOutlineLine(const QString& line, int pageCount, TOutlineLine& parsed)
{
    // Empty parts are kept, so a line with an empty caption still has four fields. A caption that
    // holds the separator itself makes five, and the line is refused.
    const QStringList fields = line.split(QChar(0x01));
    if (fields.size() != 4)
        return false;
    bool pageOk = false, positionOk = false, levelOk = false;
    // The fields are filled before they are judged, so after a false result the contents of parsed
    // must not be used.
    parsed.caption = fields[0];
    parsed.page = fields[1].trimmed().toInt(&pageOk);
    parsed.position = fields[2].trimmed().toInt(&positionOk);
    parsed.level = fields[3].trimmed().toInt(&levelOk);
    // A negative level is refused because BuildOutline climbs the tree by the difference of
    // levels. A negative position passes.
    return pageOk && positionOk && levelOk && parsed.level >= 0 && parsed.page >= 0 && parsed.page < pageCount;
}

// Each outline item carries its target in column 0 under these two roles: BuildOutline writes them
// and the click handler reads them.
constexpr int OutlinePageRole = Qt::UserRole;
constexpr int OutlinePositionRole = Qt::UserRole + 1;

} // namespace

// --- the draw panel -----------------------------------------------------------------

TRMDrawPanel::TRMDrawPanel(TRMVirtualPreview& preview, QWidget* parent) : QWidget(parent), FPreview(preview)
{
    setObjectName(QStringLiteral("DrawPanel"));
    // Every pixel is painted here, from the backing image or as the plain
    // panel, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Links show in the status bar as the pointer passes over them.
    setMouseTracking(true);
}

// Paints the dirty region into the backing image first and copies it to the panel afterwards, so
// that half-drawn pages do not show.
void TRMDrawPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!FPreview.FPaintAllowed || FPreview.FReport == nullptr) {
        painter.fillRect(event->rect(), platform::ColorToQColor(platform::clGray));
        return;
    }
    // A paint that arrives while another is running leaves the backing image to the outer one.
    // ScrollHandler and Wheel test the same flag, so the offsets hold still in the middle of a
    // paint.
    if (FDrawing)
        return;
    FDrawing = true;
    // Cleared on every way out, an exception from the drawing included; a flag left on would stop
    // painting and scrolling for good.
    const platform::TScopeExit done([this] { FDrawing = false; });
    // The image is kept between paints and made anew only when the panel changes size. A new one
    // has undefined contents, but only the rectangles of the region just painted are copied from
    // it.
    if (backing_.size() != size())
        backing_ = QImage(size(), QImage::Format_RGB32);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&backing_);
    PaintPages(canvas, event->region());
    canvas.ReleaseDevice();
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), backing_, r);
    // The text the search found, inverted.
    TRMEndPages* pages = FPreview.EndPages();
    // LastFoundPage counts from 0 and FCurPage from 1, hence the -1. The mark shows only while the
    // page it was found on is the current one.
    if (FPreview.StrFound && pages != nullptr && FPreview.LastFoundPage == FPreview.FCurPage - 1) {
        if (const TRMEndPage* page = pages->Pages(FPreview.LastFoundPage)) {
            const double scale = FPreview.FScale;
            // The bounds are relative to the page at scale 1. At scale 1.5 a left edge of 100 on a
            // page at 10, with no scrolling, lands at 10 + 0 + 150 = 160.
            const QRect& found = FPreview.StrBounds;
            const QRect marked(QPoint(page->PageRect.Left + FPreview.FOffsetLeft + int(std::lround(found.left() * scale)),
                                      page->PageRect.Top + FPreview.FOffsetTop + int(std::lround(found.top() * scale))),
                               QPoint(page->PageRect.Left + FPreview.FOffsetLeft + int(std::lround(found.right() * scale)),
                                      page->PageRect.Top + FPreview.FOffsetTop + int(std::lround(found.bottom() * scale))));
            // Exclusive-or with white flips each colour, so black on white turns white on black.
            // It is done on the panel and not in the backing image, which therefore stays
            // unmarked; every paint copies the plain pixels first, so the mark cannot cancel
            // itself.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(marked, Qt::white);
        }
    }
}

// Works in two passes: the first decides which pages meet the region and fills the grey around
// them, the second draws those pages and drops the cached form of the others.
void TRMDrawPanel::PaintPages(platform::TCanvas& canvas, const QRegion& region)
{
    TRMVirtualPreview& preview = FPreview;
    TRMReport* report = preview.FReport;
    FVisiblePages.clear();
    TRMEndPages* pages = preview.EndPages();
    if (pages == nullptr) {
        canvas.Brush()->SetColor(platform::clBtnFace);
        canvas.FillRect({0, 0, width(), height()});
        return;
    }
    const int panelHeight = height();
    // What is left of the region once the visible pages are cut out. Each page is cut one pixel
    // smaller than its rectangle, so its frame lies on grey already painted, and its inside is not
    // filled twice.
    QRegion grey = region;
    for (int i = 0; i < pages->Count(); ++i) {
        TRMEndPage* page = pages->Pages(i);
        const platform::TRect r = Offset(page->PageRect, preview.FOffsetLeft, preview.FOffsetTop);
        // A page below the panel's foot is out of sight however tall the
        // panel is.
        if (r.Top > panelHeight || r.Bottom < 0)
            page->Visible = false;
        else
            page->Visible = region.intersects(ToQRect(r));
        if (page->Visible)
            grey -= ToQRect(r).adjusted(1, 1, -1, -1);
        // Lists the pages with their top or bottom edge within the panel's height, whatever part
        // of the panel is being painted.
        if ((r.Top >= 0 && r.Top <= panelHeight) || (r.Bottom >= 0 && r.Bottom <= panelHeight))
            FVisiblePages.push_back(i);
    }
    // A page taller than the panel can have both edges out of sight, say from -200 to 900 in a
    // panel 600 high. The current page then stands in, so the list is not empty.
    if (FVisiblePages.empty() && preview.FCurPage >= 1 && preview.FCurPage <= pages->Count())
        FVisiblePages.push_back(preview.FCurPage - 1);

    canvas.SetClipRegion(grey);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(platform::clGray);
    canvas.FillRect({0, 0, width(), height()});
    // Back to the whole region: the clip left over from the grey would cut the pages away.
    canvas.SetClipRegion(region);

    // The pictures of the pages one paint reads and draws share one budget.
    const platform::TJpegDecodeBudget pictures;
    for (int i = 0; i < pages->Count(); ++i) {
        TRMEndPage* page = pages->Pages(i);
        // Visible means that the page meets the region of this paint. A page on screen but outside
        // the dirty strip therefore gives up its cached form too.
        if (!page->Visible) {
            page->RemoveCachePage();
            continue;
        }
        // BuildEnd names a page here, counted from 0, whose cached form may be out of date.
        // Dropping it just before drawing makes Draw work from the current page.
        if (i == FRepaintPageNo)
            page->RemoveCachePage();
        const platform::TRect r = Offset(page->PageRect, preview.FOffsetLeft, preview.FOffsetTop);
        // Set anew for each page, because DrawMarginMarks leaves the pen grey and may leave the
        // brush clear.
        canvas.Pen()->SetCosmetic();
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
        canvas.Pen()->SetColor(platform::clBlack);
        canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.Rectangle(r);
        // These two lines run one pixel outside the frame, along the bottom and the right, and
        // start one pixel in, which gives the page a thin shadow.
        canvas.MoveTo(r.Left + 1, r.Bottom);
        canvas.LineTo(r.Right, r.Bottom);
        canvas.LineTo(r.Right, r.Top + 1);
        // The order is the stacking: marks lowest, then the background picture, then the page's
        // own objects over both.
        DrawMarginMarks(canvas, *page, r);
        DrawBackground(canvas, *page, r);
        page->Draw(report, &canvas, r);
        // DrawBackground narrows the clip to the inside of this page and leaves it so for Draw.
        // Without this line the next page would be clipped to the one before.
        canvas.SetClipRegion(region);
    }
    PlaceRulers();
    // The request holds for one paint; -1 matches no page.
    FRepaintPageNo = -1;
}

// Draws two short grey lines outwards from each corner of the print area and then, if the options
// ask for it, a border around that area.
void TRMDrawPanel::DrawMarginMarks(platform::TCanvas& canvas, const TRMEndPage& page, const platform::TRect& r)
{
    const double scale = FPreview.FScale;
    const TRMPageInfo& info = page.PrinterInfo;
    const int left = r.Left + RoundPixels(ScreenPixels(page.mmMarginLeft) * scale);
    const int top = r.Top + RoundPixels(ScreenPixels(page.mmMarginTop) * scale);
    // Right and bottom are measured back from the paper size. A page 794 wide with a right margin
    // of 38 ends its print area, at scale 0.5, (794 - 38) * 0.5 = 378 pixels from its left edge.
    const int right = r.Left + RoundPixels((info.ScreenPageWidth - ScreenPixels(page.mmMarginRight)) * scale);
    const int bottom = r.Top + RoundPixels((info.ScreenPageHeight - ScreenPixels(page.mmMarginBottom)) * scale);
    const int mark = RoundPixels(scale * 20);
    canvas.Pen()->SetCosmetic();
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas.Pen()->SetColor(platform::clGray);
    const auto line = [&canvas](int x1, int y1, int x2, int y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    line(left, top, left, top - mark);
    line(left, top, left - mark, top);
    line(right, top, right, top - mark);
    line(right, top, right + mark, top);
    line(left, bottom, left, bottom + mark);
    line(left, bottom, left - mark, bottom);
    line(right, bottom, right, bottom + mark);
    line(right, bottom, right + mark, bottom);

    const TRMPreviewOptions& options = *FPreview.FOptions;
    if (!options.DrawBorder())
        return;
    const platform::TPen& border = *options.BorderPen();
    // With a clear brush the thin border's rectangle is an outline and does not fill the page.
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    // A border up to one pixel wide takes over the option's pen as it is. The +1 makes up for
    // Rectangle leaving out its right and bottom edges.
    if (border.Width() <= 1) {
        canvas.Pen()->Assign(&border);
        canvas.Rectangle(left, top, right + 1, bottom + 1);
        return;
    }
    const int width = border.Width();
    // The sides of a wide border are moved out by half its width, so that it grows away from the
    // print area. At width 4 each side is centred 2 pixels outside and covers the 4 pixels next to
    // the margin.
    const int half = width / 2;
    canvas.Pen()->SetColor(border.Color());
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas.Pen()->SetWidth(width);
    canvas.Pen()->SetGeometric(platform::TPenEndCap::pecSquare, platform::TPenJoin::pjMiter,
                               GeometricDashes(border.Style(), width));
    const int x1 = left - half, y1 = top - half, x2 = right + half, y2 = bottom + half;
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
    // Undoes the geometric caps and dashes, which would otherwise carry over into whatever is
    // drawn next with this pen.
    canvas.Pen()->SetCosmetic();
}

// Draws the page's background picture, if it has one with a graphic, scaled and placed relative to
// the top left corner of the print area.
void TRMDrawPanel::DrawBackground(platform::TCanvas& canvas, const TRMEndPage& page, const platform::TRect& r)
{
    const TRMEndPages* pages = FPreview.EndPages();
    const TRMBkPicture* picture = pages != nullptr ? pages->bkPicture(page.bkPictureIndex) : nullptr;
    if (picture == nullptr || picture->Picture().Graphic() == nullptr)
        return;
    const double scale = FPreview.FScale;
    // Offset and margin are rounded apart, so the picture keeps its distance to the margin marks,
    // which round the margin the same way. An offset of 5 and a margin of 37 at scale 0.5 give 2 +
    // 18 = 20, where rounding the sum would give 21.
    const int dx = r.Left + RoundPixels(picture->Left * scale) + RoundPixels(ScreenPixels(page.mmMarginLeft) * scale);
    const int dy = r.Top + RoundPixels(picture->Top * scale) + RoundPixels(ScreenPixels(page.mmMarginTop) * scale);
    const platform::TRect target{dx, dy, dx + RoundPixels(picture->Width * scale),
                                 dy + RoundPixels(picture->Height * scale)};
    // Keeps a picture larger than the page inside the frame. The clip stays in force after the
    // return, and PaintPages resets it once the page is drawn.
    canvas.IntersectClipRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
    RMStretchDrawGraphic(canvas, target, *picture->Picture().Graphic(), false, false, false);
}

// Lays the rulers along the edges of the current page after each paint. With the rulers off or no
// current page they stay where they were.
void TRMDrawPanel::PlaceRulers()
{
    TRMVirtualPreview& preview = FPreview;
    TRMEndPages* pages = preview.EndPages();
    TRMEndPage* page = pages != nullptr ? pages->Pages(preview.FCurPage - 1) : nullptr;
    if (!preview.FOptions->RulerVisible() || page == nullptr)
        return;
    const platform::TRect r = Offset(page->PageRect, preview.FOffsetLeft, preview.FOffsetTop);
    preview.FHRuler->SetScale(preview.FScale);
    preview.FVRuler->SetScale(preview.FScale);
    // The horizontal ruler's parent starts right of the corner square, just where the draw panel
    // starts right of the left strip, so the panel's x coordinates hold for it unchanged. The same
    // goes for y on the vertical ruler.
    preview.FHRuler->setGeometry(r.Left, 0, r.Right - r.Left, RulerPanelSize);
    preview.FVRuler->setGeometry(0, r.Top, RulerPanelSize, r.Bottom - r.Top);
    preview.FHRuler->SetScrollOffset(0);
    preview.FVRuler->SetScrollOffset(0);
    // How far the page's edge lies before its place in an unscrolled first row: 0 for a page at
    // 10, and 50 for one scrolled to -40.
    FHRulerOffset = PageGap - r.Left;
    FVRulerOffset = PageGap - r.Top;
}

// --- the page view ------------------------------------------------------------------

const platform::TClassInfo& TRMVirtualPreview::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMVirtualPreview"), TRMCustomPreview::StaticClassInfo(), {});
    return info;
}

// Builds the widgets from the outside in: a splitter with the outline on the left and the scroll
// box on the right, the rulers and the draw panel inside the scroll box, and the status bar below.
// Qt's parent links own them all, which is why the members are plain pointers.
TRMVirtualPreview::TRMVirtualPreview(QWidget* parent)
    : QFrame(parent), FOptions(std::make_unique<TRMPreviewOptions>())
{
    setObjectName(QStringLiteral("VirtualPreview"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(false);
    FOutlineTreeView = new QTreeWidget(FSplitter);
    FOutlineTreeView->setObjectName(QStringLiteral("OutlineTreeView"));
    FOutlineTreeView->setHeaderHidden(true);
    FOutlineTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FOutlineTreeView->resize(180, FOutlineTreeView->height());
    FOutlineTreeView->hide();
    // The item carries the page and position that BuildOutline stored in it, so a click needs no
    // look back at the report.
    QObject::connect(FOutlineTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        GotoPosition(item->data(0, OutlinePageRole).toInt(), item->data(0, OutlinePositionRole).toInt());
    });
    FScrollBox = new TRMScrollBox(FSplitter);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // Extra width goes to the page side; the outline keeps the width the user gave it.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({180, 1000});
    // Dragging the splitter changes the panel's width without resizing this frame, so resizeEvent
    // does not come and the pages must be laid out from here.
    QObject::connect(FSplitter, &QSplitter::splitterMoved, this, [this] { ResizeHandler(); });
    outer->addWidget(FSplitter, 1);

    for (TRMScrollBar* bar : {FScrollBox->HorzScrollBar(), FScrollBox->VertScrollBar()}) {
        bar->SetSmallChange(FKWheel);
        bar->SetLargeChange(LargeScrollStep);
    }
    FScrollBox->OnChange = [this](TRMScrollBar* sender, TRMScrollBarKind kind) { ScrollHandler(sender, kind); };

    QWidget* client = FScrollBox->Client();
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTopPanel = new QWidget(client);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    FTopPanel->setFixedHeight(RulerPanelSize);
    auto* top = new QHBoxLayout(FTopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // An empty corner as wide as the left ruler strip, without which the horizontal ruler would
    // start too far left.
    FLeftTopPanel = new QWidget(FTopPanel);
    FLeftTopPanel->setFixedWidth(RulerPanelSize);
    FTopPanel1 = new QWidget(FTopPanel);
    top->addWidget(FLeftTopPanel);
    top->addWidget(FTopPanel1, 1);
    // In no layout: PlaceRulers sets its geometry by hand to follow the page.
    FHRuler = new TRMDesignerRuler(FTopPanel1);
    FHRuler->setObjectName(QStringLiteral("HRuler"));
    FHRuler->SetUnits(RMRulerUnit());
    FTopPanel->hide();
    column->addWidget(FTopPanel);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FLeftPanel = new QWidget(client);
    FLeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    FLeftPanel->setFixedWidth(RulerPanelSize);
    FVRuler = new TRMDesignerRuler(FLeftPanel);
    FVRuler->setObjectName(QStringLiteral("VRuler"));
    FVRuler->SetOrientation(roVertical);
    FVRuler->SetUnits(RMRulerUnit());
    FLeftPanel->hide();
    FDrawPanel = new TRMDrawPanel(*this, client);
    row->addWidget(FLeftPanel);
    row->addWidget(FDrawPanel, 1);
    column->addLayout(row, 1);

    FStatusBar = new QWidget(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* status = new QHBoxLayout(FStatusBar);
    status->setContentsMargins(2, 1, 2, 1);
    status->setSpacing(2);
    for (const int panelWidth : {140, 260, 100}) {
        auto* panel = new QLabel(FStatusBar);
        // Numbered from 0, as the panel is added to the list only afterwards; StatusText and
        // SetStatusText use the same numbers.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(statusPanels_.size()));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(panelWidth);
        status->addWidget(panel);
        statusPanels_.push_back(panel);
    }
    status->addStretch(1);
    outer->addWidget(FStatusBar);
}

// Cuts every link from outside first, so that nothing calls into a half-destroyed view. A report
// still attached gets its saved title and other texts back; one that was freed earlier has already
// cleared FReport through Notification.
TRMVirtualPreview::~TRMVirtualPreview()
{
    FScrollBox->OnChange = nullptr;
    RouteWheel(nullptr);
    if (FReport != nullptr) {
        RestoreReportInfo();
        FReport->RemoveFreeNotification(this);
        FReport = nullptr;
    }
    ClearOutline();
}

TRMScrollBar* TRMVirtualPreview::HScrollBar() const
{
    return FScrollBox->HorzScrollBar();
}

TRMScrollBar* TRMVirtualPreview::VScrollBar() const
{
    return FScrollBox->VertScrollBar();
}

// Null without a report, which callers must test for before they touch a page.
TRMEndPages* TRMVirtualPreview::EndPages() const
{
    return FReport != nullptr ? FReport->EndPages() : nullptr;
}

QString TRMVirtualPreview::StatusText(int panel) const
{
    // Throws std::out_of_range for a panel that does not exist; a negative number becomes a huge
    // index and throws as well.
    return statusPanels_.at(size_t(panel))->text();
}

void TRMVirtualPreview::SetStatusText(int panel, const QString& text)
{
    statusPanels_.at(size_t(panel))->setText(text);
}

bool TRMVirtualPreview::CanModify() const
{
    return RMDesignerClass() && FReport != nullptr && FReport->ModifyPrepared();
}

// Does nothing at this level. It is called when a report is connected and at both ends of a build;
// the report can be null when it comes from Connect.
void TRMVirtualPreview::UpdateControls(TRMReport* report)
{
    (void)report;
}

// --- the report ---------------------------------------------------------------------

void TRMVirtualPreview::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TRMCustomPreview::Notification(component, operation);
    // The report is on its way out: nothing of it may be touched again.
    if (operation == platform::TOperation::opRemove && component == FReport) {
        FReport = nullptr;
        FPaintAllowed = false;
        FDrawPanel->update();
    }
}

// Attaches the report, notes whether any of its group headers drills down, and takes the page
// count. Called again with the same report it only refreshes these two and does not register a
// second notification.
void TRMVirtualPreview::AssignReport(TRMReport* report)
{
    FHaveDrillDown = false;
    if (report != nullptr)
        for (int p = 0; p < report->Pages().Count() && !FHaveDrillDown; ++p) {
            const TRMCustomPage* page = report->Pages().Pages(p);
            for (int i = 0; i < page->Count(); ++i)
                if (const auto* header = dynamic_cast<const TRMBandGroupHeader*>(page->Objects(i));
                    header != nullptr && header->DrillDown()) {
                    // The break ends the search of this page; the outer loop's condition then ends
                    // the search of the report.
                    FHaveDrillDown = true;
                    break;
                }
        }
    if (report != FReport) {
        if (FReport != nullptr)
            FReport->RemoveFreeNotification(this);
        FReport = report;
        if (FReport != nullptr)
            FReport->FreeNotification(this);
    }
    if (report != nullptr)
        FTotalPages = report->EndPages()->Count();
}

// Needs an attached report. The values are matched to the fields by position, so their order must
// follow the order of the structure.
void TRMVirtualPreview::SaveReportInfo()
{
    FSaveReportInfo = {FReport->Title, FReport->Author, FReport->Company, FReport->Copyright, FReport->Comment};
}

// Needs an attached report, and overwrites what was set in these five texts since SaveReportInfo.
void TRMVirtualPreview::RestoreReportInfo()
{
    FReport->Title = FSaveReportInfo.Title;
    FReport->Author = FSaveReportInfo.Author;
    FReport->Company = FSaveReportInfo.Company;
    FReport->Copyright = FSaveReportInfo.CopyRight;
    FReport->Comment = FSaveReportInfo.Comment;
}

// Detaches a report that lives on and gives it its texts back first; ForgetReport alone leaves
// them as they are.
void TRMVirtualPreview::DisconnectReport()
{
    if (FReport != nullptr)
        RestoreReportInfo();
    ForgetReport();
}

// Detaches without writing to the report, and with no report attached it still stops the wheel
// routing and the painting. Connect uses it for a null report.
void TRMVirtualPreview::ForgetReport()
{
    RouteWheel(nullptr);
    if (FReport != nullptr)
        FReport->RemoveFreeNotification(this);
    FReport = nullptr;
    FPaintAllowed = false;
    FDrawPanel->update();
}

// True from BuildBegin to BuildEnd, and also while the report calls itself busy outside that span.
bool TRMVirtualPreview::Building() const
{
    return FPrepareReportFlag || (FReport != nullptr && FReport->Busy());
}

void TRMVirtualPreview::ShowReport(TRMReport* report)
{
    FPrepareReportFlag = false;
    if (OnBeforeShowReport)
        OnBeforeShowReport(report);
    Connect(report);
}

// Shows a report from its first page, or empties the view when given null. The report must be
// assigned before its texts are saved, and the outline and page come before the redraw that lays
// everything out.
void TRMVirtualPreview::Connect(TRMReport* report)
{
    AssignReport(report);
    // Undoes the count AssignReport has just taken. UpdateControls below thus sees 0 pages, and
    // the null case leaves it at 0.
    FTotalPages = 0;
    if (report != nullptr) {
        // The view keeps its own copy of the options, so a later change to the report's does not
        // show until the next Connect.
        FOptions->Assign(report->PreviewOptions());
        FInitialDir = report->PreviewInitialDir();
    }
    FLeftPanel->setVisible(FOptions->RulerVisible());
    FTopPanel->setVisible(FOptions->RulerVisible());
    FHRuler->SetUnits(FOptions->RulerUnit());
    FVRuler->SetUnits(FOptions->RulerUnit());
    UpdateControls(report);
    if (report == nullptr) {
        ForgetReport();
        for (TRMScrollBar* bar : {HScrollBar(), VScrollBar()}) {
            // With no page to measure, the bars get a small fixed range; ResizeHandler sets the
            // same one for an empty store.
            bar->SetRange(2);
            bar->SetPageSize(1);
        }
        SetStatusText(0, QString());
        SetStatusText(1, QString());
        ShowOutline(false);
        ClearOutline();
        return;
    }
    FTotalPages = report->EndPages()->Count();
    SaveReportInfo();
    switch (report->InitialZoom()) {
    case TRMPreviewZoom::pzDefault:
        FScale = 1;
        FZoomMode = rmmdNone;
        break;
    // The fitting zooms only set the mode here; Layout works out the scale from the panel and the
    // page.
    case TRMPreviewZoom::pzPageWidth: FZoomMode = rmmdPageWidth; break;
    case TRMPreviewZoom::pzOnePage: FZoomMode = rmmdOnePage; break;
    case TRMPreviewZoom::pzTwoPages: FZoomMode = rmmdTwoPages; break;
    }
    BuildOutline();
    SetCurPage(1);
    RedrawAll(true);
    // The wheel is taken from the form set for this view, or else from the window around it. A
    // view that is itself the window routes nothing and gets its wheel events directly.
    QWidget* form = FParentForm;
    if (form == nullptr && window() != this)
        form = window();
    RouteWheel(form);
}

// --- building -------------------------------------------------------------------------

void TRMVirtualPreview::BuildBegin(TRMReport* report, bool threadPrepare)
{
    (void)threadPrepare;
    AssignReport(report);
    // The text found last lies on pages this build replaces.
    StrFound = false;
    NeedRepaint = false;
    // Makes Building true until BuildEnd or ShowReport clears it.
    FPrepareReportFlag = true;
    UpdateControls(report);
    // A refresh rebuilds the report already on show and keeps its drill-down list; any other build
    // starts with an empty one.
    if (!FRefreshing)
        report->DrillDownList.clear();
}

void TRMVirtualPreview::BuildProgress(TRMReport* report, int pageNo, bool threadPrepare)
{
    const bool firstPass = report->DoublePass() && !report->FinalPass();
    // The first of two passes counts as 0 pages. Layout returns at once on that, so nothing is
    // laid out from pages the final pass will replace.
    FTotalPages = firstPass ? 0 : report->EndPages()->Count();
    if (firstPass)
        SetStatusText(0, QStringLiteral("%1 %2").arg(RMLoadStr(47204)).arg(pageNo));
    else if (report->DoublePass())
        SetStatusText(0, QStringLiteral("%1 %2/%3/%4")
                             .arg(PageText)
                             .arg(FCurPage)
                             .arg(FTotalPages)
                             .arg(report->MasterReport()->TotalPages));
    else
        SetStatusText(0, QStringLiteral("%1 %2/%3").arg(PageText).arg(FCurPage).arg(FTotalPages));
    // During a refresh RefreshReport lays out once at the end, and without threadPrepare the pages
    // are not shown as they come. Only the status text is set in these two cases.
    if (FRefreshing || !threadPrepare)
        return;
    Layout(true);
    PaintProgress(false);
    // The first page is painted at once, so that there is something to see while the rest is
    // built.
    if (FTotalPages == 1)
        FDrawPanel->repaint();
}

void TRMVirtualPreview::PaintProgress(bool ended)
{
    // The page count and the bars change at every page, and painting them
    // at every page (the build lets the window paint after each) cost more
    // than building the page: while the build runs they are painted at most
    // every tenth of a second, with what they hold then, and at its end.
    constexpr qint64 Interval = 100;
    // With calls at 0, 40, 90 and 120 ms, those at 0 and 120 paint and the two between switch
    // updates off. Switching a widget's updates on again makes Qt repaint it with its latest
    // contents.
    const bool paint = ended || !progressPainted_.isValid() || progressPainted_.elapsed() >= Interval;
    for (QWidget* widget : {FStatusBar, static_cast<QWidget*>(HScrollBar()->Bar()),
                            static_cast<QWidget*>(VScrollBar()->Bar())})
        if (widget->updatesEnabled() != paint)
            widget->setUpdatesEnabled(paint);
    // An invalid timer lets the first page of the next build paint without waiting for the
    // interval.
    if (ended)
        progressPainted_.invalidate();
    else if (paint)
        progressPainted_.start();
}

void TRMVirtualPreview::BuildEnd(TRMReport* report, bool threadPrepare)
{
    FPrepareReportFlag = false;
    // Must come before the returns below, or the status bar and scroll bars could be left with
    // their updates switched off.
    PaintProgress(true);
    // The report can have been detached while it was building; then only the controls are brought
    // up to date.
    if (FReport == nullptr) {
        UpdateControls(report);
        return;
    }
    FTotalPages = FReport->EndPages()->Count();
    UpdateControls(report);
    if (FRefreshing || !threadPrepare)
        return;
    BuildOutline();
    // A full layout, not a continued one, as earlier pages may have changed size since they were
    // placed.
    Layout();
    // A page shown while the report built may have changed since (a later
    // pass, an appended band, a centred page): it is loaded again.
    if (FColumns > 1 || report->AutoSetPageLength() || NeedRepaint) {
        FDrawPanel->FRepaintPageNo = FCurPage - 1;
        FDrawPanel->repaint();
    }
}

// Rebuilds the report in place and keeps the current page if it still exists. Does nothing for a
// report that cannot be rebuilt or while a search runs.
void TRMVirtualPreview::RefreshReport()
{
    if (FReport == nullptr || !FReport->CanRebuild || FSearching)
        return;
    // A copy, because FReport can turn null during the rebuild. Comparing the two afterwards tells
    // whether the report may still be touched.
    TRMReport* report = FReport;
    FPaintAllowed = false;
    const bool showProgress = report->ShowProgress();
    report->SetShowProgress(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::ProcessMessages();
    FRefreshing = true;
    // Cleared before the rebuild, which replaces the pages these views belong to.
    FDrawPanel->FSaveFoundView = nullptr;
    FDrawPanel->FDrillDownView = nullptr;
    // Runs on every way out, also when the build throws, so that the cursor, the progress setting
    // and the refresh flag come back.
    const platform::TScopeExit restore([this, report, showProgress] {
        FRefreshing = false;
        if (FReport == report)
            report->SetShowProgress(showProgress);
        // With page 8 on show and only 5 pages after the rebuild, the view starts again at page 1.
        // Otherwise it stays on its page and is laid out and painted anew.
        if (FTotalPages < FCurPage) {
            RedrawAll(true);
        } else {
            ShowPageStatus();
            Layout();
            FDrawPanel->repaint();
        }
        QApplication::restoreOverrideCursor();
    });
    report->PrepareReport();
    // Comes before the guard runs, which needs the new page count for its comparison.
    if (FReport == report)
        AssignReport(report);
}

// --- layout ---------------------------------------------------------------------------

void TRMVirtualPreview::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ResizeHandler();
}

// Lays the pages out for the new size or zoom and scrolls the current page back to the top, so a
// place further down that page is lost.
void TRMVirtualPreview::ResizeHandler()
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr)
        return;
    if (pages->Count() == 0) {
        for (TRMScrollBar* bar : {HScrollBar(), VScrollBar()}) {
            bar->SetRange(2);
            bar->SetPageSize(1);
        }
        return;
    }
    if (FCurPage < 1)
        return;
    Layout();
    // Subtracting the gap leaves the strip of grey above the page in view.
    if (const TRMEndPage* page = pages->Pages(FCurPage - 1))
        VScrollBar()->SetPosition(page->PageRect.Top - PageGap);
    if (OnStatusChange)
        OnStatusChange();
}

// Works out the scale, the number of columns and every page's rectangle, then fits the scroll bars
// to the result. With pagesAppended it goes on from the state of the last call, so that a long
// build does not place all its pages again for each new one.
void TRMVirtualPreview::Layout(bool pagesAppended)
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || FTotalPages < 1 || FCurPage < 1 || pages->Count() == 0)
        return;
    // Off until rectangles and bars agree; a paint in between would mix old and new places.
    FPaintAllowed = false;
    // The scale follows the size of the current page alone. FCurPage may lie past the end of a
    // store that has shrunk, hence the min.
    const TRMEndPage* current = pages->Pages(std::min(FCurPage, pages->Count()) - 1);
    const int w = current->PrinterInfo.ScreenPageWidth;
    const int h = current->PrinterInfo.ScreenPageHeight;
    const int panelWidth = FDrawPanel->width();
    const int panelHeight = FDrawPanel->height();
    switch (FZoomMode) {
    // Leaves a gap of 10 on both sides: a panel 820 wide and a page 400 wide give (820 - 20) / 400
    // = 2.
    case rmmdPageWidth:
        if (w > 0)
            FScale = double(panelWidth - 20) / w;
        break;
    case rmmdOnePage:
        if (h > 0)
            FScale = double(panelHeight - 20) / h;
        break;
    // Three gaps, left, middle and right, make 30: a panel 830 wide and pages 400 wide give 800 /
    // 800 = 1.
    case rmmdTwoPages:
        if (w > 0)
            FScale = double(panelWidth - 30) / (2.0 * w);
        break;
    case rmmdPrinterZoom: FScale = RMPrinter().FactorY(); break;
    case rmmdNone: break;
    }

    const int count = pages->Count();
    TLayoutRun& run = layoutRun_;
    // Only pages added at the end leave the earlier ones where they were;
    // a store rebuilt since (a second pass) shows in its last page.
    const bool continued = pagesAppended && run.store == pages && run.pages > 0 && run.pages <= count &&
                           run.scale == FScale && run.panelWidth == panelWidth &&
                           pages->Pages(run.pages - 1) == run.last &&
                           run.last->PrinterInfo.ScreenPageWidth == run.lastWidth &&
                           run.last->PrinterInfo.ScreenPageHeight == run.lastHeight;
    if (!continued) {
        // Any mismatch starts the count from the first page, with the width beginning at the left
        // gap.
        run = TLayoutRun{};
        run.store = pages;
        run.scale = FScale;
        run.panelWidth = panelWidth;
        run.width = PageGap;
    }

    // Counts how many pages fit side by side. In a panel 1000 wide, pages 300 wide bring the width
    // from 10 to 320, 630 and 940; the fourth would make 1250, so the run closes with 3.
    for (int i = run.pages; i < count; ++i) {
        run.width += RoundPixels(pages->Pages(i)->PrinterInfo.ScreenPageWidth * FScale) + PageGap;
        if (run.width > panelWidth) {
            run.fullest = std::max(run.fullest, run.counted);
            run.width = PageGap;
            run.counted = 0;
        } else {
            ++run.counted;
        }
    }
    // The last run was not closed by an overflow and may be the longest. A page wider than the
    // panel still gets a column.
    FColumns = std::max({run.fullest, run.counted, 1});
    // These two modes fix the columns, whatever the count above found.
    if (FZoomMode == rmmdOnePage)
        FColumns = 1;
    else if (FZoomMode == rmmdTwoPages)
        FColumns = 2;

    TRMScrollBar* vertical = VScrollBar();
    TRMScrollBar* horizontal = HScrollBar();
    // As the page view always did: the bar's width comes off only while
    // the vertical bar has nothing to scroll.
    const int available = panelWidth - (vertical->Range() < vertical->PageSize() ? vertical->Width() : 0);
    int placed = run.pages;
    // A new column count or width moves pages already placed, so placing starts over; otherwise
    // only the new pages are placed.
    if (!continued || FColumns != run.columns || available != run.available) {
        placed = 0;
        run.columns = FColumns;
        run.available = available;
        run.rowTop = run.rowLeft = PageGap;
        run.rowHeight = run.rowPages = run.maxRight = run.maxBottom = 0;
    }
    for (int i = placed; i < count; ++i) {
        // The next row starts below the tallest page of the full one, so pages of different
        // heights do not overlap.
        if (run.rowPages == FColumns) {
            run.rowTop += run.rowHeight + PageGap;
            run.rowLeft = PageGap;
            run.rowHeight = run.rowPages = 0;
        }
        TRMEndPage* page = pages->Pages(i);
        const int pw = RoundPixels(page->PrinterInfo.ScreenPageWidth * FScale);
        const int ph = RoundPixels(page->PrinterInfo.ScreenPageHeight * FScale);
        // A single column is centred: a page 800 wide in 1000 starts at 100. In several columns,
        // or when the page is too wide, it starts where the row has got to.
        const int left = FColumns == 1 && pw < available ? (available - pw) / 2 : run.rowLeft;
        page->PageRect = {left, run.rowTop, left + pw, run.rowTop + ph};
        run.rowLeft += pw + PageGap;
        run.rowHeight = std::max(run.rowHeight, ph);
        ++run.rowPages;
        run.maxRight = std::max(run.maxRight, left + pw);
        run.maxBottom = std::max(run.maxBottom, run.rowTop + ph);
    }
    run.pages = count;
    // Kept for the next continued call, which trusts the earlier places only if this page is still
    // there with the same size.
    run.last = pages->Pages(count - 1);
    run.lastWidth = run.last->PrinterInfo.ScreenPageWidth;
    run.lastHeight = run.last->PrinterInfo.ScreenPageHeight;

    QWidget* client = FScrollBox->Client();
    horizontal->SetRange(run.maxRight + PageGap);
    horizontal->SetPageSize(client->width());
    // Pulls the position back when the contents have shrunk: with a range of 2000, a position of
    // 1900 becomes 1700.
    if (horizontal->Position() > horizontal->Range() - LargeScrollStep)
        horizontal->SetPosition(horizontal->Range() - LargeScrollStep);
    if (horizontal->Position() > 0 && horizontal->Range() < horizontal->PageSize())
        horizontal->SetPosition(0);
    vertical->SetRange(run.maxBottom + PageGap);
    vertical->SetPageSize(client->height());
    if (vertical->Position() > vertical->Range() - LargeScrollStep)
        vertical->SetPosition(vertical->Range() - LargeScrollStep);
    // Rectangles and bars agree again, so painting may go on.
    FPaintAllowed = true;
}

// --- zoom and pages -----------------------------------------------------------------

void TRMVirtualPreview::RedrawAll(bool resetPage)
{
    FPaintAllowed = true;
    // Goes back to the last scale kept in FLastScale; in the other zoom modes Layout then replaces
    // it with its own.
    FScale = FLastScale;
    if (resetPage) {
        FCurPage = 1;
        // Offsets and remembered positions are cleared together with the bars. An old position
        // left behind would make the next scroll move the picture by the wrong distance.
        FOffsetLeft = FOffsetTop = 0;
        FOldHPos = FOldVPos = 0;
        HScrollBar()->SetPosition(0);
        VScrollBar()->SetPosition(0);
    }
    if (TRMEndPages* pages = EndPages())
        for (int i = 0; i < pages->Count(); ++i)
            pages->Pages(i)->RemoveCachePage();
    ShowPageStatus();
    ResizeHandler();
    FDrawPanel->update();
}

// Takes a percentage, 150 for a scale of 1.5. The mode is set to none so that Layout leaves the
// scale alone, and FLastScale keeps it for RedrawAll.
void TRMVirtualPreview::SetZoom(double value)
{
    FScale = value / 100;
    FZoomMode = rmmdNone;
    FLastScale = FScale;
    ResizeHandler();
    FDrawPanel->update();
    if (OnStatusChange)
        OnStatusChange();
}

// Like the other fitting zooms it only sets the mode; Layout finds the scale, and finds it again
// at each resize. FLastScale is not touched.
void TRMVirtualPreview::PageWidth()
{
    FZoomMode = rmmdPageWidth;
    ResizeHandler();
    FDrawPanel->update();
    if (OnStatusChange)
        OnStatusChange();
}

void TRMVirtualPreview::OnePage()
{
    FZoomMode = rmmdOnePage;
    ResizeHandler();
    FDrawPanel->update();
    if (OnStatusChange)
        OnStatusChange();
}

void TRMVirtualPreview::TwoPages()
{
    FZoomMode = rmmdTwoPages;
    ResizeHandler();
    FDrawPanel->update();
    if (OnStatusChange)
        OnStatusChange();
}

void TRMVirtualPreview::PrinterZoom()
{
    // The virtual printer has no printer pixels: its factor would be 0.
    TRMPrinter& printer = RMPrinter();
    const TRMPrinterInfo* info = printer.PrinterInfo();
    const bool valid = info != nullptr && info->IsValid() && !printer.IsVirtual() && printer.FactorY() > 0;
    // Without a usable printer factor the view falls back to page width.
    FZoomMode = valid ? rmmdPrinterZoom : rmmdPageWidth;
    ResizeHandler();
    FDrawPanel->update();
    if (OnStatusChange)
        OnStatusChange();
}

// Makes a page current and scrolls it to the top, with its number held between 1 and the page
// count.
void TRMVirtualPreview::SetCurPage(int value)
{
    // Tested before the value is limited. Next on page 8 of 8 asks for 9, passes here, is cut to 8
    // and brings the top of page 8 back into view.
    if (value == FCurPage)
        return;
    // The upper limit is applied last, so with no pages the result is 0 and not 1.
    value = std::min(std::max(value, 1), FTotalPages);
    FCurPage = value;
    if (TRMEndPages* pages = EndPages()) {
        pages->CurPageNo = FCurPage;
        // -FOffsetTop is the scroll position, so the test skips a page that already stands one gap
        // below the top edge.
        if (const TRMEndPage* page = pages->Pages(FCurPage - 1); page != nullptr && page->PageRect.Top != -FOffsetTop + PageGap)
            VScrollBar()->SetPosition(page->PageRect.Top - PageGap);
    }
    if (OnPageChanged)
        OnPageChanged();
}

void TRMVirtualPreview::First()
{
    SetCurPage(1);
}

void TRMVirtualPreview::Next()
{
    SetCurPage(FCurPage + 1);
}

void TRMVirtualPreview::Prev()
{
    SetCurPage(FCurPage - 1);
}

void TRMVirtualPreview::Last()
{
    SetCurPage(FTotalPages);
}

void TRMVirtualPreview::SetKWheel(int value)
{
    // One step serves both the wheel and the bars, since Wheel moves by the bar's small change.
    FKWheel = value;
    HScrollBar()->SetSmallChange(value);
    VScrollBar()->SetSmallChange(value);
}

void TRMVirtualPreview::DisableUpdate()
{
    FPaintAllowed = false;
}

void TRMVirtualPreview::EnableUpdate()
{
    // Assigning the same report again refreshes its page count and drill-down flag, which may have
    // changed while updates were off.
    AssignReport(FReport);
    RedrawAll(false);
}

void TRMVirtualPreview::ShowPageStatus()
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr) {
        SetStatusText(0, QString());
        return;
    }
    if (OnPageChanged)
        OnPageChanged();
    SetStatusText(0, QStringLiteral("%1 %2/%3").arg(PageText).arg(FCurPage).arg(FTotalPages));
    pages->CurPageNo = FCurPage;
}

// --- scrolling ------------------------------------------------------------------------

void TRMVirtualPreview::ScrollHandler(TRMScrollBar* sender, int kind)
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || FDrawPanel->Drawing())
        return;
    const int position = sender->Position();
    if (kind == rmsbHorizontal) {
        FOffsetLeft = -position;
        // Moves the pixels already on the panel and leaves Qt to repaint only the strip that comes
        // into view. Going from 100 to 130 shifts them by -30, to the left.
        FDrawPanel->scroll(FOldHPos - position, 0);
        FOldHPos = position;
        return;
    }
    FOffsetTop = -position;
    FDrawPanel->scroll(0, FOldVPos - position);
    FOldVPos = position;
    // The current page is the one 11 pixels below the top edge lies on; in
    // the gap between two pages it stays what it was.
    const int probe = 11 - FOffsetTop;
    // The 11 is the gap plus one. With page 2 at 1000, SetCurPage scrolls to 990 and the probe
    // falls on 1001, just inside that page. With several columns the first page of the row is
    // taken.
    for (int i = 0; i < pages->Count(); ++i) {
        const platform::TRect& r = pages->Pages(i)->PageRect;
        if (r.Top < probe && probe < r.Bottom) {
            FCurPage = i + 1;
            break;
        }
    }
    ShowPageStatus();
}

// Moves by one small step whatever the size of delta; only its sign counts, and a positive one
// scrolls up.
void TRMVirtualPreview::Wheel(int delta)
{
    if (FDrawPanel->Drawing())
        return;
    TRMScrollBar* bar = VScrollBar();
    bar->SetPosition(bar->Position() + (delta > 0 ? -bar->SmallChange() : bar->SmallChange()));
}

void TRMVirtualPreview::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        // A purely horizontal turn is left for the parent widget.
        event->ignore();
        return;
    }
    Wheel(delta);
    event->accept();
}

// Takes the wheel events that arrive at the form itself, so that the pages scroll without the
// pointer being over them. Returning true keeps the form from handling the event as well.
bool TRMVirtualPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wheelForm_ && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            Wheel(delta);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Listens to one form at a time: the filter comes off the old form before it goes on the new one,
// and null just takes it off.
void TRMVirtualPreview::RouteWheel(QWidget* form)
{
    if (wheelForm_ == form)
        return;
    if (wheelForm_ != nullptr)
        wheelForm_->removeEventFilter(this);
    wheelForm_ = form;
    if (form != nullptr)
        form->installEventFilter(this);
}

// --- outline ----------------------------------------------------------------------------

void TRMVirtualPreview::ClearOutline()
{
    FOutlineTreeView->clear();
}

// Rebuilds the outline tree from the lines in the page store and hides it when no usable line is
// left. A skipped line does not change what the next one hangs under.
void TRMVirtualPreview::BuildOutline()
{
    ClearOutline();
    TRMEndPages* pages = EndPages();
    if (pages != nullptr) {
        const platform::TStringList& lines = pages->OutLines();
        QTreeWidgetItem* previous = nullptr;
        int previousLevel = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            TOutlineLine line;
            if (!ParseOutlineLine(lines.Strings(i), pages->Count(), line))
                continue;
            // A deeper line hangs under the line before it (however many
            // levels deeper); a shallower one under the ancestor as many
            // levels up, stopping at the top.
            QTreeWidgetItem* parent = previous;
            // After a line at level 2, one at level 1 climbs 2 - 1 + 1 = 2 steps, to the level 0
            // ancestor. A line at the same level climbs one step and becomes a sibling.
            if (line.level <= previousLevel)
                for (int up = previousLevel - line.level + 1; up > 0 && parent != nullptr; --up)
                    parent = parent->parent();
            auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FOutlineTreeView);
            item->setText(0, line.caption);
            item->setData(0, OutlinePageRole, line.page);
            item->setData(0, OutlinePositionRole, line.position);
            previous = item;
            previousLevel = line.level;
        }
    }
    FOutlineTreeView->expandAll();
    ShowOutline(FOutlineTreeView->topLevelItemCount() > 0);
}

void TRMVirtualPreview::ShowOutline(bool visible)
{
    FOutlineTreeView->setVisible(visible);
}

// Scrolls to a position given in pixels at scale 1 below the page's top margin. An index outside
// the store is ignored, as the outline may be older than the pages.
void TRMVirtualPreview::GotoPosition(int pageIndex, int position)
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || pageIndex < 0 || pageIndex >= pages->Count())
        return;
    const TRMEndPage* page = pages->Pages(pageIndex);
    const int m = RoundPixels(ScreenPixels(page->mmMarginTop) * FScale);
    const int c = RoundPixels(position * FScale);
    // In a single column, taking off the bottom of the page before leaves this page's height plus
    // one gap. The first page has that gap above it already.
    int b = page->PageRect.Bottom;
    if (pageIndex > 0)
        b -= pages->Pages(pageIndex - 1)->PageRect.Bottom;
    const int d = RoundPixels(page->PrinterInfo.ScreenPageHeight * FScale);
    // Matches no page, so SetCurPage does not return early and scrolls to the top of the page even
    // when it is the current one.
    FCurPage = -1;
    SetCurPage(pageIndex + 1);
    // Starts from the page top SetCurPage has just set. With a margin of 50, a position of 200 and
    // a page 1000 high, it adds 250 * (1010 - 10) / 1000 + 5 = 255, which leaves the target 5
    // pixels below the panel's top. A page of no height is skipped, as it would divide by zero.
    if (d != 0)
        VScrollBar()->SetPosition(VScrollBar()->Position() + RoundPixels(double(m + c) * (b - PageGap) / d) + 5);
}

} // namespace zivurozuzidev
