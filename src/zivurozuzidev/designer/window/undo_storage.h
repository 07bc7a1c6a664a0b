#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/streams.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

// The designer's undo and redo storage. Each buffer keeps the last 100
// steps, the oldest at position 0; what a step's stream and extra object
// hold, and how it is replayed, is the business of whoever recorded it (the
// page editors, and the window for its own page moves).
//
// A step names the page it belongs to by index, so the buffer follows the
// pages: a page move renumbers the steps as it renumbers sub-report
// references, and a page that is deleted takes its steps with it, since a
// replay would otherwise change whatever page took its index. The pages
// that sub-reports among a step's saved objects show are indexes too: the
// step keeps where each of them stands now, a replay gives the objects
// that, and a step that would bring back a sub-report of a deleted page
// goes with that page.
namespace zivurozuzidev {

class TRMCustomPage;
class TRMReport;
class TRMView;

enum TRMUndoAction : quint8 {
    rmacInsert,
    rmacDelete,
    rmacEdit,
    rmacZOrder,
    rmacChangeCellSize,
    rmacChangeGrid,
    rmacChangePage,
};

// A page a sub-report among a step's saved objects shows: the index saved
// in the sub-report's record and where that page stands now.
struct TRMUndoPageRef {
    qint32 Saved = 0;
    qint32 Now = 0;
};

// Extra data of a step that holds page indexes of its own follows the
// pages through these.
class TRMUndoExtra : public platform::TObject {
public:
    virtual void PageMoved(int from, int to) = 0;
    // False when the data cannot be replayed without the page.
    virtual bool PageDeleted(int index) = 0;
    virtual void PageAdded(int index) = 0;
};

struct TRMUndoRec {
    TRMUndoAction Action = rmacInsert;
    // The index of the page the step was recorded on.
    qint32 Page = 0;
    // The saved image of the step, or none.
    std::unique_ptr<platform::TMemoryStream> Stream;
    // Extra data of whoever recorded the step, or none.
    std::unique_ptr<platform::TObject> AddObj;
    // The identifiers of the objects saved in Stream, in the order they were
    // written: identifiers are 32 bits wide while the objects' own records
    // keep only 16, so a replay takes them from here.
    std::vector<qint32> ObjectIDs;
    // The pages the saved sub-reports show, each once.
    std::vector<TRMUndoPageRef> SubPages;
};

// Frees the step's stream, extra object, identifiers and page references.
void RMReleaseAction(TRMUndoRec& rec);

// Whoever saves an object into a step notes the page it shows, if it is a
// sub-report; whoever makes or loads an object from the step's saved
// records has it show that page where the page stands now.
void RMNoteSubPage(TRMUndoRec& rec, const TRMView& view);
void RMFollowSubPage(const TRMUndoRec& rec, TRMView& view);
// The step's page references and extra data follow a page move, deletion
// or addition; false when the step shows the deleted page (its own page is
// the buffer's business).
void RMStepPageMoved(TRMUndoRec& rec, int from, int to);
bool RMStepPageDeleted(TRMUndoRec& rec, int index);
void RMStepPageAdded(TRMUndoRec& rec, int index);

// Where a page index lands when the page at from moves to to (the pages in
// between shift by one towards from).
int RMPageIndexAfterMove(int index, int from, int to);
// Where a page index lands when a page is added at index at.
int RMPageIndexAfterAdd(int index, int at);

// The step's image of objects that go (a delete) or change: each object's
// kind, class name and own record in the stream, its identifier in
// ObjectIDs, the pages its sub-reports show in SubPages.
void RMSaveViewsToUndo(TRMUndoRec& rec, const std::vector<TRMView*>& views);
// Makes the saved objects again on page, appended in their saved order,
// each with its saved identifier and its sub-reports showing their pages
// where they stand now; damaged data raises EReadError.
std::vector<TRMView*> RMRestoreViewsFromUndo(const TRMUndoRec& rec, TRMCustomPage& page);

// The identifiers of every object of the definition, in page and list
// order. Loading the definition again (a build, a reload) leaves objects
// only the low 16 bits their records store, while undo steps find objects
// by the full identifier: the noted ones are given back afterwards.
std::vector<qint32> RMNoteObjectIds(TRMReport& report);
void RMGiveObjectIdsBack(TRMReport& report, const std::vector<qint32>& ids);

// The pages of the report as they stood when cells were last copied to the
// clipboard from this window, followed as the steps' references are: a
// pasted sub-report cell shows the page its original showed, not whatever
// page took that page's index since.
class TRMCopiedPages {
public:
    // block: the bytes given to the clipboard; pages: the report's count.
    void Note(const QByteArray& block, int pages);
    void Clear();
    void PageMoved(int from, int to);
    void PageDeleted(int index);
    void PageAdded(int index);
    // A sub-report read from block, when block is the one noted, shows its
    // page where that page stands now; false when the page was deleted.
    bool Follow(const QByteArray& block, TRMView& view) const;

private:
    QByteArray block_;
    TRMUndoRec pages_;
};

class TRMUndoBuffer {
public:
    static constexpr int kCapacity = 100;

    int Length() const { return length_; }
    TRMUndoRec& operator[](int index) { return records_.at(size_t(index)); }
    const TRMUndoRec& operator[](int index) const { return records_.at(size_t(index)); }
    // The newest step; the buffer must not be empty.
    TRMUndoRec& Last() { return records_.at(size_t(length_ - 1)); }

    // Appends the step; a full buffer first releases its oldest step and
    // moves the others down one position.
    void Add(TRMUndoRec rec);
    // Hands the newest step over to the caller; the buffer must not be empty.
    TRMUndoRec TakeLast();
    // Releases every step in use; the buffer is empty afterwards.
    void Clear();

    // The page at from moved to to.
    void PageMoved(int from, int to);
    // The page at index was deleted: its steps and those showing it go,
    // later pages' steps follow their page down by one.
    void PageDeleted(int index);
    // A page was added at index. Pages a step took away stand after the
    // last page until they come back, where a page added at the end would
    // otherwise take their place: they and every step and reference from
    // index on move up by one.
    void PageAdded(int index);

private:
    std::array<TRMUndoRec, kCapacity> records_;
    int length_ = 0;
};

} // namespace zivurozuzidev
