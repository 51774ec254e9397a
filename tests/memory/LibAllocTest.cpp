/*
 * Exercises LibAlloc, LibRealloc and LibFree: the lock on a null free, results at small, large,
 * zero and impossible sizes, and four threads allocating at once. In the threaded test a
 * StressWorker fills its blocks with a pattern derived from their seed and checks a block again
 * before changing it, so a stray write or a block handed out twice counts as a failure. Workers
 * share only the allocator, and their failure counts are read after the joins. Page counts are
 * compared last, once the workers have released their blocks.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "TestThread.h"
#include "memory/LibAlloc.h"
#include "memory/LibraryAllocator.h"
#include "memory/PageSupply.h"

namespace {

TEST(LibAlloc, FreeingNullStillTakesTheLock) {
    CriticalSection& lock = g_libraryAllocator.AllocatorLock();
    lock.Lock();
    // The free runs on a second thread while this one holds the lock; a join that times out after
    // 200 ms shows it is still waiting.
    TestThread other([] { LibFree(nullptr); });
    EXPECT_FALSE(other.Join(200)) << "LibFree(nullptr) did not wait for the lock";
    lock.Unlock();
    EXPECT_TRUE(other.Join(kThreadPatienceMs));
    EXPECT_EQ(lock.GetLockCount(), 0);
}

TEST(LibAlloc, ServesPooledAndHeapBlocksAndReallocates) {
    char* small = static_cast<char*>(LibAlloc(3));
    char* large = static_cast<char*>(LibAlloc(70000));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    std::memcpy(small, "ab", 3);
    std::memset(large, 'x', 70000);

    small = static_cast<char*>(LibRealloc(small, 3000));
    ASSERT_NE(small, nullptr);
    EXPECT_STREQ(small, "ab");
    // Size 0 releases the block and answers null, so large must not be freed again.
    EXPECT_EQ(LibRealloc(large, 0), nullptr);
    LibFree(small);
    EXPECT_EQ(LibAlloc(0xFFFFFFFFu), nullptr);
}

// What the page supply holds, to see that everything came back.
struct PageSupplyHolding {
    // Read at construction, so the place of the declaration decides the moment recorded.
    std::uint32_t smallUnits = g_smallPageAllocator.UnitsInUse();
    std::uint32_t largeUnits = g_largePageAllocator.UnitsInUse();
};

struct StressBlock {
    unsigned char* data = nullptr;
    std::uint32_t size = 0;
    unsigned char seed = 0;
};

class StressWorker {
public:
    explicit StressWorker(std::uint32_t seed) : random_(seed), blocks_(kLiveBlocks) {}

    void Run() {
        for (int step = 0; step < kSteps; ++step) {
            StressBlock& block = blocks_[Next() % kLiveBlocks];
            if (!IntactOrReport(block)) {
                return;
            }
            switch (Next() % 3) {
            case 0: Replace(block); break;
            case 1: Reallocate(block); break;
            default: Release(block); break;
            }
        }
        for (StressBlock& block : blocks_) {
            if (!IntactOrReport(block)) {
                return;
            }
            Release(block);
        }
    }

    int failures = 0;

private:
    static constexpr int kLiveBlocks = 256;
    static constexpr int kSteps = 40000;
    static constexpr std::uint32_t kLargestSize = 4096;

    std::uint32_t Next() {
        random_ = random_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // callers take a remainder.
        return random_ >> 8;
    }

    static void Fill(StressBlock& block, std::uint32_t from) {
        for (std::uint32_t i = from; i < block.size; ++i) {
            // The sum wraps to a byte: seed 250 gives 250, then 1, then 8.
            block.data[i] = static_cast<unsigned char>(block.seed + i * 7);
        }
    }

    static bool Intact(const StressBlock& block, std::uint32_t size) {
        for (std::uint32_t i = 0; i < size; ++i) {
            if (block.data[i] != static_cast<unsigned char>(block.seed + i * 7)) {
                return false;
            }
        }
        return true;
    }

    bool IntactOrReport(const StressBlock& block) {
        // An empty slot has null data and passes.
        if (block.data != nullptr && !Intact(block, block.size)) {
            ++failures;
            return false;
        }
        return true;
    }

    void Replace(StressBlock& block) {
        Release(block);
        // Sizes run from 0 to 4096 inclusive; even for 0, LibAlloc must answer a block here, since
        // null counts as a failure.
        block.size = Next() % (kLargestSize + 1);
        block.seed = static_cast<unsigned char>(Next());
        block.data = static_cast<unsigned char*>(LibAlloc(block.size));
        if (block.data == nullptr) {
            ++failures;
            return;
        }
        Fill(block, 0);
    }

    void Reallocate(StressBlock& block) {
        const std::uint32_t size = Next() % (kLargestSize + 1);
        block.data = static_cast<unsigned char*>(LibRealloc(block.data, size));
        // Only the shorter length survives: growing 40 to 100 checks bytes 0 to 39 and fills 40 to
        // 99, while shrinking 100 to 40 checks 40 and fills none. The seed stays, so the pattern
        // continues unbroken.
        const std::uint32_t kept = block.size < size ? block.size : size;
        block.size = size;
        if (size == 0) {
            if (block.data != nullptr) {
                ++failures;
            }
            return;
        }
        if (block.data == nullptr || !Intact(block, kept)) {
            ++failures;
            block.data = nullptr;
            return;
        }
        Fill(block, kept);
    }

    static void Release(StressBlock& block) {
        LibFree(block.data);
        block.data = nullptr;
        block.size = 0;
    }

    std::uint32_t random_;
    std::vector<StressBlock> blocks_;
};

TEST(LibAlloc, ThreadsShareItAndEveryPageComesBack) {
    const PageSupplyHolding before;
    std::vector<StressWorker> workers;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        workers.emplace_back(seed * 2654435761u);
    }
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        // Threads hold references into workers, so the vector must be complete before the first
        // one starts.
        for (StressWorker& worker : workers) {
            threads.push_back(std::make_unique<TestThread>([&worker] { worker.Run(); }));
        }
        for (const auto& thread : threads) {
            EXPECT_TRUE(thread->Join(kThreadPatienceMs));
        }
    }
    for (const StressWorker& worker : workers) {
        EXPECT_EQ(worker.failures, 0);
    }

    const PageSupplyHolding after;
    EXPECT_EQ(after.smallUnits, before.smallUnits);
    EXPECT_EQ(after.largeUnits, before.largeUnits);
    const PoolSet& pools = g_libraryAllocator.Pools();
    for (unsigned sizeClass = 0; sizeClass < BlockPool::kClassCount; ++sizeClass) {
        const BlockPool& pool = pools.Pool(sizeClass);
        // A page that is its own next is alone in its ring.
        EXPECT_EQ(pool.CurrentPage()->next, pool.CurrentPage()) << sizeClass;
        EXPECT_EQ(pool.CurrentPage()->inUse, 0u) << sizeClass;
        EXPECT_EQ(pool.FullRingEntry(), nullptr) << sizeClass;
    }
}

}  // namespace
