#pragma once

#include <QByteArray>
#include <deque>

// Undo and redo as whole-report snapshots: restoring loads the complete
// template back instead of replaying edits. Pictures do not travel in the
// snapshots; picture objects keep their number in the designer's picture
// cache and get their picture back from it.
namespace vizadivive {

class TfrxComponent;
class TfrxPictureCache;

class TfrxUndoBuffer {
public:
    // Snapshots together take at most this much memory before the oldest go.
    static constexpr qint64 DefaultMaxBytes = qint64(256) * 1024 * 1024;

    TfrxUndoBuffer() = default;
    TfrxUndoBuffer(const TfrxUndoBuffer&) = delete;
    TfrxUndoBuffer& operator=(const TfrxUndoBuffer&) = delete;

    // Appends a snapshot of the component (its template without defaults).
    void AddUndo(TfrxComponent* component);
    void AddRedo(TfrxComponent* component);
    // Loads the snapshot before the last one into the component, then drops
    // the last (the current state). Nothing while fewer than two are kept.
    void GetUndo(TfrxComponent* component);
    // Loads the last redo snapshot and drops it. Nothing when there is none.
    void GetRedo(TfrxComponent* component);
    void ClearUndo();
    void ClearRedo();

    int UndoCount() const { return int(undo_.size()); }
    int RedoCount() const { return int(redo_.size()); }
    // The picture cache that picture objects are restored from (not owned).
    TfrxPictureCache* PictureCache = nullptr;

    qint64 MaxBytes() const { return maxBytes_; }
    void SetMaxBytes(qint64 value);
    qint64 TotalBytes() const { return totalBytes_; }

private:
    QByteArray Snapshot(TfrxComponent* component) const;
    // Loads the bytes; a failed load raises and changes nothing here.
    void Restore(TfrxComponent* component, const QByteArray& bytes) const;
    void Add(std::deque<QByteArray>& list, QByteArray bytes);
    void Drop(std::deque<QByteArray>& list, bool last);
    // The oldest snapshots go until the total fits; the newest undo
    // snapshot (the current state, which a preview restores) always stays.
    void Trim();

    std::deque<QByteArray> undo_;
    std::deque<QByteArray> redo_;
    qint64 totalBytes_ = 0;
    qint64 maxBytes_ = DefaultMaxBytes;
};

} // namespace vizadivive
