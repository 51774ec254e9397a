/*
 * Checks how a text becomes a shell target and whether opening it reports success or failure. The
 * shell entry is reached through static functions of the loader, so a ShellLoader object changes
 * what OpenUrl finds while it lives. That is how the failing case is produced without touching the
 * real shell.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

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
