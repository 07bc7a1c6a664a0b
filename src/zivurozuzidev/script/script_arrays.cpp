/*
 * Creates script arrays and reads, changes and resizes them. An array is one record with a flat
 * list of elements and the bounds of each dimension; ZsArrayCreate builds it, and
 * ZsArrayElementIndex turns script indexes into a place in the list. Functions that change the
 * length must keep Items, Size and EndPos in step, and they work on one dimension only.
 */
#include "zivurozuzidev/script/script_arrays.h"

#include "zivurozuzidev/script/interpreter_errors.h"

namespace zivurozuzidev {

namespace {

// Decides both how a new element starts and how a stored value is converted; NewElement and
// ZsArraySetElement both ask KindOf, so the two agree.
enum class ElementKind { Variant, String, Typed };

ElementKind KindOf(TVarType itemType)
{
    switch (itemType) {
    case platform::varOleStr:
    case platform::varString: return ElementKind::String;
    case platform::varSingle:
    case platform::varDouble:
    case platform::varCurrency:
    case platform::varDate:
    case platform::varBoolean: return ElementKind::Typed;
    default:
        return ZsIsIntegerType(itemType) || (itemType != 0 && itemType == ZsObjectVarType()) ? ElementKind::Typed
                                                                                               : ElementKind::Variant;
    }
}

// A new element: the zero of a typed element, "" for a string, and for a
// Variant element Empty given its data type's first value.
Variant NewElement(const TZsInterpreterArrayRec& a)
{
    switch (KindOf(a.ItemType)) {
    case ElementKind::String: return Variant(QString());
    case ElementKind::Typed:
        if (a.ItemType == platform::varBoolean)
            return Variant(false);
        if (a.ItemType == ZsObjectVarType())
            return ZsObjectToVariant(nullptr);
        return Variant(0).AsType(a.ItemType);
    case ElementKind::Variant: break;
    }
    Variant v;
    if (a.DT)
        a.DT->Init(v);
    return v;
}

void CheckCount(qint64 count)
{
    // Zero is allowed, as an open array starts out empty.
    if (count < 0 || count > platform::MaxVariantArrayElements)
        ZsRaiseError(zeInvalidArrayRange, -1);
}

TZsInterpreterArrayRec& ArrayOf(const Variant& v)
{
    // The record is reached through a const Variant and can still be changed, which is how
    // ZsArraySetLength, ZsArrayDelete and ZsArrayInsert work on their argument.
    TZsInterpreterArrayRec* a = ZsVariantToArray(v);
    if (a == nullptr)
        ZsRaiseError(zeArrayTypeRequired, -1);
    return *a;
}

TZsInterpreterArrayRec& OneDimension(const Variant& v, const char* message)
{
    TZsInterpreterArrayRec& a = ArrayOf(v);
    if (a.Dimension != 1)
        throw platform::Exception(QString::fromLatin1(message));
    return a;
}

constexpr char kOneDimension[] = "Sorry, for one-dimensional arrays only";

void CheckWithin(const TZsInterpreterArrayRec& a, qint32 index)
{
    if (index < a.BeginPos[0] || index > a.EndPos[0])
        ZsRaiseError(zeArrayIndexOutOfBounds, -1);
}

TZsOpenArrayItem OpenArrayItem(const Variant& v)
{
    // Integer types keep their value as it is, while Single is widened to Double. Currency and
    // date values have no kind of their own here and go out as vtVariant.
    if (ZsIsIntegerType(v.VarType()))
        return {TZsOpenArrayKind::vtInteger, v};
    switch (v.VarType()) {
    case platform::varSingle:
    case platform::varDouble: return {TZsOpenArrayKind::vtExtended, Variant(v.AsDouble())};
    case platform::varBoolean: return {TZsOpenArrayKind::vtBoolean, v};
    default: return {v.IsString() ? TZsOpenArrayKind::vtString : TZsOpenArrayKind::vtVariant, v};
    }
}

} // namespace

Variant ZsArrayCreate(qint32 dimension, const std::vector<qint32>& beginPos, const std::vector<qint32>& endPos,
                      TZsDataTypeRef dt, TVarType itemType)
{
    if (dimension < 1 || dimension > platform::MaxZsScriptArrayDimensions || qsizetype(beginPos.size()) < dimension
        || qsizetype(endPos.size()) < dimension)
        ZsRaiseError(zeInvalidArrayDimension, -1);
    auto a = std::make_shared<TZsInterpreterArrayRec>();
    a->Dimension = dimension;
    a->ItemType = itemType;
    a->DT = std::move(dt);
    // Counted in 64 bits, as the distance between two 32-bit bounds may not fit in 32. Bounds 1..3
    // and 0..1 give lengths 3 and 2 and a size of 6; the running product is checked at every
    // dimension, so it cannot grow far past the limit.
    qint64 size = 1;
    for (qint32 d = 0; d < dimension; ++d) {
        a->BeginPos[d] = beginPos[d];
        a->EndPos[d] = endPos[d];
        // A dimension may be empty (an open array starts as 0..-1), never shorter.
        const qint64 length = qint64(endPos[d]) - beginPos[d] + 1;
        CheckCount(length);
        size *= length;
        CheckCount(size);
    }
    a->Size = size;
    a->Items.reserve(size_t(size));
    for (qint64 i = 0; i < size; ++i)
        a->Items.push_back(NewElement(*a));
    return ZsArrayValue(std::move(a));
}

qint64 ZsArrayElementIndex(const TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes)
{
    if (qsizetype(indexes.size()) > a.Dimension)
        ZsRaiseError(zeTooManyArrayBounds, -1);
    if (qsizetype(indexes.size()) < a.Dimension)
        ZsRaiseError(zeNotEnoughArrayBounds, -1);
    qint64 n = 0;
    // The first index varies fastest. With bounds 1..3 and 0..1, element [2, 1] lies at (2 - 1) *
    // 1 + (1 - 0) * 3 = 4.
    qint64 stride = 1;
    for (qint32 d = 0; d < a.Dimension; ++d) {
        if (indexes[d] < a.BeginPos[d] || indexes[d] > a.EndPos[d])
            ZsRaiseError(zeArrayIndexOutOfBounds, -1);
        n += (qint64(indexes[d]) - a.BeginPos[d]) * stride;
        stride *= qint64(a.EndPos[d]) - a.BeginPos[d] + 1;
    }
    return n;
}

Variant ZsArrayGetElement(const TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes)
{
    return a.Items[size_t(ZsArrayElementIndex(a, indexes))];
}

void ZsArraySetElement(TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes, const Variant& value)
{
    Variant& element = a.Items[size_t(ZsArrayElementIndex(a, indexes))];
    // Strings and typed elements are converted before they are assigned, so when the conversion
    // throws, the old element stays.
    switch (KindOf(a.ItemType)) {
    case ElementKind::Variant: ZsVarAssign(element, value); break;
    case ElementKind::String: element = Variant(ZsVarAsType(value, platform::varString).AsString()); break;
    case ElementKind::Typed: element = ZsVarAsType(value, a.ItemType); break;
    }
}

void ZsArraySetLength(const Variant& v, qint32 length)
{
    TZsInterpreterArrayRec& a =
        OneDimension(v, "Sorry. Dynamic arrays support is made for one-dimensional arrays only");
    CheckCount(length);
    // Existing elements are kept from the front. Growing goes through NewElement, because a plain
    // resize would add Empty values instead of a typed zero or an initialised nested value.
    const size_t kept = std::min(a.Items.size(), size_t(length));
    a.Items.resize(kept);
    while (a.Items.size() < size_t(length))
        a.Items.push_back(NewElement(a));
    a.Size = length;
    // The lower bound stays: an array 5..7 set to length 5 becomes 5..9, and length 0 gives 5..4.
    a.EndPos[0] = a.BeginPos[0] + length - 1;
}

qint32 ZsArrayLength(const Variant& v)
{
    return qint32(OneDimension(v, kOneDimension).Size);
}

qint32 ZsArrayLow(const Variant& v)
{
    return OneDimension(v, kOneDimension).BeginPos[0];
}

qint32 ZsArrayHigh(const Variant& v)
{
    return OneDimension(v, kOneDimension).EndPos[0];
}

void ZsArrayDelete(const Variant& v, qint32 index)
{
    TZsInterpreterArrayRec& a = OneDimension(v, kOneDimension);
    // An empty array has its high bound below its low bound, so no index passes this check.
    CheckWithin(a, index);
    a.Items.erase(a.Items.begin() + (index - a.BeginPos[0]));
    --a.Size;
    --a.EndPos[0];
}

void ZsArrayInsert(const Variant& v, qint32 index, const Variant& value)
{
    TZsInterpreterArrayRec& a = OneDimension(v, kOneDimension);
    // The index must be that of an existing element, which moves up with those after it. Inserting
    // at 1 into 0..2 moves the old 1 and 2 to 2 and 3, and the high bound becomes 3.
    CheckWithin(a, index);
    CheckCount(a.Size + 1);
    a.Items.insert(a.Items.begin() + (index - a.BeginPos[0]), NewElement(a));
    ++a.Size;
    ++a.EndPos[0];
    // Stored through ZsArraySetElement so that the value is converted to the element type; the
    // bounds are already updated at this point.
    ZsArraySetElement(a, {index}, value);
}

std::vector<TZsOpenArrayItem> ZsVariantToOpenArray(const Variant& v)
{
    std::vector<TZsOpenArrayItem> items;
    // Takes script arrays and the platform's variant arrays, both with one dimension only. A value
    // that is no array gives an empty list, not an error.
    if (ZsIsArray(v)) {
        for (const Variant& element : OneDimension(v, kOneDimension).Items)
            items.push_back(OpenArrayItem(element));
    } else if (v.IsArray()) {
        if (platform::VarArrayDimCount(v) != 1)
            throw platform::Exception(QString::fromLatin1(kOneDimension));
        for (int i = platform::VarArrayLowBound(v, 1); i <= platform::VarArrayHighBound(v, 1); ++i)
            items.push_back(OpenArrayItem(platform::VarArrayGet(v, {i})));
    }
    return items;
}

void TZsInterpreterArrayDataType::Init(Variant& v) const
{
    // Builds a new array each time, so variables of the same type do not share elements. For an
    // array of arrays NewElement calls Init of the inner type, which leads back here for each
    // element.
    v = ZsArrayCreate(qint32(arrayBegin_.size()), arrayBegin_, arrayEnd_, dt_, arrayType_);
}

} // namespace zivurozuzidev
