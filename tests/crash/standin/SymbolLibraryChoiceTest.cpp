/*
 * Writes real reports into a scratch folder and compares their lines with the text expected for
 * the libraries the process was started with. The first two tests expect opposite answers from
 * g_debugLibraries.Load(), so each needs a run of its own. Both capture a register context, pass
 * it through WriteReportOfHere, find a known line with IndexOf and count on from there.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "crash/CrashReporter.h"
#include "crash/DebugLibraries.h"
#include "crash/ProcessMemoryInfo.h"

// What the report's call stack becomes with an old symbol library (a
// stand-in DbgHelp.dll 5.0 beside the program, run with dbghelp=n,b) and
// with none at all (run with dbghelp=): the minimal-info note, and the walk
// along saved frame pointers.

namespace {

// Nothing is thrown: an access violation at the context's Eip is made up and handed to the
// reporter. The order matters, since the folder goes into the names, and the file is read back
// under the name built before writing.
std::vector<std::string> WriteReportOfHere(CrashReporter& reporter, const ScratchFolder& folder,
                                           CONTEXT& context) {
    ComString path(folder.Utf8().c_str());
    reporter.SetReportFolder(&path);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Eip);
    EXCEPTION_POINTERS pointers{&record, &context};
    reporter.BuildReportNames();
    reporter.WriteReport(&pointers);
    return SplitCrLfLines(ReadWholeFile(WideFromUtf8(reporter.ReportFileName().Text().c_str())));
}

// Gives lines.size() when the line is absent, so callers check the index plus their offset against
// the size before reading on.
std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != line) {
        ++i;
    }
    return i;
}

TEST(StandinDbgHelp, AnOldSymbolLibraryGivesTheMinimalInfoNote) {
    ASSERT_TRUE(g_debugLibraries.Load());
    EXPECT_FALSE(g_debugLibraries.newDbgHelp);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_debugLibraries.symbolLibrary, path, MAX_PATH);
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder = program;
    // Keeps the last backslash: "C:\t\a.exe" has it at index 4 and is cut to 5 characters, ready
    // for the file name to be added.
    folder.resize(folder.rfind(L'\\') + 1);
    EXPECT_EQ(std::wstring(path), folder + L"DbgHelp.dll") << "the stand-in was loaded";

    ScratchFolder scratch;
    CrashReporter reporter;
    CONTEXT context = {};
    RtlCaptureContext(&context);
    const std::vector<std::string> lines = WriteReportOfHere(reporter, scratch, context);
    const std::size_t heading = IndexOf(lines, "Call stack:");
    ASSERT_LT(heading + 1, lines.size());
    EXPECT_EQ(lines[heading + 1], "(Minimal info present due to outdated or absent DbgHelp.dll).");
}

// Has to stay above the 500 rows expected below, so that the limit ends the walk and not a lack of
// frames.
constexpr int kDeeperThanTheLimit = 600;

// Depth 600 puts 601 frames of this function on the stack before the context is captured at depth
// 0. On the way back each outer level appends one empty string, so 600 empty lines follow the
// report's own; searches from the front are not affected.
__attribute__((noinline)) std::vector<std::string> RecurseThenWrite(int depth, CrashReporter& reporter,
                                                                   const ScratchFolder& folder) {
    if (depth > 0) {
        std::vector<std::string> lines = RecurseThenWrite(depth - 1, reporter, folder);
        lines.push_back(std::string());  // keeps the call from being a jump
        return lines;
    }
    CONTEXT context = {};
    RtlCaptureContext(&context);
    return WriteReportOfHere(reporter, folder, context);
}

TEST(WithoutDbgHelp, TheFramePointerWalkStopsAtFiveHundredFrames) {
    EXPECT_FALSE(g_debugLibraries.Load());
    ScratchFolder scratch;
    CrashReporter reporter;
    std::vector<std::string> lines = RecurseThenWrite(kDeeperThanTheLimit, reporter, scratch);
    const std::size_t note = IndexOf(lines, "DbgHelp.dll load failed. Attempting manual stack walk...");
    ASSERT_LT(note + 2, lines.size());
    EXPECT_EQ(lines[note - 1].rfind("   Flags: ", 0), 0u) << "no module list before it";
    EXPECT_EQ(lines[note + 1], "Call stack:");
    EXPECT_EQ(lines[note + 2], "Address     Frame     Logical addr  Module.");
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The path goes into a regular expression, so its special characters are escaped first:
    // "a.exe" becomes "a\.exe" and the dot matches only a dot.
    const std::string module = std::regex_replace(Utf8FromWide(program),
                                                  std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)");
    // Section 0x0001 and the program's own path are required in each row, so a frame in another
    // module would end the count.
    const std::regex row("0x[0-9a-f]{8}  0x[0-9a-f]{8}  0x0001:0x[0-9a-f]{8} " + module + R"(\.)");
    std::size_t rows = 0;
    // Rows begin three lines after the note, past "Call stack:" and the column titles. With 500 of
    // them, the blank line is at note + 503 and the stack data at note + 504.
    while (note + 3 + rows < lines.size() && std::regex_match(lines[note + 3 + rows], row)) {
        ++rows;
    }
    EXPECT_EQ(rows, 500u);
    EXPECT_EQ(lines[note + 3 + rows], "");
    EXPECT_EQ(lines[note + 4 + rows].rfind("Stack data: (ESP is 0x", 0), 0u);
}

TEST(WithoutPsapi, MemoryFiguresAreZeroAndEachReadingTriesOnce) {
    ASSERT_EQ(LoadLibraryA("psapi.dll"), nullptr) << "run with psapi=";
    ProcessMemoryInfo memory;
    // Starts at 1 so that the 0 read after the failed Refresh can only have been written by it.
    ProcessMemoryInfo::Values copy = {1, 1, 1, 1, 1};
    EXPECT_FALSE(memory.Refresh(&copy));
    EXPECT_EQ(copy.workingSet, 0u);
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(memory.WorkingSet(), 0u);  // returns: one attempt a call
    }
}

}  // namespace
