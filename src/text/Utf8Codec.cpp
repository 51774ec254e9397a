#include "text/Utf8Codec.h"

#include <algorithm>
#include <cstddef>

#include "text/AsciiRun.h"
#include "text/SurrogatePair.h"
#include "text/Utf8DecodeBlocks.h"
#include "text/Utf8EncodeBlocks.h"
#include "text/Utf8Sequence.h"
#include "text/VectorFeatures.h"

namespace {

bool UsesEncodeBlocks(Utf8Loops loops)
{
    return loops != Utf8Loops::UnitByUnit && HasSse2();
}

// The decoding blocks and the encoding shuffles both need SSSE3.
bool UsesSsse3(Utf8Loops loops)
{
    return loops == Utf8Loops::Fastest && HasSsse3();
}

// After this many 7-bit units in a row the rest of the run is taken as a
// block; shorter runs, as in accented Latin text, go unit by unit.
constexpr std::uint32_t kRunBeforeBlocks = 16;
// The most bytes one UTF-16 unit becomes (a pair of two becomes four).
constexpr std::uint64_t kMostBytesPerUnit = 3;

// Bytes that a UTF-16 unit of 0x80 or above takes in UTF-8; 7-bit units are
// written as they are. A surrogate without its partner is written on its
// own, as any other unit of the 16-bit range, so that text read from the
// system keeps its length; it decodes back to nothing.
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

// The four bytes of the character that a surrogate pair stands for.
constexpr std::uint32_t kPairBytes = 4;

void EncodePair(std::uint32_t high, std::uint32_t low, unsigned char* bytes)
{
    const std::uint32_t codePoint = CodePointOfPair(high, low);
    bytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
}

// Bytes that the unit-by-unit loop decodes after the blocks took nothing.
constexpr std::uint32_t kDecodeRetryBytes = 16;

// With kUseBlocks the SSSE3 blocks take what they can before each character
// of the loop; where they take nothing, the loop decodes a block's worth on
// its own before they try again.
template <bool kRoomMayRunOut, bool kUseBlocks>
Utf8DecodeProgress DecodeUntilStop(const unsigned char* bytes, std::uint32_t count,
                                   wchar_t* units, std::uint32_t room)
{
    const unsigned char* in = bytes;
    const unsigned char* const inEnd = bytes + count;
    wchar_t* out = units;
    wchar_t* const outEnd = units + room;
    std::uint32_t asciiInARow = 0;
    const unsigned char* blocksFrom = in;
    while (in != inEnd && (!kRoomMayRunOut || out != outEnd)) {
        if (kUseBlocks && in >= blocksFrom) {
            const Utf8DecodeProgress blocks = DecodeUtf8Blocks(in, inEnd, out, outEnd);
            if (blocks.in == in) {
                blocksFrom = in + std::min<std::ptrdiff_t>(kDecodeRetryBytes, inEnd - in);
            }
            in = blocks.in;
            out = blocks.out;
            if (in == inEnd || (kRoomMayRunOut && out == outEnd)) {
                break;
            }
        }
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = lead;
            ++in;
            if (++asciiInARow == kRunBeforeBlocks) {
                const std::uint32_t run = AsciiBytesAhead(
                    in, static_cast<std::uint32_t>(std::min(inEnd - in, outEnd - out)));
                WidenBytes(in, run, out);
                in += run;
                out += run;
                asciiInARow = 0;
            }
            continue;
        }
        asciiInARow = 0;
        std::uint32_t codePoint;
        const std::uint32_t length =
            DecodeUtf8Sequence(in, static_cast<std::uint32_t>(inEnd - in), &codePoint);
        if (length == 0) {
            break;
        }
        if (codePoint < kFirstBeyondUnit) {
            *out++ = static_cast<wchar_t>(codePoint);
        } else {
            // A character beyond 0xFFFF is written whole or not at all.
            if (kRoomMayRunOut && outEnd - out < 2) {
                break;
            }
            *out++ = HighSurrogateOf(codePoint);
            *out++ = LowSurrogateOf(codePoint);
        }
        in += length;
    }
    return {in, out};
}

// With kUseBlocks the SSE2 blocks take what they can before each character
// of the loop, gathering bytes with SSSE3 shuffles where shuffleBytes says.
template <bool kUseBlocks>
Utf8EncodeProgress EncodeUntilStop(const wchar_t* units, std::uint32_t count,
                                   unsigned char* bytes, std::uint32_t room, bool shuffleBytes)
{
    const wchar_t* in = units;
    const wchar_t* const inEnd = units + count;
    unsigned char* out = bytes;
    unsigned char* const outEnd = bytes + room;
    std::uint32_t asciiInARow = 0;
    while (in != inEnd) {
        if (kUseBlocks) {
            Utf8EncodeProgress blocks = {in, out};
            if (shuffleBytes) {
                blocks = EncodeUtf8ShuffledBlocks(in, inEnd, out, outEnd);
            }
            blocks = EncodeUtf8Blocks(blocks.in, inEnd, blocks.out, outEnd);
            in = blocks.in;
            out = blocks.out;
            if (in == inEnd) {
                break;
            }
        }
        const std::uint32_t unit = *in;
        if (unit < 0x80) {
            if (out == outEnd) {
                break;
            }
            *out++ = static_cast<unsigned char>(unit);
            ++in;
            if (++asciiInARow == kRunBeforeBlocks) {
                const std::uint32_t run = AsciiUnitsAhead(
                    in, static_cast<std::uint32_t>(std::min(inEnd - in, outEnd - out)));
                NarrowToLowBytes(in, run, out);
                in += run;
                out += run;
                asciiInARow = 0;
            }
            continue;
        }
        asciiInARow = 0;
        const auto roomLeft = static_cast<std::uint32_t>(outEnd - out);
        if (StartsSurrogatePair(in, static_cast<std::uint32_t>(inEnd - in))) {
            if (roomLeft < kPairBytes) {
                break;
            }
            EncodePair(in[0], in[1], out);
            out += kPairBytes;
            in += 2;
            continue;
        }
        const std::uint32_t length = EncodedLength(unit);
        if (roomLeft < length) {
            break;
        }
        EncodeUnit(unit, length, out);
        out += length;
        ++in;
    }
    return {in, out};
}

}  // namespace

std::uint32_t DecodeUtf8(const unsigned char* bytes, std::uint32_t count, wchar_t* units,
                         std::uint32_t room, std::uint32_t* produced, Utf8Loops loops)
{
    // Each byte gives at most one unit (four give a pair), so room beyond
    // one unit per byte is never used; with that much the loop need not
    // watch the destination.
    const std::uint32_t usableRoom = std::min(room, count);
    const bool useBlocks = UsesSsse3(loops);
    const Utf8DecodeProgress progress =
        usableRoom == count
            ? (useBlocks ? DecodeUntilStop<false, true>(bytes, count, units, usableRoom)
                         : DecodeUntilStop<false, false>(bytes, count, units, usableRoom))
            : (useBlocks ? DecodeUntilStop<true, true>(bytes, count, units, usableRoom)
                         : DecodeUntilStop<true, false>(bytes, count, units, usableRoom));
    *produced = static_cast<std::uint32_t>(progress.out - units);
    return static_cast<std::uint32_t>(progress.in - bytes);
}

std::uint32_t EncodeUtf8(const wchar_t* units, std::uint32_t count, unsigned char* bytes,
                         std::uint32_t room, std::uint32_t* produced, Utf8Loops loops)
{
    // Room beyond three bytes per unit is never used.
    const auto usableRoom =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(room, count * kMostBytesPerUnit));
    const Utf8EncodeProgress progress =
        UsesEncodeBlocks(loops)
            ? EncodeUntilStop<true>(units, count, bytes, usableRoom, UsesSsse3(loops))
            : EncodeUntilStop<false>(units, count, bytes, usableRoom, false);
    *produced = static_cast<std::uint32_t>(progress.out - bytes);
    return static_cast<std::uint32_t>(progress.in - units);
}
