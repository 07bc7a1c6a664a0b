#include "platform/runtime/object.h"

#include <QHash>
#include <QMutex>

namespace platform {

namespace {

struct HandleTable {
    QMutex lock;
    QHash<quint64, TObject*> objects;
    // Numbers are never reused, so a stale handle can never name a new object.
    quint64 next = 1;
};

// Never destroyed: an object of static lifetime (the application object)
// gives its handle back after the other statics of the process are gone.
HandleTable& Table()
{
    static HandleTable* const table = new HandleTable;
    return *table;
}

} // namespace

void TObject::ReleaseHandle() const
{
    HandleTable& t = Table();
    QMutexLocker guard(&t.lock);
    t.objects.remove(handle_);
}

quint64 TObject::Handle() const
{
    if (handle_ == 0) {
        HandleTable& t = Table();
        QMutexLocker guard(&t.lock);
        handle_ = t.next++;
        t.objects.insert(handle_, const_cast<TObject*>(this));
    }
    return handle_;
}

TObject* ObjectFromHandle(quint64 handle)
{
    if (handle == 0)
        return nullptr;
    HandleTable& t = Table();
    QMutexLocker guard(&t.lock);
    return t.objects.value(handle, nullptr);
}

} // namespace platform
