/*
 * Draws prepared pages on screen and lets the user scroll, zoom, search, edit, print, save and
 * load them. A control holds the tabs and two page areas, the main one and the thumbnails; an area
 * has a list of page rectangles, which UpdatePages fills and painting and hit tests consult. Page
 * number, zoom and store belong to the control, which passes them to the areas. Scrolling the main
 * area reports its page back through SetCurrentPageFromArea, and flags break the echo between the
 * two. A locked area paints plain background, and file and edit commands return at once during a
 * build or search.
 */
#include "vizadivive/engine/preview.h"

#include "platform/graphics/raster_images.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/save_dialogs.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/engine/page_settings_dialog.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/save_folder.h"
#include "vizadivive/engine/search_dialog.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace vizadivive {

namespace {

// Says the pictures refused while pages were built since the last time, in
// one message opened from the event loop.
void SayRefusedPictures(TfrxCustomPreviewPages* store, QObject* context)
{
    auto* pages = dynamic_cast<TfrxPreviewPages*>(store);
    if (pages == nullptr)
        return;
    QStringList refused = pages->TakeRefusedPictures();
    // A page of hundreds of them names the first few.
    constexpr qsizetype kNamed = 10;
    if (refused.size() > kNamed) {
        // With 25 refused pictures, ten are named and the last line speaks of the other 15.
        const qsizetype more = refused.size() - kNamed;
        refused.resize(kNamed);
        refused.append(QStringLiteral("另有 %1 张图片未显示").arg(more));
    }
    // The list is copied into the lambda because this function has returned by the time it runs.
    // If the context object is destroyed first, Qt drops the call.
    if (!refused.isEmpty())
        QTimer::singleShot(0, context, [refused] { frxModelPrompts().ErrorMessage(refused.join(u'\n')); });
}

// Pixels per millimetre at 96 dots per inch: 96 / 25.4.
constexpr double kMillimetre = 3.77953;
constexpr int kPageGap = 10;

// Bits of PreviewOptions.Buttons.
enum { pbPrint = 1 << 0, pbLoad = 1 << 1, pbSave = 1 << 2, pbFind = 1 << 5 };

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

qint64 TickCount()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Never 0, which stands for "no click yet".
    return timer.elapsed() + 1;
}

int ScrollBarExtent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// TRect's right and bottom lie just outside the rectangle, while QRect's corner is the last pixel
// inside: Left 10 and Right 20 become columns 10 to 19.
QRect ToQRect(const platform::TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// Turns document coordinates into viewport coordinates when given the scroll offset.
platform::TRect Shifted(platform::TRect r, QPoint by)
{
    r.Left -= by.x();
    r.Right -= by.x();
    r.Top -= by.y();
    r.Bottom -= by.y();
    return r;
}

double TopMarginOf(TfrxComponent* page)
{
    auto* reportPage = dynamic_cast<TfrxReportPage*>(page);
    return reportPage ? reportPage->TopMargin() : 0;
}

} // namespace

// --- page list ----------------------------------------------------------------

void TfrxPageList::AddPage(int width, int height, double zoom)
{
    // Only the zoomed size is known here; the place stays unset until CalcBounds runs over the
    // whole list.
    TfrxPageItem item;
    item.Width = RoundEven(zoom * width);
    item.Height = RoundEven(zoom * height);
    items_.push_back(item);
}

void TfrxPageList::Clear()
{
    items_.clear();
    maxWidth_ = 0;
}

// Fills rows from left to right and centres each one. With a width of 500 and pages 200 wide, two
// pages bring x to 420, the third would end at 620 and starts a new row, and the shift is (500 -
// 420 + 10) / 2 + 10 = 55, so the pages stand at 55 and 265.
void TfrxPageList::CalcBounds(int clientWidth)
{
    maxWidth_ = 0;
    int y = kPageGap;
    size_t i = 0;
    while (i < items_.size()) {
        const size_t rowStart = i;
        int x = 0;
        int rowHeight = 0;
        // The first page of a row is taken even when it is wider than the window; otherwise i
        // would not advance and the loop would not end.
        while (i < items_.size() && (x == 0 || x + items_[i].Width <= clientWidth)) {
            items_[i].OffsetX = x;
            items_[i].OffsetY = y;
            rowHeight = std::max(rowHeight, items_[i].Height);
            x += items_[i].Width + kPageGap;
            ++i;
        }
        // x still includes the gap after the row's last page.
        maxWidth_ = std::max(maxWidth_, x);
        const int shift = std::max(0, (clientWidth - x + kPageGap) / 2) + kPageGap;
        for (size_t j = rowStart; j < i; ++j)
            items_[j].OffsetX += shift;
        y += rowHeight + kPageGap;
    }
}

QPoint TfrxPageList::GetMaxBounds() const
{
    if (items_.empty())
        return {};
    return {maxWidth_, items_.back().OffsetY + items_.back().Height};
}

platform::TRect TfrxPageList::GetPageBounds(int index, int clientWidth, bool rtl, double zoom) const
{
    platform::TRect r;
    if (index >= 0 && index < Count()) {
        const TfrxPageItem& item = Item(index);
        // Right-to-left mirrors the place within the window: a page 200 wide at offset 50 in a
        // window of 800 starts at 550.
        r.Left = rtl ? clientWidth - item.Width - item.OffsetX : item.OffsetX;
        r.Top = item.OffsetY;
        r.Right = r.Left + item.Width;
        r.Bottom = r.Top + item.Height;
        return r;
    }
    // An index outside the list still gives a rectangle, a 794 by 1123 sheet at the current zoom.
    // SetPageNo relies on this when there are no pages, as it then asks for the bounds of index
    // -1.
    const double b = zoom * 794;
    r.Left = clientWidth >= b ? RoundEven((clientWidth - b) / 2) : 10;
    r.Top = RoundEven(zoom * 10);
    r.Right = r.Left + RoundEven(b);
    r.Bottom = r.Top + RoundEven(zoom * 1123);
    return r;
}

// A binary search over the page tops, which do not decrease along the list, finds the last page
// starting at or above y. An x of 0 means that just the vertical position counts. The result is -1
// for an empty list or a point above the first page.
int TfrxPageList::FindPage(int y, int x) const
{
    int low = 0;
    int high = Count() - 1;
    int result = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        // Without an x, a page counts as reached a fifth of its height early: one 500 pixels tall
        // becomes current when its top is still 100 pixels below the top of the view.
        const int d = x == 0 ? RoundEven(Item(mid).Height / 5.0) : 0;
        if (Item(mid).OffsetY <= y + d) {
            result = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    if (x == 0)
        return result;
    // Pages of one row share a top, so the search above cannot tell them apart. The neighbours
    // within 20 places are tested against the point itself; a point in a gap keeps the page found
    // by height.
    for (int i = std::max(0, result - 20); i <= result + 20 && i < Count(); ++i) {
        const TfrxPageItem& item = Item(i);
        if (x >= item.OffsetX && x < item.OffsetX + item.Width && y >= item.OffsetY && y < item.OffsetY + item.Height)
            return i;
    }
    return result;
}

TfrxPreviewSearch& frxPreviewSearch()
{
    // One search state serves all preview controls of the program, so a new search in one of them
    // replaces the text and the hit of another.
    static TfrxPreviewSearch search;
    return search;
}

// --- page area ----------------------------------------------------------------

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview* preview, QWidget* parent)
    : TfrxScrollWin(parent), preview_(preview)
{
    SetSmallChange(8);
    SetLargeChange(300);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
    // adapt the cursor to the object below it.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background before a paint, so Paint has to cover the exposed area
    // itself, with the back colour and the white sheets.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(platform::CursorOf(crHand));
}

// This width serves both the fit-to-width zoom and the row layout in UpdatePages, so the two agree
// on what fits.
int TfrxPreviewWorkspace::LayoutWidth() const
{
    return viewport()->width() - ScrollBarExtent(this) - 26;
}

platform::TRect TfrxPreviewWorkspace::PageBounds(int index) const
{
    // In document coordinates; painting and mouse handling subtract offset_ to get viewport
    // coordinates.
    return pageList_.GetPageBounds(index, viewport()->width(), rtlLanguage_, zoom_);
}

void TfrxPreviewWorkspace::UpdateScrollBars()
{
    const QPoint extent = pageList_.GetMaxBounds();
    SetHorzRange(extent.x() + 10);
    SetVertRange(extent.y() + 10);
}

void TfrxPreviewWorkspace::HorzPositionChanged()
{
    // Going from position 100 to 130 gives -30: the pixels already drawn move left by 30 and just
    // the uncovered strip is painted.
    const int dx = offset_.x() - HorzPosition();
    offset_.setX(HorzPosition());
    viewport()->scroll(dx, 0);
}

void TfrxPreviewWorkspace::VertPositionChanged()
{
    const int dy = offset_.y() - VertPosition();
    offset_.setY(VertPosition());
    viewport()->scroll(0, dy);
    // The current page follows the main area; scrolling the thumbnails does not change it.
    if (isThumbnail_)
        return;
    // SetPageNo would otherwise scroll this area to the top of the page it has just found, working
    // against the user's scrolling.
    disableUpdate_ = true;
    const platform::TScopeExit restore([this] { disableUpdate_ = false; });
    if (preview_->SavedPageNo() != -1)
        preview_->SetCurrentPageFromArea(preview_->SavedPageNo());
    else
        preview_->SetCurrentPageFromArea(pageList_.FindPage(offset_.y()) + 1);
}

void TfrxPreviewWorkspace::DrawPages(bool framesOnly)
{
    if (!isVisible())
        return;
    if (!framesOnly) {
        viewport()->update();
        return;
    }
    // Only the rings of the frames change: the old one is erased, the new one drawn.
    viewport()->update();
}

void TfrxPreviewWorkspace::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    Paint(painter, event->region());
}

void TfrxPreviewWorkspace::Paint(QPainter& painter, const QRegion& visible)
{
    const QColor back = platform::ColorToQColor(backColor_);
    const QRect client = viewport()->rect();
    if (locked_ || pageList_.Count() == 0 || previewPages_ == nullptr) {
        painter.fillRect(client, back);
        return;
    }
    // The pages looked at are limited to 60 before and 340 after the one at the top of the view,
    // so a paint does not walk a report of thousands. isShown then keeps those that meet the
    // exposed region.
    const int first = pageList_.FindPage(offset_.y());
    const int from = std::max(0, first - 60);
    const int to = std::min(pageList_.Count() - 1, first + 340);
    auto isShown = [&](const platform::TRect& r) {
        return client.height() >= r.Top && r.Bottom >= 0 && visible.intersects(ToQRect(r));
    };
    // The page rectangles are cut out of the back fill, since the sheets are painted there
    // afterwards.
    QRegion background = visible;
    for (int i = from; i <= to; ++i) {
        const platform::TRect r = Shifted(PageBounds(i), offset_);
        if (isShown(r))
            background -= ToQRect(r);
    }
    painter.save();
    painter.setClipRegion(background);
    painter.fillRect(client, back);
    painter.restore();

    // The ring lies just outside the current page and is drawn before the pages, which cover
    // whatever part of the two-pixel line falls on a neighbouring sheet.
    const platform::TRect cur = Shifted(PageBounds(pageNo_ - 1), offset_);
    painter.setPen(QPen(platform::ColorToQColor(activeFrameColor_), 2));
    painter.setBrush(Qt::NoBrush);
    const QPolygon ring({QPoint(cur.Left - 1, cur.Top - 1), QPoint(cur.Right + 1, cur.Top - 1),
                         QPoint(cur.Right + 1, cur.Bottom + 1), QPoint(cur.Left - 1, cur.Bottom + 1),
                         QPoint(cur.Left - 1, cur.Top - 2)});
    painter.drawPolyline(ring);

    // The pages' objects see what the paint asks for as what is visible: a
    // scroll step draws the strip it uncovers, and a chart drawn at a high
    // zoom only the tiles that meet it.
    painter.setClipRegion(visible);
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    const TfrxPreviewSearch& search = frxPreviewSearch();
    // The pictures of the pages one paint reads and draws share one budget.
    const platform::TJpegDecodeBudget pictures;
    for (int i = from; i <= to; ++i) {
        const platform::TRect r = Shifted(PageBounds(i), offset_);
        platform::TRect test = r;
        test.Bottom += 1;
        if (!isShown(test))
            continue;
        painter.save();
        painter.setPen(QPen(platform::ColorToQColor(frameColor_), 1));
        painter.setBrush(Qt::white);
        // The outline drawn by QPainter reaches one pixel beyond the given size, so the minus 1
        // keeps the frame within r.
        painter.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        painter.restore();
        // Saved around the drawing, so that a pen, clip or transform set by the page's objects
        // does not carry over to the next page.
        painter.save();
        previewPages_->DrawPage(i, &canvas, zoom_, zoom_, r.Left, r.Top);
        painter.restore();
        if (isThumbnail_) {
            painter.save();
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            // Indexes start at 0, the numbers shown at 1.
            const QString number = QStringLiteral(" %1 ").arg(i + 1);
            const QRect box = QFontMetrics(font).boundingRect(number).translated(r.Left + 1, r.Top + 1);
            const QRect textBox(r.Left + 1, r.Top + 1, box.width(), QFontMetrics(font).height());
            painter.fillRect(textBox, back);
            painter.setPen(Qt::white);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, number);
            painter.restore();
        }
        if (search.found && i == lastFoundPage_) {
            painter.save();
            // XOR with white inverts the colours, so black text on white shows as white on black.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setPen(QPen(Qt::white, 1));
            // The found rectangle is kept in page pixels at zoom 1, so it survives a zoom change:
            // a left of 100 at zoom 1.5 on a page starting at 40 is drawn at 190.
            const int left = RoundEven(search.foundRect.Left * zoom_) + r.Left;
            const int right = RoundEven(search.foundRect.Right * zoom_) + r.Left;
            const int top = RoundEven(search.foundRect.Top * zoom_) + r.Top;
            const int bottom = RoundEven(search.foundRect.Bottom * zoom_) + r.Top;
            for (int y = top; y < bottom; ++y)
                painter.drawLine(left - 1, y, right + 1, y);
            painter.restore();
        }
    }
    canvas.ReleaseDevice();
    // After the paint: a message window cannot open within it.
    SayRefusedPictures(previewPages_, this);
}

void TfrxPreviewWorkspace::resizeEvent(QResizeEvent* event)
{
    TfrxScrollWin::resizeEvent(event);
    SetHorzPage(viewport()->width());
    SetVertPage(viewport()->height());
}

void TfrxPreviewWorkspace::mousePressEvent(QMouseEvent* event)
{
    // The handler set from outside hears the press even when the area is empty or locked; a drag
    // starts only when there are pages to move.
    if (OnMouseDown)
        OnMouseDown(event);
    if (pageList_.Count() == 0 || locked_)
        return;
    if (event->button() == Qt::LeftButton) {
        down_ = true;
        lastPoint_ = event->position().toPoint();
    }
}

void TfrxPreviewWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    if (pageList_.Count() == 0 || locked_ || isThumbnail_ || previewPages_ == nullptr)
        return;
    const QPoint p = event->position().toPoint();
    if (down_) {
        // The position moves against the pointer, so the sheet follows the hand: 15 pixels to the
        // right lower the horizontal position by 15.
        SetHorzPosition(HorzPosition() - (p.x() - lastPoint_.x()));
        SetVertPosition(VertPosition() - (p.y() - lastPoint_.y()));
        lastPoint_ = p;
        return;
    }
    // Without a button held, the object under the pointer is looked up on every move; it may
    // replace the hand cursor set as the default below.
    const int index = pageList_.FindPage(p.y() + offset_.y(), p.x() + offset_.x());
    const platform::TRect r = PageBounds(index);
    int cursor = crHand;
    previewPages_->ObjectOver(index, p.x(), p.y(), Qt::LeftButton, 0, zoom_, r.Left - offset_.x(),
                              r.Top - offset_.y(), cursor, meMouseMove);
    viewport()->setCursor(platform::CursorOf(cursor));
}

// A release ends a drag, makes the page under the pointer current, and then passes the object a
// mouse-up followed by a click or a double click. The control's own click event goes out first,
// even when the area is empty or locked.
void TfrxPreviewWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isThumbnail_)
        preview_->FireClick();
    down_ = false;
    // A click on an object may rebuild or add pages: not under a search.
    if (pageList_.Count() == 0 || locked_ || previewPages_ == nullptr || preview_->Searching())
        return;
    const QPoint p = event->position().toPoint();
    // FindPage compares with the unmirrored offsets of the list, so in right-to-left layout the
    // point is mirrored instead.
    const int x = rtlLanguage_ ? viewport()->width() - (offset_.x() + p.x()) : p.x() + offset_.x();
    const int index = pageList_.FindPage(p.y() + offset_.y(), x);
    // The clicked page becomes current without this area jumping to its top; the other area still
    // scrolls to it.
    disableUpdate_ = true;
    {
        const platform::TScopeExit restore([this] { disableUpdate_ = false; });
        preview_->SetCurrentPageFromArea(index + 1);
    }
    // In the thumbnails, and with the right button, a release does no more than choose the page.
    if (isThumbnail_ || event->button() == Qt::RightButton)
        return;
    const platform::TRect r = PageBounds(index);
    const quint32 shift = platform::ShiftStateFromQt(int(event->modifiers()), int(event->buttons()));
    int cursor = crHand;
    const double ox = r.Left - offset_.x();
    const double oy = r.Top - offset_.y();
    previewPages_->ObjectOver(index, p.x(), p.y(), event->button(), shift, zoom_, ox, oy, cursor, meMouseUp);
    const qint64 now = TickCount();
    // A double click is told by the time between two releases. With an interval of 400 ms,
    // releases at 1000 and 1300 give meClick and then meDbClick. Setting the time back to 0 makes
    // a third quick release a fresh click.
    if (timeOffset_ != 0 && now - timeOffset_ <= QApplication::doubleClickInterval()) {
        timeOffset_ = 0;
        previewPages_->ObjectOver(index, p.x(), p.y(), event->button(), shift, zoom_, ox, oy, cursor, meDbClick);
    } else {
        timeOffset_ = now;
        previewPages_->ObjectOver(index, p.x(), p.y(), event->button(), shift, zoom_, ox, oy, cursor, meClick);
    }
    viewport()->setCursor(platform::CursorOf(cursor));
}

void TfrxPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press as a double click; the press still starts a drag.
    mousePressEvent(event);
    if (!isThumbnail_)
        preview_->FireDblClick();
}

void TfrxPreviewWorkspace::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool zoom = event->modifiers().testFlag(Qt::ControlModifier);
    // Ctrl zooms with the vertical wheel; horizontal movement scrolls whether or not Ctrl is held.
    if (delta.y() != 0)
        preview_->MouseWheelScroll(delta.y(), false, zoom);
    else
        preview_->MouseWheelScroll(delta.x(), true, false);
    event->accept();
}

void TfrxPreviewWorkspace::keyPressEvent(QKeyEvent* event)
{
    if (!preview_->HandleKey(event))
        TfrxScrollWin::keyPressEvent(event);
}

// Searches page by page from lastFoundPage_: a page is drawn into a metafile at zoom 1 and its
// text runs are compared with the search text. On a hit the page and the run's record number are
// kept, so the next call goes on from there. goOn is asked after a page without a further hit, and
// false ends the search without a message.
void TfrxPreviewWorkspace::FindInPages(const std::function<bool()>& goOn)
{
    TfrxPreviewSearch& search = frxPreviewSearch();
    search.found = false;
    if (previewPages_ == nullptr)
        return;
    const QString needle = search.caseSensitive ? search.text : search.text.toUpper();
    while (lastFoundPage_ < previewPages_->Count()) {
        // The runs of the page last drawn are kept, so finding the next hit on the same page does
        // not draw it again. UpdatePages invalidates them.
        if (searchPageIndex_ != lastFoundPage_) {
            platform::TMetafile metafile;
            {
                platform::TMetafileCanvas canvas(&metafile, 0);
                previewPages_->DrawPage(lastFoundPage_, &canvas, 1, 1, 0, 0);
            }
            searchPage_ = metafile.Drawing();
            searchPageIndex_ = lastFoundPage_;
        }
        for (const platform::TTextRun& run : searchPage_.TextRuns()) {
            const QString text = search.caseSensitive ? run.text : run.text.toUpper();
            // After a hit at record 12 the next call considers records from 13 on, so two
            // occurrences within one run count as one hit.
            if (run.record > search.lastRecord && text.contains(needle)) {
                search.found = true;
                // The run's right and bottom are its last pixels; adding 1 makes them exclusive,
                // as TRect needs.
                search.foundRect = {run.bounds.left(), run.bounds.top(), run.bounds.right() + 1,
                                    run.bounds.bottom() + 1};
                search.lastRecord = run.record;
                break;
            }
        }
        if (search.found) {
            const platform::TRect page = PageBounds(lastFoundPage_);
            const int fTop = RoundEven(search.foundRect.Top * zoom_);
            const int fBottom = RoundEven(search.foundRect.Bottom * zoom_);
            const int fLeft = RoundEven(search.foundRect.Left * zoom_);
            const int fRight = RoundEven(search.foundRect.Right * zoom_);
            const int height = viewport()->height();
            const int width = viewport()->width();
            // The view moves only when the hit is not wholly visible, and then puts its bottom 20
            // pixels above the lower edge: page top 1000, bottom 300 and height 600 give position
            // 720.
            if (page.Top + fTop < offset_.y() || height + offset_.y() < page.Top + fBottom)
                SetVertPosition(page.Top + fBottom - height + 20);
            if (page.Left + fLeft < offset_.x() || width + offset_.x() < page.Left + fRight)
                SetHorzPosition(page.Left + fRight - width + 20);
            viewport()->update();
            return;
        }
        // Record numbers are compared per page, so the next page has to start below its first
        // record.
        search.lastRecord = -1;
        ++lastFoundPage_;
        if (!goOn())
            return;
    }
    // Reached once the pages run out. lastFoundPage_ then equals the page count, so a further
    // FindNext with the same pages comes straight here.
    frxModelPrompts().InfoMessage(frxResources().Get(QStringLiteral("clStrNotFound")));
}

// --- preview control -------------------------------------------------------------

const platform::TClassInfo& TfrxPreview::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxPreview"), TfrxCustomPreview::StaticClassInfo(), {});
    return info;
}

QString& frxSaveFolder()
{
    // Shared by the whole program and handed to the save dialog's preparation by reference.
    static QString folder;
    return folder;
}

TfrxPreview::TfrxPreview(QWidget* parent)
    : QWidget(parent), outlineColor_(platform::clWindow)
{
    platform::AssertSingleOwner(parent, Owner());
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->setFixedHeight(22);
    tabs_->setDrawBase(false);
    tabs_->hide();
    // The filter sees mouse releases on the tab bar, which is how a click on a tab's close mark is
    // caught.
    tabs_->installEventFilter(this);
    layout->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { SetCurrentTab(index); });
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setHandleWidth(4);
    layout->addWidget(splitter_);

    outline_ = new QTreeWidget(splitter_);
    outline_->setObjectName(QStringLiteral("OutlineTree"));
    outline_->setHeaderHidden(true);
    outline_->setFrameShape(QFrame::NoFrame);
    outline_->setContextMenuPolicy(Qt::CustomContextMenu);
    outline_->hide();
    // UpdateOutline stores the page, counted from 1, under UserRole and the top under the role
    // after it.
    connect(outline_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int page = item->data(0, Qt::UserRole).toInt();
        const int top = item->data(0, Qt::UserRole + 1).toInt();
        SetPosition(page, top);
        setFocus();
    });
    connect(outline_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(outline_);
        menu.addAction(frxGetResourceByID(601), [this] {
            outline_->collapseAll();
            workspace_->setFocus();
        });
        menu.addAction(frxGetResourceByID(600), [this] {
            outline_->expandAll();
            if (outline_->topLevelItemCount() > 0)
                outline_->scrollToItem(outline_->topLevelItem(0), QAbstractItemView::PositionAtTop);
            workspace_->setFocus();
        });
        menu.exec(outline_->viewport()->mapToGlobal(at));
    });

    // The order in which widgets are made under the splitter fixes their index: outline 0,
    // thumbnails 1, workspace 2. setStretchFactor below and SetOutlineWidth depend on it.
    thumbnail_ = new TfrxPreviewWorkspace(this, splitter_);
    thumbnail_->setObjectName(QStringLiteral("Thumbnail"));
    thumbnail_->SetIsThumbnail(true);
    thumbnail_->SetZoom(0.1);
    thumbnail_->hide();

    workspace_ = new TfrxPreviewWorkspace(this, splitter_);
    workspace_->setObjectName(QStringLiteral("Workspace"));
    splitter_->setStretchFactor(2, 1);
    splitter_->setSizes({120, 120, 1000});
    // Dragging the splitter changes the width of the page area, so the rows and the fitted zoom
    // are worked out again.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { UpdatePages(); });

    messagePanel_ = new QFrame(this);
    messagePanel_->setObjectName(QStringLiteral("MessagePanel"));
    messagePanel_->setFrameShape(QFrame::Panel);
    messagePanel_->setAutoFillBackground(true);
    messagePanel_->resize(260, 75);
    messageLabel_ = new QLabel(messagePanel_);
    messageLabel_->setObjectName(QStringLiteral("MessageLabel"));
    messageLabel_->setGeometry(4, 20, 255, 20);
    messageLabel_->setAlignment(Qt::AlignCenter);
    cancelButton_ = new QPushButton(frxResources().Get(QStringLiteral("clCancel")), messagePanel_);
    cancelButton_->setObjectName(QStringLiteral("CancelB"));
    cancelButton_->setGeometry(92, 44, 75, 25);
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
    messagePanel_->hide();

    SetUseReportHints(true);
    resize(100, 100);
}

TfrxPreview::~TfrxPreview()
{
    tabs_->removeEventFilter(this);
    // Removing tabs makes the bar emit currentChanged, which would switch to a tab in the middle
    // of the teardown.
    const QSignalBlocker quiet(tabs_);
    ClearAllTabs();
}

TfrxReport* TfrxPreview::OwnReport() const
{
    return dynamic_cast<TfrxReport*>(Report());
}

bool TfrxPreview::HasButton(int button) const
{
    const TfrxReport* report = OwnReport();
    return report != nullptr && (report->PreviewOptions()->Buttons & button) != 0;
}

int TfrxPreview::PageCount() const
{
    return PreviewPages() ? PreviewPages()->Count() : 0;
}

void TfrxPreview::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxCustomPreview::Notification(component, operation);
    if (operation == platform::TOperation::opRemove) {
        // Tabs of a report that goes can show nothing more; their own stores
        // go with them without asking the report anything.
        const QSignalBlocker quiet(tabs_);
        // Runs from the end, so erasing a tab does not shift those still to be checked. tabItems_
        // and the bar are cut together, because one index serves both.
        for (int i = TabCount() - 1; i >= 0; --i) {
            if (tabItems_[size_t(i)]->Report == component && tabItems_[size_t(i)]->OwnedReport == nullptr) {
                tabItems_.erase(tabItems_.begin() + i);
                tabs_->removeTab(i);
            }
        }
        curTab_ = std::min(curTab_, TabCount() - 1);
        tabs_->setVisible(TabCount() > 1);
    }
    if (operation == platform::TOperation::opRemove && component == Report()) {
        // Clear still needs the store, so the pointers are set to null after it. Paint and the
        // mouse handlers test for a null store.
        Clear();
        SetReport(nullptr);
        SetPreviewPages(nullptr);
        workspace_->SetPreviewPages(nullptr);
        thumbnail_->SetPreviewPages(nullptr);
        initialized_ = false;
    }
}

bool TfrxPreview::Init(TfrxComponent* report, TfrxCustomPreviewPages* previewPages)
{
    auto* own = dynamic_cast<TfrxReport*>(report);
    // calledFromPreview_ is set while this control itself calls SetPreview; an Init arriving then
    // is refused, so the tab being attached is not set up a second time.
    if (own == nullptr || calledFromPreview_)
        return false;
    // With a tab for each report, a further report gets its own tab, and false tells the caller
    // that the control was not taken over.
    if (initialized_ && eachReportInTab_) {
        AddPreviewTabOrSwitch(own, QString());
        return false;
    }
    if (Report() != nullptr && Report() != report)
        Report()->RemoveFreeNotification(this);
    SetReport(report);
    SetPreviewPages(previewPages);
    report->FreeNotification(this);
    workspace_->SetPreviewPages(previewPages);
    thumbnail_->SetPreviewPages(previewPages);
    FindTextClear();
    allowF3_ = false;
    // A control already in use shows the new report in its first tab instead of adding one.
    if (initialized_ && !tabItems_.empty()) {
        tabItems_.front()->Report = own;
        tabItems_.front()->PreviewPages = previewPages;
        SwitchToTab(own);
    } else {
        const TfrxPreviewOptions* options = own->PreviewOptions();
        // Zoom and mode are taken over before AddTab, which copies them into the new tab.
        if (options->ZoomMode == zmDefault)
            zoom_ = std::max(0.25, options->Zoom);
        zoomMode_ = options->ZoomMode;
        const QString fileName = QFileInfo(own->FileName()).fileName();
        AddTab(own, nullptr, fileName.isEmpty() ? own->ReportOptions()->Name() : fileName, QString(), true);
        initialized_ = true;
        // The panels follow the options when the control is first set up; later reports keep the
        // panels as the user left them.
        SetOutlineWidth(options->OutlineWidth);
        SetOutlineVisible(options->OutlineVisible);
        SetThumbnailVisible(options->ThumbnailVisible);
    }
    UpdatePages();
    UpdateOutline();
    First();
    return true;
}

void TfrxPreview::UnInit(TfrxCustomPreviewPages* previewPages)
{
    const QSignalBlocker quiet(tabs_);
    for (int i = TabCount() - 1; i >= 0; --i) {
        if (tabItems_[size_t(i)]->PreviewPages == previewPages) {
            tabItems_.erase(tabItems_.begin() + i);
            tabs_->removeTab(i);
        }
    }
    curTab_ = std::min(curTab_, TabCount() - 1);
    tabs_->setVisible(TabCount() > 1);
    // With no tab left, the next Init sets the control up from the report's options again.
    if (tabItems_.empty())
        initialized_ = false;
}

// --- tabs ----------------------------------------------------------------------

void TfrxPreview::AttachQuietly(TfrxReport* report)
{
    if (report->Preview() == this)
        return;
    // The flag makes an Init that comes back from SetPreview return without doing anything.
    const QScopedValueRollback<bool> quiet(calledFromPreview_, true);
    report->SetPreview(this);
}

void TfrxPreview::AddTab(TfrxReport* report, std::unique_ptr<TfrxComponent> owned, const QString& name,
                         const QString& caption, bool freeObjects)
{
    // Every tab carries the same close mark.
    QImage mark(16, 16, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    // The mark is image 17, so the list must hold at least 18; otherwise the tab gets a
    // transparent icon.
    if (platform::TImageList* images = frxResources().PreviewButtonImages(); images && images->Count() > 17) {
        QPainter painter(&mark);
        painter.drawImage(0, 1, images->Image(17));
    }
    auto item = std::make_unique<TfrxPreviewTabItem>();
    item->Name = name;
    item->ZoomMode = zoomMode_;
    item->Zoom = zoom_;
    item->Report = report;
    item->PreviewPages = report->PreviewPages();
    item->FreeObjects = freeObjects;
    item->OwnedReport = std::move(owned);
    // The item is stored before the bar gets its tab, since SetCurrentTab looks it up by the bar's
    // index.
    tabItems_.push_back(std::move(item));
    // addTab and setCurrentIndex may emit currentChanged; with signals blocked the tab is entered
    // once, by the direct call at the end.
    const QSignalBlocker quiet(tabs_);
    const int index = tabs_->addTab(QIcon(QPixmap::fromImage(mark)), caption.isEmpty() ? name : caption);
    tabs_->setVisible(TabCount() > 1);
    tabs_->setCurrentIndex(index);
    SetCurrentTab(index);
}

void TfrxPreview::AddPreviewTab(std::unique_ptr<TfrxComponent> report, const QString& name, const QString& caption)
{
    auto* own = dynamic_cast<TfrxReport*>(report.get());
    if (own == nullptr)
        return;
    // The plain pointer stays valid after the move, because the tab now owns the report.
    AddTab(own, std::move(report), name, caption, true);
}

void TfrxPreview::AddDetailPageTab(TfrxComponent* report, std::unique_ptr<TfrxCustomPreviewPages>& pages,
                                   const QString& name, const QString& caption, const QString& detailPage)
{
    auto* own = dynamic_cast<TfrxReport*>(report);
    // AddTab reads the store from the report, so the report must already point to the pages handed
    // over. On this early return the caller still owns them; they move into the tab only after it
    // exists.
    if (own == nullptr || pages == nullptr || own->PreviewPages() != pages.get())
        return;
    AddTab(own, nullptr, name, caption, true);
    TfrxPreviewTabItem& item = *tabItems_.back();
    item.DetailPage = detailPage;
    item.OwnedPages = std::move(pages);
}

void TfrxPreview::Reattach(TfrxComponent* report)
{
    auto* own = dynamic_cast<TfrxReport*>(report);
    if (own == nullptr || curTab_ < 0 || curTab_ >= TabCount() || tabItems_[size_t(curTab_)]->Report != own)
        return;
    // SetCurrentTab does not save the place when the index stays the same, so without this line it
    // would go back to an older scroll position, page and zoom.
    KeepTabPlace(*tabItems_[size_t(curTab_)]);
    SetCurrentTab(curTab_);
}

void TfrxPreview::DropTab(std::unique_ptr<TfrxPreviewTabItem> item)
{
    // The tab's own store is destroyed with the item at the end of this function, so the report
    // must not go on pointing to it.
    if (item->OwnedPages != nullptr && item->Report->PreviewPages() == item->OwnedPages.get())
        item->Report->SetPreviewPages(nullptr);
}

void TfrxPreview::AddPreviewTabOrSwitch(TfrxReport* report, const QString& name)
{
    if (HasTab(report)) {
        SwitchToTab(report);
        return;
    }
    // The name falls back from the one given to the report's file name, and then to the name in
    // its options.
    QString tabName = name;
    if (tabName.isEmpty())
        tabName = QFileInfo(report->FileName()).fileName();
    if (tabName.isEmpty())
        tabName = report->ReportOptions()->Name();
    AddTab(report, nullptr, tabName, QString(), false);
}

bool TfrxPreview::HasVisibleTabs() const
{
    return TabCount() > 1;
}

bool TfrxPreview::HasTab(const QString& name) const
{
    return std::any_of(tabItems_.begin(), tabItems_.end(), [&](const auto& item) { return item->Name == name; });
}

bool TfrxPreview::HasTab(const TfrxReport* report) const
{
    return std::any_of(tabItems_.begin(), tabItems_.end(), [&](const auto& item) {
        // The store is compared too, because a detail page's tab shows the same report with
        // another store.
        return item->Report == report && item->PreviewPages == report->PreviewPages();
    });
}

void TfrxPreview::SwitchToTab(const QString& name)
{
    for (int i = 0; i < TabCount(); ++i) {
        if (tabItems_[size_t(i)]->Name == name) {
            tabs_->setCurrentIndex(i);
            return;
        }
    }
}

void TfrxPreview::SwitchToTab(const TfrxReport* report)
{
    for (int i = 0; i < TabCount(); ++i) {
        if (tabItems_[size_t(i)]->Report == report) {
            tabs_->setCurrentIndex(i);
            // QTabBar emits nothing when the tab is already current, so the direct call is needed
            // to take up a store that Init has just replaced.
            SetCurrentTab(i);
            return;
        }
    }
}

void TfrxPreview::KeepTabPlace(TfrxPreviewTabItem& item) const
{
    item.ZoomMode = zoomMode_;
    item.Zoom = zoom_;
    item.Left = workspace_->HorzPosition();
    item.Top = workspace_->VertPosition();
    item.ThumbTop = thumbnail_->VertPosition();
    item.PageNo = pageNo_;
}

void TfrxPreview::SetCurrentTab(int index)
{
    if (index < 0 || index >= TabCount())
        return;
    // The place of the tab being left has to be read before the areas get the new store and
    // scroll.
    if (index != curTab_ && curTab_ >= 0 && curTab_ < TabCount())
        KeepTabPlace(*tabItems_[size_t(curTab_)]);
    TfrxPreviewTabItem& item = *tabItems_[size_t(index)];
    // Several tabs can share one report with different stores, so the report is pointed to the one
    // shown now.
    item.Report->SetPreviewPages(item.PreviewPages);
    AttachQuietly(item.Report);
    SetReport(item.Report);
    SetPreviewPages(item.PreviewPages);
    workspace_->SetPreviewPages(item.PreviewPages);
    thumbnail_->SetPreviewPages(item.PreviewPages);
    // A tab not shown before has page 0 and opens at page 1 when it has pages.
    pageNo_ = item.PageNo == 0 && PageCount() > 0 ? 1 : item.PageNo;
    curTab_ = index;
    // Either setter lays the pages out through UpdatePages. The saved positions come after it,
    // because the scroll ranges depend on that layout.
    if (item.ZoomMode == zmDefault)
        SetZoom(item.Zoom);
    else
        SetZoomMode(item.ZoomMode);
    workspace_->UpdateScrollBars();
    workspace_->SetHorzPosition(item.Left);
    workspace_->SetVertPosition(item.Top);
    thumbnail_->SetVertPosition(item.ThumbTop);
    UpdateOutline();
    FirePageChanged();
}

void TfrxPreview::RemoveTab(int index)
{
    if (index < 0 || index >= TabCount())
        return;
    // The left neighbour is shown next: closing tab 3 shows tab 2, while closing tab 0 shows the
    // one that moves into its place.
    const int next = index == 0 ? 0 : index - 1;
    {
        const QSignalBlocker quiet(tabs_);
        std::unique_ptr<TfrxPreviewTabItem> item = std::move(tabItems_[size_t(index)]);
        tabItems_.erase(tabItems_.begin() + index);
        tabs_->removeTab(index);
        tabs_->setCurrentIndex(next);
        if (item->Report->Preview() == this) {
            const QScopedValueRollback<bool> quiet(calledFromPreview_, true);
            item->Report->SetPreview(nullptr);
        }
        // The detail report goes with its tab; a tab of a report shown
        // elsewhere leaves it alone.
        DropTab(std::move(item));
    }
    // Without a current index, SetCurrentTab does not store the closed tab's place in whichever
    // tab has moved to its index.
    curTab_ = -1;
    tabs_->setVisible(TabCount() > 1);
    if (TabCount() == 0) {
        initialized_ = false;
        return;
    }
    SetCurrentTab(next);
}

void TfrxPreview::ClearAllTabs()
{
    const QSignalBlocker quiet(tabs_);
    // Tabs go from the last down to the first, which stays.
    while (TabCount() > 1) {
        std::unique_ptr<TfrxPreviewTabItem> item = std::move(tabItems_.back());
        tabItems_.pop_back();
        // The item is already popped, so the count is the bar index of the tab to remove: of three
        // tabs two remain, and index 2 goes.
        tabs_->removeTab(TabCount());
        // A detail page's tab shows the first tab's own report.
        if (item->Report->Preview() == this && item->Report != tabItems_.front()->Report) {
            const QScopedValueRollback<bool> detach(calledFromPreview_, true);
            item->Report->SetPreview(nullptr);
        }
        DropTab(std::move(item));
    }
    // A detail tab may have pointed the shared report to its own store, so the first tab's store
    // is put back.
    if (!tabItems_.empty())
        tabItems_.front()->Report->SetPreviewPages(tabItems_.front()->PreviewPages);
    curTab_ = tabItems_.empty() ? -1 : 0;
    tabs_->hide();
}

bool TfrxPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int current = tabs_->currentIndex();
        const QRect tab = tabs_->tabRect(current);
        const QPoint at = mouse->position().toPoint();
        // The close mark answers in columns 8 to 18 of the current tab and rows 6 to 18. The test
        // for an index above 0 leaves the first tab without one.
        if (mouse->button() == Qt::LeftButton && current > 0 && at.x() >= tab.left() + 8
            && at.x() <= tab.left() + 18 && at.y() > 5 && at.y() <= 18) {
            RemoveTab(current);
            // Returning true keeps the release from the tab bar, whose tab has just been removed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrxPreview::Lock()
{
    // While locked, the areas paint plain background and ignore the mouse, and UpdatePages does
    // nothing, so the store may change underneath.
    locked_ = true;
    workspace_->SetLocked(true);
    thumbnail_->SetLocked(true);
}

void TfrxPreview::Unlock()
{
    HideMessage();
    // Cleared before UpdatePages, which returns at once while the control is locked.
    locked_ = false;
    workspace_->SetLocked(false);
    thumbnail_->SetLocked(false);
    UpdatePages();
    workspace_->viewport()->update();
    thumbnail_->viewport()->update();
}

void TfrxPreview::InvalidatePages()
{
    workspace_->viewport()->update();
    thumbnail_->viewport()->update();
}

void TfrxPreview::FirePageChanged()
{
    if (OnPageChanged)
        OnPageChanged(this, pageNo_);
    if (OnStateChanged)
        OnStateChanged();
}

void TfrxPreview::FireClick()
{
    if (OnClick)
        OnClick(this);
}

void TfrxPreview::FireDblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TfrxPreview::SetCurrentPageFromArea(int pageN)
{
    // The page being written scrolls the areas; their echo would pick the
    // page at the clamped position instead of the one asked for.
    if (settingPage_)
        return;
    SetPageNo(pageN);
}

void TfrxPreview::SetPageNo(int pageN)
{
    int n = std::max(pageN, 1);
    // The upper limit is applied last, so a store without pages gives page 0 and not 1.
    n = std::min(n, PageCount());
    const bool changed = n != pageNo_;
    pageNo_ = n;
    workspace_->SetPageNo(n);
    thumbnail_->SetPageNo(n);
    if (changed) {
        workspace_->DrawPages(true);
        thumbnail_->DrawPages(true);
    }
    {
        const QScopedValueRollback<bool> setting(settingPage_, true);
        // Puts the page's top 10 pixels below the edge of the view. An area that is itself the
        // source of the change has its update disabled and stays where it is.
        for (TfrxPreviewWorkspace* area : {workspace_, thumbnail_}) {
            if (!area->DisableUpdate())
                area->SetVertPosition(area->PageBounds(n - 1).Top - 10);
        }
    }
    FirePageChanged();
}

void TfrxPreview::First()
{
    SetPageNo(1);
}

void TfrxPreview::Prior()
{
    SetPageNo(pageNo_ - 1);
}

void TfrxPreview::Next()
{
    SetPageNo(pageNo_ + 1);
}

void TfrxPreview::Last()
{
    SetPageNo(PageCount());
}

void TfrxPreview::SetZoom(double value)
{
    zoom_ = std::max(0.25, value);
    // A zoom set by number leaves the fitting modes, or UpdatePages would replace it at once.
    zoomMode_ = zmDefault;
    UpdatePages();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode value)
{
    zoomMode_ = value;
    UpdatePages();
}

// Works out the zoom for the fitting modes from the current page, then builds both page lists and
// their scroll ranges anew. It has to run after a change of pages, zoom or window size, because
// painting and hit tests use those lists.
void TfrxPreview::UpdatePages()
{
    if (locked_ || PageCount() == 0)
        return;
    // FindNext stays off until another search has run, and the text runs kept from the old pages
    // are dropped.
    allowF3_ = false;
    workspace_->InvalidateSearchPage();
    const int current = std::clamp(pageNo_, 1, PageCount());
    const QPoint size = PreviewPages()->GetPageSize(current - 1);
    const int w = size.x();
    const int h = size.y();
    // The fitting modes divide by the page size, so a page without height ends the update here.
    if (h == 0)
        return;
    const int available = workspace_->LayoutWidth();
    switch (zoomMode_) {
    case zmWholePage:
        // The tighter side decides. For a page of 794 by 1123 in a control of 1000 by 800 the
        // height ratio is 1.40 against 0.79, so the height sets the zoom. The lower limit of 1
        // avoids a division by zero before the control has a size.
        if (double(h) / std::max(1, height()) >= double(w) / std::max(1, width()))
            zoom_ = double(workspace_->viewport()->height() - 26) / h;
        else
            zoom_ = double(available) / w;
        break;
    case zmPageWidth:
        zoom_ = double(available) / w;
        break;
    case zmDefault:
    case zmManyPages:
        break;
    }
    workspace_->SetZoom(zoom_);
    thumbnail_->SetZoom(0.1);
    workspace_->PageList().Clear();
    thumbnail_->PageList().Clear();
    for (int i = 0; i < PageCount(); ++i) {
        const QPoint pageSize = PreviewPages()->GetPageSize(i);
        workspace_->PageList().AddPage(pageSize.x(), pageSize.y(), zoom_);
        // Thumbnails are left out during a build and filled in when InternalOnProgressStop calls
        // this again.
        if (!running_)
            thumbnail_->PageList().AddPage(pageSize.x(), pageSize.y(), 0.1);
    }
    workspace_->PageList().CalcBounds(workspace_->LayoutWidth());
    if (!running_)
        thumbnail_->PageList().CalcBounds(thumbnail_->LayoutWidth());
    for (TfrxPreviewWorkspace* area : {workspace_, thumbnail_}) {
        area->UpdateScrollBars();
        area->SetHorzPosition(area->HorzPosition());
        area->SetVertPosition(area->VertPosition());
    }
    // When whole pages are shown, a new layout moves the view back to the start of the current
    // page.
    if (zoomMode_ == zmWholePage)
        SetPosition(current, 0);
    if (!refreshing_) {
        workspace_->viewport()->update();
        thumbnail_->viewport()->update();
    }
    if (OnStateChanged)
        OnStateChanged();
}

void TfrxPreview::SetPosition(int pageN, int top)
{
    const int p = std::max(1, std::min(pageN, PageCount()));
    if (PreviewPages() == nullptr)
        return;
    TfrxComponent* page = PreviewPages()->GetPage(p - 1);
    if (page == nullptr)
        return;
    // top counts from below the page's top margin in pixels at zoom 1, while 0 means the edge of
    // the sheet. A margin of 10 mm, top 200 and zoom 2 give (37.8 + 200) * 2, rounded to 476.
    const int extra = top == 0 ? 0 : RoundEven((TopMarginOf(page) * kMillimetre + top) * zoom_);
    workspace_->SetVertPosition(workspace_->PageBounds(p - 1).Top - 10 + extra);
}

int TfrxPreview::GetTopPosition()
{
    if (PreviewPages() == nullptr)
        return 0;
    TfrxComponent* page = PreviewPages()->GetPage(pageNo_ - 1);
    if (page == nullptr)
        return 0;
    const int pageTop = workspace_->PageBounds(pageNo_ - 1).Top;
    // The reverse of SetPosition: 476 pixels below the page's start at zoom 2 are 238, less 37.8
    // for a 10 mm margin, rounded to 200.
    return RoundEven((workspace_->VertPosition() - pageTop + 10) / zoom_ - TopMarginOf(page) * kMillimetre);
}

void TfrxPreview::UpdateOutline()
{
    outline_->setUpdatesEnabled(false);
    outline_->clear();
    TfrxCustomOutline* outline = PreviewPages() ? PreviewPages()->Outline() : nullptr;
    if (outline != nullptr) {
        // The walk uses the outline's own cursor, so it has to start from the root wherever the
        // last user left it.
        outline->LevelRoot();
        std::function<void(QTreeWidgetItem*)> addLevel = [&](QTreeWidgetItem* parent) {
            const int count = outline->GetCount();
            for (int i = 0; i < count; ++i) {
                QString text;
                int page = 0;
                int top = 0;
                outline->GetItem(i, text, page, top);
                auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
                node->setText(0, text);
                // The outline counts pages from 0, SetPosition from 1.
                node->setData(0, Qt::UserRole, page + 1);
                node->setData(0, Qt::UserRole + 1, top);
                // LevelDown and LevelUp come in pairs around the recursion, so the cursor is back
                // on the same parent and the next i still means its next child.
                outline->LevelDown(i);
                addLevel(node);
                outline->LevelUp();
            }
        };
        addLevel(nullptr);
        const TfrxReport* report = OwnReport();
        if (report != nullptr && report->PreviewOptions()->OutlineExpand)
            outline_->expandAll();
        if (outline_->topLevelItemCount() > 0)
            outline_->scrollToItem(outline_->topLevelItem(0), QAbstractItemView::PositionAtTop);
    }
    outline_->setUpdatesEnabled(true);
}

bool TfrxPreview::OutlineVisible() const
{
    // isHidden tells what was asked for, also before the window is on screen, when isVisible would
    // still be false.
    return !outline_->isHidden();
}

void TfrxPreview::SetOutlineVisible(bool value)
{
    const bool changed = OutlineVisible() != value;
    outline_->setVisible(value);
    // The outline and the thumbnails exclude each other; showing one hides the other.
    if (value)
        thumbnail_->hide();
    if (changed)
        UpdatePages();
    if (OnStateChanged)
        OnStateChanged();
}

int TfrxPreview::OutlineWidth() const
{
    return outline_->width();
}

void TfrxPreview::SetOutlineWidth(int value)
{
    outline_->resize(value, outline_->height());
    thumbnail_->resize(value, thumbnail_->height());
    QList<int> sizes = splitter_->sizes();
    sizes[0] = value;
    // Both side panels get the same width, so changing from one to the other keeps it.
    sizes[1] = value;
    splitter_->setSizes(sizes);
}

bool TfrxPreview::ThumbnailVisible() const
{
    return !thumbnail_->isHidden();
}

void TfrxPreview::SetThumbnailVisible(bool value)
{
    const bool changed = ThumbnailVisible() != value;
    thumbnail_->setVisible(value);
    if (value) {
        outline_->hide();
        thumbnail_->SetHorzPosition(thumbnail_->HorzPosition());
        thumbnail_->SetVertPosition(thumbnail_->VertPosition());
    }
    if (changed)
        UpdatePages();
    if (OnStateChanged)
        OnStateChanged();
}

void TfrxPreview::SetOutlineColor(platform::TColor value)
{
    outlineColor_ = value;
    QPalette palette = outline_->palette();
    palette.setColor(QPalette::Base, platform::ColorToQColor(value));
    outline_->setPalette(palette);
}

// Builds the report again in place and keeps the page, zoom and scroll position as far as the new
// page count allows. It does nothing during a search, which is reading the pages.
void TfrxPreview::RefreshReport()
{
    TfrxReport* report = OwnReport();
    if (report == nullptr || searching_)
        return;
    const int horz = workspace_->HorzPosition();
    const int vert = workspace_->VertPosition();
    const int page = pageNo_;
    Lock();
    // Tells the progress callbacks to leave the pages, the running state and the layout alone
    // during this build.
    refreshing_ = true;
    const double zoom = zoom_;
    {
        // Also runs when the build raises, so the workspace is unlocked and scrolled back in that
        // case too.
        const platform::TScopeExit done([&] {
            refreshing_ = false;
            workspace_->SetHorzPosition(horz);
            workspace_->SetVertPosition(vert);
            workspace_->SetLocked(false);
            workspace_->viewport()->update();
            thumbnail_->viewport()->update();
            if (pageNo_ > PageCount())
                SetPageNo(PageCount());
        });
        TfrxPreviewTabItem* tab = TabCount() >= 2 && curTab_ > 0 && curTab_ < TabCount()
            ? tabItems_[size_t(curTab_)].get()
            : nullptr;
        // A detail tab builds just its own page into its own store; for other tabs the whole
        // report is prepared again.
        if (tab != nullptr && !tab->DetailPage.isEmpty()) {
            tab->PreviewPages->Clear();
            report->SetPreviewPages(tab->PreviewPages);
            if (auto* detail = dynamic_cast<TfrxPage*>(report->FindObject(tab->DetailPage)))
                report->PreparePage(detail);
        } else {
            report->PrepareReport(true);
        }
        // The zoom from before the build is put back and the lock lifted before UpdatePages, which
        // would otherwise return without laying anything out.
        zoom_ = zoom;
        locked_ = false;
        thumbnail_->SetLocked(false);
        workspace_->SetLocked(false);
        SetPageNo(page <= PageCount() ? page : PageCount());
        UpdatePages();
        UpdateOutline();
    }
}

void TfrxPreview::InternalOnProgressStart(TfrxComponent*, TfrxProgressType, int)
{
    if (refreshing_)
        return;
    // Clear comes before running_ is set, because it returns at once during a build.
    Clear();
    if (TfrxReport* report = OwnReport())
        report->DrillState.clear();
    running_ = true;
    if (OnStateChanged)
        OnStateChanged();
}

void TfrxPreview::InternalOnProgress(TfrxComponent*, TfrxProgressType, int progress)
{
    if (refreshing_) {
        FirePageChanged();
        return;
    }
    TfrxReport* report = OwnReport();
    // A report may go over its data more than once; only the final pass adds pages to the view.
    const bool finalPass = report == nullptr || report->Engine().FinalPass();
    // The first 50 pages enter the layout as they come. Later ones wait for the full layout at the
    // end, which spares a CalcBounds over the whole list for each page.
    if (finalPass && progress < 50 && PreviewPages() != nullptr) {
        const QPoint size = PreviewPages()->GetPageSize(progress);
        workspace_->PageList().AddPage(size.x(), size.y(), zoom_);
        workspace_->PageList().CalcBounds(workspace_->LayoutWidth());
    }
    if (progress == 0) {
        SetPageNo(1);
        if (finalPass)
            UpdatePages();
        // tick_ has two uses: here it holds the start time, and from the second page on it holds
        // the number of pages between updates.
        tick_ = TickCount();
    } else if (progress == 1) {
        const qint64 elapsed = TickCount() - tick_;
        // The faster the first page was built, the rarer the updates: 3 ms gives one in 50 pages,
        // 7 ms one in 20, 12 ms one in 5.
        tick_ = elapsed < 5 ? 50 : elapsed < 10 ? 20 : 5;
        SetPageNo(1);
        if (finalPass)
            UpdatePages();
    } else if (tick_ > 0 && progress % tick_ == 0) {
        FirePageChanged();
        if (finalPass)
            workspace_->UpdateScrollBars();
    }
    // Lets the window answer during the build, so that a cancel can get through.
    platform::ProcessMessages();
}

void TfrxPreview::InternalOnProgressStop(TfrxComponent*, TfrxProgressType, int)
{
    if (refreshing_)
        return;
    // Cleared first, as UpdatePages leaves the thumbnails out while it is set.
    running_ = false;
    FirePageChanged();
    workspace_->UpdateScrollBars();
    thumbnail_->UpdateScrollBars();
    UpdatePages();
    UpdateOutline();
    if (OnStateChanged)
        OnStateChanged();
}

void TfrxPreview::PreparingChanged()
{
    if (OnStateChanged)
        OnStateChanged();
}

bool TfrxPreview::Running() const
{
    return running_ || Preparing();
}

void TfrxPreview::Cancel()
{
    // A running search is the only thing stopped here; CancelAll stops the search and any build or
    // output as well.
    if (searching_) {
        stopSearch_ = true;
        return;
    }
    CancelAll();
}

void TfrxPreview::CancelAll()
{
    if (searching_)
        stopSearch_ = true;
    if (Running() || outputting_) {
        // This sets a flag on the report and returns; the build or output ends when it next looks
        // at it.
        if (TfrxReport* report = OwnReport())
            report->SetTerminated(true);
    }
}

// Turns an exception from a command into a message and returns false, so that it does not pass
// through Qt's event handling. Key commands and the designer calls go through here.
bool TfrxPreview::RunCommand(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const platform::Exception& e) {
        frxModelPrompts().ErrorMessage(e.Message());
    } catch (const std::exception& e) {
        frxModelPrompts().ErrorMessage(QString::fromUtf8(e.what()));
    }
    return false;
}

void TfrxPreview::Print()
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    Output([this] { PreviewPages()->Print(); });
}

void TfrxPreview::Export(TfrxCustomExportFilter* filter)
{
    if (running_ || searching_ || PreviewPages() == nullptr || filter == nullptr)
        return;
    Output([this, filter] { PreviewPages()->Export(filter); });
}

void TfrxPreview::Output(const std::function<void()>& work)
{
    // A print or an export lets the window answer between its pages, the
    // window's close among what comes: the close stops it as its progress
    // window's Cancel does, and the window goes once it has returned.
    outputting_ = true;
    if (OnStateChanged)
        OnStateChanged();
    // The state is put back even when the work raises; Unlock also hides the message panel and
    // lays the pages out again.
    const platform::TScopeExit done([this] {
        outputting_ = false;
        Unlock();
        if (OnStateChanged)
            OnStateChanged();
    });
    PreviewPages()->SetCurPreviewPage(pageNo_);
    work();
    SayRefusedPictures(PreviewPages(), this);
}

void TfrxPreview::SaveToFile()
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    const QString plain = frxResources().Get(QStringLiteral("clFP3files")) + QStringLiteral(" (*.fp3)|*.fp3");
    const bool compressorKnown = frxRegisteredCompressorClass() != nullptr;
    platform::TSaveDialog dialog(nullptr);
    // The resource holds "name (*.fp3)|*.fp3", the second filter.
    dialog.SetFilter(compressorKnown
                         ? plain + QLatin1Char('|') + frxResources().Get(QStringLiteral("clComprPreparedRepFilter"))
                         : plain);
    dialog.SetDefaultExt(QStringLiteral("fp3"));
    platform::PrepareSaveDialog(dialog, frxSaveFolder(), frxReportFileNameAs(OwnReport(), QStringLiteral(".fp3")));
    if (!dialog.Execute() || dialog.FileName().isEmpty())
        return;
    const QString chosen = platform::ChosenFileAs(dialog, QStringLiteral(".fp3"));
    if (chosen.isEmpty())
        return;
    workspace_->viewport()->update();
    // Filter numbers start at 1, and the second filter exists only when a compressor is
    // registered.
    if (TfrxReport* report = OwnReport())
        report->ReportOptions()->SetCompressed(compressorKnown && dialog.FilterIndex() == 2);
    SaveToFile(chosen);
}

void TfrxPreview::SaveToFile(const QString& fileName)
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    Lock();
    // Declared before the write, so a failed save also unlocks the view and hides the message.
    const platform::TScopeExit unlock([this] { Unlock(); });
    ShowMessage(frxResources().Get(QStringLiteral("clSaving")));
    PreviewPages()->SaveToFile(fileName);
}

void TfrxPreview::LoadFromFile()
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(frxResources().Get(QStringLiteral("clFP3files")) + QStringLiteral(" (*.fp3)|*.fp3"));
    dialog.SetOptions(dialog.Options() | (1u << platform::ofFileMustExist));
    if (!dialog.Execute() || dialog.FileName().isEmpty())
        return;
    workspace_->viewport()->update();
    // A file that cannot be read leaves the window with the pages it showed.
    platform::TMemoryStream shown;
    // A full copy of the shown pages is held in memory until the new file has been read.
    PreviewPages()->SaveToStream(shown);
    try {
        LoadFromFile(dialog.FileName());
    } catch (...) {
        // Writing left the position at the end, so it goes back to the start. LoadFromFile's guard
        // has already unlocked the control, and the restoring load can lock it again.
        shown.SetPosition(0);
        LoadFromStream(shown);
        // Passed on after the old pages are back, so the caller still learns of the failure;
        // HandleKey shows it through RunCommand.
        throw;
    }
}

void TfrxPreview::LoadFromFile(const QString& fileName)
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    Lock();
    // Runs on failure too: the view goes to the first page, the outline is read again, and Unlock
    // lays out whatever the store then holds.
    const platform::TScopeExit done([this] {
        SetPageNo(1);
        UpdateOutline();
        Unlock();
    });
    ShowMessage(frxResources().Get(QStringLiteral("clLoading")));
    PreviewPages()->LoadFromFile(fileName, false);
}

void TfrxPreview::LoadFromStream(platform::TStream& stream)
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    Lock();
    const platform::TScopeExit done([this] {
        SetPageNo(1);
        UpdateOutline();
        Unlock();
    });
    ShowMessage(frxResources().Get(QStringLiteral("clLoading")));
    PreviewPages()->LoadFromStream(stream, false);
}

void TfrxPreview::Clear()
{
    if (running_ || PreviewPages() == nullptr)
        return;
    Lock();
    {
        const platform::TScopeExit unlock([this] { Unlock(); });
        PreviewPages()->Clear();
    }
    // Emptied by hand because UpdatePages returns early for a store without pages and would leave
    // the old rectangles in place.
    workspace_->PageList().Clear();
    thumbnail_->PageList().Clear();
    UpdateOutline();
    SetPageNo(1);
    workspace_->SetHorzRange(0);
    workspace_->SetVertRange(0);
    if (thumbnail_->isVisible()) {
        thumbnail_->SetHorzRange(0);
        thumbnail_->SetVertRange(0);
    }
    InvalidatePages();
}

void TfrxPreview::AddPage()
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    PreviewPages()->AddEmptyPage(pageNo_ - 1);
    // The layout comes before SetPageNo, which scrolls by the rectangles it makes.
    UpdatePages();
    SetPageNo(pageNo_);
}

void TfrxPreview::DeletePage()
{
    if (running_ || searching_ || PreviewPages() == nullptr)
        return;
    PreviewPages()->DeletePage(pageNo_ - 1);
    if (pageNo_ >= PageCount())
        SetPageNo(pageNo_ - 1);
    UpdatePages();
    FirePageChanged();
}

namespace {

// Every object of the page goes straight onto it at its place on the page,
// keeps nothing that ties it to data, and the emptied bands go.
void FlattenPreparedPage(TfrxReportPage& page)
{
    struct Move {
        TfrxComponent* object;
        double left;
        double top;
    };
    // Places are collected before any object is moved, since an absolute place depends on the
    // parents. A text at 20 in a band at 100 is noted as 120 and gets that as its top on the page.
    std::vector<Move> moves;
    std::vector<TfrxComponent*> bands;
    for (TfrxComponent* object : page.AllObjects()) {
        if (auto* view = dynamic_cast<TfrxView*>(object)) {
            view->SetDataField(QString());
            view->SetDataSet(nullptr);
            view->SetRestrictions(0);
        }
        if (dynamic_cast<TfrxBand*>(object) != nullptr)
            bands.push_back(object);
        else if (object->Parent() != &page)
            moves.push_back({object, object->AbsLeft(), object->AbsTop()});
    }
    for (const Move& m : moves) {
        m.object->SetParent(&page);
        m.object->SetLeft(m.left);
        m.object->SetTop(m.top);
        m.object->SetParentFont(false);
        auto* view = dynamic_cast<TfrxView*>(m.object);
        // These alignments now refer to the page instead of the band and would pull the object
        // away from the place just set.
        if (view != nullptr && (view->Align() == TfrxAlign::baBottom || view->Align() == TfrxAlign::baClient))
            view->SetAlign(TfrxAlign::baNone);
    }
    // Deleted last, when their objects already hang on the page.
    for (TfrxComponent* band : bands)
        delete band;
}

} // namespace

void TfrxPreview::Edit()
{
    TfrxCustomPreviewPages* store = PreviewPages();
    if (running_ || searching_ || store == nullptr)
        return;
    TfrxComponent* prepared = store->GetPage(pageNo_ - 1);
    if (prepared == nullptr)
        return;
    // The store keeps the page it had when the designer fails.
    RunCommand([&] {
        TfrxReport temporary(nullptr);
        // A dot-matrix page is copied into a page of its own class, not into a plain report page.
        const platform::TClassInfo& kind = dynamic_cast<TfrxDMPPage*>(prepared) != nullptr
            ? TfrxDMPPage::StaticClassInfo()
            : TfrxReportPage::StaticClassInfo();
        // The copy is read outside any report: a report would merge the
        // objects of equal names, and the rows of a prepared page share the
        // names of their source objects.
        std::unique_ptr<TfrxReportPage> copy(dynamic_cast<TfrxReportPage*>(kind.CreateComponent(nullptr)));
        if (!copy)
            return;
        copy->AssignAll(prepared);
        TfrxReportPage* page = copy.get();
        page->SetParent(&temporary);
        // The page now belongs to the temporary report, so the smart pointer must let go of it.
        copy.release();
        FlattenPreparedPage(*page);
        // Leaving the designer without accepting ends here, before the store is touched.
        if (!temporary.DesignPreviewPage())
            return;
        Lock();
        const platform::TScopeExit unlock([this] { Unlock(); });
        store->ModifyPage(pageNo_ - 1, page);
    });
}

void TfrxPreview::ShowTemplate()
{
    auto* store = dynamic_cast<TfrxPreviewPages*>(PreviewPages());
    if (running_ || searching_ || store == nullptr)
        return;
    TfrxReport temporary(nullptr);
    // The pages are only lent: they leave the report before it goes, also
    // when the designer fails.
    const platform::TScopeExit giveBack([&temporary] {
        // Going from the back until the list is empty relies on SetParent(nullptr) taking the
        // object out of Objects.
        while (!temporary.Objects().empty())
            temporary.Objects().back()->SetParent(nullptr);
    });
    RunCommand([&] {
        for (int i = 0; i < store->SourcePageCount(); ++i)
            store->SourcePage(i)->SetParent(&temporary);
        temporary.DesignReport(true);
    });
}

void TfrxPreview::PageSetupDlg()
{
    TfrxReport* report = OwnReport();
    if (running_ || searching_ || report == nullptr || PreviewPages() == nullptr)
        return;
    auto* page = dynamic_cast<TfrxReportPage*>(PreviewPages()->GetPage(pageNo_ - 1));
    if (page == nullptr)
        return;
    TfrxPageSettingsForm dialog(this);
    dialog.FPage = page;
    dialog.FReport = report;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // For all pages, the settings go from the edited prepared page onto the report's own pages,
    // and the whole report is built from them. The store is not changed directly in this case.
    if (dialog.NeedRebuild()) {
        const TfrxReportPage* chosen = page;
        for (TfrxComponent* object : report->Objects()) {
            auto* reportPage = dynamic_cast<TfrxReportPage*>(object);
            if (reportPage == nullptr)
                continue;
            reportPage->SetOrientation(chosen->Orientation());
            reportPage->SetPaperWidth(chosen->PaperWidth());
            reportPage->SetPaperHeight(chosen->PaperHeight());
            reportPage->SetPaperSize(chosen->PaperSize());
            reportPage->SetLeftMargin(chosen->LeftMargin());
            reportPage->SetRightMargin(chosen->RightMargin());
            reportPage->SetTopMargin(chosen->TopMargin());
            reportPage->SetBottomMargin(chosen->BottomMargin());
        }
        report->PrepareReport(true);
        return;
    }
    Lock();
    const platform::TScopeExit unlock([this] { Unlock(); });
    // For the one page, the edited page is written back into the store while the view is locked.
    PreviewPages()->ModifyPage(pageNo_ - 1, page);
}

void TfrxPreview::ShowMessage(const QString& text)
{
    // Centred across and a third of the way down: in a window 800 wide the panel starts at 270.
    messagePanel_->move((width() - 260) / 2, (height() - 75) / 3);
    messageLabel_->setText(text);
    messagePanel_->show();
    messagePanel_->raise();
    // Painted at once, because the save or load that follows does not return to the event loop
    // first.
    messagePanel_->repaint();
}

void TfrxPreview::HideMessage()
{
    messagePanel_->hide();
    cancelButton_->hide();
}

void TfrxPreview::MouseWheelScroll(int delta, bool horizontal, bool zoom)
{
    if (delta == 0)
        return;
    // Only the direction counts, not the size of the wheel step: one event scrolls 20 pixels or
    // changes the zoom by 0.1, down to 0.3 at the lowest.
    const int sign = delta > 0 ? 1 : -1;
    if (zoom) {
        SetZoom(std::max(0.3, zoom_ + sign / 10.0));
        return;
    }
    if (horizontal)
        workspace_->SetHorzPosition(workspace_->HorzPosition() - 20 * sign);
    else
        workspace_->SetVertPosition(workspace_->VertPosition() - 20 * sign);
}

void TfrxPreview::SearchFrom()
{
    if (searching_)
        return;
    // A search through thousands of pages takes long: the window answers
    // between pages, so that Esc and its close stop the search as they stop
    // a build, and its commands wait meanwhile.
    searching_ = true;
    // Reset here, or a stop from the previous search would end this one after its first page.
    stopSearch_ = false;
    if (OnStateChanged)
        OnStateChanged();
    {
        const platform::TScopeExit done([this] {
            searching_ = false;
            if (OnStateChanged)
                OnStateChanged();
        });
        workspace_->FindInPages([this] {
            platform::ProcessMessages();
            // The stop flag is read right after the waiting events are handled, so Esc or a close
            // takes effect before another page is drawn.
            return !stopSearch_ && !platform::Terminated();
        });
    }
    // The search scrolls only as far as the found text needs, which may
    // leave the top of the view on an earlier page: the page box and the
    // frame follow the found text's page, the view stays where it is.
    if (frxPreviewSearch().found) {
        workspace_->SetDisableUpdate(true);
        const platform::TScopeExit restore([this] { workspace_->SetDisableUpdate(false); });
        SetPageNo(workspace_->LastFoundPage() + 1);
    }
    allowF3_ = true;
}

void TfrxPreview::Find()
{
    if (searching_)
        return;
    TfrxSearchDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TfrxPreviewSearch& search = frxPreviewSearch();
    search.text = dialog.TextE->text();
    search.caseSensitive = dialog.CaseCB->isChecked();
    // A search not started from the top begins at the current page, and the record of -1 makes its
    // first run count.
    workspace_->SetLastFoundPage(dialog.TopCB->isChecked() ? 0 : pageNo_ - 1);
    search.lastRecord = -1;
    SearchFrom();
}

void TfrxPreview::FindNext()
{
    // Set by a finished search and cleared by UpdatePages, so after a new layout the user has to
    // start with Find again.
    if (allowF3_)
        SearchFrom();
}

bool TfrxPreview::FindText(const QString& text, bool fromTop, bool caseSensitive)
{
    if (searching_)
        return false;
    TfrxPreviewSearch& search = frxPreviewSearch();
    search.text = text;
    search.caseSensitive = caseSensitive;
    workspace_->SetLastFoundPage(fromTop ? 0 : pageNo_ - 1);
    search.lastRecord = -1;
    SearchFrom();
    // The search runs to its end within this call, so the shared state already tells the result.
    return search.found;
}

bool TfrxPreview::FindTextFound() const
{
    return frxPreviewSearch().found;
}

void TfrxPreview::FindTextClear()
{
    TfrxPreviewSearch& search = frxPreviewSearch();
    search.lastRecord = -1;
    search.found = false;
    // Back to the first page, where a later search without a start of its own would begin.
    workspace_->SetLastFoundPage(0);
    InvalidatePages();
}

// Returns true when the key was used up, and the callers pass other keys on to their base class.
// The workspace and the control share it, so keys work the same whichever has the focus.
bool TfrxPreview::HandleKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Up:
        workspace_->SetVertPosition(workspace_->VertPosition() - 8);
        return true;
    case Qt::Key_Down:
        workspace_->SetVertPosition(workspace_->VertPosition() + 8);
        return true;
    case Qt::Key_Left:
        workspace_->SetHorzPosition(workspace_->HorzPosition() - 8);
        return true;
    case Qt::Key_Right:
        workspace_->SetHorzPosition(workspace_->HorzPosition() + 8);
        return true;
    case Qt::Key_PageUp:
        if (ctrl)
            Prior();
        else
            workspace_->SetVertPosition(workspace_->VertPosition() - 300);
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            Next();
        else
            workspace_->SetVertPosition(workspace_->VertPosition() + 300);
        return true;
    case Qt::Key_Home:
        First();
        return true;
    case Qt::Key_End:
        Last();
        return true;
    // F3 counts as handled even when the report offers no search, so it goes no further.
    case Qt::Key_F3:
        if (HasButton(pbFind))
            FindNext();
        return true;
    case Qt::Key_P:
        // Without Ctrl, or when the report's options leave the button out, the key is reported as
        // unused.
        if (ctrl && HasButton(pbPrint)) {
            RunCommand([this] { Print(); });
            return true;
        }
        return false;
    case Qt::Key_S:
        if (ctrl && HasButton(pbSave)) {
            RunCommand([this] { SaveToFile(); });
            return true;
        }
        return false;
    case Qt::Key_F:
        if (ctrl && HasButton(pbFind)) {
            Find();
            return true;
        }
        return false;
    case Qt::Key_O:
        if (ctrl && HasButton(pbLoad)) {
            RunCommand([this] { LoadFromFile(); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TfrxPreview::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

void TfrxPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fitting modes and the rows both depend on the control's size.
    if (PreviewPages() != nullptr)
        UpdatePages();
}

} // namespace vizadivive
