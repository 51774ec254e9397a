// Files at and beyond 2 GB and 4 GB, as sparse files that take no disk space.

#include <gtest/gtest.h>

#include <string>

#include "FileTestSupport.h"
#include "filesystem/ComFile.h"

namespace {

// The 64-bit type matters: 5 * kGigabyte is 5368709120, which 32 bits cannot hold.
constexpr std::uint64_t kGigabyte = 1ull << 30;
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
constexpr std::uint32_t kErrorTooLarge = ERROR_FILE_TOO_LARGE;

class LargeFileTest : public ::testing::Test {
protected:
    // The file must exist before OpenFile, which asks for OpenExisting. FileShareWrite lets
    // WriteBytesAt open a second writing handle later.
    void OpenSparse(std::uint64_t length) {
        MakeSparseFile(path, length);
        ASSERT_TRUE(file.OpenFile(FileAccessRead | FileAccessWrite, OpenExisting, FileShareWrite));
    }
    // Moves to a position above 2 GB, which the signed SeekTo cannot name.
    std::uint32_t MoveTo(std::uint32_t position) {
        // Goes in two steps, each within a signed 32-bit value: 0xB0000000 is reached by
        // 0x7FFFFFFF and then 0x30000001. This works up to 0xFFFFFFFE.
        file.SeekTo(0x7FFFFFFF);
        return file.SeekRelative(static_cast<std::int32_t>(position - 0x7FFFFFFFu));
    }
    std::string ReadAt(std::uint32_t position, std::uint32_t count) {
        EXPECT_EQ(MoveTo(position), position);
        std::string bytes(count, '\0');
        // count goes in as the bytes wanted and comes back as the bytes read, so the resize drops
        // the unused tail.
        EXPECT_TRUE(file.ReadSome(&bytes[0], &count));
        bytes.resize(count);
        return bytes;
    }

    // The order matters: path is built from folder, and file from path. Destruction runs in
    // reverse, so file goes before the folder's tree is removed.
    ScratchFolder folder;
    std::string path = folder / "sparse.bin";
    ComFile file{path.c_str()};
};

TEST_F(LargeFileTest, AThreeGigabyteFileIsReadAndWrittenAboveTwoGigabytes) {
    const std::uint64_t length = 3 * kGigabyte;
    OpenSparse(length);
    WriteBytesAt(path, length - 4, "tail");
    EXPECT_EQ(file.GetLength(), length);
    EXPECT_EQ(file.SeekToEnd(), length);
    EXPECT_EQ(file.SeekRelative(-4), length - 4);
    // Asks for 100 bytes with only 4 left, so a short read at the end counts as success.
    EXPECT_EQ(ReadAt(static_cast<std::uint32_t>(length - 4), 100), "tail");

    const std::uint32_t middle = static_cast<std::uint32_t>(2 * kGigabyte + 10);
    EXPECT_EQ(MoveTo(middle), middle);
    ASSERT_TRUE(file.WriteFully("mid", 3));
    EXPECT_EQ(file.GetPosition(), middle + 3);
    // Reads one byte either side of "mid" to show that the neighbours are still zero. The explicit
    // length 5 keeps the NULs in the expected string.
    EXPECT_EQ(ReadAt(middle - 1, 5), std::string("\0mid\0", 5));
    ASSERT_TRUE(file.Close());
}

TEST_F(LargeFileTest, TheSignedSeekToStillRefusesNegativePositions) {
    OpenSparse(3 * kGigabyte);
    EXPECT_EQ(MoveTo(0xB0000000u), 0xB0000000u);
    EXPECT_EQ(file.SeekTo(-1), kFailed);
    EXPECT_EQ(file.GetPosition(), 0xB0000000u);
}

TEST_F(LargeFileTest, AFiveGigabyteFileHasNoLengthAndNoEndToSeekTo) {
    OpenSparse(5 * kGigabyte);
    // Cut to 32 bits, 5 GB would pass for 1 GB, so the call has to fail instead.
    EXPECT_EQ(file.GetLength(), kFailed);
    EXPECT_EQ(file.LastError(), kErrorTooLarge);
    // A known position shows that the failed SeekToEnd moves nothing: it is still 100, and 3 more
    // gives 103.
    EXPECT_EQ(file.SeekTo(100), 100u);
    EXPECT_EQ(file.SeekToEnd(), kFailed);
    EXPECT_EQ(file.LastError(), kErrorTooLarge);
    EXPECT_EQ(file.GetPosition(), 100u);
    EXPECT_EQ(file.SeekRelative(3), 103u);
}

TEST_F(LargeFileTest, ReadsAndWritesStopBelowFourGigabytes) {
    OpenSparse(5 * kGigabyte);
    const std::uint32_t nearEnd = ComFile::kLargestPosition - 4;
    // The eight bytes straddle the limit: "abcd" lies below it and "efgh" beyond, so the read of
    // 100 returns just the first four.
    WriteBytesAt(path, nearEnd, "abcdefgh");
    EXPECT_EQ(ReadAt(nearEnd, 100), "abcd");
    EXPECT_EQ(file.GetPosition(), ComFile::kLargestPosition);
    EXPECT_EQ(file.SeekRelative(1), kFailed);
    EXPECT_EQ(file.GetPosition(), ComFile::kLargestPosition);

    // The read above left the position at the limit. From four bytes below it, a write of 6 stores
    // 4, reports that count and still returns false.
    EXPECT_EQ(MoveTo(nearEnd), nearEnd);
    std::uint32_t count = 6;
    EXPECT_FALSE(file.WriteSome("ABCDEF", &count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(file.LastError(), kErrorTooLarge);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadAt(nearEnd, 4), "ABCD");
    EXPECT_TRUE(file.SetLength(10));
    EXPECT_EQ(file.GetLength(), 10u);
}

}  // namespace
