#include "text/Utf8DecodeBlocks.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "text/AsciiRun.h"
#include "text/ShuffleTable.h"

// Every function here runs only where the processor has SSSE3, so only they
// are compiled for it; the rest of the library stays runnable without.
#define KP_SSSE3 __attribute__((target("ssse3")))

namespace {

constexpr std::uint32_t kBlockBytes = 16;
constexpr std::uint32_t kAllPositions = 0xFFFF;
// The two positions after the block's end.
constexpr std::uint32_t kBeyondPositions = 0x30000;
// A sequence that starts in the block's last two bytes ends up to two bytes
// beyond it, and the block reads that far.
constexpr std::uint32_t kBlockReach = kBlockBytes + 2;
// A block writes at most one unit per byte, in two stores of eight units.
constexpr std::uint32_t kMostUnitsPerBlock = kBlockBytes;
constexpr std::uint32_t kHalfUnits = kBlockBytes / 2;

// For each pattern of sequence starts among eight positions, the shuffle
// that moves the 16-bit units of those positions to the front; it gathers
// two bytes a unit.
constexpr ShuffleTable kCompaction =
    BuildShuffleTable([](std::uint32_t starts, ShufflePicks& picks) {
        for (std::uint32_t position = 0; position < kHalfUnits; ++position) {
            if ((starts >> position & 1) != 0) {
                picks.Take(2 * position);
                picks.Take(2 * position + 1);
            }
        }
    });

// How many units each shuffle gathers, counted apart so that no division
// stands between a block and where the next one writes.
struct UnitCounts {
    unsigned char counts[256];
};

constexpr UnitCounts CountUnits(const ShuffleTable& table)
{
    UnitCounts units{};
    for (std::uint32_t starts = 0; starts < 256; ++starts) {
        units.counts[starts] = static_cast<unsigned char>(table.lengths[starts] / 2);
    }
    return units;
}

constexpr UnitCounts kUnitCounts = CountUnits(kCompaction);

KP_SSSE3 inline __m128i Load(const unsigned char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

KP_SSSE3 inline __m128i Bytes(unsigned char value)
{
    return _mm_set1_epi8(static_cast<char>(value));
}

KP_SSSE3 inline std::uint32_t BitsOf(__m128i mask)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(mask));
}

// Positions whose byte is at least the given one.
KP_SSSE3 inline __m128i AtLeast(__m128i bytes, unsigned char value)
{
    return _mm_cmpeq_epi8(_mm_max_epu8(bytes, Bytes(value)), bytes);
}

// Positions of trail bytes, 0x80-0xBF: as signed bytes, those below 0xC0.
KP_SSSE3 inline std::uint32_t TrailPositions(__m128i bytes)
{
    return BitsOf(_mm_cmpgt_epi8(Bytes(0xC0), bytes));
}

// Where sequences start in a block and how many bytes the last one takes
// beyond it. Blocks follow each other sixteen bytes apart, so that where
// the next one lies never waits for this one's shape; a block may then
// start with up to two trail bytes of the sequence before it.
struct BlockShape {
    bool decodes;  // false: the block holds what the unit-by-unit loop must see
    bool hasThreeByteForms;
    std::uint32_t starts;
    // Positions of the trail bytes beyond the block, counted from its end.
    std::uint32_t trailsBeyond;
};

constexpr BlockShape kNoBlock = {false, false, 0, 0};

// Every position starts a sequence: the block starts with a 7-bit run,
// which only a lead byte at its very end may cut short.
constexpr bool StartsSevenBitRun(BlockShape shape)
{
    return shape.starts == kAllPositions;
}

// carried: the positions of the trail bytes at the block's start that the
// block before announced.
KP_SSSE3 inline BlockShape ShapeOf(const unsigned char* in, std::uint32_t carried)
{
    const __m128i bytes = Load(in);
    const std::uint32_t nonAscii = BitsOf(bytes);
    if (nonAscii == 0) {
        return {true, false, kAllPositions, 0};
    }
    const std::uint32_t trails = TrailPositions(bytes);
    const std::uint32_t leads = nonAscii & ~trails;
    const std::uint32_t threeByteLeads = BitsOf(AtLeast(bytes, 0xE0));
    // Bytes that start nothing here: 0xC0 and 0xC1 start only overlong
    // forms.
    __m128i bad = _mm_cmpeq_epi8(_mm_and_si128(bytes, Bytes(0xFE)), Bytes(0xC0));
    // Each position's trail bytes as far as the block's sequences may reach:
    // one byte beyond it for text of two-byte forms such as Latin, two where
    // there are longer ones.
    std::uint32_t found;
    if (threeByteLeads == 0) {
        found = trails | (TrailPositions(Load(in + 1)) << 1);
    } else {
        // 0xF0 and above start forms of four bytes or more, or none. After
        // 0xE0 a second byte below 0xA0 makes an overlong form; after 0xED
        // one of 0xA0 or above makes a surrogate.
        const __m128i highSecond = _mm_cmpgt_epi8(Load(in + 1), Bytes(0x9F));
        bad = _mm_or_si128(
            _mm_or_si128(bad, AtLeast(bytes, 0xF0)),
            _mm_or_si128(_mm_andnot_si128(highSecond, _mm_cmpeq_epi8(bytes, Bytes(0xE0))),
                         _mm_and_si128(highSecond, _mm_cmpeq_epi8(bytes, Bytes(0xED)))));
        found = trails | (TrailPositions(Load(in + 2)) << 2);
    }
    // Every lead announces its trail bytes, up to two beyond the block, and
    // the block may start with those the block before announced. Within the
    // block every other byte must be no trail.
    const std::uint32_t announced = carried | (leads << 1) | (threeByteLeads << 2);
    const std::uint32_t misplaced =
        ((announced ^ found) & kAllPositions) | (announced & ~found & kBeyondPositions);
    if (BitsOf(bad) != 0 || misplaced != 0) {
        return kNoBlock;
    }
    return {true, threeByteLeads != 0, ~trails & kAllPositions, announced >> kBlockBytes};
}

KP_SSSE3 inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Shifts within each byte, which SSE2 lacks: the 16-bit shifts, with the
// bits that crossed from the neighbouring byte masked off.
KP_SSSE3 inline __m128i ShiftedLeft(__m128i bytes, int bits, unsigned char keep)
{
    return _mm_and_si128(_mm_slli_epi16(bytes, bits), Bytes(keep));
}

KP_SSSE3 inline __m128i ShiftedRight(__m128i bytes, int bits, unsigned char keep)
{
    return _mm_and_si128(_mm_srli_epi16(bytes, bits), Bytes(keep));
}

struct DecodedBlock {
    __m128i front;
    __m128i back;
    std::uint32_t frontCount;
    std::uint32_t backCount;
};

// Decodes the sequence that would start at each position of the block, as
// the low and the high byte of its unit, and keeps the units of the
// positions where one does start.
//
// The low byte holds the last byte's six bits and two bits of the one
// before it (the lead of a two-byte form, the middle byte of a three-byte
// one); the high byte holds the rest of that byte's bits and, in a
// three-byte form, the lead's four. A lead less 0xC0 keeps its bits and is
// zero at 7-bit positions, so that their high byte comes out zero.
KP_SSSE3 DecodedBlock DecodeBlock(const unsigned char* in, BlockShape shape)
{
    const __m128i first = Load(in);
    const __m128i second = Load(in + 1);
    const __m128i nonAscii = _mm_cmplt_epi8(first, _mm_setzero_si128());
    const __m128i lead = _mm_subs_epu8(first, Bytes(0xC0));
    __m128i beforeLast = lead;
    __m128i last = second;
    __m128i threeByteLead = _mm_setzero_si128();
    if (shape.hasThreeByteForms) {
        const __m128i threeBytes = AtLeast(first, 0xE0);
        beforeLast = Select(threeBytes, second, lead);
        last = Select(threeBytes, Load(in + 2), second);
        threeByteLead = _mm_and_si128(threeBytes, lead);
    }
    const __m128i low = Select(nonAscii,
                               _mm_or_si128(ShiftedLeft(beforeLast, 6, 0xC0),
                                            _mm_and_si128(last, Bytes(0x3F))),
                               first);
    const __m128i high =
        _mm_or_si128(ShiftedLeft(threeByteLead, 4, 0xF0), ShiftedRight(beforeLast, 2, 0x0F));
    const std::uint32_t frontStarts = shape.starts & 0xFF;
    const std::uint32_t backStarts = shape.starts >> 8;
    const auto* shuffles = reinterpret_cast<const __m128i*>(kCompaction.shuffles);
    return {_mm_shuffle_epi8(_mm_unpacklo_epi8(low, high), _mm_load_si128(shuffles + frontStarts)),
            _mm_shuffle_epi8(_mm_unpackhi_epi8(low, high), _mm_load_si128(shuffles + backStarts)),
            kUnitCounts.counts[frontStarts], kUnitCounts.counts[backStarts]};
}

KP_SSSE3 inline BlockShape NextShape(const unsigned char* in, const unsigned char* inEnd,
                                     const wchar_t* out, const wchar_t* outEnd,
                                     std::uint32_t carried)
{
    if (inEnd - in < std::ptrdiff_t{kBlockReach} ||
        outEnd - out < std::ptrdiff_t{kMostUnitsPerBlock}) {
        return kNoBlock;
    }
    return ShapeOf(in, carried);
}

KP_SSSE3 inline void Store(wchar_t* out, __m128i units)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
}

}  // namespace

KP_SSSE3 Utf8DecodeProgress DecodeUtf8Blocks(const unsigned char* in, const unsigned char* inEnd,
                                             wchar_t* out, wchar_t* outEnd)
{
    BlockShape shape = NextShape(in, inEnd, out, outEnd, 0);
    std::uint32_t carried = 0;
    while (shape.decodes) {
        if (StartsSevenBitRun(shape)) {
            const std::uint32_t run =
                AsciiBytesAhead(in, static_cast<std::uint32_t>(std::min(inEnd - in, outEnd - out)));
            WidenBytes(in, run, out);
            in += run;
            out += run;
            carried = 0;
            shape = NextShape(in, inEnd, out, outEnd, carried);
            continue;
        }
        const DecodedBlock block = DecodeBlock(in, shape);
        const std::uint32_t count = block.frontCount + block.backCount;
        in += kBlockBytes;
        carried = shape.trailsBeyond;
        shape = NextShape(in, inEnd, out + count, outEnd, carried);
        if (shape.decodes) {
            // Each store writes eight units, more than the block may have
            // for it. What lies beyond this block's units is written over
            // by the next block's: its first write starts where this
            // block's units end and covers at least eight units, so at
            // least the back half's leftover ones.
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
    // The last sequence decoded may end one or two bytes beyond the last
    // block.
    return {in + (carried & 1) + (carried >> 1), out};
}
