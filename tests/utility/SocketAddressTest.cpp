/*
 * Checks that a socket address object is byte for byte the 16-byte Win32 record: family, port,
 * address, then eight bytes of padding. The helpers copy out the raw bytes, because the accessors
 * do not show padding. Several tests start from a record of non-zero bytes, so a field wrongly
 * cleared or left alone is noticed. Ports and addresses are stored as the numbers given, without
 * byte-order conversion. One test needs the socket library not to be started, so a test that
 * starts it must also clean it up.
 */
#include <gtest/gtest.h>

#include <winsock.h>

#include <cstring>

#include "utility/IpAddress.h"
#include "utility/SocketAddress.h"

namespace {

struct Record {
    unsigned char bytes[SocketAddress::kRecordSize];
};

Record RecordOf(const SocketAddress& address) {
    Record record;
    std::memcpy(record.bytes, &address, sizeof record.bytes);
    return record;
}

bool PaddingIsZero(const SocketAddress& address) {
    const Record record = RecordOf(address);
    // Bytes 8 to 15 are sin_zero in sockaddr_in.
    for (int index = 8; index < 16; ++index) {
        if (record.bytes[index] != 0) {
            return false;
        }
    }
    return true;
}

sockaddr DirtyRecord() {
    sockaddr record;
    for (std::size_t index = 0; index < sizeof record; ++index) {
        // Gives A0 to AF: each byte is non-zero and different, so swapped bytes show as well as
        // cleared ones.
        reinterpret_cast<unsigned char*>(&record)[index] = static_cast<unsigned char>(0xA0 + index);
    }
    return record;
}

TEST(SocketAddress, HasTheLayoutOfTheWin32Record) {
    // On a little-endian machine 0x0100007F lies in memory as 7F 00 00 01, which is 127.0.0.1.
    const SocketAddress address(0x1234, 0x0100007Fu);
    sockaddr_in record;
    std::memcpy(&record, &address, sizeof record);
    EXPECT_EQ(record.sin_family, AF_INET);
    EXPECT_EQ(record.sin_port, 0x1234);
    EXPECT_EQ(record.sin_addr.s_addr, 0x0100007Fu);
    EXPECT_TRUE(PaddingIsZero(address));
}

TEST(SocketAddress, BuildsFromRecordsPortsAndText) {
    const sockaddr dirty = DirtyRecord();
    const SocketAddress kept(dirty);
    // Without the second argument even a family that is not IPv4 is kept.
    EXPECT_EQ(std::memcmp(&kept, &dirty, sizeof dirty), 0);
    const SocketAddress ipv4(dirty, SocketAddress::RecordFamily::kSetIpv4);
    EXPECT_EQ(ipv4.Family(), SocketAddress::kFamilyIpv4);
    // Skips the two family bytes; the 14 after them must be the same in both objects.
    EXPECT_EQ(std::memcmp(RecordOf(ipv4).bytes + 2, RecordOf(kept).bytes + 2, 14), 0);

    const SocketAddress fromText(80, "10.0.0.1");
    EXPECT_EQ(fromText.Family(), SocketAddress::kFamilyIpv4);
    EXPECT_EQ(fromText.Port(), 80);
    EXPECT_EQ(fromText.Address(), ParseIpAddress("10.0.0.1"));
    EXPECT_TRUE(PaddingIsZero(fromText));
}

TEST(SocketAddress, SettersChangeTheirFieldOnly) {
    SocketAddress address(DirtyRecord());
    address.SetPortAndAddress(443, 0x01020304u);
    // The first two bytes, A0 and A1, read as 0xA1A0, which must survive the setter.
    EXPECT_EQ(address.Family(), RecordOf(SocketAddress(DirtyRecord())).bytes[0] |
                                    (RecordOf(SocketAddress(DirtyRecord())).bytes[1] << 8));
    EXPECT_EQ(address.Port(), 443);
    EXPECT_EQ(address.Address(), 0x01020304u);
    // Besides its two fields this setter also clears the padding, which held A8 to AF.
    EXPECT_TRUE(PaddingIsZero(address));

    address.SetFamily(7);
    address.SetPort(8);
    address.SetAddressText("192.168.0.1");
    EXPECT_EQ(address.Family(), 7);
    EXPECT_EQ(address.Port(), 8);
    // Byte 0 is the first number of the text, 192, and byte 3 the last. An index past 3 gives 0.
    EXPECT_EQ(address.AddressByte(0), 0xC0);
    EXPECT_EQ(address.AddressByte(3), 0x01);
    EXPECT_EQ(address.AddressByte(4), 0);
    address.SetAddress(5);
    EXPECT_EQ(address.Address(), 5u);
}

TEST(SocketAddress, SetRawCopiesAtMostFourteenBytes) {
    unsigned char bytes[20];
    for (int index = 0; index < 20; ++index) {
        bytes[index] = static_cast<unsigned char>(index + 1);
    }
    SocketAddress address(0, 0u);
    // Offers 20 bytes where 14 fit behind the family; copying them all would write past the
    // 16-byte object.
    address.SetRaw(9, bytes, 20);
    EXPECT_EQ(address.Family(), 9);
    EXPECT_EQ(std::memcmp(RecordOf(address).bytes + 2, bytes, 14), 0);

    SocketAddress partial(0, 0u);
    // The three bytes land at offsets 2 to 4, and offset 5 keeps the zero from the constructor.
    partial.SetRaw(2, bytes, 3);
    const Record record = RecordOf(partial);
    EXPECT_EQ(record.bytes[4], 3);
    EXPECT_EQ(record.bytes[5], 0);

    partial.SetRaw(2, bytes, 14);
    partial.ClearPadding();
    EXPECT_TRUE(PaddingIsZero(partial));
    // Offset 7, the last address byte, still holds the sixth source byte: clearing starts right
    // behind it.
    EXPECT_EQ(RecordOf(partial).bytes[7], 6);
}

TEST(SocketAddress, PortBytesOfTheThirtyTwoBitNumber) {
    const SocketAddress address(0x1234, 0u);
    // Bytes count from the lowest. The port is treated as a 32-bit number, so bytes 2 and 3 are
    // zero, as is an index out of range.
    EXPECT_EQ(address.PortByte(0), 0x34);
    EXPECT_EQ(address.PortByte(1), 0x12);
    EXPECT_EQ(address.PortByte(2), 0);
    EXPECT_EQ(address.PortByte(3), 0);
    EXPECT_EQ(address.PortByte(100), 0);
}

TEST(SocketAddress, ClassAndPartsReadTheStoredNumber) {
    // The class comes from the high end of the number as stored: 0x0A is class 1 with 8 network
    // bits, 0x80 class 2 with 16, 0xC0 class 3 with 24. 0xE0 belongs to none of them, and both
    // parts are then 0.
    const struct {
        std::uint32_t address, addressClass, network, host;
    } cases[] = {
        {0x0A000001u, 1, 0x0A000000u, 0x00000001u},
        {0x80AB0102u, 2, 0x80AB0000u, 0x00000102u},
        {0xC0A80001u, 3, 0xC0A80000u, 0x00000001u},
        {0xE0000001u, 0, 0, 0},
    };
    for (const auto& row : cases) {
        const SocketAddress address(0, row.address);
        EXPECT_EQ(address.Class(), row.addressClass) << std::hex << row.address;
        EXPECT_EQ(address.NetworkPart(), row.network) << std::hex << row.address;
        EXPECT_EQ(address.HostPart(), row.host) << std::hex << row.address;
    }
    const SocketAddress address(0, 0x12345678u);
    EXPECT_EQ(address.MaskedAddress(0xFFFF0000u), 0x12340000u);
    EXPECT_EQ(address.UnmaskedAddress(0xFFFF0000u), 0x00005678u);
}

TEST(SocketAddress, EqualityAndCopyCoverAllSixteenBytes) {
    const SocketAddress first(80, 0x01020304u);
    SocketAddress second(80, 0x01020304u);
    EXPECT_TRUE(first == second);
    unsigned char raw[14] = {0, 80, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    // Overwrites the first 13 bytes with those of first, so the objects differ only in the last
    // padding byte, and that alone must make them unequal.
    std::memcpy(raw, RecordOf(first).bytes + 2, 13);
    second.SetRaw(2, raw, 14);
    EXPECT_TRUE(first != second);

    sockaddr record = DirtyRecord();
    first.CopyTo(record);
    EXPECT_EQ(std::memcmp(&record, &first, sizeof record), 0);
}

TEST(SocketAddress, SetToLocalHostWithoutTheSocketLibraryGivesZero) {
    SocketAddress address(DirtyRecord());
    // Success is reported even though no address was found; the zero address is what tells the
    // caller.
    EXPECT_TRUE(address.SetToLocalHost());
    EXPECT_EQ(address.Address(), 0u);
    EXPECT_EQ(address.Port(), SocketAddress(DirtyRecord()).Port());
    EXPECT_TRUE(PaddingIsZero(address));
}

TEST(SocketAddress, SetToLocalHostFindsTheHostsAddress) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    SocketAddress address(DirtyRecord());
    EXPECT_TRUE(address.SetToLocalHost());
    // The address depends on the machine, so only its presence can be checked.
    EXPECT_NE(address.Address(), 0u);
    EXPECT_EQ(address.Port(), SocketAddress(DirtyRecord()).Port());
    EXPECT_TRUE(PaddingIsZero(address));
    WSACleanup();
}

}  // namespace
