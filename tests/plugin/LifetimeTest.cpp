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

// Handles open in the process. GetProcessHandleCount answers 0 under Wine,
// so every handle value is probed; both Windows and Wine hand out the lowest
// free value, so a range far above what the test process uses is enough.
DWORD OpenHandleCount() {
    constexpr ULONG_PTR kLastProbed = 0x10000;
    DWORD count = 0;
    for (ULONG_PTR value = 4; value <= kLastProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
        }
    }
    return count;
}

// Every load of the plug-in registers its unwind tables with the compiler
// runtime it carries (libgcc), whose registry creates a semaphore for its
// lock on the first registration and never closes it. Nothing outside
// libgcc can reach that handle, so each load keeps it.
constexpr DWORD kHandlesKeptByTheUnwindRegistry = 1;

}  // namespace

// Measured from the host's side: the heap and the open handles after 40
// loads, each with its director, and unloads are what they were after the
// first, but for the unwind registry's semaphore.
TEST_F(PluginTest, RepeatedLoadingKeepsNoHeapMemoryAndNoHandlesOfItsOwn) {
    constexpr int kLoads = 40;
    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load());
    const SIZE_T heapBefore = BusyHeapBytes();
    const DWORD handlesBefore = OpenHandleCount();
    for (int load = 0; load < kLoads; ++load) {
        ASSERT_TRUE(Plugin().Unload());
        ASSERT_TRUE(Plugin().Load());
        ASSERT_NE(Plugin().Director(), nullptr);
    }
    EXPECT_LE(BusyHeapBytes(), heapBefore + 1024) << "about 19 KB a load would show as 760 KB";
    EXPECT_LE(OpenHandleCount(), handlesBefore + kLoads * kHandlesKeptByTheUnwindRegistry + 4)
        << "one more handle a load would show as " << kLoads << " more";
}
