/*
 * Keeps a tree of components in which an owner holds its children in order, finds them by folded
 * name and deletes them when it goes. Insertion, removal and renaming each update the ordered
 * list, the name table and the list of sibling listeners together, so code that changes one of
 * them must keep the others in step. Removal leaves null gaps in the list, and these are closed
 * before a position is handed out. Links between components outside the ownership tree are
 * registered on both sides, which lets a destructor tell the other end before the memory goes.
 */
#include "platform/runtime/components.h"

#include "platform/runtime/vector_state.h"

#include <algorithm>

namespace platform {

namespace {

// Below this size a search of the list is cheaper than a position index.
constexpr size_t kIndexFrom = 32;

// bits must lie in 1 to 63: with 0 the right shift would be by 64, which is undefined.
quint64 RotateLeft(quint64 x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

// SipHash-1-3 of the folded name's UTF-16 code units, keyed with Qt's
// seed: names come from templates, so a crafted set of names must not pile
// up in one run of a table. Qt's own string hash (6.4) leaves the upper
// halves of the vector registers dirty on its wide path, which slows the
// code that runs after it, and every new object hashes its name.
size_t HashFoldedName(const char16_t* p, qsizetype size, quint64 k0, quint64 k1)
{
    quint64 v0 = k0 ^ 0x736f6d6570736575ull;
    quint64 v1 = k1 ^ 0x646f72616e646f6dull;
    quint64 v2 = k0 ^ 0x6c7967656e657261ull;
    quint64 v3 = k1 ^ 0x7465646279746573ull;
    auto round = [&] {
        v0 += v1;
        v1 = RotateLeft(v1, 13) ^ v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16) ^ v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21) ^ v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17) ^ v2;
        v2 = RotateLeft(v2, 32);
    };
    // One round per word is the 1 in SipHash-1-3; the word enters v3 before the round and v0 after
    // it.
    auto absorb = [&](quint64 word) {
        v3 ^= word;
        round();
        v0 ^= word;
    };
    qsizetype i = 0;
    // Four UTF-16 units fill one 64-bit word. Each is folded first, so names that fold to the same
    // units hash alike.
    for (; i + 4 <= size; i += 4)
        absorb(quint64(FoldNameChar(p[i])) | quint64(FoldNameChar(p[i + 1])) << 16
               | quint64(FoldNameChar(p[i + 2])) << 32 | quint64(FoldNameChar(p[i + 3])) << 48);
    // The last word carries the byte length in its top byte and the 0 to 3 units left over below
    // it. A name of 6 units gives one full word, then 12 in the top byte with units 4 and 5 in the
    // low 32 bits. The length keeps names apart that differ only in trailing zero units.
    quint64 last = quint64(size * 2) << 56;
    for (int shift = 0; i < size; ++i, shift += 16)
        last |= quint64(FoldNameChar(p[i])) << shift;
    absorb(last);
    v2 ^= 0xff;
    round();
    round();
    round();
    return size_t(v0 ^ v1 ^ v2 ^ v3);
}

} // namespace

TNameKey::TNameKey(const QString& name) : TNameKey(QString(name)) {}

TNameKey::TNameKey(QString&& name) : name_(std::move(name))
{
    // The seed is taken once, so keys made before and after a change of
    // Qt's global seed still meet.
    static const quint64 seed = QHashSeed::globalSeed();
    // Hashes name_, not the parameter, which has been moved from by now.
    hash_ = HashFoldedName(reinterpret_cast<const char16_t*>(name_.constData()), name_.size(), seed,
                           seed ^ 0x9e3779b97f4a7c15ull);
}

// --- TComponentLinks -------------------------------------------------------

bool TComponentLinks::Contains(const TComponent* component) const
{
    // The data is allocated by the first Append, so an unused list costs one pointer.
    if (d_ == nullptr)
        return false;
    if (d_->indexed)
        return d_->where.contains(component);
    return std::find(d_->items.begin(), d_->items.end(), component) != d_->items.end();
}

// Does not look for duplicates: a second entry of the same component would overwrite its position
// in the index, and Remove would then miss the first. Callers check beforehand where a repeat is
// possible.
void TComponentLinks::Append(TComponent* component)
{
    if (d_ == nullptr)
        d_ = std::make_unique<TData>();
    std::vector<TComponent*>& items = d_->items;
    items.push_back(component);
    ++d_->live;
    if (d_->indexed) {
        d_->where.insert(component, items.size() - 1);
    } else if (items.size() >= kIndexFrom) {
        // The 32nd entry triggers the index, and the loop covers the whole list, the new entry
        // included. An unindexed list has no gaps, so no null gets in.
        d_->where.reserve(qsizetype(items.size() * 2));
        for (size_t i = 0; i < items.size(); ++i)
            d_->where.insert(items[i], i);
        d_->indexed = true;
    }
}

// Returns whether the component was in the list. A short list closes up at once; an indexed one
// keeps its length, because erasing would shift every later position stored in the index.
bool TComponentLinks::Remove(const TComponent* component)
{
    if (d_ == nullptr)
        return false;
    std::vector<TComponent*>& items = d_->items;
    if (!d_->indexed) {
        auto it = std::find(items.begin(), items.end(), component);
        if (it == items.end())
            return false;
        items.erase(it);
        --d_->live;
        return true;
    }
    auto it = d_->where.constFind(component);
    if (it == d_->where.constEnd())
        return false;
    items[it.value()] = nullptr;
    // By key: erasing through the iterator would look for the next entry.
    d_->where.remove(component);
    --d_->live;
    TrimGaps();
    // Compacts once gaps outnumber half the slots. With 40 slots whose last one stays in use, the
    // 20th removal leaves 20 gaps and nothing happens; the 21st leaves 21 and compacts to 19
    // entries, which also drops the index.
    if (items.size() - d_->live > items.size() / 2)
        Compact();
    return true;
}

// The last entry is not a gap, because Remove trims trailing nulls.
TComponent* TComponentLinks::Last() const
{
    return d_ == nullptr || d_->items.empty() ? nullptr : d_->items.back();
}

void TComponentLinks::TrimGaps()
{
    std::vector<TComponent*>& items = d_->items;
    while (!items.empty() && items.back() == nullptr)
        items.pop_back();
}

void TComponentLinks::Compact()
{
    std::vector<TComponent*>& items = d_->items;
    if (items.size() == d_->live)
        return;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (items.size() < kIndexFrom) {
        d_->where.clear();
        d_->indexed = false;
        return;
    }
    // Removed components have already left the index, so overwriting the positions of the
    // survivors is enough.
    for (size_t i = 0; i < items.size(); ++i)
        d_->where[items[i]] = i;
}

// --- TNameTable ------------------------------------------------------------

TComponent* TNameTable::Find(const TNameKey& key) const
{
    // An unused table has no slots, and the mask size() - 1 below would wrap around.
    if (count_ == 0)
        return nullptr;
    // A no from the filter is final; a yes may be stale, since Remove leaves the marks in place,
    // and the probe settles it. The home slot is prefetched for writing because a name found
    // absent is often entered next.
    if (!MayHold(key.Hash())) {
        __builtin_prefetch(&slots_[Home(key.Hash())], 1, 1);
        return nullptr;
    }
    // Linear probing; the mask wraps the index, which requires a power of two as the table size.
    for (size_t i = Home(key.Hash());; i = (i + 1) & (slots_.size() - 1)) {
        const TSlot& slot = slots_[i];
        if (slot.component == nullptr)
            return nullptr;
        // The stored hash is compared first, so that the component's memory is touched only on a
        // likely match. The key is read from the component itself, so its name and its table entry
        // must change together.
        if (slot.hash == key.Hash() && slot.component->IndexKey() == key)
            return slot.component;
    }
}

// Returns the slot that holds the key or the free slot where it belongs. With 16 slots the 12th
// name still fits (48 > 48 is false) and the 13th grows the table first (52 > 48). The reference
// is good only until the next growth, so callers fill it at once.
TNameTable::TSlot& TNameTable::SlotFor(const TNameKey& key)
{
    // At most three quarters full, so that every probe ends at a free slot.
    if ((count_ + 1) * 4 > slots_.size() * 3)
        Grow();
    for (size_t i = Home(key.Hash());; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& slot = slots_[i];
        if (slot.component == nullptr || (slot.hash == key.Hash() && slot.component->IndexKey() == key))
            return slot;
    }
}

// A name already present passes to the new component and the count stays as it was; Claim is the
// variant that leaves the holder in place.
void TNameTable::Insert(const TNameKey& key, TComponent* component)
{
    TSlot& slot = SlotFor(key);
    if (slot.component == nullptr) {
        ++count_;
        Mark(key.Hash());
    }
    slot = TSlot{key.Hash(), component};
}

// Returns the present holder and changes nothing, or enters the component and returns null.
TComponent* TNameTable::Claim(const TNameKey& key, TComponent* component)
{
    TSlot& slot = SlotFor(key);
    if (slot.component != nullptr)
        return slot.component;
    slot = TSlot{key.Hash(), component};
    ++count_;
    Mark(key.Hash());
    return nullptr;
}

// Matches by component, not by name, so an entry that now belongs to another component of the same
// name is left alone.
void TNameTable::Remove(const TNameKey& key, const TComponent* component)
{
    if (count_ == 0)
        return;
    const size_t mask = slots_.size() - 1;
    size_t hole = Home(key.Hash());
    while (slots_[hole].component != component) {
        if (slots_[hole].component == nullptr)
            return;
        hole = (hole + 1) & mask;
    }
    // Find stops at the first free slot, so a bare hole in the middle of a run would hide the
    // entries behind it.
    FreeProbedSlot(slots_, hole, [](const TSlot& slot) { return slot.component == nullptr; });
    --count_;
}

void TNameTable::Clear()
{
    // Swapping with empty temporaries gives the storage back as well.
    decltype(slots_)().swap(slots_);
    decltype(filter_)().swap(filter_);
    count_ = 0;
}

// For rehashing only: the names are known to be distinct, so no keys are compared, and count_
// stays as it is.
void TNameTable::Place(const TSlot& slot)
{
    size_t i = Home(slot.hash);
    while (slots_[i].component != nullptr)
        i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
    Mark(slot.hash);
}

void TNameTable::Grow()
{
    Rehash(std::max<size_t>(16, slots_.size() * 2));
}

// Makes room for count names in total and does not shrink. For 100 names an empty table goes from
// 16 up to 256 slots, as 128 would allow only 96.
void TNameTable::Reserve(size_t count)
{
    size_t size = std::max<size_t>(16, slots_.size());
    while (count * 4 > size * 3)
        size *= 2;
    if (size != slots_.size())
        Rehash(size);
}

// size must be a power of two with room for all entries. The new arrays go in before Place runs,
// since it probes slots_ and marks filter_; the fresh filter also sheds the marks of removed
// names.
void TNameTable::Rehash(size_t size)
{
    decltype(slots_) old(size);
    old.swap(slots_);
    decltype(filter_)(size / 16).swap(filter_);
    for (const TSlot& slot : old)
        if (slot.component != nullptr)
            Place(slot);
}

// --- TPersistent -----------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TPersistent"), TObject::StaticClassInfo(), {});
    return info;
}

// The source is asked to copy itself into this object. Without a source, AssignTo is called with
// the object as its own destination, which the base version reports as "nil".
void TPersistent::Assign(const TPersistent* source)
{
    if (source != nullptr) {
        source->AssignTo(this);
        return;
    }
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    const QString from = dest == this ? QStringLiteral("nil") : ClassName();
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, dest->ClassName()));
}

void TPersistent::DefineProperties(TFiler&) {}

// --- TComponent ------------------------------------------------------------

const TClassInfo& TComponent::StaticClassInfo()
{
    using P = TPropBuilder<TComponent>;
    // Name is not stored as a property because the component's stream record already carries it.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TComponent"), TPersistent::StaticClassInfo(),
                          {
                              P::String("Name", &TComponent::Name, &TComponent::SetName, TypeInfoTComponentName())
                                  .NotStored(),
                              P::Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0),
                          });
    return info;
}

TComponent::TComponent(TComponent* owner) : TComponent(owner, true) {}

// hearsSiblings_ and the designing state are set before InsertComponent, which reads the first and
// notifies others. Those notified receive a component of which only the TComponent part is built.
TComponent::TComponent(TComponent* owner, bool hearsSiblings) : hearsSiblings_(hearsSiblings)
{
    // Reading or building a tree makes thousands of these in a row.
    ClearUpperVectorState();
    if (owner != nullptr) {
        if (owner->HasState(csDesigning))
            state_ |= csDesigning;
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    ClearUpperVectorState();
    Destroying();
    // Those who asked to be told drop their pointers to us; we drop ours.
    while (TComponent* other = freeNotifies_.Last()) {
        // Both sides are unlinked before the call, so the loop moves on whatever the handler does,
        // and the last entry is fetched anew each time because a handler may change the list.
        freeNotifies_.Remove(other);
        other->freeNotifies_.Remove(this);
        other->Notification(this, TOperation::opRemove);
    }
    // Children go while this component is still in its owner; only then does it leave, which tells
    // its siblings unless the owner is being destroyed too.
    DestroyComponents();
    if (owner_ != nullptr)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    static const std::vector<TComponent*> none;
    CompactOwned();
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and ends
    // there too.
    return (owned_ != nullptr ? owned_->components : none).at(size_t(index));
}

TComponent::TOwned& TComponent::Owned()
{
    if (owned_ == nullptr)
        owned_ = std::make_unique<TOwned>();
    return *owned_;
}

int TComponent::ComponentIndex() const
{
    if (owner_ == nullptr)
        return -1;
    // Gaps are closed first, as this renumbers ownerIndex_.
    owner_->CompactOwned();
    return int(ownerIndex_);
}

void TComponent::SetComponentIndex(int index)
{
    if (owner_ == nullptr)
        return;
    owner_->CompactOwned();
    std::vector<TComponent*>& list = owner_->owned_->components;
    const size_t from = ownerIndex_;
    // Out-of-range targets are clamped to the ends. Moving from 1 to 3 among five components
    // shifts only positions 1 to 3, so just those are renumbered below.
    const size_t to = size_t(std::clamp(index, 0, int(list.size()) - 1));
    if (from == to)
        return;
    list.erase(list.begin() + qsizetype(from));
    list.insert(list.begin() + qsizetype(to), this);
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        list[i]->ownerIndex_ = i;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    // Unnamed components are not entered in the table, so an empty name has no match.
    if (name.isEmpty() || owned_ == nullptr)
        return nullptr;
    return owned_->byName.Find(TNameKey(name));
}

TComponent* TComponent::FindComponent(const TNameKey& name) const
{
    if (name.Name().isEmpty() || owned_ == nullptr)
        return nullptr;
    return owned_->byName.Find(name);
}

void TComponent::ReserveComponents(size_t count)
{
    TOwned& owned = Owned();
    owned.components.reserve(owned.components.size() + count);
    owned.byName.Reserve(owned.count + count);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component == nullptr)
        return;
    // Checked before anything changes, so a refused component stays with its former owner.
    if (!component->Name().isEmpty() && owned_ != nullptr && owned_->byName.Find(component->name_) != nullptr)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->Name()));
    if (component->owner_ != nullptr)
        component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component == nullptr || component->owner_ != this)
        return;
    // Sent before the removal, so listeners still see the component in place. An owner being
    // destroyed skips it.
    if (!HasState(csDestroying))
        Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    TOwned& owned = Owned();
    component->ownerIndex_ = owned.components.size();
    owned.components.push_back(component);
    ++owned.count;
    component->owner_ = this;
    if (!component->Name().isEmpty())
        owned.byName.Insert(component->name_, component);
    if (component->hearsSiblings_)
        owned.listeners.Append(component);
}

// The slot is set to null instead of erased, which keeps the ownerIndex_ of the others valid and
// makes one removal cheap. Trailing nulls are popped, so the last entry is a live component
// whenever the list is not empty.
void TComponent::Remove(TComponent* component)
{
    component->LeavingOwner();
    TOwned& owned = *owned_;
    std::vector<TComponent*>& list = owned.components;
    list[component->ownerIndex_] = nullptr;
    --owned.count;
    while (!list.empty() && list.back() == nullptr)
        list.pop_back();
    // Closing the gaps writes into every survivor; while most of the list
    // goes (a tree freed before a sibling that stays, such as a report's
    // data page), the survivors are few by the end, or all go.
    if (!namesDropped_ && !HasState(csDestroying) && list.size() - owned.count > list.size() / 2)
        CompactOwned();
    // Between BeginFreeingMany and EndFreeingMany the table is rebuilt later as a whole, so single
    // names are not taken out.
    if (!namesDropped_ && !component->Name().isEmpty())
        owned.byName.Remove(component->name_, component);
    if (component->hearsSiblings_)
        owned.listeners.Remove(component);
    component->owner_ = nullptr;
}

// Closes the gaps in place and keeps the order. The write position does not pass the read
// position, so no unread entry is overwritten.
void TComponent::CompactOwned() const
{
    if (owned_ == nullptr || owned_->components.size() == owned_->count)
        return;
    std::vector<TComponent*>& list = owned_->components;
    size_t to = 0;
    for (TComponent* c : list) {
        if (c == nullptr)
            continue;
        c->ownerIndex_ = to;
        list[to++] = c;
    }
    list.resize(to);
}

void TComponent::ChangeName(const QString& newName)
{
    ChangeName(TNameKey(newName));
}

// Checks neither spelling nor duplicates; TryRename does that. The old entry must go while name_
// still holds the old key, since that key leads to its slot.
void TComponent::ChangeName(TNameKey newName)
{
    if (owner_ != nullptr) {
        if (!Name().isEmpty())
            owner_->owned_->byName.Remove(name_, this);
        if (!newName.Name().isEmpty())
            owner_->owned_->byName.Insert(newName, this);
    }
    name_ = std::move(newName);
}

void TComponent::Destroying()
{
    state_ |= csDestroying;
    // The names are dropped in one go, so removing the children one by one has no table to
    // maintain.
    if (owned_ != nullptr)
        owned_->byName.Clear();
}

// Must be paired with EndFreeingMany: until then FindComponent does not find the names held
// before, and gaps in the list are left open.
void TComponent::BeginFreeingMany()
{
    if (owned_ != nullptr)
        owned_->byName.Clear();
    namesDropped_ = true;
}

void TComponent::EndFreeingMany()
{
    namesDropped_ = false;
    if (owned_ == nullptr)
        return;
    CompactOwned();
    // Names entered since BeginFreeingMany are cleared too, then all survivors are entered anew.
    owned_->byName.Clear();
    for (TComponent* c : owned_->components)
        if (!c->Name().isEmpty())
            owned_->byName.Insert(c->name_, c);
}

// Deletes from the back, where removal pops the slot without leaving a gap. Remove comes before
// delete, so the child's destructor finds no owner and does not call back here. The list is read
// again on each pass because a destructor may change it.
void TComponent::DestroyComponents()
{
    while (owned_ != nullptr && !owned_->components.empty()) {
        TComponent* last = owned_->components.back();
        Remove(last);
        delete last;
    }
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Owned components that hear of their siblings learn of every insertion
    // and removal, so references between siblings are cleared when one goes.
    if (operation == TOperation::opRemove && component != nullptr)
        RemoveFreeNotification(component);
    if (owned_ != nullptr)
        owned_->listeners.ForEachBackwards([&](TComponent* listener) { listener->Notification(component, operation); });
}

void TComponent::SetHearsSiblings(bool value)
{
    if (hearsSiblings_ == value)
        return;
    hearsSiblings_ = value;
    if (owner_ == nullptr)
        return;
    // A late listener joins at the end, so the order of listeners can differ from that of the
    // components.
    if (value)
        owner_->owned_->listeners.Append(this);
    else
        owner_->owned_->listeners.Remove(this);
}

// Accepts ASCII letters, digits and underscores, with no digit first: "Label1" passes, "1Label"
// does not.
bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    auto isAlpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    if (!isAlpha(p[0]))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (!isAlpha(p[i]) && (p[i] < u'0' || p[i] > u'9'))
            return false;
    return true;
}

void TComponent::SetName(const QString& newName)
{
    // An exact comparison, so a change that folding would hide, such as one of case, still reaches
    // the rename.
    if (newName == Name())
        return;
    Rename(TNameKey(newName));
}

void TComponent::Rename(const TNameKey& newName, bool isIdent)
{
    if (TryRename(newName, isIdent) != nullptr)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName.Name()));
}

// Returns the component that already has the name, leaving this one unchanged, or null on success.
// isIdent is the caller's word that the name is well formed and skips that check; otherwise a
// malformed name raises EComponentError.
TComponent* TComponent::TryRename(const TNameKey& newName, bool isIdent)
{
    if (!isIdent && !newName.Name().isEmpty() && !IsValidIdent(newName.Name()))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName.Name()));
    // A name new to the owner is checked and entered; other renames only
    // change the key.
    if (owner_ == nullptr || newName.Name().isEmpty() || newName == name_) {
        ChangeName(newName);
        return nullptr;
    }
    TNameTable& names = owner_->owned_->byName;
    if (Name().isEmpty()) {
        // A first name, as every new object gets: one probe checks it and
        // enters it.
        if (TComponent* holder = names.Claim(newName, this))
            return holder;
    } else {
        // The search comes before the removal, so a refused rename keeps the old name in the
        // table.
        if (TComponent* holder = names.Find(newName))
            return holder;
        names.Remove(name_, this);
        names.Insert(newName, this);
    }
    name_ = newName;
    return nullptr;
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        state_ |= csDesigning;
    else
        state_ &= ~quint32(csDesigning);
    // Gaps are skipped here instead of closed, as positions do not matter.
    if (setChildren && owned_ != nullptr)
        for (TComponent* c : owned_->components)
            if (c != nullptr)
                c->SetDesigning(value, true);
}

void TComponent::SetAncestor(bool value)
{
    if (value)
        state_ |= csAncestor;
    else
        state_ &= ~quint32(csAncestor);
    if (owned_ != nullptr)
        for (TComponent* c : owned_->components)
            if (c != nullptr)
                c->SetAncestor(value);
}

void TComponent::SetLoading(bool value)
{
    if (value)
        state_ |= csLoading;
    else
        state_ &= ~quint32(csLoading);
}

void TComponent::Loaded()
{
    state_ &= ~quint32(csLoading);
}

// Registers the pair on both sides, so whichever is destroyed first tells the other. The two
// checks keep repeated calls from adding duplicates, which Append would accept.
void TComponent::FreeNotification(TComponent* component)
{
    if (component == nullptr || component == this)
        return;
    if (!freeNotifies_.Contains(component))
        freeNotifies_.Append(component);
    if (!component->freeNotifies_.Contains(this))
        component->freeNotifies_.Append(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    // The registration is kept on both sides, so the other's list, mostly
    // empty, tells whether this one holds it.
    if (component == nullptr || component->freeNotifies_.IsEmpty() || !component->freeNotifies_.Remove(this))
        return;
    freeNotifies_.Remove(component);
}

// The base reports no children; a class whose children belong in the stream overrides this.
void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

} // namespace platform
