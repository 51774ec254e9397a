#include "PluginTest.h"

// The export and the director's life across unload and reload.

TEST_F(PluginTest, TheExportReturnsTheSameDirectorAndAddsNoReference) {
    director_.AddRef();
    EXPECT_EQ(Plugin().Director(), director_.Pointer());
    EXPECT_EQ(Plugin().Director(), director_.Pointer());
    EXPECT_EQ(director_.GetRefCount(), 1u);
}

TEST_F(PluginTest, AReloadGivesAFreshDirector) {
    director_.AddRef();
    director_.Start(nullptr);
    ASSERT_EQ(director_.GetRefCount(), 2u);

    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load());
    RawDirector fresh(Plugin().Director());
    EXPECT_EQ(fresh.GetRefCount(), 0u);
    EXPECT_EQ(fresh.GetCom(), nullptr);
    EXPECT_EQ(fresh.GetFrameworkPointer(), nullptr);
    refhost::HostString copy("stale");
    fresh.CopyLibraryPath(&copy);
    EXPECT_EQ(copy.Text(), "");
}

namespace {

// Bytes in busy blocks of every heap of the process.
SIZE_T BusyHeapBytes() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    SIZE_T total = 0;
    for (DWORD index = 0; index < count && index < 64; ++index) {
        PROCESS_HEAP_ENTRY entry{};
        HeapLock(heaps[index]);
        while (HeapWalk(heaps[index], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                total += entry.cbData;
            }
        }
        HeapUnlock(heaps[index]);
    }
    return total;
}

}  // namespace

// Measured from the host's side: the heap after 40 loads, each with its
// director, and unloads is what it was after the first. (Each load runs the
// timer calibration, so a longer run belongs to a measurement, not a test.)
TEST_F(PluginTest, RepeatedLoadingKeepsNoHeapMemory) {
    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load());
    const SIZE_T before = BusyHeapBytes();
    for (int load = 0; load < 40; ++load) {
        ASSERT_TRUE(Plugin().Unload());
        ASSERT_TRUE(Plugin().Load());
        ASSERT_NE(Plugin().Director(), nullptr);
    }
    EXPECT_LE(BusyHeapBytes(), before + 1024) << "about 19 KB a load would show as 760 KB";
}
