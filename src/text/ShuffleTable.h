#pragma once

#include <cstdint>

// Tables for the byte shuffle (SSSE3 pshufb) that gathers chosen bytes of a
// sixteen-byte block to its front, in order: one shuffle for each pattern of
// eight bits, with how many bytes it gathers. The bytes beyond those come
// out zero. Built at compile time from a rule that picks the bytes.

struct ShuffleTable {
    alignas(16) unsigned char shuffles[256][16];
    unsigned char lengths[256];
};

// The bytes that a rule picks for one pattern, in order.
struct ShufflePicks {
    unsigned char indices[16];
    std::uint32_t length;

    constexpr void Take(std::uint32_t index)
    {
        indices[length++] = static_cast<unsigned char>(index);
    }
};

// pick(pattern, picks) calls picks.Take for each byte the pattern gathers.
template <typename Rule>
constexpr ShuffleTable BuildShuffleTable(Rule pick)
{
    // A shuffle index with its top bit set gives a zero byte.
    constexpr unsigned char kZeroByte = 0x80;
    ShuffleTable table{};
    for (std::uint32_t pattern = 0; pattern < 256; ++pattern) {
        ShufflePicks picks{};
        pick(pattern, picks);
        for (std::uint32_t index = 0; index < 16; ++index) {
            table.shuffles[pattern][index] = index < picks.length ? picks.indices[index] : kZeroByte;
        }
        table.lengths[pattern] = static_cast<unsigned char>(picks.length);
    }
    return table;
}
