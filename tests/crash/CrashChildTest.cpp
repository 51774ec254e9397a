#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CrashTestSupport.h"

// The crash filter's ends, each in a child process that builds a reporter on
// a scratch folder and faults: the report, the dump, the listeners' two
// messages, the one-second pause and the exit code.

namespace {

// The defaults stand when the child cannot be started; exit code 0 matches no case, so the test
// still fails.
struct ChildRun {
    DWORD exitCode = 0;
    DWORD endTick = 0;  // when the child was seen to end
    std::string log;
};

// Keeps the path up to and including the last backslash, so C:\out\tests.exe gives
// C:\out\crash_child.exe; the child must therefore sit beside the test program.
std::wstring ChildPath() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.rfind(L'\\') + 1) + L"crash_child.exe";
}

struct StartedChild {
    HANDLE process = nullptr;
    std::wstring log;
};

StartedChild StartChild(const std::wstring& mode, const ScratchFolder& folder) {
    StartedChild child;
    child.log = folder.Wide() + L"listener.log";
    std::wstring command = L"\"" + ChildPath() + L"\" " + mode + L" \"" + folder.Wide() +
                           L"reports\" \"" + child.log + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start the child: " << GetLastError();
        return child;
    }
    CloseHandle(process.hThread);
    child.process = process.hProcess;
    return child;
}

ChildRun FinishChild(const StartedChild& child) {
    ChildRun run;
    if (child.process == nullptr) {
        return run;
    }
    EXPECT_EQ(WaitForSingleObject(child.process, 60000), WAIT_OBJECT_0);
    run.endTick = GetTickCount();
    GetExitCodeProcess(child.process, &run.exitCode);
    CloseHandle(child.process);
    run.log = ReadWholeFile(child.log);
    return run;
}

ChildRun RunChild(const std::wstring& mode, const ScratchFolder& folder) {
    return FinishChild(StartChild(mode, folder));
}

// The one file in the folder with the extension.
std::wstring OnlyFileEndingIn(const ScratchFolder& folder, const std::wstring& extension) {
    std::wstring result;
    WIN32_FIND_DATAW found;
    HANDLE finder = FindFirstFileW((folder.Wide() + L"reports\\*" + extension).c_str(), &found);
    int count = 0;
    if (finder != INVALID_HANDLE_VALUE) {
        do {
            result = folder.Wide() + L"reports\\" + found.cFileName;
            ++count;
        } while (FindNextFileW(finder, &found));
        FindClose(finder);
    }
    // With no match the result is empty, ReadWholeFile then returns nothing, and the caller's size
    // check stops the test.
    EXPECT_EQ(count, 1) << Utf8FromWide(extension);
    return result;
}

// Reads past the end give 0, so a truncated dump leads to a failed comparison and not to a bad
// read.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    if (at + 4 <= bytes.size()) {
        std::memcpy(&value, bytes.data() + at, 4);
    }
    return value;
}

// The exception stream of a dump: its thread ID and exception code.
bool DumpException(const std::string& dump, std::uint32_t* thread, std::uint32_t* code) {
    constexpr std::uint32_t kExceptionStream = 6;
    // The dump header holds the number of streams at offset 8 and the directory's offset at 12.
    const std::uint32_t streams = Word(dump, 8);
    const std::uint32_t directory = Word(dump, 12);
    for (std::uint32_t i = 0; i < streams; ++i) {
        // A directory entry is 12 bytes: type, size, offset of the data. With the directory at 32,
        // entry 2 starts at 56 and its data offset is at 64.
        const std::size_t entry = directory + i * 12;
        if (Word(dump, entry) == kExceptionStream) {
            const std::uint32_t at = Word(dump, entry + 8);
            *thread = Word(dump, at);
            *code = Word(dump, at + 8);
            return true;
        }
    }
    return false;
}

struct LogFacts {
    unsigned long thread = 0;
    std::vector<unsigned long> types;
    unsigned long endTick = 0;
};

// Expects "thread" followed by two numbers and "message" followed by a hexadecimal type and a
// tick. Later messages overwrite endTick, which so ends as the time of the last one.
LogFacts ReadLog(const std::string& log) {
    LogFacts facts;
    std::istringstream lines(log);
    std::string word;
    while (lines >> word) {
        if (word == "thread") {
            unsigned long ignored = 0;
            lines >> facts.thread >> ignored;
        } else if (word == "message") {
            std::string type;
            lines >> type >> facts.endTick;
            facts.types.push_back(std::stoul(type, nullptr, 16));
        }
    }
    return facts;
}

// The report and the dump of the one crash in the folder: both whole and
// both of the fault named (by the function, unless it is null). Answers the
// thread the report names, which the dump names too.
unsigned long ExpectWholeReportAndDump(const ScratchFolder& folder, std::uint32_t code,
                                       const char* codeLine, const char* function) {
    const std::vector<std::string> report =
        SplitCrLfLines(ReadWholeFile(OnlyFileEndingIn(folder, L".txt")));
    if (report.size() <= 3) {
        ADD_FAILURE() << "the report has " << report.size() << " lines";
        return 0;
    }
    EXPECT_EQ(report[1], codeLine);
    unsigned long reportThread = 0;
    EXPECT_EQ(std::sscanf(report[2].c_str(), "Current thread ID: %lu (", &reportThread), 1);
    char threadLine[64];
    std::snprintf(threadLine, sizeof(threadLine), "Current thread ID: %lu (0x%08lx).",
                  reportThread, reportThread);
    EXPECT_EQ(report[2], threadLine);
    if (function != nullptr) {
        bool named = false;
        for (const std::string& line : report) {
            named = named || StartsWithFrameOf(line, function);
        }
        EXPECT_TRUE(named) << "the call stack names " << function;
    }
    EXPECT_EQ(report.back().substr(0, 2), "0x") << "the report ends with the code bytes";

    const std::string dump = ReadWholeFile(OnlyFileEndingIn(folder, L".mdmp"));
    EXPECT_GE(dump.size(), 32u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    std::uint32_t thread = 0;
    std::uint32_t dumpCode = 0;
    EXPECT_TRUE(DumpException(dump, &thread, &dumpCode));
    EXPECT_EQ(thread, reportThread);
    EXPECT_EQ(dumpCode, code);
    return reportThread;
}

const std::vector<unsigned long> kBeginThenEnd = {0x0B627AD2, 0x0B627AD3};
const char kAccessLine[] = "Exception code: 0xC0000005 (-1073741819) ACCESS_VIOLATION.";
const char kDivideLine[] = "Exception code: 0xC0000094 (-1073741676) INT_DIVIDE_BY_ZERO.";

struct Case {
    const wchar_t* mode;
    std::uint32_t code;
    const char* codeLine;
    const char* function;
    DWORD exitCode;
    bool reachedByWalk = false;  // the function is below the faulting frame
};

class CrashChildTest : public ::testing::TestWithParam<Case> {};

TEST_P(CrashChildTest, WritesReportAndDumpTellsListenersPausesAndEnds) {
    const Case& c = GetParam();
    ScratchFolder folder;
    const ChildRun run = RunChild(c.mode, folder);
    EXPECT_EQ(run.exitCode, c.exitCode);

    const LogFacts log = ReadLog(run.log);
    ASSERT_NE(log.thread, 0u) << run.log;
    EXPECT_EQ(log.types, kBeginThenEnd) << run.log;
    EXPECT_GE(run.endTick - log.endTick, 950u) << "the pause after the report";
    // The slot's exception is raised in the system's frames, below the
    // function: only a walk past the first frame reaches it.
    const char* named = c.reachedByWalk && WalksStopAtFirstPdbFrame() ? nullptr : c.function;
    EXPECT_EQ(ExpectWholeReportAndDump(folder, c.code, c.codeLine, named), log.thread);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashChildTest,
    ::testing::Values(
        Case{L"access", 0xC0000005, kAccessLine, "CrashByAccess", 0xFFFFFFFF},
        Case{L"divide", 0xC0000094, kDivideLine, "CrashByDivision", 0xFFFFFFFF},
        Case{L"illegal", 0xC000001D,
             "Exception code: 0xC000001D (-1073741795) ILLEGAL_INSTRUCTION.",
             "CrashByIllegalInstruction", 0xFFFFFFFF},
        Case{L"breakpoint", 0x80000003, "Exception code: 0x80000003 (-2147483645) BREAKPOINT.",
             "CrashByBreakpoint", 0xFFFFFFFF},
        Case{L"overflow", 0xC00000FD, "Exception code: 0xC00000FD (-1073741571) STACK_OVERFLOW.",
             "CrashByRecursion", 0xFFFFFFFF},
        Case{L"slot", 0xE04B5001, "Exception code: 0xE04B5001 (-531935231) .",
             "CrashThroughHostSlot", 0xFFFFFFFF, true},
        Case{L"handled", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005},
        // The faulting thread holds a lock the writer would otherwise need,
        // or another thread holds the allocator's for a while.
        Case{L"allocator", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005},
        Case{L"pagelock", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005},
        Case{L"messagepool", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005},
        Case{L"loaderlock", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005},
        Case{L"heldelsewhere", 0xC0000005, kAccessLine, "CrashByAccess", 0xC0000005}),
    [](const ::testing::TestParamInfo<Case>& info) { return Utf8FromWide(info.param.mode); });

// A second thread's fault while the first report is written waits for it:
// one report, of the first fault, and the process ends with its code.
TEST(CrashChildTwoFaults, ASecondFaultWaitsForTheFirstReport) {
    ScratchFolder folder;
    const ChildRun run = RunChild(L"during", folder);
    EXPECT_EQ(run.exitCode, 0xC0000005u);
    const LogFacts log = ReadLog(run.log);
    EXPECT_EQ(log.types, kBeginThenEnd) << run.log;
    EXPECT_EQ(ExpectWholeReportAndDump(folder, 0xC0000005, kAccessLine, "CrashByAccess"),
              log.thread);
}

// Two threads faulting at once, in several children side by side: each
// child writes one whole pair, of the fault whose code it ends with.
TEST(CrashChildTwoFaults, TwoThreadsFaultingTogetherGiveOneWholeReport) {
    constexpr int kChildren = 6;
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    std::vector<StartedChild> children;
    for (int i = 0; i < kChildren; ++i) {
        folders.push_back(
            std::make_unique<ScratchFolder>(L"crash-together-" + std::to_wstring(i)));
        children.push_back(StartChild(L"together", *folders.back()));
    }
    for (int i = 0; i < kChildren; ++i) {
        SCOPED_TRACE(i);
        const ChildRun run = FinishChild(children[i]);
        EXPECT_EQ(ReadLog(run.log).types, kBeginThenEnd) << run.log;
        if (run.exitCode == 0xC0000094u) {
            ExpectWholeReportAndDump(*folders[i], 0xC0000094, kDivideLine, "CrashByDivision");
        } else {
            EXPECT_EQ(run.exitCode, 0xC0000005u);
            ExpectWholeReportAndDump(*folders[i], 0xC0000005, kAccessLine, "CrashByAccess");
        }
    }
}

}  // namespace
