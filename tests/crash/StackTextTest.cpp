#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "TestThread.h"
#include "crash/DebugLibraries.h"
#include "crash/LogicalAddress.h"
#include "crash/ModuleList.h"
#include "crash/ProcessMemoryInfo.h"
#include "crash/StackCapture.h"
#include "crash/StackDescriber.h"

// Stack texts for the host, logical addresses, the module list through both
// of its sources and the process's memory figures.

namespace {

// Kept out of line so that it has a frame of its own for the test to find in second place. The
// returned std::string is a copy, made before the ComString goes away.
__attribute__((noinline)) std::string StackTextHere(std::uint32_t maxFrames) {
    StackDescriber describer;
    ComString text;
    describer.CurrentStackText(&text, maxFrames);
    return text.Text().c_str();
}

// Cuts at each LF and drops whatever follows the last one: "a\r\nb\r\nc" gives "a\r" and "b\r".
// The CR stays on the line, so callers compare beginnings or search within it.
std::vector<std::string> SplitLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(StackText, NamesTheCallerWithItsSourceAndStopsAt64Frames) {
    const std::vector<std::string> lines = SplitLf(StackTextHere(100));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 64u);
    // The first frame is the describer's own call of the capture; the next
    // the return into the function that asked.
    EXPECT_EQ(lines[0].rfind("StackDescriber.cpp(", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("StackTextTest.cpp(", 0), 0u) << lines[1];
    // The source text of the calling line is part of the frame's text, so this string has to match
    // the statement in StackTextHere.
    EXPECT_NE(lines[1].find("describer.CurrentStackText(&text, maxFrames);"), std::string::npos)
        << lines[1];
    EXPECT_EQ(SplitLf(StackTextHere(2)).size(), 2u);
}

// One address is described in three ways: short name with source, short name without it, and full
// path with source. The strings that start as "old text" show that a description replaces the
// content and is not appended to it.
TEST(StackText, EachWayOfAskingHasItsOwnCachedTextAndReplacesTheOld) {
    DWORD addresses[4];
    ASSERT_GE(CaptureCurrentStack(addresses, 4), 1u);
    StackDescriber shortNames;
    StackDescriber fullPaths(StackDescriber::kFullSourcePaths);
    ComString withSource("old text");
    ComString withoutSource("old text");
    ComString fullPath;
    shortNames.DescribeAddress(&withSource, addresses[0], true);
    shortNames.DescribeAddress(&withoutSource, addresses[0], false);
    fullPaths.DescribeAddress(&fullPath, addresses[0], true);
    const std::string source = withSource.Text().c_str();
    const std::string name = withoutSource.Text().c_str();
    EXPECT_EQ(source.rfind("StackTextTest.cpp(", 0), 0u) << source;
    EXPECT_NE(source.find("ASSERT_GE(CaptureCurrentStack(addresses, 4), 1u);"), std::string::npos)
        << source;
    // Up to the first ": " both forms must agree; asking for the source line may change only what
    // follows.
    EXPECT_EQ(name.substr(0, name.find(": ")), source.substr(0, source.find(": ")));
    // TestBody is the method into which gtest's TEST macro puts the code between these braces.
    EXPECT_NE(name.find("TestBody"), std::string::npos) << name;
    EXPECT_NE(std::string(fullPath.Text().c_str()).find(":\\"), std::string::npos) << "full path";
    ComString again;
    shortNames.DescribeAddress(&again, addresses[0], true);
    EXPECT_EQ(again.Text(), withSource.Text());
}

TEST(StackText, AnAddressWithoutSymbolsGivesItsLogicalAddress) {
    // The start of the executable's image: its headers, inside no function.
    ComString text;
    // 0x10 bytes above the module's base is still in the DOS header, ahead of the first section,
    // which is why section and offset are both expected as 0.
    StackDescriber().DescribeAddress(&text, reinterpret_cast<DWORD>(GetModuleHandleW(nullptr)) + 0x10, true);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(text.Text().c_str(), "0x0000:0x00000000 " + Utf8FromWide(path) + "\r\n");
}

TEST(StackCapture, TheFirstFrameIsNeverStored) {
    CONTEXT context = {};
    DWORD addresses[8];
    const std::uint32_t all = CaptureCurrentStack(addresses, 8);
    ASSERT_GE(all, 2u);
    // Passed by pointer with the capacity of the array, 1, and read afterwards as the number of
    // addresses stored.
    std::uint32_t count = 1;
    DWORD one[1];
    context.Eip = addresses[0];
    // A walk from the caller's frame: its first frame is skipped, the one
    // stored is the next.
    context.Ebp = reinterpret_cast<DWORD>(__builtin_frame_address(0));
    context.Esp = context.Ebp;
    CaptureStackAddresses(&context, one, &count, GetCurrentProcess(), GetCurrentThread());
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(one[0], addresses[1]);
}

TEST(LogicalAddress, SectionsCountFromOneAndIncludeTheirEnd) {
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_SECTION_HEADER* first = IMAGE_FIRST_SECTION(nt);
    // A section's raw and virtual sizes can differ; the larger one is the extent that the lookup
    // is expected to accept.
    const DWORD size = std::max(first->SizeOfRawData, first->Misc.VirtualSize);
    ComString path;
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    EXPECT_TRUE(GetLogicalAddress(base + first->VirtualAddress + 0x20, &path, &section, &offset));
    EXPECT_EQ(section, 1u);
    EXPECT_EQ(offset, 0x20u);
    // One past the last byte still counts as inside: with a size of 0x1000, offset 0x1000 is
    // accepted.
    EXPECT_TRUE(GetLogicalAddress(base + first->VirtualAddress + size, &path, &section, &offset));
    EXPECT_EQ(offset, size);

    ComString heapPath;
    void* heap = HeapAlloc(GetProcessHeap(), 0, 64);
    // A heap block belongs to no module. The section number was 1 after the lookups above, so the
    // 0 expected below shows that a failed lookup clears it.
    EXPECT_FALSE(GetLogicalAddress(heap, &heapPath, &section, &offset));
    HeapFree(GetProcessHeap(), 0, heap);
    EXPECT_EQ(heapPath.Length(), 0u);
    EXPECT_EQ(section, 0u);
}

// Sorts the names so that two lists can be compared whatever order their sources use, and checks
// on the way that each record has a base, a size and a path.
std::vector<std::string> Names(const ModuleRecords& records) {
    std::vector<std::string> names;
    for (const ModuleRecord& record : records) {
        names.push_back(record.name.Text().c_str());
        EXPECT_NE(record.base, 0u);
        EXPECT_NE(record.size, 0u);
        EXPECT_FALSE(record.path.Text().empty());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ModuleList, PsapiFindsWhatToolHelpFindsAndStandsInForIt) {
    DebugLibraries& libraries = g_debugLibraries;
    ASSERT_TRUE(libraries.Load());
    ModuleRecords toolhelp;
    ASSERT_TRUE(EnumerateModulesToolhelp(libraries.processId, toolhelp));
    ModuleRecords psapi;
    ASSERT_TRUE(EnumerateModulesPsapi(psapi, libraries.processHandle));
    EXPECT_EQ(Names(psapi), Names(toolhelp));
    EXPECT_NE(std::find(Names(psapi).begin(), Names(psapi).end(), "test_crash.exe"),
              Names(psapi).end());

    // The pointer lives in a global that other tests use, so it is saved here and restored right
    // after the call. The check in between is an EXPECT because a failing ASSERT would return with
    // the pointer still null.
    const auto first = libraries.module32First;
    libraries.module32First = nullptr;  // as on a system without tool help
    ModuleRecords either;
    EXPECT_TRUE(EnumerateModules(either, libraries.processId, libraries.processHandle));
    libraries.module32First = first;
    EXPECT_EQ(Names(either), Names(toolhelp));
}

// Volatile, so that the waiting loop reads it again on each pass.
volatile bool g_release = false;

__attribute__((noinline)) void WaitInAKnownFunction(TestEvent& inside) {
    inside.Set();
    while (!g_release) {
        Sleep(1);
    }
}

// Listing the modules loads no symbols; a module's symbols are loaded when
// an address in it is first described.
TEST(ModuleList, SymbolsAreLoadedOnlyForTheModulesAnAddressFallsIn) {
    DebugLibraries& libraries = g_debugLibraries;
    libraries.EndSymbolSession();  // a session of this test's own
    ASSERT_TRUE(LoadModuleSymbolsOnce());
    const HMODULE psapi = GetModuleHandleW(L"psapi.dll");
    ASSERT_NE(psapi, nullptr);
    const DWORD inPsapi = reinterpret_cast<DWORD>(
        reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcessModules")));
    EXPECT_EQ(libraries.symGetModuleBase(libraries.processHandle, inPsapi), 0u)
        << "psapi's symbols were loaded before any address in it was asked about";
    StackDescriber describer;
    ComString text;
    describer.DescribeAddress(&text, inPsapi, false);
    EXPECT_EQ(libraries.symGetModuleBase(libraries.processHandle, inPsapi),
              reinterpret_cast<DWORD>(psapi));
    libraries.EndSymbolSession();
}

TEST(AllThreadStacks, EveryThreadOfTheProcessHasItsText) {
    g_release = false;
    TestEvent inside;
    TestThread waiting([&inside] { WaitInAKnownFunction(inside); });
    // However late the new thread gets to run, its stack is walked only once
    // it is inside the function.
    EXPECT_TRUE(inside.Wait(kThreadPatienceMs));
    PooledVector<ComString> stacks;
    const std::uint32_t count = StackDescriber().AllThreadStacks(stacks);
    g_release = true;
    EXPECT_EQ(count, stacks.size());
    EXPECT_GE(count, 2u);
    const bool found = std::any_of(stacks.begin(), stacks.end(), [](const ComString& text) {
        return std::string(text.Text().c_str()).find("WaitInAKnownFunction") != std::string::npos ||
               std::string(text.Text().c_str()).find("StackTextTest.cpp(") != std::string::npos;
    });
    EXPECT_TRUE(found);
}

TEST(ProcessMemory, FiguresComeFromTheSystem) {
    ProcessMemoryInfo memory;
    ProcessMemoryInfo::Values copy = {};
    EXPECT_TRUE(memory.Refresh(&copy));
    EXPECT_GT(copy.workingSet, 0u);
    EXPECT_GE(copy.peakWorkingSet, copy.workingSet);
    // A fresh object must give a figure without a Refresh call by the user.
    EXPECT_GT(ProcessMemoryInfo().WorkingSet(), 0u);
}

}  // namespace
