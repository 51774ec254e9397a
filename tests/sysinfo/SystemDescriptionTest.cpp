/*
 * Checks the system queries in two ways: fixed tables drive the functions that only compute, and
 * live queries are compared with what the Win32 API answers in the same run. Values that can drift
 * between two calls are held to a range instead of one number. The live tests also print what they
 * found, so a log tells which machine produced it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "string/ComString.h"
#include "sysinfo/SystemDescription.h"

namespace {

TEST(SystemDescriptionTest, VersionTextAndPartsFollowTheVersionNumber) {
    // The low byte is the major part and the next byte the minor: 0x0A280105 gives 5 and 1,
    // 0xC0000A04 gives 4 and 10. The platform follows the top bit: 4 where it is clear, 3 where it
    // is set.
    const struct {
        DWORD version;
        const char* text;
        std::uint32_t major;
        std::uint32_t minor;
        std::uint32_t platform;
    } cases[] = {
        {0x0A280105, "Windows NT 5.1", 5, 1, 4},
        {0x1DB10106, "Windows NT 6.1", 6, 1, 4},
        {0xC0000A04, "Windows 4.10", 4, 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts filled, so a function that appends or leaves the old text fails.
        ComString text("stale");
        WriteSystemVersionText(c.version, &text);
        EXPECT_STREQ(text.CStr(), c.text);
        EXPECT_EQ(WindowsVersionPartOf(c.version, 0), c.major);
        EXPECT_EQ(WindowsVersionPartOf(c.version, 1), c.minor);
        EXPECT_EQ(WindowsVersionPartOf(c.version, 2), 0xFFFFFFFFu);
        EXPECT_EQ(PlatformKindOf(c.version), c.platform);
    }
}

TEST(SystemDescriptionTest, LiveVersionTextIsThisSystems) {
    ComString text;
    EXPECT_TRUE(GetSystemVersionText(&text));
    ComString expected;
    WriteSystemVersionText(GetVersion(), &expected);
    EXPECT_STREQ(text.CStr(), expected.CStr());
    EXPECT_EQ(GetWindowsVersionPart(0), GetVersion() & 0xFFu);
    EXPECT_EQ(GetPlatformKind(), 4u);
    std::printf("system: %s\n", text.CStr());
}

TEST(SystemDescriptionTest, MegabytesRoundUpToMultiplesOfFour) {
    const struct {
        std::uint32_t megabytes;
        std::uint32_t rounded;
    } cases[] = {{0, 0}, {1, 4}, {1023, 1024}, {1024, 1024}, {1025, 1028}, {24575, 24576}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundMegabytesUp(c.megabytes), c.rounded) << c.megabytes;
    }
}

std::uint32_t Rounded(DWORDLONG bytes) {
    // The shift drops a started megabyte before the rounding: 1023.9 MB becomes 1023 and then
    // 1024.
    return RoundMegabytesUp(static_cast<std::uint32_t>(bytes >> 20));
}

MEMORYSTATUSEX ExtendedMemoryStatus() {
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof(status);
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return status;
}

TEST(SystemDescriptionTest, MemoryComesFromTheExtendedStatusWhereTheSystemHasIt) {
    const MEMORYSTATUSEX before = ExtendedMemoryStatus();
    std::uint32_t total = 0;
    std::uint32_t available = 0;
    EXPECT_TRUE(GetMemoryMegabytes(&total, &available));
    const MEMORYSTATUSEX after = ExtendedMemoryStatus();
    EXPECT_EQ(total, Rounded(before.ullTotalPhys));
    // Other programs take and give back memory meanwhile, however long the
    // machine takes between the calls: within 512 MB of the figures asked
    // just before and just after.
    const std::uint32_t least = Rounded(std::min(before.ullAvailPhys, after.ullAvailPhys));
    const std::uint32_t most = Rounded(std::max(before.ullAvailPhys, after.ullAvailPhys));
    // Adds the margin on this side because subtracting 512 from a smaller unsigned figure would
    // wrap to a huge one.
    EXPECT_GE(available + 512, least);
    EXPECT_LE(available, most + 512);

    // A system without GlobalMemoryStatusEx: the old call, capped at 2 GB.
    MEMORYSTATUS old{};
    old.dwLength = sizeof(old);
    GlobalMemoryStatus(&old);
    std::uint32_t oldTotal = 0;
    std::uint32_t oldAvailable = 0;
    // The null pointer selects the path through the old call. Only the total is compared exactly,
    // since free memory moves between calls.
    ReadMemoryMegabytes(nullptr, &oldTotal, &oldAvailable);
    EXPECT_EQ(oldTotal, Rounded(old.dwTotalPhys));
    EXPECT_LE(oldTotal, 4096u);
    std::printf("memory: %u MB total, %u MB free (GlobalMemoryStatus alone: %u MB total)\n", total,
                available, oldTotal);
}

TEST(SystemDescriptionTest, ProcessorsAndNamesComeFromTheSystem) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(CountProcessors(), info.dwNumberOfProcessors);

    ComString user("stale");
    EXPECT_TRUE(QueryUserName(&user, nullptr));
    EXPECT_GT(user.Length(), 0u);
    EXPECT_STRNE(user.CStr(), "stale");
    ComString fallback("fallback");
    ComString computer;
    EXPECT_TRUE(QueryComputerName(&computer, &fallback));
    EXPECT_GT(computer.Length(), 0u);
    std::printf("processors %u, user %s, computer %s\n", CountProcessors(), user.CStr(),
                computer.CStr());
}

}  // namespace
