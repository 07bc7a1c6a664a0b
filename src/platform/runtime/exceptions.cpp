#include "platform/runtime/exceptions.h"

// The hierarchy is header-only; this unit keeps the platform library non-empty
// and gives the vtables one home.
namespace platform {
} // namespace platform
