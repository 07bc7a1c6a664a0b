/*
 * Holds two process-wide objects, a variable list and a set of text styles, which callers reach
 * through accessor functions and RMFreeLibraryObjects releases.
 */
#include "zivurozuzidev/core/library_objects.h"

#include "zivurozuzidev/core/named_items.h"
#include "zivurozuzidev/core/process_object.h"
#include "zivurozuzidev/core/styles.h"

namespace zivurozuzidev {

namespace {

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
    // Released in the reverse of the order in which the two holders are declared above.
    textStyles.Free();
    variables.Free();
}

} // namespace zivurozuzidev
