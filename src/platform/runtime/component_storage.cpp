#include "platform/runtime/component_storage.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    // In a chunk's first slab only: how many of the chunk's slabs wait
    // empty past the kept amount. Untouched by the links of the lists a
    // slab waits in, and by a slab's making ready.
    unsigned idleInChunk;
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
constinit std::atomic<std::size_t> gHeld{0};

// Slabs are cut from chunks of 2 MB that the system is asked to back with
// huge pages: a tree of tens of thousands of objects then spans a few dozen
// address translations instead of thousands.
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

// Empty slabs past the kept amount wait here until every slab of their chunk
// does; the whole chunk is then lent back to the system (MADV_FREE): its
// pages are the system's to take back whenever it needs them, and until it
// does the next objects find them already there instead of faulting fresh
// pages in. Lending only whole chunks keeps a chunk on its huge page: lending
// part of one makes the system split it into small pages for good, and a
// tree then walks and builds slower over those than over the kept slabs.
// A lent chunk's pages may come back zeroed, so the list of lent chunks lies
// outside them.
struct TIdleSlab {
    TIdleSlab* prev;
    TIdleSlab* next;
};
static_assert(sizeof(TIdleSlab) <= offsetof(TSlab, idleInChunk));
constexpr unsigned kSlabsPerChunk = kChunkBytes / kSlabBytes;

struct TIdle {
    TSpinLock lock;
    TIdleSlab* first = nullptr;
    char** lent = nullptr;
    std::size_t lentCount = 0;
    std::size_t lentRoom = 0;
};
constinit TIdle gIdle;

TSlab* ChunkHead(void* slab)
{
    return reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(slab) & ~std::uintptr_t(kChunkBytes - 1));
}

void PushIdle(void* slab)
{
    auto* idle = static_cast<TIdleSlab*>(slab);
    idle->prev = nullptr;
    idle->next = gIdle.first;
    if (gIdle.first != nullptr)
        gIdle.first->prev = idle;
    gIdle.first = idle;
}

void UnlinkIdle(TIdleSlab* idle)
{
    if (idle->prev != nullptr)
        idle->prev->next = idle->next;
    else
        gIdle.first = idle->next;
    if (idle->next != nullptr)
        idle->next->prev = idle->prev;
}

// An empty slab past the kept amount, with its whole chunk lent when it is
// the chunk's last to wait.
void Idle(TSlab* slab)
{
    TSlab* head = ChunkHead(slab);
    char* chunk = reinterpret_cast<char*>(head);
    {
        std::lock_guard guard(gIdle.lock);
        PushIdle(slab);
        if (++head->idleInChunk < kSlabsPerChunk)
            return;
        // Room for its entry first: a chunk with none stays waiting.
        if (gIdle.lentCount == gIdle.lentRoom) {
            const std::size_t room = gIdle.lentRoom == 0 ? 64 : 2 * gIdle.lentRoom;
            void* grown = std::realloc(gIdle.lent, room * sizeof(char*));
            if (grown == nullptr)
                return;
            gIdle.lent = static_cast<char**>(grown);
            gIdle.lentRoom = room;
        }
        for (unsigned i = 0; i < kSlabsPerChunk; ++i)
            UnlinkIdle(reinterpret_cast<TIdleSlab*>(chunk + i * kSlabBytes));
        head->idleInChunk = 0;
        gHeld.fetch_sub(kChunkBytes, std::memory_order_relaxed);
        // Lent while still in no list, so that no one writes to it first.
        if (madvise(chunk, kChunkBytes, MADV_FREE) != 0) {
            munmap(chunk, kChunkBytes);
            return;
        }
        gIdle.lent[gIdle.lentCount++] = chunk;
    }
}

// A waiting slab, else one of a lent chunk (its other slabs then wait), or
// null.
TSlab* TakeIdle()
{
    std::lock_guard guard(gIdle.lock);
    if (TIdleSlab* idle = gIdle.first) {
        UnlinkIdle(idle);
        --ChunkHead(idle)->idleInChunk;
        return reinterpret_cast<TSlab*>(idle);
    }
    if (gIdle.lentCount == 0)
        return nullptr;
    char* chunk = gIdle.lent[--gIdle.lentCount];
    gHeld.fetch_add(kChunkBytes, std::memory_order_relaxed);
    for (unsigned i = 1; i < kSlabsPerChunk; ++i)
        PushIdle(chunk + i * kSlabBytes);
    auto* head = reinterpret_cast<TSlab*>(chunk);
    head->idleInChunk = kSlabsPerChunk - 1;
    return head;
}

TSlab* TakeSlab(std::size_t blockBytes)
{
    auto* slab = static_cast<TSlab*>(gKeptSlabs.Take(kSlabBytes));
    if (slab == nullptr)
        slab = TakeIdle();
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
    if (!gKeptSlabs.Keep(slab, kSlabBytes))
        Idle(slab);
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
