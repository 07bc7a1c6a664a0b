#include "zivurozuzidev/script/adapter_windows.h"

namespace zivurozuzidev {

// The Types unit: the point and rectangle records and their functions, the
// same as the Windows unit gives, for scripts that name this unit.
void ZsRegisterTypesAdapter(TZsInterpreterAdapter& adapter)
{
    ZsRegisterPointsAndRects(adapter, QStringLiteral("Types"));
}

} // namespace zivurozuzidev
