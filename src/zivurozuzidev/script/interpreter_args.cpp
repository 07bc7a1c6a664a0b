/*
 * Fills and empties the argument record of a call, where only the first Count slots are in use and
 * older contents may remain behind them.
 */
#include "zivurozuzidev/script/interpreter_args.h"

#include "zivurozuzidev/script/interpreter_errors.h"

namespace zivurozuzidev {

void TZsInterpreterArgs::Clear()
{
    // Records are cleared for every call and name the interpreter reads:
    // values that are empty already are left alone.
    Count = 0;
    if (!Obj.IsEmpty())
        Obj = Variant();
    ObjTyp = 0;
    HasVars = false;
    Indexed = false;
    ReturnIndexed = false;
    if (!ObjRefHolder.IsEmpty())
        ObjRefHolder = Variant();
}

void TZsInterpreterArgs::Add(const Variant& value)
{
    if (Count >= kMaxArgs)
        ZsRaiseError(zeTooManyParameters, -1);
    // Clear leaves names in place, so a reused slot must lose those of an earlier call.
    VarNames[Count].clear();
    Names[Count].clear();
    Values[Count++] = value;
}

void TZsInterpreterArgs::Delete(int index)
{
    if (index < 0 || index >= Count)
        return;
    for (int i = index; i + 1 < Count; ++i) {
        Types[i] = Types[i + 1];
        Values[i] = std::move(Values[i + 1]);
        Names[i] = std::move(Names[i + 1]);
    }
    --Count;
    // Empties the vacated last slot so that it holds on to no value.
    Values[Count] = Variant();
    Names[Count].clear();
}

void TZsInterpreterArgs::OpenArray(int index)
{
    // An index outside the arguments gives an empty array, not an error.
    OA = index >= 0 && index < Count ? ZsVariantToOpenArray(Values[index]) : std::vector<TZsOpenArrayItem>();
    OAS = int(OA.size());
}

} // namespace zivurozuzidev
