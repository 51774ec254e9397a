#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "FileTestSupport.h"
#include "filesystem/ComFile.h"
#include "filesystem/PathText.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

// GetVersion of Windows 98: the 9x family, whose wide entries all stay null.
constexpr DWORD kWindows98 = 0xC0000A04;
// Typed as DWORD so that comparisons with LastError stay unsigned without a cast at each use.
constexpr DWORD kErrorDiskFull = ERROR_DISK_FULL;

// The byte at offset i is the last digit of i, so a wrong offset shows in the data: offset 10
// holds '0', offset 512 holds '2'.
std::string Digits(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += static_cast<char>('0' + i % 10);
    }
    return bytes;
}

std::string ReadAll(ComFile& file, std::uint32_t count) {
    std::string bytes(count, '\0');
    EXPECT_TRUE(file.ReadSome(&bytes[0], &count));
    bytes.resize(count);
    return bytes;
}

class ComFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST(WideFileEntryPoints, TheNtFamilyFillsEveryEntryAndThe9xFamilyOnlyTheAnsiOnes) {
    const FileEntryTable& nt = WideFileEntryPoints::Table();
    EXPECT_TRUE(nt.wideAvailable);
    EXPECT_NE(nt.createFileW, nullptr);
    EXPECT_NE(nt.getDiskFreeSpaceExW, nullptr);
    // The pointer is copied out before the override, so the last check compares the table with a
    // saved value and not with itself.
    const auto createFileW = nt.createFileW;
    {
        // The override lasts as long as this object. The block ends it, and the table must then
        // hold the same NT pointer again.
        WideFileEntryPoints windows98(kWindows98);
        const FileEntryTable& nineX = WideFileEntryPoints::Table();
        EXPECT_FALSE(nineX.wideAvailable);
        EXPECT_EQ(nineX.createFileW, nullptr);
        EXPECT_EQ(nineX.copyFileW, nullptr);
        EXPECT_EQ(nineX.moveFileExW, nullptr);
        EXPECT_EQ(nineX.findFirstFileW, nullptr);
        EXPECT_EQ(nineX.deleteFileW, nullptr);
        EXPECT_EQ(nineX.getFileAttributesW, nullptr);
        EXPECT_EQ(nineX.setFileAttributesW, nullptr);
        EXPECT_EQ(nineX.getLongPathNameW, nullptr);
        EXPECT_EQ(nineX.getTempPathW, nullptr);
        EXPECT_EQ(nineX.getDiskFreeSpaceExW, nullptr);
        EXPECT_NE(nineX.getLongPathNameA, nullptr);
        EXPECT_NE(nineX.getDiskFreeSpaceExA, nullptr);
    }
    EXPECT_EQ(WideFileEntryPoints::Table().createFileW, createFileW);
}

TEST_F(ComFileTest, OpenAnswersTrueWhenOpenAndKeepsTheFirstMode) {
    ComFile file((folder / "a.bin").c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead | FileAccessWrite, CreateAlways, 0));
    EXPECT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, FileShareRead));
    std::uint32_t access = 0, creation = 0, share = 9;
    ASSERT_TRUE(file.GetOpenMode(&access, &creation, &share));
    EXPECT_EQ(access, 3u);
    EXPECT_EQ(creation, static_cast<std::uint32_t>(CreateAlways));
    EXPECT_EQ(share, 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.GetOpenMode(&access, &creation, &share));
    EXPECT_FALSE(file.Close());
}

TEST_F(ComFileTest, CreationAboveFourIsRefusedWithoutRecordingAnError) {
    ComFile file((folder / "a.bin").c_str());
    EXPECT_FALSE(file.OpenFile(FileAccessRead, 5, 0));
    EXPECT_EQ(file.LastError(), static_cast<std::uint32_t>(FileErrorUnset));
    EXPECT_FALSE(PathExists(folder / "a.bin"));
}

TEST_F(ComFileTest, OpenAlwaysRecordsWhetherTheFileExisted) {
    ComFile file((folder / "a.bin").c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, OpenAlways, 0));
    EXPECT_EQ(file.LastError(), 0u);
    file.Close();
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, OpenAlways, 0));
    EXPECT_EQ(file.LastError(), static_cast<std::uint32_t>(FileErrorExisted));
}

TEST_F(ComFileTest, FailedOpensRecordTheSystemsError) {
    ComFile missing((folder / "missing.bin").c_str());
    EXPECT_FALSE(missing.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(missing.LastError(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(missing.OpenFile(FileAccessWrite, TruncateExisting, 0));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetPosition(), 0xFFFFFFFFu);
    EXPECT_EQ(missing.GetLength(), 0xFFFFFFFFu);

    WriteFileBytes(folder / "there.bin", "x");
    ComFile there((folder / "there.bin").c_str());
    EXPECT_FALSE(there.OpenFile(FileAccessWrite, CreateNew, 0));
    EXPECT_EQ(there.LastError(), static_cast<std::uint32_t>(ERROR_FILE_EXISTS));
}

TEST_F(ComFileTest, ShareForWritingLetsAnotherWriterIn) {
    struct Case {
        std::uint32_t share;
        bool secondWriterOpens;
    };
    for (const Case& c : {Case{0, false}, Case{FileShareRead, false}, Case{FileShareWrite, true}}) {
        ComFile first((folder / "shared.bin").c_str());
        ASSERT_TRUE(first.OpenFile(FileAccessRead | FileAccessWrite, OpenAlways, c.share));
        ComFile second((folder / "shared.bin").c_str());
        EXPECT_EQ(second.OpenFile(FileAccessWrite, OpenExisting, FileShareWrite), c.secondWriterOpens)
            << c.share;
    }
}

TEST_F(ComFileTest, BufferSizesAreEvenAtLeastFourAndCapped) {
    struct Case {
        std::int32_t read, write;
        std::uint32_t readCapacity, writeCapacity;
    };
    const Case cases[] = {
        {1, 1, 0, 0},         {3, 3, 4, 4},           {3000000, -1, 2048000, 512},
        {0, 7, 0, 6},         {-1, 2048001, 512, 2048000}, {-6, 513, 4, 512},
    };
    ComFile file;
    std::uint32_t read = 0, write = 0;
    file.GetBufferSizes(&read, &write);
    EXPECT_EQ(read, 512u);
    EXPECT_EQ(write, 512u);
    for (const Case& c : cases) {
        EXPECT_TRUE(file.ChangeBufferSizes(c.read, c.write));
        file.GetBufferSizes(&read, &write);
        EXPECT_EQ(read, c.readCapacity) << c.read;
        EXPECT_EQ(write, c.writeCapacity) << c.write;
    }
}

TEST_F(ComFileTest, HeldBackWritesCountInTheLengthBeforeReachingTheDisk) {
    ComFile file((folder / "a.bin").c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead | FileAccessWrite, CreateAlways, FileShareRead));
    ASSERT_TRUE(file.WriteFully("0123456789", 10));
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(ReadFileBytes(folder / "a.bin"), "");
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadFileBytes(folder / "a.bin"), "0123456789");
}

TEST_F(ComFileTest, ReadsStopAtTheEndAndAnUnknownOriginMovesNothing) {
    WriteFileBytes(folder / "a.bin", Digits(130));
    ComFile file((folder / "a.bin").c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.SeekTo(100), 100u);
    EXPECT_EQ(file.Seek(5, 7), 100u);
    char buffer[100];
    std::uint32_t count = 100;
    EXPECT_TRUE(file.ReadSome(buffer, &count));
    EXPECT_EQ(count, 30u);
    EXPECT_EQ(file.SeekTo(100), 100u);
    EXPECT_FALSE(file.ReadFully(buffer, 100));
    EXPECT_EQ(file.SeekToEnd(), 130u);
    EXPECT_EQ(file.SeekToBegin(), 0u);
    EXPECT_EQ(file.SeekRelative(20), 20u);
    EXPECT_EQ(ReadAll(file, 3), "012");
}

TEST_F(ComFileTest, ReadOnlyHandlesRefuseWritesAtOnce) {
    WriteFileBytes(folder / "a.bin", "abc");
    ComFile file((folder / "a.bin").c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    std::uint32_t count = 2;
    EXPECT_FALSE(file.WriteSome("xy", &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.LastError(), static_cast<std::uint32_t>(FileErrorAccessDenied));
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(folder / "a.bin"), "abc");
}

// The positions after read-ahead: the system's pointer stands at 512 when
// the caller's position is 10.
class ReadAheadTest : public ComFileTest {
protected:
    void SetUp() override {
        WriteFileBytes(folder / "a.bin", Digits(1000));
        file = std::make_unique<ComFile>((folder / "a.bin").c_str());
        ASSERT_TRUE(file->OpenFile(FileAccessRead | FileAccessWrite, OpenExisting, FileShareRead));
        ASSERT_EQ(ReadAll(*file, 10), "0123456789");
    }
    std::unique_ptr<ComFile> file;
};

TEST_F(ReadAheadTest, AWriteAfterTheReadBufferShrankLandsAtThePosition) {
    ASSERT_TRUE(file->ChangeBufferSizes(4, 512));
    ASSERT_TRUE(file->WriteFully("X", 1));
    ASSERT_TRUE(file->Close());
    const std::string bytes = ReadFileBytes(folder / "a.bin");
    EXPECT_EQ(bytes.substr(9, 3), "9X1");
    EXPECT_EQ(bytes.substr(511, 3), "123");
}

TEST_F(ReadAheadTest, AnUnbufferedWriteLandsAtThePosition) {
    ASSERT_TRUE(file->ChangeBufferSizes(0, 0));
    ASSERT_TRUE(file->WriteFully("X", 1));
    EXPECT_EQ(ReadFileBytes(folder / "a.bin").substr(9, 3), "9X1");
}

TEST_F(ReadAheadTest, AnUnbufferedReadStartsAtThePosition) {
    ASSERT_TRUE(file->ChangeBufferSizes(0, 512));
    EXPECT_EQ(ReadAll(*file, 3), "012");
    EXPECT_EQ(file->GetPosition(), 13u);
}

// Seeking -100 from 10 would end at -90, which the system refuses. The read at the end shows that
// the data still follows position 10, not just that the reported number does.
TEST_F(ReadAheadTest, FailedSeeksAndLengthsLeaveThePosition) {
    EXPECT_EQ(file->SeekRelative(-100), 0xFFFFFFFFu);
    EXPECT_EQ(file->LastError(), static_cast<std::uint32_t>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(file->GetPosition(), 10u);
    EXPECT_EQ(file->SeekTo(-1), 0xFFFFFFFFu);
    EXPECT_FALSE(file->SetLength(-5));
    EXPECT_EQ(file->GetPosition(), 10u);
    EXPECT_EQ(ReadAll(*file, 3), "012");
    EXPECT_EQ(file->GetLength(), 1000u);
}

TEST_F(ReadAheadTest, SetLengthMovesThePositionToTheNewEnd) {
    EXPECT_TRUE(file->SetLength(20));
    EXPECT_EQ(file->GetPosition(), 20u);
    EXPECT_EQ(file->GetLength(), 20u);
    EXPECT_EQ(file->SeekTo(5), 5u);
    // Bytes read ahead from beyond the new end must be dropped. From 5 to the end at 20 there are
    // 15 bytes, though 100 are asked for and the old buffer held more.
    EXPECT_EQ(ReadAll(*file, 100), "567890123456789");
}

// Z:\dev\full takes every write and fails it with "disk full".
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(file.OpenFile(FileAccessWrite, OpenExisting, FileShareRead | FileShareWrite));
    }
    ComFile file{"Z:\\dev\\full"};
};

TEST_F(FullDiskTest, FlushAndCloseAnswerFalseWhenHeldBackBytesCannotBeWritten) {
    ASSERT_TRUE(file.WriteFully("0123456789", 10));
    EXPECT_FALSE(file.Flush());
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
    ASSERT_TRUE(file.WriteFully("0123456789", 10));
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
}

TEST_F(FullDiskTest, AWriteThatOverflowsTheBufferFailsAndFollowsTheSystem) {
    const std::string bytes = Digits(600);
    std::uint32_t count = 600;
    EXPECT_FALSE(file.WriteSome(bytes.data(), &count));
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_TRUE(file.Flush());
}

TEST_F(FullDiskTest, AnInternalFlushRecordsItsError) {
    ASSERT_TRUE(file.WriteFully("0123456789", 10));
    EXPECT_EQ(file.SeekTo(0), 0u);
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
}

// A count of 2 GB or more is compared without sign: the buffer takes what
// fits, and the failing flush ends the write before the rest is read.
TEST_F(FullDiskTest, AHugeCountNeverOverrunsTheBuffer) {
    static char source[4096];
    std::uint32_t count = 0x80000000u;
    EXPECT_FALSE(file.WriteSome(source, &count));
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
}

TEST_F(FullDiskTest, UnbufferedWritesFailAtOnce) {
    file.ChangeBufferSizes(0, 0);
    std::uint32_t count = 4;
    EXPECT_FALSE(file.WriteSome("abcd", &count));
    EXPECT_EQ(file.LastError(), kErrorDiskFull);
}

TEST_F(ComFileTest, CopiesTakeTheSourcesHeldBackBytesAndDropTheTargetsOwn) {
    WriteFileBytes(folder / "target.bin", "old target bytes");
    ComFile source((folder / "source.bin").c_str());
    ASSERT_TRUE(source.OpenFile(FileAccessWrite, CreateAlways, FileShareRead | FileShareWrite));
    ASSERT_TRUE(source.WriteFully("fresh", 5));

    ComFile target((folder / "target.bin").c_str());
    ASSERT_TRUE(target.OpenFile(FileAccessRead | FileAccessWrite, OpenExisting,
                            FileShareRead | FileShareWrite));
    EXPECT_EQ(ReadAll(target, 3), "old");
    ASSERT_TRUE(target.WriteFully("XY", 2));

    ASSERT_TRUE(target.CopyContentsFrom(&source, true)) << target.LastError();
    EXPECT_EQ(target.SeekTo(0), 0u);
    EXPECT_EQ(ReadAll(target, 100), "fresh");
    ASSERT_TRUE(target.Close());
    EXPECT_EQ(ReadFileBytes(folder / "target.bin"), "fresh");
}

TEST_F(ComFileTest, CopyFromPathHonoursOverwrite) {
    WriteFileBytes(folder / "source.bin", "source");
    WriteFileBytes(folder / "target.bin", "target");
    ComFile target((folder / "target.bin").c_str());
    ComString source((folder / "source.bin").c_str());
    EXPECT_FALSE(target.CopyContentsFrom(&source, false));
    EXPECT_EQ(target.LastError(), static_cast<std::uint32_t>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFileBytes(folder / "target.bin"), "target");
    EXPECT_TRUE(target.CopyContentsFrom(&source, true));
    EXPECT_EQ(ReadFileBytes(folder / "target.bin"), "source");
}

TEST_F(ComFileTest, ErrorTextComesFromTheSystemAndIsEmptyForTheFilesOwnValues) {
    ComFile file((folder / "missing.bin").c_str());
    EXPECT_EQ(file.GetErrorText()->Length(), 0u);
    EXPECT_FALSE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_GT(file.GetErrorText()->Length(), 0u);
    WriteFileBytes(folder / "there.bin", "x");
    ComFile there((folder / "there.bin").c_str());
    ASSERT_TRUE(there.OpenFile(FileAccessRead, OpenAlways, 0));
    EXPECT_EQ(there.LastError(), static_cast<std::uint32_t>(FileErrorExisted));
    EXPECT_EQ(there.GetErrorText()->Length(), 0u);
}

// The operations that name files run through the wide entries on NT and
// through the ANSI ones on the 9x family.
class BothBranchesTest : public ::testing::TestWithParam<bool> {
protected:
    // Members are built in order and destroyed in reverse, so the chosen form is in effect before
    // the folder is made and until after it is gone. True selects the ANSI entries.
    EntryForms forms{GetParam()};
    ScratchFolder folder;
};

INSTANTIATE_TEST_SUITE_P(Branches, BothBranchesTest, ::testing::Bool(), FormName);

TEST_P(BothBranchesTest, OpenWriteReadExistsRenameCopyRemove) {
    ComFile file((folder / "a.bin").c_str());
    EXPECT_FALSE(file.FileExists());
    EXPECT_EQ(file.LastError(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(file.OpenFile(FileAccessRead | FileAccessWrite, CreateNew, 0));
    ASSERT_TRUE(file.WriteFully("hello", 5));
    EXPECT_TRUE(file.FileExists());

    ComString renamed((folder / "b.bin").c_str());
    ASSERT_TRUE(file.RenameTo(&renamed));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetPathChars(), (folder / "b.bin").c_str());
    EXPECT_EQ(ReadFileBytes(folder / "b.bin"), "hello");
    EXPECT_FALSE(PathExists(folder / "a.bin"));

    ComFile copy((folder / "c.bin").c_str());
    ASSERT_TRUE(copy.CopyContentsFrom(&file, false));
    EXPECT_EQ(ReadFileBytes(folder / "c.bin"), "hello");

    ASSERT_TRUE(copy.RemoveFile());
    EXPECT_FALSE(PathExists(folder / "c.bin"));
    EXPECT_FALSE(copy.RemoveFile());
    EXPECT_EQ(copy.LastError(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_P(BothBranchesTest, AFailedRenameKeepsThePathThatStillNamesTheFile) {
    WriteFileBytes(folder / "a.bin", "a");
    ComFile file((folder / "a.bin").c_str());
    ComString unreachable((folder / "no such folder\\b.bin").c_str());
    EXPECT_FALSE(file.RenameTo(&unreachable));
    EXPECT_STREQ(file.GetPathChars(), (folder / "a.bin").c_str());
    EXPECT_TRUE(file.FileExists());
}

// In the ANSI branch a character the code page lacks would become a space:
// "dir\  " names dir itself. In both branches bytes that are no UTF-8, or a
// NUL inside, would shorten the path.
TEST_P(BothBranchesTest, PathsThatDoNotConvertWholeFailTheCall) {
    CreateDirectoryW(Wide(folder / "dir").c_str(), nullptr);
    WriteFileBytes(folder / "dir\\inner.bin", "inner");
    const std::string badUtf8 = folder / "dir\\\xC3";
    const std::string withNul = (folder / "dir") + std::string("\0x", 2);
    std::vector<ComString> paths = {ComString(badUtf8.c_str()),
                                    ComString(withNul.data(), static_cast<std::uint32_t>(withNul.size()))};
    if (GetParam()) {
        paths.emplace_back((folder / "dir\\\xE3\x81\x82\xE3\x81\x82").c_str());
    }
    ComString elsewhere((folder / "moved").c_str());
    for (ComString& path : paths) {
        ComFile file(&path);
        EXPECT_FALSE(file.RenameTo(&elsewhere));
        EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
        EXPECT_FALSE(file.RemoveFile());
        EXPECT_FALSE(file.FileExists());
        EXPECT_FALSE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
        EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
        ComFile target(&elsewhere);
        EXPECT_FALSE(target.CopyContentsFrom(&path, true));
        EXPECT_EQ(target.LastError(), kErrorPathNotConvertible);
    }
    EXPECT_EQ(ReadFileBytes(folder / "dir\\inner.bin"), "inner");
    EXPECT_FALSE(PathExists(folder / "moved"));
}

// Characters beyond U+FFFF: the wide calls get them as surrogate pairs, so
// each names a file of its own; the ANSI code page holds none of them, so the
// ANSI branch refuses the path. Neither reaches victim.txt, the parent
// folder or a file named by the low 16 bits of the code point.
TEST_P(BothBranchesTest, CharactersBeyondFFFFNameTheirOwnFileOrNone) {
    const bool ansi = GetParam();
    WriteFileBytes(folder / "victim.txt", "victim");
    CreateDirectoryW(Wide(folder / "sub").c_str(), nullptr);
    const char kCjkExtensionB[] = "\xF0\xA0\x80\x80";     // U+20000, low bits 0x0000
    const char kBackslashBeyond[] = "\xF0\x90\x81\x9C";  // U+1005C, low bits '\'
    const char kGrinningFace[] = "\xF0\x9F\x98\x80";     // U+1F600
    const std::string names[] = {
        std::string("victim.txt") + kCjkExtensionB + ".bak",
        std::string("sub") + kBackslashBeyond + ".." + kBackslashBeyond + "escaped.bin",
        std::string(kGrinningFace) + ".bin",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ComFile file((folder / name).c_str());
        EXPECT_FALSE(file.RemoveFile());
        EXPECT_EQ(file.LastError(), ansi ? kErrorPathNotConvertible
                                         : static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(file.OpenFile(FileAccessWrite, CreateAlways, 0), !ansi);
        if (ansi) {
            EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
            continue;
        }
        ASSERT_TRUE(file.WriteFully("new", 3));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadFileBytes(folder / name), "new");
        ASSERT_TRUE(file.RemoveFile());
        EXPECT_FALSE(PathExists(folder / name));
    }
    EXPECT_EQ(ReadFileBytes(folder / "victim.txt"), "victim");
    EXPECT_FALSE(PathExists(folder / "escaped.bin"));
    EXPECT_FALSE(PathExists(folder / "\xEF\x98\x80.bin"));  // U+F600
}

// Text that is no sequence of Unicode scalar values never reaches the
// system, in either branch: a five-byte form would otherwise end the name
// where it starts, a surrogate spelt in UTF-8 would name a lone unit.
TEST_P(BothBranchesTest, NamesThatAreNoScalarValuesAreRefused) {
    WriteFileBytes(folder / "cut", "cut");
    const std::string names[] = {
        "cut\xF8\x88\x80\x80\x80",
        "cut\xFC\x84\x80\x80\x80\x80",
        "cut\xED\xA0\x80",
        "cut\xED\xA0\xBD\xED\xB8\x80",
        "cut\xF4\x90\x80\x80",
    };
    ComString elsewhere((folder / "moved").c_str());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ComFile file((folder / name).c_str());
        EXPECT_FALSE(file.FileExists());
        EXPECT_FALSE(file.RemoveFile());
        EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
        EXPECT_FALSE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
        EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
        EXPECT_FALSE(file.RenameTo(&elsewhere));
        EXPECT_EQ(file.LastError(), kErrorPathNotConvertible);
    }
    EXPECT_EQ(ReadFileBytes(folder / "cut"), "cut");
    EXPECT_FALSE(PathExists(folder / "moved"));
}

TEST(ComFileWidePaths, EmojiNamesRoundTripThroughOpenExistsAndRename) {
    ScratchFolder folder;
    const std::string first = folder / "\xF0\x9F\x98\x80.txt";
    const std::string second = folder / "\xF0\x9F\x8E\x89\xF0\x9F\x98\x80.txt";
    ComFile file(first.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateNew, 0));
    ASSERT_TRUE(file.WriteFully("party", 5));
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(file.FileExists());
    // The system holds the name as the pair itself.
    EXPECT_NE(GetFileAttributesW((Wide(folder.Path()) + L"\\\xD83D\xDE00.txt").c_str()),
              INVALID_FILE_ATTRIBUTES);

    ComString renamed(second.c_str());
    ASSERT_TRUE(file.RenameTo(&renamed));
    EXPECT_STREQ(file.GetPathChars(), second.c_str());
    EXPECT_TRUE(file.FileExists());
    EXPECT_FALSE(PathExists(first));
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    char text[5] = {};
    EXPECT_TRUE(file.ReadFully(text, 5));
    EXPECT_EQ(std::string(text, 5), "party");
}

TEST(ComFileWidePaths, CharactersOutsideTheCodePageWorkThroughTheWideCalls) {
    ScratchFolder folder;
    const std::string name = folder / "\xE3\x81\x82.bin";
    ComFile file(name.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateNew, 0));
    ASSERT_TRUE(file.WriteFully("kana", 4));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(name), "kana");
}

TEST(ComFilePaths, PathsAreSetAndCopiedWithoutTouchingTheOpenState) {
    ComFile empty;
    EXPECT_STREQ(empty.GetPathChars(), "");
    ComFile nullPath(static_cast<const char*>(nullptr));
    EXPECT_STREQ(nullPath.GetPathChars(), "");
    ComString text("C:\\x.txt");
    ComFile file(&text);
    EXPECT_STREQ(file.GetPathChars(), "C:\\x.txt");
    file.AssignPath(static_cast<KPString*>(nullptr));
    EXPECT_STREQ(file.GetPathChars(), "C:\\x.txt");
    file.AssignPath("C:\\y.txt");
    ComString out;
    file.CopyPath(&out);
    EXPECT_EQ(out.Text(), "C:\\y.txt");
    file.AssignPath(file.GetPathString());
    EXPECT_STREQ(file.GetPathChars(), "C:\\y.txt");
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
