#pragma once

// The library-wide objects every report reads: the library's variables,
// which expressions and scripts of every report see, and the default text
// styles a new report starts with. Made on first use; RMCoreShutdown frees
// them.
namespace zivurozuzidev {

class TRMTextStyles;
class TRMVariables;

TRMVariables& RMVariables();
TRMTextStyles& RMDefaultTextStyles();
void RMFreeLibraryObjects();

} // namespace zivurozuzidev
