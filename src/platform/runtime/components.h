#pragma once

#include "platform/runtime/component_storage.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <new>
#include <vector>

// Persistent objects and components: the base of everything a template or a
// form stores. A component has an owner that frees it, a name that is a
// valid identifier and unique (ignoring case) among the owner's components,
// its owned components in insertion order, state flags for loading,
// designing and inherited (ancestor) components, and free notification.
// Inserting, renaming, finding and freeing one component take constant time
// whatever the owner's size, so owning a report of tens of thousands of
// objects stays linear.
namespace platform {

class TFiler;
class TComponent;

// Components in the order they were added, each once. Past a few dozen
// entries a position index makes membership and removal constant-time;
// removal leaves a gap, closed once gaps are half the list. Most components
// never fill theirs, so an empty list is one null pointer.
class TComponentLinks {
public:
    bool IsEmpty() const { return d_ == nullptr || d_->live == 0; }
    bool Contains(const TComponent* component) const;
    // Appends component, which the caller knows is not in the list yet.
    void Append(TComponent* component);
    // False when component was not in the list.
    bool Remove(const TComponent* component);
    // The last component, or nullptr for an empty list.
    TComponent* Last() const;

    // Walks from the last entry to the first. Entries removed while the
    // walk runs are skipped, entries added are not visited.
    template <class Visit>
    void ForEachBackwards(Visit visit) const
    {
        if (d_ == nullptr)
            return;
        const std::vector<TComponent*>& items = d_->items;
        for (size_t i = items.size(); i-- > 0;)
            if (i < items.size() && items[i] != nullptr)
                visit(items[i]);
    }

private:
    struct TData {
        // Gaps are nullptr; the last entry never is one.
        std::vector<TComponent*> items;
        QHash<const TComponent*, size_t> where;
        bool indexed = false;
        size_t live = 0;
    };
    void Compact();
    void TrimGaps();

    // Made on the first Append and kept, so a walk never outlives it.
    std::unique_ptr<TData> d_;
};

// A component name as a hash key that ignores ASCII letter case. It shares
// the name's text and works its hash out once, so a name kept in several
// indexes, and rehashed as they grow, is not hashed again.
class TNameKey {
public:
    TNameKey() = default;
    explicit TNameKey(const QString& name);
    explicit TNameKey(QString&& name);
    const QString& Name() const { return name_; }
    size_t Hash() const { return hash_; }
    friend bool operator==(const TNameKey& a, const TNameKey& b)
    {
        return a.hash_ == b.hash_ && SameName(a.name_, b.name_);
    }

private:
    QString name_;
    size_t hash_ = 0;
};
inline size_t qHash(const TNameKey& key, size_t = 0) noexcept
{
    return key.Hash();
}

// Frees slot hole of a table with open addressing and linear probing, whose
// size is a power of two and whose slots keep their entry's hash in `hash`:
// the entries after the hole move back into it unless their home lies
// between the hole and them, so that no probe meets a gap early. isFree
// tells a free slot; the last slot moved from is left default-made.
template <class Slots, class IsFree>
void FreeProbedSlot(Slots& table, size_t hole, IsFree isFree)
{
    const size_t mask = table.size() - 1;
    for (size_t j = (hole + 1) & mask; !isFree(table[j]); j = (j + 1) & mask) {
        const size_t home = table[j].hash & mask;
        const bool between = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            table[hole] = table[j];
            hole = j;
        }
    }
    table[hole] = {};
}

// Components by name (ASCII case ignored): an owner's name index. A slot
// holds a name's hash and the component, whose own name is compared only
// when the hashes match; so growing or dropping the table never touches the
// names' text, and a look-up mostly touches one slot. A small filter of the
// hashes entered answers most look-ups of a name that is not in without
// touching the slots. The caller keeps each component in it under the
// component's current name.
class TNameTable {
public:
    // A name the filter rules out starts its slot on its way into the
    // cache: a look-up that finds nothing is mostly followed by an insert.
    TComponent* Find(const TNameKey& key) const;
    // Enters component under key, in place of any other of that name.
    void Insert(const TNameKey& key, TComponent* component);
    // Enters component under key unless another is in under that name;
    // that one is returned and the table is left as it was.
    TComponent* Claim(const TNameKey& key, TComponent* component);
    // Takes out component, entered under key.
    void Remove(const TNameKey& key, const TComponent* component);
    void Clear();
    // Room for count entries in all.
    void Reserve(size_t count);

private:
    struct TSlot {
        size_t hash = 0;
        // Empty slots hold none.
        TComponent* component = nullptr;
    };
    size_t Home(size_t hash) const { return hash & (slots_.size() - 1); }
    // A hash sets two bits, picked by its top twelve bits, of one filter
    // word, picked by the bits from the 20th up.
    static_assert(sizeof(size_t) == 8, "name hashes have 64 bits");
    static quint64 FilterBits(size_t hash) { return 1ull << (hash >> 58) | 1ull << ((hash >> 52) & 63); }
    size_t FilterIndex(size_t hash) const { return (hash >> 20) & (filter_.size() - 1); }
    bool MayHold(size_t hash) const { return (filter_[FilterIndex(hash)] & FilterBits(hash)) == FilterBits(hash); }
    void Mark(size_t hash) { filter_[FilterIndex(hash)] |= FilterBits(hash); }
    // The slot holding key's entry, else the free one where it goes.
    TSlot& SlotFor(const TNameKey& key);
    void Place(const TSlot& slot);
    void Grow();
    void Rehash(size_t size);

    // Open addressing with linear probing; the size is a power of two.
    std::vector<TSlot, component_storage::TTableAllocator<TSlot>> slots_;
    // A word per 16 slots (a power of two); names taken out leave their bits
    // until the table is next rebuilt.
    std::vector<quint64, component_storage::TTableAllocator<quint64>> filter_;
    size_t count_ = 0;
};

class TPersistent : public TObject {
public:
    KELVORA_CLASS(TPersistent)

    // Copies source into this object. The base hands over to source's
    // AssignTo, whose base raises EConvertError "Cannot assign a %s to a %s".
    virtual void Assign(const TPersistent* source);

    // Declares the data the object streams beside its published properties
    // (the "defined properties" a component writer and reader carry).
    virtual void DefineProperties(TFiler& filer);

protected:
    virtual void AssignTo(TPersistent* dest) const;
};

enum class TOperation { opInsert, opRemove };

// Component state flags (bit values of ComponentState()).
enum TComponentStateFlag : quint32 {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csInline = 1u << 8,
};

class TComponent : public TPersistent {
public:
    KELVORA_CLASS(TComponent)

    // The new component joins owner's components (as the last one) and is
    // freed with it; the designing flag is inherited from the owner.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // Components live in slabs of their own (platform/runtime/component_storage.h).
    static void* operator new(std::size_t size) { return component_storage::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { component_storage::Free(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept
    {
        ::operator delete(block, size, align);
    }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return owned_ != nullptr ? int(owned_->count) : 0; }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // Moves the component to that place among its owner's components (an
    // index beyond them: the nearest end); nothing without an owner.
    void SetComponentIndex(int index);
    // The owned component of that name (ASCII case ignored), or nullptr.
    TComponent* FindComponent(const QString& name) const;
    TComponent* FindComponent(const TNameKey& name) const;
    // Room for that many more owned components, so that adding them does
    // not grow the list and the name index again and again.
    void ReserveComponents(size_t count);

    // Takes component over from its current owner (if any).
    void InsertComponent(TComponent* component);
    // Gives component up; it then has no owner and the caller frees it.
    void RemoveComponent(TComponent* component);
    // Frees all owned components, last first.
    void DestroyComponents();

    const QString& Name() const { return name_.Name(); }
    // The name as a key of name indexes.
    const TNameKey& IndexKey() const { return name_; }
    // Raises EComponentError "'%s' is not a valid component name" for a
    // name that is not an identifier, and "A component named %s already
    // exists" when another component of the owner has it (ASCII case ignored).
    virtual void SetName(const QString& newName);

    qint32 Tag() const { return tag_; }
    void SetTag(qint32 tag) { tag_ = tag; }
    // What a designer keeps with the component (its place on a form).
    qint32 DesignInfo() const { return designInfo_; }
    void SetDesignInfo(qint32 value) { designInfo_ = value; }

    quint32 ComponentState() const { return state_; }
    bool HasState(quint32 flags) const { return (state_ & flags) != 0; }
    // Sets or clears designing here and in every owned component.
    void SetDesigning(bool value, bool setChildren = true);
    void SetAncestor(bool value);
    void SetLoading(bool value);

    // The loader calls this after all properties and references are read.
    virtual void Loaded();

    // Asks that component is told (Notification with opRemove) when this
    // one is freed, and the other way round. The registration is dropped
    // when either is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The children that component streaming writes with this component, in
    // order; the base has none.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    // Owner of children read back under this component; none = the root.
    virtual TComponent* GetChildOwner() { return nullptr; }

    // Marks the component as being freed; a derived destructor that frees
    // owned components itself calls it first, so they leave without
    // telling every sibling or the name index; FindComponent then finds none.
    void Destroying();

    // True for an identifier: a letter or "_" first, then letters, digits and "_".
    static bool IsValidIdent(const QString& name);

protected:
    // As TComponent(owner), for a class that knows before it joins the owner
    // whether it hears of its siblings (see SetHearsSiblings).
    TComponent(TComponent* owner, bool hearsSiblings);
    // SetName for a name whose key is already worked out; isIdent: the
    // caller knows it is an identifier.
    void Rename(const TNameKey& newName, bool isIdent = false);
    // Rename, except that a name another owned component has is not taken
    // and that component returned (nullptr: renamed).
    TComponent* TryRename(const TNameKey& newName, bool isIdent = false);
    // Called on this component just before it leaves its owner (given up,
    // taken over by another owner, or freed with it).
    virtual void LeavingOwner() {}
    // Called on this component when component joins (opInsert) or leaves
    // (opRemove) its components, and when a component it asked to be told
    // about is freed. The base passes the notice on to those owned
    // components that hear of their siblings.
    virtual void Notification(TComponent* component, TOperation operation);
    // Whether this component hears, through its owner, of every component
    // joining or leaving the owner (on by default). A class that keeps its
    // references through FreeNotification turns it off, so that an owner of
    // thousands of such components does not tell each of them of the others.
    void SetHearsSiblings(bool value);
    void ChangeName(const QString& newName);
    void ChangeName(TNameKey newName);
    // While this component frees most of what it owns, its name index is
    // dropped at once and rebuilt from what is left at the end, instead of
    // each name leaving it in turn; FindComponent finds none meanwhile.
    void BeginFreeingMany();
    void EndFreeingMany();

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    // Closes the gaps freed components left in the owned list.
    void CompactOwned() const;

    // What a component that owns others keeps of them; most components own
    // none, so it is made with the first.
    struct TOwned {
        // In insertion order; a freed one leaves a gap (nullptr) until the
        // list is read by index, so that freeing any of them takes constant
        // time. The last entry is never a gap.
        std::vector<TComponent*> components;
        size_t count = 0;
        // By name, so that loading a template of thousands of objects does
        // not search the list once per object.
        TNameTable byName;
        // Those that hear of their siblings.
        TComponentLinks listeners;
    };
    TOwned& Owned();

    TComponent* owner_ = nullptr;
    mutable std::unique_ptr<TOwned> owned_;
    // This component's place in its owner's list.
    mutable size_t ownerIndex_ = 0;
    TComponentLinks freeNotifies_;
    TNameKey name_;
    qint32 tag_ = 0;
    quint32 state_ = 0;
    bool hearsSiblings_ = true;
    bool namesDropped_ = false;
    qint32 designInfo_ = 0;
};

// A class that is both a QObject and a TComponent has exactly one owner: its
// Qt parent or its component owner, never both, so it is freed exactly once.
// Its constructor names the one it has and calls this with both.
inline void AssertSingleOwner(const QObject* qtParent, const TComponent* owner)
{
    Q_ASSERT_X(qtParent == nullptr || owner == nullptr, "AssertSingleOwner",
               "a QObject component has a Qt parent or a component owner, not both");
    Q_UNUSED(qtParent);
    Q_UNUSED(owner);
}

} // namespace platform
