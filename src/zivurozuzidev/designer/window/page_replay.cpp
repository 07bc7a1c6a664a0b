/*
 * Takes pages out of the report and puts them back for undo and redo, and replays a step on the
 * page it belongs to. RMTakePageAway saves the page's record and objects, moves the page to the
 * end and deletes it there; RMPutPageBack adds it at the end and moves it to its old place, the
 * same path in reverse. While pages are out, TRMRemovedPages adjusts their stored places and
 * object records as other pages move, come or go.
 */
#include "zivurozuzidev/designer/window/page_replay.h"

#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QSignalBlocker>

namespace zivurozuzidev {

namespace {

// The tabs made again for the pages there are now; the shown page's tab is
// made current without the page switch a tab change asks for.
void ShowTabsAgain(TRMDesignerForm& d)
{
    d.SetPageTabs();
    const QSignalBlocker quiet(d.FTab1);
    // Tab 0 is the script, so page 2 has tab 3.
    d.FTab1->setCurrentIndex(d.FCurPage + 1);
}

} // namespace

void RMReplayStepOnItsPage(TRMDesignerForm& designer, bool undoing)
{
    // Queued on the window: nothing is replayed after the window has gone.
    QMetaObject::invokeMethod(
        &designer,
        [&designer, undoing] {
            TRMDesignerForm& d = designer;
            const TRMUndoBuffer& from = undoing ? d.UndoBuffer : d.RedoBuffer;
            // Checked when the queued call runs, not when it was queued: the buffer or the shown
            // tab may have changed in between.
            if (!d.isVisible() || from.Length() == 0 || d.FTab1->currentIndex() == 0)
                return;
            const int page = from[from.Length() - 1].Page;
            if (page < 0 || page >= d.Report()->Pages().Count())
                return;
            if (page != d.FCurPage)
                d.SetCurPage(page);
            // Asked for after the switch, since SetCurPage may have replaced the editor.
            TRMCustomPageEditor* editor = d.PageEditor();
            if (editor == nullptr || d.FCurPage != page)
                return;
            if (undoing)
                editor->Editor_BtnUndoClick(&d);
            else
                editor->Editor_BtnRedoClick(&d);
        },
        Qt::QueuedConnection);
}

void TRMRemovedPages::PageMoved(int from, int to)
{
    for (const std::unique_ptr<TRMRemovedPage>& page : Pages) {
        page->Index = RMPageIndexAfterMove(page->Index, from, to);
        RMStepPageMoved(page->Objects, from, to);
    }
}

bool TRMRemovedPages::PageDeleted(int index)
{
    for (const std::unique_ptr<TRMRemovedPage>& page : Pages) {
        if (!RMStepPageDeleted(page->Objects, index))
            return false;
        // Only a place after the deleted page moves down: Index 4 becomes 3 when page 2 goes, but
        // stays 4 when page 4 goes.
        if (page->Index > index)
            --page->Index;
    }
    return true;
}

void TRMRemovedPages::PageAdded(int index)
{
    for (const std::unique_ptr<TRMRemovedPage>& page : Pages) {
        page->Index = RMPageIndexAfterAdd(page->Index, index);
        RMStepPageAdded(page->Objects, index);
    }
}

std::unique_ptr<TRMRemovedPage> RMTakePageAway(TRMDesignerForm& d, int index)
{
    TRMPages& pages = d.Report()->Pages();
    // The shown page stays: its editor holds it.
    if (index < 0 || index >= pages.Count() || index == d.FCurPage)
        return nullptr;
    TRMCustomPage* page = pages.Pages(index);
    auto removed = std::make_unique<TRMRemovedPage>();
    removed->Index = index;
    removed->ClassName = page->ClassName();
    page->SaveToStream(removed->Record);
    std::vector<TRMView*> objects;
    for (int i = 0; i < page->Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)); view != nullptr && !view->IsSubObject()) {
            view->StreamMode = TRMStreamMode::rmsmDesigning;
            objects.push_back(view);
        }
    RMSaveViewsToUndo(removed->Objects, objects);
    const int last = pages.Count() - 1;
    // With four pages and index 1, the page moves to 3 and the two behind it to 1 and 2, so the
    // deletion below leaves no later page to renumber.
    d.ShiftPage(index, last);
    // The page's own sub-reports were saved before the move.
    RMStepPageMoved(removed->Objects, index, last);
    pages.Delete(last);
    ShowTabsAgain(d);
    d.SetModified(true);
    return removed;
}

void RMPutPageBack(TRMDesignerForm& d, const TRMRemovedPage& removed)
{
    TRMPages& pages = d.Report()->Pages();
    // The page is made and checked before the report is touched. An Index equal to the page count
    // is valid: it is the place after the last page.
    std::unique_ptr<TRMCustomPage> made = RMCreatePageByClassName(d.Report(), removed.ClassName);
    if (!made || removed.Index < 0 || removed.Index > pages.Count())
        throw platform::EReadError(QStringLiteral("撤销记录已损坏"));
    // Reading from a stream of its own leaves the const record and its position as they were.
    platform::TMemoryStream record(removed.Record.Bytes());
    made->LoadFromStream(record);
    TRMCustomPage* page = pages.Add(std::move(made));
    const std::vector<TRMView*> objects = RMRestoreViewsFromUndo(removed.Objects, *page);
    d.Report()->CurrentPage = d.Page;
    page->AfterLoad();
    // These calls wait until every object is back on the page.
    for (TRMView* view : objects) {
        view->AfterNameChange();
        view->AfterLoad();
    }
    d.ShiftPage(pages.Count() - 1, removed.Index);
    ShowTabsAgain(d);
    d.SetModified(true);
}

} // namespace zivurozuzidev
