/*
 * Turns the stored pages into output: drawing them on a canvas, answering the mouse over them,
 * printing them and feeding them to export filters. Each path asks the store for a rebuilt page by
 * index and works on that cached object, so the margin, position and printing settings written to
 * it must be put back or the cache cleared. Print restores its options after a PrintJob, which
 * calls back into DrawPage for each sheet, while Export hands the pages to an ExportWalk. A cancel
 * travels through the report's Terminated flag, which both walks read between steps. The view last
 * under the mouse is shared state that points into a rebuilt page, so code that replaces pages
 * lets go of it.
 */
#include "vizadivive/engine/preview_pages.h"

#include "platform/runtime/down_cast.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/widgets/cursors.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/engine/print_dialog.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

// Drawing, printing and export of prepared pages: each page is rebuilt from
// the store, drawn or walked, and dropped from the cache again, so only one
// rebuilt page is held at a time.
namespace vizadivive {

namespace {

using platform::Exception;
// Ends an export the user cancelled; not an error.
KELVORA_DECLARE_EXCEPTION(EExportTerminated, Exception)

// Page sizes, scales and positions come from templates and may be anything:
// kept within a range the margins and offsets added here cannot overflow.
int Round(double value)
{
    // This test has to come before the clamp, because clamping a NaN yields NaN again and
    // converting that to int is undefined. Infinities become 0 too, not the nearest limit.
    if (!std::isfinite(value))
        return 0;
    // The limit of 1e9 is less than half of what an int holds, so the sum of two rounded values
    // still fits.
    return int(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

// Whether the device rectangle can show on the canvas: inside its image and
// its clip. A canvas drawing through a painter shows everything it is given.
bool RectVisible(const platform::TCanvas& canvas, const QRect& rect)
{
    // A clip of one box (the usual page clip) needs no region arithmetic.
    if (rect.isValid() && (!canvas.HasClip() || canvas.ClipRegion().rectCount() <= 1)) {
        // Narrowing one box step by step is enough here. An empty clip has an empty bounding box,
        // which makes the result empty and the rectangle not visible.
        QRect box = rect;
        if (canvas.Image())
            box &= canvas.Image()->rect();
        if (canvas.HasClip())
            box &= canvas.ClipRegion().boundingRect();
        return !box.isEmpty();
    }
    // This path serves a clip of several boxes, whose bounding box would also cover the gaps
    // between them, and rectangles that are not valid. Without an image the region starts as the
    // rectangle itself, so that only the clip can rule it out.
    QRegion visible = canvas.Image() ? QRegion(canvas.Image()->rect()) : QRegion(rect);
    if (canvas.HasClip())
        visible = visible.intersected(canvas.ClipRegion());
    return visible.intersects(rect);
}

// The progress of one print or export, as the report shows it: a progress
// window with a cancel button that stops the work through the report's
// Terminated flag. Nothing shows in thread-safe mode or when the report
// asks for no progress.
class ReportProgress {
public:
    // When one of the conditions fails, window_ stays empty, and that alone is what later turns
    // Step into a call without effect.
    ReportProgress(TfrxReport& report, TfrxProgressType type, bool wanted) : report_(report), type_(type)
    {
        if (report.EngineOptions()->EnableThreadSafe() || !wanted || !report.ShowProgress())
            return;
        window_ = std::make_unique<TfrxProgress>();
        window_->Execute(0, QString(), true, false);
    }
    void Step(int n)
    {
        // Without a window nothing is pumped here either. The callers process messages themselves
        // after each page, unless thread-safe mode is on.
        if (!window_)
            return;
        const char* key = type_ == ptPrinting ? "prPrinting" : "prExporting";
        window_->SetMessage(platform::Format(frxResources().Get(QString::fromLatin1(key)), {n}));
        // The flag is copied before the messages are processed, so a cancel pressed during the
        // pumping below reaches the report at the next Step.
        if (window_->Terminated())
            report_.SetTerminated(true);
        platform::ProcessMessages();
    }

private:
    TfrxReport& report_;
    TfrxProgressType type_;
    std::unique_ptr<TfrxProgress> window_;
};

// Sheets along each side: x across a by c, y down b by d, or the turned
// sheet when that needs fewer.
struct SheetGrid {
    int x = 1;
    int y = 1;
    bool rotated = false;
};

// Both ways of laying the sheet are counted and compared by their total. With 2 by 2 sheets
// upright and 3 by 1 turned, the turned grid wins with 3 against 4. A tie keeps the upright sheet,
// since the comparison is strict.
SheetGrid CountSheets(double a, double b, double c, double d)
{
    SheetGrid grid{SheetCount(a, c), SheetCount(b, d), false};
    const int x = SheetCount(a, d);
    const int y = SheetCount(b, c);
    if (x * y < grid.x * grid.y)
        grid = {x, y, true};
    return grid;
}

// The geometry of one printer in device units.
struct Device {
    // The two resolutions must stay declared before the margins: members are initialised in the
    // order of declaration, and the margins are calculated from dpiX and dpiY.
    double dpiX;
    double dpiY;
    double left;
    double top;
    double right;
    double bottom;

    // Margins come in millimetres, so 5 mm at 600 dpi become 5 * 600 / 25.4, about 118 units. The
    // values are a snapshot, which is why the print paths build a Device only after setting the
    // printer's parameters.
    explicit Device(const TfrxCustomPrinter& printer)
        : dpiX(printer.DPI().x()), dpiY(printer.DPI().y()), left(printer.LeftMargin() * dpiX / 25.4),
          top(printer.TopMargin() * dpiY / 25.4), right(printer.RightMargin() * dpiX / 25.4),
          bottom(printer.BottomMargin() * dpiY / 25.4)
    {
    }
};

} // namespace

// Draws the page itself first and then the views on it that are meant for this kind of canvas. An
// index outside the pages, or no canvas, draws nothing.
void TfrxPreviewPages::DrawPage(int index, platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                double offsetY)
{
    auto* page = dynamic_cast<TfrxReportPage*>(GetPage(index));
    if (!page || !canvas)
        return;
    const double leftMargin = page->LeftMargin();
    const double rightMargin = page->RightMargin();
    // The index counts from 0, so an odd index is the second, fourth and so on page. The margins
    // are exchanged on the cached page object, since the page's own drawing reads them from there.
    const bool mirrored = page->MirrorMargins() && index % 2 == 1;
    if (mirrored) {
        page->SetLeftMargin(rightMargin);
        page->SetRightMargin(leftMargin);
    }
    const bool printing = dynamic_cast<TfrxPrinterCanvas*>(canvas) != nullptr;
    const bool hadClip = canvas->HasClip();
    const QRegion clip = canvas->ClipRegion();
    // Runs on every way out, including an exception from a view's drawing. Otherwise the cached
    // page would keep its swapped margins and be mirrored back at the next call. A printer canvas
    // keeps the clip its caller set, which PrintSplit relies on.
    const platform::TScopeExit restore([&] {
        if (mirrored) {
            page->SetLeftMargin(leftMargin);
            page->SetRightMargin(rightMargin);
        }
        if (!printing) {
            if (hadClip)
                canvas->SetClipRegion(clip);
            else
                canvas->ResetClip();
        }
    });
    // Intersecting, rather than replacing, keeps a clip the caller has already narrowed. Paper
    // sizes are in millimetres, and the 1 is taken off because the corners of the rectangle are
    // inclusive.
    if (!printing) {
        canvas->IntersectClipRect({Round(offsetX), Round(offsetY),
                                   Round(page->PaperWidth() * fr01cm * scaleX + offsetX) - 1,
                                   Round(page->PaperHeight() * fr01cm * scaleY + offsetY) - 1});
    }
    page->SetIsPrinting(printing);
    page->Draw(canvas, scaleX, scaleY, offsetX, offsetY);

    // Only now does the origin move from the corner of the paper to the corner inside the margins,
    // because the page is drawn from the former and its objects from the latter. The left margin
    // read here is already the mirrored one.
    offsetX += page->LeftMargin() * fr01cm * scaleX;
    offsetY += page->TopMargin() * fr01cm * scaleY;
    // A metafile records what is drawn, so nothing is left out of it for lying outside a visible
    // area.
    const bool metafile = canvas->Kind() == platform::TCanvasKind::ckMetafile;
    const quint8 shown = printing ? vsPrint : vsPreview;
    for (TfrxComponent* object : page->AllObjects()) {
        auto* view = platform::DownCast<TfrxView>(object);
        if (!view || !(view->Visibility() & shown))
            continue;
        // The box is 20 device units wider on each side than the object, so that what is drawn
        // slightly outside its bounds is not lost. An object at 100 with width 50 at scale 2 gives
        // 180 to 320 before the offset is added.
        const QRect area = QRect(QPoint(Round(view->AbsLeft() * scaleX) - 20, Round(view->AbsTop() * scaleY) - 20),
                                 QPoint(Round((view->AbsLeft() + view->Width()) * scaleX + 20),
                                        Round((view->AbsTop() + view->Height()) * scaleY + 20)))
                               .translated(Round(offsetX), Round(offsetY));
        if (!metafile && !RectVisible(*canvas, area))
            continue;
        // The flag is set just for this one draw and cleared after it, since the view lives on in
        // the page cache and may next be drawn on the screen.
        view->SetIsPrinting(printing);
        if (auto* memo = platform::DownCast<TfrxCustomMemoView>(view)) {
            // Totals, copy number and scale belong to the run and not to the stored page, so the
            // text object receives them anew right before each draw.
            memo->TotalPages = Count();
            memo->CopyNo = copyNo_;
            memo->PrintScale = printScale_;
        }
        view->Draw(canvas, scaleX, scaleY, offsetX, offsetY);
        view->SetIsPrinting(false);
    }
}

// --- the mouse over a page -------------------------------------------------

namespace {

// Any button without a case of its own counts as left, including no button at all, as during a
// plain move.
platform::TMouseButton ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return platform::mbRight;
    case Qt::MiddleButton: return platform::mbMiddle;
    default: return platform::mbLeft;
    }
}

// The view's own hook, the program's event and the view's script handler,
// which may ask for a repaint.
void MouseEnterOrLeave(TfrxReport& report, TfrxView* view, bool leave, bool& refresh)
{
    if (leave)
        view->DoMouseLeave(&report, refresh);
    else
        view->DoMouseEnter(&report, refresh);
    const auto& event = leave ? report.OnMouseLeave : report.OnMouseEnter;
    if (event)
        event(view);
    const QString& handler = leave ? view->OnMouseLeave : view->OnMouseEnter;
    // The handler's parameters are the view at position 0 and refresh at position 1. What the
    // script leaves at position 1 replaces refresh, so it can ask for a repaint as well as take
    // back one asked for earlier.
    if (!handler.isEmpty()) {
        platform::Variant params = platform::VarArrayOf({platform::Variant::FromObject(view), refresh});
        report.DoParamEvent(handler, params, true);
        refresh = platform::VarArrayGet(params, {1}).AsBoolean();
    }
}

// Does nothing without a script handler. Otherwise the last parameter goes in as the report's
// Modified flag, and its value after the call becomes refresh.
void MouseUp(TfrxReport& report, TfrxView* view, int x, int y, platform::TMouseButton button,
             platform::TShiftState shift, bool& refresh)
{
    if (view->OnMouseUp.isEmpty())
        return;
    platform::Variant params = platform::VarArrayOf({platform::Variant::FromObject(view), x, y, int(button),
                                                     int(frxShiftStateToByte(shift)), report.Modified()});
    report.DoParamEvent(view->OnMouseUp, params, true);
    refresh = platform::VarArrayGet(params, {5}).AsBoolean();
}

// The script handler runs first. Its answer at position 3 is what the program's own event then
// receives as modified, so the order of the two matters.
void PreviewClick(TfrxReport& report, TfrxView* view, platform::TMouseButton button, platform::TShiftState shift,
                  bool& modified, bool dblClick)
{
    platform::Variant params = platform::VarArrayOf(
        {platform::Variant::FromObject(view), int(button), int(frxShiftStateToByte(shift)), modified});
    report.DoParamEvent(dblClick ? view->GetOnPreviewDblClick() : view->GetOnPreviewClick(), params, true);
    modified = platform::VarArrayGet(params, {3}).AsBoolean();
    const auto& event = dblClick ? report.OnDblClickObject : report.OnClickObject;
    if (event)
        event(view, button, shift, modified);
}

// Report data decides what a link says, so only the web and mail schemes
// go to the system's handler; anything else stays a text in the status bar.
void OpenUrl(const QString& value)
{
    // Strict parsing makes a malformed address an invalid QUrl instead of one that Qt has tried to
    // correct.
    if (platform::IsWebAddress(value))
        frxPrintPrompts().OpenUrl(QUrl(value, QUrl::StrictMode));
}

// A detail report's file, looked for in the folder of the previewed
// report's template and only there; empty when it is not inside it.
QString DetailTemplatePath(const TfrxReport& report, const QString& name)
{
    // An unsaved report has no folder to look in, so its detail reports can come only from the
    // program's OnLoadDetailTemplate handler.
    if (report.FileName().isEmpty() || name.isEmpty())
        return {};
    const QDir folder = QFileInfo(report.FileName()).absoluteDir();
    // Canonical paths have links and ".." resolved, so the comparison below is made on real
    // locations. A file that does not exist gives an empty path and is turned down with it.
    const QString base = folder.canonicalPath();
    const QString path = QFileInfo(folder.absoluteFilePath(name)).canonicalFilePath();
    // The slash after the folder keeps a neighbour with the same beginning out: for "/data/rep"
    // the file "/data/report2/a" does not match, while "/data/rep/sub/a" does.
    if (base.isEmpty() || path.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
        return {};
    return path;
}

// Needs a report with a preview, which FollowHyperlink has checked. The detail report belongs to
// this function until the tab takes it over, so on the failing path it is freed on return.
void OpenDetailReport(TfrxReport& report, const TfrxHyperlink& link)
{
    auto detail = std::make_unique<TfrxReport>(nullptr);
    // The program's handler has the first say. Only when there is none, or it answers false, is
    // the link's name looked up as a file.
    bool loaded = report.OnLoadDetailTemplate && report.OnLoadDetailTemplate(detail.get(), link.DetailReport(), link);
    if (!loaded) {
        const QString path = DetailTemplatePath(report, link.DetailReport());
        loaded = !path.isEmpty() && detail->LoadFromFile(path);
    }
    if (!loaded) {
        frxModelPrompts().ErrorMessage(platform::FileOpenErrorText(link.DetailReport(), QString()));
        return;
    }
    // The variables must be in place before the build, whose expressions read them.
    link.AssignVariables(detail->Variables());
    detail->PrepareReport();
    report.Preview()->AddPreviewTab(std::move(detail), link.Value(), link.TabCaption());
}

// The page is built from this report into a store of its own, with the
// report detached from the preview meanwhile so that the pages shown now are
// not cleared by the build.
void OpenDetailPage(TfrxReport& report, const TfrxHyperlink& link)
{
    auto* page = dynamic_cast<TfrxPage*>(report.FindObject(link.DetailPage()));
    TfrxCustomPreview* preview = report.Preview();
    if (page == nullptr || preview == nullptr)
        return;
    link.AssignVariables(report.Variables());
    TfrxCustomPreviewPages* shown = report.PreviewPages();
    // Constructed over the same report, since the detail page is one of this report's own pages.
    std::unique_ptr<TfrxCustomPreviewPages> pages = std::make_unique<TfrxPreviewPages>(&report);
    report.SetPreviewPages(pages.get());
    report.SetPreview(nullptr);
    bool built = false;
    // If the build throws, the report must get its former store back before pages is destroyed by
    // the unwinding, or it would be left pointing at a deleted store.
    try {
        built = report.PreparePage(page);
    } catch (...) {
        report.SetPreviewPages(shown);
        preview->Reattach(&report);
        throw;
    }
    if (built)
        preview->AddDetailPageTab(&report, pages, link.Value(), link.TabCaption(), link.DetailPage());
    // The preview shows that it has accepted the store by emptying the pointer. A store still here
    // means that the build failed or no tab was made; when it was taken, the report stays
    // connected to the new pages.
    if (pages != nullptr) {
        // Not shown: everything goes back as it was.
        report.SetPreviewPages(shown);
        preview->Reattach(&report);
    }
}

// Carries out a link according to its kind. An empty value does nothing, and the kinds that need a
// preview are passed over without one.
void FollowHyperlink(TfrxPreviewPages& store, const TfrxHyperlink& link)
{
    TfrxReport& report = *store.OwnerReport();
    TfrxCustomPreview* preview = report.Preview();
    const QString& value = link.Value();
    if (value.isEmpty())
        return;
    switch (link.Kind()) {
    case TfrxHyperlinkKind::hkURL: OpenUrl(value); break;
    case TfrxHyperlinkKind::hkAnchor:
        // The anchor stores its page counted from 0 and the preview counts from 1, so a stored 4
        // becomes page 5.
        if (TfrxXMLItem* anchor = store.FindAnchor(value); anchor && preview)
            preview->SetPosition(anchor->GetProp(QStringLiteral("page")).toInt() + 1,
                                 anchor->GetProp(QStringLiteral("top")).toInt());
        break;
    case TfrxHyperlinkKind::hkPageNumber: {
        bool number = false;
        // Text that is not a whole number is ignored instead of being taken as page 0, which toInt
        // alone would give.
        const int pageN = value.trimmed().toInt(&number);
        if (number && preview)
            preview->SetPageNo(pageN);
        break;
    }
    case TfrxHyperlinkKind::hkDetailReport:
    case TfrxHyperlinkKind::hkDetailPage:
        if (!preview)
            break;
        // Tabs are recognised by the link's value, so a second click on the same link goes back to
        // the open tab and builds nothing.
        if (preview->HasTab(value)) {
            preview->SwitchToTab(value);
        } else if (link.Kind() == TfrxHyperlinkKind::hkDetailReport) {
            OpenDetailReport(report, link);
            // Opening a tab changes what the preview shows, so the remembered view is dropped.
            // ObjectOver also reads this after a handler has run to learn whether the view was let
            // go.
            store.SetLastObjectOver(nullptr);
        } else {
            OpenDetailPage(report, link);
            store.SetLastObjectOver(nullptr);
        }
        break;
    case TfrxHyperlinkKind::hkCustom: break;
    }
}

} // namespace

// Finds the topmost view under the point, sends it the enter, leave, move and click calls, and
// follows its link or drill-down. The coordinates are in the scaled space of the preview, with the
// offset at the corner of the paper. Nothing happens while the engine is running, as the pages are
// still changing then.
void TfrxPreviewPages::ObjectOver(int index, int x, int y, Qt::MouseButton button, quint32 shift, double scale,
                                  double offsetX, double offsetY, int& cursor, TfrxMouseIntEvents mouseEvent)
{
    if (index < 0 || index >= Count() || EngineRunning() || !report_)
        return;
    auto* page = dynamic_cast<TfrxReportPage*>(GetPage(index));
    if (!page)
        return;
    // The same rule as in DrawPage, but here it is enough to choose the margin, so the cached page
    // is not changed.
    const bool mirrored = page->MirrorMargins() && index % 2 == 1;
    offsetX += (mirrored ? page->RightMargin() : page->LeftMargin()) * fr01cm * scale;
    offsetY += page->TopMargin() * fr01cm * scale;
    TfrxReport& report = *report_;
    // Clears both the hint text and the status text left by the view before; they are filled again
    // below if this view has any.
    report.SetProgressMessage(QString(), true);
    report.SetProgressMessage(QString(), false);
    // The page is fetched again after those calls instead of trusting the earlier pointer, because
    // the cache owns it and may have dropped it meanwhile.
    page = dynamic_cast<TfrxReportPage*>(GetPage(index));
    if (!page)
        return;

    TfrxCustomPreview* preview = report.Preview();
    const platform::TMouseButton mouseButton = ToMouseButton(button);
    const auto shiftState = platform::TShiftState(shift);
    bool refresh = false;
    TfrxGroupHeader* drill = nullptr;
    TfrxView* view = nullptr;
    const std::vector<TfrxComponent*> objects = page->AllObjects();
    // Drawing goes forwards through the same list, so going backwards meets the object painted on
    // top first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TfrxComponent* object = *it;
        const int left = Round(object->AbsLeft() * scale) + Round(offsetX);
        const int top = Round(object->AbsTop() * scale) + Round(offsetY);
        const int right = Round((object->AbsLeft() + object->Width()) * scale) + Round(offsetX);
        const int bottom = Round((object->AbsTop() + object->Height()) * scale) + Round(offsetY);
        // The right and bottom edges do not belong to the object, so two objects side by side
        // never both match. One at 10 with width 20 covers 10 to 29.
        const bool under = x >= left && x < right && y >= top && y < bottom;
        auto* header = dynamic_cast<TfrxGroupHeader*>(object);
        // A drill-down header does not end the search, since a view lying in front of or behind it
        // may still be the one to receive the mouse calls.
        if (under && header && header->DrillDown())
            drill = header;
        auto* candidate = dynamic_cast<TfrxView*>(object);
        if (!candidate)
            continue;
        if (under) {
            view = candidate;
            break;
        }
        if (candidate->ShowHint() && preview && preview->UseReportHints())
            preview->HideReportHint();
    }

    if (view) {
        auto* last = dynamic_cast<TfrxView*>(lastObjectOver_);
        // The old view hears of the leave before the new one hears of the enter, so a program that
        // keeps track of one current view sees them in order.
        if (last && last != view)
            MouseEnterOrLeave(report, last, true, refresh);
        if (last != view) {
            MouseEnterOrLeave(report, view, false, refresh);
            lastObjectOver_ = view;
        }
        // The search stops at the view and may never have reached the header it stands on, so that
        // header is found through the parent.
        auto* parentHeader = dynamic_cast<TfrxGroupHeader*>(view->Parent());
        if (parentHeader && parentHeader->DrillDown())
            drill = parentHeader;
        // A cursor set on the view takes precedence; the hand for a link appears only when the
        // view has the default one.
        if (view->Cursor() != platform::crDefault)
            cursor = view->Cursor();
        const TfrxHyperlink& link = *view->Hyperlink();
        if (!link.Value().isEmpty()) {
            report.SetProgressMessage(link.Value(), false);
            if (view->Cursor() == platform::crDefault)
                cursor = platform::crHandPoint;
        }
        if (!view->Hint().isEmpty() && view->ShowHint() && preview && preview->UseReportHints()) {
            // A hint may hold two texts, as in "Total|Sum of all rows": the part before the bar
            // goes to the hint window and the rest to the hint message. Without a bar both get the
            // whole text.
            const qsizetype bar = view->Hint().indexOf(QLatin1Char('|'));
            const QString shortHint = bar < 0 ? view->Hint() : view->Hint().left(bar);
            const QString longHint = bar < 0 ? view->Hint() : view->Hint().mid(bar + 1);
            report.SetProgressMessage(longHint, true);
            preview->ShowReportHint(shortHint, QPoint(x, y + (preview->HasVisibleTabs() ? 22 : 0)));
        }
        view->DoMouseMove(x, y, mouseButton, shiftState, refresh);
        if (mouseEvent == meMouseUp)
            MouseUp(report, view, x, y, mouseButton, shiftState, refresh);

        bool modified = false;
        if (mouseEvent == meClick || mouseEvent == meDbClick) {
            const bool dblClick = mouseEvent == meDbClick;
            PreviewClick(report, view, mouseButton, shiftState, modified, dblClick);
            // A handler can clear lastObjectOver_, through the store, to say that the view is
            // gone. Its own click method is then not called.
            if (lastObjectOver_) {
                bool repaint = false;
                bool changed = false;
                view->DoMouseClick(view, dblClick, repaint, changed);
                refresh = refresh || repaint || changed;
            }
        }
        // Moves and presses only tell the program which view the mouse is
        // over; so does a click on a drill-down header or one whose handler
        // let go of the view. Other clicks follow the view's hyperlink.
        const bool click = mouseEvent == meClick || mouseEvent == meDbClick;
        if (!click || drill || !lastObjectOver_) {
            if (report.OnMouseOverObject)
                report.OnMouseOverObject(view);
        } else {
            FollowHyperlink(*this, link);
            // What the click handler changed exists only on the rebuilt page until ModifyPage
            // writes it into the store. The remembered view is dropped afterwards, because the
            // object it points to may not survive this.
            if (modified) {
                ModifyPage(index, page);
                if (preview)
                    preview->InvalidatePages();
                lastObjectOver_ = nullptr;
            }
        }
    } else if (auto* last = dynamic_cast<TfrxView*>(lastObjectOver_)) {
        MouseEnterOrLeave(report, last, true, refresh);
        lastObjectOver_ = nullptr;
    }

    // Requests from all the handlers are gathered into one repaint at the end.
    if (refresh && preview)
        preview->InvalidatePages();
    if (drill) {
        cursor = platform::crHandPoint;
        if (mouseEvent == meClick && mouseButton == platform::mbLeft) {
            // Works as a switch: removeOne takes the name out and answers true when the group was
            // listed, and otherwise the name is added. Refreshing the report then builds it with
            // the new state.
            if (!report.DrillState.removeOne(drill->DrillName()))
                report.DrillState.append(drill->DrillName());
            if (preview)
                preview->RefreshReport();
            // The refresh replaces the pages, and with them the view that was remembered.
            lastObjectOver_ = nullptr;
        }
    }
}

// --- printing ---------------------------------------------------------------

namespace {

// One print job over the store's pages, as Print runs it once the printer is
// chosen and the sheet prepared.
class PrintJob {
public:
    // Keeps references to the store, the report, the printer and the live print options, so all of
    // them must outlive the job. A duplex of dmNone leaves the choice to each page.
    PrintJob(TfrxPreviewPages& store, TfrxReport& report, TfrxCustomPrinter& printer, TfrxDuplexMode duplex)
        : store_(store), report_(report), printer_(printer), options_(*report.PrintOptions()), duplex_(duplex),
          threadSafe_(report.EngineOptions()->EnableThreadSafe())
    {
    }

    // The page numbers of PageNumbers, and the sheet for the modes that
    // print on one.
    void Prepare(const QStringList& pageList, double sheetWidth, double sheetHeight)
    {
        // The texts count from 1 and the job from 0, so "3" becomes 2. Text that is no number
        // turns into -1, which Exists then passes over.
        for (const QString& number : pageList)
            pageList_.push_back(number.toInt() - 1);
        sheetWidth_ = sheetWidth;
        sheetHeight_ = sheetHeight;
    }

    // False with the printer's error when the job failed or was refused.
    bool Run()
    {
        // A flag left from an earlier cancelled run would otherwise stop this one before its first
        // page.
        report_.SetTerminated(false);
        ReportProgress progress(report_, ptPrinting, true);
        // The pointer is valid only while this method runs, as the object is a local one; it is
        // cleared before returning.
        progress_ = &progress;
        QString title = report_.ReportOptions()->Name();
        if (title.isEmpty())
            title = report_.FileName();
        printer_.SetTitle(title);
        // A copy count of zero or less still prints one copy.
        const int copies = std::max(options_.Copies, 1);
        // Joined pages carry their copies in neighbouring cells, so one pass
        // prints them all, collated or not.
        if (options_.Collate && options_.PrintMode != pmJoin) {
            // Collated copies are complete passes with one sheet each: three pages in two copies
            // come out as 1 2 3 1 2 3. Without collating a single pass asks the printer itself for
            // the number of copies.
            for (int copy = 1; copy <= copies; ++copy) {
                Pass(copy, 1);
                // After three two-sided pages the last sheet has an empty back. The blank page
                // uses it up, so the next copy begins on a front side.
                if (parity_ && begun_) {
                    // An odd number of two-sided pages: the next copy starts on
                    // a sheet of its own.
                    parity_ = false;
                    printer_.BeginPage();
                    printer_.EndPage();
                }
                if (report_.Terminated())
                    break;
            }
        } else {
            Pass(1, copies);
        }
        // A job the user cancelled has no failure text, and Abort has cleared begun_, so EndDoc is
        // skipped and the result is still true.
        bool done = failure_.isEmpty();
        if (begun_ && !printer_.EndDoc())
            done = false;
        // The error kept from the failing page comes first; only when EndDoc itself failed is the
        // printer asked.
        if (!done)
            frxModelPrompts().ErrorMessage(failure_.isEmpty() ? printer_.LastError() : failure_);
        progress_ = nullptr;
        return done;
    }

private:
    int PageCount() const { return pageList_.empty() ? store_.Count() : int(pageList_.size()); }
    int PageAt(int i) const { return pageList_.empty() ? i : pageList_[size_t(i)]; }
    bool Exists(int index) const { return index >= 0 && index < store_.Count(); }

    void Pass(int copy, int sheetCopies)
    {
        if (options_.PrintMode == pmJoin) {
            Join();
            return;
        }
        const int count = PageCount();
        for (int n = 0; n < count && !stopped_; ++n) {
            // Reverse turns round the positions in the chosen list, not the numbers in it, so a
            // list of 2, 5, 3 prints as 3, 5, 2.
            const int index = PageAt(options_.Reverse ? count - 1 - n : n);
            if (!Exists(index))
                continue;
            // Odd and even refer to page numbers counted from 1, so index 0 is an odd page and odd
            // indexes are left out for ppOdd.
            if ((options_.PrintPages == ppOdd && index % 2 == 1) || (options_.PrintPages == ppEven && index % 2 == 0))
                continue;
            if (report_.Terminated()) {
                Abort();
                return;
            }
            auto* page = dynamic_cast<TfrxReportPage*>(store_.GetPage(index));
            if (!page)
                continue;
            // Without collating, the printer repeats the finished sheet, so the text on it can
            // carry only copy number 1.
            store_.SetCopyNo(options_.Collate ? copy : 1);
            // The handler gets the rebuilt page in the cache. DrawPage asks for the same index
            // afterwards, so a change made here shows in print.
            if (report_.OnPrintPage)
                report_.OnPrintPage(page, store_.CopyNo());
            // A two-sided choice made for the job goes before the one stored in the page.
            const TfrxDuplexMode duplex = duplex_ != dmNone ? duplex_ : page->Duplex();
            if (options_.PrintMode != pmSplit) {
                // Changed duplex settings start a new sheet, so the counting of front and back
                // begins again. The first page has nothing to be compared with.
                if (!first_ && duplex != last_.duplex)
                    parity_ = false;
                if (duplex == dmVertical || duplex == dmHorizontal)
                    parity_ = !parity_;
            }
            if (options_.PrintMode == pmSplit)
                PrintSplit(*page, index, duplex, sheetCopies);
            else
                PrintWhole(*page, index, duplex, sheetCopies);
        }
    }

    // Prints one page on one sheet, either on its own paper or, for the sheet modes, on the chosen
    // one. The page reference is dead once the cache is cleared, so that has to stay the last
    // step.
    void PrintWhole(TfrxReportPage& page, int index, TfrxDuplexMode duplex, int copies)
    {
        int bin = page.Bin();
        // The first page that names a bin takes its paper from there, and later pages naming the
        // same bin use their bin for other pages. With Bin 1 and BinOtherPages 2, three pages draw
        // from 1, 2 and 2.
        if (!usedBins_.insert(page.Bin()).second)
            bin = page.BinOtherPages();
        // Sizes are compared in whole millimetres, so paper widths of 210.2 and 210 count as the
        // same and do not cause new printer settings.
        const Last now{page.PaperSize(), Round(page.PaperWidth()), Round(page.PaperHeight()), bin, page.Orientation(),
                       duplex};
        if (options_.PrintMode == pmDefault) {
            // The printer is set up only when something differs from the page before, and always
            // for the first page, which also passes on the number of copies.
            if (first_ || now.paperSize != last_.paperSize || now.width != last_.width || now.height != last_.height
                || now.bin != last_.bin || now.orientation != last_.orientation || now.duplex != last_.duplex) {
                printer_.SetPrintParams(page.PaperSize(), page.PaperWidth(), page.PaperHeight(), page.Orientation(),
                                        bin, duplex, copies);
            }
        } else if (first_ || now.bin != last_.bin || now.orientation != last_.orientation
                   || now.duplex != last_.duplex) {
            printer_.SetPrintParams(options_.PrintOnSheet, sheetWidth_, sheetHeight_, page.Orientation(), bin, duplex,
                                    copies);
            // The size is read back from the printer because the orientation may have changed
            // which side is the width. The scaling below and the next page use these values.
            sheetWidth_ = printer_.PaperWidth();
            sheetHeight_ = printer_.PaperHeight();
        }
        if (!BeginPage())
            return;
        double kx = 1;
        double ky = 1;
        // Each direction is scaled by itself, so the page fills the sheet even if that distorts
        // it. A page of 420 by 297 on a sheet of 210 by 297 gives 0.5 and 1, and the texts are
        // told the smaller value, 0.5.
        if (options_.PrintMode == pmScale) {
            kx = sheetWidth_ / page.PaperWidth();
            ky = sheetHeight_ / page.PaperHeight();
            store_.SetPrintScale(std::min(kx, ky));
        }
        const Device device(printer_);
        // Page units are 96 to the inch, so 600 dpi is a scale of 6.25. The canvas starts at the
        // printable area, and the negative margins put the origin of the page at the corner of the
        // paper.
        store_.DrawPage(index, printer_.Canvas(), kx * device.dpiX / 96, ky * device.dpiY / 96, -device.left,
                        -device.top);
        progress_->Step(index + 1);
        printer_.EndPage();
        Pump();
        last_ = now;
        first_ = false;
        store_.ClearPageCache();
    }

    // Spreads one page over a grid of sheets, going row by row. Each sheet draws the whole page
    // again with another offset, and the clip keeps only its own part.
    void PrintSplit(TfrxReportPage& page, int index, TfrxDuplexMode duplex, int copies)
    {
        const int bin = index == 0 ? page.Bin() : page.BinOtherPages();
        const double a = page.PaperWidth();
        const double b = page.PaperHeight();
        const SheetGrid firstCount = CountSheets(a, b, sheetWidth_, sheetHeight_);
        const double splice = options_.SplicingLine;
        double acrossCut = splice + printer_.TopMargin() + printer_.BottomMargin();
        double downCut = splice + printer_.LeftMargin() + printer_.RightMargin();
        if (firstCount.rotated)
            std::swap(acrossCut, downCut);
        // The first count only tells in which directions the page must be cut. The second is made
        // with the sheet reduced in those directions by margins and splicing strip, while a
        // direction that fits on one sheet keeps its full length.
        const SheetGrid grid = CountSheets(a, b, sheetWidth_ - (firstCount.x > 1 ? acrossCut : 0),
                                           sheetHeight_ - (firstCount.y > 1 ? downCut : 0));
        const TPrinterOrientation orientation = grid.rotated ? poLandscape : poPortrait;
        if (first_ || orientation != last_.orientation)
            printer_.SetPrintParams(options_.PrintOnSheet, sheetWidth_, sheetHeight_, orientation, bin, duplex, copies);

        const Device device(printer_);
        // On a turned sheet the width in device units comes from the sheet's height and the other
        // way round.
        const double sheetW = device.dpiX / 25.4 * (grid.rotated ? sheetHeight_ : sheetWidth_);
        const double sheetH = device.dpiY / 25.4 * (grid.rotated ? sheetWidth_ : sheetHeight_);
        const double spliceX = splice * device.dpiX / 25.4;
        const double spliceY = splice * device.dpiY / 25.4;
        platform::TCanvas& canvas = *printer_.Canvas();
        double shiftY = 0;
        double offsetY = -device.top;
        for (int row = 0; row < grid.y && !stopped_; ++row) {
            double shiftX = 0;
            double offsetX = -device.left;
            for (int column = 0; column < grid.x; ++column) {
                if (!BeginPage())
                    return;
                // From the second column on, a strip as wide as the splicing line stays blank at
                // the left, and from the second row on one at the top, for joining the sheets.
                canvas.SetClipRect({Round(device.left + (column > 0 ? spliceX : 0)),
                                    Round(device.top + (row > 0 ? spliceY : 0)),
                                    Round(a * fr01cm * device.dpiX / 96 - device.right) - 1,
                                    Round(b * fr01cm * device.dpiY / 96 - device.bottom) - 1});
                store_.DrawPage(index, &canvas, device.dpiX / 96, device.dpiY / 96, offsetX, offsetY);
                canvas.ResetClip();
                printer_.EndPage();
                // Each step is the sheet without its margins and the strip. With a sheet of 1000
                // units, margins of 20 and a strip of 50 that is 910, so the second column is
                // drawn at -910 and the third at -1820.
                shiftX += sheetW - device.left - device.right - spliceX;
                offsetX = -shiftX;
            }
            shiftY += sheetH - device.top - device.bottom - spliceY;
            offsetY = -shiftY;
        }
        progress_->Step(index + 1);
        Pump();
        // Orientation is the one setting this mode compares, so it is the only one remembered.
        last_.orientation = orientation;
        first_ = false;
        store_.ClearPageCache();
    }

    // Several pages on one sheet, each Copies times in neighbouring cells;
    // the first page that exists gives the cell size.
    void Join()
    {
        std::vector<int> order;
        for (int n = 0; n < PageCount(); ++n) {
            // Page numbers beyond the report are dropped before anything is sent to the printer,
            // so an empty result ends without opening a document.
            if (Exists(PageAt(n)))
                order.push_back(PageAt(n));
        }
        if (order.empty())
            return;
        auto* firstPage = dynamic_cast<TfrxReportPage*>(store_.GetPage(order.front()));
        if (!firstPage)
            return;
        // The measures are copied out now because firstPage belongs to the cache, which is cleared
        // while the cells are being filled.
        const double cellWidthMm = firstPage->PaperWidth();
        const double cellHeightMm = firstPage->PaperHeight();
        SheetGrid grid = CountSheets(sheetWidth_, sheetHeight_, cellWidthMm, cellHeightMm);
        // For a turned sheet the counts were taken along its upright sides. Its width is the
        // former height, so columns and rows change places.
        if (grid.rotated)
            std::swap(grid.x, grid.y);
        const TfrxDuplexMode duplex = duplex_ != dmNone ? duplex_ : firstPage->Duplex();
        // The printer is asked for one copy, because the copies are already laid out as cells.
        printer_.SetPrintParams(options_.PrintOnSheet, sheetWidth_, sheetHeight_,
                                grid.rotated ? poLandscape : poPortrait, firstPage->Bin(), duplex, 1);
        printer_.BeginDoc();
        begun_ = true;
        const Device device(printer_);
        const double cellWidth = device.dpiX / 25.4 * cellWidthMm;
        const double cellHeight = device.dpiY / 25.4 * cellHeightMm;
        const int copies = std::max(options_.Copies, 1);

        // The copy counter runs on from sheet to sheet, so that the copies
        // of a page split over two sheets are all printed.
        size_t next = 0;
        int counter = 1;
        int current = -1;
        // The second condition keeps the loop going after the last page has been taken while some
        // of its copies still wait for a cell.
        while (next < order.size() || counter > 1) {
            if (!BeginPage())
                return;
            int placed = -1;
            double offsetY = -device.top;
            for (int row = 0; row < grid.y; ++row) {
                double offsetX = -device.left;
                for (int column = 0; column < grid.x; ++column) {
                    store_.SetCopyNo(counter);
                    if (counter == 1) {
                        // This leaves only the current row. The remaining rows meet the same
                        // condition in their first cell and stay empty as well.
                        if (next >= order.size())
                            break;
                        placed = int(next);
                        current = order[next++];
                    } else {
                        // A further copy is drawn from a newly rebuilt page, so nothing the
                        // previous copy's drawing left in the objects, such as its copy number,
                        // remains.
                        store_.ClearPageCache();
                    }
                    // Runs from 1 to the number of copies and back: with three copies 1, 2, 3, 1.
                    // A new page is taken only at 1, so a sheet may begin in the middle of a
                    // page's copies.
                    counter = counter % copies + 1;
                    store_.DrawPage(current, printer_.Canvas(), device.dpiX / 96, device.dpiY / 96, offsetX,
                                    offsetY);
                    offsetX += cellWidth;
                }
                offsetY += cellHeight;
            }
            printer_.EndPage();
            progress_->Step(placed);
            Pump();
            // Join handles all its pages in one call, so the check that Pass makes between pages
            // has to be made here between sheets.
            if (report_.Terminated()) {
                Abort();
                return;
            }
            store_.ClearPageCache();
        }
    }

    // Opens the document before the first sheet and a sheet on the printer;
    // false, with the job stopped, when the printer cannot take one.
    bool BeginPage()
    {
        // The document is opened this late so that the first page's printer settings are already
        // in place when it starts.
        if (!begun_) {
            printer_.BeginDoc();
            begun_ = true;
        }
        printer_.BeginPage();
        if (printer_.Canvas()->HasDevice())
            return true;
        // The error is fetched before Abort, because later printer calls could replace it.
        failure_ = printer_.LastError();
        Abort();
        return false;
    }

    void Abort()
    {
        if (begun_)
            printer_.Abort();
        // With begun_ cleared, Run does not try to end a document that was thrown away. stopped_
        // is not reset, so the passes for further copies end at once.
        begun_ = false;
        stopped_ = true;
    }

    void Pump()
    {
        // Gives the program's windows a chance to react between pages; in thread-safe mode the job
        // may be outside the main thread, where that is not wanted.
        if (!threadSafe_)
            platform::ProcessMessages();
    }

    // What the last printed page asked of the printer.
    struct Last {
        int paperSize = 0;
        int width = 0;
        int height = 0;
        int bin = 0;
        TPrinterOrientation orientation = poPortrait;
        TfrxDuplexMode duplex = dmNone;
    };

    TfrxPreviewPages& store_;
    TfrxReport& report_;
    TfrxCustomPrinter& printer_;
    const TfrxPrintOptions& options_;
    TfrxDuplexMode duplex_;
    bool threadSafe_;
    // Indexes counted from 0, in the order asked for; an empty list stands for all pages.
    std::vector<int> pageList_;
    // In millimetres and used only by the modes that print on a chosen sheet. PrintWhole updates
    // both sizes from the printer.
    double sheetWidth_ = 0;
    double sheetHeight_ = 0;
    ReportProgress* progress_ = nullptr;
    // Main bins already used in this job, which decide whether a page still counts as the first
    // one from its bin.
    std::set<int> usedBins_;
    Last last_;
    bool first_ = true;
    // True after an odd number of two-sided pages, that is, while the last sheet has only its
    // front printed.
    bool parity_ = false;
    bool begun_ = false;
    bool stopped_ = false;
    QString failure_;
};

} // namespace

// Chooses the printer, lets the user adjust the options, works out the sheet and runs a PrintJob.
// False means that there was no usable printer, the dialog was dismissed or the job failed.
bool TfrxPreviewPages::Print()
{
    // The pictures one print reads are one load, as a build's are: many
    // costly files cannot each spend a file's allowance.
    const platform::TJpegDecodeBudget pictures;
    TfrxPrinters& printers = frxPrinters();
    TfrxReport& report = *report_;
    TfrxPrintOptions& options = *report.PrintOptions();
    // Without a printer the pages can still go into a file: the dialog
    // offers one, or the options name one. Printer commands need a printer.
    if (!printers.HasPhysicalPrinters()
        && (report.DotMatrixReport() || (!options.ShowDialog && options.PrnOutFileName.isEmpty()))) {
        frxModelPrompts().ErrorMessage(frxResources().Get(QStringLiteral("clNoPrinters")));
        return false;
    }
    // A previous print in scaling mode leaves its factor here, and the text objects would be given
    // it again.
    printScale_ = 1;

    // A dot-matrix report goes to its printer as the printer's own commands.
    if (TfrxCustomExportFilter* dotMatrix = frxDotMatrixExport(); report.DotMatrixReport() && dotMatrix) {
        // This way out lies before the options are saved and before the print events, since Export
        // raises those events itself for the dot-matrix filter.
        report.SelectPrinter();
        dotMatrix->ShowDialog = options.ShowDialog;
        dotMatrix->PageNumbers = options.PageNumbers;
        return Export(dotMatrix);
    }

    TfrxPrintOptions saved;
    saved.Assign(&options);
    TfrxDuplexMode duplex = TfrxDuplexMode(options.Duplex);
    // A printer name that is not found leaves the present selection as it is.
    const int named = printers.IndexOf(options.Printer);
    if (named != -1 && named != printers.PrinterIndex())
        printers.SetPrinterIndex(named);

    // Whatever happens from here on, the report hears the print ended and
    // gets its options back; the two-sided choice, the output file and the
    // page-swapping state keep what the print left in them.
    const platform::TScopeExit finish([&] {
        if (report.OnAfterPrintReport)
            report.OnAfterPrintReport(&report);
        copyNo_ = 0;
        // The four values are copied out first because Assign overwrites the whole set with what
        // was saved before the print.
        const quint8 keptDuplex = options.Duplex;
        const QString keptFile = options.PrnOutFileName;
        const bool keptSwap = options.SwapPageSize;
        const int keptPagesOnSheet = options.PagesOnSheet;
        options.Assign(&saved);
        options.Duplex = keptDuplex;
        options.PrnOutFileName = keptFile;
        options.SwapPageSize = keptSwap;
        options.PagesOnSheet = keptPagesOnSheet;
    });

    if (options.ShowDialog) {
        TfrxPrintDialog dialog;
        dialog.AReport = &report;
        dialog.ADuplexMode = duplex;
        if (frxPrintPrompts().ExecDialog(dialog) != QDialog::Accepted)
            return false;
        duplex = dialog.ADuplexMode;
        options.Duplex = duplex;
    }
    // The printer is taken only after the dialog, so that a selection made there counts.
    TfrxCustomPrinter& printer = *printers.Printer();
    if (!options.PrnOutFileName.isEmpty())
        printer.SetFileName(options.PrnOutFileName);

    double sheetWidth = 0;
    double sheetHeight = 0;
    if (options.PrintMode != pmDefault) {
        // With 256 the printer's present width and height are handed back to it as the sheet size.
        // Any other number goes without a size of its own.
        if (options.PrintOnSheet == 256)
            printer.SetViewParams(256, printer.PaperWidth(), printer.PaperHeight(), poPortrait);
        else
            printer.SetViewParams(options.PrintOnSheet, 0, 0, poPortrait);
        // A printer that reports a size of 0 is taken at its default paper, since the sheet size
        // is later divided and counted with.
        sheetWidth = printer.PaperWidth() != 0 ? printer.PaperWidth() : printer.DefPaperWidth();
        sheetHeight = printer.PaperHeight() != 0 ? printer.PaperHeight() : printer.DefPaperHeight();
    }

    // The program's event comes first and the report's script event second, both before the
    // preview is locked and the first page is built.
    if (report.OnPrintReport)
        report.OnPrintReport(&report);
    report.DoNotifyEvent(&report, report.OnReportPrint, !report.EngineOptions()->DestroyForms());
    if (TfrxCustomPreview* preview = report.Preview()) {
        preview->Lock();
        preview->InvalidatePages();
    }

    if (!printer.Initialized()) {
        frxModelPrompts().ErrorMessage(QStringLiteral("Printer selected is not valid"));
        return false;
    }
    QStringList pageList;
    frxParsePageNumbers(options.PageNumbers, pageList, Count());
    // Pages cached for the preview are dropped, so the job starts from freshly rebuilt ones.
    ClearPageCache();
    // Declared after the guard that restores the options, so the job, which reads the live options
    // by reference, is finished before they change back.
    PrintJob job(*this, report, printer, duplex);
    job.Prepare(pageList, sheetWidth, sheetHeight);
    return job.Run();
}

// --- export -----------------------------------------------------------------

namespace {

// One walk of the store's pages through an export filter.
class ExportWalk {
public:
    ExportWalk(TfrxPreviewPages& store, TfrxReport& report, TfrxCustomExportFilter& filter, const QStringList& pages)
        : store_(store), report_(report), filter_(filter), pages_(pages)
    {
        // The canvas draws into a one-pixel image, which is enough because only the measuring done
        // while drawing is of interest.
        scratch_.SetImageDevice(&scratchImage_);
    }

    // False when the filter's Start refused.
    bool Run()
    {
        if (filter_.OnBeginExport)
            filter_.OnBeginExport(&filter_);
        // A filter that refuses here is not sent Finish, because the guard that calls it is set up
        // only further down.
        if (!filter_.Start())
            return false;
        TfrxCustomPreview* preview = report_.Preview();
        if (preview) {
            preview->Lock();
            preview->InvalidatePages();
        }
        ReportProgress progress(report_, ptExporting, filter_.ShowProgress);
        // Finish is called after the last page and also when a cancel or an error leaves the loop
        // by an exception, so each successful Start has its Finish.
        const platform::TScopeExit finish([&] {
            if (preview)
                preview->InvalidatePages();
            filter_.Finish();
        });
        const bool threadSafe = report_.EngineOptions()->EnableThreadSafe();
        const int count = store_.Count();
        count_ = count;
        for (int index = 0; index < count; ++index) {
            // The list holds page numbers as text counted from 1, so index 0 is looked up as "1".
            // An empty list exports everything.
            if (!pages_.isEmpty() && !pages_.contains(QString::number(index + 1)))
                continue;
            auto* page = dynamic_cast<TfrxReportPage*>(store_.GetPage(index));
            if (!page)
                continue;
            progress.Step(index + 1);
            filter_.StartPage(page, index);
            {
                // A filter that has been told of a page's start is also told of its end, even if
                // an object on the page ends the export with an exception.
                const platform::TScopeExit finishPage([&] { filter_.FinishPage(page, index); });
                ExportPage(*page, index, count);
            }
            // The preview keeps showing the page, so it stays cached there.
            if (preview) {
                // ExportPage has moved the page by its margins. The object stays in the cache for
                // the screen, so it goes back to the origin.
                page->SetLeft(0);
                page->SetTop(0);
            } else {
                store_.ClearPageCache();
            }
            if (!threadSafe)
                platform::ProcessMessages();
        }
        return true;
    }

private:
    void ExportPage(TfrxReportPage& page, int index, int count)
    {
        const bool mirrored = page.MirrorMargins() && index % 2 == 1;
        // The margins become the page's position, so that objects placed relative to it count from
        // the corner of the paper. Margins are chosen by the mirroring rule of DrawPage.
        page.SetLeft((mirrored ? page.RightMargin() : page.LeftMargin()) * fr01cm);
        page.SetTop(page.TopMargin() * fr01cm);

        // The page's colour and frame travel as a picture under everything.
        {
            // This object lives only until the end of the block, so a filter may use it during the
            // call but must not keep the pointer.
            TfrxPictureView background(nullptr);
            background.SetName(QStringLiteral("_pagebackground"));
            background.SetColor(page.Color());
            background.SetFrame(page.Frame());
            background.SetPicture(page.BackPicture());
            background.SetStretched(true);
            background.SetKeepAspectRatio(false);
            // Covers the page without its margins, beginning at the position set above.
            background.SetBounds(page.Left(), page.Top(),
                                 page.Width() - (page.LeftMargin() + page.RightMargin()) * fr01cm,
                                 page.Height() - (page.TopMargin() + page.BottomMargin()) * fr01cm);
            ExportObject(&background);
        }

        const bool suppress = filter_.SuppressPageHeadersFooters;
        for (TfrxComponent* band : page.Objects()) {
            // Only the report's first page keeps its header and only its last page its footer. The
            // index is that of the whole report, so exporting just pages 2 and 3 shows no header.
            // Leaving out a band leaves out its children too.
            if (suppress && platform::DownCast<TfrxPageHeader>(band) && index != 0)
                continue;
            if (suppress && platform::DownCast<TfrxPageFooter>(band) && index != count - 1)
                continue;
            ExportObject(band);
            // The walk goes two levels deep, to bands and the objects directly on them.
            for (TfrxComponent* child : band->Objects())
                ExportObject(child);
        }
    }

    void ExportObject(TfrxComponent* object)
    {
        // Passes only objects standing directly on a data band. The bands themselves have the page
        // as parent, and the background has none, so they are left out too.
        if (filter_.DataOnly && !platform::DownCast<TfrxDataBand>(object->Parent()))
            return;
        // Pages hold runs of a few classes: what each is, is worked out once
        // per run.
        if (&object->ClassInfo() != kind_.cls)
            kind_ = TKind{&object->ClassInfo(), platform::DownCast<TfrxView>(object) != nullptr,
                          platform::DownCast<TfrxCustomMemoView>(object) != nullptr};
        // The static cast relies on kind_ having just been worked out for this object's class.
        // Objects that are not views have no visibility to test and go on to the filter.
        if (kind_.view && !(static_cast<TfrxView*>(object)->Visibility() & vsExport))
            return;
        if (auto* memo = kind_.memo ? platform::DownCast<TfrxCustomMemoView>(object) : nullptr) {
            memo->TotalPages = count_;
            memo->CopyNo = 1;
            // The totals must be set first, because this puts the values of the macros into the
            // text before the filter reads it.
            memo->ExtractMacros();
            // Drawing once makes an auto-width text measure itself.
            if (memo->AutoWidth())
                memo->Draw(&scratch_, 1, 1, 0, 0);
        }
        filter_.ExportObject(object);
        // Checked after each object, so a cancel takes effect within a page. The exception passes
        // through the guards, which close the page and the filter, and ends in Export.
        if (report_.Terminated())
            throw EExportTerminated(QStringLiteral("Export terminated"));
    }

    struct TKind {
        // Class of the object handled last; the two flags below are valid for that class alone.
        const platform::TClassInfo* cls = nullptr;
        bool view = false;
        bool memo = false;
    };

    TfrxPreviewPages& store_;
    TfrxReport& report_;
    TfrxCustomExportFilter& filter_;
    const QStringList& pages_;
    // The store's page count, which no export changes.
    int count_ = 0;
    TKind kind_;
    // Has to stay declared before the canvas that draws into it, so that it is destroyed after it.
    QImage scratchImage_{1, 1, QImage::Format_ARGB32};
    platform::TCanvas scratch_;
};

} // namespace

// Prepares the filter, asks the user if wanted and walks the pages. False means no filter, a
// dismissed dialog, a filter that refused to start or an error.
bool TfrxPreviewPages::Export(TfrxCustomExportFilter* filter)
{
    // The pictures one export reads are one load, as a print's are.
    const platform::TJpegDecodeBudget pictures;
    copyNo_ = 0;
    if (!filter)
        return false;
    TfrxReport& report = *report_;
    filter->CreationTime = platform::Now();
    filter->Report = &report;
    if (filter->OnBeforeExport)
        filter->OnBeforeExport(filter);
    if (filter->ShowDialog && filter->ShowModal() != 1)
        return false;
    // The current page replaces whatever page list the filter had, and a preview without a current
    // page counts as page 1.
    if (filter->CurPage)
        filter->PageNumbers = QString::number(std::max(CurPreviewPage(), 1));

    report.SetTerminated(false);
    QStringList pages;
    frxParsePageNumbers(filter->PageNumbers, pages, Count());
    // Exporting through the dot-matrix filter is printing: the report hears
    // of it before the first page and after the last.
    const bool printing = filter == frxDotMatrixExport();
    if (printing && report.OnPrintReport)
        report.OnPrintReport(&report);
    // Fires however the walk ends, whether completed, refused, cancelled or failed.
    const platform::TScopeExit printed([&] {
        if (printing && report.OnAfterPrintReport)
            report.OnAfterPrintReport(&report);
    });
    try {
        ExportWalk walk(*this, report, *filter, pages);
        return walk.Run();
    } catch (const EExportTerminated&) {
        // This handler has to stand before the general one, since the type derives from Exception
        // and a cancel would otherwise be reported as an error. A cancelled export counts as done.
        return true;
    } catch (const platform::Exception& error) {
        // The message joins the report's error list and is shown from there. Exceptions of other
        // families are not caught here and go on to the caller.
        report.Errors().append(error.Message());
        report.ReportErrors();
        return false;
    }
}

} // namespace vizadivive
