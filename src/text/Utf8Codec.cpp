#include "text/Utf8Codec.h"

#include <algorithm>

#include "text/AsciiRun.h"
#include "text/Utf8Sequence.h"

namespace {

// Bytes that a UTF-16 unit of 0x80 or above takes in UTF-8 (7-bit units go
// through the block path).
std::uint32_t EncodedLength(std::uint32_t unit)
{
    return unit < 0x800 ? 2 : 3;
}

void EncodeUnit(std::uint32_t unit, std::uint32_t length, unsigned char* bytes)
{
    if (length == 2) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    } else {
        bytes[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    }
}

}  // namespace

std::uint32_t DecodeUtf8(const unsigned char* bytes, std::uint32_t count, wchar_t* units,
                         std::uint32_t room, std::uint32_t* produced)
{
    std::uint32_t read = 0;
    std::uint32_t written = 0;
    while (read < count && written < room) {
        if (bytes[read] < 0x80) {
            // Runs of 7-bit text are widened in blocks.
            const std::uint32_t run =
                AsciiBytesAhead(bytes + read, std::min(count - read, room - written));
            WidenBytes(bytes + read, run, units + written);
            read += run;
            written += run;
            continue;
        }
        std::uint32_t codePoint;
        const std::uint32_t length = DecodeUtf8Sequence(bytes + read, count - read, &codePoint);
        if (length == 0) {
            break;
        }
        units[written++] = static_cast<wchar_t>(codePoint);
        read += length;
    }
    *produced = written;
    return read;
}

std::uint32_t EncodeUtf8(const wchar_t* units, std::uint32_t count, unsigned char* bytes,
                         std::uint32_t room, std::uint32_t* produced)
{
    std::uint32_t read = 0;
    std::uint32_t written = 0;
    while (read < count) {
        const std::uint32_t unit = units[read];
        if (unit < 0x80) {
            // Runs of 7-bit text are narrowed in blocks.
            const std::uint32_t run =
                AsciiUnitsAhead(units + read, std::min(count - read, room - written));
            if (run == 0) {
                break;
            }
            NarrowToLowBytes(units + read, run, bytes + written);
            read += run;
            written += run;
            continue;
        }
        const std::uint32_t length = EncodedLength(unit);
        if (room - written < length) {
            break;
        }
        EncodeUnit(unit, length, bytes + written);
        written += length;
        ++read;
    }
    *produced = written;
    return read;
}
