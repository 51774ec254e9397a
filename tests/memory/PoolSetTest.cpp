/*
 * Checks pooled allocation from outside, by reading the 32-bit word in front of a block and the
 * page header found by masking the block's address. Requests of up to 2044 bytes are served by
 * size-class pools, larger ones by the general heap. Two tables drive the header and reallocation
 * tests, and the rest cover destruction, null, zero and refused sizes. The page allocators are
 * shared by the whole process, so their counts are compared with a reading taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "memory/PageSupply.h"
#include "memory/PoolSet.h"

namespace {

// The top bit marks a block from the general heap. Without it the top byte is the size class, and
// in both cases the rest holds the size plus the 4 header bytes.
constexpr std::uint32_t kHeapBlock = 0x80000000u;

std::uint32_t HeaderOf(const void* address) {
    return static_cast<const std::uint32_t*>(address)[-1];
}

// The value rises with the position and wraps at 256, so bytes that were shifted or left uncopied
// show up as a mismatch in Holds.
void Fill(void* address, std::uint32_t size, unsigned char seed) {
    auto* bytes = static_cast<unsigned char*>(address);
    for (std::uint32_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(seed + i);
    }
}

bool Holds(const void* address, std::uint32_t size, unsigned char seed) {
    const auto* bytes = static_cast<const unsigned char*>(address);
    for (std::uint32_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(seed + i)) {
            return false;
        }
    }
    return true;
}

// The page of a pooled block, found as the pools find it.
const BlockPool::PageHeader* PageOf(const void* address, unsigned sizeClass) {
    // A page is aligned to its own size, so clearing the offset bits of the header's address gives
    // the page start. With a page shift of 11, 0x12341A0C becomes 0x12341A08 and then 0x12341800.
    const std::uintptr_t mask = (std::uintptr_t{1} << BlockPool::kPageShift[sizeClass]) - 1;
    return reinterpret_cast<const BlockPool::PageHeader*>(
        (reinterpret_cast<std::uintptr_t>(address) - 4) & ~mask);
}

struct SizeCase {
    std::uint32_t size;
    std::uint32_t header;
};

// The sizes sit on both sides of class limits. Class n takes totals up to 8 << n: 4 + 4 = 8 fits
// class 0, 5 + 4 = 9 needs class 1, and 2044 + 4 = 2048 is the last to fit class 8.
const SizeCase kSizeCases[] = {
    {0, 0x00000004},     {4, 0x00000008},     {5, 0x01000009},    {12, 0x01000010},
    {13, 0x02000011},    {60, 0x03000040},    {1020, 0x07000400}, {1021, 0x08000401},
    {2044, 0x08000800},  {2045, kHeapBlock | 2049}, {100000, kHeapBlock | 100004},
};

TEST(PoolSet, TheHeaderRecordsClassOrHeapAndTheSize) {
    PoolSet pools;
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.size);
        void* block = pools.PoolAllocate(c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(HeaderOf(block), c.header);
        if ((c.header & kHeapBlock) == 0) {
            const unsigned sizeClass = c.header >> 24;
            EXPECT_EQ(PageOf(block, sizeClass), pools.Pool(sizeClass).CurrentPage());
            // One block in use is exact because the loop frees each block before it allocates the
            // next.
            EXPECT_EQ(PageOf(block, sizeClass)->inUse, 1u);
        }
        Fill(block, c.size, 7);
        EXPECT_TRUE(Holds(block, c.size, 7));
        pools.PoolFree(block);
    }
}

// The pages are there before any allocation, so CurrentPage can be read without a null check on a
// fresh set.
TEST(PoolSet, AFreshSetHoldsOneEmptyPageOfEveryClass) {
    PoolSet pools;
    for (unsigned sizeClass = 0; sizeClass < BlockPool::kClassCount; ++sizeClass) {
        const BlockPool& pool = pools.Pool(sizeClass);
        EXPECT_EQ(pool.SizeClass(), sizeClass);
        ASSERT_NE(pool.CurrentPage(), nullptr);
        EXPECT_EQ(pool.CurrentPage()->inUse, 0u);
        EXPECT_EQ(pool.FullRingEntry(), nullptr);
    }
}

TEST(PoolSet, DestructionGivesBackEveryPageOfBothRings) {
    const std::uint32_t smallBefore = g_smallPageAllocator.UnitsInUse();
    const std::uint32_t largeBefore = g_largePageAllocator.UnitsInUse();
    {
        PoolSet pools;
        // Three pages of class 0 and of class 8, two of them full.
        for (std::uint32_t i = 0; i < 2 * 254 + 1; ++i) {
            pools.PoolAllocate(1);
        }
        // A class 8 page holds 31 blocks, so 63 requests likewise leave two full pages and one in
        // use.
        for (std::uint32_t i = 0; i < 2 * 31 + 1; ++i) {
            pools.PoolAllocate(2000);
        }
        ASSERT_NE(pools.Pool(0).FullRingEntry(), nullptr);
        ASSERT_NE(pools.Pool(8).FullRingEntry(), nullptr);
        EXPECT_GT(g_smallPageAllocator.UnitsInUse(), smallBefore);
    }
    EXPECT_EQ(g_smallPageAllocator.UnitsInUse(), smallBefore);
    EXPECT_EQ(g_largePageAllocator.UnitsInUse(), largeBefore);
}

TEST(PoolSet, FreeingNullDoesNothing) {
    PoolSet pools;
    pools.PoolFree(nullptr);
    EXPECT_EQ(pools.Pool(0).CurrentPage()->inUse, 0u);
}

// The last field is the smaller of the two sizes, the number of bytes that must survive the move.
struct ReallocCase {
    std::uint32_t oldSize;
    std::uint32_t newSize;
    std::uint32_t kept;
};

// The rows cover a smaller class, a larger class, the same class, pool to heap, and heap to heap.
const ReallocCase kReallocCases[] = {
    {100, 50, 50}, {100, 300, 100}, {100, 100, 100}, {10, 5000, 10}, {5000, 3000, 3000},
};

TEST(PoolSet, ReallocateMovesAndKeepsTheSmallerSize) {
    PoolSet pools;
    for (const ReallocCase& c : kReallocCases) {
        SCOPED_TRACE(testing::Message() << c.oldSize << " -> " << c.newSize);
        void* old = pools.PoolAllocate(c.oldSize);
        Fill(old, c.oldSize, 31);
        void* moved = pools.PoolReallocate(old, c.newSize);
        ASSERT_NE(moved, nullptr);
        // Even an unchanged size gets a new block, so callers must use the returned pointer from
        // then on.
        EXPECT_NE(moved, old);
        // The mask drops the class or heap mark, so one check serves pooled and heap blocks.
        EXPECT_EQ(HeaderOf(moved) & 0x00FFFFFF, c.newSize + 4);
        EXPECT_TRUE(Holds(moved, c.kept, 31));
        pools.PoolFree(moved);
    }
    // Every old block went back: each pooled class is empty again.
    for (unsigned sizeClass = 0; sizeClass < BlockPool::kClassCount; ++sizeClass) {
        EXPECT_EQ(pools.Pool(sizeClass).CurrentPage()->inUse, 0u) << sizeClass;
    }
}

TEST(PoolSet, ReallocateOfNullAllocatesAndOfSizeZeroFrees) {
    PoolSet pools;
    void* fresh = pools.PoolReallocate(nullptr, 20);
    ASSERT_NE(fresh, nullptr);
    // 20 + 4 = 24, or 0x18, which is over 16 and so belongs to class 2.
    EXPECT_EQ(HeaderOf(fresh), 0x02000018u);

    // Size zero frees here and returns null, whereas PoolAllocate(0) hands out a real block.
    EXPECT_EQ(pools.PoolReallocate(fresh, 0), nullptr);
    EXPECT_EQ(pools.Pool(2).CurrentPage()->inUse, 0u);
    EXPECT_EQ(pools.PoolReallocate(nullptr, 0), nullptr);
}

// Sizes whose header would not hold size + 4 are refused, never wrapped
// round to a small block; the largest that fit still need the general heap,
// which cannot give 2 GB to a 32-bit process.
TEST(PoolSet, RequestsTooLargeForTheHeaderOrTheHeapGiveNull) {
    PoolSet pools;
    // Adding 4 to 0xFFFFFFFC wraps to 0, and adding it to 0x7FFFFFFC gives 0x80000000, which would
    // collide with the heap mark. 0x7FFFFFFB is the largest size whose sum still fits.
    for (std::uint32_t size : {0xFFFFFFFFu, 0xFFFFFFFCu, 0x80000000u, 0x7FFFFFFCu, 0x7FFFFFFBu}) {
        EXPECT_EQ(pools.PoolAllocate(size), nullptr) << std::hex << size;
    }
    EXPECT_EQ(pools.Pool(0).CurrentPage()->inUse, 0u);
}

TEST(PoolSet, AFailedReallocateKeepsTheOldBlock) {
    PoolSet pools;
    void* old = pools.PoolAllocate(64);
    Fill(old, 64, 3);
    // The old block must not be given up before the new one is in hand; after a failure it still
    // belongs to the caller, who frees it below.
    EXPECT_EQ(pools.PoolReallocate(old, 0x7FFFFFFCu), nullptr);
    EXPECT_EQ(HeaderOf(old), 0x04000044u);
    EXPECT_TRUE(Holds(old, 64, 3));
    pools.PoolFree(old);
}

}  // namespace
