#include "platform/runtime/component_storage.h"
#include "platform/runtime/components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace platform;
namespace storage = platform::component_storage;

struct TBlock {
    unsigned char* bytes;
    size_t size;
    unsigned tag;
};

// Every byte of a block carries its tag, so blocks that overlap show.
TBlock Take(size_t size, unsigned tag)
{
    TBlock b{static_cast<unsigned char*>(storage::Allocate(size)), size, tag};
    std::fill(b.bytes, b.bytes + size, static_cast<unsigned char>(tag * 31 + 7));
    return b;
}

bool Intact(const TBlock& b)
{
    const auto expected = static_cast<unsigned char>(b.tag * 31 + 7);
    return std::all_of(b.bytes, b.bytes + b.size, [&](unsigned char c) { return c == expected; });
}

TEST(ComponentStorage, BlocksOfEachSizeAreAlignedApartAndTakenAgainAfterFreeing)
{
    // Both sides of a size step, the largest pooled size, and beyond it.
    const size_t sizes[] = {1, 15, 16, 17, 120, 952, 1000, 4095, 4096, 4097, 20000};
    std::mt19937 random(7);
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<TBlock> blocks;
        for (unsigned i = 0; i < 1500; ++i) {
            blocks.push_back(Take(size, i));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % alignof(std::max_align_t), 0u);
        }
        // Half go back in no order; new blocks take their places.
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (size_t i = 0; i < blocks.size() / 2; ++i)
            storage::Free(blocks[i].bytes, size);
        for (size_t i = 0; i < blocks.size() / 2; ++i)
            blocks[i] = Take(size, unsigned(5000 + i));
        EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), Intact));
        for (const TBlock& b : blocks)
            storage::Free(b.bytes, size);
    }
}

TEST(ComponentStorage, EmptySlabsAreKeptUpToTheLimitAndGoBackBeyondIt)
{
    if (!storage::Pooled())
        GTEST_SKIP() << "blocks come from the global operator new in this build";
    // More than the kept amount, in blocks of a text object's size.
    const size_t size = 952;
    const size_t count = (storage::kKeptEmptyBytes + 16 * storage::kSlabBytes) / size;
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(storage::Allocate(size));
    const size_t peak = storage::HeldBytes();
    ASSERT_GE(peak, count * size);
    for (void* b : blocks)
        storage::Free(b, size);
    const size_t after = storage::HeldBytes();
    // All but the slab blocks of this size are taken from went empty: what
    // is beyond the kept amount was given back, but for the empty slabs of
    // the chunks at either end, which share their chunk with slabs in use.
    EXPECT_LE(after, peak - count * size + storage::kKeptEmptyBytes + 2 * storage::kChunkBytes);
    // A kept slab serves the next objects, of another size too.
    std::vector<void*> next;
    for (int i = 0; i < 100; ++i)
        next.push_back(storage::Allocate(300));
    EXPECT_EQ(storage::HeldBytes(), after);
    for (void* b : next)
        storage::Free(b, 300);
}

// Slabs past the kept amount are lent back to the system, not unmapped: the
// next objects as many again land in them and map no new memory.
TEST(ComponentStorage, SlabsPastTheKeptAmountServeAgain)
{
    if (!storage::Pooled())
        GTEST_SKIP() << "blocks come from the global operator new in this build";
    {
        // Where the system cannot take pages back lazily, slabs are unmapped.
        void* probe = mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(probe, MAP_FAILED);
        const bool lazy = madvise(static_cast<char*>(probe) + 4096, 4096, MADV_FREE) == 0;
        munmap(probe, 8192);
        if (!lazy)
            GTEST_SKIP() << "this system gives no pages back lazily (MADV_FREE)";
    }
    const size_t size = 952;
    const size_t count = (2 * storage::kKeptEmptyBytes) / size;
    const auto slabOf = [](void* block) {
        return reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(storage::kSlabBytes - 1);
    };
    std::vector<void*> blocks;
    std::set<std::uintptr_t> slabs;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(storage::Allocate(size));
        slabs.insert(slabOf(blocks.back()));
    }
    const size_t peak = storage::HeldBytes();
    for (void* b : blocks)
        storage::Free(b, size);
    EXPECT_LT(storage::HeldBytes(), peak - storage::kKeptEmptyBytes / 2) << "slabs past the kept amount are not held";
    // Still mapped, every one: mincore fails on an address no mapping holds.
    std::vector<unsigned char> resident(storage::kSlabBytes / 4096);
    size_t unmapped = 0;
    for (std::uintptr_t slab : slabs)
        unmapped += mincore(reinterpret_cast<void*>(slab), storage::kSlabBytes, resident.data()) != 0 ? 1 : 0;
    EXPECT_EQ(unmapped, 0u);
    size_t elsewhere = 0;
    for (size_t i = 0; i < count; ++i) {
        blocks[i] = storage::Allocate(size);
        std::memset(blocks[i], 0x5a, size);
        elsewhere += slabs.count(slabOf(blocks[i])) == 0 ? 1 : 0;
    }
    EXPECT_EQ(elsewhere, 0u);
    EXPECT_LE(storage::HeldBytes(), peak);
    for (void* b : blocks)
        storage::Free(b, size);
}

TEST(ComponentStorage, FreedTablesServeTheNextOfTheirSizeUpToTheKeptTotal)
{
    if (!storage::Pooled())
        GTEST_SKIP() << "tables come from the global operator new in this build";
    // A name index of 65,536 entries, as a report of 50,000 objects has.
    const size_t bytes = 1024 * 1024;
    std::vector<void*> tables;
    for (int i = 0; i < 24; ++i) {
        tables.push_back(storage::AllocateTable(bytes));
        std::fill_n(static_cast<char*>(tables.back()), bytes, char(1 + i));
    }
    for (void* table : tables)
        storage::FreeTable(table, bytes);
    // A kept table comes back as it was left; one the system maps anew is
    // zeroed.
    tables.clear();
    for (int i = 0; i < 24; ++i)
        tables.push_back(storage::AllocateTable(bytes));
    const auto kept =
        std::count_if(tables.begin(), tables.end(), [&](void* table) { return static_cast<char*>(table)[bytes / 2] != 0; });
    // Sixteen fit in the kept 16 MB, less what other tables keep there.
    EXPECT_GE(kept, 1);
    EXPECT_LE(kept, 16);
    for (void* table : tables)
        storage::FreeTable(table, bytes);
}

// A component read on one thread can be freed on another.
class TCounted : public TComponent {
public:
    explicit TCounted(TComponent* owner) : TComponent(owner) {}
    unsigned payload[40] = {};
};

TEST(ComponentStorage, BlocksAndComponentsFreedOnOtherThreadsThanTheirOwn)
{
    constexpr int kThreads = 4;
    constexpr unsigned kEach = 6000;
    const size_t sizes[] = {64, 952, 4000};
    std::vector<std::vector<TBlock>> blocks(kThreads);
    std::vector<std::vector<TCounted*>> components(kThreads);
    auto run = [&](auto work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(work, t);
        for (std::thread& thread : threads)
            thread.join();
    };
    run([&](int t) {
        for (unsigned i = 0; i < kEach; ++i) {
            blocks[t].push_back(Take(sizes[i % 3], t * kEach + i));
            components[t].push_back(new TCounted(nullptr));
            components[t].back()->payload[0] = t * kEach + i;
        }
    });
    // Each thread checks and frees its neighbour's, taking new blocks as it goes.
    std::vector<int> faults(kThreads, 0);
    run([&](int t) {
        const int other = (t + 1) % kThreads;
        std::vector<TBlock> fresh;
        for (unsigned i = 0; i < kEach; ++i) {
            const TBlock& b = blocks[other][i];
            faults[t] += !Intact(b);
            storage::Free(b.bytes, b.size);
            faults[t] += components[other][i]->payload[0] != other * kEach + i;
            delete components[other][i];
            fresh.push_back(Take(sizes[i % 3], 100000 + i));
        }
        for (const TBlock& b : fresh) {
            faults[t] += !Intact(b);
            storage::Free(b.bytes, b.size);
        }
    });
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
}

TEST(ComponentStorage, FreedSmallBlocksDoNotWaitToBeMerged)
{
#if defined(__GLIBC__)
    if (!storage::Pooled())
        GTEST_SKIP() << "the sanitizer's allocator serves malloc";
    // As the names and texts of a freed tree: many small blocks, freed at once.
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(std::malloc(size_t(24 + i % 4 * 16)));
    for (void* block : blocks)
        std::free(block);
    EXPECT_EQ(mallinfo2().fsmblks, 0u);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

} // namespace
