/*
 * Faults on purpose, captures the fault's record and context, and has a CrashReporter write
 * reports and dumps of it inside the test process. The vectored handler fills g_record and
 * g_context and steps over the faulting instruction, so the test carries on. The fixture faults
 * once before each test; a test then either faults again from a marked frame or edits a copy of
 * the context to reach an edge case. Expected addresses are computed from the captured context,
 * and the written files are read back from the names the reporter gives.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "crash/CrashReporter.h"

// The report writer in-process: a deliberate fault in a known function is
// caught by a vectored handler, which keeps its record and context and lets
// the function go on; the test then writes the report of that fault and
// reads it back line by line.

namespace {

// Copies, because the pointers a handler receives are good only while the exception is being
// dispatched, and the reports are written afterwards.
EXCEPTION_RECORD g_record;
CONTEXT g_context;
bool g_caught = false;

// The faulting instruction: mov eax, [0x10], five bytes (A1 10 00 00 00).
constexpr unsigned char kFaultBytes[] = {0xA1, 0x10, 0x00, 0x00, 0x00};

// Takes one fault per arming, and only an access violation at an instruction that starts with the
// known opcode. Other exceptions are passed on, so an unexpected crash in a test is not swallowed.
LONG CALLBACK CatchKnownFault(EXCEPTION_POINTERS* pointers) {
    CONTEXT& context = *pointers->ContextRecord;
    if (g_caught || pointers->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        *reinterpret_cast<const unsigned char*>(context.Eip) != kFaultBytes[0]) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    g_record = *pointers->ExceptionRecord;
    // Copied before Eip is moved, so the saved context still points at the faulting instruction.
    g_context = context;
    g_caught = true;
    // Resumes five bytes on, just past the load; resuming at the same address would fault again.
    context.Eip += sizeof(kFaultBytes);
    return EXCEPTION_CONTINUE_EXECUTION;
}

volatile int g_callsBeforeFault = 0;

// Counts from this line to the asm statement: the function's signature, the increment, then the
// fault. A line added or removed in between, a comment included, makes the 3 wrong. The call stack
// test also compares the text of the asm line, with its trailing comment, so the two must change
// together. The volatile increment puts code ahead of the fault, so that Eip lies past the
// function's start.
constexpr int kFaultLine = __LINE__ + 3;
__attribute__((noinline)) void FaultInKnownFunction() {
    g_callsBeforeFault = g_callsBeforeFault + 1;
    __asm__ volatile("movl 0x10, %%eax" ::: "eax");  // the known fault
}

// Bytes of the frame that faults and then writes the report, which stay in
// place meanwhile, so that the stack dump can be checked against memory.
volatile unsigned char* g_marker = nullptr;
// With values counting up from 0xC0, 64 bytes end at 0xFF, the last value that fits a byte, so
// each marker byte is different.
constexpr std::size_t kMarkerBytes = 64;

// Clearing g_caught arms the handler again. The handler is registered at the head of the list just
// for this one call, so it does not see exceptions raised later while the report is written.
void CatchOneFault() {
    g_caught = false;
    void* handler = AddVectoredExceptionHandler(1, &CatchKnownFault);
    FaultInKnownFunction();
    RemoveVectoredExceptionHandler(handler);
}

std::string Format(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

std::string ExecutablePath() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Utf8FromWide(path);
}

// Answers lines.size() when the line is absent, so tests check the index against the size before
// using it. The whole line must match, not a part of it.
std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line,
                    std::size_t from = 0) {
    const auto found = std::find(lines.begin() + from, lines.end(), line);
    return static_cast<std::size_t>(found - lines.begin());
}

// The bytes a hex-dump section shows, by address.
std::vector<std::pair<DWORD, unsigned>> DumpedBytes(const std::vector<std::string>& lines,
                                                   std::size_t first) {
    std::vector<std::pair<DWORD, unsigned>> bytes;
    // An address, three spaces, then hex groups each followed by a space. The group width is left
    // open: "0x00001000   c0c1c2c3 c4 " gives five bytes from 0x1000 on.
    const std::regex row("0x([0-9a-f]{8})   ((?:[0-9a-f]+ )+)");
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::smatch match;
        if (!std::regex_match(lines[i], match, row)) {
            // The first line of another shape ends the section, so the bytes of a later dump are
            // not mixed in.
            break;
        }
        DWORD address = std::stoul(match[1].str(), nullptr, 16);
        std::string digits = match[2].str();
        // With the spaces gone, each two digits are one byte, however the row groups them.
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        for (std::size_t d = 0; d < digits.size(); d += 2) {
            bytes.emplace_back(address++, std::stoul(digits.substr(d, 2), nullptr, 16));
        }
    }
    return bytes;
}

class ReportWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives a valid record and context to the tests that call WriteAndRead or the reporter
        // directly, without WriteCaught.
        CatchOneFault();
        ASSERT_TRUE(g_caught);
        ComString folder(folder_.Utf8().c_str());
        reporter_.SetReportFolder(&folder);
    }

    // The names are built first because both the writing and the reading back depend on them. The
    // context is the caller's to alter, so a test can report a fault that never happened in that
    // form.
    std::vector<std::string> WriteAndRead(CONTEXT& context, EXCEPTION_RECORD& record) {
        EXCEPTION_POINTERS pointers{&record, &context};
        reporter_.BuildReportNames();
        reporter_.WriteReport(&pointers);
        return SplitCrLfLines(ReadWholeFile(WideFromUtf8(reporter_.ReportFileName().Text().c_str())));
    }

    // Faults and writes the report of the fault from the same frame.
    __attribute__((noinline)) std::vector<std::string> WriteCaught() {
        volatile unsigned char marker[kMarkerBytes];
        for (std::size_t i = 0; i < kMarkerBytes; ++i) {
            marker[i] = static_cast<unsigned char>(0xC0 + i);
        }
        // The array ends with this function, so afterwards g_marker serves as an address to look
        // up in the dump and must not be read through.
        g_marker = marker;
        // The fault happens in a deeper call, which puts Esp below the marker. The marker then
        // falls in the part of the stack dump above Esp, and this frame is still live while the
        // report is written.
        CatchOneFault();
        return WriteAndRead(g_context, g_record);
    }

    // Declared before the reporter and therefore destroyed after it: the folder is removed once
    // the reporter is gone.
    ScratchFolder folder_;
    CrashReporter reporter_;
};

TEST_F(ReportWriterTest, HeaderNamesTheFaultItsThreadAndProgram) {
    const std::vector<std::string> lines = WriteCaught();
    ASSERT_GT(lines.size(), 12u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(
        R"(Exception time: \d\d/\d\d/\d{4}, at \d\d:\d\d:\d\d\.)"))) << lines[0];
    // The number in parentheses is the same code read as signed: 3221225477 - 4294967296 =
    // -1073741819.
    EXPECT_EQ(lines[1], "Exception code: 0xC0000005 (-1073741819) ACCESS_VIOLATION.");
    // The fault was raised and reported on the test's own thread, so its ID is the one expected.
    const DWORD thread = GetCurrentThreadId();
    EXPECT_EQ(lines[2], Format("Current thread ID: %lu (0x%08lx).", thread, thread));
    EXPECT_EQ(lines[3], "Version information:");
    EXPECT_EQ(lines[4], "Application/module path: " + ExecutablePath());
    // The system version line may be missing. The memory line is then at index 5, otherwise at 6,
    // and the later lines are counted from it.
    const std::size_t memory = 5 + (lines[5].rfind("System version: Windows", 0) == 0 ? 1 : 0);
    EXPECT_TRUE(std::regex_match(lines[memory], std::regex(
        R"(System memory: \d+ Megabytes total, \d+ Megabytes free\.)"))) << lines[memory];
    EXPECT_EQ(lines[memory + 1], "");
    EXPECT_EQ(lines[memory + 2], "Exception module:  " + ExecutablePath() + ".");
    // The address is known from the context, but the offset in the section depends on the link, so
    // only its eight digits are checked.
    EXPECT_TRUE(std::regex_match(lines[memory + 3], std::regex(
        "Exception address: 0x" + Hex8(g_context.Eip) +
        R"(\. Section:Offset: 0x01:0x[0-9a-f]{8}\.)"))) << lines[memory + 3];
}

TEST_F(ReportWriterTest, RegistersAreTheCapturedContext) {
    const std::vector<std::string> lines = WriteCaught();
    const std::size_t heading = IndexOf(lines, "Registers");
    // Ten register lines follow the heading; the check keeps the loop below inside the report.
    ASSERT_LT(heading + 10, lines.size());
    EXPECT_EQ(lines[heading - 1], "");
    const CONTEXT& c = g_context;
    const std::vector<std::string> expected = {
        "   EAX: " + Hex8(c.Eax), "   EBX: " + Hex8(c.Ebx), "   ECX: " + Hex8(c.Ecx),
        "   EDX: " + Hex8(c.Edx), "   ESI: " + Hex8(c.Esi), "   EDI: " + Hex8(c.Edi),
        Format("   CS:EIP: %04lx:%08lx", c.SegCs, c.Eip),
        Format("   SS:ESP: %04lx:%08lx  EBP:%08lx", c.SegSs, c.Esp, c.Ebp),
        Format("   DS:%04lx  ES:%04lx  FS:%04lx  GS:%04lx", c.SegDs, c.SegEs, c.SegFs, c.SegGs),
        Format("   Flags: %08lx", c.EFlags)};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[heading + 1 + i], expected[i]);
    }
}

TEST_F(ReportWriterTest, ModulesListTheProgramInColumns) {
    const std::vector<std::string> lines = WriteCaught();
    const std::size_t heading = IndexOf(lines, "Loaded Modules");
    ASSERT_LT(heading + 3, lines.size());
    EXPECT_EQ(lines[heading + 1], "   Address          Size Module             Path");
    EXPECT_EQ(lines[heading + 2], "   " + std::string(94, '-'));
    const HMODULE program = GetModuleHandleW(nullptr);
    // A module handle is the module's load address, so the program's row can be found by its start
    // without knowing its place in the list.
    const std::string own = "   0x" + Hex8(reinterpret_cast<DWORD>(program)) + " ";
    const auto row = std::find_if(lines.begin() + heading, lines.end(), [&](const std::string& l) {
        return l.rfind(own, 0) == 0;
    });
    ASSERT_NE(row, lines.end());
    // The size is right-aligned in ten columns, and the 14-character name is padded by five spaces
    // to 19. The path is escaped before it joins the pattern, since its backslashes and dots mean
    // something there: C:\a.exe becomes C:\\a\.exe.
    EXPECT_TRUE(std::regex_match(*row, std::regex(
        own + R"([ \d]{10} test_crash\.exe {5})" + std::regex_replace(
            ExecutablePath(), std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)"))))
        << *row;
}

TEST_F(ReportWriterTest, CallStackNamesTheFunctionItsLineAndSource) {
    const std::vector<std::string> lines = WriteCaught();
    const std::size_t heading = IndexOf(lines, "Call stack:");
    ASSERT_LT(heading + 1, lines.size());
    EXPECT_EQ(lines[heading - 1], "");
    // The innermost frame comes straight after the heading, and it must be the faulting function,
    // not the handler or the writer.
    const std::string& first = lines[heading + 1];
    EXPECT_TRUE(StartsWithFrameOf(first, "FaultInKnownFunction")) << first;
    EXPECT_NE(first.find(Format("ReportWriterTest.cpp\", line %d: ", kFaultLine)),
              std::string::npos) << first;
    EXPECT_NE(first.find("__asm__ volatile(\"movl 0x10, %%eax\" ::: \"eax\");  // the known fault"),
              std::string::npos) << first;
}

TEST_F(ReportWriterTest, StackDataShowsTheCallersFrameAsInMemory) {
    const std::vector<std::string> lines = WriteCaught();
    const std::size_t heading = IndexOf(lines, "Stack data: (ESP is 0x" + Hex8(g_context.Esp) + ")");
    ASSERT_LT(heading, lines.size());
    const auto bytes = DumpedBytes(lines, heading + 1);
    // 384 bytes on each side of Esp, 768 in all, starting at Esp - 384.
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(bytes.front().first, g_context.Esp - 384);
    for (std::size_t i = 0; i < kMarkerBytes; ++i) {
        const DWORD address = reinterpret_cast<DWORD>(g_marker + i);
        const auto found = std::find_if(bytes.begin(), bytes.end(),
                                        [&](const auto& b) { return b.first == address; });
        // Fails too if the marker lies beyond the 384 bytes above Esp, which can happen when the
        // frames between it and the fault grow.
        ASSERT_NE(found, bytes.end());
        EXPECT_EQ(found->second, 0xC0 + i);  // as the frame held them
    }
}

TEST_F(ReportWriterTest, InstructionDataHoldsTheFaultingInstruction) {
    const std::vector<std::string> lines = WriteCaught();
    const std::size_t heading =
        IndexOf(lines, "Instruction data: (EIP is 0x" + Hex8(g_context.Eip) + ")");
    ASSERT_LT(heading, lines.size());
    const auto bytes = DumpedBytes(lines, heading + 1);
    // 128 bytes before Eip and 128 from Eip on, so the instruction itself starts at index 128.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.front().first, g_context.Eip - 128);
    const auto at = bytes.begin() + 128;
    for (std::size_t i = 0; i < sizeof(kFaultBytes); ++i) {
        EXPECT_EQ(at[i].second, kFaultBytes[i]);
    }
    // 256 bytes at 32 a line make eight lines after the heading, and nothing may follow them.
    EXPECT_EQ(heading + 1 + 8, lines.size());  // the report ends with the dump
}

// A page that can be read, between two that cannot.
class FencedPage {
public:
    FencedPage() {
        // All three pages start without access and the middle one is opened afterwards, so the
        // fences on both sides belong to the same allocation and no other memory can sit next to
        // the page.
        base_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, 3 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
        DWORD old = 0;
        VirtualProtect(base_ + kPage, kPage, PAGE_EXECUTE_READWRITE, &old);
        for (DWORD i = 0; i < kPage; ++i) {
            // Each byte holds the low eight bits of its offset in the page, so a dumped byte can
            // be checked from its address alone.
            base_[kPage + i] = static_cast<unsigned char>(i);
        }
    }
    // MEM_RELEASE wants the allocation's base and a size of zero, and frees the three pages
    // together.
    ~FencedPage() { VirtualFree(base_, 0, MEM_RELEASE); }
    DWORD Start() const { return reinterpret_cast<DWORD>(base_ + kPage); }
    static constexpr DWORD kPage = 4096;

private:
    unsigned char* base_;
};

TEST_F(ReportWriterTest, InstructionDataStopsAtUnreadablePagesAndKeepsTheLastShortLine) {
    FencedPage page;
    struct Case {
        DWORD eip;
        DWORD firstAddress;
        std::size_t count;
    };
    // The first window would begin 112 bytes before the page, so it loses those and keeps 16 + 128
    // = 144. The second begins 128 bytes before Eip and meets the fence 10 bytes after it, which
    // leaves 138. Neither count is a multiple of 32, so both dumps end in a short line.
    const Case cases[] = {
        {page.Start() + 16, page.Start(), 16 + 128},            // starts at the page
        {page.Start() + FencedPage::kPage - 10, page.Start() + FencedPage::kPage - 138, 138},
    };
    for (const Case& c : cases) {
        // Only Eip is moved; the other registers stay those of the real fault, so the rest of the
        // report has valid input.
        CONTEXT context = g_context;
        context.Eip = c.eip;
        const std::vector<std::string> lines = WriteAndRead(context, g_record);
        const std::size_t heading = IndexOf(lines, "Instruction data: (EIP is 0x" + Hex8(c.eip) + ")");
        ASSERT_LT(heading, lines.size());
        const auto bytes = DumpedBytes(lines, heading + 1);
        ASSERT_EQ(bytes.size(), c.count) << Hex8(c.eip);
        EXPECT_EQ(bytes.front().first, c.firstAddress);
        for (const auto& byte : bytes) {
            EXPECT_EQ(byte.second, (byte.first - page.Start()) & 0xFF);
        }
    }
}

TEST_F(ReportWriterTest, UnreadableCodeAndStackSayWhy) {
    CONTEXT context = g_context;
    context.Eip = 0;
    // 384 bytes below 0x10 would be below address zero, so no valid range can be formed around
    // this Esp.
    context.Esp = 0x10;
    const std::vector<std::string> lines = WriteAndRead(context, g_record);
    ASSERT_GE(lines.size(), 3u);
    // Counted from the end, because the length of the sections before them varies. Each unreadable
    // dump is a single line giving the reason, and the report still runs to its end.
    EXPECT_EQ(lines[lines.size() - 1], "   Instruction data is not readable -- Unable to get the EIP.");
    EXPECT_EQ(lines[lines.size() - 2], "   Stack data is not readable -- invalid range.");
    EXPECT_EQ(lines[lines.size() - 3], "Stack data: (ESP is 0x00000010)");
}

TEST_F(ReportWriterTest, StackNearItsBaseEndsWithAShortLine) {
    const DWORD stackBase = CrashSite::OfCurrentThread().stackBase;
    CONTEXT context = g_context;
    // 100 bytes are left above Esp, so the dump has 384 + 100 = 484 bytes and stops at the last
    // byte under the stack's base.
    context.Esp = stackBase - 100;
    const std::vector<std::string> lines = WriteAndRead(context, g_record);
    const std::size_t heading = IndexOf(lines, "Stack data: (ESP is 0x" + Hex8(context.Esp) + ")");
    ASSERT_LT(heading, lines.size());
    const auto bytes = DumpedBytes(lines, heading + 1);
    EXPECT_EQ(bytes.size(), 484u);
    EXPECT_EQ(bytes.back().first, stackBase - 1);
    // Fifteen full lines hold 480 bytes, so the sixteenth starts at Esp - 384 + 480 = Esp + 96 and
    // shows the last four bytes.
    EXPECT_TRUE(std::regex_match(lines[heading + 16],
                                 std::regex("0x" + Hex8(context.Esp + 96) + "   [0-9a-f]{8} ")))
        << lines[heading + 16];
}

TEST_F(ReportWriterTest, OptionsLeaveOutTheirSections) {
    // Options stay set on the reporter from one report to the next, so the header remains off for
    // the whole test.
    reporter_.SetOption(SectionHeader, false);
    std::vector<std::string> lines = WriteCaught();
    ASSERT_GE(lines.size(), 2u);
    // The blank line belongs to the register section, so it stays when there is no header before
    // it.
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Registers");

    reporter_.SetOption(SectionCallStack, false);
    lines = WriteCaught();
    for (const char* absent : {"Loaded Modules", "Call stack:"}) {
        EXPECT_EQ(IndexOf(lines, absent), lines.size()) << absent;
    }
    // Without the call stack section the report ends at the registers: modules, stack data and
    // instruction data are gone as well.
    EXPECT_EQ(lines.back().rfind("   Flags: ", 0), 0u);

    reporter_.SetOption(SectionCallStack, true);
    // Switched off alone, the module list goes and the call stack stays.
    reporter_.SetOption(SectionModules, false);
    lines = WriteCaught();
    EXPECT_EQ(IndexOf(lines, "Loaded Modules"), lines.size());
    EXPECT_LT(IndexOf(lines, "Call stack:"), lines.size());
}

TEST_F(ReportWriterTest, ARewrittenReportKeepsNoStaleTailAndLookupsWorkAgain) {
    const std::vector<std::string> first = WriteCaught();
    const std::wstring path = WideFromUtf8(reporter_.ReportFileName().Text().c_str());
    // Makes the file 5000 bytes longer than the report just written, so that writing over it
    // without cutting it short would leave tildes at the end.
    const std::string longer = ReadWholeFile(path) + std::string(5000, '~');
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, longer.data(), static_cast<DWORD>(longer.size()), &written, nullptr);
    CloseHandle(file);

    EXCEPTION_POINTERS pointers{&g_record, &g_context};
    // BuildReportNames is not called again, which keeps the path the same.
    reporter_.WriteReport(&pointers);  // the same name again
    const std::string again = ReadWholeFile(path);
    EXPECT_EQ(again.find('~'), std::string::npos);
    const std::vector<std::string> lines = SplitCrLfLines(again);
    // The symbol library was cleaned up after the first report; the second
    // still names the function.
    const std::size_t heading = IndexOf(lines, "Call stack:");
    ASSERT_LT(heading + 1, lines.size());
    EXPECT_TRUE(StartsWithFrameOf(lines[heading + 1], "FaultInKnownFunction"))
        << lines[heading + 1];
}

}  // namespace

namespace {

// The stream types a dump's directory lists.
std::vector<std::uint32_t> DumpStreamTypes(const std::string& dump) {
    std::vector<std::uint32_t> types;
    // Reads four bytes as a little-endian number, or zero past the end. An empty dump therefore
    // counts no streams and gives an empty list.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        if (at + 4 <= dump.size()) {
            std::memcpy(&value, dump.data() + at, 4);
        }
        return value;
    };
    for (std::uint32_t i = 0; i < word(8); ++i) {
        // The header holds the stream count at offset 8 and the directory's offset at 12; each
        // directory entry is 12 bytes and starts with its type.
        types.push_back(word(word(12) + i * 12));
    }
    return types;
}

TEST_F(ReportWriterTest, ADumpReplacesAnOlderFileOfItsNameAndFullMemoryAddsTheMemoryStream) {
    constexpr std::uint32_t kMemory64ListStream = 9;
    // SetUp sets just the folder, so the names must be built before the stale file can be put
    // where the dump will go.
    reporter_.BuildReportNames();
    const std::wstring path = WideFromUtf8(reporter_.DumpFileName().Text().c_str());
    // Eight megabytes, meant to be more than a normal dump takes: any remainder of the old file
    // would show in the size or in a last byte of J.
    const std::string stale(8 << 20, 'J');
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, stale.data(), static_cast<DWORD>(stale.size()), &written, nullptr);
    CloseHandle(file);

    EXCEPTION_POINTERS pointers{&g_record, &g_context};
    reporter_.WriteMiniDump(&pointers);
    const std::string normal = ReadWholeFile(path);
    ASSERT_GE(normal.size(), 32u);
    EXPECT_EQ(normal.substr(0, 4), "MDMP");
    EXPECT_LT(normal.size(), stale.size());
    EXPECT_NE(normal.back(), 'J');
    const std::vector<std::uint32_t> normalTypes = DumpStreamTypes(normal);
    EXPECT_EQ(std::count(normalTypes.begin(), normalTypes.end(), kMemory64ListStream), 0);

    reporter_.SetOption(FullMemoryDump, true);
    // Writes over the normal dump under the same name, so the file read next is the full one.
    reporter_.WriteMiniDump(&pointers);
    const std::vector<std::uint32_t> fullTypes = DumpStreamTypes(ReadWholeFile(path));
    EXPECT_EQ(std::count(fullTypes.begin(), fullTypes.end(), kMemory64ListStream), 1);
}

}  // namespace
