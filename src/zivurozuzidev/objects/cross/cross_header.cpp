#include "zivurozuzidev/objects/cross/cross_header.h"

#include "zivurozuzidev/core/model/memo_view.h"

namespace zivurozuzidev {

namespace {

bool SameKey(const platform::Variant& a, const platform::Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a == b;
}

} // namespace

TRMCrossHeader::TRMCrossHeader(int cellLevels)
    : funcValues_(size_t(std::max(cellLevels, 0)), platform::Variant::Null())
    , counts_(size_t(std::max(cellLevels, 0)), platform::Variant(0))
{
}

TRMCrossHeader::~TRMCrossHeader() = default;

int TRMCrossHeader::Level() const
{
    int level = -1;
    for (const TRMCrossHeader* node = parent_; node != nullptr; node = node->parent_)
        ++level;
    return level;
}

TRMCrossHeader& TRMCrossHeader::Root()
{
    TRMCrossHeader* node = this;
    while (node->parent_ != nullptr)
        node = node->parent_;
    return *node;
}

TRMCrossHeader* TRMCrossHeader::Append(std::unique_ptr<TRMCrossHeader> node)
{
    node->parent_ = this;
    node->LevelsCount = LevelsCount;
    items_.push_back(std::move(node));
    return items_.back().get();
}

int TRMCrossHeader::Find(const platform::Variant& value) const
{
    for (int i = 0; i < Count(); ++i)
        if (!items_[size_t(i)]->IsTotal && SameKey(items_[size_t(i)]->Value, value))
            return i;
    return -1;
}

void TRMCrossHeader::AddValues(const TRMArrayVariant& key, bool unsorted)
{
    Walk(key, unsorted);
}

TRMCrossHeader* TRMCrossHeader::Walk(const TRMArrayVariant& key, bool unsorted)
{
    TRMCrossHeader& root = Root();
    TRMCrossHeader* node = &root;
    for (size_t level = 0; level < key.size(); ++level) {
        int found = -1;
        if (unsorted) {
            const int last = node->Count() - 1;
            if (last >= 0 && !node->items_[size_t(last)]->IsTotal && SameKey(node->items_[size_t(last)]->Value, key[level]))
                found = last;
        } else {
            found = node->Find(key[level]);
        }
        if (found >= 0) {
            node = node->items_[size_t(found)].get();
            continue;
        }
        TRMCrossHeader* child = node->Append(root.NewNode());
        child->Value = key[level];
        child->Memo = level < root.Memos.size() ? root.Memos[level] : nullptr;
        node = child;
    }
    return node;
}

void TRMCrossHeader::AddTotal(const TRMArrayVariant& key, int totalLevel, const QString& caption, bool unsorted)
{
    TRMCrossHeader& root = Root();
    TRMCrossHeader* node = Walk(
        TRMArrayVariant(key.begin(), key.begin() + std::min<qsizetype>(totalLevel, qsizetype(key.size()))), unsorted);
    TRMCrossHeader* total = node->Append(root.NewNode());
    total->Value = platform::Variant(caption);
    total->IsTotal = true;
    total->TotalIndex = LevelsCount - totalLevel;
    total->Memo = size_t(totalLevel) < root.TotalMemos.size() ? root.TotalMemos[size_t(totalLevel)] : nullptr;
}

TRMCrossHeader* TRMCrossHeader::AddMemoItem(TRMCustomMemoView* memo)
{
    TRMCrossHeader* child = Append(Root().NewNode());
    child->Memo = memo;
    child->Value = platform::Variant(memo != nullptr ? memo->Memo()->Text() : QString());
    return child;
}

void TRMCrossHeader::CollectAll(std::vector<TRMCrossHeader*>& list)
{
    if (Memo != nullptr)
        list.push_back(this);
    for (const auto& child : items_)
        child->CollectAll(list);
}

std::vector<TRMCrossHeader*> TRMCrossHeader::AllItems()
{
    std::vector<TRMCrossHeader*> list;
    CollectAll(list);
    return list;
}

std::vector<TRMCrossHeader*> TRMCrossHeader::TerminalItems()
{
    std::vector<TRMCrossHeader*> list;
    for (TRMCrossHeader* node : AllItems())
        if (node->Count() == 0)
            list.push_back(node);
    return list;
}

std::vector<TRMCrossHeader*> TRMCrossHeader::IndexItems()
{
    std::vector<TRMCrossHeader*> list;
    for (TRMCrossHeader* node : AllItems())
        if (node->IsIndex)
            list.push_back(node);
    return list;
}

TRMArrayVariant TRMCrossHeader::GetValues() const
{
    TRMArrayVariant values(size_t(std::max(LevelsCount, 0)), platform::Variant::Null());
    for (const TRMCrossHeader* node = this; node->parent_ != nullptr; node = node->parent_) {
        const int level = node->Level();
        if (level >= 0 && level < int(values.size()))
            values[size_t(level)] = node->Value;
    }
    return values;
}

TRMArrayVariant TRMCrossHeader::GetIndexes() const
{
    TRMArrayVariant values(size_t(std::max(LevelsCount, 0)), platform::Variant::Null());
    for (const TRMCrossHeader* node = this; node->parent_ != nullptr; node = node->parent_) {
        const int level = node->Level();
        int position = 0;
        while (node->parent_->items_[size_t(position)].get() != node)
            ++position;
        if (level >= 0 && level < int(values.size()))
            values[size_t(level)] = platform::Variant(position);
    }
    return values;
}

void TRMCrossHeader::ResetFuncValues(const TRMArrayCellFunction& functions)
{
    for (TRMCrossHeader* node = this; node != nullptr; node = node->parent_)
        for (size_t k = 0; k < node->funcValues_.size(); ++k) {
            const TRMCrossCellFunction f = functions[std::min(k, functions.size() - 1)];
            const bool extreme = f == TRMCrossCellFunction::rmcfNone || f == TRMCrossCellFunction::rmcfMin ||
                                 f == TRMCrossCellFunction::rmcfMax;
            node->funcValues_[k] = extreme ? platform::Variant::Null() : platform::Variant(0);
            node->counts_[k] = platform::Variant(0);
        }
}

void TRMCrossHeader::AccumulateFuncValues(int cellLevel, TRMCrossCellFunction function,
                                          const platform::Variant& value, int count)
{
    if (value.IsNull() || cellLevel < 0 || cellLevel >= CellLevels())
        return;
    const size_t k = size_t(cellLevel);
    for (TRMCrossHeader* node = this; node != nullptr; node = node->parent_) {
        platform::Variant& total = node->funcValues_[k];
        switch (function) {
        case TRMCrossCellFunction::rmcfNone: break;
        case TRMCrossCellFunction::rmcfSum:
        case TRMCrossCellFunction::rmcfCount: total = total + value; break;
        case TRMCrossCellFunction::rmcfMin:
            if (total.IsNull() || total > value)
                total = value;
            break;
        case TRMCrossCellFunction::rmcfMax:
            if (total.IsNull() || total < value)
                total = value;
            break;
        case TRMCrossCellFunction::rmcfAvg:
            total = total + value;
            node->counts_[k] = node->counts_[k] + platform::Variant(count);
            break;
        }
    }
}

} // namespace zivurozuzidev
