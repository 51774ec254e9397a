#include "text/AsciiRun.h"

#include <emmintrin.h>

#include "text/VectorFeatures.h"

namespace {

// SSE2 handles sixteen bytes or eight units at a time.
constexpr std::uint32_t kBlockBytes = 16;
constexpr std::uint32_t kBlockUnits = 8;

__attribute__((target("sse2"))) std::uint32_t AsciiByteBlocksAhead(const unsigned char* bytes,
                                                                   std::uint32_t count)
{
    std::uint32_t index = 0;
    for (; index + kBlockBytes <= count; index += kBlockBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
        if (_mm_movemask_epi8(block) != 0) {
            break;
        }
    }
    return index;
}

__attribute__((target("sse2"))) std::uint32_t AsciiUnitBlocksAhead(const wchar_t* units,
                                                                   std::uint32_t count)
{
    const __m128i non7BitBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t index = 0;
    for (; index + kBlockUnits <= count; index += kBlockUnits) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + index));
        const __m128i clean = _mm_cmpeq_epi16(_mm_and_si128(block, non7BitBits), zero);
        if (_mm_movemask_epi8(clean) != 0xFFFF) {
            break;
        }
    }
    return index;
}

__attribute__((target("sse2"))) std::uint32_t WidenByteBlocks(const unsigned char* bytes,
                                                              std::uint32_t count, wchar_t* units)
{
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t index = 0;
    for (; index + kBlockBytes <= count; index += kBlockBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
        auto* out = reinterpret_cast<__m128i*>(units + index);
        _mm_storeu_si128(out, _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(block, zero));
    }
    return index;
}

__attribute__((target("sse2"))) std::uint32_t NarrowUnitBlocks(const wchar_t* units,
                                                               std::uint32_t count,
                                                               unsigned char* bytes)
{
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    std::uint32_t index = 0;
    for (; index + 2 * kBlockUnits <= count; index += 2 * kBlockUnits) {
        const auto* in = reinterpret_cast<const __m128i*>(units + index);
        const __m128i first = _mm_and_si128(_mm_loadu_si128(in), lowByte);
        const __m128i second = _mm_and_si128(_mm_loadu_si128(in + 1), lowByte);
        // Both halves are read before the store, which lands at or below them
        // when the storage is shared.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + index),
                         _mm_packus_epi16(first, second));
    }
    return index;
}

}  // namespace

std::uint32_t AsciiBytesAhead(const unsigned char* bytes, std::uint32_t count)
{
    std::uint32_t index = HasSse2() ? AsciiByteBlocksAhead(bytes, count) : 0;
    while (index < count && bytes[index] <= 0x7F) {
        ++index;
    }
    return index;
}

std::uint32_t AsciiUnitsAhead(const wchar_t* units, std::uint32_t count)
{
    std::uint32_t index = HasSse2() ? AsciiUnitBlocksAhead(units, count) : 0;
    while (index < count && units[index] <= 0x7F) {
        ++index;
    }
    return index;
}

void WidenBytes(const unsigned char* bytes, std::uint32_t count, wchar_t* units)
{
    for (std::uint32_t index = HasSse2() ? WidenByteBlocks(bytes, count, units) : 0;
         index < count; ++index) {
        units[index] = bytes[index];
    }
}

void NarrowToLowBytes(const wchar_t* units, std::uint32_t count, unsigned char* bytes)
{
    // Front to back, each store lands at or below the units already read, so
    // the same storage may be both source and destination.
    for (std::uint32_t index = HasSse2() ? NarrowUnitBlocks(units, count, bytes) : 0;
         index < count; ++index) {
        bytes[index] = static_cast<unsigned char>(units[index]);
    }
}
