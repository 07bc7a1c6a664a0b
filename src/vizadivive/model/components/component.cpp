#include "vizadivive/model/components/component.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/xml/diff_attributes.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QHash>
#include <QMultiHash>
#include <QMutexLocker>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace vizadivive {

using platform::TComponent;
using platform::TPropBuilder;

namespace {

// Children freed while the next few are asked for from memory.
constexpr size_t kFreedAhead = 6;

// The first lines of an object, which its destructors read and write.
void PrefetchObject(const TfrxComponent* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    for (int line = 0; line < 12; ++line)
        __builtin_prefetch(bytes + 64 * line, 1, 1);
}

// Set by DesignCreate for the constructor it runs, so that constructors and
// property writers already see design mode.
thread_local bool designCreating = false;

// A name CreateUniqueName has just found free in the report, with its key,
// so that the rename it asks for does not search for it again.
struct TCheckedName {
    const TfrxComponent* object = nullptr;
    const QString* name = nullptr;
    const platform::TNameKey* key = nullptr;
    // Made of an identifier and digits.
    bool isIdent = false;
};
// The record stays on CreateUniqueName's stack; the rename gets a pointer.
thread_local const TCheckedName* checkedName = nullptr;

// Asked for every object drawn (the absolute position walks up the parents):
// the answer per class and name is remembered, names being literals here.
bool IsA(const platform::TObject* object, const char* className)
{
    if (object == nullptr)
        return false;
    thread_local QHash<QPair<const void*, const void*>, bool> answers;
    // The last answers first: a walk asks the same few again and again.
    struct TRecent {
        const void* info = nullptr;
        const char* name = nullptr;
        bool answer = false;
    };
    thread_local std::array<TRecent, 4> recent;
    thread_local size_t next = 0;
    const platform::TClassInfo& info = object->ClassInfo();
    for (const TRecent& r : recent)
        if (r.info == &info && r.name == className)
            return r.answer;
    const QPair<const void*, const void*> key{&info, className};
    auto it = answers.constFind(key);
    bool answer = false;
    if (it != answers.constEnd()) {
        answer = *it;
    } else {
        answer = info.InheritsFrom(QString::fromLatin1(className));
        answers.insert(key, answer);
    }
    recent[next] = TRecent{&info, className, answer};
    next = (next + 1) % recent.size();
    return answer;
}

// Whether assigning b to a would change nothing.
bool SameFont(const platform::TFont& a, const platform::TFont& b)
{
    return a.PixelsPerInch() == b.PixelsPerInch() && a.Height() == b.Height() && a.Charset() == b.Charset()
        && a.Color() == b.Color() && a.Style() == b.Style() && a.Escapement() == b.Escapement()
        && a.Pitch() == b.Pitch() && a.Width() == b.Width() && a.Name() == b.Name();
}

QString Attr(const char* name, const QString& value)
{
    return frxAttribute(name, value);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Calls visit on every descendant of top, parents before children.
template <class Visit>
void ForEachDescendant(const TfrxComponent* top, Visit visit)
{
    if (top->Objects().empty())
        return;
    std::vector<const TfrxComponent*> pending{top};
    while (!pending.empty()) {
        const TfrxComponent* c = pending.back();
        pending.pop_back();
        const auto& children = c->Objects();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            visit(*it);
            pending.push_back(*it);
        }
    }
}

} // namespace

// Every named descendant of a tree's top by name (names need not be unique
// in a tree, only in a report), and what unique names have used. Those the
// top owns are found through its own component index instead, so an object
// of a report is hashed and looked up once per change, not twice.
struct TfrxComponent::TNameIndex {
    // One object of each name; the others of a name that repeats.
    QHash<platform::TNameKey, TfrxComponent*> one;
    QMultiHash<platform::TNameKey, TfrxComponent*> more;
    // Per base name the number below which all are taken; a report has
    // a few dozen base names at most.
    std::vector<std::pair<platform::TNameKey, qint64>> nextNumbers;

    // The place of base's number in nextNumbers, which only grows.
    size_t NumberSlot(const platform::TNameKey& base)
    {
        for (size_t slot = 0; slot < nextNumbers.size(); ++slot)
            if (nextNumbers[slot].first == base)
                return slot;
        nextNumbers.emplace_back(base, 1);
        return nextNumbers.size() - 1;
    }
    qint64& NextNumber(size_t slot) { return nextNumbers[slot].second; }

    void Add(TfrxComponent* c) { Add(c->IndexKey(), c); }

    void Add(const platform::TNameKey& name, TfrxComponent* c)
    {
        if (name.Name().isEmpty())
            return;
        // One look-up: a new name gets a null slot, which no entry holds.
        TfrxComponent*& first = one[name];
        if (first == nullptr)
            first = c;
        else
            more.insert(name, c);
    }

    void Remove(const platform::TNameKey& name, TfrxComponent* c)
    {
        if (name.Name().isEmpty())
            return;
        // Taken out by key in one look-up: erasing through an iterator would
        // look for the next entry, which in a table emptied one by one takes
        // long. Names repeat rarely; then the entry goes back.
        TfrxComponent* first = one.take(name);
        if (first == c) {
            TfrxComponent* other = more.isEmpty() ? nullptr : more.value(name, nullptr);
            if (other != nullptr) {
                one.insert(name, other);
                more.remove(name, other);
            }
        } else {
            if (first != nullptr)
                one.insert(name, first);
            if (!more.isEmpty())
                more.remove(name, c);
        }
        FreeNumberOf(name.Name());
    }

    void FreeNumberOf(const QString& name)
    {
        if (!nextNumbers.empty() && !name.isEmpty())
            FreeNumber(name);
    }

    template <class Visit>
    void ForEachNamed(const platform::TNameKey& name, Visit visit) const
    {
        auto it = one.constFind(name);
        if (it == one.constEnd())
            return;
        visit(it.value());
        if (more.isEmpty())
            return;
        const auto range = more.equal_range(name);
        for (auto m = range.first; m != range.second; ++m)
            visit(m.value());
    }

    // A freed name "Memo12" gives number 12 of "Memo" back. Unique names
    // have no leading zeros.
    void FreeNumber(const QString& name)
    {
        for (auto& [base, next] : nextNumbers) {
            const qint64 number = NumberAfter(name, base.Name());
            if (number > 0 && number < next)
                next = number;
        }
    }

    // N when name is base followed by N in decimal without leading zeros,
    // else 0.
    static qint64 NumberAfter(const QString& name, const QString& base)
    {
        const qsizetype digits = name.size() - base.size();
        if (digits <= 0 || digits > 18 || name.at(base.size()) == u'0')
            return 0;
        const char16_t* n = reinterpret_cast<const char16_t*>(name.constData());
        const char16_t* b = reinterpret_cast<const char16_t*>(base.constData());
        for (qsizetype i = 0; i < base.size(); ++i)
            if (platform::FoldNameChar(n[i]) != platform::FoldNameChar(b[i]))
                return 0;
        qint64 number = 0;
        for (qsizetype i = base.size(); i < name.size(); ++i) {
            if (n[i] < u'0' || n[i] > u'9')
                return 0;
            number = number * 10 + (n[i] - u'0');
        }
        return number;
    }
};

const platform::TTypeInfo& TypeInfoTfrxRestriction()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxRestriction"),
                                         {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"});
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxRestrictions()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Set(QStringLiteral("TfrxRestrictions"), TypeInfoTfrxRestriction());
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxNotifyEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxNotifyEvent"));
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxPreviewClickEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxPreviewClickEvent"));
    return t;
}

// --- TfrxComponent ---------------------------------------------------------

const platform::TClassInfo& TfrxComponent::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxComponent"), TComponent::StaticClassInfo(), {});
    return info;
}

TfrxComponent::TPlace TfrxComponent::PlaceOf(TComponent* owner)
{
    if (auto* parent = platform::DownCast<TfrxComponent>(owner))
        return TPlace{parent, parent->Report()};
    return TPlace{nullptr, owner};
}

TfrxComponent::TfrxComponent(TComponent* owner) : TfrxComponent(PlaceOf(owner)) {}

// A report owns every object of its tree: they do not hear of each other
// through it; one that refers to another uses FreeNotification.
TfrxComponent::TfrxComponent(TPlace place) : TComponent(place.owner, place.parent == nullptr || place.owner == nullptr)
{
    isDesigning_ = designCreating;
    TfrxComponent* parent = place.parent;
    font_.OnChange = [this] { DoFontChange(); };
    if (parent != nullptr)
        SetParent(parent);
}

TfrxComponent::~TfrxComponent()
{
    Destroying();
    // Most of a tree going at once (a page of its report): the top's indexes
    // are rebuilt from what is left, instead of each name leaving in turn.
    TfrxComponent* root = parent_ != nullptr && !objects_.empty() ? Root() : nullptr;
    const bool many = root != nullptr && root->KeepsIndex() && IsMostOf(root);
    if (many)
        root->DropIndexes();
    DetachFromParent();
    Clear();
    if (many)
        root->RebuildIndexes();
    // Clear spares inherited children; their owner frees them later, and
    // they must not point back at this object then.
    while (!objects_.empty())
        objects_.back()->DetachFromParent();
    font_.OnChange = nullptr;
}

TfrxComponent* TfrxComponent::DesignCreate(const platform::TClassInfo& cls, TComponent* owner, quint16 flags)
{
    TComponent* made = nullptr;
    {
        const QScopedValueRollback<bool> designing(designCreating, true);
        made = cls.CreateComponent(owner);
    }
    auto* result = dynamic_cast<TfrxComponent*>(made);
    if (result == nullptr) {
        delete made;
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    result->ApplyDesignFlags(flags);
    return result;
}

QString TfrxComponent::BaseName() const
{
    if (!baseName_.isEmpty())
        return baseName_;
    // Every new object asks this for its unique name; objects come in runs
    // of one class.
    thread_local const platform::TClassInfo* lastClass = nullptr;
    thread_local QString lastBase;
    if (&ClassInfo() == lastClass)
        return lastBase;
    QString name = ClassName();
    for (const QStringView part : {QStringView(u"Tfrx"), QStringView(u"View")}) {
        const QStringView text(name);
        for (qsizetype at = 0; at + part.size() <= text.size(); ++at) {
            if (text.mid(at, part.size()) == part) {
                name.remove(at, part.size());
                break;
            }
        }
    }
    lastClass = &ClassInfo();
    lastBase = name;
    return name;
}

// --- tree ------------------------------------------------------------------

TfrxComponent* TfrxComponent::Root() const
{
    const TfrxComponent* c = this;
    while (c->parent_ != nullptr)
        c = c->parent_;
    return const_cast<TfrxComponent*>(c);
}

bool TfrxComponent::IsBelow(const TfrxComponent* ancestor) const
{
    for (const TfrxComponent* p = parent_; p != nullptr; p = p->parent_)
        if (p == ancestor)
            return true;
    return false;
}

void TfrxComponent::JoinRootIndex()
{
    TfrxComponent* root = Root();
    names_.reset();
    // No longer a top: its names go to the new top's index.
    namesDeferred_ = false;
    if (root->HasState(platform::csDestroying) || root->namesDeferred_) {
        ownerHoldsName_ = false;
        ForEachDescendant(this, [](const TfrxComponent* c) { const_cast<TfrxComponent*>(c)->ownerHoldsName_ = false; });
        return;
    }
    if (root->names_ == nullptr)
        root->names_ = std::make_unique<TNameIndex>();
    TNameIndex& index = *root->names_;
    auto join = [&](TfrxComponent* c) {
        c->ownerHoldsName_ = c->Owner() == root;
        if (!c->ownerHoldsName_)
            index.Add(c);
    };
    join(this);
    ForEachDescendant(this, [&](const TfrxComponent* c) { join(const_cast<TfrxComponent*>(c)); });
}

bool TfrxComponent::IsMostOf(const TfrxComponent* root) const
{
    const size_t held = size_t(root->ComponentCount()) + size_t(root->names_->one.size() + root->names_->more.size());
    const size_t half = (held + 1) / 2;
    if (1 + objects_.size() >= half)
        return true;
    // Counted only as far as needed: the walk touches every object it meets.
    size_t count = 1;
    std::vector<const TfrxComponent*> pending{this};
    while (!pending.empty() && count < half) {
        const TfrxComponent* c = pending.back();
        pending.pop_back();
        count += c->objects_.size();
        for (const TfrxComponent* child : c->objects_)
            if (!child->objects_.empty())
                pending.push_back(child);
    }
    return count >= half;
}

void TfrxComponent::DropIndexes()
{
    BeginFreeingMany();
    indexesDropped_ = true;
}

void TfrxComponent::RebuildIndexes()
{
    indexesDropped_ = false;
    EndFreeingMany();
    if (names_ == nullptr)
        return;
    IndexDescendants();
}

void TfrxComponent::IndexDescendants()
{
    // The numbers below which all names were taken start again from the
    // bottom: freed names gave theirs back.
    names_ = std::make_unique<TNameIndex>();
    ForEachDescendant(this, [this](const TfrxComponent* c) {
        auto* d = const_cast<TfrxComponent*>(c);
        d->ownerHoldsName_ = d->Owner() == this;
        if (!d->ownerHoldsName_)
            names_->Add(d);
    });
}

void TfrxComponent::DeferNameIndex()
{
    if (parent_ != nullptr || names_ != nullptr || namesDeferred_)
        return;
    namesDeferred_ = true;
    // Those below it leave nothing behind that a later index would miss.
    ForEachDescendant(this, [](const TfrxComponent* c) { const_cast<TfrxComponent*>(c)->ownerHoldsName_ = false; });
}

void TfrxComponent::MakeDeferredIndex() const
{
    if (!namesDeferred_)
        return;
    auto* self = const_cast<TfrxComponent*>(this);
    self->namesDeferred_ = false;
    if (!HasState(platform::csDestroying))
        self->IndexDescendants();
}

void TfrxComponent::LeaveRootIndex()
{
    TfrxComponent* root = Root();
    TNameIndex* from = root->KeepsIndex() ? root->names_.get() : nullptr;
    // An object being freed takes its children along: no index for them.
    const bool keepOwn = !HasState(platform::csDestroying) && !objects_.empty();
    if (from == nullptr && !keepOwn) {
        ownerHoldsName_ = false;
        return;
    }
    auto own = keepOwn ? std::make_unique<TNameIndex>() : nullptr;
    auto leave = [&](TfrxComponent* c) {
        if (from != nullptr) {
            if (c->ownerHoldsName_)
                from->FreeNumberOf(c->Name());
            else
                from->Remove(c->IndexKey(), c);
        }
        c->ownerHoldsName_ = false;
    };
    leave(this);
    ForEachDescendant(this, [&](const TfrxComponent* c) {
        auto* d = const_cast<TfrxComponent*>(c);
        leave(d);
        if (own != nullptr)
            own->Add(d);
    });
    names_ = std::move(own);
}

void TfrxComponent::LeavingOwner()
{
    // The owner's index no longer finds this object for the tree.
    if (!ownerHoldsName_)
        return;
    ownerHoldsName_ = false;
    TfrxComponent* root = Root();
    if (root->KeepsIndex())
        root->names_->Add(this);
}

void TfrxComponent::DetachFromParent()
{
    if (parent_ == nullptr)
        return;
    LeaveRootIndex();
    // Children are freed last first, so search from the end.
    auto& list = parent_->objects_;
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend())
        list.erase(std::next(it).base());
    parent_ = nullptr;
}

void TfrxComponent::SetParent(TfrxComponent* value)
{
    if (value == parent_)
        return;
    // The tree's walks go down from parent to child; a loop would never end.
    for (const TfrxComponent* above = value; above != nullptr; above = above->parent_) {
        if (above == this) {
            const auto shown = [](const TfrxComponent* c) { return c->Name().isEmpty() ? c->ClassName() : c->Name(); };
            throw platform::EComponentError(QStringLiteral("%1 不能作为 %2 的父对象：它是该对象本身或其下级对象")
                                                .arg(shown(value), shown(this)));
        }
    }
    DetachFromParent();
    if (value != nullptr) {
        value->objects_.push_back(this);
        parent_ = value;
        JoinRootIndex();
        SetParentFont(parentFont_);
    }
}

void TfrxComponent::MoveObjectToFront(TfrxComponent* child)
{
    auto it = std::find(objects_.begin(), objects_.end(), child);
    if (it != objects_.end())
        std::rotate(objects_.begin(), it, std::next(it));
}

void TfrxComponent::MoveObject(TfrxComponent* child, int index)
{
    const auto from = std::find(objects_.begin(), objects_.end(), child);
    if (from == objects_.end())
        return;
    const auto to = objects_.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ssize(objects_) - 1);
    if (to < from)
        std::rotate(to, from, std::next(from));
    else
        std::rotate(from, std::next(from), std::next(to));
}

std::vector<TfrxComponent*> TfrxComponent::AllObjects() const
{
    // Depth-first without recursion: loading and the engine ask this of
    // trees of tens of thousands of objects.
    std::vector<TfrxComponent*> out;
    std::vector<std::pair<const TfrxComponent*, size_t>> pending{{this, 0}};
    while (!pending.empty()) {
        auto& [c, next] = pending.back();
        if (next == c->objects_.size()) {
            pending.pop_back();
            continue;
        }
        TfrxComponent* child = c->objects_[next++];
        out.push_back(child);
        if (!child->objects_.empty())
            pending.emplace_back(child, 0);
    }
    return out;
}

TfrxComponent* TfrxComponent::Page() const
{
    for (const TfrxComponent* c = this; c != nullptr; c = c->parent_)
        if (IsA(c, "TfrxPage"))
            return const_cast<TfrxComponent*>(c);
    return nullptr;
}

TfrxComponent* TfrxComponent::Report() const
{
    for (const TfrxComponent* c = this; c != nullptr; c = c->parent_)
        if (c->IsReport())
            return const_cast<TfrxComponent*>(c);
    return nullptr;
}

bool TfrxComponent::LearnIsReport() const
{
    const std::type_info* type = &typeid(*this);
    // The answers for the last few types asked about: a new object asks for
    // its own type and, while constructors run, for its bases'.
    struct Answer {
        const std::type_info* type;
        bool isReport;
    };
    thread_local Answer answers[4] = {};
    thread_local unsigned next = 0;
    const Answer* found =
        std::find_if(std::begin(answers), std::end(answers), [type](const Answer& a) { return a.type == type; });
    if (found == std::end(answers)) {
        const platform::TClassInfo& info = ClassInfo();
        answers[next++ % 4] = Answer{type,
                                     info.InheritsFrom(QStringLiteral("TfrxReport"))
                                         || info.InheritsFrom(QStringLiteral("TfrxReportBase"))};
        found = &answers[(next - 1) % 4];
    }
    kindType_ = type;
    isReport_ = found->isReport;
    return isReport_;
}

void TfrxComponent::Clear()
{
    if (objects_.empty())
        return;
    // A report owns its whole tree: the names of what is freed do not leave
    // its indexes one by one.
    const bool ownsTree = IsReport() || KeepsIndex();
    if (ownsTree)
        DropIndexes();
    const platform::TScopeExit rebuild([&] {
        if (ownsTree)
            RebuildIndexes();
    });
    // Last first, as owners free what they own: each child then leaves the
    // end of the lists it is in, and freeing n children takes linear time.
    size_t i = objects_.size();
    while (i > 0) {
        // A child's destructor may have freed siblings too.
        i = std::min(i, objects_.size());
        if (i == 0)
            break;
        TfrxComponent* child = objects_[--i];
        // A tree larger than the caches is read back from memory as it is
        // freed: the children a few places on are asked for ahead.
        if (i >= kFreedAhead)
            PrefetchObject(objects_[i - kFreedAhead]);
        if (child->HasState(platform::csAncestor))
            child->Clear();
        else
            delete child;
    }
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const
{
    const TfrxComponent* root = Root();
    root->MakeDeferredIndex();
    if (name.isEmpty() || !root->KeepsIndex())
        return FindObjectInTree(name);
    return FindIndexed(root, name, platform::TNameKey(name));
}

TfrxComponent* TfrxComponent::FindObject(const QString& name, const platform::TNameKey& key) const
{
    const TfrxComponent* root = Root();
    root->MakeDeferredIndex();
    if (name.isEmpty() || !root->KeepsIndex())
        return FindObjectInTree(name);
    return FindIndexed(root, name, key);
}

TfrxComponent* TfrxComponent::FindIndexed(const TfrxComponent* root, const QString& name,
                                          const platform::TNameKey& key) const
{
    TfrxComponent* found = nullptr;
    int count = 0;
    auto visit = [&](TfrxComponent* c) {
        if (root == this || c->IsBelow(this)) {
            found = c;
            ++count;
        }
    };
    auto* held = platform::DownCast<TfrxComponent>(root->FindComponent(key));
    if (held != nullptr && held->ownerHoldsName_)
        visit(held);
    if (!root->names_->one.isEmpty())
        root->names_->ForEachNamed(key, visit);
    // Of several objects of that name, the first in tree order counts.
    return count > 1 ? FindObjectInTree(name) : found;
}

TfrxComponent* TfrxComponent::FindObjectInTree(const QString& name) const
{
    // The same order as AllObjects, without building the list: loading calls
    // this once per named object.
    for (TfrxComponent* child : objects_) {
        if (platform::SameName(child->Name(), name))
            return child;
        if (TfrxComponent* found = child->FindObjectInTree(name))
            return found;
    }
    return nullptr;
}

// --- bounds ----------------------------------------------------------------

void TfrxComponent::SetLeft(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontMove))
        left_ = value;
}

void TfrxComponent::SetTop(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontMove))
        top_ = value;
}

void TfrxComponent::SetWidth(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontSize))
        width_ = value;
}

void TfrxComponent::SetHeight(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontSize))
        height_ = value;
}

void TfrxComponent::SetBounds(double left, double top, double width, double height)
{
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

double TfrxComponent::AbsLeft() const
{
    if (parent_ == nullptr || IsA(parent_, "TfrxDialogPage"))
        return left_;
    return parent_->AbsLeft() + left_;
}

double TfrxComponent::AbsTop() const
{
    if (parent_ == nullptr || IsA(parent_, "TfrxDialogPage"))
        return top_;
    return parent_->AbsTop() + top_;
}

// --- font ------------------------------------------------------------------

void TfrxComponent::SetFont(const platform::TFont* value)
{
    font_.Assign(value);
    parentFont_ = false;
}

void TfrxComponent::SetParentFont(bool value)
{
    // A new object mostly has its parent's font already; copying it would
    // only tell the object's children of a change that is none.
    if (value && parent_ != nullptr && !SameFont(font_, *parent_->Font()))
        SetFont(parent_->Font());
    parentFont_ = value;
}

void TfrxComponent::DoFontChange()
{
    parentFont_ = false;
    for (TfrxComponent* child : objects_)
        if (child->ParentFont())
            child->SetParentFont(true);
}

// --- names -----------------------------------------------------------------

void TfrxComponent::SetName(const QString& value)
{
    if (platform::SameName(value, Name()))
        return;
    const TCheckedName* checked = std::exchange(checkedName, nullptr);
    if (checked != nullptr && checked->object == this && checked->name == &value)
        RenameTo(*checked->key, true, checked->isIdent);
    else
        RenameTo(platform::TNameKey(value), false, false);
}

void TfrxComponent::TakeName(const TfrxComponent& source)
{
    const platform::TNameKey& key = source.IndexKey();
    if (platform::SameName(key.Name(), Name()))
        return;
    // An object's name is an identifier (or empty): renames check it.
    RenameTo(key, false, true);
}

void TfrxComponent::RenameTo(const platform::TNameKey& key, bool known, bool isIdent)
{
    const QString& value = key.Name();
    TfrxComponent* report = value.isEmpty() || (known && !IsAncestor()) ? nullptr : Report();
    // A report that owns its tree and is its top finds the tree's names in
    // its component index, so the rename's own look-up there is the check.
    const bool ownerChecks = report != nullptr && !known && !IsAncestor() && report == Owner()
        && report->parent_ == nullptr && report->KeepsIndex() && report->names_->one.isEmpty();
    if (report != nullptr && !ownerChecks) {
        TfrxComponent* other = known ? nullptr : report->FindObject(value, key);
        if (other != nullptr && other != this)
            throw platform::EComponentError(frxResources().Get(QStringLiteral("prDupl")));
        if (IsAncestor())
            throw platform::EComponentError(
                frxResources().Get(QStringLiteral("clCantRen")).replace(QLatin1String("%s"), Name()));
    }
    const platform::TNameKey old = IndexKey();
    if (!ownerChecks) {
        Rename(key, isIdent);
    } else if (TComponent* holder = TryRename(key, isIdent)) {
        auto* held = platform::DownCast<TfrxComponent>(holder);
        if (held != nullptr && held->ownerHoldsName_)
            throw platform::EComponentError(frxResources().Get(QStringLiteral("prDupl")));
        // The report's, out of its tree: the owner's rule and its message.
        Rename(key);
    }
    if (parent_ != nullptr) {
        TfrxComponent* root = Root();
        if (!root->KeepsIndex())
            return;
        if (ownerHoldsName_) {
            root->names_->FreeNumberOf(old.Name());
        } else {
            root->names_->Remove(old, this);
            root->names_->Add(this);
        }
    }
}

void TfrxComponent::CreateUniqueName()
{
    // The report and the top of the tree in one walk up.
    TfrxComponent* report = nullptr;
    TfrxComponent* root = this;
    for (TfrxComponent* c = this; c != nullptr; c = c->parent_) {
        if (report == nullptr && c->IsReport())
            report = c;
        root = c;
    }
    const TfrxComponent* scope = report != nullptr ? report : parent_;
    if (scope == nullptr)
        throw platform::EInvalidOperation(
            QStringLiteral("%1 has neither report nor parent to be named in").arg(ClassName()));
    root->MakeDeferredIndex();
    // The numbers remembered as taken are those of the whole tree, which is
    // the scope when the scope is the top.
    const bool remembered = scope == root && this != root && root->KeepsIndex();
    // Objects come in runs of one class: the base name of the class named
    // last is kept with its key, and whether the base and so every numbered
    // name is an identifier. An object with a base name of its own is no run.
    thread_local const platform::TClassInfo* lastClass = nullptr;
    thread_local platform::TNameKey lastBaseKey;
    thread_local bool lastBaseIsIdent = false;
    const platform::TClassInfo* cls = baseName_.isEmpty() ? &ClassInfo() : nullptr;
    if (cls == nullptr || cls != lastClass) {
        const QString base = BaseName();
        if (lastBaseKey.Name() != base) {
            lastBaseKey = platform::TNameKey(base);
            lastBaseIsIdent = IsValidIdent(base);
        }
        lastClass = cls;
    }
    const platform::TNameKey& baseKey = lastBaseKey;
    const QString& base = baseKey.Name();
    const size_t slot = remembered ? root->names_->NumberSlot(baseKey) : 0;
    qint64 i = remembered ? root->names_->NextNumber(slot) : 1;
    auto numbered = [&base](qint64 number) {
        char16_t digits[20];
        qsizetype first = 20;
        do {
            digits[--first] = char16_t(u'0' + number % 10);
            number /= 10;
        } while (number > 0);
        QString name(base.size() + 20 - first, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(name.data());
        out = std::copy_n(reinterpret_cast<const char16_t*>(base.constData()), base.size(), out);
        std::copy(digits + first, digits + 20, out);
        return platform::TNameKey(std::move(name));
    };
    platform::TNameKey key = numbered(i);
    auto taken = [&] {
        return remembered ? root->FindIndexed(root, key.Name(), key) != nullptr
                          : scope->FindObject(key.Name()) != nullptr;
    };
    while (taken())
        key = numbered(++i);
    // The rename skips the search it would make in the report; without a
    // report it makes none.
    auto rename = [&] {
        const TCheckedName checked{this, &key.Name(), &key, lastBaseIsIdent};
        const QScopedValueRollback<const TCheckedName*> mark(checkedName, &checked);
        SetName(key.Name());
    };
    if (!remembered) {
        rename();
        return;
    }
    // Claimed before the rename, which may give back a lower number.
    const qint64 before = root->names_->NextNumber(slot);
    root->names_->NextNumber(slot) = i + 1;
    bool renamed = false;
    const platform::TScopeExit giveBack([&] {
        if (!renamed)
            root->names_->NextNumber(slot) = before;
    });
    rename();
    renamed = true;
}

// --- copying, loading, saving ----------------------------------------------

void TfrxComponent::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TfrxComponent*>(source);
    if (other == nullptr)
        return;
    platform::TMemoryStream stream;
    const_cast<TfrxComponent*>(other)->SaveToStream(stream, false, true, false);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TfrxComponent::AssignAll(const TfrxComponent* source, bool streaming)
{
    if (source == nullptr)
        return;
    platform::TMemoryStream stream;
    const_cast<TfrxComponent*>(source)->SaveToStream(stream, true, true, streaming);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TfrxComponent::LoadFromStream(platform::TStream& stream)
{
    if (!ancestorOnlyStream_)
        Clear();
    TfrxXMLSerializer serializer(&stream);
    serializer.SetHandleNestedProperties(true);
    TfrxComponent* report = Report();
    serializer.SetOwner(report);
    if (report != nullptr)
        report->BeginTemplateRead(serializer);
    // The report hears the end of every read it heard begin, failed or not.
    const platform::TScopeExit end([&] {
        if (report != nullptr)
            report->EndTemplateRead(serializer.Errors());
    });
    if (report != nullptr && report->TemplateReadNeedsLock()) {
        QMutexLocker guard(&frxTemplateLock());
        serializer.ReadRootComponent(this, nullptr);
    } else {
        serializer.ReadRootComponent(this, nullptr);
    }
}

void TfrxComponent::SaveToStream(platform::TStream& stream, bool saveChildren, bool saveDefaultValues, bool streaming)
{
    TfrxXMLSerializer serializer(&stream);
    serializer.SetHandleNestedProperties(true);
    serializer.SetSaveAncestorOnly(ancestorOnlyStream_);
    serializer.SetOwner(Report());
    serializer.SetSerializeDefaultValues(saveDefaultValues);
    if (IsReport() || ancestorOnlyStream_) {
        if (TfrxComponent* report = Report())
            report->PrepareTemplateWrite(serializer);
    }
    serializer.WriteRootComponent(this, saveChildren, nullptr, streaming);
}

// --- differences -----------------------------------------------------------

QString TfrxComponent::Diff(const TfrxComponent* other) const
{
    return DiffCommonProperties(other);
}

QString TfrxComponent::DiffCommonProperties(const TfrxComponent* other) const
{
    QString out;
    if (frxFloatsDiffer(left_, other->left_))
        out += Attr("l", platform::FloatToStr(left_));
    if (IsA(this, "TfrxBand") || frxFloatsDiffer(top_, other->top_))
        out += Attr("t", platform::FloatToStr(top_));
    if (frxFloatsDiffer(width_, other->width_)) {
        bool autoWidth = false;
        if (IsA(this, "TfrxCustomMemoView")) {
            const platform::TPropInfo* p = ClassInfo().FindProperty(QStringLiteral("AutoWidth"));
            autoWidth = p != nullptr && p->GetOrd(*this) != 0;
        }
        if (!autoWidth)
            out += Attr("w", platform::FloatToStr(width_));
    }
    if (frxFloatsDiffer(height_, other->height_))
        out += Attr("h", platform::FloatToStr(height_));
    if (visible_ != other->visible_)
        out += Attr("Visible", BoolText(visible_));
    if (!parentFont_) {
        const platform::TFont& f = font_;
        const platform::TFont& g = other->font_;
        if (f.Name() != g.Name())
            out += Attr("Font.Name", frxEscapeXMLText(f.Name()));
        if (f.Size() != g.Size())
            out += Attr("Font.Size", QString::number(f.Size()));
        if (f.Color() != g.Color())
            out += Attr("Font.Color", QString::number(f.Color()));
        if (f.Style() != g.Style())
            out += Attr("Font.Style", QString::number(f.Style()));
        if (f.Charset() != g.Charset())
            out += Attr("Font.Charset", QString::number(f.Charset()));
    }
    if (parentFont_ != other->parentFont_)
        out += Attr("ParentFont", BoolText(parentFont_));
    if (Tag() != other->Tag())
        out += Attr("Tag", QString::number(Tag()));
    return out;
}

QString TfrxComponent::AllDiff(const TfrxComponent* other) const
{
    platform::TMemoryStream stream;
    TfrxXMLSerializer serializer(&stream);
    serializer.SetOwner(Report());
    serializer.WriteComponent(const_cast<TfrxComponent*>(this));
    const QString text = QString::fromUtf8(stream.Bytes());
    const int blank = text.indexOf(u' ');
    QString out = blank < 0 ? QString() : text.mid(blank + 1).chopped(2);
    if (other != nullptr)
        out += QStringLiteral(" ") + DiffCommonProperties(other);
    if (IsA(this, "TfrxNullBand"))
        out += Attr("l", platform::FloatToStr(left_)) + Attr("t", platform::FloatToStr(top_));
    return out;
}

// --- alignment -------------------------------------------------------------

namespace {

// TfrxAlign, as views publish it.
enum Alignment { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };

int AlignmentOf(const TfrxComponent& view)
{
    // Children come in runs of one class.
    thread_local const platform::TClassInfo* lastClass = nullptr;
    thread_local const platform::TPropInfo* lastProp = nullptr;
    if (&view.ClassInfo() != lastClass) {
        lastProp = view.ClassInfo().FindProperty(QStringLiteral("Align"));
        lastClass = &view.ClassInfo();
    }
    const platform::TPropInfo* p = lastProp;
    if (p == nullptr || p->Kind() != platform::TTypeKind::tkEnumeration)
        return baNone;
    return int(p->GetOrd(view));
}

// AlignmentOf a view, baNone for anything else; what the class is, is
// worked out once per run of one class.
int ViewAlignment(const TfrxComponent& c)
{
    thread_local const platform::TClassInfo* lastClass = nullptr;
    thread_local bool lastIsView = false;
    if (&c.ClassInfo() != lastClass) {
        lastIsView = IsA(&c, "TfrxView");
        lastClass = &c.ClassInfo();
    }
    return lastIsView ? AlignmentOf(c) : baNone;
}

bool OverlapVertically(const TfrxComponent& a, const TfrxComponent& b)
{
    const bool aAbove = a.AbsTop() + a.Height() <= b.AbsTop() + 0.0001;
    const bool bAbove = b.AbsTop() + b.Height() <= a.AbsTop() + 0.0001;
    return !aAbove && !bAbove;
}

} // namespace

void TfrxComponent::AlignChildren()
{
    struct Entry {
        QString key;
        size_t order;
        TfrxComponent* view;
    };
    // Most objects keep their place: then there is nothing to sort or move.
    bool anyAligned = false;
    for (TfrxComponent* c : objects_) {
        if (ViewAlignment(*c) != baNone) {
            anyAligned = true;
            break;
        }
    }
    if (!anyAligned)
        return;
    std::vector<Entry> list;
    for (TfrxComponent* c : objects_) {
        if (!IsA(c, "TfrxView"))
            continue;
        const QString key = (c->Left() >= 0 ? QStringLiteral("1") : QStringLiteral("0"))
            + QString::asprintf("%9.2f", std::abs(c->Left()));
        list.push_back(Entry{key, list.size(), c});
    }
    // A sorted list that accepts duplicates puts a newcomer before its equals.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.order > b.order;
    });

    for (size_t i = 0; i < list.size(); ++i) {
        TfrxComponent* v = list[i].view;
        const int align = AlignmentOf(*v);
        if (align != baLeft && align != baWidth)
            continue;
        double left = 0;
        for (size_t j = i; j-- > 0;) {
            const TfrxComponent* n = list[j].view;
            if (OverlapVertically(*v, *n) && (align != baWidth || n->Left() <= v->Left())) {
                left = n->Left() + n->Width();
                break;
            }
        }
        v->SetLeft(left);
    }
    for (size_t i = list.size(); i-- > 0;) {
        TfrxComponent* v = list[i].view;
        const int align = AlignmentOf(*v);
        if (align != baRight && align != baWidth)
            continue;
        double limit = Width();
        for (size_t j = i + 1; j < list.size(); ++j) {
            const TfrxComponent* n = list[j].view;
            if (OverlapVertically(*v, *n) && (align != baWidth || n->Left() + n->Width() >= v->Left() + v->Width())) {
                limit = n->Left();
                break;
            }
        }
        if (align == baRight)
            v->SetLeft(limit - v->Width());
        else
            v->SetWidth(limit - v->Left());
    }
    for (TfrxComponent* c : objects_) {
        if (!IsA(c, "TfrxView"))
            continue;
        switch (AlignmentOf(*c)) {
        case baCenter: c->SetLeft((Width() - c->Width()) / 2); break;
        case baBottom: c->SetTop(Height() - c->Height()); break;
        case baClient:
            c->SetLeft(0);
            c->SetTop(0);
            c->SetWidth(Width());
            c->SetHeight(Height());
            break;
        default: break;
        }
    }
}

void TfrxComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    for (TfrxComponent* child : objects_)
        proc(child);
}

// --- TfrxReportComponent ---------------------------------------------------

const platform::TClassInfo& TfrxReportComponent::StaticClassInfo()
{
    using P = TPropBuilder<TfrxReportComponent>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxReportComponent"), TfrxComponent::StaticClassInfo(),
                                    {
                                        P::String("Description", &TfrxReportComponent::Description,
                                                  &TfrxReportComponent::SetDescription),
                                    });
    return info;
}

TfrxReportComponent::TfrxReportComponent(TComponent* owner) : TfrxComponent(owner) {}

void TfrxReportComponent::Draw(platform::TCanvas*, double, double, double, double)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxReportComponent::BeforePrint()
{
    FOriginalRect = TfrxRect{Left(), Top(), Width(), Height()};
}

void TfrxReportComponent::AfterPrint()
{
    SetBounds(FOriginalRect.Left, FOriginalRect.Top, FOriginalRect.Right, FOriginalRect.Bottom);
}

TfrxRect TfrxReportComponent::GetRealBounds() const
{
    return TfrxRect{AbsLeft(), AbsTop(), AbsLeft() + Width(), AbsTop() + Height()};
}

// --- helpers ---------------------------------------------------------------

bool frxFloatsDiffer(double a, double b)
{
    return std::abs(a - b) > 0.0001;
}

double frxRoundTo8Decimals(double x)
{
    // Past 1e15 a double holds no decimals to round, and scaling could
    // overflow: such values stay as they are.
    if (!(std::abs(x) < 1e15))
        return x;
    return std::nearbyint(x * 100000000.0) / 100000000.0;
}

} // namespace vizadivive
