#pragma once

#include "platform/runtime/streams.h"
#include "zivurozuzidev/designer/window/undo_storage.h"

#include <QString>
#include <memory>
#include <vector>

// Undo steps that reach beyond the shown page: a step of another page is
// replayed on its page, and the page a new sub-report made goes and comes
// back with the sub-report.
namespace zivurozuzidev {

class TRMDesignerForm;

// A page an undo step took out of the report: where it stood, its class,
// its own record and, in Objects, its objects as RMSaveViewsToUndo saves
// them.
struct TRMRemovedPage {
    int Index = 0;
    QString ClassName;
    platform::TMemoryStream Record;
    TRMUndoRec Objects;
};

// The pages a step took out of the report, to put back when it is
// replayed. While they are out they stand, for every reference and step,
// after the last page; where each goes back follows the pages that stay.
class TRMRemovedPages : public TRMUndoExtra {
public:
    std::vector<std::unique_ptr<TRMRemovedPage>> Pages;

    void PageMoved(int from, int to) override;
    bool PageDeleted(int index) override;
    void PageAdded(int index) override;
};

// Shows the page of the newest undo (or redo) step and has its editor
// replay the step, once the event being delivered has been handled:
// showing a page of another kind frees the page editor whose command asked
// for it. A step gone by then, or whose page has gone, is not replayed.
void RMReplayStepOnItsPage(TRMDesignerForm& designer, bool undoing);

// Takes the page at index out of the report, nullptr for the shown page or
// an index out of range. The later pages, the sub-report references and
// the undo steps follow as if the page had moved to the end, so that
// RMPutPageBack at the same place makes every reference and step right
// again; the page tabs are made again, the shown page's tab current.
std::unique_ptr<TRMRemovedPage> RMTakePageAway(TRMDesignerForm& designer, int index);
// Puts the page back at its place; damaged data raises EReadError.
void RMPutPageBack(TRMDesignerForm& designer, const TRMRemovedPage& removed);

} // namespace zivurozuzidev
