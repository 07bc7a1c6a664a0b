#include "platform/runtime/vector_state.h"

namespace platform {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
namespace {

bool HasAvx()
{
    // Before main the processor's features may not be read in yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

} // namespace

const bool gCanClearUpperVectorState = HasAvx();
#endif

} // namespace platform
