/*
 * Keeps undo steps replayable while the report's pages move, appear and go. Saving writes views to
 * a memory stream and sets their full identifiers and sub-report page numbers beside it; restoring
 * reads the same layout back and puts both into the new objects. A page change leaves the stream
 * alone and alters only the Now half of each page reference, with Saved kept as the key to look it
 * up by. The record of copied pages runs through the same step functions, with page references but
 * no stream.
 */
#include "zivurozuzidev/designer/window/undo_storage.h"

#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"

#include <algorithm>

namespace zivurozuzidev {

void RMReleaseAction(TRMUndoRec& rec)
{
    rec.Stream.reset();
    rec.AddObj.reset();
    rec.ObjectIDs.clear();
    rec.SubPages.clear();
}

// Saved and Now start out equal, so a step's views must be noted before any page shifts. Views
// that are no sub-report, or whose page index is negative, add nothing.
void RMNoteSubPage(TRMUndoRec& rec, const TRMView& view)
{
    const auto* sub = dynamic_cast<const TRMSubReportView*>(&view);
    if (sub == nullptr || sub->SubPage < 0)
        return;
    for (const TRMUndoPageRef& ref : rec.SubPages)
        if (ref.Saved == sub->SubPage)
            return;
    rec.SubPages.push_back({sub->SubPage, sub->SubPage});
}

// The view must still hold the index it was saved with, so this runs once per loaded object. With
// references 2 to 3 and 3 to 2, a second call would turn the right answer 3 back into 2. An index
// that was never noted stays as it is.
void RMFollowSubPage(const TRMUndoRec& rec, TRMView& view)
{
    auto* sub = dynamic_cast<TRMSubReportView*>(&view);
    if (sub == nullptr)
        return;
    for (const TRMUndoPageRef& ref : rec.SubPages)
        if (ref.Saved == sub->SubPage) {
            sub->SubPage = ref.Now;
            // Going on would compare the new index with the remaining Saved values and could
            // translate it twice.
            return;
        }
}

void RMStepPageMoved(TRMUndoRec& rec, int from, int to)
{
    for (TRMUndoPageRef& ref : rec.SubPages)
        ref.Now = RMPageIndexAfterMove(ref.Now, from, to);
    if (auto* extra = dynamic_cast<TRMUndoExtra*>(rec.AddObj.get()))
        extra->PageMoved(from, to);
}

bool RMStepPageDeleted(TRMUndoRec& rec, int index)
{
    // Looked at before any reference is renumbered, so a step refused here still has its
    // references as they were.
    for (const TRMUndoPageRef& ref : rec.SubPages)
        if (ref.Now == index)
            return false;
    if (auto* extra = dynamic_cast<TRMUndoExtra*>(rec.AddObj.get()); extra != nullptr && !extra->PageDeleted(index))
        return false;
    // With page 2 deleted, a reference to 5 becomes 4, while 1 and a -1 mark stay.
    for (TRMUndoPageRef& ref : rec.SubPages)
        if (ref.Now > index)
            --ref.Now;
    return true;
}

void RMStepPageAdded(TRMUndoRec& rec, int index)
{
    for (TRMUndoPageRef& ref : rec.SubPages)
        ref.Now = RMPageIndexAfterAdd(ref.Now, index);
    if (auto* extra = dynamic_cast<TRMUndoExtra*>(rec.AddObj.get()))
        extra->PageAdded(index);
}

void TRMCopiedPages::Note(const QByteArray& block, int pages)
{
    block_ = block;
    pages_.SubPages.clear();
    for (int i = 0; i < pages; ++i)
        pages_.SubPages.push_back({i, i});
}

void TRMCopiedPages::Clear()
{
    block_.clear();
    pages_.SubPages.clear();
}

void TRMCopiedPages::PageMoved(int from, int to)
{
    RMStepPageMoved(pages_, from, to);
}

void TRMCopiedPages::PageDeleted(int index)
{
    // A deleted page is nowhere: no index given later may name it.
    for (TRMUndoPageRef& ref : pages_.SubPages)
        if (ref.Now == index)
            ref.Now = -1;
    // The marking above leaves no reference equal to index, so this call gets past its refusal
    // test and closes the gap for later pages. The -1 marks stay put in later shifts, as page
    // indexes are not negative.
    RMStepPageDeleted(pages_, index);
}

void TRMCopiedPages::PageAdded(int index)
{
    RMStepPageAdded(pages_, index);
}

// True also covers a view that needs no change: another block, no sub-report, or a negative index.
// Blocks are compared by content.
bool TRMCopiedPages::Follow(const QByteArray& block, TRMView& view) const
{
    auto* sub = dynamic_cast<TRMSubReportView*>(&view);
    if (block != block_ || sub == nullptr || sub->SubPage < 0)
        return true;
    RMFollowSubPage(pages_, view);
    return sub->SubPage >= 0;
}

int RMPageIndexAfterAdd(int index, int at)
{
    return index >= at ? index + 1 : index;
}

// Moving page 1 to 4 sends 1 to 4, 2 to 1, 3 to 2 and 4 to 3; moving 4 to 1 sends 4 to 1, 1 to 2,
// 2 to 3 and 3 to 4. Indexes outside that span stay.
int RMPageIndexAfterMove(int index, int from, int to)
{
    if (index == from)
        return to;
    if (to < from && index >= to && index < from)
        return index + 1;
    if (to > from && index > from && index <= to)
        return index - 1;
    return index;
}

void RMSaveViewsToUndo(TRMUndoRec& rec, const std::vector<TRMView*>& views)
{
    rec.Stream = std::make_unique<platform::TMemoryStream>();
    rec.ObjectIDs.clear();
    rec.SubPages.clear();
    // The count comes first, then kind, class name and record for each view. The restore reads in
    // exactly this order, so a change here needs the same change there.
    RMWriteInt32(*rec.Stream, qint32(views.size()));
    for (TRMView* view : views) {
        RMWriteByte(*rec.Stream, view->Typ);
        RMWriteString(*rec.Stream, view->ClassName());
        view->SaveToStream(*rec.Stream);
        rec.ObjectIDs.push_back(view->ObjectID);
        RMNoteSubPage(rec, *view);
    }
}

std::vector<TRMView*> RMRestoreViewsFromUndo(const TRMUndoRec& rec, TRMCustomPage& page)
{
    std::vector<TRMView*> restored;
    if (!rec.Stream)
        return restored;
    platform::TMemoryStream& stream = *rec.Stream;
    // Writing left the position at the end, and an earlier replay may have moved it too.
    stream.SetPosition(0);
    const qint32 count = RMReadInt32(stream);
    // The count also bounds the index into ObjectIDs below, so the two must agree before the loop.
    if (count < 0 || size_t(count) != rec.ObjectIDs.size())
        throw platform::EReadError(QStringLiteral("撤销记录已损坏"));
    if (page.ParentReport() != nullptr)
        page.ParentReport()->CurrentPage = &page;
    for (qint32 i = 0; i < count; ++i) {
        const int type = RMReadByte(stream);
        const QString className = RMReadString(stream);
        std::unique_ptr<TRMView> view = RMCreateObject(type, className);
        if (!view)
            throw platform::EReadError(QStringLiteral("撤销记录中的对象类型 %1 未知").arg(type));
        view->StreamMode = TRMStreamMode::rmsmDesigning;
        view->NeedCreateName = false;
        // The page takes ownership; the pointers handed back to the caller are only borrowed from
        // it.
        auto* placed = static_cast<TRMView*>(page.AddObject(std::move(view)));
        placed->LoadFromStream(stream);
        // Set after loading, since the record brings only the short identifier and would overwrite
        // the full one.
        placed->ObjectID = rec.ObjectIDs[size_t(i)];
        RMFollowSubPage(rec, *placed);
        restored.push_back(placed);
    }
    return restored;
}

void TRMUndoBuffer::Add(TRMUndoRec rec)
{
    if (length_ == kCapacity) {
        RMReleaseAction(records_[0]);
        // Shifting leaves slot 99 moved from, and with the length down to 99 the new step goes
        // there.
        std::move(records_.begin() + 1, records_.end(), records_.begin());
        --length_;
    }
    records_[size_t(length_++)] = std::move(rec);
}

TRMUndoRec TRMUndoBuffer::TakeLast()
{
    // On an empty buffer the index wraps to a huge value and at() throws before the length
    // changes.
    TRMUndoRec rec = std::move(records_.at(size_t(length_ - 1)));
    --length_;
    return rec;
}

void TRMUndoBuffer::Clear()
{
    for (int i = 0; i < length_; ++i)
        RMReleaseAction(records_[size_t(i)]);
    length_ = 0;
}

void TRMUndoBuffer::PageMoved(int from, int to)
{
    for (int i = 0; i < length_; ++i) {
        TRMUndoRec& rec = records_[size_t(i)];
        rec.Page = RMPageIndexAfterMove(rec.Page, from, to);
        RMStepPageMoved(rec, from, to);
    }
}

// Survivors are packed towards the front in their order. Steps on pages 2, 1 and 3 with page 2
// deleted become steps on pages 1 and 2 at positions 0 and 1.
void TRMUndoBuffer::PageDeleted(int index)
{
    int kept = 0;
    for (int i = 0; i < length_; ++i) {
        TRMUndoRec& rec = records_[size_t(i)];
        if (rec.Page == index || !RMStepPageDeleted(rec, index)) {
            RMReleaseAction(rec);
            continue;
        }
        if (rec.Page > index)
            --rec.Page;
        // Skipped when the step is already in place, as moving a record onto itself could empty
        // its vectors.
        if (kept != i)
            records_[size_t(kept)] = std::move(rec);
        ++kept;
    }
    length_ = kept;
}

void TRMUndoBuffer::PageAdded(int index)
{
    for (int i = 0; i < length_; ++i) {
        TRMUndoRec& rec = records_[size_t(i)];
        rec.Page = RMPageIndexAfterAdd(rec.Page, index);
        RMStepPageAdded(rec, index);
    }
}

std::vector<qint32> RMNoteObjectIds(TRMReport& report)
{
    std::vector<qint32> ids;
    for (int p = 0; p < report.Pages().Count(); ++p) {
        TRMCustomPage* page = report.Pages().Pages(p);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                ids.push_back(view->ObjectID);
    }
    return ids;
}

// Identifiers are matched by position alone, so the report must hold the same views in the same
// order as when they were noted. Objects that are no views are passed over in both walks, and
// views beyond the end of ids keep what they have.
void RMGiveObjectIdsBack(TRMReport& report, const std::vector<qint32>& ids)
{
    std::size_t next = 0;
    for (int p = 0; p < report.Pages().Count(); ++p) {
        TRMCustomPage* page = report.Pages().Pages(p);
        for (int i = 0; i < page->Count() && next < ids.size(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                view->ObjectID = ids[next++];
    }
}

} // namespace zivurozuzidev
