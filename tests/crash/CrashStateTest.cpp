/*
 * Exercises the reporter inside the test process, without a real crash, and checks the small
 * debugging helpers. The tests build a CrashReporter, change it and look at its getters, at
 * CurrentCrashReporter and at the filter registered with the system. Those last two belong to the
 * whole process, so a test must leave them as it found them or later tests see its leftovers.
 * RecordingListener stands in both for a listener and for a reference-counted object, while
 * ProbePages supplies memory with known protections.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "crash/CrashReporter.h"
#include "crash/DebugHelpers.h"
#include "crash/ExceptionCodeName.h"

// The reporter's state: folder, options, listeners and their messages, the
// filter's registration and its answer; the debugging helpers beside it.

namespace {

// Counts its references and keeps the types it was told.
class RecordingListener : public CrashListener {
public:
    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return ++count; }
    // Nothing is deleted at zero, so listeners can live on the stack and their count can be read
    // after the reporter has let go.
    std::uint32_t Release() override { return --count; }
    bool OnCrashMessage(KPMessage* message) override {
        // Copies the type out, so the record does not depend on how long the message lives.
        types.push_back(message->GetType());
        return true;
    }

    std::uint32_t count = 0;
    std::vector<std::uint32_t> types;
};

// Windows has no call that reads the filter, but setting one returns the previous one. The filter
// is therefore replaced by null for a moment and put straight back.
LPTOP_LEVEL_EXCEPTION_FILTER CurrentSystemFilter() {
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    return current;
}

// Seven is none of the three standard filter answers (-1, 0, 1), so seeing it proves that this
// filter was asked.
LONG WINAPI AnswersSeven(EXCEPTION_POINTERS*) { return 7; }

TEST(CrashReporterState, StartsWithTheDefaults) {
    CrashReporter reporter;
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(reporter.GetOption(i)) << i;
    }
    EXPECT_FALSE(reporter.GetOption(FullMemoryDump));
    EXPECT_FALSE(reporter.GetHandled());
    EXPECT_TRUE(reporter.IsInstalled());
    EXPECT_EQ(CurrentCrashReporter, &reporter);
    // Until BuildReportNames runs, the names carry neither folder nor time stamp.
    EXPECT_EQ(reporter.ReportFileName().Text(), "Exception Report.txt");
    EXPECT_EQ(reporter.DumpFileName().Text(), "Minidump.mdmp");
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string folder = Utf8FromWide(path);
    // Cuts after the last backslash: in C:\t\a.exe it is at index 4, so five characters stay,
    // C:\t\.
    folder.resize(folder.rfind('\\') + 1);
    EXPECT_EQ(reporter.ReportFolder().Text().c_str(), folder);
}

TEST(CrashReporterState, OptionsAboveSevenAreIgnored) {
    CrashReporter reporter;
    // The first index past the range and the largest possible one; neither may set anything.
    reporter.SetOption(8, true);
    reporter.SetOption(0xFFFFFFFF, true);
    EXPECT_FALSE(reporter.GetOption(8));
    // Handled is one of the numbered options, so SetHandled and GetOption must agree.
    reporter.SetHandled(true);
    EXPECT_TRUE(reporter.GetOption(Handled));
}

TEST(CrashReporterState, ReportFolderEndsWithOneSeparator) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // One reporter takes the cases in this order. The last row expects the folder stored by the
    // row before it, so the rows cannot be reordered freely.
    const Case cases[] = {
        {"C:\\Reports", "C:\\Reports\\"},
        {"C:\\Reports\\", "C:\\Reports\\"},
        {"C:/Reports/", "C:/Reports/"},
        {"", "C:/Reports/"},  // an empty path leaves the folder alone
    };
    CrashReporter reporter;
    for (const Case& c : cases) {
        ComString path(c.given);
        reporter.SetReportFolder(&path);
        EXPECT_EQ(reporter.ReportFolder().Text(), c.stored) << c.given;
    }
}

TEST(CrashReporterState, ReportNamesComeFromOneReadingOfTheClock) {
    ScratchFolder folder;
    CrashReporter reporter;
    ComString path(folder.Utf8().c_str());
    reporter.SetReportFolder(&path);
    ComString report("Report");
    ComString dump("Dump");
    reporter.SetReportBaseNames(&report, &dump);
    reporter.BuildReportNames();
    // The parentheses capture the stamp without its leading space, such as 2006.05.17 14.03.09.
    // Comparing the two captures shows that report and dump share one time; two readings of the
    // clock could fall on either side of a second.
    const std::string stamp = R"( (\d{4}\.\d\d\.\d\d \d\d\.\d\d\.\d\d))";
    std::smatch reportMatch;
    std::smatch dumpMatch;
    const std::string reportName = reporter.ReportFileName().Text().c_str();
    const std::string dumpName = reporter.DumpFileName().Text().c_str();
    ASSERT_TRUE(std::regex_match(reportName, reportMatch,
                                 std::regex(std::regex_replace(folder.Utf8(), std::regex(R"(\\)"), R"(\\)") +
                                            "Report" + stamp + R"(\.txt)")))
        << reportName;
    ASSERT_TRUE(std::regex_match(dumpName, dumpMatch, std::regex(".*Dump" + stamp + R"(\.mdmp)")));
    EXPECT_EQ(reportMatch[1], dumpMatch[1]);
}

TEST(CrashReporterState, AFolderThatCannotBeMadeGivesTheExecutablesFolder) {
    CrashReporter reporter;
    const std::string executableFolder = reporter.ReportFolder().Text().c_str();
    // The test needs a machine without a Q: drive, so that creating the folder fails.
    ComString missing("Q:\\no such drive\\reports");
    reporter.SetReportFolder(&missing);
    reporter.BuildReportNames();
    // The fallback applies to the built file name alone; the configured folder keeps the value it
    // was given, as the next check shows.
    EXPECT_EQ(std::string(reporter.ReportFileName().Text().c_str()).rfind(executableFolder, 0), 0u);
    EXPECT_EQ(reporter.ReportFolder().Text(), "Q:\\no such drive\\reports\\");
}

TEST(CrashReporterState, ListenersAreToldInOrderAndRemovedWithAllTheirEntries) {
    // Declared outside the inner scope because the reporter's destructor still calls Release on
    // its listeners.
    RecordingListener first;
    RecordingListener second;
    {
        CrashReporter reporter;
        reporter.AddListener(&first);
        reporter.AddListener(&second);
        // A second entry for the same listener takes a second reference and brings it each message
        // twice. The single RemoveListener below must drop both entries and both references.
        reporter.AddListener(&first);
        EXPECT_EQ(first.count, 2u);
        reporter.Notify(CrashReportBegin);
        EXPECT_EQ(first.types, (std::vector<std::uint32_t>{0x0B627AD2, 0x0B627AD2}));
        EXPECT_EQ(second.types, (std::vector<std::uint32_t>{0x0B627AD2}));
        reporter.RemoveListener(&first);
        EXPECT_EQ(first.count, 0u);
        reporter.Notify(CrashReportEnd);
        // Still the two begin messages: a removed listener hears nothing of the end.
        EXPECT_EQ(first.types.size(), 2u);
        EXPECT_EQ(second.types.back(), 0x0B627AD3u);
    }
    EXPECT_EQ(second.count, 0u) << "the destructor releases the listeners";
}

TEST(CrashReporterState, InstallKeepsTheFirstPreviousFilterAndGivesItBack) {
    const LPTOP_LEVEL_EXCEPTION_FILTER before = CurrentSystemFilter();
    {
        CrashReporter reporter;
        EXPECT_EQ(CurrentSystemFilter(), &CrashFilterEntry);
        // The constructor has already installed the filter. Had this second call stored the
        // system's current filter as the previous one, that would be CrashFilterEntry itself, and
        // Install(false) could not restore the one from before.
        EXPECT_TRUE(reporter.Install(true));
        reporter.Install(false);
        EXPECT_FALSE(reporter.IsInstalled());
        EXPECT_EQ(CurrentSystemFilter(), before);
        SetUnhandledExceptionFilter(&AnswersSeven);
        reporter.Install(false);  // not installed: the system's filter stays
        EXPECT_EQ(CurrentSystemFilter(), &AnswersSeven);
        // Replaces the test's own filter before the reporter goes, so that AnswersSeven does not
        // stay registered for later tests.
        SetUnhandledExceptionFilter(before);
    }
    EXPECT_EQ(CurrentSystemFilter(), before);
    EXPECT_EQ(CurrentCrashReporter, nullptr);
}

TEST(CrashReporterState, ASecondReporterNeverChainsToTheLibrarysOwnFilter) {
    const LPTOP_LEVEL_EXCEPTION_FILTER before = CurrentSystemFilter();
    // Made with new so that the older reporter can be destroyed while the newer one lives, an
    // order that nested scopes cannot give.
    auto* first = new CrashReporter;
    {
        CrashReporter second;
        EXPECT_EQ(CurrentCrashReporter, &second);
        delete first;  // the older reporter leaves the newer one current
        EXPECT_EQ(CurrentCrashReporter, &second);
        EXPECT_EQ(CurrentSystemFilter(), &CrashFilterEntry);
    }
    EXPECT_EQ(CurrentCrashReporter, nullptr);
    // The chain ends where it began, not in the library's own filter.
    EXPECT_EQ(CurrentSystemFilter(), before);
}

TEST(CrashReporterState, FilterAnswerFollowsTheOptionAndTheDebugger) {
    EXCEPTION_RECORD record = {};
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers{&record, &context};
    // A handled crash wins over everything, even over a previous filter. Otherwise the previous
    // filter's answer is passed on, and without one the search continues.
    EXPECT_EQ(AnswerAfterCrash(true, false, nullptr, &pointers), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(AnswerAfterCrash(true, true, &AnswersSeven, &pointers), EXCEPTION_EXECUTE_HANDLER);
    // The debugger's branch, which Wine never reaches (it does not call the
    // filter with a debugger attached).
    EXPECT_EQ(AnswerAfterCrash(false, true, nullptr, &pointers), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(AnswerAfterCrash(false, true, &AnswersSeven, &pointers), 7);
}

TEST(CrashReporterState, FilterEntryWithoutAReporterLetsTheSystemGoOn) {
    // Holds when earlier tests have destroyed their reporters. It is an ASSERT because the null
    // pointers passed next are meant for the case without a reporter.
    ASSERT_EQ(CurrentCrashReporter, nullptr);
    EXPECT_EQ(CrashFilterEntry(nullptr), EXCEPTION_CONTINUE_SEARCH);
}

TEST(ExceptionCodeNames, SystemCodesByNameOthersFromTheMessageTable) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0xC0000005, "ACCESS_VIOLATION"}, {0x80000003, "BREAKPOINT"},
        {0xC00000FD, "STACK_OVERFLOW"},   {0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {0x80000001, "GUARD_PAGE"},       {0xC0000096, "PRIV_INSTRUCTION"},
        {0x12345678, ""},  // NTDLL has no message for it (Wine has no table at all)
    };
    for (const auto& c : cases) {
        // Starts with some text so that the unknown code shows the name being emptied, not merely
        // left alone.
        ComString name("old text");
        ExceptionCodeName(c.first, &name);
        EXPECT_EQ(name.Text(), c.second) << std::hex << c.first;
    }
}

// Three pages: readable, guard, no access; then one read-only.
class ProbePages : public ::testing::Test {
protected:
    // One allocation keeps the four pages adjacent: offset 0 read-write, 4096 guard, 8192 no
    // access, 12288 read-only. VirtualProtect fails without a place for the old protection, hence
    // the otherwise unused variable.
    void SetUp() override {
        base_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + kPage, kPage, PAGE_READWRITE | PAGE_GUARD, &old);
        VirtualProtect(base_ + 2 * kPage, kPage, PAGE_NOACCESS, &old);
        VirtualProtect(base_ + 3 * kPage, kPage, PAGE_READONLY, &old);
    }
    void TearDown() override { VirtualFree(base_, 0, MEM_RELEASE); }

    static constexpr DWORD kPage = 4096;
    unsigned char* base_ = nullptr;
};

TEST_F(ProbePages, ReadableAndWritableAskThePagesAndNeverTouchAGuard) {
    struct Case {
        DWORD offset;
        DWORD size;
        bool readable;
        bool writable;
    };
    // The second row covers bytes 4092 to 4099, of which the last four lie on the guard page, so
    // the whole range is refused. An empty range is accepted for both questions, even on the
    // read-only page.
    const Case cases[] = {
        {0, kPage, true, true},
        {kPage - 4, 8, false, false},  // runs into the guard page
        {kPage, 1, false, false},
        {2 * kPage, 1, false, false},
        {3 * kPage, kPage, true, false},
        {3 * kPage, 0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsReadable(base_ + c.offset, c.size), c.readable) << c.offset << "+" << c.size;
        EXPECT_EQ(IsWritable(base_ + c.offset, c.size), c.writable) << c.offset << "+" << c.size;
    }
    // Any access to a guard page raises an exception and clears PAGE_GUARD. Finding the flag still
    // set shows that the helpers asked about the page and did not touch it.
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(base_ + kPage, &region, sizeof(region));
    EXPECT_NE(region.Protect & PAGE_GUARD, 0u) << "the guard is still armed";
    EXPECT_FALSE(IsReadable(nullptr, 1));
    int local = 0;
    EXPECT_TRUE(IsWritable(&local, sizeof(local)));
}

TEST_F(ProbePages, ObjectPointersNeedATableThatCanBeRead) {
    // The single entry is null and the object still counts as valid, so the table has to be
    // readable but its entries need not point anywhere.
    void* table[1] = {nullptr};
    void* object = table;  // first word: a pointer to readable memory
    EXPECT_TRUE(IsValidObjectPointer(&object));
    // Here the object itself can be read but its table cannot; in the last check below the object
    // cannot be read either.
    void* intoNoAccess = base_ + 2 * kPage;
    EXPECT_FALSE(IsValidObjectPointer(&intoNoAccess));
    EXPECT_FALSE(IsValidObjectPointer(nullptr));
    EXPECT_FALSE(IsValidObjectPointer(base_ + 2 * kPage));
}

TEST(DebugHelpers, ObjectAliveOnlyWithAReferenceBesidesTheProbe) {
    RecordingListener object;
    EXPECT_FALSE(IsObjectAlive(nullptr));
    EXPECT_FALSE(IsObjectAlive(&object));  // 0 -> 1: not released again
    EXPECT_EQ(object.count, 1u);
    // The probe takes the count from 1 to 2, finds another owner and gives its own reference back.
    // From 0 it would be the sole owner, and on a real object a release would then destroy it.
    EXPECT_TRUE(IsObjectAlive(&object));
    EXPECT_EQ(object.count, 1u);
}

std::vector<std::uint32_t> g_forwarded;
void RecordEvent(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t e) {
    g_forwarded = {a, b, c, d, e};
}

TEST(DebugHelpers, SmallHelpersAnswerAsTheirCallersExpect) {
    // The answer is 1 with and without a hook. The hook receives the first three and the last two
    // arguments; the fourth and fifth are not passed to it.
    EXPECT_EQ(ForwardDebugEvent(1, 2, 3, 4, 5, 6, 7), 1u);
    SetDebugEventHook(&RecordEvent);
    EXPECT_EQ(ForwardDebugEvent(1, 2, 3, 4, 5, 6, 7), 1u);
    // The hook is shared by the process, so it is cleared before the test goes on.
    SetDebugEventHook(nullptr);
    EXPECT_EQ(g_forwarded, (std::vector<std::uint32_t>{1, 2, 3, 6, 7}));

    SetDebuggerThreadName("crash test", GetCurrentThreadId());  // returns
    EXPECT_TRUE(DebugPrint("%s %d", "value", 5));
    // Text that comes out empty after formatting is reported as not printed.
    EXPECT_FALSE(DebugPrint("%s", ""));
    int local = 0;
    EXPECT_TRUE(IsOnCurrentStack(&local));
    // A static variable lies in the program's data, outside any thread's stack.
    static int outside = 0;
    EXPECT_FALSE(IsOnCurrentStack(&outside));
    // The answer depends on how the tests are run, so the check is just that two calls agree.
    EXPECT_EQ(IsDebuggerAttached(), IsDebuggerAttached());
}

}  // namespace
