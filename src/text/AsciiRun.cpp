#include "text/AsciiRun.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHighBitOfEachByte = 0x80808080u;
constexpr std::uint32_t kNon7BitBitsOfEachUnit = 0xFF80FF80u;

// Unaligned loads and stores that leave the compiler free to use plain moves.
std::uint32_t Load32(const void* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void Store32(void* at, std::uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
}

// The low bytes of the four units held in two words, as one word of four
// bytes in the same order.
std::uint32_t PackLowBytes(std::uint32_t firstPair, std::uint32_t secondPair)
{
    return (firstPair & 0xFFu) | ((firstPair >> 8) & 0xFF00u) | ((secondPair & 0xFFu) << 16) |
           ((secondPair << 8) & 0xFF000000u);
}

}  // namespace

std::uint32_t AsciiBytesAhead(const unsigned char* bytes, std::uint32_t count)
{
    std::uint32_t index = 0;
    for (; index + 16 <= count; index += 16) {
        const std::uint32_t merged = Load32(bytes + index) | Load32(bytes + index + 4) |
                                     Load32(bytes + index + 8) | Load32(bytes + index + 12);
        if ((merged & kHighBitOfEachByte) != 0) {
            break;
        }
    }
    while (index < count && bytes[index] <= 0x7F) {
        ++index;
    }
    return index;
}

void WidenBytes(const unsigned char* bytes, std::uint32_t count, wchar_t* units)
{
    std::uint32_t index = 0;
    for (; index + 4 <= count; index += 4) {
        const std::uint32_t four = Load32(bytes + index);
        Store32(units + index, (four & 0xFFu) | ((four & 0xFF00u) << 8));
        Store32(units + index + 2, ((four >> 16) & 0xFFu) | ((four >> 8) & 0xFF0000u));
    }
    for (; index < count; ++index) {
        units[index] = bytes[index];
    }
}

void NarrowToLowBytes(const wchar_t* units, std::uint32_t count, unsigned char* bytes)
{
    // Front to back, each store lands at or below the units already read, so
    // the same storage may be both source and destination.
    std::uint32_t index = 0;
    for (; index + 4 <= count; index += 4) {
        const std::uint32_t firstPair = Load32(units + index);
        const std::uint32_t secondPair = Load32(units + index + 2);
        Store32(bytes + index, PackLowBytes(firstPair, secondPair));
    }
    for (; index < count; ++index) {
        bytes[index] = static_cast<unsigned char>(units[index]);
    }
}

std::uint32_t AsciiUnitsAhead(const wchar_t* units, std::uint32_t count)
{
    std::uint32_t index = 0;
    for (; index + 4 <= count; index += 4) {
        if (((Load32(units + index) | Load32(units + index + 2)) & kNon7BitBitsOfEachUnit) != 0) {
            break;
        }
    }
    while (index < count && units[index] <= 0x7F) {
        ++index;
    }
    return index;
}
