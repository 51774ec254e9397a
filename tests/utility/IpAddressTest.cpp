#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utility/IpAddress.h"

namespace {

// The address whose bytes stand in memory in the order given.
std::uint32_t FromBytes(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
    const unsigned char bytes[] = {b0, b1, b2, b3};
    std::uint32_t address = 0;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

TEST(ByteSwap32, ReversesTheBytes) {
    EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ByteSwap32(0xFF000001u), 0x010000FFu);
}

TEST(ParseIpAddress, ReadsDottedTextAndPlainNumbersInNetworkOrder) {
    const struct {
        const char* text;
        std::uint32_t address;
    } cases[] = {
        {"10.0.0.1", FromBytes(0x0A, 0x00, 0x00, 0x01)},
        {"167772161", FromBytes(0x0A, 0x00, 0x00, 0x01)},
        {"192.168.0.1", FromBytes(0xC0, 0xA8, 0x00, 0x01)},
        {"0", 0},
        {"", 0},
        {"10a", kBadIpAddress},
        {"-1", kBadIpAddress},
        {" 10.0.0.1", kBadIpAddress},
        {"1.2.3.256", kBadIpAddress},
        {"4294967295", kBadIpAddress},
        // Too large for 32 bits: refused rather than cut to some address.
        {"4294967296", kBadIpAddress},
        {"99999999999999999999", kBadIpAddress},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ParseIpAddress(row.text), row.address) << row.text;
    }
}

TEST(FormatIpAddress, WritesDottedBytesAndTheSwappedNumber) {
    char buffer[kIpAddressTextSize];
    // The result is the length without the terminator. The longest dotted text has 15 characters,
    // so the buffer needs at least 16.
    EXPECT_EQ(FormatIpAddressDotted(FromBytes(0xC0, 0xA8, 0x00, 0x01), buffer), 11u);
    EXPECT_STREQ(buffer, "192.168.0.1");
    EXPECT_EQ(FormatIpAddressDotted(0xFFFFFFFFu, buffer), 15u);
    EXPECT_STREQ(buffer, "255.255.255.255");
    EXPECT_EQ(FormatIpAddressDotted(0, buffer), 7u);
    EXPECT_STREQ(buffer, "0.0.0.0");

    FormatIpAddressNumber(FromBytes(0x0A, 0x00, 0x00, 0x01), buffer);
    EXPECT_STREQ(buffer, "167772161");
    FormatIpAddressNumber(0xFFFFFFFFu, buffer);
    EXPECT_STREQ(buffer, "4294967295");
}

TEST(IsIpAddressText, AsksTheSocketLibrary) {
    EXPECT_TRUE(IsIpAddressText("10.0.0.1"));
    EXPECT_TRUE(IsIpAddressText("0.0.0.0"));
    // The socket library's INADDR_NONE has the same bits as this address, so the expected answer
    // is false.
    EXPECT_FALSE(IsIpAddressText("255.255.255.255"));
    EXPECT_FALSE(IsIpAddressText("host.example"));
    EXPECT_FALSE(IsIpAddressText(""));
}

TEST(AddressClassOf, ClassesByTheTopBits) {
    // A leading bit 0 gives class 1, bits 10 give 2, bits 110 give 3, and anything from 0xE0000000
    // up gives 0. Each pair of rows takes values from one range, mostly its two ends.
    const struct {
        std::uint32_t value, addressClass;
    } cases[] = {
        {0x7F000001u, 1}, {0x00000000u, 1}, {0x80000000u, 2}, {0xBFFFFFFFu, 2},
        {0xC0000000u, 3}, {0xDFFFFFFFu, 3}, {0xE0000000u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(AddressClassOf(row.value), row.addressClass) << std::hex << row.value;
    }
}

}  // namespace
