#include <gtest/gtest.h>

#include <new>

#include "RawSlot.h"
#include "LockHolder.h"
#include "TestThread.h"
#include "sync/CriticalSection.h"
#include "sync/LockGuard.h"

namespace {

// Runs one TryLock on another thread and gives its answer (releasing the lock
// again when it was taken).
int TryLockFromOtherThread(CriticalSection& lock) {
    int result = -1;
    TestThread other([&] {
        result = lock.TryLock();
        if (result != 0) {
            lock.Unlock();
        }
    });
    other.Join(kThreadPatienceMs);
    return result;
}

TEST(CriticalSection, CountsRecursiveLocksAndReleasesAtZero) {
    CriticalSection lock;
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_EQ(lock.Lock(), 2);
    EXPECT_EQ(lock.GetLockCount(), 2);
    EXPECT_EQ(TryLockFromOtherThread(lock), 0);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(TryLockFromOtherThread(lock), 0);
    EXPECT_EQ(lock.Unlock(), 0);

    bool locked = false;
    TestThread other([&] {
        locked = lock.Lock() == 1;
        lock.Unlock();
    });
    ASSERT_TRUE(other.Join(kThreadPatienceMs)) << "another thread blocked on a released lock";
    EXPECT_TRUE(locked);
}

// Far longer than Lock spins before it sleeps in the system.
constexpr DWORD kLongerThanTheSpin = 300;

TEST(CriticalSection, ALockWaitsBeyondItsSpinUntilTheHolderLetsGo) {
    CriticalSection lock;
    LockHolder holder(lock);
    ASSERT_TRUE(holder.Holding());

    int count = -1;
    TestThread waiter([&] {
        count = lock.Lock();
        lock.Unlock();
    });
    EXPECT_FALSE(waiter.Join(kLongerThanTheSpin)) << "Lock returned while another thread held it";
    ASSERT_TRUE(holder.Release());
    ASSERT_TRUE(waiter.Join(kThreadPatienceMs));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lock.GetLockCount(), 0);
}

// Where another processor can let a section go, the system keeps the spin
// count it was given; with one processor it drops it.
TEST(CriticalSection, CarriesASpinCountWhereAnotherProcessorCanRelease) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    if (system.dwNumberOfProcessors < 2) {
        GTEST_SKIP() << "one processor";
    }
    CriticalSection lock;
    CRITICAL_SECTION* section = nullptr;
    lock.GetNativeHandle(&section);
    // The top byte holds the system's flags.
    EXPECT_EQ(section->SpinCount & 0x00FFFFFF, CriticalSection::kSpinCount);
}

TEST(CriticalSection, TryLockUnderContentionLeavesTheCount) {
    CriticalSection lock;
    LockHolder holder(lock);
    ASSERT_TRUE(holder.Holding());

    EXPECT_EQ(lock.TryLock(), 0);
    EXPECT_EQ(lock.GetLockCount(), 1);

    ASSERT_TRUE(holder.Release());
    EXPECT_EQ(lock.GetLockCount(), 0);
}

TEST(CriticalSection, OneUnlockFullyReleasesASuccessfulTryLock) {
    CriticalSection lock;
    EXPECT_EQ(lock.TryLock(), 1);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(TryLockFromOtherThread(lock), 1);
}

TEST(CriticalSection, NativeHandleIsStable) {
    CriticalSection lock;
    CRITICAL_SECTION* first = nullptr;
    CRITICAL_SECTION* second = nullptr;
    EXPECT_TRUE(lock.GetNativeHandle(&first));
    lock.Lock();
    EXPECT_TRUE(lock.GetNativeHandle(&second));
    lock.Unlock();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(lock.IsValid());
}

TEST(CriticalSection, DestroyFreesAndAnswersZero) {
    CriticalSection* lock = new CriticalSection;
    lock->Lock();
    lock->Unlock();
    EXPECT_EQ(lock->Destroy(), 0);
}

// Callers reach Lock, Unlock and the count through the table; its slots are
// part of the lock's contract.
TEST(CriticalSection, TableSlotsAreInOrder) {
    using Operation = int(__attribute__((thiscall)) *)(void*);
    CriticalSection lock;
    void** table = *reinterpret_cast<void***>(&lock);
    auto call = [&](int slot) { return reinterpret_cast<Operation>(table[slot])(&lock); };

    EXPECT_EQ(call(1), 1);  // Lock
    EXPECT_EQ(call(3), 2);  // TryLock
    EXPECT_EQ(call(5), 2);  // GetLockCount
    EXPECT_EQ(call(2), 1);  // Unlock
    EXPECT_EQ(call(2), 0);
}

TEST(CriticalSection, TableEndsWithValidityTheDestructorAndTheNativeHandle) {
    alignas(CriticalSection) unsigned char storage[sizeof(CriticalSection)];
    auto* inPlace = new (storage) CriticalSection;
    EXPECT_TRUE(CallSlot<bool>(inPlace, 4));  // IsValid
    CRITICAL_SECTION* bySlot = nullptr;
    CRITICAL_SECTION* byName = nullptr;
    EXPECT_TRUE((CallSlot<bool, CRITICAL_SECTION**>(inPlace, 7, &bySlot)));  // GetNativeHandle
    inPlace->GetNativeHandle(&byName);
    EXPECT_EQ(bySlot, byName);
    // Without the free flag the destructor leaves the memory, which is not the heap's.
    EXPECT_EQ((CallSlot<void*, unsigned>(inPlace, 6, 0u)), inPlace);

    auto* onHeap = new CriticalSection;
    EXPECT_EQ(CallSlot<int>(onHeap, 0), 0);  // Destroy, through slot 6 with the free flag
}

TEST(LockGuard, HoldsTheSectionForItsScope) {
    CriticalSection lock;
    {
        LockGuard guard(&lock);
        EXPECT_EQ(lock.GetLockCount(), 1);
        EXPECT_EQ(TryLockFromOtherThread(lock), 0);
    }
    EXPECT_EQ(lock.GetLockCount(), 0);
    EXPECT_EQ(TryLockFromOtherThread(lock), 1);
}

}  // namespace
