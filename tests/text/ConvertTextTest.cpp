/*
 * Checks ConvertText between UTF-8, UTF-16, ASCII and code pages, then the single-character
 * decoders and TerminateText. ConvertText returns how many source units it consumed, while its
 * produced argument carries the room in and the written count out. Table rows go through one of
 * three helpers, chosen by the unit types of source and destination, which also watch for writes
 * behind the stated room. The tests after the tables cover extreme counts, shared storage and text
 * too long for the stack.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/TextConversion.h"

namespace {

// No expected text in the tables contains this unit or the byte below, so a changed sentinel means
// a write past the room.
constexpr wchar_t kUnitSentinel = 0xBEEF;
constexpr char kByteSentinel = '#';
// Spare room behind the destination, to catch writes past it.
constexpr std::uint32_t kSlack = 8;

// Room and expected are in destination units, consumed in source units: a followed by E3 81 82
// consumes 4 bytes and yields 2 units.
struct ToWideCase {
    const char* name;
    std::string source;
    CharacterEncoding from;
    std::uint32_t room;
    std::uint32_t consumed;
    std::wstring expected;
};

struct ToBytesCase {
    const char* name;
    std::wstring source;
    CharacterEncoding to;
    std::uint32_t room;
    std::uint32_t consumed;
    std::string expected;
};

struct BytesToBytesCase {
    const char* name;
    std::string source;
    CharacterEncoding from;
    std::uint32_t room;
    CharacterEncoding to;
    std::uint32_t consumed;
    std::string expected;
};

// Runs one row with a destination longer than the room it states, so an overrun lands in the
// slack, where it can be seen, and not in foreign memory.
void ExpectToWide(const ToWideCase& test)
{
    SCOPED_TRACE(test.name);
    std::vector<wchar_t> destination(test.room + kSlack, kUnitSentinel);
    // Holds the room before the call and the written count after it.
    std::uint32_t produced = test.room;
    EXPECT_EQ(test.consumed, ConvertText(test.source.data(), test.source.size(), test.from,
                                         destination.data(), &produced, EncodingUtf16));
    // Asserts instead of expecting, because the next line reads that many units and a wrong count
    // could run past the vector.
    ASSERT_EQ(test.expected.size(), produced);
    EXPECT_EQ(test.expected, std::wstring(destination.data(), produced));
    EXPECT_EQ(kUnitSentinel, destination[test.room]);
}

void ExpectToBytes(const ToBytesCase& test)
{
    SCOPED_TRACE(test.name);
    std::vector<char> destination(test.room + kSlack, kByteSentinel);
    std::uint32_t produced = test.room;
    EXPECT_EQ(test.consumed, ConvertText(test.source.data(), test.source.size(), EncodingUtf16,
                                         destination.data(), &produced, test.to));
    ASSERT_EQ(test.expected.size(), produced);
    EXPECT_EQ(test.expected, std::string(destination.data(), produced));
    // Looks at the first byte behind the room, the one that an overrun by a single step would hit.
    EXPECT_EQ(kByteSentinel, destination[test.room]);
}

void ExpectBytesToBytes(const BytesToBytesCase& test)
{
    SCOPED_TRACE(test.name);
    std::vector<char> destination(test.room + kSlack, kByteSentinel);
    std::uint32_t produced = test.room;
    EXPECT_EQ(test.consumed, ConvertText(test.source.data(), test.source.size(), test.from,
                                         destination.data(), &produced, test.to));
    ASSERT_EQ(test.expected.size(), produced);
    EXPECT_EQ(test.expected, std::string(destination.data(), produced));
    EXPECT_EQ(kByteSentinel, destination[test.room]);
}

// A code page number that names no code page: text that reaches the system
// with it fails, so a success proves the system was not asked.
constexpr CharacterEncoding kNoSuchCodePage = 12345;

}  // namespace

TEST(ConvertText, DecodesUtf8IntoUtf16)
{
    // Leading ASCII is converted without looking at the source encoding, which is why a code page
    // that does not exist still succeeds for abc. When the room runs out, the consumed count
    // covers just the characters written: two e acute with room for 1 consume 2 of 4 bytes. The
    // long row consumes 20 ASCII bytes and 2 more, and yields 21 units.
    const ToWideCase cases[] = {
        {"two-byte e acute", "\xC3\xA9", EncodingUtf8, 4, 2, L"\x00E9"},
        {"internal is UTF-8", "\xC3\xA9", EncodingInternal, 4, 2, L"\x00E9"},
        {"three-byte hiragana", "a\xE3\x81\x82", EncodingUtf8, 4, 4, L"a\x3042"},
        {"smallest three bytes", "\xE0\xA0\x80\xEF\xBF\xBF", EncodingUtf8, 4, 6, L"\x0800\xFFFF"},
        {"stops when the room is full", "\xC3\xA9\xC3\xA9", EncodingUtf8, 1, 2, L"\x00E9"},
        {"ASCII run with little room", "abcde", EncodingUtf8, 2, 2, L"ab"},
        {"ASCII widened from a code page", "abcde", 932, 8, 5, L"abcde"},
        {"ASCII from an unknown code page", "abc", kNoSuchCodePage, 8, 3, L"abc"},
        {"long ASCII run then a sequence", "0123456789abcdefghij\xC3\xA9", EncodingUtf8, 32, 22,
         L"0123456789abcdefghij\x00E9"},
        {"empty source", "", EncodingUtf8, 4, 0, L""},
    };
    for (const ToWideCase& test : cases) {
        ExpectToWide(test);
    }
}

TEST(ConvertText, StopsAtBadOrTruncatedUtf8)
{
    // Decoding keeps what came before the fault, and the consumed count points at the start of the
    // bad sequence, not at the bad byte: C3 A9 E3 81 gives 2. A sequence cut short ends the same
    // way, so its bytes are left for the caller. An overlong form spells a value that a shorter
    // form could hold: F0 8F BF BF would be FFFF, which fits in three bytes.
    const ToWideCase cases[] = {
        {"overlong three bytes", "ab\xE0\x80\x80", EncodingUtf8, 8, 2, L"ab"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", EncodingUtf8, 8, 0, L""},
        {"overlong five bytes", "\xF8\x87\xBF\xBF\xBF", EncodingUtf8, 8, 0, L""},
        {"overlong six bytes", "\xFC\x83\xBF\xBF\xBF\xBF", EncodingUtf8, 8, 0, L""},
        {"overlong two bytes C0", "a\xC0\x80", EncodingUtf8, 8, 1, L"a"},
        {"overlong two bytes C1", "\xC1\xBF", EncodingUtf8, 8, 0, L""},
        {"lone trail byte", "a\x80z", EncodingUtf8, 8, 1, L"a"},
        {"byte FE", "\xFE", EncodingUtf8, 8, 0, L""},
        {"byte FF", "a\xFF", EncodingUtf8, 8, 1, L"a"},
        {"bad trail byte", "\xC3\x41", EncodingUtf8, 8, 0, L""},
        {"bad second byte", "\xE0\xC0\x80", EncodingUtf8, 8, 0, L""},
        {"bad third byte", "\xE3\x81\xC3\xA9", EncodingUtf8, 8, 0, L""},
        {"cut after the lead", "a\xC3", EncodingUtf8, 8, 1, L"a"},
        {"cut inside three bytes", "\xC3\xA9\xE3\x81", EncodingUtf8, 8, 2, L"\x00E9"},
        {"cut inside six bytes", "\xFD\xBF\xBF\xBF\xBF", EncodingUtf8, 8, 0, L""},
    };
    for (const ToWideCase& test : cases) {
        ExpectToWide(test);
    }
}

// Code points beyond 0xFFFF travel as surrogate pairs; what is no Unicode
// scalar value stops the decoding where it starts.
TEST(ConvertText, DecodesCharactersBeyondFFFFIntoPairs)
{
    // For 1F600, taking off 10000 leaves F600; its upper ten bits, 3D, give the high surrogate
    // D83D, and its lower ten, 200, give the low one DE00. In the row with room for 2, the a
    // leaves one unit, which cannot take a pair, so decoding stops after 1 byte. ED A0 80 would be
    // D800, a surrogate and so no character of its own.
    const ToWideCase cases[] = {
        {"U+FFFF", "\xEF\xBF\xBF", EncodingUtf8, 4, 3, L"\xFFFF"},
        {"U+10000", "\xF0\x90\x80\x80", EncodingUtf8, 4, 4, L"\xD800\xDC00"},
        {"U+1F600", "a\xF0\x9F\x98\x80z", EncodingUtf8, 4, 6, L"a\xD83D\xDE00z"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", EncodingUtf8, 4, 4, L"\xDBFF\xDFFF"},
        {"U+110000", "a\xF4\x90\x80\x80", EncodingUtf8, 8, 1, L"a"},
        {"lead F5", "\xF5\x80\x80\x80", EncodingUtf8, 8, 0, L""},
        {"lead F7", "\xF7\xBF\xBF\xBF", EncodingUtf8, 8, 0, L""},
        {"U+D7FF", "\xED\x9F\xBF", EncodingUtf8, 4, 3, L"\xD7FF"},
        {"lone high surrogate", "a\xED\xA0\x80", EncodingUtf8, 8, 1, L"a"},
        {"lone low surrogate", "\xED\xBF\xBF", EncodingUtf8, 8, 0, L""},
        {"a pair spelt as two surrogates", "\xED\xA0\x80\xED\xB0\x80", EncodingUtf8, 8, 0, L""},
        {"U+E000", "\xEE\x80\x80", EncodingUtf8, 4, 3, L"\xE000"},
        {"five bytes", "a\xF8\x88\x80\x80\x80", EncodingUtf8, 8, 1, L"a"},
        {"six bytes", "\xFC\x84\x80\x80\x80\x80", EncodingUtf8, 8, 0, L""},
        {"a pair is written whole or not at all", "a\xF0\x90\x80\x80", EncodingUtf8, 2, 1, L"a"},
        {"cut inside four bytes", "a\xF0\x90\x80", EncodingUtf8, 8, 1, L"a"},
    };
    for (const ToWideCase& test : cases) {
        ExpectToWide(test);
    }
}

// A pair encodes as its character; a surrogate without its partner is
// written on its own, as any other unit of the 16-bit range.
TEST(ConvertText, EncodesPairsAsOneCharacter)
{
    // Encoding is more lenient than decoding: a lone D800 becomes ED A0 80, which the decoder
    // refuses, so such text does not survive a round trip. In the last row the a and the pair need
    // 5 bytes; with room for 4 the pair is left out entirely.
    const ToBytesCase cases[] = {
        {"U+FFFF", L"\xFFFF", EncodingUtf8, 8, 1, "\xEF\xBF\xBF"},
        {"U+10000", L"\xD800\xDC00", EncodingUtf8, 8, 2, "\xF0\x90\x80\x80"},
        {"U+1F600", L"a\xD83D\xDE00z", EncodingUtf8, 8, 4, "a\xF0\x9F\x98\x80z"},
        {"U+10FFFF", L"\xDBFF\xDFFF", EncodingUtf8, 8, 2, "\xF4\x8F\xBF\xBF"},
        {"lone high surrogate", L"\xD800" L"a", EncodingUtf8, 8, 2, "\xED\xA0\x80" "a"},
        {"lone high surrogate at the end", L"a\xDBFF", EncodingUtf8, 8, 2, "a\xED\xAF\xBF"},
        {"lone low surrogate", L"\xDC00", EncodingUtf8, 8, 1, "\xED\xB0\x80"},
        {"low before high", L"\xDC00\xD800", EncodingUtf8, 8, 2, "\xED\xB0\x80\xED\xA0\x80"},
        {"a pair is written whole or not at all", L"a\xD83D\xDE00", EncodingUtf8, 4, 1, "a"},
    };
    for (const ToBytesCase& test : cases) {
        ExpectToBytes(test);
    }
}

TEST(ConvertText, EncodesUtf16AsUtf8OrNarrowsIt)
{
    // 07FF is the last unit to take two bytes and 0800 the first to take three. Narrowing to ASCII
    // cuts each unit to its low byte, so 0142 becomes 42, the letter B, and 3063 becomes 63, the
    // letter c.
    const ToBytesCase cases[] = {
        {"hiragana a", L"\x3042", EncodingUtf8, 8, 1, "\xE3\x81\x82"},
        {"one, two and three bytes", L"a\x00E9\x07FF\x0800\xFFFF", EncodingUtf8, 16, 5,
         "a\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"stops before a unit that does not fit", L"a\x3042", EncodingUtf8, 3, 1, "a"},
        {"no room", L"a", EncodingUtf8, 0, 0, ""},
        {"long ASCII run with little room", L"0123456789", EncodingUtf8, 6, 6, "012345"},
        {"narrowing keeps the low byte", L"A\x0142\x3063", EncodingAscii, 8, 3, "ABc"},
        {"narrowing with little room", L"abcdef", EncodingAscii, 4, 4, "abcd"},
        {"a character 1252 lacks becomes a space", L"a\x3042z", 1252, 8, 3, "a z"},
        {"code page into no room fails", L"\x00E9", 1252, 0, 0, ""},
        {"code page into too little room fails", L"\x3042\x3044", 932, 3, 0, ""},
    };
    // Short room ends in two ways: UTF-8 and ASCII output keep the characters that fit, while
    // output to a code page is all or nothing. Two hiragana need 4 bytes in 932, so room for 3
    // yields nothing and consumes nothing.
    for (const ToBytesCase& test : cases) {
        ExpectToBytes(test);
    }
}

TEST(ConvertText, CopiesOrRefusesBetweenByteEncodings)
{
    // Pure ASCII, equal encodings and a target of ASCII are plain copies and may stop part way
    // when the room is short. Other conversions between UTF-8 and a code page succeed whole or
    // return 0: a good hiragana followed by a cut one gives 0, where decoding to UTF-16 would have
    // kept the first. Two different code pages are refused as soon as the text is not ASCII.
    const BytesToBytesCase cases[] = {
        {"ASCII from the locale to UTF-8", "abc", EncodingLocale, 8, EncodingUtf8, 3, "abc"},
        {"ASCII never asks the system", "abc", kNoSuchCodePage, 8, EncodingUtf8, 3, "abc"},
        {"ASCII copy with little room", "abcdef", EncodingUtf8, 2, 932, 2, "ab"},
        {"same encoding copies", "\x82\xA0", 932, 8, 932, 2, "\x82\xA0"},
        {"to ASCII takes the bytes as they are", "\xC3\xA9", EncodingUtf8, 8, EncodingAscii, 2,
         "\xC3\xA9"},
        {"code page to another fails", "\x82\xA0", 932, 8, 936, 0, ""},
        {"UTF-8 to 932", "a\xE3\x81\x82", EncodingUtf8, 8, 932, 4, "a\x82\xA0"},
        {"932 to UTF-8", "a\x82\xA0", 932, 8, EncodingUtf8, 3, "a\xE3\x81\x82"},
        {"UTF-8 cut short fails whole", "\xE3\x81\x82\xE3\x81", EncodingUtf8, 8, 932, 0, ""},
        {"too little room fails whole", "\xE3\x81\x82\xE3\x81\x84", EncodingUtf8, 3, 932, 0, ""},
        {"932 to UTF-8 with too little room", "\x82\xA0\x82\xA2", 932, 5, EncodingUtf8, 0, ""},
        {"an unknown code page fails", "\xC3\xA9", EncodingUtf8, 8, kNoSuchCodePage, 0, ""},
    };
    for (const BytesToBytesCase& test : cases) {
        ExpectBytesToBytes(test);
    }
}

TEST(ConvertText, RefusesCountsTheSystemCallsCannotTake)
{
    // A count of 0xFFFFFFFF reads as -1 to the system, which would then take
    // the text up to its terminating zero and report a success.
    const std::string bytes = "\xE9";
    std::vector<wchar_t> units(8, kUnitSentinel);
    std::uint32_t produced = 8;
    EXPECT_EQ(0u, ConvertText(bytes.data(), 0xFFFFFFFFu, 1252, units.data(), &produced,
                              EncodingUtf16));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(kUnitSentinel, units[0]);

    // U+00E9 exists in 1252, so a call let through would write a byte over the sentinel.
    const std::wstring wide = L"\x00E9";
    std::vector<char> narrow(8, kByteSentinel);
    produced = 8;
    EXPECT_EQ(0u, ConvertText(wide.data(), 0xFFFFFFFFu, EncodingUtf16, narrow.data(), &produced,
                              1252));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(kByteSentinel, narrow[0]);
}

TEST(ConvertText, CopiesUtf16Units)
{
    const std::wstring source = L"a\x3042\xFFFF";
    std::vector<wchar_t> destination(8, kUnitSentinel);
    std::uint32_t produced = 2;
    EXPECT_EQ(2u, ConvertText(source.data(), 3, EncodingUtf16, destination.data(), &produced,
                              EncodingUtf16));
    EXPECT_EQ(2u, produced);
    EXPECT_EQ(L"a\x3042", std::wstring(destination.data(), 2));
    // Lies inside the vector but behind the stated room of 2.
    EXPECT_EQ(kUnitSentinel, destination[2]);
}

TEST(ConvertText, UsesNoMoreRoomThanTheTextNeeds)
{
    // A caller may state any room at all for a destination sized to the text.
    wchar_t units[2] = {};
    std::uint32_t produced = 0xFFFFFFFFu;
    EXPECT_EQ(3u, ConvertText("a\xC3\xA9", 3, EncodingUtf8, units, &produced, EncodingUtf16));
    EXPECT_EQ(std::wstring(L"a\x00E9"), std::wstring(units, produced));

    // One byte for the a and three for the hiragana, again with nothing to spare.
    unsigned char bytes[4] = {};
    produced = 0xFFFFFFFFu;
    EXPECT_EQ(2u, ConvertText(L"a\x3042", 2, EncodingUtf16, bytes, &produced, EncodingUtf8));
    EXPECT_EQ(std::string("a\xE3\x81\x82"), std::string(reinterpret_cast<char*>(bytes), produced));
}

TEST(ConvertText, WorksInPlaceOnlyWhereTheLengthStays)
{
    // A copy in place counts the whole source, whatever the room.
    char text[] = "abc";
    // Into separate storage, room for 1 would end the copy after one character.
    std::uint32_t produced = 1;
    EXPECT_EQ(3u, ConvertText(text, 3, EncodingUtf8, text, &produced, 1252));
    EXPECT_EQ(3u, produced);

    // Narrowing runs front to back over the same storage, in blocks and unit
    // by unit.
    wchar_t units[] = L"Hello, w\x00F6rld, and hello again to the whole w\x0142rld!";
    // Measured before the call, which overwrites the units and their terminator no longer marks
    // the end of the result.
    const std::uint32_t count = std::wstring(units).size();
    produced = count;
    EXPECT_EQ(count, ConvertText(units, count, EncodingUtf16, units, &produced, EncodingAscii));
    EXPECT_EQ(std::string("Hello, w\xF6rld, and hello again to the whole wBrld!"),
              std::string(reinterpret_cast<char*>(units), count));

    // Widening and decoding would overwrite their own input: refused, and the
    // produced count is left as it was.
    char bytes[16] = "\xC3\xA9";
    produced = 7;
    EXPECT_EQ(0u, ConvertText(bytes, 2, EncodingUtf8, bytes, &produced, EncodingUtf16));
    // The refusals of a huge count above set this to 0, but here the old value stays, so a caller
    // must go by the returned 0 and not by the produced count.
    EXPECT_EQ(7u, produced);
}

TEST(ConvertText, TakesLongTextThroughTheHeapIntermediate)
{
    // 600 hiragana: the UTF-16 intermediate is far above the stack size.
    std::string utf8;
    std::string shiftJis;
    for (int index = 0; index < 600; ++index) {
        // Three bytes in UTF-8 and two in 932 per character: 1800 bytes become 1200 by way of 600
        // UTF-16 units.
        utf8 += "\xE3\x81\x82";
        shiftJis += "\x82\xA0";
    }
    // Exactly as large as the result, so a room check that is one byte too strict fails here.
    std::vector<char> destination(shiftJis.size());
    std::uint32_t produced = destination.size();
    EXPECT_EQ(utf8.size(), ConvertText(utf8.data(), utf8.size(), EncodingUtf8,
                                       destination.data(), &produced, 932));
    EXPECT_EQ(shiftJis, std::string(destination.data(), produced));
}

TEST(DecodeChar, DecodesOneCharacterAtOrBeforeAPoint)
{
    struct Case {
        const char* name;
        std::string text;
        CharacterEncoding encoding;
        wchar_t at;
        std::uint32_t atCount;
        wchar_t before;
        std::uint32_t beforeCount;
    };
    // Most texts hold a different character at each end, so mixing up the directions shows. A
    // failure answers 0 with a count of 0. A character beyond FFFF answers its high surrogate
    // alone, with the full count of 4 bytes, so a caller steps by the count and cannot rebuild the
    // character from the answer.
    const Case cases[] = {
        {"ASCII", "ab", EncodingUtf8, L'a', 1, L'b', 1},
        {"DEL goes the slow way", "\x7F\x7F", EncodingUtf8, 0x7F, 1, 0x7F, 1},
        {"UTF-8", "\xC3\xA9\xE3\x81\x82", EncodingUtf8, 0x00E9, 2, 0x3042, 3},
        {"internal", "\xE3\x81\x82\xC3\xA9", EncodingInternal, 0x3042, 3, 0x00E9, 2},
        {"bad UTF-8", "\xC3\x41\xE3\x81", EncodingUtf8, 0, 0, 0, 0},
        {"beyond FFFF answers the high surrogate", "\xF0\x9F\x98\x80\xF0\x90\x80\x80",
         EncodingUtf8, 0xD83D, 4, 0xD800, 4},
        {"932", "\x82\xA0\x82\xA2", 932, 0x3042, 2, 0x3044, 2},
        {"932 single byte kana", "\xB1\x82\xA0", 932, 0xFF71, 1, 0x3042, 2},
        {"1252", "\xE9\x80", 1252, 0x00E9, 1, 0x20AC, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::uint32_t count = test.text.size();
        EXPECT_EQ(test.at, DecodeCharAt(test.text.data(), &count, test.encoding));
        EXPECT_EQ(test.atCount, count);
        // The call above replaced the count with the length of one character, so the full length
        // must be set again.
        count = test.text.size();
        EXPECT_EQ(test.before,
                  DecodeCharBefore(test.text.data() + test.text.size(), &count, test.encoding));
        EXPECT_EQ(test.beforeCount, count);
    }
}

TEST(DecodeChar, ReadsUtf16UnitsAndNothingFromAnEmptyRun)
{
    const wchar_t units[] = L"\x3042\x00E9";
    std::uint32_t count = 2;
    EXPECT_EQ(0x3042, DecodeCharAt(units, &count, EncodingUtf16));
    EXPECT_EQ(1u, count);
    count = 2;
    EXPECT_EQ(0x00E9, DecodeCharBefore(units + 2, &count, EncodingUtf16));
    EXPECT_EQ(1u, count);
    const wchar_t pair[] = L"\xD83D\xDE00";
    count = 2;
    EXPECT_EQ(0xD83D, DecodeCharAt(pair, &count, EncodingUtf16));
    // The count covers both units although the answer holds the first alone; stepping by 1 would
    // land on the low surrogate.
    EXPECT_EQ(2u, count);
    count = 2;
    EXPECT_EQ(0xD83D, DecodeCharBefore(pair + 2, &count, EncodingUtf16));
    EXPECT_EQ(2u, count);
    count = 0;
    // There is a real letter at the address, so reading despite the count of 0 would give a
    // nonzero answer. The second call takes the count as the first one left it.
    const char oneByte[] = "a";
    EXPECT_EQ(0, DecodeCharAt(oneByte, &count, EncodingUtf8));
    EXPECT_EQ(0, DecodeCharBefore(oneByte + 1, &count, EncodingUtf8));
    EXPECT_EQ(0u, count);
}

TEST(TerminateText, WritesAZeroUnitOfTheEncoding)
{
    wchar_t units[] = L"abc";
    // The position is counted in units and comes back unchanged. The c that follows must survive,
    // which shows that a single 16-bit unit was written.
    EXPECT_EQ(1u, TerminateText(units, 1, EncodingUtf16));
    EXPECT_EQ(L'a', units[0]);
    EXPECT_EQ(0, units[1]);
    EXPECT_EQ(L'c', units[2]);

    char bytes[] = "abc";
    EXPECT_EQ(2u, TerminateText(bytes, 2, EncodingUtf8));
    // The literal holds a, b, the written zero and its own terminator, which makes the four bytes
    // compared.
    EXPECT_EQ(std::string("ab\0", 4), std::string(bytes, 4));
}
