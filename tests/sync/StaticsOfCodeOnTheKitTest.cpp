// Code built on the kit keeps the language's thread-safe function-local
// statics: linking the kit must not take them away. This file is such code.

#include <windows.h>

#include <gtest/gtest.h>

#include "TestThread.h"

namespace {

LONG g_constructions = 0;

struct SlowToBuild {
    SlowToBuild() {
        InterlockedIncrement(&g_constructions);
        Sleep(100);  // long enough for the other thread to arrive meanwhile
        value = 7;
    }
    int value = 0;
};

int FirstUse() {
    static SlowToBuild built;
    return built.value;
}

TEST(StaticsOfCodeOnTheKit, TwoThreadsUsingAStaticFirstBuildItOnce) {
    TestEvent go;
    int seen[2] = {};
    {
        TestThread first([&] {
            go.Wait(kThreadPatienceMs);
            seen[0] = FirstUse();
        });
        TestThread second([&] {
            go.Wait(kThreadPatienceMs);
            seen[1] = FirstUse();
        });
        go.Set();
        ASSERT_TRUE(first.Join(kThreadPatienceMs));
        ASSERT_TRUE(second.Join(kThreadPatienceMs));
    }
    EXPECT_EQ(g_constructions, 1);
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[1], 7);
}

}  // namespace
