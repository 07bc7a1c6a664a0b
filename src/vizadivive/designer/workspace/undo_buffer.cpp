/*
 * Keeps undo and redo as two lists of serialized component states under one shared byte limit.
 * Snapshot and Restore convert between a component and bytes, while Add and Drop are the only
 * places that change the lists, which keeps totalBytes_ equal to their contents. The last undo
 * entry stands for the current state. Neither GetUndo nor GetRedo fills the opposite list; a
 * caller that wants to go back again must add that snapshot itself.
 */
#include "vizadivive/designer/workspace/undo_buffer.h"

#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"

#include <QScopedValueRollback>

namespace vizadivive {

namespace {

std::vector<TfrxPictureView*> PictureViews(TfrxComponent* component)
{
    std::vector<TfrxPictureView*> views;
    for (TfrxComponent* c : component->AllObjects())
        if (auto* picture = dynamic_cast<TfrxPictureView*>(c))
            views.push_back(picture);
    return views;
}

} // namespace

QByteArray TfrxUndoBuffer::Snapshot(TfrxComponent* component) const
{
    struct Streaming {
        TfrxPictureView* view;
        bool index;
        bool picture;
    };
    std::vector<Streaming> saved;
    // Switches each picture object to storing its cache index instead of its image. The old flags
    // are put back on leaving the function, even when saving throws, so other saves are not
    // affected.
    for (TfrxPictureView* view : PictureViews(component)) {
        saved.push_back({view, view->IsImageIndexStored, view->IsPictureStored});
        view->IsImageIndexStored = true;
        view->IsPictureStored = false;
    }
    platform::TScopeExit restore([&saved] {
        for (const Streaming& s : saved) {
            s.view->IsImageIndexStored = s.index;
            s.view->IsPictureStored = s.picture;
        }
    });
    platform::TMemoryStream stream;
    component->SaveToStream(stream, true, false);
    return stream.Bytes();
}

void TfrxUndoBuffer::Restore(TfrxComponent* component, const QByteArray& bytes) const
{
    platform::TMemoryStream stream(bytes);
    if (auto* report = dynamic_cast<TfrxReport*>(component)) {
        // The earlier value is put back rather than false, so a restore inside another reload does
        // not end that one's state.
        const bool wasReloading = report->Reloading();
        report->SetReloading(true);
        platform::TScopeExit reloaded([report, wasReloading] { report->SetReloading(wasReloading); });
        component->LoadFromStream(stream);
    } else
        component->LoadFromStream(stream);
    // Runs after the load, since the index each picture is looked up by comes from the loaded
    // bytes.
    if (PictureCache != nullptr)
        for (TfrxPictureView* view : PictureViews(component))
            PictureCache->GetPicture(view);
}

void TfrxUndoBuffer::Add(std::deque<QByteArray>& list, QByteArray bytes)
{
    totalBytes_ += bytes.size();
    list.push_back(std::move(bytes));
    Trim();
}

void TfrxUndoBuffer::Drop(std::deque<QByteArray>& list, bool last)
{
    if (list.empty())
        return;
    if (last) {
        totalBytes_ -= list.back().size();
        list.pop_back();
    } else {
        totalBytes_ -= list.front().size();
        list.pop_front();
    }
}

void TfrxUndoBuffer::Trim()
{
    // Undo entries go first, then redo. With a limit of 40, undo sizes 60 and 30 and a redo of 20,
    // the 60 goes, then the 20; the 30 that is left fits. A last undo entry larger than the limit
    // would still stay.
    while (totalBytes_ > maxBytes_ && undo_.size() > 1)
        Drop(undo_, false);
    while (totalBytes_ > maxBytes_ && !redo_.empty())
        Drop(redo_, false);
}

void TfrxUndoBuffer::SetMaxBytes(qint64 value)
{
    maxBytes_ = value;
    Trim();
}

void TfrxUndoBuffer::AddUndo(TfrxComponent* component)
{
    Add(undo_, Snapshot(component));
}

void TfrxUndoBuffer::AddRedo(TfrxComponent* component)
{
    Add(redo_, Snapshot(component));
}

void TfrxUndoBuffer::GetUndo(TfrxComponent* component)
{
    if (undo_.size() < 2)
        return;
    // With states A, B and C kept, B is loaded and C dropped, leaving B as the current state.
    // Loading comes first, so a load that throws leaves the list whole.
    Restore(component, undo_[undo_.size() - 2]);
    Drop(undo_, true);
}

void TfrxUndoBuffer::GetRedo(TfrxComponent* component)
{
    if (redo_.empty())
        return;
    Restore(component, redo_.back());
    Drop(redo_, true);
}

void TfrxUndoBuffer::ClearUndo()
{
    // Goes through Drop rather than clearing the deque, so that totalBytes_ gives back each
    // entry's size.
    while (!undo_.empty())
        Drop(undo_, true);
}

void TfrxUndoBuffer::ClearRedo()
{
    while (!redo_.empty())
        Drop(redo_, true);
}

} // namespace vizadivive
