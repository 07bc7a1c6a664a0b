#pragma once

#include <cstdint>

// Heap allocations made by the benchmark program so far: every malloc,
// calloc and realloc, whether from operator new, Qt's containers or C code.
// The program's own malloc counts each call and hands it to the C library's.
namespace bench {

std::uint64_t HeapAllocations();

} // namespace bench
