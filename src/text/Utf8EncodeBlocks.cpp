#include "text/Utf8EncodeBlocks.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "text/AsciiRun.h"
#include "text/ShuffleTable.h"

// Every function here runs only where the processor has SSE2, and those
// that shuffle bytes only where it has SSSE3, so only they are compiled for
// them; the rest of the library stays runnable without.
#define KP_SSE2 __attribute__((target("sse2")))
#define KP_SSSE3 __attribute__((target("ssse3")))

namespace {

constexpr std::uint32_t kBlockUnits = 8;
constexpr std::uint32_t kAllBlockBits = 0xFFFF;
// A block stores four bytes for each unit, so its last store may reach up
// to three bytes beyond the unit's own.
constexpr std::uint32_t kEncodeOverreach = 3;
constexpr std::uint32_t kMostBytesPerBlock = 3 * kBlockUnits;

KP_SSE2 inline __m128i Units(std::uint16_t value)
{
    return _mm_set1_epi16(static_cast<short>(value));
}

KP_SSE2 inline std::uint32_t BitsOf(__m128i mask)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(mask));
}

std::uint32_t LowestBit(std::uint32_t bits)
{
    return static_cast<std::uint32_t>(__builtin_ctz(bits));
}

KP_SSE2 inline __m128i SevenBitUnits(__m128i units)
{
    return _mm_cmpeq_epi16(_mm_and_si128(units, Units(0xFF80)), _mm_setzero_si128());
}

// Each unit's bytes in its 16-bit lane, for units below 0x800: a 7-bit unit
// leaves the upper byte 0.
KP_SSE2 inline __m128i TwoByteLanes(__m128i units, __m128i ascii)
{
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(units, 6), Units(0xC0));
    const __m128i trail = _mm_or_si128(_mm_and_si128(units, Units(0x3F)), Units(0x80));
    const __m128i twoBytes = _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
    return _mm_or_si128(_mm_and_si128(ascii, units), _mm_andnot_si128(ascii, twoBytes));
}

// Writes the 7-bit units from in on that fit the room, for a run that
// starts with a whole block of them.
void TakeSevenBitRun(const wchar_t** in, const wchar_t* inEnd, unsigned char** out,
                     const unsigned char* outEnd)
{
    const std::uint32_t run =
        AsciiUnitsAhead(*in, static_cast<std::uint32_t>(std::min(inEnd - *in, outEnd - *out)));
    NarrowToLowBytes(*in, run, *out);
    *in += run;
    *out += run;
}

// The UTF-8 forms of eight units of the 16-bit range, each in the low bytes
// of a 32-bit word (units 0-3, then 4-7), and which units are 7-bit and
// which are below 0x800 (all ones in their 16-bit lanes).
struct UnitForms {
    __m128i words[2];
    __m128i ascii;
    __m128i twoBytes;
};

KP_SSE2 inline UnitForms FormsOf(__m128i units)
{
    const __m128i ascii = SevenBitUnits(units);
    const __m128i twoBytes = _mm_cmpeq_epi16(_mm_and_si128(units, Units(0xF800)), _mm_setzero_si128());
    const __m128i lowBits = _mm_or_si128(_mm_and_si128(units, Units(0x3F)), Units(0x80));
    const __m128i shifted6 = _mm_srli_epi16(units, 6);
    const __m128i middleBits = _mm_or_si128(_mm_and_si128(shifted6, Units(0x3F)), Units(0x80));
    const __m128i lead2 = _mm_or_si128(shifted6, Units(0xC0));
    const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(units, 12), Units(0xE0));
    // First byte: the unit itself, or the lead of two or of three bytes.
    const __m128i first = _mm_or_si128(
        _mm_and_si128(ascii, units),
        _mm_andnot_si128(ascii, _mm_or_si128(_mm_and_si128(twoBytes, lead2),
                                             _mm_andnot_si128(twoBytes, lead3))));
    // Second byte: the low six bits after a two-byte lead, the middle six
    // after a three-byte one; the third is always the low six.
    const __m128i second =
        _mm_or_si128(_mm_and_si128(twoBytes, lowBits), _mm_andnot_si128(twoBytes, middleBits));
    const __m128i firstTwo = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    return {{_mm_unpacklo_epi16(firstTwo, lowBits), _mm_unpackhi_epi16(firstTwo, lowBits)},
            ascii,
            twoBytes};
}

// The forms of eight units with the length of each.
struct EncodedBlock {
    std::uint32_t words[kBlockUnits];
    std::uint16_t lengths[kBlockUnits];
};

KP_SSE2 void EncodeBlock(__m128i units, EncodedBlock* encoded)
{
    const UnitForms forms = FormsOf(units);
    auto* words = reinterpret_cast<__m128i*>(encoded->words);
    _mm_storeu_si128(words, forms.words[0]);
    _mm_storeu_si128(words + 1, forms.words[1]);
    // Three bytes, one fewer for each of the masks (all ones) that holds.
    const __m128i lengths = _mm_add_epi16(Units(3), _mm_add_epi16(forms.ascii, forms.twoBytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(encoded->lengths), lengths);
}

constexpr std::uint32_t kFormUnits = 4;

constexpr std::uint32_t FormLength(std::uint32_t form)
{
    return form == 3 ? 1 : form == 2 ? 2 : 3;
}

// For each pattern of four units' forms, two bits a unit (the low one set
// for a 7-bit unit, the high one for a unit below 0x800: 3 one byte, 2 two,
// 0 three), the shuffle that gathers their bytes from their 32-bit words.
constexpr ShuffleTable kFormCompaction =
    BuildShuffleTable([](std::uint32_t forms, ShufflePicks& picks) {
        for (std::uint32_t unit = 0; unit < kFormUnits; ++unit) {
            const std::uint32_t unitLength = FormLength(forms >> (2 * unit) & 3);
            for (std::uint32_t byte = 0; byte < unitLength; ++byte) {
                picks.Take(4 * unit + byte);
            }
        }
    });

// A shuffled block stores sixteen bytes for each four units, at least four
// of them its own: up to twelve bytes beyond its own, which the units that
// follow write over as long as their bytes fit.
constexpr std::uint32_t kShuffleOverreach = 12;

bool ShuffledBlockFits(const wchar_t* in, const wchar_t* inEnd, const unsigned char* out,
                       const unsigned char* outEnd)
{
    return inEnd - in >= std::ptrdiff_t{kBlockUnits + kShuffleOverreach} &&
           outEnd - out >= std::ptrdiff_t{kMostBytesPerBlock + 3 * kShuffleOverreach};
}

KP_SSSE3 unsigned char* StoreCompacted(__m128i words, std::uint32_t forms, unsigned char* out)
{
    const auto* shuffles = reinterpret_cast<const __m128i*>(kFormCompaction.shuffles);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(words, _mm_load_si128(shuffles + forms)));
    return out + kFormCompaction.lengths[forms];
}

// Eight units of the 16-bit range other than surrogates, their bytes
// gathered four units at a time.
KP_SSSE3 unsigned char* EncodeShuffledBlock(__m128i units, unsigned char* out)
{
    const UnitForms forms = FormsOf(units);
    const std::uint32_t patterns =
        (BitsOf(forms.ascii) & 0x5555) | (BitsOf(forms.twoBytes) & 0xAAAA);
    out = StoreCompacted(forms.words[0], patterns & 0xFF, out);
    return StoreCompacted(forms.words[1], patterns >> 8, out);
}

// For each pattern of eight units below 0x800 (a bit set for each of two
// bytes), the shuffle that gathers their bytes from their 16-bit lanes.
constexpr ShuffleTable kPairCompaction =
    BuildShuffleTable([](std::uint32_t twoByteUnits, ShufflePicks& picks) {
        for (std::uint32_t unit = 0; unit < kBlockUnits; ++unit) {
            picks.Take(2 * unit);
            if ((twoByteUnits >> unit & 1) != 0) {
                picks.Take(2 * unit + 1);
            }
        }
    });

// Eight units below 0x800, as in Latin text: each unit's one or two bytes
// in its 16-bit lane, gathered by one shuffle.
KP_SSSE3 unsigned char* EncodeShuffledTwoByteBlock(__m128i units, unsigned char* out)
{
    const __m128i ascii = SevenBitUnits(units);
    const __m128i lanes = TwoByteLanes(units, ascii);
    // One bit a unit: the 16-bit masks narrowed to bytes.
    const std::uint32_t twoByteUnits =
        BitsOf(_mm_packs_epi16(ascii, _mm_setzero_si128())) ^ 0xFF;
    const auto* shuffles = reinterpret_cast<const __m128i*>(kPairCompaction.shuffles);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(lanes, _mm_load_si128(shuffles + twoByteUnits)));
    return out + kPairCompaction.lengths[twoByteUnits];
}

// Eight units below 0x800, two at a time: each pair's one to four bytes in
// a 32-bit word, with the length of each pair. Half the stores of a block of
// three-byte forms, for text such as accented Latin.
struct EncodedPairs {
    std::uint32_t words[kBlockUnits / 2];
    std::uint32_t lengths[kBlockUnits / 2];
};

KP_SSE2 bool IsTwoByteBlock(__m128i units)
{
    return BitsOf(_mm_cmpeq_epi16(_mm_and_si128(units, Units(0xF800)), _mm_setzero_si128())) ==
           kAllBlockBits;
}

KP_SSE2 void EncodeTwoByteBlock(__m128i units, EncodedPairs* encoded)
{
    const __m128i ascii = SevenBitUnits(units);
    const __m128i lanes = TwoByteLanes(units, ascii);
    // In each 32-bit word the first unit of the pair is below; when it is a
    // single byte, the second unit's bytes move down by one to follow it.
    const __m128i firstIsAscii = _mm_srai_epi32(_mm_slli_epi32(ascii, 16), 16);
    const __m128i closed =
        _mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi32(0xFF)), _mm_srli_epi32(lanes, 8));
    const __m128i words =
        _mm_or_si128(_mm_and_si128(firstIsAscii, closed), _mm_andnot_si128(firstIsAscii, lanes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(encoded->words), words);
    // Four bytes, one fewer for each 7-bit unit (a mask of all ones).
    const __m128i asciiInPair = _mm_madd_epi16(ascii, Units(1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(encoded->lengths),
                     _mm_add_epi32(_mm_set1_epi32(4), asciiInPair));
}

KP_SSE2 bool IsSevenBitBlock(__m128i units)
{
    return BitsOf(SevenBitUnits(units)) == kAllBlockBits;
}

// Units before the first surrogate of the block.
KP_SSE2 std::uint32_t UnitsBeforeSurrogate(__m128i units)
{
    const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(units, Units(0xF800)), Units(0xD800));
    const std::uint32_t bits = BitsOf(surrogate);
    return bits != 0 ? LowestBit(bits) / 2 : kBlockUnits;
}

}  // namespace

KP_SSE2 Utf8EncodeProgress EncodeUtf8Blocks(const wchar_t* in, const wchar_t* inEnd,
                                            unsigned char* out, unsigned char* outEnd)
{
    // The units after the block write at least a byte each, over whatever
    // the block's last store left beyond its own bytes.
    while (inEnd - in >= std::ptrdiff_t{kBlockUnits + kEncodeOverreach} &&
           outEnd - out >= std::ptrdiff_t{kMostBytesPerBlock + kEncodeOverreach}) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if (IsSevenBitBlock(units)) {
            TakeSevenBitRun(&in, inEnd, &out, outEnd);
            continue;
        }
        if (IsTwoByteBlock(units)) {
            EncodedPairs encoded;
            EncodeTwoByteBlock(units, &encoded);
            for (std::uint32_t index = 0; index < kBlockUnits / 2; ++index) {
                std::memcpy(out, &encoded.words[index], sizeof encoded.words[index]);
                out += encoded.lengths[index];
            }
            in += kBlockUnits;
            continue;
        }
        const std::uint32_t count = UnitsBeforeSurrogate(units);
        if (count == 0) {
            break;
        }
        EncodedBlock encoded;
        EncodeBlock(units, &encoded);
        for (std::uint32_t index = 0; index < count; ++index) {
            std::memcpy(out, &encoded.words[index], sizeof encoded.words[index]);
            out += encoded.lengths[index];
        }
        in += count;
    }
    return {in, out};
}

KP_SSSE3 Utf8EncodeProgress EncodeUtf8ShuffledBlocks(const wchar_t* in, const wchar_t* inEnd,
                                                     unsigned char* out, unsigned char* outEnd)
{
    while (ShuffledBlockFits(in, inEnd, out, outEnd)) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if (IsSevenBitBlock(units)) {
            // A short 7-bit stretch, as between the words of Latin text,
            // costs less written here than as a run.
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + kBlockUnits));
            if (IsSevenBitBlock(next)) {
                TakeSevenBitRun(&in, inEnd, &out, outEnd);
            } else {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
                in += kBlockUnits;
                out += kBlockUnits;
            }
            continue;
        }
        if (IsTwoByteBlock(units)) {
            out = EncodeShuffledTwoByteBlock(units, out);
        } else if (UnitsBeforeSurrogate(units) == kBlockUnits) {
            out = EncodeShuffledBlock(units, out);
        } else {
            break;
        }
        in += kBlockUnits;
    }
    return {in, out};
}
