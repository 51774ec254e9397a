#include <gtest/gtest.h>

#include <windows.h>

#include <cstdarg>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "utility/ProgramStart.h"

namespace {

using Texts = std::vector<std::string>;

// How long a test waits for the echo program before it calls it hung: a new
// process on a loaded machine may take seconds to start.
constexpr DWORD kChildPatienceMs = 60000;

TEST(QuoteArgument, EscapesQuotesAndTheBackslashesBeforeThem) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"x", R"("x")"},
        {"", R"("")"},
        {"with space", R"("with space")"},
        {R"(a"b)", R"("a\"b")"},
        {R"(trail\)", R"("trail\\")"},
        {R"(a\b\\c)", R"("a\b\\c")"},
        {R"(\")", R"("\\\"")"},
        {R"(C:\dir\prog.exe)", R"("C:\dir\prog.exe")"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(std::string(QuoteArgument(row.text).c_str()), row.quoted) << row.text;
    }
}

// The list must end with nullptr, since nothing else tells the reader of the arguments where to
// stop.
Texts VectorOf(const char* path, ...) {
    va_list arguments;
    va_start(arguments, path);
    const ProgramArguments vector(path, arguments);
    va_end(arguments);
    Texts entries;
    for (const char* const* entry = vector.Vector(); *entry != nullptr; ++entry) {
        // Copied as strings, so the result does not depend on the lifetime of vector.
        entries.emplace_back(*entry);
    }
    // The closing null pointer is not part of the count.
    EXPECT_EQ(entries.size(), vector.Count());
    return entries;
}

TEST(ProgramArguments, PutsThePathFirstOnlyOnce) {
    EXPECT_EQ(VectorOf("p.exe", "x", "y", nullptr), (Texts{"\"p.exe\"", "\"x\"", "\"y\""}));
    EXPECT_EQ(VectorOf("p.exe", "p.exe", "x", nullptr), (Texts{"\"p.exe\"", "\"x\""}));
    EXPECT_EQ(VectorOf("p.exe", nullptr), (Texts{"\"p.exe\""}));
    // The comparison is exact: another spelling of the path is an argument.
    EXPECT_EQ(VectorOf("p.exe", "P.EXE", nullptr), (Texts{"\"p.exe\"", "\"P.EXE\""}));
}

TEST(ProgramArguments, TakesAtMostThirtyTwoEntries) {
#define TEN "a", "a", "a", "a", "a", "a", "a", "a", "a", "a"
    // Forty arguments against a limit of 32: the path and the first 31 remain. In the second call
    // the repeated path is merged with the first, so the outcome is the same.
    const Texts withPath = VectorOf("p.exe", TEN, TEN, TEN, TEN, nullptr);
    const Texts fromArgument = VectorOf("p.exe", "p.exe", TEN, TEN, TEN, TEN, nullptr);
#undef TEN
    // Fatal on a mismatch, because front and back may not be called on an empty vector.
    ASSERT_EQ(withPath.size(), ProgramArguments::kMaxEntries);
    EXPECT_EQ(withPath.front(), "\"p.exe\"");
    EXPECT_EQ(withPath.back(), "\"a\"");
    ASSERT_EQ(fromArgument.size(), ProgramArguments::kMaxEntries);
    EXPECT_EQ(fromArgument.front(), "\"p.exe\"");
}

// Starts the tests' own echo program, which writes the arguments it
// received to a file, and reads them back.
class ProgramStartTest : public testing::Test {
protected:
    void SetUp() override {
        char module[MAX_PATH];
        GetModuleFileNameA(nullptr, module, MAX_PATH);
        echo_ = module;
        echo_.replace(echo_.find_last_of('\\') + 1, std::string::npos, "argument_echo.exe");
        char temporary[MAX_PATH];
        GetTempPathA(MAX_PATH, temporary);
        // The folder name contains spaces, so the output path itself needs correct quoting to
        // arrive as one argument.
        output_ = std::string(temporary) + "textkit program start\\";
        // Fails harmlessly when an earlier run has already made the folder.
        CreateDirectoryA(output_.c_str(), nullptr);
        output_ += "argv.bin";
        // A file left by an aborted run would be taken for this test's result.
        DeleteFileA(output_.c_str());
    }

    void TearDown() override { DeleteFileA(output_.c_str()); }

    // The arguments the echo program wrote, its own path first.
    Texts Received() const {
        // If the file does not exist yet, the stream yields no bytes and the result is empty,
        // which lets WaitForEntries poll from the start.
        std::ifstream file(output_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Texts texts;
        // Only complete entries count: a program still writing may have left
        // the last one without its zero byte.
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos;) {
            // The bytes a, 0, 0, b give "a" and an empty entry, and b is dropped until its zero
            // byte arrives.
            texts.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return texts;
    }

    bool WaitForEntries(std::size_t count) const {
        constexpr DWORD kPollMs = 50;
        for (DWORD waited = 0; waited < kChildPatienceMs; waited += kPollMs) {
            if (Received().size() >= count) {
                return true;
            }
            Sleep(kPollMs);
        }
        return false;
    }

    std::string echo_;
    std::string output_;
};

// Texts that split into several arguments, or join with the next one, when
// they are put on a command line without escaping.
const char* const kHostile[] = {
    R"(a"b)", R"(trail\)", R"(two\\)", "with space", "", R"(")", R"(\")", R"(\\"x)",
    "tab\tx", R"(a\\b)", R"("quoted")", R"(end\\\)", R"(" "x)", "&|<>^%PATH%",
};

TEST_F(ProgramStartTest, RunProgramPassesHostileArgumentsExactly) {
    // A variable argument list cannot take an array, so the 14 texts are named one by one; a text
    // added to kHostile must be added here too.
    const std::intptr_t exitCode = RunProgram(
        echo_.c_str(), output_.c_str(), kHostile[0], kHostile[1], kHostile[2], kHostile[3],
        kHostile[4], kHostile[5], kHostile[6], kHostile[7], kHostile[8], kHostile[9],
        kHostile[10], kHostile[11], kHostile[12], kHostile[13], nullptr);
    Texts expected{echo_, output_};
    expected.insert(expected.end(), std::begin(kHostile), std::end(kHostile));
    // 16 here: the path, the output file and the 14 texts.
    EXPECT_EQ(exitCode, static_cast<std::intptr_t>(expected.size()));
    EXPECT_EQ(Received(), expected);
}

TEST_F(ProgramStartTest, RunProgramWithThePathAsFirstArgument) {
    const std::intptr_t exitCode =
        RunProgram(echo_.c_str(), echo_.c_str(), output_.c_str(), "x", nullptr);
    // The path is given twice but counted once, leaving path, output file and "x".
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(Received(), (Texts{echo_, output_, "x"}));
}

TEST_F(ProgramStartTest, StartProgramAnswersAtOnceWithAProcessHandle) {
    const std::intptr_t result =
        StartProgram(echo_.c_str(), output_.c_str(), R"(last\)", "", nullptr);
    ASSERT_NE(result, -1);
    const HANDLE process = reinterpret_cast<HANDLE>(result);
    ASSERT_EQ(WaitForSingleObject(process, kChildPatienceMs), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    EXPECT_EQ(exitCode, 4u);
    EXPECT_EQ(Received(), (Texts{echo_, output_, R"(last\)", ""}));
}

TEST_F(ProgramStartTest, StartProgramDetachedRunsTheProgram) {
    ASSERT_NE(StartProgramDetached(echo_.c_str(), output_.c_str(), R"(say "hi")", nullptr), -1);
    // This test takes no process handle from the call to wait on, so the file's contents are the
    // sign that the program ran.
    ASSERT_TRUE(WaitForEntries(3));
    EXPECT_EQ(Received(), (Texts{echo_, output_, R"(say "hi")"}));
}

TEST_F(ProgramStartTest, FailedStartsAnswerMinusOne) {
    EXPECT_EQ(RunProgram(nullptr, "x", nullptr), -1);
    // The second nullptr is the end of an empty argument list.
    EXPECT_EQ(StartProgram(nullptr, nullptr), -1);
    EXPECT_EQ(StartProgramDetached(nullptr, nullptr), -1);
    // The folder exists and only the file does not, so the failure comes from the start itself.
    const std::string missing = echo_ + ".missing.exe";
    EXPECT_EQ(RunProgram(missing.c_str(), nullptr), -1);
    EXPECT_EQ(StartProgram(missing.c_str(), nullptr), -1);
    EXPECT_EQ(StartProgramDetached(missing.c_str(), nullptr), -1);
}

}  // namespace
