#include "text/Utf8DecodeBlocks.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "text/AsciiRun.h"

// Every function here runs only where the processor has SSSE3, so only they
// are compiled for it; the rest of the library stays runnable without.
#define KP_SSSE3 __attribute__((target("ssse3")))

namespace {

constexpr std::uint32_t kBlockBytes = 16;
constexpr std::uint32_t kAllPositions = 0xFFFF;
// A sequence that starts in the block's last two bytes ends up to two bytes
// beyond it, and the block reads that far.
constexpr std::uint32_t kBlockReach = kBlockBytes + 2;
// A block writes at most one unit per byte, in two stores of eight units.
constexpr std::uint32_t kMostUnitsPerBlock = kBlockBytes;
constexpr std::uint32_t kHalfUnits = kBlockBytes / 2;

// For each pattern of sequence starts among eight positions, the byte
// shuffle that moves the 16-bit units of those positions to the front, in
// order, and how many they are. Lanes beyond them are zero.
struct Compaction {
    alignas(16) unsigned char shuffles[256][16];
    unsigned char counts[256];
};

constexpr Compaction BuildCompaction()
{
    Compaction table{};
    for (std::uint32_t starts = 0; starts < 256; ++starts) {
        std::uint32_t count = 0;
        for (std::uint32_t position = 0; position < kHalfUnits; ++position) {
            if ((starts >> position & 1) != 0) {
                table.shuffles[starts][2 * count] = static_cast<unsigned char>(2 * position);
                table.shuffles[starts][2 * count + 1] = static_cast<unsigned char>(2 * position + 1);
                ++count;
            }
        }
        // A shuffle index with its top bit set gives a zero byte.
        for (std::uint32_t lane = 2 * count; lane < 16; ++lane) {
            table.shuffles[starts][lane] = 0x80;
        }
        table.counts[starts] = static_cast<unsigned char>(count);
    }
    return table;
}

constexpr Compaction kCompaction = BuildCompaction();

KP_SSSE3 inline __m128i Load(const unsigned char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

KP_SSSE3 inline __m128i Bytes(unsigned char value)
{
    return _mm_set1_epi8(static_cast<char>(value));
}

KP_SSSE3 inline __m128i Units(std::uint16_t value)
{
    return _mm_set1_epi16(static_cast<short>(value));
}

KP_SSSE3 inline std::uint32_t BitsOf(__m128i mask)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(mask));
}

// Positions whose byte is 0x80 or above and above the given one. Bytes of
// 0x80 and above compare in their own order as signed bytes.
KP_SSSE3 inline std::uint32_t HighBytesAbove(__m128i bytes, unsigned char value)
{
    return BitsOf(_mm_cmpgt_epi8(bytes, Bytes(value))) & BitsOf(bytes);
}

KP_SSSE3 inline std::uint32_t TrailPositions(__m128i bytes)
{
    return BitsOf(bytes) & ~HighBytesAbove(bytes, 0xBF);
}

// Where sequences start in a block and how many bytes their sequences take
// from the block's start; no length when the block holds anything that
// the unit-by-unit loop must see.
struct BlockShape {
    std::uint32_t starts;
    std::uint32_t length;
};

constexpr BlockShape kNoBlock = {0, 0};

// Sixteen one-byte sequences: the block starts a 7-bit run.
constexpr bool IsSevenBit(BlockShape shape)
{
    return shape.starts == kAllPositions && shape.length == kBlockBytes;
}

KP_SSSE3 BlockShape ShapeOf(const unsigned char* in)
{
    const __m128i bytes = Load(in);
    if (BitsOf(bytes) == 0) {
        return {kAllPositions, kBlockBytes};
    }
    const std::uint32_t trails = TrailPositions(bytes);
    const std::uint32_t leads = HighBytesAbove(bytes, 0xBF);
    const std::uint32_t threeByteLeads = HighBytesAbove(bytes, 0xDF);
    // 0xC0 and 0xC1 start only overlong forms; 0xF0 and above start forms
    // of four bytes or more, or none.
    if (leads != HighBytesAbove(bytes, 0xC1) || HighBytesAbove(bytes, 0xEF) != 0) {
        return kNoBlock;
    }
    // Every lead announces its trail bytes, up to two beyond the block; all
    // other bytes up to the end of the last sequence must be no trail.
    const std::uint32_t announced = (leads << 1) | (threeByteLeads << 2);
    const std::uint32_t beyond = announced >> kBlockBytes;
    const std::uint32_t length = kBlockBytes + (beyond & 1) + (beyond >> 1);
    const std::uint32_t found = trails | (TrailPositions(Load(in + 2)) << 2);
    if (((announced ^ found) & ((1u << length) - 1)) != 0) {
        return kNoBlock;
    }
    // After 0xE0 a second byte below 0xA0 makes an overlong form; after
    // 0xED one of 0xA0 or above makes a surrogate.
    const __m128i highSecond = _mm_cmpgt_epi8(Load(in + 1), Bytes(0x9F));
    const __m128i bad = _mm_or_si128(_mm_andnot_si128(highSecond, _mm_cmpeq_epi8(bytes, Bytes(0xE0))),
                                     _mm_and_si128(highSecond, _mm_cmpeq_epi8(bytes, Bytes(0xED))));
    if (BitsOf(bad) != 0) {
        return kNoBlock;
    }
    return {~trails & kAllPositions, length};
}

KP_SSSE3 inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// The unit that a sequence starting at each of eight positions decodes to,
// from each position's first, second and third byte widened to 16 bits.
// Only the lanes of positions that start a sequence are used.
KP_SSSE3 __m128i UnitsAt(__m128i first, __m128i second, __m128i third)
{
    const __m128i ascii = _mm_cmplt_epi16(first, Units(0x80));
    const __m128i threeBytes = _mm_cmpgt_epi16(first, Units(0xDF));
    // Five bits of a two-byte lead and six of its trail. A three-byte lead
    // gives its four bits the same way, its fifth (always set) shifting out
    // of the unit with the third byte's six.
    const __m128i twoBytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, Units(0x1F)), 6),
                                          _mm_and_si128(second, Units(0x3F)));
    const __m128i threeBytesUnit =
        _mm_or_si128(_mm_slli_epi16(twoBytes, 6), _mm_and_si128(third, Units(0x3F)));
    return Select(ascii, first, Select(threeBytes, threeBytesUnit, twoBytes));
}

struct DecodedBlock {
    __m128i front;
    __m128i back;
    std::uint32_t frontCount;
    std::uint32_t backCount;
};

KP_SSSE3 DecodedBlock DecodeBlock(const unsigned char* in, std::uint32_t starts)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = Load(in);
    const __m128i second = Load(in + 1);
    const __m128i third = Load(in + 2);
    const __m128i front = UnitsAt(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero),
                                  _mm_unpacklo_epi8(third, zero));
    const __m128i back = UnitsAt(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero),
                                 _mm_unpackhi_epi8(third, zero));
    const std::uint32_t frontStarts = starts & 0xFF;
    const std::uint32_t backStarts = starts >> 8;
    const auto* shuffles = reinterpret_cast<const __m128i*>(kCompaction.shuffles);
    return {_mm_shuffle_epi8(front, _mm_load_si128(shuffles + frontStarts)),
            _mm_shuffle_epi8(back, _mm_load_si128(shuffles + backStarts)),
            kCompaction.counts[frontStarts], kCompaction.counts[backStarts]};
}

KP_SSSE3 BlockShape NextShape(const unsigned char* in, const unsigned char* inEnd, const wchar_t* out,
                     const wchar_t* outEnd)
{
    if (inEnd - in < std::ptrdiff_t{kBlockReach} ||
        outEnd - out < std::ptrdiff_t{kMostUnitsPerBlock}) {
        return kNoBlock;
    }
    return ShapeOf(in);
}

KP_SSSE3 inline void Store(wchar_t* out, __m128i units)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
}

}  // namespace

KP_SSSE3 Utf8DecodeProgress DecodeUtf8Blocks(const unsigned char* in, const unsigned char* inEnd,
                                             wchar_t* out, wchar_t* outEnd)
{
    BlockShape shape = NextShape(in, inEnd, out, outEnd);
    while (shape.length != 0) {
        if (IsSevenBit(shape)) {
            const std::uint32_t run =
                AsciiBytesAhead(in, static_cast<std::uint32_t>(std::min(inEnd - in, outEnd - out)));
            WidenBytes(in, run, out);
            in += run;
            out += run;
            shape = NextShape(in, inEnd, out, outEnd);
            continue;
        }
        const DecodedBlock block = DecodeBlock(in, shape.starts);
        const std::uint32_t count = block.frontCount + block.backCount;
        in += shape.length;
        shape = NextShape(in, inEnd, out + count, outEnd);
        if (shape.length != 0) {
            // Each store writes eight units, more than the block may have
            // for it; the next block writes at least six units over what
            // lies beyond this one's.
            Store(out, block.front);
            Store(out + block.frontCount, block.back);
        } else {
            // The last block of the run writes its units alone, so that
            // nothing beyond those answered changes.
            wchar_t units[2 * kHalfUnits];
            Store(units, block.front);
            Store(units + block.frontCount, block.back);
            std::memcpy(out, units, count * sizeof units[0]);
        }
        out += count;
    }
    return {in, out};
}
