/*
 * Gives report items access to published properties by name, streams their event bindings, and
 * supplies helpers for bracketed text and a shared list of datasets. A dotted read or write on
 * TRMPersistent first walks to the object that owns the last part of the name, then goes through
 * RMGetPublishedPropValue or RMSetPublishedPropValue, which choose the variant conversion by the
 * property's kind. Event bindings are created on demand, and both stream forms share one layout
 * through the record reader and writer. Changes to the dataset list are made under its own lock.
 */
#include "zivurozuzidev/core/model/persistent.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/messages.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/process_object.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>

using platform::TObject;
using platform::TPropInfo;
using platform::TTypeKind;
using platform::Variant;

namespace zivurozuzidev {

namespace {

// Follows a dotted name through object-valued properties; name keeps the
// last part. nullptr when a part names no object-valued property.
TObject* ResolvePath(TObject* object, QString& name)
{
    qsizetype dot;
    // For "FONT.SIZE" the dot is at 4: "FONT" is looked up, object becomes the font and name
    // becomes "SIZE", which ends the loop. A property that holds no object ends it too, and
    // nullptr is returned with name already shortened.
    while (object != nullptr && (dot = name.indexOf(u'.')) >= 0) {
        const TPropInfo* prop = object->ClassInfo().FindProperty(QStringView(name).left(dot));
        if (prop == nullptr || prop->Kind() != TTypeKind::tkClass)
            return nullptr;
        object = prop->GetObject(*object);
        name = name.mid(dot + 1);
    }
    return object;
}

qint64 TruncatedNumber(const Variant& value)
{
    const double number = value.AsDouble();
    // The limit lies just below 2^63 (about 9.223e18), so the cast below cannot overflow. NaN and
    // infinities are refused here too, since casting them to an integer is undefined.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        throw platform::EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (Int64)")
                                                  .arg(platform::VarTypeAsText(value.VarType())));
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return qint64(std::trunc(number));
}

std::unique_ptr<TRMVariables> NewBindings(platform::TPersistent* owner)
{
    return std::make_unique<TRMVariables>(owner);
}

} // namespace

// --- TRMPersistent -----------------------------------------------------------

const platform::TClassInfo& TRMPersistent::StaticClassInfo()
{
    // Built once, on the first call. The parent's class info is an argument of the initializer, so
    // it is built before this one whatever order the classes are first used in.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMPersistent"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

// Constructor and destructor are defined here because the header only forward-declares
// TRMVariables, and the unique_ptr needs the complete type to delete it.
TRMPersistent::TRMPersistent() = default;
TRMPersistent::~TRMPersistent() = default;

void TRMPersistent::SetName(const QString& value)
{
    name_ = value;
}

TRMVariables* TRMPersistent::EventPropVars()
{
    // Asking for the bindings creates them, so code that only wants to know whether there are some
    // uses HasEventPropVars instead.
    if (!eventPropVars_)
        eventPropVars_ = NewBindings(this);
    return eventPropVars_.get();
}

bool TRMPersistent::GetPropValue(TObject* object, const QString& name, const TRMPropArguments&, Variant& value)
{
    // Works on a copy, because ResolvePath cuts the leading parts off the name it is given. Parts
    // before the last are looked up among published properties only, not through the GetPropValue
    // of the objects on the way.
    QString rest = name;
    TObject* target = ResolvePath(object, rest);
    return target != nullptr && RMGetPublishedPropValue(target, rest, value);
}

bool TRMPersistent::SetPropValue(TObject* object, const QString& name, const Variant& value)
{
    QString rest = name;
    TObject* target = ResolvePath(object, rest);
    return target != nullptr && RMSetPublishedPropValue(target, rest, value);
}

bool TRMPersistent::HasProperty(const QString& name) const
{
    // Looks the name up whole in the class of this object, so a dotted path is not followed here.
    return ClassInfo().FindProperty(name) != nullptr;
}

void TRMPersistent::LoadEventPropVars(platform::TStream& stream)
{
    TRMRecordReader in(stream);
    LoadEventPropVars(in);
    in.Done();
}

void TRMPersistent::LoadEventPropVars(TRMRecordReader& in)
{
    // The count is checked against the bytes left before any pair is read: a count of 3 needs at
    // least 12. A bad count is thus refused before any binding changes.
    const quint16 count = in.Word();
    // Each binding takes at least two empty strings.
    if (qint64(count) * 4 > in.Remaining())
        platform::RaiseReadError();
    for (int i = 0; i < count; ++i) {
        const QString event = in.String();
        const QString procedure = in.String();
        // The map is requested inside the loop, so a count of 0 leaves an item without bindings as
        // it was, with HasEventPropVars still false. Bindings already present are not cleared
        // first.
        EventPropVars()->SetVariable(event, Variant(procedure));
    }
}

void TRMPersistent::SaveEventPropVars(platform::TStream& stream)
{
    TRMRecordWriter out(stream);
    SaveEventPropVars(out);
    out.Flush();
}

void TRMPersistent::SaveEventPropVars(TRMRecordWriter& out)
{
    // Reads the member directly rather than through EventPropVars(), so saving an item without
    // bindings writes a 0 and does not create a map.
    const int count = eventPropVars_ ? eventPropVars_->Count() : 0;
    // The count is stored in 16 bits, and 65536 would be written as 0. The check comes before the
    // first write, so a refused save adds nothing to the record.
    if (count > 0xFFFF)
        throw platform::EWriteError(QStringLiteral("对象“%1”的事件过多，无法保存").arg(name_));
    out.Word(quint16(count));
    for (int i = 0; i < count; ++i) {
        const TRMVariableItem* item = eventPropVars_->Items(i);
        out.String(item->Name());
        out.String(platform::VarToStr(item->Value()));
    }
}

// --- TRMComponent ------------------------------------------------------------

const platform::TClassInfo& TRMComponent::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMComponent"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMComponent::TRMComponent(platform::TComponent* owner) : platform::TComponent(owner) {}
TRMComponent::~TRMComponent() = default;

TRMVariables* TRMComponent::EventPropVars()
{
    // The same on-demand creation as in TRMPersistent, repeated because this class descends from
    // TComponent and shares no base holding the bindings.
    if (!eventPropVars_)
        eventPropVars_ = NewBindings(this);
    return eventPropVars_.get();
}

bool TRMComponent::GetPropValue(TObject*, const QString&, const TRMPropArguments&, Variant&)
{
    // The variant is left untouched; a derived class that has names to answer overrides this.
    return false;
}

bool TRMComponent::SetPropValue(TObject*, const QString&, const Variant&)
{
    return false;
}

// --- the abstract bases ------------------------------------------------------

const platform::TClassInfo& TRMCustomView::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMCustomView"), TRMPersistent::StaticClassInfo(), {});
    return info;
}

void TRMCustomView::DefaultSize(int& width, int& height) const
{
    width = 96;
    height = 24;
}

const platform::TClassInfo& TRMCustomReport::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMCustomReport"), TRMComponent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRMCustomParser::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMCustomParser"), TRMPersistent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRMCustomExportFilter::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomExportFilter"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

// --- property access by name -------------------------------------------------

bool RMGetPublishedPropValue(TObject* object, const QString& name, Variant& value)
{
    if (object == nullptr)
        return false;
    const TPropInfo* prop = object->ClassInfo().FindProperty(name);
    if (prop == nullptr)
        return false;
    switch (prop->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    // A set whose bit 31 is in use comes out as a negative int; the quint32 cast in
    // RMSetPublishedPropValue turns it back into the same mask.
    case TTypeKind::tkSet: value = Variant(int(prop->GetOrd(*object))); return true;
    case TTypeKind::tkInt64: value = Variant(prop->GetOrd(*object)); return true;
    case TTypeKind::tkClass: value = Variant::FromObject(prop->GetObject(*object)); return true;
    case TTypeKind::tkFloat: value = Variant(prop->GetFloat(*object)); return true;
    // The variant carries the name of the event's type, not the handler, so a value read here
    // cannot be written back as an event.
    case TTypeKind::tkMethod: value = Variant(prop->PropType().Name()); return true;
    case TTypeKind::tkVariant: value = prop->GetVariant(*object); return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: value = Variant(prop->GetStr(*object)); return true;
    default: return false;
    }
}

bool RMSetPublishedPropValue(TObject* object, const QString& name, const Variant& value)
{
    if (object == nullptr)
        return false;
    const TPropInfo* prop = object->ClassInfo().FindProperty(name);
    if (prop == nullptr)
        return false;
    const platform::TTypeInfo& type = prop->PropType();
    switch (prop->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkInt64: prop->SetOrd(*object, TruncatedNumber(value)); return true;
    case TTypeKind::tkEnumeration:
        // A member name is tried first. Text that names no member goes on to the numeric
        // conversion below, so a number given as text can still select a member by its ordinal.
        if (value.IsString()) {
            const int member = type.EnumValue(value.AsString());
            if (member >= 0) {
                prop->SetOrd(*object, member);
                return true;
            }
        }
        // Handled apart from numbers so that True is ordinal 1 whatever number the variant
        // conversion would make of it.
        if (value.VarType() == platform::varBoolean) {
            prop->SetOrd(*object, value.AsBoolean() ? 1 : 0);
            return true;
        }
        prop->SetOrd(*object, TruncatedNumber(value));
        return true;
    case TTypeKind::tkSet:
        // An integer is taken as the bit mask itself, through quint32 so that a negative value is
        // not sign-extended to 64 bits. Other variant types go through their text form.
        if (value.VarType() == platform::varInteger)
            prop->SetOrd(*object, quint32(value.AsInteger()));
        else
            prop->SetOrd(*object, platform::StringToSet(type, platform::VarToStr(value)));
        return true;
    case TTypeKind::tkFloat: prop->SetFloat(*object, value.AsDouble()); return true;
    case TTypeKind::tkVariant: prop->SetVariant(*object, value); return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: prop->SetStr(*object, platform::VarToStr(value)); return true;
    default: return false;
    }
}

// --- text helpers ------------------------------------------------------------

void RMNextBracketedExpr(const QString& text, int& start, int& end, QString& inner)
{
    inner.clear();
    end = start;
    const int length = int(text.size());
    // An opening bracket on the last character could have no partner, so start must lie before it.
    // On this early return end equals start and inner is empty.
    if (length == 0 || start < 1 || start >= length)
        return;
    bool outsideSingle = true;
    bool outsideDouble = true;
    int depth = 0;
    int position = start;
    int first = start;
    for (;;) {
        const QChar c = text.at(position - 1);
        // Brackets are judged before the quote state changes, and each kind of quote is ignored
        // inside the other, so the apostrophe in "it's" within double quotes opens nothing.
        if (outsideSingle && outsideDouble) {
            if (c == u'[') {
                if (depth == 0)
                    first = position;
                ++depth;
            } else if (c == u']') {
                --depth;
            }
        }
        if (c == u'"' && outsideSingle)
            outsideDouble = !outsideDouble;
        else if (c == u'\'' && outsideDouble)
            outsideSingle = !outsideSingle;
        if (depth <= 0 || position >= length)
            break;
        ++position;
    }
    start = first;
    // The text ran out with a bracket still open: start has moved to the outermost bracket, while
    // end keeps the start value passed in.
    if (depth != 0)
        return;
    end = position;
    // Positions count from 1 and mid() from 0, so index start is the character after the bracket.
    // For "[a[b]]" start is 1 and end is 6, which gives the 4 characters "a[b]"; "[]" leaves inner
    // empty.
    if (end - start > 1)
        inner = text.mid(start, end - start - 1);
}

bool RMSameText(const QString& a, const QString& b)
{
    return platform::SameName(a, b);
}

// --- the dataset list --------------------------------------------------------

void TRMDataSetList::Add(TRMComponent* dataset)
{
    QMutexLocker guard(&lock_);
    // A dataset added twice is kept once. The list holds plain pointers and does not own the
    // datasets.
    if (std::find(items_.begin(), items_.end(), dataset) == items_.end())
        items_.push_back(dataset);
}

void TRMDataSetList::Remove(TRMComponent* dataset)
{
    QMutexLocker guard(&lock_);
    items_.erase(std::remove(items_.begin(), items_.end(), dataset), items_.end());
    // Counted even when the dataset was not in the list. Holders of pointers compare this number
    // with one they noted earlier, so an extra step only makes them check again.
    ++removals_;
}

void TRMDataSetList::Clear()
{
    QMutexLocker guard(&lock_);
    items_.clear();
}

namespace {

TRMProcessObject<TRMDataSetList> dataSetList;

} // namespace

TRMDataSetList& RMDataSetList()
{
    return dataSetList.Get();
}

void RMFreeDataSetList()
{
    dataSetList.Free();
}

} // namespace zivurozuzidev
