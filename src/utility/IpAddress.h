#pragma once

#include <cstdint>

// IPv4 addresses as numbers and text. Addresses made from text are in
// network byte order, as the socket library's inet_addr gives them.

// Room, in characters, that the formatting functions may need.
constexpr std::uint32_t kIpAddressTextSize = 16;

// The bad-text answer of ParseIpAddress, which is also the address
// 255.255.255.255.
constexpr std::uint32_t kBadIpAddress = 0xFFFFFFFFu;

// The value with its four bytes in reverse order.
std::uint32_t ByteSwap32(std::uint32_t value);

// Dotted text through inet_addr; a text of decimal digits only as one
// number (0 for an empty text), put in network order; any other text gives
// kBadIpAddress, as does a number too large for 32 bits.
std::uint32_t ParseIpAddress(const char* text);

// Writes the address, byte-swapped, as one unsigned decimal number.
void FormatIpAddressNumber(std::uint32_t address, char* buffer);

// Writes the four bytes of the address in memory order as dotted decimal
// and answers the length of the text.
std::uint32_t FormatIpAddressDotted(std::uint32_t address, char* buffer);

// Whether inet_addr accepts the text. 255.255.255.255 is refused, since
// that address is also inet_addr's answer for bad text.
bool IsIpAddressText(const char* text);

// The classful class of a 32-bit value by its top bits: 1 for 0, 2 for 10,
// 3 for 110, else 0.
std::uint32_t AddressClassOf(std::uint32_t value);
