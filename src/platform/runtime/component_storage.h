#pragma once

#include <cstddef>

// Memory for components. Blocks of one size are cut from slabs of 256 KB
// that hold only that size, so the objects of a tree read or built together
// lie together, and freeing one puts its block on its slab's list. The C
// allocator instead merges every freed block with its free neighbours, and
// for a tree of tens of thousands of objects freed at once that walk of its
// lists over the whole heap outweighed the objects' own destructors.
//
// Slabs are cut from 2 MB chunks the system is asked to back with huge pages,
// so that walking such a tree does not miss the address translation cache at
// every few objects.
//
// Empty slabs are kept for the next objects of any size, 64 MB of them as
// they are (the next report costs no new pages); past that, a chunk whose
// slabs are all empty is lent back to the system whole (MADV_FREE), to serve
// again until it takes its pages back.
//
// A program that links this turns glibc's fast bins off as it starts, unless
// built with AddressSanitizer (see component_storage.cpp): freed small
// blocks, such as the names of a freed tree, are merged with their
// neighbours at once, not in a later walk.
//
// Safe from any thread: a block may be freed on another thread than the one
// that took it. Built with AddressSanitizer, every block comes from the
// global operator new instead, so its checks see each object on its own.
namespace platform::component_storage {

// Largest size served from slabs; larger objects use the global operator new.
inline constexpr std::size_t kLargestPooled = 4096;
inline constexpr std::size_t kSlabBytes = 256 * 1024;
inline constexpr std::size_t kKeptEmptyBytes = 64 * 1024 * 1024;
// Slabs are cut from chunks of this size, lent back to the system whole.
inline constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;

// Memory for an object of size bytes, aligned as operator new aligns it.
// Throws std::bad_alloc when the system has none.
void* Allocate(std::size_t size);

// Gives back a block Allocate(size) returned, with that same size.
void Free(void* block, std::size_t size) noexcept;

// Bytes of slabs held from the system, in use or kept empty (not lent).
std::size_t HeldBytes();

// False where every block comes from the global operator new.
bool Pooled();

// Memory for a table of the component layer (an owner's name index), which
// grows by doubling as a tree is read and goes when the tree goes. Tables of
// 64 KB and more are mapped from the system and, when freed, kept for the
// next table of their size, up to 16 MB in all, so that reading the next
// large report finds its tables' pages already there.
void* AllocateTable(std::size_t bytes);
void FreeTable(void* table, std::size_t bytes) noexcept;

// The allocator of such a table's std::vector.
template <class T>
struct TTableAllocator {
    using value_type = T;
    TTableAllocator() = default;
    template <class U>
    TTableAllocator(const TTableAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateTable(n * sizeof(T))); }
    void deallocate(T* table, std::size_t n) noexcept { FreeTable(table, n * sizeof(T)); }
    friend bool operator==(const TTableAllocator&, const TTableAllocator&) { return true; }
};

} // namespace platform::component_storage
