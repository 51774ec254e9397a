#include <gtest/gtest.h>

#include "LockHolder.h"
#include "TestThread.h"
#include "sync/CriticalSection.h"
#include "sync/TryEnterLoader.h"

namespace {

struct VersionCase {
    DWORD version;
    bool windows95;
};

// GetVersion: low byte major, second byte minor, top bit for the 9x family.
const VersionCase kVersionCases[] = {
    {0xC0000004, true},   // Windows 95, 4.0
    {0x80000003, true},   // the 9x family before 4.0
    {0xC0000A04, false},  // Windows 98, 4.10
    {0xC0005A04, false},  // Windows Me, 4.90
    {0x00000004, false},  // NT 4.0
    {0x1DB10106, false},  // NT 6.1, what Wine answers
};

TEST(TryEnterLoader, RecognisesWindows95) {
    for (const VersionCase& c : kVersionCases) {
        EXPECT_EQ(TryEnterLoader::IsWindows95(c.version), c.windows95) << std::hex << c.version;
    }
}

TEST(TryEnterLoader, TheRunningSystemOffersTryEnter) {
    EXPECT_NE(TryEnterLoader::Module(), nullptr);
    EXPECT_NE(TryEnterLoader::Function(), nullptr);
}

TEST(TryEnterLoader, AsWindows95ItAsksNothingAndGivesTheValuesBack) {
    const TryEnterFunction before = TryEnterLoader::Function();
    {
        TryEnterLoader windows95(0xC0000004);
        EXPECT_EQ(TryEnterLoader::Module(), nullptr);
        EXPECT_EQ(TryEnterLoader::Function(), nullptr);
    }
    EXPECT_EQ(TryEnterLoader::Function(), before);
}

// Without TryEnterCriticalSection, TryLock waits for the lock as Lock does
// and answers the new count.
TEST(TryEnterLoader, WithoutTryEnterTryLockBlocksLikeLock) {
    TryEnterLoader windows95(0xC0000004);
    CriticalSection lock;
    LockHolder holder(lock);
    ASSERT_TRUE(holder.Holding());

    int result = -1;
    TestEvent tried;
    TestThread waiter([&] {
        result = lock.TryLock();
        tried.Set();
        lock.Unlock();
    });
    EXPECT_FALSE(tried.Wait(200)) << "TryLock returned while another thread held the lock";
    ASSERT_TRUE(holder.Release());
    ASSERT_TRUE(tried.Wait(kThreadPatienceMs));
    EXPECT_EQ(result, 1);
}

}  // namespace
