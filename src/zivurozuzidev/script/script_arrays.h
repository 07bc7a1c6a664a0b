#pragma once

#include "platform/runtime/limits.h"
#include "zivurozuzidev/script/script_values.h"

#include <QtGlobal>
#include <array>
#include <vector>

// Script arrays: the arrays scripts declare (array[1..3, 0..9] of integer,
// open arrays grown by SetLength). A value holds a reference: copies share
// the elements, and assigning an array to a variable changes nothing.
namespace zivurozuzidev {

struct TZsInterpreterArrayRec : platform::TCustomVariantData {
    qint32 Dimension = 1;
    std::array<qint32, platform::MaxZsScriptArrayDimensions> BeginPos{};
    std::array<qint32, platform::MaxZsScriptArrayDimensions> EndPos{};
    // The element type: 0 for Variant elements.
    TVarType ItemType = 0;
    // Initialises new Variant elements; may be empty.
    TZsDataTypeRef DT;
    // The element count, the product of the dimensions' lengths.
    qint64 Size = 0;
    std::vector<Variant> Items;
};

// A new array value. dimension must be 1 to 10 (else script error 174);
// every dimension may be empty (high = low - 1) but no shorter, and the
// element count stays within MaxVariantArrayElements (else error 175).
// Elements of a numeric, Boolean, string or object type start as that
// type's zero; Variant elements are initialised by dt.
Variant ZsArrayCreate(qint32 dimension, const std::vector<qint32>& beginPos, const std::vector<qint32>& endPos,
                      TZsDataTypeRef dt, TVarType itemType);
// The array value of an array.
Variant ZsArrayValue(std::shared_ptr<TZsInterpreterArrayRec> a);
// The array of an array value, or nullptr.
TZsInterpreterArrayRec* ZsVariantToArray(const Variant& v);

// The element number of indexes, the first varying fastest: errors 172 and
// 173 for more or fewer indexes than dimensions, 171 for one out of bounds.
qint64 ZsArrayElementIndex(const TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes);
// Reads share records and arrays; writes convert to the element type (a
// Variant element takes the assignment rule).
Variant ZsArrayGetElement(const TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes);
void ZsArraySetElement(TZsInterpreterArrayRec& a, const std::vector<qint32>& indexes, const Variant& value);

// One-dimension operations on an array value; an array of more dimensions
// raises the platform exception "Sorry, for one-dimensional arrays only"
// ("Sorry. Dynamic arrays support is made for one-dimensional arrays only"
// for ZsArraySetLength), a value that is no array script error 176.
// ZsArraySetLength keeps the lower bound; a length below 0 or past the
// element limit is error 175. Delete and Insert take an index within the
// bounds (else error 171).
void ZsArraySetLength(const Variant& v, qint32 length);
qint32 ZsArrayLength(const Variant& v);
qint32 ZsArrayLow(const Variant& v);
qint32 ZsArrayHigh(const Variant& v);
void ZsArrayDelete(const Variant& v, qint32 index);
void ZsArrayInsert(const Variant& v, qint32 index, const Variant& value);

// One item of an array of constants, as formatting routines take them.
enum class TZsOpenArrayKind { vtInteger, vtExtended, vtBoolean, vtString, vtVariant };
struct TZsOpenArrayItem {
    TZsOpenArrayKind VType;
    Variant Value;
};
// The elements of a one-dimension script array or Variant array, each
// tagged by its kind (integers, floats, Booleans, strings; anything else a
// Variant); any other value gives no items.
std::vector<TZsOpenArrayItem> ZsVariantToOpenArray(const Variant& v);

class TZsInterpreterArrayDataType : public IZsInterpreterDataType {
public:
    TZsInterpreterArrayDataType(std::vector<qint32> arrayBegin, std::vector<qint32> arrayEnd, TVarType arrayType,
                                TZsDataTypeRef dt)
        : arrayBegin_(std::move(arrayBegin)), arrayEnd_(std::move(arrayEnd)), arrayType_(arrayType), dt_(std::move(dt))
    {
    }
    void Init(Variant& v) const override;
    TVarType GetTyp() const override { return ZsArrayVarType(); }

private:
    std::vector<qint32> arrayBegin_;
    std::vector<qint32> arrayEnd_;
    TVarType arrayType_;
    TZsDataTypeRef dt_;
};

} // namespace zivurozuzidev
