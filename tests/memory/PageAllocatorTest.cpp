/*
 * Exercises page placement, region turnover and refusal of bad requests against a source that
 * hands out invented addresses, so a result can be checked as an exact unit number. Requests that
 * find no room call the fake's obtain hook; the last page coming back, or destruction, calls its
 * release hook, and both keep counts. Later tests put the same fake under a SubRegionSource and
 * then switch to real address space from Windows. Each test builds its own source, so its counters
 * start at zero.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "memory/PageAllocator.h"
#include "memory/SubRegionSource.h"
#include "memory/VirtualRegionSource.h"

namespace {

// One unit is 16 KB, the smallest page served here. A page of shift s takes 2^(s - 14) units: 14
// takes one, 15 two and 16 four.
constexpr std::uint32_t kUnit = 1u << 14;
// A region is 512 KB, which 32 pages of shift 14 or eight pages of shift 16 fill exactly.
constexpr std::uint32_t kRegion = 32 * kUnit;
// The base is itself a multiple of 64 KB, so a page aligned within its region is also aligned as
// an address.
constexpr std::uint32_t kFirstBase = 0x40000000u;

// A large-allocator layout over made-up addresses: the allocator never
// touches its regions' memory, so nothing has to exist there. It records
// every region it hands out and gets back, and can be told to run dry.
class FakeRegionSource : public PageAllocator {
public:
    // The log is borrowed and is written during destruction, so it has to outlive the source.
    explicit FakeRegionSource(std::vector<std::uint32_t>* releaseLog = nullptr)
        : PageAllocator(14, 14, 16), releaseLog_(releaseLog) {}
    // The regions must go back here: once this destructor has finished, a virtual call no longer
    // reaches this class's ReleaseRegion, and the counts and log would miss them.
    ~FakeRegionSource() override { ReleaseAllRegions(); }

    // Regions lie side by side and no address is handed out twice: the third one starts at
    // 0x40000000 + 2 * 0x80000 = 0x40100000.
    void* ObtainRegion(std::uint32_t*) override {
        // Checked before counting, so a refused request leaves the next region's address
        // unchanged.
        if (dry) {
            return nullptr;
        }
        ++obtained;
        return reinterpret_cast<void*>(kFirstBase + (obtained - 1) * kRegion);
    }

    void ReleaseRegion(std::uint32_t*, void* base) override {
        ++released;
        if (releaseLog_ != nullptr) {
            releaseLog_->push_back(reinterpret_cast<std::uintptr_t>(base));
        }
    }

    bool dry = false;
    std::uint32_t obtained = 0;
    std::uint32_t released = 0;

private:
    std::vector<std::uint32_t>* releaseLog_;
};

// The narrowing to 32 bits loses nothing as long as pointers are 32 bits wide.
std::uint32_t Address(void* page) {
    return reinterpret_cast<std::uintptr_t>(page);
}

// Counts from the given region base, so a page of the second region measured from the first base
// would come out as 32 or more.
std::uint32_t UnitOf(void* page, std::uint32_t regionBase = kFirstBase) {
    return (Address(page) - regionBase) / kUnit;
}

TEST(PageAllocator, FillsAFreshRegionFromTheLeft) {
    FakeRegionSource pages;
    void* first = pages.AllocatePage(14);
    EXPECT_EQ(pages.obtained, 1u);
    EXPECT_EQ(Address(first), kFirstBase);
    void* second = pages.AllocatePage(14);
    EXPECT_EQ(pages.obtained, 1u);
    EXPECT_EQ(UnitOf(second), 1u);
    EXPECT_EQ(pages.UnitsInUse(), 2u);
}

TEST(PageAllocator, LargerPagesStartOnAMultipleOfTheirUnits) {
    FakeRegionSource pages;
    pages.AllocatePage(14);
    pages.AllocatePage(14);
    // Units 0 and 1 are taken, and four units must start on a multiple of four, so the page skips
    // 2 and 3 and begins at 4.
    void* page64k = pages.AllocatePage(16);
    EXPECT_EQ(UnitOf(page64k), 4u);
    EXPECT_EQ(Address(page64k) % (1u << 16), 0u);
    // Units 2 and 3 are free and would suit a two-unit page, yet the expected place is unit 8,
    // behind the 64 KB page: the gap is not filled first.
    void* page32k = pages.AllocatePage(15);
    EXPECT_EQ(UnitOf(page32k), 8u);
    EXPECT_EQ(pages.UnitsInUse(), 2u + 4u + 2u);
}

TEST(PageAllocator, AFullRegionLeadsToANewOneAndRejoinsWhenAPageComesBack) {
    FakeRegionSource pages;
    std::vector<void*> firstRegion;
    for (int i = 0; i < 32; ++i) {
        firstRegion.push_back(pages.AllocatePage(14));
    }
    EXPECT_EQ(pages.obtained, 1u);
    EXPECT_EQ(UnitOf(firstRegion.back()), 31u);

    void* inSecond = pages.AllocatePage(14);
    EXPECT_EQ(pages.obtained, 2u);
    EXPECT_EQ(Address(inSecond), kFirstBase + kRegion);

    // Fill the second region too: the page freed in the first region must
    // then be found again instead of a third region being obtained.
    for (int i = 1; i < 32; ++i) {
        pages.AllocatePage(14);
    }
    // Freeing unit 7 must put a region that was full back among those searched; otherwise the next
    // request would obtain a third region.
    pages.FreePage(firstRegion[7], 14);
    EXPECT_EQ(pages.AllocatePage(14), firstRegion[7]);
    EXPECT_EQ(pages.obtained, 2u);
    EXPECT_EQ(pages.RegionCount(), 2u);
    EXPECT_EQ(pages.UnitsInUse(), 64u);
}

TEST(PageAllocator, TheLastPageBackReleasesItsRegionAtOnce) {
    FakeRegionSource pages;
    void* a = pages.AllocatePage(14);
    void* b = pages.AllocatePage(15);
    // The two units of the 32 KB page still hold the region, so nothing is released yet.
    pages.FreePage(a, 14);
    EXPECT_EQ(pages.released, 0u);
    pages.FreePage(b, 15);
    EXPECT_EQ(pages.released, 1u);
    EXPECT_EQ(pages.RegionCount(), 0u);

    // The next request starts over with a fresh region.
    pages.AllocatePage(14);
    EXPECT_EQ(pages.obtained, 2u);
}

TEST(PageAllocator, AFullRegionWhoseLastPagesComeBackIsReleased) {
    FakeRegionSource pages;
    std::vector<void*> region;
    // Eight pages of four units use all 32, so the region is full before the first page returns.
    // It has to become open again on the way to being released.
    for (int i = 0; i < 8; ++i) {
        region.push_back(pages.AllocatePage(16));
    }
    for (void* page : region) {
        pages.FreePage(page, 16);
    }
    EXPECT_EQ(pages.released, 1u);
    EXPECT_EQ(pages.RegionCount(), 0u);
}

// A failed obtain must leave no region record behind, and the allocator must ask the source again
// once it can deliver.
TEST(PageAllocator, ADrySourceGivesNullAndKeepsNothing) {
    FakeRegionSource pages;
    pages.dry = true;
    EXPECT_EQ(pages.AllocatePage(14), nullptr);
    EXPECT_EQ(pages.RegionCount(), 0u);

    pages.dry = false;
    EXPECT_NE(pages.AllocatePage(14), nullptr);
}

TEST(PageAllocator, SizesItDoesNotServeAreRefused) {
    FakeRegionSource pages;
    // The values 13 and 17 lie just outside the served range of 14 to 16, while 0 and 31 are far
    // from it. The refusal comes before any region is obtained.
    for (unsigned pageShift : {0u, 13u, 17u, 31u}) {
        EXPECT_EQ(pages.AllocatePage(pageShift), nullptr) << "page shift " << pageShift;
    }
    EXPECT_EQ(pages.obtained, 0u);

    // Giving a page back under a size not served leaves its units alone.
    void* page = pages.AllocatePage(16);
    for (unsigned pageShift : {13u, 17u, 31u}) {
        pages.FreePage(page, pageShift);
    }
    EXPECT_EQ(pages.UnitsInUse(), 4u);
    EXPECT_EQ(pages.released, 0u);
}

// The two addresses are one unit below the region and its first byte past the end, so both bounds
// are tested and the upper one is exclusive.
TEST(PageAllocator, AnAddressNoRegionCoversIsIgnored) {
    FakeRegionSource pages;
    pages.AllocatePage(14);
    pages.FreePage(reinterpret_cast<void*>(kFirstBase - kUnit), 14);
    pages.FreePage(reinterpret_cast<void*>(kFirstBase + kRegion), 14);
    EXPECT_EQ(pages.UnitsInUse(), 1u);
    EXPECT_EQ(pages.released, 0u);
}

TEST(PageAllocator, ReleasingTheRegionUnderTheCursorMovesTheSearchOn) {
    FakeRegionSource pages;
    std::vector<void*> inFirst;
    // Eight 64 KB pages fill the first region, which forces the next page into a second one.
    for (int i = 0; i < 8; ++i) {
        inFirst.push_back(pages.AllocatePage(16));
    }
    void* inSecond = pages.AllocatePage(16);
    ASSERT_EQ(Address(inSecond), kFirstBase + kRegion);

    // Open the first region again and fill the second: the next search
    // wraps round to the first region and leaves the cursor there.
    pages.FreePage(inFirst[0], 16);
    // The second region holds one four-unit page, so 28 single units fill the rest. Only the four
    // units just freed in the first region remain for the next request.
    for (int i = 0; i < 28; ++i) {
        pages.AllocatePage(14);
    }
    inFirst[0] = pages.AllocatePage(14);
    ASSERT_EQ(Address(inFirst[0]), kFirstBase);

    for (void* page : inFirst) {
        // Entry 0 is now a 16 KB page, and a page must be given back under the shift it was
        // allocated with; the other seven are still 64 KB.
        pages.FreePage(page, page == inFirst[0] ? 14 : 16);
    }
    ASSERT_EQ(pages.released, 1u);
    // The 28 small pages keep the second region alive, so these four units are found again there.
    // A cursor still pointing at the released region would break this search.
    pages.FreePage(inSecond, 16);
    EXPECT_EQ(pages.AllocatePage(16), inSecond);
    EXPECT_EQ(pages.obtained, 2u);
}

TEST(PageAllocator, DestructionReleasesOpenRegionsThenFullOnesInAddressOrder) {
    // Declared outside the inner block because the source writes to it while being destroyed.
    std::vector<std::uint32_t> log;
    {
        FakeRegionSource pages(&log);
        // The 96 single units fill regions 0, 1 and 2 completely.
        for (int i = 0; i < 3 * 32; ++i) {
            pages.AllocatePage(14);
        }
        // Region 1 gets one unit back and opens again; a 64 KB page does not
        // fit there, so a fourth, open region follows the full ones.
        pages.FreePage(reinterpret_cast<void*>(kFirstBase + kRegion), 14);
        ASSERT_NE(pages.AllocatePage(16), nullptr);
        ASSERT_EQ(pages.obtained, 4u);
    }
    // Regions 1 and 3 are open and come first, then the full regions 0 and 2, with addresses
    // rising within each pair.
    const std::vector<std::uint32_t> expected = {kFirstBase + kRegion, kFirstBase + 3 * kRegion,
                                                 kFirstBase, kFirstBase + 2 * kRegion};
    EXPECT_EQ(log, expected);
}

TEST(SubRegionSource, ItsRegionsArePagesOfTheLargeAllocator) {
    FakeRegionSource large;
    {
        // The inner block ends the small allocator before the large one, which must still exist to
        // take the region back.
        SubRegionSource small(&large);
        void* page = small.AllocatePage(11);
        EXPECT_EQ(large.UnitsInUse(), 1u);
        EXPECT_EQ(Address(page), kFirstBase);
        void* next = small.AllocatePage(13);
        // The 2 KB page covers the first four 512-byte units, but an 8 KB page must start on a
        // multiple of 16 units. It therefore takes the second half of the 16 KB region.
        EXPECT_EQ(Address(next), kFirstBase + 16 * 512);
        EXPECT_EQ(large.UnitsInUse(), 1u);
        small.FreePage(page, 11);
        small.FreePage(next, 13);
        EXPECT_EQ(large.UnitsInUse(), 0u);

        small.AllocatePage(12);
        EXPECT_EQ(large.UnitsInUse(), 1u);
    }
    // Destroying the small allocator gives its remaining region back.
    EXPECT_EQ(large.UnitsInUse(), 0u);
    // One release came from freeing both pages in the block, the other from destroying the small
    // allocator with a page still out.
    EXPECT_EQ(large.released, 2u);
}

// A failed query returns a different byte count and so reads as not free. Reserved and committed
// memory also give false.
bool IsFreeAddressSpace(void* address) {
    MEMORY_BASIC_INFORMATION info;
    return VirtualQuery(address, &info, sizeof(info)) == sizeof(info) && info.State == MEM_FREE;
}

TEST(VirtualRegionSource, RegionsComeFromTheSystemAlignedAndGoBack) {
    VirtualRegionSource pages;
    auto* first = static_cast<char*>(pages.AllocatePage(16));
    auto* second = static_cast<char*>(pages.AllocatePage(14));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % (1u << 16), 0u);
    EXPECT_EQ(second - first, 4 * kUnit);
    // Touching both ends of the first page and the last byte of the second would fault if the
    // memory were reserved but not committed.
    first[0] = 1;
    first[(1u << 16) - 1] = 1;
    second[kUnit - 1] = 1;

    pages.FreePage(first, 16);
    // The second page still lies in the region, so the first page's address space must stay
    // claimed until that page is freed too.
    EXPECT_FALSE(IsFreeAddressSpace(first));
    pages.FreePage(second, 14);
    EXPECT_TRUE(IsFreeAddressSpace(first));
    EXPECT_EQ(pages.RegionCount(), 0u);
}

}  // namespace
