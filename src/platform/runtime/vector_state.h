#pragma once

// Marking the upper halves of the vector registers clean again.
//
// Qt's string hash (6.4) takes a 256-bit path on processors with AVX-512 and
// returns without a vzeroupper, so the processor goes on treating the upper
// halves of the vector registers as in use. On such processors glibc's string
// functions use registers that need no vzeroupper, so none follows. Until one
// does, each SSE instruction of ours (this build uses no wider ones) merges
// its result into those upper halves, a dependency on the register's old
// value: one hash at the start of a template read made the whole read about
// an eighth slower.
//
// So loops that may run for long after a hash clear them on each step: the
// component layer as a component is made and freed, the template reader and
// writer at each tag. Clearing costs one instruction.
//
// Safe on every processor and from any thread: where the processor has no
// AVX (or the system does not keep its state), this does nothing.
namespace platform {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Whether the processor and system have AVX, worked out as the program starts.
extern const bool gCanClearUpperVectorState;

inline void ClearUpperVectorState()
{
    if (gCanClearUpperVectorState)
        __asm__ volatile("vzeroupper");
}
#else
inline constexpr bool gCanClearUpperVectorState = false;

inline void ClearUpperVectorState() {}
#endif

} // namespace platform
