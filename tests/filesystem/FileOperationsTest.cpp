#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "FileTestSupport.h"
#include "filesystem/FileOperations.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

ComString Path(const std::string& utf8) {
    return ComString(utf8.c_str());
}

std::uint64_t SystemFreeSpaceOfC() {
    ULARGE_INTEGER free{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &free, nullptr, nullptr));
    return free.QuadPart;
}

// Other programs write meanwhile, however long the machine takes between
// the calls: the answer lies within 64 MB of the system's figures asked
// just before and just after it.
template <typename Query>
void ExpectFreeSpaceOfC(Query query) {
    const std::uint64_t before = SystemFreeSpaceOfC();
    const std::uint64_t free = query();
    const std::uint64_t after = SystemFreeSpaceOfC();
    constexpr std::uint64_t kOthersWrites = 64u << 20;
    EXPECT_GE(free + kOthersWrites, std::min(before, after)) << free << " against " << before;
    EXPECT_LE(free, std::max(before, after) + kOthersWrites) << free << " against " << before;
}

// Every test runs twice: with the system's wide calls and as the 9x family,
// whose table has none, so the ANSI branch is taken.
class FileOperations : public ::testing::TestWithParam<bool> {
protected:
    EntryForms forms_{GetParam()};
    ScratchFolder scratch_;
};

INSTANTIATE_TEST_SUITE_P(BothForms, FileOperations, ::testing::Bool(), FormName);

TEST_P(FileOperations, AMissingPathHasNoAttributesAndTakesNone) {
    const ComString missing = Path(scratch_ / "missing");
    for (std::uint32_t mask : {0x0u, 0x8u, 0x20u, 0x2u}) {
        EXPECT_FALSE(HasFileAttributes(missing, mask)) << mask;
    }
    EXPECT_FALSE(SetFileAttributeMask(missing, 0x20, true));
    EXPECT_FALSE(SetFileAttributeMask(missing, 0x0, true));
    EXPECT_FALSE(FileExists(missing));
}

TEST_P(FileOperations, AttributesAreTestedAndSetByMask) {
    const std::string file = scratch_ / "f.txt";
    WriteFileBytes(file, "x");
    const ComString path = Path(file);
    EXPECT_TRUE(HasFileAttributes(path, 0));
    EXPECT_TRUE(HasFileAttributes(path, FileAttributeWritable));
    EXPECT_FALSE(HasFileAttributes(path, FileAttributeDirectory));
    EXPECT_TRUE(HasFileAttributes(Path(scratch_.Path()), FileAttributeDirectory));

    ASSERT_TRUE(SetFileAttributeMask(path, FileAttributeHidden, true));
    EXPECT_TRUE(HasFileAttributes(path, FileAttributeHidden));
    // The read-only bit applies after the writable bit, so it wins.
    ASSERT_TRUE(SetFileAttributeMask(path, FileAttributeWritable | FileAttributeReadOnly, true));
    EXPECT_TRUE(HasFileAttributes(path, FileAttributeReadOnly));
    EXPECT_FALSE(HasFileAttributes(path, FileAttributeWritable));
    // The directory bit cannot be set: nothing changes.
    EXPECT_FALSE(SetFileAttributeMask(path, FileAttributeDirectory | FileAttributeReadOnly, false));
    EXPECT_TRUE(HasFileAttributes(path, FileAttributeReadOnly));
    ASSERT_TRUE(SetFileAttributeMask(path, FileAttributeReadOnly | FileAttributeHidden, false));
    EXPECT_TRUE(HasFileAttributes(path, FileAttributeWritable));
}

// An ordinary file named x.lnk counts as a shortcut: the resolver knows it
// by its extension, whatever it holds.
TEST_P(FileOperations, ShortcutsAreKnownByTheirExtension) {
    WriteFileBytes(scratch_ / "x.lnk", "no link");
    WriteFileBytes(scratch_ / "x.txt", "text");
    EXPECT_TRUE(HasFileAttributes(Path(scratch_ / "x.lnk"), FileAttributeShortcut));
    EXPECT_FALSE(HasFileAttributes(Path(scratch_ / "x.txt"), FileAttributeShortcut));
    EXPECT_TRUE(HasFileAttributes(Path(scratch_ / "x.txt"),
                                  FileAttributeShortcut | FileAttributeSkipShortcutTest));
}

TEST_P(FileOperations, CopyMoveAndDelete) {
    const std::string a = scratch_ / "a", b = scratch_ / "b", c = scratch_ / "c";
    WriteFileBytes(a, "first");
    WriteFileBytes(b, "second");
    EXPECT_FALSE(CopyFileTo(Path(a), Path(b), false));
    EXPECT_EQ(ReadFileBytes(b), "second");
    EXPECT_TRUE(CopyFileTo(Path(a), Path(b), true));
    EXPECT_EQ(ReadFileBytes(b), "first");
    EXPECT_TRUE(MoveFileTo(Path(b), Path(c)));
    EXPECT_FALSE(PathExists(b));
    EXPECT_TRUE(DeleteFileAt(Path(c)));
    EXPECT_FALSE(DeleteFileAt(Path(c)));
}

TEST_P(FileOperations, SizesBelow4GbOnly) {
    WriteFileBytes(scratch_ / "small", std::string(1234, 's'));
    EXPECT_EQ(GetFileSizeByPath(Path(scratch_ / "small")), 1234u);
    EXPECT_EQ(GetFileSizeByPath(Path(scratch_ / "sm*")), 1234u);
    EXPECT_EQ(GetFileSizeByPath(Path(scratch_ / "missing")), kUnknownFileSize);
    // 5 GB would give 1 GB in 32 bits: a size that does not fit is unknown.
    MakeSparseFile(scratch_ / "big", 5ull << 30);
    EXPECT_EQ(GetFileSizeByPath(Path(scratch_ / "big")), kUnknownFileSize);
    MakeSparseFile(scratch_ / "edge", 0xFFFFFFFEull);
    EXPECT_EQ(GetFileSizeByPath(Path(scratch_ / "edge")), 0xFFFFFFFEu);
}

TEST_P(FileOperations, EnsureFileExistsCreatesAndTruncates) {
    const std::string file = scratch_ / "ensure";
    ASSERT_TRUE(EnsureFileExists(Path(file), false));
    EXPECT_TRUE(PathExists(file));
    WriteFileBytes(file, "content");
    EXPECT_TRUE(EnsureFileExists(Path(file), false));
    EXPECT_EQ(ReadFileBytes(file), "content");
    EXPECT_TRUE(EnsureFileExists(Path(file), true));
    EXPECT_EQ(ReadFileBytes(file), "");
    EXPECT_FALSE(EnsureFileExists(Path(scratch_ / "no\\such\\dir"), false));
}

// A mapped view keeps the file from being cut: the truncation fails, and
// so does the call.
TEST_P(FileOperations, EnsureFileExistsReportsATruncationThatFails) {
    const std::string file = scratch_ / "mapped";
    WriteFileBytes(file, std::string(4096, 'm'));
    HANDLE handle = CreateFileW(Wide(file).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(EnsureFileExists(Path(file), true));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(handle);
    EXPECT_EQ(ReadFileBytes(file).size(), 4096u);
}

TEST_P(FileOperations, CanWriteFileLeavesNothingBehind) {
    const std::string fresh = scratch_ / "probe";
    EXPECT_TRUE(CanWriteFile(Path(fresh)));
    EXPECT_FALSE(PathExists(fresh));
    EXPECT_FALSE(CanWriteFile(Path(scratch_ / "no\\such\\dir\\probe")));

    const std::string existing = scratch_ / "existing";
    WriteFileBytes(existing, "kept");
    EXPECT_TRUE(CanWriteFile(Path(existing)));
    EXPECT_EQ(ReadFileBytes(existing), "kept");

    HANDLE held = CreateFileW(Wide(existing).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    EXPECT_FALSE(CanWriteFile(Path(existing)));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(existing), "kept");
}

TEST_P(FileOperations, TimesAreSetOneAtATime) {
    const std::string file = scratch_ / "times";
    WriteFileBytes(file, "t");
    const ComString path = Path(file);
    ASSERT_TRUE(SetFileTimeByPath(path, FileTimeModified, 1000000000));
    ASSERT_TRUE(SetFileTimeByPath(path, FileTimeAccessed, 1100000000));
    EXPECT_EQ(GetFileTimeByPath(path, FileTimeModified), 1000000000u);
    EXPECT_EQ(GetFileTimeByPath(path, FileTimeAccessed), 1100000000u);
    EXPECT_NE(GetFileTimeByPath(path, FileTimeCreated), 0u);
    EXPECT_EQ(GetFileTimeByPath(path, 4), 0u);
    EXPECT_FALSE(SetFileTimeByPath(path, FileTimeCreated, 5));
    EXPECT_EQ(GetFileTimeByPath(Path(scratch_ / "missing"), FileTimeModified), 0u);
}

TEST_P(FileOperations, ByteSumsWrapAt32Bits) {
    WriteFileBytes(scratch_ / "three", "\x01\x02\xFF");
    EXPECT_EQ(FileByteSum(Path(scratch_ / "three")), 258u);
    EXPECT_EQ(FileByteSum(Path(scratch_ / "missing")), 0u);
    // More than one 32000-byte piece.
    WriteFileBytes(scratch_ / "long", std::string(70001, '\x02'));
    EXPECT_EQ(FileByteSum(Path(scratch_ / "long")), 140002u);
}

TEST_P(FileOperations, FreeSpaceOfTheRightVolume) {
    EXPECT_GT(GetFreeDiskSpace(Path("C:\\windows\\x")), 0u);
    ExpectFreeSpaceOfC([] { return GetFreeDiskSpace(Path("C:\\windows\\x")); });
    // A share is asked about itself, not about the current drive.
    EXPECT_EQ(GetFreeDiskSpace(Path("\\\\nosuchserver\\share\\f")), 0u);
}

// The first Windows 95 had no GetDiskFreeSpaceExA either: the free
// clusters are counted, and the product of more than 4 GB must not wrap.
TEST(FreeDiskSpace, WithoutAnyExtendedCallTheClustersAreCounted) {
    FileEntryTable oldest;  // no entry at all
    WideFileEntryPoints windows95(oldest);
    ExpectFreeSpaceOfC([] { return GetFreeDiskSpace(ComString("C:\\")); });
    EXPECT_EQ(GetFreeDiskSpace(ComString("\\\\nosuchserver\\share\\f")), 0u);
}

// The oldest systems have no GetDiskFreeSpaceExA: the clusters are counted
// and multiplied in 64 bits (74 GB in 4 KB clusters).
TEST(FreeBytesOfClusters, MultipliesIn64Bits) {
    EXPECT_EQ(FreeBytesOfClusters(8, 512, 19398656), 79456894976ull);
    EXPECT_EQ(FreeBytesOfClusters(64, 4096, 0xFFFFFFFFu), 0xFFFFFFFFull * 64 * 4096);
}

}  // namespace
