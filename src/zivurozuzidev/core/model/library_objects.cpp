/*
 * Two static holders keep the library's variables and its default text styles; the accessors
 * return what Get yields, and one function frees both.
 */
#include "zivurozuzidev/core/model/library_objects.h"

#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/process_object.h"
#include "zivurozuzidev/core/model/styles.h"

namespace zivurozuzidev {

namespace {

// Passing null to the base here gives TRMProcessObject a type that can be constructed without
// arguments.
struct TLibraryVariables : TRMVariables {
    TLibraryVariables() : TRMVariables(nullptr) {}
};

struct TLibraryTextStyles : TRMTextStyles {
    TLibraryTextStyles() : TRMTextStyles(nullptr) {}
};

TRMProcessObject<TLibraryVariables> variables;
TRMProcessObject<TLibraryTextStyles> textStyles;

} // namespace

TRMVariables& RMVariables()
{
    return variables.Get();
}

TRMTextStyles& RMDefaultTextStyles()
{
    return textStyles.Get();
}

void RMFreeLibraryObjects()
{
    textStyles.Free();
    variables.Free();
}

} // namespace zivurozuzidev
