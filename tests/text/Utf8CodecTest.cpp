#include <gtest/gtest.h>

#include <cstdint>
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
// sentinels, and checks that nothing lands beyond the destination.
Encoded Encode(const std::vector<wchar_t>& units, std::uint32_t room, std::uint32_t statedRoom,
               Utf8Loops loops)
{
    std::vector<unsigned char> destination(room + kSlack, kSentinel);
    std::uint32_t produced = 0;
    const std::uint32_t consumed =
        EncodeUtf8(units.data(), static_cast<std::uint32_t>(units.size()), destination.data(),
                   statedRoom, &produced, loops);
    for (std::uint32_t index = room; index < room + kSlack; ++index) {
        EXPECT_EQ(destination[index], kSentinel) << "byte " << index << " beyond the room";
    }
    destination.resize(produced);
    return {consumed, destination};
}

}  // namespace

// The SSE2 blocks and the unit-by-unit loop must agree on every byte, every
// count and every stopping point: over all lengths around the block width,
// with room to spare, with too little, and with a room stated larger than a
// destination sized to the result.
TEST(Utf8Codec, BlocksAndTheUnitLoopEncodeAlike)
{
    std::mt19937 random(20270103);
    for (std::uint32_t length = 0; length <= 40; ++length) {
        for (int sample = 0; sample < 60; ++sample) {
            const std::vector<wchar_t> units = RandomUnits(random, length);
            SCOPED_TRACE(testing::Message() << "length " << length << " sample " << sample);
            const std::uint32_t full = length * 3;
            const Encoded expected = Encode(units, full, full, Utf8Loops::UnitByUnit);
            ASSERT_EQ(expected.consumed, length);
            const std::uint32_t exact = static_cast<std::uint32_t>(expected.bytes.size());
            const std::uint32_t smaller = full == 0 ? 0 : random() % full;
            for (const std::uint32_t room : {full, smaller}) {
                const Encoded scalar = Encode(units, room, room, Utf8Loops::UnitByUnit);
                const Encoded blocks = Encode(units, room, room, Utf8Loops::Fastest);
                EXPECT_EQ(blocks.consumed, scalar.consumed) << "room " << room;
                EXPECT_EQ(blocks.bytes, scalar.bytes) << "room " << room;
            }
            // A destination sized to the result, with any room stated.
            const Encoded overstated = Encode(units, exact, 0xFFFFFFFFu, Utf8Loops::Fastest);
            EXPECT_EQ(overstated.consumed, length);
            EXPECT_EQ(overstated.bytes, expected.bytes);
        }
    }
}
