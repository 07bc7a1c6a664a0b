/*
 * Turns mouse events on the preview's page surface into scrolling, link jumps, script clicks,
 * drill-down and page editing. HitTest leaves what lies under the pointer in FSaveFoundView or
 * FDrillDownView, and the page of a found object in FSaveEndPage; the press handler runs it again
 * and hands the result to ObjectClick or DrillDownToggle. FDown is set by a press and cleared by
 * the release, and while it is set, moves scroll the pages instead of testing for objects. FBusy
 * turns away moves, presses and double clicks that arrive while an earlier move or press is still
 * at work.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace zivurozuzidev {

namespace {

// The platform's mouse button and shift state, as the click handlers of
// scripts take them.
int ButtonNumber(Qt::MouseButton button)
{
    // The left button falls under the default, together with any button not named here.
    switch (button) {
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
    }
}

int ShiftBits(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons)
{
    // Each key or button has a bit of its own, so combinations add up: Shift and Ctrl held with
    // the left button give 1 + 4 + 8 = 13.
    int bits = 0;
    if (shift & Qt::ShiftModifier)
        bits |= 1 << 0;
    if (shift & Qt::AltModifier)
        bits |= 1 << 1;
    if (shift & Qt::ControlModifier)
        bits |= 1 << 2;
    if (buttons & Qt::LeftButton)
        bits |= 1 << 3;
    if (buttons & Qt::RightButton)
        bits |= 1 << 4;
    if (buttons & Qt::MiddleButton)
        bits |= 1 << 5;
    return bits;
}

// A click runs report code (handlers, links, a rebuild): what fails there is
// shown to the user here, since nothing may leave an event handler.
template <class F>
void ShowingFailures(F work)
{
    // The text is kept outside the try block, so the message box opens only after the exception
    // has been dealt with.
    QString failure;
    try {
        work();
        return;
    } catch (const platform::Exception& error) {
        failure = error.Message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    platform::MessageBox(failure, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace

void TRMDrawPanel::SetPanelCursor(int cursor)
{
    // The number is kept beside the widget's cursor because the press and release handlers compare
    // it with the preview's default and down cursors.
    FCursor = cursor;
    setCursor(platform::CursorOf(cursor));
}

void TRMDrawPanel::HitTest(const QPoint& point)
{
    TRMVirtualPreview& preview = FPreview;
    TRMReport* report = preview.FReport;
    // Both results are cleared first, so a pointer between pages or over empty paper leaves
    // nothing to click.
    FSaveFoundView = nullptr;
    FDrillDownView = nullptr;
    int cursor = preview.FDefaultCursor;
    QString status;
    preview.FHRuler->SetGuides(point.x() + FHRulerOffset - 10);
    preview.FVRuler->SetGuides(point.y() + FVRulerOffset - 10);
    TRMEndPages* pages = preview.EndPages();
    for (int index : FVisiblePages) {
        TRMEndPage* page = pages != nullptr ? pages->Pages(index) : nullptr;
        if (page == nullptr)
            continue;
        const int left = page->PageRect.Left + preview.FOffsetLeft;
        const int top = page->PageRect.Top + preview.FOffsetTop;
        const int right = page->PageRect.Right + preview.FOffsetLeft;
        const int bottom = page->PageRect.Bottom + preview.FOffsetTop;
        // The right and bottom edges lie outside the page, so of two pages that touch, just one
        // takes the point.
        if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom)
            continue;
        // Screen pixels go back to unscaled page units: with left at 100 and a scale of 2, a
        // pointer at x = 300 gives 100.
        const int x = int(std::lround((point.x() - left) / preview.FScale));
        const int y = int(std::lround((point.y() - top) / preview.FScale));
        // The page's objects have to be loaded before Page() is read; a page that still has none
        // is passed over.
        page->GetCachePage(report);
        const TRMReportPage* objects = page->Page();
        if (objects == nullptr)
            continue;
        const int marginLeft = page->spMargin(0);
        const int marginTop = page->spMargin(1);
        TRMView* header = nullptr;
        // The walk runs from the last object to the first, and the first hit that is not a band
        // ends it, so of overlapping objects the later one wins.
        for (int i = objects->Count() - 1; i >= 0; --i) {
            auto* view = dynamic_cast<TRMView*>(objects->Objects(i));
            if (view == nullptr || x < view->spLeft() + marginLeft || x >= view->spRight() + marginLeft
                || y < view->spTop() + marginTop || y >= view->spBottom() + marginTop)
                continue;
            if (view->IsBand()) {
                // Bands are never clicked themselves. A group header with drill-down is only
                // remembered, since an object lying on it may carry a link of its own.
                if (const auto* group = dynamic_cast<const TRMBandGroupHeader*>(view);
                    group != nullptr && group->DrillDown())
                    header = view;
                continue;
            }
            FSaveFoundView = view;
            if (!view->Url().isEmpty()) {
                status = view->Url();
                cursor = platform::crHandPoint;
            } else if (view->Cursor() != 0) {
                cursor = view->Cursor();
            }
            break;
        }
        // A link beats the drill-down, but a plain object on the header gives way to it. Without
        // CanRebuild the header is not offered, since toggling it means building the report again.
        if (cursor != platform::crHandPoint && header != nullptr && report->CanRebuild) {
            FSaveFoundView = nullptr;
            FDrillDownView = header;
            cursor = platform::crHandPoint;
        }
        if (FSaveFoundView != nullptr) {
            // The index counts from zero and the stored page number from one.
            FSavePageNo = index + 1;
            FSaveEndPage = page;
            break;
        }
    }
    SetPanelCursor(cursor);
    preview.SetStatusText(1, status);
}

void TRMDrawPanel::mouseMoveEvent(QMouseEvent* event)
{
    TRMVirtualPreview& preview = FPreview;
    if (FBusy || !preview.FPaintAllowed || preview.FReport == nullptr)
        return;
    FBusy = true;
    const platform::TScopeExit idle([this] { FBusy = false; });
    const QPoint point = event->position().toPoint();
    if (FDown) {
        // The pages slide under the pointer during a drag, so an earlier hit no longer holds.
        FSaveFoundView = nullptr;
        FDrillDownView = nullptr;
        // The content follows the hand: moving the pointer from x = 100 to 90 raises the scroll
        // position by 10.
        preview.HScrollBar()->SetPosition(preview.HScrollBar()->Position() + FLastX - point.x());
        preview.VScrollBar()->SetPosition(preview.VScrollBar()->Position() + FLastY - point.y());
        FLastX = point.x();
        FLastY = point.y();
        return;
    }
    HitTest(point);
}

void TRMDrawPanel::mousePressEvent(QMouseEvent* event)
{
    TRMVirtualPreview& preview = FPreview;
    if (FBusy || preview.EndPages() == nullptr || !preview.FPaintAllowed)
        return;
    if (FCursor == preview.FDefaultCursor)
        SetPanelCursor(preview.FDownCursor);
    const QPoint point = event->position().toPoint();
    // A press counts as the second of a double click when it is close to the last one in both time
    // and place. The clock is then made invalid, so a third quick press starts afresh.
    FDoubleClickFlag = pressClock_.isValid() && pressClock_.elapsed() <= QApplication::doubleClickInterval()
                       && (point - pressPoint_).manhattanLength() <= QApplication::startDragDistance();
    pressClock_.start();
    pressPoint_ = point;
    if (FDoubleClickFlag) {
        // Opening the page editor is what the double click does.
        pressClock_.invalidate();
        return;
    }
    FBusy = true;
    const platform::TScopeExit idle([this] { FBusy = false; });
    preview.FScrollBox->setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // What lies under the pointer now: a page redrawn since the last move
    // has loaded its objects again.
    const int cursor = FCursor;
    HitTest(point);
    // HitTest has just set a hover cursor; the one chosen for the press is put back over it.
    SetPanelCursor(cursor);
    FDown = true;
    FLastX = point.x();
    FLastY = point.y();
    ShowingFailures([&] {
        // ObjectClick changes jumpTo when the click asks for another page; as long as it equals
        // the current page, no jump follows.
        int jumpTo = preview.FCurPage;
        bool handled = false;
        if (FSaveFoundView != nullptr) {
            handled = ObjectClick(FSaveFoundView, event->button(), event->modifiers(), jumpTo);
        } else if (FDrillDownView != nullptr) {
            DrillDownToggle(FDrillDownView);
            handled = true;
        }
        // A click that was dealt with must not go on as a drag when the pointer moves next.
        if (handled)
            FDown = false;
        if (jumpTo != preview.FCurPage) {
            preview.SetCurPage(jumpTo);
            preview.ShowPageStatus();
        }
    });
}

void TRMDrawPanel::mouseReleaseEvent(QMouseEvent*)
{
    if (!FPreview.FPaintAllowed)
        return;
    FDown = false;
    // Only the closed hand is taken back; a link's or an object's own cursor stays as HitTest left
    // it.
    if (FCursor == FPreview.FDownCursor)
        SetPanelCursor(FPreview.FDefaultCursor);
}

void TRMDrawPanel::mouseDoubleClickEvent(QMouseEvent*)
{
    FDown = false;
    if (FBusy)
        return;
    // EditPage counts pages from zero, FCurPage from one.
    ShowingFailures([this] { FPreview.EditPage(FPreview.FCurPage - 1); });
}

bool TRMDrawPanel::ObjectClick(TRMView* view, Qt::MouseButton button, Qt::KeyboardModifiers shift, int& jumpTo)
{
    TRMVirtualPreview& preview = FPreview;
    TRMReport* report = preview.FReport;
    bool handled = false;
    // Objects of the report (not add-ins) carry the click handlers.
    auto* reportView = dynamic_cast<TRMReportView*>(view);
    const QString url = view->Url();
    if (url.startsWith(u'#')) {
        int page = 0;
        int position = 0;
        if (report->GetAnchorPosition(url.mid(1), page, position)) {
            // GotoPosition has already moved the preview, so jumpTo takes the new current page and
            // the caller does not jump a second time.
            preview.GotoPosition(page - 1, position);
            jumpTo = preview.FCurPage;
        }
    } else if (url.startsWith(u'@')) {
        bool number = false;
        const int page = RMCleanNumberText(url.mid(1)).toInt(&number);
        // The jump itself is left to the press handler: "@5" only sets jumpTo to 5, and text that
        // is no number leaves it alone.
        if (number)
            jumpTo = page;
    } else if (!url.isEmpty()) {
        // A script handler for links takes the place of opening the address.
        if (reportView != nullptr && reportView->OnPreviewClickUrl().Assigned()) {
            std::vector<platform::Variant> args{platform::Variant::FromObject(view)};
            reportView->OnPreviewClickUrl().Invoke(args);
            handled = true;
        } else if (platform::IsWebAddress(url)) {
            // Report data decides what a link says: only web and mail
            // addresses leave the program.
            RMShellExecute(QStringLiteral("open"), url, QString(), QString());
        }
    }

    // The object's own click handler goes before the report's general one; the two never both run
    // for one click.
    const bool ownHandler = reportView != nullptr && reportView->OnPreviewClick().Assigned();
    if (!ownHandler && !report->OnObjectClick)
        return handled;
    FDown = false;
    bool modified = false;
    if (ownHandler) {
        // The fourth argument is the handler's answer: it starts as false and is read back after
        // the call to learn whether the page was changed.
        std::vector<platform::Variant> args{platform::Variant::FromObject(view), ButtonNumber(button),
                                            ShiftBits(shift, button), false};
        reportView->OnPreviewClick().Invoke(args);
        modified = args[3].AsBoolean();
    } else {
        report->OnObjectClick(view, button, shift, modified);
    }
    if (modified && FSaveEndPage != nullptr) {
        // The page keeps what the handler changed: its stored records are
        // written again and its objects made from them.
        FSaveFoundView = nullptr;
        // Writing comes before reading: the other way round, the old records would replace the
        // handler's changes. The found view was dropped above because the objects are made anew.
        FSaveEndPage->ObjectsToStream(report);
        FSaveEndPage->StreamToObjects(report, true);
        if (preview.FCurPage == jumpTo)
            preview.RedrawAll(false);
    }
    return true;
}

void TRMDrawPanel::DrillDownToggle(TRMView* header)
{
    TRMReport* report = FPreview.FReport;
    const auto* group = dynamic_cast<const TRMBandGroupHeader*>(header);
    // The key joins the header's name and its tag, so groups printed from the same band can be
    // opened one by one. A key already listed is removed, and a missing one is added.
    const QString key = header->Name() + QLatin1Char('.') + (group != nullptr ? group->DrillDownTag() : QString());
    if (!report->DrillDownList.removeOne(key))
        report->DrillDownList.append(key);
    // Building the report again replaces the prepared pages, so no pointer into them may be kept
    // across the call.
    FSaveEndPage = nullptr;
    FDrillDownView = nullptr;
    FPreview.RefreshReport();
}

} // namespace zivurozuzidev
