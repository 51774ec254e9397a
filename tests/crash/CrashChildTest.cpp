#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CrashTestSupport.h"

// The crash filter's ends, each in a child process that builds a reporter on
// a scratch folder and faults: the report, the dump, the listeners' two
// messages, the one-second pause and the exit code.

namespace {

struct ChildRun {
    DWORD exitCode = 0;
    DWORD endTick = 0;  // when the child was seen to end
    std::string log;
};

std::wstring ChildPath() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.rfind(L'\\') + 1) + L"crash_child.exe";
}

ChildRun RunChild(const std::wstring& mode, const ScratchFolder& folder) {
    ChildRun run;
    const std::wstring log = folder.Wide() + L"listener.log";
    std::wstring command = L"\"" + ChildPath() + L"\" " + mode + L" \"" + folder.Wide() +
                           L"reports\" \"" + log + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start the child: " << GetLastError();
        return run;
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    run.endTick = GetTickCount();
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.log = ReadWholeFile(log);
    return run;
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
    EXPECT_EQ(count, 1) << Utf8FromWide(extension);
    return result;
}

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
    const std::uint32_t streams = Word(dump, 8);
    const std::uint32_t directory = Word(dump, 12);
    for (std::uint32_t i = 0; i < streams; ++i) {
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
    EXPECT_EQ(log.types, (std::vector<unsigned long>{0x0B627AD2, 0x0B627AD3})) << run.log;
    EXPECT_GE(run.endTick - log.endTick, 950u) << "the pause after the report";

    const std::vector<std::string> report =
        SplitCrLfLines(ReadWholeFile(OnlyFileEndingIn(folder, L".txt")));
    ASSERT_GT(report.size(), 3u);
    EXPECT_EQ(report[1], c.codeLine);
    char threadLine[64];
    std::snprintf(threadLine, sizeof(threadLine), "Current thread ID: %lu (0x%08lx).", log.thread,
                  log.thread);
    EXPECT_EQ(report[2], threadLine);
    bool named = false;
    for (const std::string& line : report) {
        named = named || StartsWithFrameOf(line, c.function);
    }
    // The slot's exception is raised in the system's frames, below the function.
    if (!(c.reachedByWalk && WalksStopAtFirstPdbFrame())) {
        EXPECT_TRUE(named) << "the call stack names " << c.function;
    }
    EXPECT_EQ(report.back().substr(0, 2), "0x") << "the report ends with the code bytes";

    const std::string dump = ReadWholeFile(OnlyFileEndingIn(folder, L".mdmp"));
    ASSERT_GE(dump.size(), 32u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    std::uint32_t thread = 0;
    std::uint32_t code = 0;
    ASSERT_TRUE(DumpException(dump, &thread, &code));
    EXPECT_EQ(thread, log.thread);
    EXPECT_EQ(code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashChildTest,
    ::testing::Values(
        Case{L"access", 0xC0000005, "Exception code: 0xC0000005 (-1073741819) ACCESS_VIOLATION.",
             "CrashByAccess", 0xFFFFFFFF},
        Case{L"divide", 0xC0000094, "Exception code: 0xC0000094 (-1073741676) INT_DIVIDE_BY_ZERO.",
             "CrashByDivision", 0xFFFFFFFF},
        Case{L"illegal", 0xC000001D,
             "Exception code: 0xC000001D (-1073741795) ILLEGAL_INSTRUCTION.",
             "CrashByIllegalInstruction", 0xFFFFFFFF},
        Case{L"breakpoint", 0x80000003, "Exception code: 0x80000003 (-2147483645) BREAKPOINT.",
             "CrashByBreakpoint", 0xFFFFFFFF},
        Case{L"overflow", 0xC00000FD, "Exception code: 0xC00000FD (-1073741571) STACK_OVERFLOW.",
             "CrashByRecursion", 0xFFFFFFFF},
        Case{L"slot", 0xE04B5001, "Exception code: 0xE04B5001 (-531935231) .",
             "CrashThroughHostSlot", 0xFFFFFFFF, true},
        Case{L"handled", 0xC0000005, "Exception code: 0xC0000005 (-1073741819) ACCESS_VIOLATION.",
             "CrashByAccess", 0xC0000005}),
    [](const ::testing::TestParamInfo<Case>& info) { return Utf8FromWide(info.param.mode); });

}  // namespace
