#include "platform/runtime/component_storage.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

namespace platform::component_storage {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// The names and texts of components are small blocks of the C allocator.
// glibc keeps small freed blocks apart, in its "fast bins", and merges them
// with their free neighbours only later, in one walk over all of them at the
// next large request; after a tree of tens of thousands of components is
// freed, that walk reads each of its freed blocks again, from memory. With
// fast bins off, a freed block is merged at once, while it is still in the
// cache; the per-thread caches of freed blocks still serve the common case of
// a few blocks freed and taken again. Set as the program starts, for every
// thread.
#if defined(__GLIBC__)
[[maybe_unused]] const bool gFastBinsOff = kPooled && mallopt(M_MXFAST, 0) == 1;
#endif

// Block sizes step by the alignment operator new gives.
constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kSizes = kLargestPooled / kGrain;

// Held for a few pointer moves only; a thread that finds it taken gives up
// its turn rather than spinning on.
class TSpinLock {
public:
    void lock() noexcept
    {
        while (taken_.exchange(true, std::memory_order_acquire))
            while (taken_.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_{false};
};

struct TFreeBlock {
    TFreeBlock* next;
};

// The head of a slab, at its start; the slab's blocks follow.
struct TSlab {
    TFreeBlock* freed;
    // Blocks from here to end were never handed out.
    char* unused;
    char* end;
    std::size_t live;
    // Links in its size's list of slabs with free blocks.
    TSlab* prev;
    TSlab* next;
    bool listed;
};
constexpr std::size_t kHeadBytes = (sizeof(TSlab) + 63) / 64 * 64;
static_assert(kSlabBytes >= kHeadBytes + 16 * kLargestPooled);

// All state is plain data with constant initial values: components freed
// while the program's statics are destroyed still find it intact.
struct TSize {
    TSpinLock lock;
    // Blocks are taken from here, else from a slab with room.
    TSlab* current = nullptr;
    TSlab* withRoom = nullptr;
};
constinit TSize gSizes[kSizes];

// Mappings given up by their users and kept for the next of their size, up
// to a total; each starts with its link while it waits.
struct TKeptMapping {
    TKeptMapping* next;
    std::size_t bytes;
};

class TKeptMappings {
public:
    explicit constexpr TKeptMappings(std::size_t limit) : limit_(limit) {}

    // A kept mapping of exactly bytes, or null.
    void* Take(std::size_t bytes)
    {
        std::lock_guard guard(lock_);
        for (TKeptMapping** link = &first_; *link != nullptr; link = &(*link)->next) {
            if ((*link)->bytes == bytes) {
                TKeptMapping* kept = *link;
                *link = kept->next;
                held_ -= bytes;
                return kept;
            }
        }
        return nullptr;
    }

    // False when keeping it would pass the limit: the caller unmaps it.
    bool Keep(void* mapping, std::size_t bytes)
    {
        std::lock_guard guard(lock_);
        if (held_ + bytes > limit_)
            return false;
        first_ = new (mapping) TKeptMapping{first_, bytes};
        held_ += bytes;
        return true;
    }

private:
    TSpinLock lock_;
    TKeptMapping* first_ = nullptr;
    std::size_t held_ = 0;
    const std::size_t limit_;
};

constinit TKeptMappings gKeptSlabs{kKeptEmptyBytes};
// Empty slabs past the kept amount: their pages are the system's to take
// back whenever it needs them, and until it does the next objects find them
// already there instead of faulting fresh pages in.
constinit TKeptMappings gLentSlabs{~std::size_t(0)};
constinit std::atomic<std::size_t> gHeld{0};

// Slabs are cut from chunks of 2 MB that the system is asked to back with
// huge pages: a tree of tens of thousands of objects then spans a few dozen
// address translations instead of thousands.
constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;
// Pages are 4 KB here; a larger page size leaves MADV_FREE failing, and the
// slab is unmapped as before.
constexpr std::size_t kLinkPageBytes = 4096;
static_assert(kLinkPageBytes >= sizeof(TKeptMapping) && kSlabBytes > kLinkPageBytes);
static_assert(kChunkBytes % kSlabBytes == 0);

struct TChunk {
    TSpinLock lock;
    char* next = nullptr;
    char* end = nullptr;
};
constinit TChunk gChunk;

TSlab* MapSlab()
{
    std::lock_guard guard(gChunk.lock);
    if (gChunk.next == gChunk.end) {
        // Twice the size is mapped and the unaligned ends given back, so that
        // a block's slab is its address rounded down.
        const std::size_t span = 2 * kChunkBytes;
        void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~std::uintptr_t(kChunkBytes - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const std::uintptr_t tail = start + span - (aligned + kChunkBytes);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
        // Only a request: where the system gives no huge pages, small ones serve.
        madvise(reinterpret_cast<void*>(aligned), kChunkBytes, MADV_HUGEPAGE);
        gChunk.next = reinterpret_cast<char*>(aligned);
        gChunk.end = gChunk.next + kChunkBytes;
        gHeld.fetch_add(kChunkBytes, std::memory_order_relaxed);
    }
    auto* slab = reinterpret_cast<TSlab*>(gChunk.next);
    gChunk.next += kSlabBytes;
    return slab;
}

TSlab* TakeSlab(std::size_t blockBytes)
{
    auto* slab = static_cast<TSlab*>(gKeptSlabs.Take(kSlabBytes));
    if (slab == nullptr) {
        slab = static_cast<TSlab*>(gLentSlabs.Take(kSlabBytes));
        if (slab != nullptr)
            gHeld.fetch_add(kSlabBytes, std::memory_order_relaxed);
    }
    if (slab == nullptr)
        slab = MapSlab();
    char* first = reinterpret_cast<char*>(slab) + kHeadBytes;
    slab->freed = nullptr;
    slab->unused = first;
    slab->end = first + (kSlabBytes - kHeadBytes) / blockBytes * blockBytes;
    slab->live = 0;
    slab->prev = nullptr;
    slab->next = nullptr;
    slab->listed = false;
    return slab;
}

void GiveBack(TSlab* slab)
{
    if (gKeptSlabs.Keep(slab, kSlabBytes))
        return;
    gHeld.fetch_sub(kSlabBytes, std::memory_order_relaxed);
    // The first page holds the link of the list the slab waits in, so it
    // stays; the rest the system may take and give back zeroed.
    char* lent = reinterpret_cast<char*>(slab) + kLinkPageBytes;
    if (madvise(lent, kSlabBytes - kLinkPageBytes, MADV_FREE) != 0) {
        munmap(slab, kSlabBytes);
        return;
    }
    gLentSlabs.Keep(slab, kSlabBytes);
}

void List(TSize& size, TSlab* slab)
{
    slab->prev = nullptr;
    slab->next = size.withRoom;
    if (size.withRoom != nullptr)
        size.withRoom->prev = slab;
    size.withRoom = slab;
    slab->listed = true;
}

void Unlist(TSize& size, TSlab* slab)
{
    if (slab->prev != nullptr)
        slab->prev->next = slab->next;
    else
        size.withRoom = slab->next;
    if (slab->next != nullptr)
        slab->next->prev = slab->prev;
    slab->listed = false;
}

std::size_t SizeIndex(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / kGrain;
}

} // namespace

void* Allocate(std::size_t size)
{
    if (!kPooled || size > kLargestPooled)
        return ::operator new(size);
    const std::size_t index = SizeIndex(size);
    const std::size_t blockBytes = (index + 1) * kGrain;
    TSize& sized = gSizes[index];
    std::lock_guard guard(sized.lock);
    TSlab* slab = sized.current;
    if (slab == nullptr || (slab->freed == nullptr && slab->unused == slab->end)) {
        // A full slab is in no list until one of its blocks comes back.
        slab = sized.withRoom;
        if (slab != nullptr)
            Unlist(sized, slab);
        else
            slab = TakeSlab(blockBytes);
        sized.current = slab;
    }
    void* block;
    if (slab->freed != nullptr) {
        block = slab->freed;
        slab->freed = slab->freed->next;
    } else {
        block = slab->unused;
        slab->unused += blockBytes;
    }
    ++slab->live;
    return block;
}

void Free(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (!kPooled || size > kLargestPooled) {
        ::operator delete(block, size);
        return;
    }
    TSize& sized = gSizes[SizeIndex(size)];
    auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kSlabBytes - 1));
    bool empty = false;
    {
        std::lock_guard guard(sized.lock);
        auto* freed = static_cast<TFreeBlock*>(block);
        freed->next = slab->freed;
        slab->freed = freed;
        --slab->live;
        if (slab != sized.current) {
            empty = slab->live == 0;
            if (empty && slab->listed)
                Unlist(sized, slab);
            else if (!empty && !slab->listed)
                List(sized, slab);
        }
    }
    if (empty)
        GiveBack(slab);
}

namespace {

constexpr std::size_t kSmallestKeptTable = 64 * 1024;
constinit TKeptMappings gKeptTables{16 * 1024 * 1024};

} // namespace

void* AllocateTable(std::size_t bytes)
{
    if (!kPooled || bytes < kSmallestKeptTable)
        return ::operator new(bytes);
    if (void* kept = gKeptTables.Take(bytes))
        return kept;
    void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED)
        throw std::bad_alloc();
    return table;
}

void FreeTable(void* table, std::size_t bytes) noexcept
{
    if (table == nullptr)
        return;
    if (!kPooled || bytes < kSmallestKeptTable) {
        ::operator delete(table, bytes);
        return;
    }
    if (!gKeptTables.Keep(table, bytes))
        munmap(table, bytes);
}

bool Pooled()
{
    return kPooled;
}

std::size_t HeldBytes()
{
    return gHeld.load(std::memory_order_relaxed);
}

} // namespace platform::component_storage
