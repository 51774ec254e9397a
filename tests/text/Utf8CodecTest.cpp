#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "text/Utf8Codec.h"

namespace {

// Units where the encoding changes, and the surrogates alone and in pairs.
const wchar_t kEdgeUnits[] = {0x0000, 0x007F, 0x0080, 0x00E9, 0x07FF, 0x0800, 0x3042,
                              0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};

// Text of the given length drawn from runs of each kind, so that blocks of
// eight meet every mix: 7-bit runs, accented and CJK units, edge units,
// pairs and lone surrogates.
std::vector<wchar_t> RandomUnits(std::mt19937& random, std::uint32_t length)
{
    std::vector<wchar_t> units;
    while (units.size() < length) {
        const std::uint32_t kind = random() % 6;
        const std::uint32_t run = 1 + random() % 12;
        for (std::uint32_t index = 0; index < run && units.size() < length; ++index) {
            switch (kind) {
            case 0: units.push_back(static_cast<wchar_t>(random() % 0x80)); break;
            case 1: units.push_back(static_cast<wchar_t>(0x80 + random() % 0x780)); break;
            case 2: units.push_back(static_cast<wchar_t>(0x800 + random() % 0xD000)); break;
            case 3: units.push_back(kEdgeUnits[random() % std::size(kEdgeUnits)]); break;
            case 4:
                units.push_back(static_cast<wchar_t>(0xD800 + random() % 0x400));
                units.push_back(static_cast<wchar_t>(0xDC00 + random() % 0x400));
                break;
            default: units.push_back(static_cast<wchar_t>(0xD800 + random() % 0x800)); break;
            }
        }
    }
    units.resize(length);
    return units;
}

struct Encoded {
    std::uint32_t consumed;
    std::vector<unsigned char> bytes;
};

constexpr unsigned char kSentinel = 0xA5;
constexpr std::uint32_t kSlack = 16;

// Encodes into a destination of room bytes (stating statedRoom) followed by
// sentinels, and checks that nothing lands beyond the destination, nor
// beyond the bytes produced when the whole source fitted.
Encoded Encode(const std::vector<wchar_t>& units, std::uint32_t room, std::uint32_t statedRoom,
               Utf8Loops loops)
{
    std::vector<unsigned char> destination(room + kSlack, kSentinel);
    std::uint32_t produced = 0;
    const std::uint32_t consumed =
        EncodeUtf8(units.data(), static_cast<std::uint32_t>(units.size()), destination.data(),
                   statedRoom, &produced, loops);
    const std::uint32_t untouchedFrom = consumed == units.size() ? produced : room;
    for (std::uint32_t index = untouchedFrom; index < room + kSlack; ++index) {
        EXPECT_EQ(destination[index], kSentinel) << "byte " << index << " beyond those produced";
    }
    destination.resize(produced);
    return {consumed, destination};
}

// UTF-8 pieces: well-formed forms of one to four bytes at their edges, and
// forms that are bad or that stop decoding: overlong, surrogates, beyond
// 0x10FFFF, five bytes, bytes that start nothing, sequences cut short.
const char* const kEdgeSequences[] = {
    "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
    "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xC0\x80", "\xC1\xBF",
    "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "\x80", "\xBF",
    "\xC3", "\xE3\x81", "\xF0\x9F\x98"};

// Sequences of one to three bytes, as blocks of Latin and CJK text hold.
void AppendChar(std::vector<unsigned char>& bytes, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        bytes.push_back(static_cast<unsigned char>(codePoint));
    } else if (codePoint < 0x800) {
        bytes.push_back(static_cast<unsigned char>(0xC0 | (codePoint >> 6)));
        bytes.push_back(static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    } else {
        bytes.push_back(static_cast<unsigned char>(0xE0 | (codePoint >> 12)));
        bytes.push_back(static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.push_back(static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    }
}

// Text of about the given length in bytes, from runs of each kind; most
// samples hold no bad sequence, so that decoding gets far into them.
std::vector<unsigned char> RandomBytes(std::mt19937& random, std::uint32_t length, bool bad)
{
    std::vector<unsigned char> bytes;
    while (bytes.size() < length) {
        const std::uint32_t kind = random() % (bad ? 5 : 4);
        const std::uint32_t run = 1 + random() % 8;
        for (std::uint32_t index = 0; index < run && bytes.size() < length; ++index) {
            switch (kind) {
            case 0: AppendChar(bytes, random() % 0x80); break;
            case 1: AppendChar(bytes, 0x80 + random() % 0x780); break;
            case 2:
                // Below the surrogates or above them.
                AppendChar(bytes, random() % 2 == 0 ? 0x800 + random() % 0xD000
                                                    : 0xE000 + random() % 0x2000);
                break;
            case 3: {
                const char* sequence = kEdgeSequences[random() % 9];
                bytes.insert(bytes.end(), sequence, sequence + std::strlen(sequence));
                break;
            }
            default: {
                const char* sequence = kEdgeSequences[random() % std::size(kEdgeSequences)];
                bytes.insert(bytes.end(), sequence, sequence + std::strlen(sequence));
                break;
            }
            }
        }
    }
    return bytes;
}

struct Decoded {
    std::uint32_t consumed;
    std::vector<wchar_t> units;
};

constexpr wchar_t kUnitSentinel = 0xA5A5;

// Decodes into a destination of room units followed by sentinels, and
// checks that nothing lands beyond the units produced.
Decoded Decode(const std::vector<unsigned char>& bytes, std::uint32_t room, Utf8Loops loops)
{
    std::vector<wchar_t> destination(room + kSlack, kUnitSentinel);
    std::uint32_t produced = 0;
    const std::uint32_t consumed =
        DecodeUtf8(bytes.data(), static_cast<std::uint32_t>(bytes.size()), destination.data(),
                   room, &produced, loops);
    for (std::uint32_t index = produced; index < room + kSlack; ++index) {
        EXPECT_EQ(destination[index], kUnitSentinel) << "unit " << index << " beyond those produced";
    }
    destination.resize(produced);
    return {consumed, destination};
}

}  // namespace

// The same for decoding: the SSSE3 blocks and the unit-by-unit loop agree
// over valid and bad text of all lengths around the block width, with room
// to spare, with too little and with exactly enough.
TEST(Utf8Codec, BlocksAndTheUnitLoopDecodeAlike)
{
    std::mt19937 random(20270104);
    for (std::uint32_t length = 0; length <= 52; ++length) {
        for (int sample = 0; sample < 80; ++sample) {
            const std::vector<unsigned char> bytes = RandomBytes(random, length, sample % 4 == 0);
            SCOPED_TRACE(testing::Message() << "length " << length << " sample " << sample);
            const auto count = static_cast<std::uint32_t>(bytes.size());
            const Decoded expected = Decode(bytes, count, Utf8Loops::UnitByUnit);
            const auto exact = static_cast<std::uint32_t>(expected.units.size());
            const std::uint32_t smaller = exact == 0 ? 0 : random() % exact;
            for (const std::uint32_t room : {count, exact, smaller}) {
                const Decoded scalar = Decode(bytes, room, Utf8Loops::UnitByUnit);
                const Decoded blocks = Decode(bytes, room, Utf8Loops::Fastest);
                EXPECT_EQ(blocks.consumed, scalar.consumed) << "room " << room;
                EXPECT_EQ(blocks.units, scalar.units) << "room " << room;
            }
        }
    }
}

// The SSE2 blocks, with and without SSSE3 shuffles, and the unit-by-unit
// loop must agree on every byte, every
// count and every stopping point: over all lengths around the block width,
// with room to spare, with too little, and with a room stated larger than a
// destination sized to the result.
TEST(Utf8Codec, BlocksAndTheUnitLoopEncodeAlike)
{
    std::mt19937 random(20270103);
    for (std::uint32_t length = 0; length <= 56; ++length) {
        for (int sample = 0; sample < 60; ++sample) {
            const std::vector<wchar_t> units = RandomUnits(random, length);
            SCOPED_TRACE(testing::Message() << "length " << length << " sample " << sample);
            const std::uint32_t full = length * 3;
            const Encoded expected = Encode(units, full, full, Utf8Loops::UnitByUnit);
            ASSERT_EQ(expected.consumed, length);
            const std::uint32_t exact = static_cast<std::uint32_t>(expected.bytes.size());
            const std::uint32_t smaller = full == 0 ? 0 : random() % full;
            for (const Utf8Loops loops : {Utf8Loops::Fastest, Utf8Loops::Sse2Blocks}) {
                SCOPED_TRACE(loops == Utf8Loops::Fastest ? "fastest" : "SSE2 blocks");
                for (const std::uint32_t room : {full, smaller}) {
                    const Encoded scalar = Encode(units, room, room, Utf8Loops::UnitByUnit);
                    const Encoded blocks = Encode(units, room, room, loops);
                    EXPECT_EQ(blocks.consumed, scalar.consumed) << "room " << room;
                    EXPECT_EQ(blocks.bytes, scalar.bytes) << "room " << room;
                }
                // A destination sized to the result, with any room stated.
                const Encoded overstated = Encode(units, exact, 0xFFFFFFFFu, loops);
                EXPECT_EQ(overstated.consumed, length);
                EXPECT_EQ(overstated.bytes, expected.bytes);
            }
        }
    }
}
