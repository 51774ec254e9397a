#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "filesystem/DirectoryListing.h"
#include "filesystem/DirectoryOperations.h"
#include "filesystem/FindEntry.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

constexpr DWORD kWindows98 = 0xC0000A04;
// The test prefix's removable drive: a folder of the build that holds
// nothing, so its root lists nothing at all.
const char kEmptyDriveRoot[] = "r:\\";

ComString Path(const std::string& utf8) {
    return ComString(utf8.c_str());
}

std::vector<std::string> Texts(const NameList& names) {
    std::vector<std::string> texts;
    for (const ComString& name : names) {
        texts.emplace_back(name.Text().data(), name.Text().size());
    }
    return texts;
}

void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr)) << path;
}

TEST(WideDirectoryEntryPoints, TheLibrarysTableHasEveryEntryAndThe9xFamilyNone) {
    const DirectoryEntryTable& table = WideDirectoryEntryPoints::Table();
    EXPECT_NE(table.moveFileExW, nullptr);
    EXPECT_NE(table.findFirstFileW, nullptr);
    EXPECT_NE(table.findNextFileW, nullptr);
    EXPECT_NE(table.createDirectoryW, nullptr);
    EXPECT_NE(table.removeDirectoryW, nullptr);
    EXPECT_NE(table.getWindowsDirectoryW, nullptr);
    // Asking for it loads the shell library when it is not loaded yet.
    const auto before = WideDirectoryEntryPoints::FolderPathEntry();
    EXPECT_NE(before, nullptr);
    {
        WideDirectoryEntryPoints windows98(kWindows98);
        const DirectoryEntryTable& nineX = WideDirectoryEntryPoints::Table();
        EXPECT_EQ(nineX.findFirstFileW, nullptr);
        EXPECT_EQ(nineX.createDirectoryW, nullptr);
        EXPECT_EQ(WideDirectoryEntryPoints::FolderPathEntry(), nullptr);
    }
    EXPECT_EQ(WideDirectoryEntryPoints::FolderPathEntry(), before);
}

// Every test runs with the wide calls and as the 9x family, where both
// tables are empty and the A forms are used.
class Directories : public ::testing::TestWithParam<bool> {
protected:
    EntryForms forms_{GetParam()};

    // top: a, b.txt, B2.txt; s: c; s\t: d.txt
    void MakeTree() {
        WriteFileBytes(scratch_ / "a", "a");
        WriteFileBytes(scratch_ / "b.txt", "b");
        WriteFileBytes(scratch_ / "B2.txt", "b2");
        MakeFolder(scratch_ / "s");
        WriteFileBytes(scratch_ / "s\\c", "c");
        MakeFolder(scratch_ / "s\\t");
        WriteFileBytes(scratch_ / "s\\t\\d.txt", "d");
    }

    ScratchFolder scratch_;
};

INSTANTIATE_TEST_SUITE_P(BothForms, Directories, ::testing::Bool(), FormName);

TEST_P(Directories, SearchesAndExistence) {
    MakeTree();
    FindState* state = FindFirstEntry(Path(scratch_ / "s\\*"));
    ASSERT_NE(state, nullptr);
    std::vector<std::string> names;
    do {
        names.emplace_back(state->name.Text().c_str());
    } while (FindNextEntry(state));
    CloseFind(state);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "c", "t"}));
    EXPECT_FALSE(FindNextEntry(nullptr));
    CloseFind(nullptr);
    EXPECT_EQ(FindFirstEntry(Path(scratch_ / "none*")), nullptr);

    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "s\\t")));
    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "s\\t\\")));
    MakeFolder(scratch_ / "empty");
    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "empty")));
    EXPECT_FALSE(DirectoryExists(Path(scratch_ / "missing")));
    EXPECT_TRUE(AnyMatch(Path(scratch_ / "*.txt")));
    EXPECT_FALSE(AnyMatch(Path(scratch_ / "*.doc")));
}

struct ListCase {
    std::uint32_t flags;
    std::vector<std::string> names;
};

TEST_P(Directories, ListNamesByFlags) {
    MakeTree();
    const ListCase cases[] = {
        {ListFiles, {"a", "b.txt", "B2.txt"}},
        {ListDirectories, {"s"}},
        {ListDirectories | ListDot | ListDotDot, {".", "..", "s"}},
        // Dot entries are directories: without flag 4 none is seen, so both
        // are made.
        {ListDot | ListDotDot, {".", ".."}},
        {ListFiles | ListDirectories, {"a", "b.txt", "B2.txt", "s"}},
    };
    DirectoryListing listing(Path(scratch_.Path()), false, false, false);
    for (const ListCase& c : cases) {
        NameList names;
        ASSERT_TRUE(listing.ListNames(&names, c.flags));
        EXPECT_EQ(Texts(names), c.names) << c.flags;
    }
    NameList subdirectories{ComString("kept")};
    ASSERT_TRUE(listing.ListSubdirectoryNames(&subdirectories, ListFiles | ListDot));
    EXPECT_EQ(Texts(subdirectories), (std::vector<std::string>{"kept", ".", "s"}));
    listing.SetDirectory(Path(scratch_ / "missing"), false);
    NameList none;
    EXPECT_FALSE(listing.ListNames(&none, ListFiles));
}

// The system matches short names too: "*.txt" finds "x.txtx" through its
// made-up short name. Only names that match themselves are listed.
TEST_P(Directories, PatternsMatchTheNamesThemselves) {
    WriteFileBytes(scratch_ / "x.txt", "x");
    WriteFileBytes(scratch_ / "x.txtx", "decoy");
    WriteFileBytes(scratch_ / "noext", "n");
    ASSERT_TRUE(AnyMatch(Path(scratch_ / "x.txtx")));
    DirectoryListing listing(Path(scratch_.Path()), false, false, false);
    listing.SetPattern(ComString("*.txt"), false);
    NameList names;
    ASSERT_TRUE(listing.ListNames(&names, ListFiles));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"x.txt"}));
    listing.SetPattern(ComString("*.*"), true);
    EXPECT_EQ(listing.Count(), 3u);  // "*.*" also names files without a dot
    listing.SetPattern(ComString(""), false);
    EXPECT_EQ(std::string(listing.Pattern().Text().c_str()), "*");
}

TEST_P(Directories, ScanKeepsOrMakesTheDotEntries) {
    MakeTree();
    DirectoryListing listing(Path(scratch_ / "s"), true, true, false);
    ASSERT_EQ(listing.Count(), 3u);
    EXPECT_EQ(std::string(listing.Entries()[0].name.Text().c_str()), "..");
    EXPECT_EQ(listing.Entries()[1].kind, EntryKind::File);
    EXPECT_EQ(listing.Entries()[2].kind, EntryKind::Directory);
    EXPECT_EQ(listing.Entries()[0].owner, &listing);
    EXPECT_EQ(std::string(listing.Directory().Text().c_str()), scratch_ / "s\\");
}

// A drive root lists no dot entries of its own: with "*" they are made,
// "." before "..", in front of the rest; with another pattern none are.
TEST_P(Directories, DriveRootsGetDotEntriesOnlyForTheWholeListing) {
    const std::string file = std::string(kEmptyDriveRoot) + "root.txt";
    WriteFileBytes(file, "r");
    DirectoryListing listing(ComString(kEmptyDriveRoot), true, true, true);
    NameList names;
    ASSERT_TRUE(listing.ListNames(&names, ListDot | ListDotDot | ListFiles));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{".", "..", "root.txt"}));
    ASSERT_EQ(listing.Count(), 3u);
    EXPECT_EQ(std::string(listing.Entries()[0].name.Text().c_str()), ".");
    listing.SetPattern(ComString("*.txt"), true);
    EXPECT_EQ(listing.Count(), 1u);
    DeleteFileW(Wide(file).c_str());
    EXPECT_FALSE(DirectoryExists(ComString(kEmptyDriveRoot)));
}

TEST_P(Directories, CollectFilesDepthFirstWithTheTopLevelOnRequest) {
    MakeTree();
    const std::string top = scratch_.Path();
    DirectoryListing listing(Path(top), false, false, false);
    NameList paths;
    ASSERT_TRUE(listing.CollectFiles(Path(top), &paths, false));
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{top + "\\s\\c", top + "\\s\\t\\d.txt"}));

    paths.clear();
    ASSERT_TRUE(listing.CollectFiles(Path(top), &paths, true));
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{top + "\\a", top + "\\b.txt", top + "\\B2.txt",
                                                      top + "\\s\\c", top + "\\s\\t\\d.txt"}));
    EXPECT_EQ(std::string(listing.Directory().Text().c_str()), top + "\\s\\t\\");

    // The pattern filters files on every level, never the directories, and
    // a decoy that matches only through its short name stays out.
    WriteFileBytes(scratch_ / "s\\t\\e.txtx", "decoy");
    listing.SetPattern(ComString("*.txt"), false);
    paths.clear();
    ASSERT_TRUE(listing.CollectFiles(Path(top), &paths, true));
    EXPECT_EQ(Texts(paths),
              (std::vector<std::string>{top + "\\b.txt", top + "\\B2.txt", top + "\\s\\t\\d.txt"}));
    EXPECT_EQ(std::string(listing.Pattern().Text().c_str()), "*.txt");
}

// The fixture's walk tree (make-test-prefix.sh), whose links show as
// directories with the reparse-point attribute:
//   top\a: a.txt, up -> top          top\b: b.txt
//   top\c: tob -> top\b              top\dangling -> nothing
//   top\out -> outside               outside: o.txt, back -> top
// Links are followed, each directory entered once: the loops end and b.txt
// is not reported again through its sibling's link.
TEST_P(Directories, CollectFilesEntersEachDirectoryOnceThroughLinks) {
    const char* fixtures = std::getenv("KP_FS_FIXTURES");
    if (fixtures == nullptr) {
        GTEST_SKIP() << "run through ctest, which makes the link fixtures";
    }
    const std::string top = std::string(fixtures) + "\\walk\\top";
    ASSERT_NE(GetFileAttributesW(Wide(top + "\\a\\up").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    DirectoryListing listing(Path(top), false, false, false);
    NameList paths;
    ASSERT_TRUE(listing.CollectFiles(Path(top), &paths, true));
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{top + "\\a\\a.txt", top + "\\b\\b.txt",
                                                      top + "\\out\\o.txt"}));

    // Started inside a loop, the walk still ends where it began.
    paths.clear();
    ASSERT_TRUE(listing.CollectFiles(Path(top + "\\a\\up"), &paths, false));
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{top + "\\a\\up\\a\\a.txt",
                                                      top + "\\a\\up\\b\\b.txt",
                                                      top + "\\a\\up\\out\\o.txt"}));

    // The links themselves are listed as the directories they show as.
    listing.SetDirectory(Path(top), false);
    NameList directories;
    ASSERT_TRUE(listing.ListSubdirectoryNames(&directories, 0));
    EXPECT_EQ(Texts(directories), (std::vector<std::string>{"a", "b", "c", "out"}));
}

TEST_P(Directories, CreateDirectoryPathMakesWhatIsMissing) {
    MakeFolder(scratch_ / "a");
    ASSERT_TRUE(CreateDirectoryPath(Path(scratch_ / "a\\b\\c")));
    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "a\\b\\c")));
    EXPECT_TRUE(CreateDirectoryPath(Path(scratch_ / "a\\b\\c\\")));  // nothing to do
    EXPECT_TRUE(CreateDirectoryPath(Path(scratch_ / "x/y")));
    EXPECT_TRUE(EnsureDirectory(Path(scratch_ / "x\\y")));
    EXPECT_TRUE(EnsureDirectory(Path(scratch_ / "x\\z")));
    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "x\\z")));
    EXPECT_FALSE(CreateDirectoryPath(ComString("")));
}

// A name too long for the file system makes the third creation fail: the
// two directories this call made are removed again, what was there stays.
// A file in the way fails the same.
TEST_P(Directories, CreateDirectoryPathUndoesItsWorkWhenACreationFails) {
    MakeFolder(scratch_ / "a");
    const std::string tooLong(300, 'n');
    EXPECT_FALSE(CreateDirectoryPath(Path(scratch_ / "a\\n1\\n2\\" + tooLong + "\\n3")));
    EXPECT_FALSE(PathExists(scratch_ / "a\\n1"));
    EXPECT_TRUE(DirectoryExists(Path(scratch_ / "a")));

    WriteFileBytes(scratch_ / "a\\file", "in the way");
    EXPECT_FALSE(CreateDirectoryPath(Path(scratch_ / "a\\file\\n1")));
    EXPECT_EQ(ReadFileBytes(scratch_ / "a\\file"), "in the way");
}

// The root of a volume that holds nothing lists nothing, so it looks
// missing; it is never created, and what lies below it is.
TEST_P(Directories, CreateDirectoryPathWorksOnAnEmptyVolume) {
    ASSERT_FALSE(DirectoryExists(ComString(kEmptyDriveRoot)));
    const std::string made = std::string(kEmptyDriveRoot) + "made\\below";
    EXPECT_TRUE(CreateDirectoryPath(Path(made)));
    EXPECT_TRUE(DirectoryExists(Path(made)));
    EXPECT_TRUE(RemoveDirectoryTree(Path(std::string(kEmptyDriveRoot) + "made"), true));
    EXPECT_FALSE(DirectoryExists(ComString(kEmptyDriveRoot)));
}

TEST_P(Directories, RemoveDirectoryTreeRemovesEverythingOrStopsAtTheFirstFailure) {
    EXPECT_FALSE(RemoveDirectoryTree(Path(scratch_ / "missing"), false));
    EXPECT_FALSE(RemoveDirectoryTree(Path(scratch_ / "missing"), true));
    MakeTree();
    MakeFolder(scratch_ / "tree");
    ASSERT_TRUE(MoveDirectory(Path(scratch_ / "s"), Path(scratch_ / "tree\\s")));
    EXPECT_FALSE(RemoveDirectoryTree(Path(scratch_ / "tree"), false));
    EXPECT_TRUE(RemoveDirectoryTree(Path(scratch_ / "tree"), true));
    EXPECT_FALSE(PathExists(scratch_ / "tree"));

    // A file held open without sharing cannot be deleted: the removal stops
    // there and keeps what it could not remove.
    MakeFolder(scratch_ / "held");
    MakeFolder(scratch_ / "held\\sub");
    WriteFileBytes(scratch_ / "held\\sub\\gone", "g");
    WriteFileBytes(scratch_ / "held\\locked", "l");
    HANDLE locked = CreateFileW(Wide(scratch_ / "held\\locked").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(RemoveDirectoryTree(Path(scratch_ / "held"), true));
    CloseHandle(locked);
    EXPECT_FALSE(PathExists(scratch_ / "held\\sub"));
    EXPECT_TRUE(PathExists(scratch_ / "held\\locked"));
}

// The fixture's tree holds a Unix directory link to a folder outside it.
// The removal must not go through the link: the folder it names keeps its
// file.
TEST_P(Directories, RemoveDirectoryTreeNeverFollowsADirectoryLink) {
    const char* fixtures = std::getenv("KP_FS_FIXTURES");
    if (fixtures == nullptr) {
        GTEST_SKIP() << "run through ctest, which makes the link fixture";
    }
    const std::string tree = std::string(fixtures) + "\\tree";
    const std::string kept = std::string(fixtures) + "\\target\\keep.txt";
    ASSERT_TRUE(PathExists(kept));
    ASSERT_NE(GetFileAttributesW(Wide(tree + "\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_FALSE(RemoveDirectoryTree(Path(tree + "\\link"), true));
    EXPECT_FALSE(RemoveDirectoryTree(Path(tree), true));
    EXPECT_TRUE(PathExists(kept));
    EXPECT_EQ(ReadFileBytes(kept), "keep\n");
}

// A scratch folder's teardown removes a link inside it as a link: the
// folder it leads to keeps its file.
TEST(ScratchFolderTeardown, NeverGoesThroughADirectoryLink) {
    const char* fixtures = std::getenv("KP_FS_FIXTURES");
    if (fixtures == nullptr) {
        GTEST_SKIP() << "run through ctest, which makes the link fixtures";
    }
    const std::string teardown = std::string(fixtures) + "\\teardown";
    ASSERT_TRUE(PathExists(teardown + "\\scratch\\link\\keep.txt"));
    RemoveFolderTree(teardown + "\\scratch");
    EXPECT_FALSE(PathExists(teardown + "\\scratch\\sub"));
    EXPECT_EQ(ReadFileBytes(teardown + "\\kept\\keep.txt"), "keep\n");
}

TEST_P(Directories, MoveDirectoryMovesTheWholeTree) {
    MakeTree();
    EXPECT_TRUE(MoveDirectory(Path(scratch_ / "s"), Path(scratch_ / "moved")));
    EXPECT_TRUE(PathExists(scratch_ / "moved\\t\\d.txt"));
    EXPECT_FALSE(MoveDirectory(Path(scratch_ / "s"), Path(scratch_ / "again")));
}

// A name beyond U+FFFF goes to the wide calls as a surrogate pair and comes
// back from a listing as the same four bytes; the ANSI forms cannot hold it
// and make nothing.
TEST_P(Directories, NamesBeyondFFFFRoundTripThroughListingsAndDirectoryOperations) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
    const std::string top = scratch_ / emoji;
    const std::string nested = top + "\\" + emoji + "\\x";
    const std::string moved = scratch_ / ("moved" + emoji);
    if (GetParam()) {
        EXPECT_FALSE(CreateDirectoryPath(Path(nested)));
        EXPECT_FALSE(PathExists(top));
        EXPECT_FALSE(PathExists(scratch_ / "\xEF\x98\x80"));  // U+F600
        return;
    }
    ASSERT_TRUE(CreateDirectoryPath(Path(nested)));
    EXPECT_TRUE(DirectoryExists(Path(nested)));
    EXPECT_NE(GetFileAttributesW((Wide(scratch_.Path()) + L"\\\xD83D\xDE00").c_str()),
              INVALID_FILE_ATTRIBUTES);
    WriteFileBytes(top + "\\" + emoji + ".txt", "e");

    DirectoryListing listing(Path(top), false, false, false);
    NameList names;
    ASSERT_TRUE(listing.ListNames(&names, ListFiles | ListDirectories));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{emoji, emoji + ".txt"}));
    FindState* state = FindFirstEntry(Path(top + "\\*.txt"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string(state->name.Text().c_str()), emoji + ".txt");
    CloseFind(state);

    ASSERT_TRUE(MoveDirectory(Path(top), Path(moved)));
    EXPECT_TRUE(PathExists(moved + "\\" + emoji + ".txt"));
    EXPECT_FALSE(DirectoryExists(Path(top)));
    ASSERT_TRUE(RemoveDirectoryTree(Path(moved), true));
    EXPECT_FALSE(PathExists(moved));
}

}  // namespace
