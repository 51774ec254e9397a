#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "TestThread.h"
#include "memory/LibAlloc.h"
#include "memory/LibraryAllocator.h"
#include "memory/ReserveArena.h"

// The reserve arena behind the library allocator: the thread it serves never
// waits on the pools' locks, and blocks move between it and the pools whole.

namespace {

TEST(ReserveArena, AServedThreadNeverWaitsForTheAllocatorLock) {
    ASSERT_TRUE(g_reserveArena.SetAside());
    void* pooled = LibAlloc(40);
    std::memcpy(pooled, "pooled", 7);
    CriticalSection& lock = g_libraryAllocator.AllocatorLock();
    lock.Lock();
    void* fromArena = nullptr;
    bool moved = false;
    TestThread served([&] {
        g_reserveArena.ServeCurrentThread();
        fromArena = LibAlloc(100);
        char* grown = static_cast<char*>(LibRealloc(pooled, 5000));
        moved = grown != nullptr && std::strcmp(grown, "pooled") == 0 &&
                g_reserveArena.Holds(grown);
        LibFree(grown);
        LibFree(fromArena);
        LibFree(nullptr);
        g_reserveArena.StopServing();
    });
    const bool finished = served.Join(kThreadPatienceMs);
    lock.Unlock();
    ASSERT_TRUE(finished) << "the served thread waited for the lock";
    EXPECT_TRUE(g_reserveArena.Holds(fromArena));
    EXPECT_TRUE(moved);
    // The pool block it grew from was left alone, still readable and ours
    // to free.
    EXPECT_STREQ(static_cast<char*>(pooled), "pooled");
    LibFree(pooled);
}

TEST(ReserveArena, FreedBlocksAreReusedAndOthersLeaveThemAlone) {
    ASSERT_TRUE(g_reserveArena.SetAside());
    void* kept = nullptr;
    void* first = nullptr;
    void* again = nullptr;
    TestThread served([&] {
        g_reserveArena.ServeCurrentThread();
        kept = LibAlloc(24);
        std::memcpy(kept, "kept", 5);
        first = LibAlloc(300);
        LibFree(first);
        again = LibAlloc(260);  // the same size class
        LibFree(again);
        g_reserveArena.StopServing();
    });
    ASSERT_TRUE(served.Join(kThreadPatienceMs));
    EXPECT_EQ(again, first);
    // Another thread grows the arena's block into the pools and frees it:
    // the bytes move, the arena is not touched.
    char* grown = static_cast<char*>(LibRealloc(kept, 3000));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(g_reserveArena.Holds(grown));
    EXPECT_STREQ(grown, "kept");
    EXPECT_STREQ(static_cast<char*>(kept), "kept");
    LibFree(grown);
}

}  // namespace
