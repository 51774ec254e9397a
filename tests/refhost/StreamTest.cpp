/*
 * Pins the byte layout of the host's streams, the round trip from writer to reader, and what a
 * failed read leaves behind. The writer's bytes are handed straight to the reader, and values come
 * back in the order they were written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/HostInputStream.h"
#include "host/HostOutputStream.h"
#include "host/HostString.h"

using namespace refhost;

TEST(HostStreams, WriteInTheDocumentedByteFormat) {
    HostOutputStream output;
    HostString text(std::string("a\0b", 3));
    output.WriteUint8(0x41);
    output.WriteUint32(0x12345678);
    output.WriteString(&text);
    // One byte, then 0x12345678 with its lowest byte first, then the string as a 32-bit length of
    // 3 and its three bytes, with the inner NUL kept and no terminator added.
    const std::vector<std::uint8_t> expected = {
        0x41, 0x78, 0x56, 0x34, 0x12, 3, 0, 0, 0, 'a', 0, 'b'};
    EXPECT_EQ(output.Bytes(), expected);
    EXPECT_EQ(output.Items(), std::vector<StreamItem>(
        {StreamItem::kUint8, StreamItem::kUint32, StreamItem::kString}));
}

TEST(HostStreams, ReadBackWhatWasWritten) {
    HostOutputStream output;
    HostString text("message text");
    output.WriteUint32(0xFFFFFFFF);
    output.WriteString(&text);
    output.WriteUint8(7);

    HostInputStream input(output.Bytes());
    std::uint32_t word = 0;
    HostString read("stale");
    std::uint8_t byte = 0;
    EXPECT_TRUE(input.ReadUint32(&word));
    EXPECT_TRUE(input.ReadString(&read));
    EXPECT_TRUE(input.ReadUint8(&byte));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(read.Text(), "message text");
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(input.Remaining(), 0u);
    EXPECT_FALSE(input.Failed());
}

TEST(HostStreams, AShortReadFailsAndTakesNothing) {
    // The length says 5 but only two bytes follow. The failed read gives back the four length
    // bytes as well, so all 6 remain.
    HostInputStream input({5, 0, 0, 0, 'a', 'b'});
    HostString text("kept");
    EXPECT_FALSE(input.ReadString(&text));
    EXPECT_EQ(text.Text(), "kept");
    EXPECT_EQ(input.Remaining(), 6u);

    // A failure does not block later reads: the length can be read as a number, then 'a' as a
    // byte. One byte is left, too few for a 32-bit value, so the target keeps its 9.
    std::uint32_t length = 0;
    EXPECT_TRUE(input.ReadUint32(&length));
    EXPECT_EQ(length, 5u);
    std::uint8_t byte = 0;
    EXPECT_TRUE(input.ReadUint8(&byte));
    std::uint32_t word = 9;
    EXPECT_FALSE(input.ReadUint32(&word));
    EXPECT_EQ(word, 9u);
    EXPECT_EQ(input.Remaining(), 1u);
    EXPECT_FALSE(input.ReadUint8(nullptr));
    EXPECT_TRUE(input.Failed());
}
