/*
 * Checks how the reporter lists, finds and deletes its earlier files, and that it leaves other
 * files alone. The fixture points a reporter at a scratch folder filled with four decoys;
 * MakeBothCrashes adds the report and dump of two crashes and sets their write times. The tests
 * then compare the reporter's return values with what is left in the folder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "crash/CrashReporter.h"

// Finding and removing earlier reports in a real folder that also holds
// files the reporter never wrote.

namespace {

// Two crashes one second apart, named with the reporter's default base names and a time stamp. The
// tests never set these names, so a change of the defaults breaks them.
const wchar_t* const kOlderReport = L"Exception Report 2006.05.17 14.03.09.txt";
const wchar_t* const kOlderDump = L"Minidump 2006.05.17 14.03.09.mdmp";
const wchar_t* const kNewerReport = L"Exception Report 2006.05.17 14.03.10.txt";
const wchar_t* const kNewerDump = L"Minidump 2006.05.17 14.03.10.mdmp";
// Near misses: the right extension with a foreign name, or the right name with a longer ending. A
// Windows search for *.txt can also return .txtx files through their short names, so the wildcard
// alone is not enough.
const wchar_t* const kDecoys[] = {L"readme.txt", L"notes.mdmp", L"Exception Report x.txtx",
                                  L"Minidump.mdmp.bak"};

void SetWriteTime(const ScratchFolder& folder, const wchar_t* name, DWORD secondsAgo) {
    HANDLE file = CreateFileW((folder.Wide() + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two halves so that the subtraction can borrow across them.
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    // File times count units of 100 nanoseconds, 10,000,000 to the second; 100 seconds are
    // 1,000,000,000 units.
    time.QuadPart -= std::uint64_t{secondsAgo} * 10000000;
    FILETIME written{time.LowPart, time.HighPart};
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

class Housekeeping : public ::testing::Test {
protected:
    void SetUp() override {
        ComString path(folder_.Utf8().c_str());
        reporter_.SetReportFolder(&path);
        for (const wchar_t* decoy : kDecoys) {
            folder_.MakeFile(decoy);
        }
    }

    void MakeBothCrashes() {
        for (const wchar_t* name : {kOlderReport, kOlderDump, kNewerReport, kNewerDump}) {
            folder_.MakeFile(name);
        }
        // Files created in quick succession would have nearly equal times, so the ages are set by
        // hand: 100 seconds for the older pair, 10 for the newer.
        SetWriteTime(folder_, kOlderReport, 100);
        SetWriteTime(folder_, kOlderDump, 100);
        SetWriteTime(folder_, kNewerReport, 10);
        SetWriteTime(folder_, kNewerDump, 10);
    }

    std::string InFolder(const wchar_t* name) const { return Utf8FromWide(folder_.Wide() + name); }

    // Declared before the reporter and so destroyed after it: the folder is removed once the
    // reporter is gone.
    ScratchFolder folder_;
    CrashReporter reporter_;
};

TEST_F(Housekeeping, DecoysAloneAreNoReports) {
    EXPECT_FALSE(reporter_.HasReports());
    EXPECT_EQ(reporter_.DeleteAllReports(), 0u);
    EXPECT_EQ(folder_.Names().size(), 4u);
}

TEST_F(Housekeeping, ListsTextReportsBeforeDumpsWithTheFolderInFront) {
    MakeBothCrashes();
    PooledVector<ComString> paths;
    reporter_.ListReportFiles(paths);
    std::vector<std::string> listed;
    for (const ComString& path : paths) {
        listed.push_back(path.Text().c_str());
    }
    // Both text reports come first, then both dumps, with the older file leading in each group.
    EXPECT_EQ(listed, (std::vector<std::string>{InFolder(kOlderReport), InFolder(kNewerReport),
                                                InFolder(kOlderDump), InFolder(kNewerDump)}));
    EXPECT_TRUE(reporter_.HasReports());
}

TEST_F(Housekeeping, DeleteAllRemovesOnlyTheReportersFiles) {
    MakeBothCrashes();
    EXPECT_EQ(reporter_.DeleteAllReports(), 4u);
    std::vector<std::wstring> left = folder_.Names();
    std::vector<std::wstring> decoys(std::begin(kDecoys), std::end(kDecoys));
    // Names() returns a sorted list, so the decoys must be sorted to compare equal.
    std::sort(decoys.begin(), decoys.end());
    EXPECT_EQ(left, decoys);
}

TEST_F(Housekeeping, EmptyBaseNamesMatchNothing) {
    MakeBothCrashes();
    // An empty base name treated as a plain prefix would fit readme.txt and notes.mdmp too. All
    // eight files, four decoys and four reports, must survive.
    ComString empty;
    reporter_.SetReportBaseNames(&empty, &empty);
    EXPECT_FALSE(reporter_.HasReports());
    EXPECT_EQ(reporter_.DeleteAllReports(), 0u);
    EXPECT_EQ(folder_.Names().size(), 8u);
}

TEST_F(Housekeeping, NewestPairIsTheLaterCrashAndDeletesAsAPair) {
    MakeBothCrashes();
    ComString report;
    ComString dump;
    EXPECT_TRUE(reporter_.FindNewestReportPair(&report, &dump));
    EXPECT_EQ(report.Text().c_str(), InFolder(kNewerReport));
    EXPECT_EQ(dump.Text().c_str(), InFolder(kNewerDump));
    EXPECT_EQ(reporter_.DeleteNewestReportPair(), 2u);
    EXPECT_FALSE(folder_.Exists(kNewerReport));
    EXPECT_FALSE(folder_.Exists(kNewerDump));
    EXPECT_TRUE(folder_.Exists(kOlderReport));
}

TEST_F(Housekeeping, ALoneDumpFillsOnlyTheDumpPath) {
    folder_.MakeFile(kOlderDump);
    // The earlier text shows that the report path is not written when there is no report. The
    // result is false for half a pair, yet deleting still removes the dump and counts 1.
    ComString report("kept");
    ComString dump;
    EXPECT_FALSE(reporter_.FindNewestReportPair(&report, &dump));
    EXPECT_EQ(report.Text(), "kept");
    EXPECT_EQ(dump.Text().c_str(), InFolder(kOlderDump));
    EXPECT_EQ(reporter_.DeleteNewestReportPair(), 1u);
}

TEST_F(Housekeeping, NoReportsNoPair) {
    ComString report;
    ComString dump;
    EXPECT_FALSE(reporter_.FindNewestReportPair(&report, &dump));
    EXPECT_EQ(reporter_.DeleteNewestReportPair(), 0u);
}

}  // namespace
