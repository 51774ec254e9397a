/*
 * Drives single pools of a chosen size class and checks their pages after each step. A pool keeps
 * pages with room in an open ring that starts at the current page, and exhausted ones in a full
 * ring. A page enters the full ring when the next allocation finds it empty of blocks, and returns
 * once enough of them are freed. The page supply is shared by the whole process, so its use is
 * compared with a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "memory/BlockPool.h"
#include "memory/PageSupply.h"

namespace {

using PageHeader = BlockPool::PageHeader;

// A 2048-byte page less its 16-byte header holds 2032 / 8 = 254 blocks.
constexpr std::uint32_t kClass0Blocks = 254;
// Three quarters of the blocks, rounded down: 254 * 3 / 4 = 190.
constexpr std::uint32_t kClass0Threshold = 190;
constexpr std::uint32_t kUnitsPerClass0Page = 2048 / 512;

std::uintptr_t Offset(const void* block, const PageHeader* page) {
    return reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(page);
}

// The rings are circular, so a page that is the only one in its ring links to itself both ways.
bool IsAlone(const PageHeader* page) {
    return page->next == page && page->previous == page;
}

std::uint32_t SmallUnitsInUse() {
    return g_smallPageAllocator.UnitsInUse();
}

// A pool whose page supply can be made to fail after construction.
class FailingPool : public BlockPool {
public:
    explicit FailingPool(unsigned sizeClass) : BlockPool(sizeClass) {}

    // A virtual call made while the base is being constructed reaches BlockPool's own version, so
    // the first page is built normally and the flag is not read before it is set.
    PageHeader* BuildPage() override { return failing ? nullptr : BlockPool::BuildPage(); }

    bool failing = false;
};

struct ClassLayout {
    unsigned sizeClass;
    std::uint32_t blockBytes;
    unsigned pageShift;
    std::uint32_t blocksPerPage;
    std::uint32_t returnThreshold;
};

// Each count is the page size less 16, divided by the block size and rounded down: class 3 gives
// (8192 - 16) / 64 = 127. From class 6 on the page stays at 64 KB, so the count roughly halves
// each time the block size doubles.
const ClassLayout kLayouts[] = {
    {0, 8, 11, 254, 190},   {1, 16, 11, 127, 95},   {2, 32, 12, 127, 95},
    {3, 64, 13, 127, 95},   {4, 128, 14, 127, 95},  {5, 256, 15, 127, 95},
    {6, 512, 16, 127, 95},  {7, 1024, 16, 63, 47},  {8, 2048, 16, 31, 23},
};

TEST(BlockPool, EveryClassCarvesAnAlignedPageInAddressOrder) {
    for (const ClassLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.sizeClass);
        EXPECT_EQ(BlockPool::BlockBytes(layout.sizeClass), layout.blockBytes);
        EXPECT_EQ(BlockPool::kPageShift[layout.sizeClass], layout.pageShift);
        EXPECT_EQ(BlockPool::BlocksPerPage(layout.sizeClass), layout.blocksPerPage);
        EXPECT_EQ(BlockPool::ReturnThreshold(layout.sizeClass), layout.returnThreshold);

        BlockPool pool(layout.sizeClass);
        PageHeader* page = pool.CurrentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page) % (1u << layout.pageShift), 0u);
        EXPECT_TRUE(IsAlone(page));
        EXPECT_EQ(pool.FullRingEntry(), nullptr);

        std::vector<void*> blocks;
        for (std::uint32_t i = 0; i < layout.blocksPerPage; ++i) {
            blocks.push_back(pool.AllocateBlock());
            // Blocks follow the 16-byte header without gaps; in class 1 the third one stands at 16
            // + 2 * 16 = 48.
            ASSERT_EQ(Offset(blocks.back(), page), 16 + i * layout.blockBytes);
        }
        EXPECT_EQ(page->inUse, layout.blocksPerPage);
        EXPECT_EQ(page->freeHead, nullptr);
        EXPECT_EQ(pool.CurrentPage(), page) << "a page moves only when the next block is asked for";
        for (void* block : blocks) {
            pool.FreeBlock(block);
        }
        EXPECT_EQ(page->inUse, 0u);
    }
}

TEST(BlockPool, AFullPageWaitsInTheFullRingUntilAQuarterIsFree) {
    const std::uint32_t unitsBefore = SmallUnitsInUse();
    BlockPool pool(0);
    PageHeader* first = pool.CurrentPage();
    std::vector<void*> onFirst;
    for (std::uint32_t i = 0; i < kClass0Blocks; ++i) {
        onFirst.push_back(pool.AllocateBlock());
    }
    // The 255th block does not fit, so this call moves the first page to the full ring and builds
    // a second.
    void* onSecond = pool.AllocateBlock();

    PageHeader* second = pool.CurrentPage();
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsAlone(second));
    EXPECT_EQ(Offset(onSecond, second), 16u);
    EXPECT_EQ(second->inUse, 1u);
    EXPECT_EQ(pool.FullRingEntry(), first);
    EXPECT_TRUE(IsAlone(first));
    // The full-ring mark is added to the count and shares its field, so code that reads inUse has
    // to allow for it.
    EXPECT_EQ(first->inUse, BlockPool::kInFullRing + kClass0Blocks);
    EXPECT_EQ(SmallUnitsInUse(), unitsBefore + 2 * kUnitsPerClass0Page);

    // 63 blocks back: still 191 in use, still full.
    for (int i = 0; i < 63; ++i) {
        pool.FreeBlock(onFirst.back());
        onFirst.pop_back();
    }
    EXPECT_EQ(pool.FullRingEntry(), first);
    // 254 - 63 = 191, one above the threshold.
    EXPECT_EQ(first->inUse, BlockPool::kInFullRing + kClass0Threshold + 1);

    // The 64th leaves 190 in use: back into the open ring, after the current page.
    pool.FreeBlock(onFirst.back());
    onFirst.pop_back();
    EXPECT_EQ(pool.FullRingEntry(), nullptr);
    EXPECT_EQ(first->inUse, kClass0Threshold);
    EXPECT_EQ(pool.CurrentPage(), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, second);

    // The current page keeps serving; the returned page's blocks wait.
    EXPECT_EQ(Offset(pool.AllocateBlock(), second), 16u + 8u);
    EXPECT_EQ(second->inUse, 2u);
    // The address is worked out because the block was not kept: it is the second one on the page.
    pool.FreeBlock(reinterpret_cast<char*>(second) + 16 + 8);

    // Emptying a page that is not the last open page gives it back.
    for (void* block : onFirst) {
        // The remaining 190 blocks go back, and the last of them empties the page.
        pool.FreeBlock(block);
    }
    EXPECT_EQ(pool.CurrentPage(), second);
    EXPECT_TRUE(IsAlone(second));
    EXPECT_EQ(SmallUnitsInUse(), unitsBefore + kUnitsPerClass0Page);

    // The last open page stays even when empty.
    pool.FreeBlock(onSecond);
    EXPECT_EQ(pool.CurrentPage(), second);
    EXPECT_EQ(second->inUse, 0u);
    EXPECT_EQ(SmallUnitsInUse(), unitsBefore + kUnitsPerClass0Page);
}

// Class 8 has 31 blocks to a page and a threshold of 23, so freeing 8 brings the first page back
// to the open ring.
TEST(BlockPool, EmptyingTheCurrentPageMakesTheNextOneCurrent) {
    BlockPool pool(8);
    PageHeader* first = pool.CurrentPage();
    std::vector<void*> onFirst;
    for (std::uint32_t i = 0; i < BlockPool::BlocksPerPage(8); ++i) {
        onFirst.push_back(pool.AllocateBlock());
    }
    void* onSecond = pool.AllocateBlock();
    PageHeader* second = pool.CurrentPage();
    // Bring the first page back to the open ring, then empty the current one.
    for (std::uint32_t i = 0; i < BlockPool::BlocksPerPage(8) - BlockPool::ReturnThreshold(8); ++i) {
        pool.FreeBlock(onFirst.back());
        onFirst.pop_back();
    }
    ASSERT_EQ(pool.FullRingEntry(), nullptr);
    // The second page is now empty while another page is open, so it is given up even though it
    // was current.
    pool.FreeBlock(onSecond);
    EXPECT_EQ(pool.CurrentPage(), first);
    EXPECT_TRUE(IsAlone(first));
    // Only the address is compared; the page may no longer be readable.
    EXPECT_NE(pool.CurrentPage(), second);
    for (void* block : onFirst) {
        pool.FreeBlock(block);
    }
}

TEST(BlockPool, AFailedRefillLeavesThePoolAsItWas) {
    FailingPool pool(0);
    PageHeader* page = pool.CurrentPage();
    std::vector<void*> blocks;
    for (std::uint32_t i = 0; i < kClass0Blocks; ++i) {
        blocks.push_back(pool.AllocateBlock());
    }

    pool.failing = true;
    EXPECT_EQ(pool.AllocateBlock(), nullptr);
    // Asked twice, because a first failure that had already moved the page would show on the
    // second call.
    EXPECT_EQ(pool.AllocateBlock(), nullptr);
    EXPECT_EQ(pool.CurrentPage(), page);
    EXPECT_TRUE(IsAlone(page));
    EXPECT_EQ(pool.FullRingEntry(), nullptr);
    EXPECT_EQ(page->inUse, kClass0Blocks);

    // A block freed meanwhile is served without a new page.
    pool.FreeBlock(blocks.back());
    // The block freed last is handed out first.
    EXPECT_EQ(pool.AllocateBlock(), blocks.back());

    pool.failing = false;
    void* block = pool.AllocateBlock();
    ASSERT_NE(block, nullptr);
    // The full page changes rings only once its replacement has been obtained.
    EXPECT_EQ(pool.FullRingEntry(), page);
    pool.FreeBlock(block);
    for (void* onFirst : blocks) {
        pool.FreeBlock(onFirst);
    }
}

// While alive, the system has no 512 KB of address space left to give, so the
// large page allocator can obtain no region. The address space comes back at
// destruction.
class NoRegionsLeft {
public:
    NoRegionsLeft() {
        // Reserved up front, since the vector could not be sure to grow once the address space is
        // gone.
        reservations_.reserve(kMostRegions);
        while (reservations_.size() < kMostRegions) {
            // Reserving takes address space without committing memory, so filling gigabytes costs
            // little.
            void* reserved = VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE, PAGE_NOACCESS);
            if (reserved == nullptr) {
                break;
            }
            reservations_.push_back(reserved);
        }
    }

    ~NoRegionsLeft() {
        for (void* reserved : reservations_) {
            // MEM_RELEASE requires a size of 0 and frees the whole reservation.
            VirtualFree(reserved, 0, MEM_RELEASE);
        }
    }

    // A copy would release every reservation a second time.
    NoRegionsLeft(const NoRegionsLeft&) = delete;
    NoRegionsLeft& operator=(const NoRegionsLeft&) = delete;

private:
    static constexpr std::uint32_t kRegionBytes = 512 * 1024;
    static constexpr std::size_t kMostRegions = 8192;  // 4 GB
    std::vector<void*> reservations_;
};

TEST(BlockPool, APoolBuiltWithoutAPageGetsOneOnItsFirstAllocation) {
    constexpr unsigned kClass = 6;
    constexpr unsigned kPageShift = 16;
    std::vector<void*> drained;
    // Room is set aside first because the vector is filled while no address space is left.
    drained.reserve(16384);
    BlockPool* pool = nullptr;
    {
        NoRegionsLeft exhausted;
        // Take every 64 KB page the regions already held can still give.
        for (void* page; (page = GetPage(kPageShift)) != nullptr;) {
            drained.push_back(page);
        }
        // Has to be built inside this scope, where no page can be had, yet outlive it, hence the
        // heap.
        pool = new BlockPool(kClass);
    }
    for (void* page : drained) {
        // Returned after the reservations are gone, so the first allocation below can find a page.
        PutPage(page, kPageShift);
    }
    EXPECT_EQ(pool->CurrentPage(), nullptr);
    EXPECT_EQ(pool->FullRingEntry(), nullptr);

    void* block = pool->AllocateBlock();
    ASSERT_NE(block, nullptr);
    PageHeader* page = pool->CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsAlone(page));
    EXPECT_EQ(Offset(block, page), 16u);
    EXPECT_EQ(page->inUse, 1u);
    pool->FreeBlock(block);
    delete pool;
}

}  // namespace
