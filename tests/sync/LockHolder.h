#pragma once

#include "TestThread.h"
#include "sync/CriticalSection.h"

// Holds a lock on a thread of its own from construction until Release, so a
// test can try the lock while another thread has it.
class LockHolder {
public:
    explicit LockHolder(CriticalSection& lock)
        : thread_([this, &lock] {
              lock.Lock();
              held_.Set();
              release_.Wait(kThreadPatienceMs);
              lock.Unlock();
          }) {}

    // True once the other thread holds the lock.
    bool Holding() { return held_.Wait(kThreadPatienceMs); }

    // True once the other thread has let the lock go and ended.
    bool Release() {
        release_.Set();
        return thread_.Join(kThreadPatienceMs);
    }

private:
    TestEvent held_;
    TestEvent release_;
    TestThread thread_;
};
