#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TestThread.h"

#include "utility/OpenUrl.h"
#include "utility/ShellLoader.h"

namespace {

TEST(ShellTarget, OnlyALowerCaseWebAddressGetsTheUrlScheme) {
    // The prefix must match exactly, both slashes included; other texts pass through unchanged,
    // the empty one too.
    const struct {
        const char* text;
        const char* target;
    } cases[] = {
        {"http://example.org/a b", "url:http://example.org/a b"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"https://example.org", "https://example.org"},
        {"http:/example.org", "http:/example.org"},
        {"C:\\docs\\read me.txt", "C:\\docs\\read me.txt"},
        {"", ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(std::string(ShellTarget(row.text).c_str()), row.target) << row.text;
    }
}

TEST(ShellLoader, TheLibrarysLoaderFoundShellExecute) {
    EXPECT_NE(ShellLoader::Module(), nullptr);
    EXPECT_NE(ShellLoader::ShellExecuteEntry(), nullptr);
}

TEST(OpenUrl, FailsWithoutTheShellAndGetsItBackAfterwards) {
    const HMODULE libraryShell = ShellLoader::Module();
    {
        // The inner scope matters: the last check needs this object's destructor to have put the
        // earlier module back.
        const ShellLoader missing("no-such-shell-library.dll");
        EXPECT_EQ(ShellLoader::Module(), nullptr);
        EXPECT_EQ(ShellLoader::ShellExecuteEntry(), nullptr);
        EXPECT_FALSE(OpenUrl("http://example.org"));
    }
    EXPECT_EQ(ShellLoader::Module(), libraryShell);
}

// A loader loads its library on the first use, once however many threads
// ask first together, and frees it when it ends: a second load would leave
// the library in the process. The stand-in names a library this program
// does not load otherwise.
TEST(ShellLoader, ThreadsAskingFirstLoadTheLibraryOnceAndItsEndFreesIt) {
    constexpr char kLibrary[] = "cabinet.dll";
    constexpr int kThreads = 6;
    ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr);
    {
        const ShellLoader standIn(kLibrary);
        EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
        TestEvent go;
        std::vector<HMODULE> seen(kThreads, nullptr);
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.push_back(std::make_unique<TestThread>([&, i] {
                go.Wait(kThreadPatienceMs);
                seen[i] = ShellLoader::Module();
            }));
        }
        go.Set();
        for (auto& thread : threads) {
            ASSERT_TRUE(thread->Join(kThreadPatienceMs));
        }
        EXPECT_NE(seen[0], nullptr);
        EXPECT_EQ(seen, std::vector<HMODULE>(kThreads, GetModuleHandleA(kLibrary)));
        EXPECT_EQ(ShellLoader::ShellExecuteEntry(), nullptr);
    }
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
}

TEST(OpenUrl, ReportsTheShellsAnswer) {
    EXPECT_FALSE(OpenUrl("Z:\\no\\such\\folder\\document.textkit"));
    EXPECT_FALSE(OpenUrl(nullptr));
    // The tests' echo program, opened without arguments, starts and ends at once.
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string echo = module;
    echo.replace(echo.find_last_of('\\') + 1, std::string::npos, "argument_echo.exe");
    EXPECT_TRUE(OpenUrl(echo.c_str()));
}

}  // namespace
