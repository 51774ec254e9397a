#include "text/TextConversion.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "text/AsciiRun.h"
#include "text/CharacterUnits.h"
#include "text/ScratchBuffer.h"
#include "text/Utf8Codec.h"

namespace {

// The UTF-16 intermediate of a conversion through UTF-16 stays on the stack
// up to this size.
constexpr std::uint32_t kLargestIntermediateOnStack = 1024;

std::uint32_t Failed(std::uint32_t* destinationCount)
{
    *destinationCount = 0;
    return 0;
}

// Copies as many units as fit. Text already in place counts as copied whole.
std::uint32_t CopyUnits(const void* source, std::uint32_t count, std::uint32_t unitBytes,
                        void* destination, std::uint32_t* destinationCount)
{
    if (source == destination) {
        *destinationCount = count;
        return count;
    }
    const std::uint32_t copied = std::min(count, *destinationCount);
    std::memmove(destination, source, static_cast<std::size_t>(copied) * unitBytes);
    *destinationCount = copied;
    return copied;
}

std::uint32_t NarrowUnits(const void* source, std::uint32_t count, void* destination,
                          std::uint32_t* destinationCount)
{
    const std::uint32_t narrowed = std::min(count, *destinationCount);
    NarrowToLowBytes(static_cast<const wchar_t*>(source), narrowed,
                     static_cast<unsigned char*>(destination));
    *destinationCount = narrowed;
    return narrowed;
}

std::uint32_t WidenUnits(const void* source, std::uint32_t count, void* destination,
                         std::uint32_t* destinationCount)
{
    const std::uint32_t widened = std::min(count, *destinationCount);
    WidenBytes(static_cast<const unsigned char*>(source), widened,
               static_cast<wchar_t*>(destination));
    *destinationCount = widened;
    return widened;
}

int RoomForSystem(std::uint32_t room)
{
    return static_cast<int>(std::min<std::uint32_t>(room, INT_MAX));
}

// The system calls take a room of 0 as a request for the size needed and
// convert nothing, so an empty destination is a failure here.
bool SystemCanConvert(std::uint32_t sourceCount, std::uint32_t room)
{
    return sourceCount <= INT_MAX && room != 0;
}

std::uint32_t ToCodePage(const void* source, std::uint32_t count, CharacterEncoding codePage,
                         void* destination, std::uint32_t* destinationCount)
{
    if (!SystemCanConvert(count, *destinationCount)) {
        return Failed(destinationCount);
    }
    // Characters the code page lacks become spaces.
    static const char kDefaultCharacter[] = " ";
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(
        static_cast<UINT>(codePage), 0, static_cast<const wchar_t*>(source), static_cast<int>(count),
        static_cast<char*>(destination), RoomForSystem(*destinationCount), kDefaultCharacter,
        &usedDefault);
    if (written <= 0) {
        return Failed(destinationCount);
    }
    *destinationCount = static_cast<std::uint32_t>(written);
    return count;
}

std::uint32_t FromCodePage(const void* source, std::uint32_t count, CharacterEncoding codePage,
                           void* destination, std::uint32_t* destinationCount)
{
    if (!SystemCanConvert(count, *destinationCount)) {
        return Failed(destinationCount);
    }
    const int written = MultiByteToWideChar(
        static_cast<UINT>(codePage), 0, static_cast<const char*>(source), static_cast<int>(count),
        static_cast<wchar_t*>(destination), RoomForSystem(*destinationCount));
    if (written <= 0) {
        return Failed(destinationCount);
    }
    *destinationCount = static_cast<std::uint32_t>(written);
    return count;
}

// UTF-8 to a code page or back, by way of a UTF-16 copy of the whole source.
// Both passes must take all of their input.
std::uint32_t ConvertThroughUtf16(const void* source, std::uint32_t count,
                                  CharacterEncoding sourceEncoding, void* destination,
                                  std::uint32_t* destinationCount,
                                  CharacterEncoding destinationEncoding)
{
    ScratchBuffer<kLargestIntermediateOnStack> intermediate(std::uint64_t{count} * 2 + 4);
    if (intermediate.Data() == nullptr) {
        return Failed(destinationCount);
    }
    std::uint32_t units = count;
    if (ConvertText(source, count, sourceEncoding, intermediate.Data(), &units, EncodingUtf16) !=
        count) {
        return Failed(destinationCount);
    }
    if (ConvertText(intermediate.Data(), units, EncodingUtf16, destination, destinationCount,
                    destinationEncoding) != units) {
        return Failed(destinationCount);
    }
    return count;
}

// Decodes the units of one character; count becomes the units consumed. A
// character beyond 0xFFFF answers its high surrogate, and count still
// covers the whole character, so that a caller stepping by it keeps the
// pair whole.
wchar_t DecodeOneCharacter(const void* text, std::uint32_t* count, CharacterEncoding encoding)
{
    wchar_t units[2] = {};
    std::uint32_t produced = 2;
    *count = ConvertText(text, *count, encoding, units, &produced, EncodingUtf16);
    return units[0];
}

}  // namespace

std::uint32_t ConvertText(const void* source, std::uint32_t sourceCount,
                          CharacterEncoding sourceEncoding, void* destination,
                          std::uint32_t* destinationCount,
                          CharacterEncoding destinationEncoding)
{
    if (sourceCount == 0) {
        return Failed(destinationCount);
    }
    CharacterEncoding from = ResolveEncoding(sourceEncoding);
    const CharacterEncoding to = ResolveEncoding(destinationEncoding);
    const auto* bytes = static_cast<const unsigned char*>(source);
    // 7-bit text reads the same in every byte encoding; it never reaches the
    // system calls.
    if (from != EncodingUtf16 && AsciiBytesAhead(bytes, sourceCount) == sourceCount) {
        from = EncodingAscii;
    }
    if (from == to || (from == EncodingAscii && to != EncodingUtf16)) {
        return CopyUnits(source, sourceCount, UnitBytes(from), destination, destinationCount);
    }
    if (from == EncodingUtf16 && to == EncodingAscii) {
        return NarrowUnits(source, sourceCount, destination, destinationCount);
    }
    if (to == EncodingAscii) {
        // The bytes are taken as they are.
        return CopyUnits(source, sourceCount, 1, destination, destinationCount);
    }
    // The remaining conversions change the length of the text.
    if (source == destination) {
        return 0;
    }
    if (from == EncodingUtf8 && to == EncodingUtf16) {
        return DecodeUtf8(bytes, sourceCount, static_cast<wchar_t*>(destination),
                          *destinationCount, destinationCount);
    }
    if (from == EncodingUtf16 && to == EncodingUtf8) {
        return EncodeUtf8(static_cast<const wchar_t*>(source), sourceCount,
                          static_cast<unsigned char*>(destination), *destinationCount,
                          destinationCount);
    }
    if (from == EncodingAscii) {
        return WidenUnits(source, sourceCount, destination, destinationCount);
    }
    if (from == EncodingUtf8 || to == EncodingUtf8) {
        return ConvertThroughUtf16(source, sourceCount, from, destination, destinationCount, to);
    }
    if (from == EncodingUtf16) {
        return ToCodePage(source, sourceCount, to, destination, destinationCount);
    }
    if (to == EncodingUtf16) {
        return FromCodePage(source, sourceCount, from, destination, destinationCount);
    }
    // One code page to another is not supported.
    return Failed(destinationCount);
}

wchar_t DecodeCharAt(const void* text, std::uint32_t* count, CharacterEncoding encoding)
{
    if (*count == 0) {
        return 0;
    }
    const unsigned char first = *static_cast<const unsigned char*>(text);
    if (ResolveEncoding(encoding) != EncodingUtf16 && first < 0x7F) {
        *count = 1;
        return first;
    }
    // Only the first character's units: the system calls cannot stop once
    // one unit is written.
    *count = CharLengthAt(text, *count, encoding);
    return DecodeOneCharacter(text, count, encoding);
}

wchar_t DecodeCharBefore(const void* end, std::uint32_t* count, CharacterEncoding encoding)
{
    if (*count == 0) {
        return 0;
    }
    const unsigned char last = static_cast<const unsigned char*>(end)[-1];
    const std::uint32_t unitBytes = UnitBytes(ResolveEncoding(encoding));
    if (unitBytes == 1 && last < 0x7F) {
        *count = 1;
        return last;
    }
    *count = CharLengthBefore(end, *count, encoding);
    const auto* start = static_cast<const unsigned char*>(end) - *count * unitBytes;
    return DecodeOneCharacter(start, count, encoding);
}

std::uint32_t TerminateText(void* buffer, std::uint32_t index, CharacterEncoding encoding)
{
    if (ResolveEncoding(encoding) == EncodingUtf16) {
        static_cast<wchar_t*>(buffer)[index] = 0;
    } else {
        static_cast<char*>(buffer)[index] = 0;
    }
    return index;
}
