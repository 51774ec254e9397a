/*
 * Keeps a socket address as 16 raw bytes and reaches its fields by copying at fixed offsets.
 * Setters change only their own bytes, while the combined setter and the local host lookup also
 * clear the padding, which matters because equality compares the whole record. The class, network
 * and host parts are worked out from the stored address on each call, so nothing has to be kept in
 * step.
 */
#include "utility/SocketAddress.h"

#include <winsock.h>

#include <algorithm>
#include <cstring>

#include "utility/IpAddress.h"

namespace {

// The host name buffer of SetToLocalHost.
constexpr int kHostNameSize = 1024;

// The network masks of the address classes 1 to 3; class 0 has none.
constexpr std::uint32_t kClassMasks[] = {0, 0xFF000000u, 0xFFFF0000u, 0xFFFFFF00u};

// Asks for the host's own name, then resolves it. A failure at either step, or an empty address
// list, gives 0.
std::uint32_t LocalHostAddress() {
    char name[kHostNameSize] = {};
    if (gethostname(name, kHostNameSize) != 0) {
        return 0;
    }
    const hostent* host = gethostbyname(name);
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
        return 0;
    }
    std::uint32_t address = 0;
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    return address;
}

}  // namespace

static_assert(sizeof(sockaddr) == SocketAddress::kRecordSize, "the Win32 record is 16 bytes");

// The copy comes first because it covers the family bytes too and would overwrite a family set
// before it.
SocketAddress::SocketAddress(const sockaddr& record, RecordFamily family) {
    std::memcpy(record_, &record, kRecordSize);
    if (family == RecordFamily::kSetIpv4) {
        SetFamily(kFamilyIpv4);
    }
}

SocketAddress::SocketAddress(std::uint16_t port, std::uint32_t address) {
    SetFamily(kFamilyIpv4);
    SetPortAndAddress(port, address);
}

SocketAddress::SocketAddress(std::uint16_t port, const char* addressText)
    : SocketAddress(port, ParseIpAddress(addressText)) {}

// Copying through memcpy avoids alignment and aliasing trouble when a byte array is read as a
// wider number.
template <class Field>
Field SocketAddress::Read(std::uint32_t offset) const {
    Field value;
    std::memcpy(&value, record_ + offset, sizeof value);
    return value;
}

// The type of value decides how many bytes are written, so a caller must pass exactly the field's
// width.
template <class Field>
void SocketAddress::Write(std::uint32_t offset, Field value) {
    std::memcpy(record_ + offset, &value, sizeof value);
}

std::uint16_t SocketAddress::Family() const {
    return Read<std::uint16_t>(0);
}

void SocketAddress::SetFamily(std::uint16_t family) {
    Write(0, family);
}

std::uint16_t SocketAddress::Port() const {
    return Read<std::uint16_t>(kPortOffset);
}

void SocketAddress::SetPort(std::uint16_t port) {
    Write(kPortOffset, port);
}

std::uint32_t SocketAddress::Address() const {
    return Read<std::uint32_t>(kAddressOffset);
}

void SocketAddress::SetAddress(std::uint32_t address) {
    Write(kAddressOffset, address);
}

void SocketAddress::SetAddressText(const char* text) {
    SetAddress(ParseIpAddress(text));
}

void SocketAddress::SetPortAndAddress(std::uint16_t port, std::uint32_t address) {
    SetPort(port);
    SetAddress(address);
    ClearPadding();
}

// The cap keeps the copy inside the record: a count of 20 copies 14 bytes, and a count of 4 fills
// bytes 2-5 only.
void SocketAddress::SetRaw(std::uint16_t family, const std::uint8_t* bytes, std::uint32_t count) {
    SetFamily(family);
    std::memcpy(record_ + kPortOffset, bytes, std::min(count, kRawDataSize));
}

void SocketAddress::ClearPadding() {
    std::memset(record_ + kPaddingOffset, 0, kRecordSize - kPaddingOffset);
}

std::uint8_t SocketAddress::AddressByte(std::uint32_t index) const {
    return index < sizeof(std::uint32_t) ? record_[kAddressOffset + index] : 0;
}

std::uint8_t SocketAddress::PortByte(std::uint32_t index) const {
    // The index test also keeps the shift at 0 or 8. A stored port of 0x1234 gives 0x34 for index
    // 0 and 0x12 for index 1.
    return index < sizeof(std::uint16_t) ? static_cast<std::uint8_t>(Port() >> (8 * index)) : 0;
}

std::uint32_t SocketAddress::MaskedAddress(std::uint32_t mask) const {
    return Address() & mask;
}

std::uint32_t SocketAddress::UnmaskedAddress(std::uint32_t mask) const {
    return Address() & ~mask;
}

std::uint32_t SocketAddress::Class() const {
    return AddressClassOf(Address());
}

std::uint32_t SocketAddress::ClassMask() const {
    // The table has four entries, so this relies on AddressClassOf answering 0 to 3.
    return kClassMasks[Class()];
}

std::uint32_t SocketAddress::NetworkPart() const {
    return MaskedAddress(ClassMask());
}

std::uint32_t SocketAddress::HostPart() const {
    // Class 0 has a zero mask, whose complement would let the whole address through, hence the
    // separate case. Under the mask 0xFF000000, 0x11223344 has the host part 0x223344.
    return Class() == 0 ? 0 : UnmaskedAddress(ClassMask());
}

bool SocketAddress::SetToLocalHost() {
    SetAddress(LocalHostAddress());
    ClearPadding();
    return true;
}

// Padding counts as well: two records with the same family, port and address differ if their last
// eight bytes do.
bool SocketAddress::operator==(const SocketAddress& other) const {
    return std::memcmp(record_, other.record_, kRecordSize) == 0;
}

bool SocketAddress::operator!=(const SocketAddress& other) const {
    return !(*this == other);
}

void SocketAddress::CopyTo(sockaddr& record) const {
    std::memcpy(&record, record_, kRecordSize);
}
