/*
 * Converts IPv4 addresses between text and 32-bit numbers. ParseIpAddress picks the form by
 * scanning: a dot sends the whole text to inet_addr, digits alone go to ParseDecimalAddress, and
 * both paths answer in network order.
 */
#include "utility/IpAddress.h"

#include <winsock.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsDecimalDigit(char character) {
    return character >= '0' && character <= '9';
}

// A text of decimal digits read as one number; too large a number gives
// the bad-text answer.
std::uint32_t ParseDecimalAddress(const char* text) {
    // strtoul leaves errno alone on success, so an old ERANGE would otherwise reject a good
    // number.
    errno = 0;
    const unsigned long value = std::strtoul(text, nullptr, 10);
    if (errno == ERANGE) {
        return kBadIpAddress;
    }
    // On a little-endian machine "1" becomes 0x01000000, stored as the bytes of 0.0.0.1.
    return ByteSwap32(static_cast<std::uint32_t>(value));
}

}  // namespace

std::uint32_t ByteSwap32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

std::uint32_t ParseIpAddress(const char* text) {
    for (const char* character = text; *character != '\0'; ++character) {
        if (*character == '.') {
            return inet_addr(text);
        }
        if (!IsDecimalDigit(*character)) {
            return kBadIpAddress;
        }
    }
    return ParseDecimalAddress(text);
}

void FormatIpAddressNumber(std::uint32_t address, char* buffer) {
    // Swapping again undoes the swap made in parsing; ten digits at most and the terminator fit.
    std::snprintf(buffer, kIpAddressTextSize, "%u", static_cast<unsigned>(ByteSwap32(address)));
}

std::uint32_t FormatIpAddressDotted(std::uint32_t address, char* buffer) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
    const int length = std::snprintf(buffer, kIpAddressTextSize, "%u.%u.%u.%u", bytes[0], bytes[1],
                                     bytes[2], bytes[3]);
    return static_cast<std::uint32_t>(length);
}

bool IsIpAddressText(const char* text) {
    return inet_addr(text) != INADDR_NONE;
}

std::uint32_t AddressClassOf(std::uint32_t value) {
    if ((value & 0x80000000u) == 0) {
        return 1;
    }
    if ((value & 0xC0000000u) == 0x80000000u) {
        return 2;
    }
    if ((value & 0xE0000000u) == 0xC0000000u) {
        return 3;
    }
    return 0;
}
