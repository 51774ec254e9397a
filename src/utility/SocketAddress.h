#pragma once

#include <cstdint>

// <windows.h> defines SetPort as a macro for its printer-port functions,
// which would rename the setter in every file that sees it first. Including
// it here and dropping the macro keeps the name whatever the include order.
#include <windows.h>
#undef SetPort

struct sockaddr;

// An IPv4 socket address with the 16-byte layout of the Win32 record:
// family (bytes 0-1), port (2-3), address (4-7) and padding (8-15). Port
// and address are stored as given, without a byte-order change; addresses
// made from text are in network order. The class, network and host parts
// read the stored address as a 32-bit number.
class SocketAddress {
public:
    static constexpr std::uint16_t kFamilyIpv4 = 2;
    static constexpr std::uint32_t kRecordSize = 16;
    // Bytes 2-15 of the record, which SetRaw fills.
    static constexpr std::uint32_t kRawDataSize = 14;

    enum class RecordFamily { kKeep, kSetIpv4 };

    // A copy of a record, with its family kept or then set to IPv4.
    explicit SocketAddress(const sockaddr& record, RecordFamily family = RecordFamily::kKeep);
    // An IPv4 address with zero padding.
    SocketAddress(std::uint16_t port, std::uint32_t address);
    // As above, with the address from ParseIpAddress of the text.
    SocketAddress(std::uint16_t port, const char* addressText);

    std::uint16_t Family() const;
    void SetFamily(std::uint16_t family);
    std::uint16_t Port() const;
    void SetPort(std::uint16_t port);
    std::uint32_t Address() const;
    void SetAddress(std::uint32_t address);
    // The address from ParseIpAddress of the text.
    void SetAddressText(const char* text);
    // Sets both and zeroes the padding; the family stays.
    void SetPortAndAddress(std::uint16_t port, std::uint32_t address);
    // Sets the family and copies up to kRawDataSize bytes into bytes 2-15;
    // the bytes past count stay.
    void SetRaw(std::uint16_t family, const std::uint8_t* bytes, std::uint32_t count);
    void ClearPadding();

    // Byte index (0-3) of the address as stored; 0 for another index.
    std::uint8_t AddressByte(std::uint32_t index) const;
    // Byte index of the port taken as a 32-bit number: 0 the low byte, 1 the
    // high byte, any other index 0.
    std::uint8_t PortByte(std::uint32_t index) const;

    std::uint32_t MaskedAddress(std::uint32_t mask) const;
    std::uint32_t UnmaskedAddress(std::uint32_t mask) const;
    // AddressClassOf the address.
    std::uint32_t Class() const;
    // The address under the mask of its class (8, 16 or 24 network bits);
    // 0 for class 0.
    std::uint32_t NetworkPart() const;
    // The address outside that mask; 0 for class 0.
    std::uint32_t HostPart() const;

    // The first address of the local host's name, or 0 when the name or its
    // address cannot be found; the port stays and the padding is zeroed.
    // Always true. The caller must have started the socket library.
    bool SetToLocalHost();

    // All 16 bytes equal.
    bool operator==(const SocketAddress& other) const;
    bool operator!=(const SocketAddress& other) const;

    void CopyTo(sockaddr& record) const;

private:
    static constexpr std::uint32_t kPortOffset = 2;
    static constexpr std::uint32_t kAddressOffset = 4;
    static constexpr std::uint32_t kPaddingOffset = 8;

    template <class Field>
    Field Read(std::uint32_t offset) const;
    template <class Field>
    void Write(std::uint32_t offset, Field value);

    std::uint32_t ClassMask() const;

    std::uint8_t record_[kRecordSize] = {};
};

static_assert(sizeof(SocketAddress) == SocketAddress::kRecordSize,
              "SocketAddress has the layout of the 16-byte Win32 record");
