#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestThread.h"
#include "sync/OnceFlag.h"

namespace {

constexpr int kThreads = 6;

// Threads released together all find the work done when Run returns, the
// work ran once, and calls after it run nothing.
TEST(OnceFlag, ThreadsAskingTogetherRunTheWorkOnceAndAllSeeItsResult) {
    OnceFlag flag;
    EXPECT_FALSE(flag.IsDone());
    LONG runs = 0;
    int result = 0;
    const auto work = [&] {
        InterlockedIncrement(&runs);
        Sleep(50);  // long enough for every thread to arrive meanwhile
        result = 42;
    };

    TestEvent go;
    std::vector<int> seen(kThreads, 0);
    std::vector<std::unique_ptr<TestThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<TestThread>([&, i] {
            go.Wait(kThreadPatienceMs);
            flag.Run(work);
            seen[i] = result;
        }));
    }
    go.Set();
    for (auto& thread : threads) {
        ASSERT_TRUE(thread->Join(kThreadPatienceMs));
    }

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, std::vector<int>(kThreads, 42));
    EXPECT_TRUE(flag.IsDone());
    flag.Run(work);
    EXPECT_EQ(runs, 1);
}

}  // namespace
