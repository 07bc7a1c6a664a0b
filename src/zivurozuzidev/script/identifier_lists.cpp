/*
 * Keeps the named entries, scope variables and function headers that a script runs on, and finds
 * them by name without regard to ASCII case. An identifier list is filled with Add and then
 * sorted; sorting also builds a hash index, which any later Add or Clear puts out of use until the
 * next sort. The variable list stays in order of creation and is searched from its newest end, so
 * a later variable hides an earlier one of the same name. Assignments to variables go through one
 * routine that converts to the declared type.
 */
#include "zivurozuzidev/script/identifier_lists.h"

#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include <algorithm>

namespace zivurozuzidev {

using platform::CompareNames;
using platform::SameName;

namespace {

// Each character is folded before it is mixed in, because names that SameName takes as equal must
// hash alike; otherwise FindFirst would start at the wrong slot and miss them.
quint32 NameHash(QStringView name)
{
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        h ^= platform::FoldNameChar(c.unicode());
        h *= 16777619u;
    }
    return h;
}

// Counts the steps up to the root: a class without a parent gives 0, its child 1, and nullptr
// gives -1.
int Depth(const platform::TClassInfo* c)
{
    int depth = -1;
    for (; c != nullptr; c = c->ClassParent())
        ++depth;
    return depth;
}

// Blanks and control characters off both ends.
QString Trimmed(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    // The bound is b, not 0, so a string of blanks alone ends with e equal to b and gives an empty
    // result.
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

// ---- identifier lists ---------------------------------------------------------

void TZsInterpreterIdentifierList::Add(std::shared_ptr<TZsInterpreterIdentifier> item)
{
    items_.push_back(std::move(item));
    // The new entry sits at the end, out of name order, so FindFirst falls back to its linear
    // search, and Find needs another Sort before its result means anything.
    indexed_ = false;
}

void TZsInterpreterIdentifierList::Clear()
{
    items_.clear();
    slots_.clear();
    indexed_ = false;
}

// Needs the order of CompareNames. For B, B, C and the name B, the first probe hits index 1.
// Without dupAccept the search stops there with index 1; with dupAccept it goes on to the left and
// ends with index 0.
bool TZsInterpreterIdentifierList::Find(const QString& identifier, int& index) const
{
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int i = (low + high) / 2;
        const int c = CompareNames(items_[size_t(i)]->Identifier, identifier);
        if (c < 0) {
            low = i + 1;
        } else {
            high = i - 1;
            if (c == 0) {
                found = true;
                // With high already at i - 1, setting low to i ends the loop and leaves index on
                // the match.
                if (duplicates_ != platform::dupAccept)
                    low = i;
            }
        }
    }
    index = low;
    return found;
}

void TZsInterpreterIdentifierList::Sort()
{
    Sort([](const TZsInterpreterIdentifier& a, const TZsInterpreterIdentifier& b) {
        return CompareNames(a.Identifier, b.Identifier) < 0;
    });
}

// Find works afterwards only if less compares names first. The sort is stable, so entries that
// less holds equal keep their order.
void TZsInterpreterIdentifierList::Sort(const TCompare& less)
{
    std::stable_sort(items_.begin(), items_.end(),
                     [&less](const auto& a, const auto& b) { return less(*a, *b); });
    BuildIndex();
}

// Maps each name to its first index, with linear probing on a collision. Equal neighbours are
// counted and entered once.
void TZsInterpreterIdentifierList::BuildIndex()
{
    size_t names = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        names += i == 0 || !SameName(items_[i - 1]->Identifier, items_[i]->Identifier);
    // The size is a power of two so that a mask can replace the modulo, and at least twice the
    // number of names so that empty slots remain to end each probe. Five names need 10 slots and
    // get 16.
    size_t size = 8;
    while (size < names * 2)
        size *= 2;
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0 && SameName(items_[i - 1]->Identifier, items_[i]->Identifier))
            continue;
        size_t slot = NameHash(items_[i]->Identifier) & mask;
        while (slots_[slot] >= 0)
            slot = (slot + 1) & mask;
        slots_[slot] = qint32(i);
    }
    indexed_ = true;
}

int TZsInterpreterIdentifierList::FindFirst(QStringView identifier) const
{
    if (!indexed_) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (SameName(QStringView(items_[i]->Identifier), identifier))
                return int(i);
        return -1;
    }
    // An indexed list has at least 8 slots, so the mask is valid even when the list was sorted
    // while empty.
    const size_t mask = slots_.size() - 1;
    for (size_t slot = NameHash(identifier) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask)
        if (SameName(QStringView(items_[size_t(slots_[slot])]->Identifier), identifier))
            return slots_[slot];
    return -1;
}

TZsInterpreterIdentifier* TZsInterpreterIdentifierList::IndexOf(const QString& unitName,
                                                                const QString& identifier) const
{
    for (size_t i = items_.size(); i-- > 0;) {
        TZsInterpreterIdentifier* item = items_[i].get();
        if (SameName(item->Identifier, identifier) && (unitName.isEmpty() || SameName(item->UnitName, unitName)))
            return item;
    }
    return nullptr;
}

void TZsInterpreterMethodList::Sort()
{
    // Deeper classes first: a descendant is always deeper than its
    // ancestors, and the order stays a strict weak one when classes are
    // unrelated.
    TZsInterpreterIdentifierList::Sort([](const TZsInterpreterIdentifier& a, const TZsInterpreterIdentifier& b) {
        // Names come first, which keeps equal names adjacent for BuildIndex and the order fit for
        // Find.
        const int c = CompareNames(a.Identifier, b.Identifier);
        if (c != 0)
            return c < 0;
        // Entries without a class have depth -1 and so follow all entries of the same name that
        // have one.
        return Depth(a.EntryClass()) > Depth(b.EntryClass());
    });
}

// ---- variables -----------------------------------------------------------------

TZsInterpreterVar* TZsInterpreterVarList::AddVar(const QString& unitName, const QString& identifier,
                                                 const QString& typ, TVarType vTyp, const Variant& value,
                                                 TZsDataTypeRef dataType)
{
    // With an empty unitName this search matches every unit, so the name must then be new to the
    // whole list.
    if (FindVar(unitName, identifier) != nullptr)
        ZsRaiseError(zeIdentifierRedeclared, -1, identifier);
    // A variable object left over from Clear or DeleteVar is used again if there is one. Every
    // field must therefore be set below, or the old variable would show through.
    if (count_ == vars_.size())
        vars_.push_back(std::make_unique<TZsInterpreterVar>());
    TZsInterpreterVar* var = vars_[count_++].get();
    var->UnitName = unitName;
    var->Identifier = identifier;
    var->Typ = typ;
    var->VTyp = vTyp;
    ZsVarCopy(var->Value, value);
    var->DataType = std::move(dataType);
    return var;
}

// The objects stay allocated, so a pointer from AddVar or FindVar must not be used after this: the
// next AddVar may turn its object into another variable.
void TZsInterpreterVarList::Clear()
{
    // Values go now: records and arrays they hold are freed with them.
    for (size_t i = 0; i < count_; ++i) {
        vars_[i]->Value = Variant();
        vars_[i]->DataType.reset();
    }
    count_ = 0;
}

TZsInterpreterVar* TZsInterpreterVarList::FindVar(const QString& unitName, const QString& identifier) const
{
    const int i = IndexOfVar(unitName, identifier);
    return i >= 0 ? vars_[size_t(i)].get() : nullptr;
}

int TZsInterpreterVarList::IndexOfVar(const QString& unitName, const QString& identifier) const
{
    // Starts at count_, not at the end of vars_, because the spare objects behind it still carry
    // their old names.
    for (size_t i = count_; i-- > 0;) {
        const TZsInterpreterVar* var = vars_[i].get();
        if (SameName(var->Identifier, identifier) && (unitName.isEmpty() || SameName(var->UnitName, unitName)))
            return int(i);
    }
    return -1;
}

void TZsInterpreterVarList::DeleteVar(const QString& unitName, const QString& identifier)
{
    const int i = IndexOfVar(unitName, identifier);
    if (i < 0)
        return;
    vars_[size_t(i)]->Value = Variant();
    vars_[size_t(i)]->DataType.reset();
    // Moves the deleted object behind the remaining variables, where it becomes a spare. Deleting
    // b from a, b, c gives a, c, b with a count of 2. Places counted from the oldest drop by one
    // for the variables after it.
    std::rotate(vars_.begin() + i, vars_.begin() + i + 1, vars_.begin() + qsizetype(count_));
    --count_;
}

bool TZsInterpreterVarList::GetValue(const QString& identifier, Variant& value, const TZsInterpreterArgs& args) const
{
    QString unitName;
    if (!args.Obj.IsEmpty()) {
        const auto* unit =
            ZsIsObject(args.Obj) ? dynamic_cast<const TZsInterpreterSrcUnit*>(ZsVariantToObject(args.Obj)) : nullptr;
        if (unit == nullptr)
            return false;
        unitName = unit->Identifier;
    }
    const TZsInterpreterVar* var = FindVar(unitName, identifier);
    if (var == nullptr)
        return false;
    ZsVarCopy(value, var->Value);
    return true;
}

bool TZsInterpreterVarList::SetValue(const QString& identifier, const Variant& value, const TZsInterpreterArgs& args)
{
    if (!args.Obj.IsEmpty())
        return false;
    TZsInterpreterVar* var = FindVar(QString(), identifier);
    if (var == nullptr)
        return false;
    ZsAssignVar(*var, value);
    return true;
}

void ZsAssignVar(TZsInterpreterVar& var, const Variant& value)
{
    // The base type is compared because VTyp may also carry the by-reference flag.
    const TVarType declared = ZsBaseType(var.VTyp);
    if (declared == 0 || declared == platform::varVariant || value.VarType() == declared)
        ZsVarAssign(var.Value, value);
    else
        ZsVarAssign(var.Value, ZsVarAsType(value, declared));
}

void TZsInterpreterVarList::Assign(const TZsInterpreterVarList& source)
{
    // Clear would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    // Copies from oldest to newest, so that the newest variable of a name is still the one found
    // first.
    for (size_t i = 0; i < source.count_; ++i) {
        const TZsInterpreterVar& v = *source.vars_[i];
        AddVar(v.UnitName, v.Identifier, v.Typ, v.VTyp, v.Value, nullptr);
    }
}

// ---- function descriptions -----------------------------------------------------

QString TZsInterpreterFunctionDesc::Define() const
{
    if (FIdentifier.isEmpty())
        return {};
    QStringList params;
    // The second bound keeps the index inside the arrays whatever FParamCount says.
    for (int i = 0; i < FParamCount && i < kMaxParams; ++i) {
        const TVarType flags = FParamTypes[size_t(i)];
        const QLatin1String prefix(flags & ztfVarParam ? "Var " : flags & ztfConstParam ? "Const " : "");
        params << prefix + FParamNames[size_t(i)] + QStringLiteral(": ") + FParamTypeNames[size_t(i)];
    }
    const bool function = FResTyp != 0;
    return (function ? QStringLiteral("function ") : QStringLiteral("procedure ")) + FIdentifier + u'('
        + params.join(QStringLiteral("; ")) + u')' + (function ? QStringLiteral(": ") + FResTypName : QString())
        + u';';
}

// ---- helpers -----------------------------------------------------------------------

bool ZsSameText(const QString& a, const QString& b)
{
    return SameName(a, b);
}

void ZsDeleteLines(platform::TStrings& list, const QStringList& strings)
{
    QStringList trimmed;
    for (const QString& s : strings)
        trimmed << Trimmed(s);
    // Goes backwards because a deletion shifts only the lines after it, which have been checked
    // already. The comparison respects letter case, unlike that of names.
    for (int i = list.Count(); i-- > 0;)
        if (trimmed.contains(Trimmed(list.Strings(i))))
            list.Delete(i);
}

void ZsDeleteBlankLines(platform::TStrings& list)
{
    ZsDeleteLines(list, {QString()});
}

QString ZsExtractQuotedStr(const QString& text, QChar quote)
{
    if (!text.startsWith(quote))
        return {};
    // The end position is dropped, so the caller cannot learn where the quoted part stopped.
    qsizetype pos = 0;
    return platform::ExtractQuotedItem(text, pos, quote);
}

} // namespace zivurozuzidev
