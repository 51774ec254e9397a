/*
 * Checks how text is stepped through, counted, classified and validated in UTF-8, UTF-16, ASCII
 * and Windows code pages, mostly from tables of short texts whose rows name themselves through
 * SCOPED_TRACE. Lengths are in units of the encoding: 16-bit units for UTF-16, bytes otherwise.
 * The step functions are tried from both ends of a text, and counting characters is checked
 * against its inverse. The byte and range tables sit on the edges, where a comparison that is off
 * by one shows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/CharacterClass.h"
#include "text/CharacterUnits.h"

namespace {

// Shared by the forward and the backward length test; expected is the length in units of the one
// character at the end being looked at, not of the whole text.
struct RunCase {
    const char* name;
    std::string text;
    CharacterEncoding encoding;
    std::uint32_t expected;
};

}  // namespace

TEST(CharacterUnits, CharLengthAtReadsTheLeadAndTheSecondByte)
{
    // The lead byte sets the length, the second byte confirms it and the end of the run cuts it:
    // E3 81 82 gives 3, E3 followed by z gives 1, and E3 81 alone gives 2. A run that is not empty
    // gives at least 1, so a loop over bad text still advances.
    const RunCase cases[] = {
        {"three-byte UTF-8", "\xE3\x81\x82", EncodingUtf8, 3},
        {"internal is UTF-8", "\xE3\x81\x82", EncodingInternal, 3},
        {"two-byte UTF-8", "\xC3\xA9z", EncodingUtf8, 2},
        {"C0 counts as a lead", "\xC0\x80", EncodingUtf8, 2},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", EncodingUtf8, 4},
        {"five-byte UTF-8", "\xF8\x88\x80\x80\x80", EncodingUtf8, 5},
        {"six-byte UTF-8", "\xFC\x84\x80\x80\x80\x80", EncodingUtf8, 6},
        {"only the second byte is looked at", "\xE3\x81z", EncodingUtf8, 3},
        {"lead without a trail", "\xE3z", EncodingUtf8, 1},
        {"lone trail", "\x81\x81", EncodingUtf8, 1},
        {"lead at the end", "\xC3", EncodingUtf8, 1},
        {"cut off by the end of the run", "\xE3\x81", EncodingUtf8, 2},
        {"932 double byte", "\x82\xA0", 932, 2},
        {"932 single-byte kana", "\xB1\x82", 932, 1},
        {"932 lead at the end", "\x82", 932, 1},
        {"936 lead", "\xA1\xA1", 936, 2},
        {"949 below its leads", "\xAF\xA1", 949, 1},
        {"950 lead", "\x81\x40", 950, 2},
        {"single-byte code page", "\xE9\xE9", 1252, 1},
        {"ASCII", "\xE3\x81\x82", EncodingAscii, 1},
        {"UTF-16", "\xE3\x81\x82\x00", EncodingUtf16, 1},
        {"empty", "", EncodingUtf8, 0},
    };
    for (const RunCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The count passed is in 16-bit units for UTF-16, so the byte size is halved.
        const std::uint32_t units =
            test.encoding == EncodingUtf16 ? test.text.size() / 2 : test.text.size();
        EXPECT_EQ(test.expected, CharLengthAt(test.text.data(), units, test.encoding));
    }
}

TEST(CharacterUnits, CharLengthBeforeWalksBackOrFromABoundary)
{
    // In 932 the lead and trail ranges overlap, so the last byte alone does not tell whether it
    // ends a pair; the bytes before it decide. In 81 81 81 81 three possible leads stand before
    // the last byte, an odd number, so it is a trail and the answer is 2. In 82 A0 B1 the byte A0
    // cannot be a lead, so B1 stands alone. UTF-8 needs only a walk back over trail bytes, which
    // stops at the start of the run when no lead turns up.
    const RunCase cases[] = {
        {"two-byte UTF-8", "\xC3\xA9", EncodingUtf8, 2},
        {"three-byte UTF-8 after ASCII", "a\xE3\x81\x82", EncodingUtf8, 3},
        {"ASCII at the end", "\xC3\xA9z", EncodingUtf8, 1},
        {"held to the units available", "\x81\x81\x81", EncodingUtf8, 3},
        {"932 double byte", "a\x82\xA0", 932, 2},
        {"932 trail byte that looks like a lead", "\x82\x82", 932, 2},
        {"932 lead, pair, single", "\x82\x82\x82\xA0z", 932, 1},
        {"932 pairs back to back", "\x81\x81\x81\x81", 932, 2},
        {"932 single after pairs", "\x82\xA0\xB1", 932, 1},
        {"1252", "\xE9\xE9", 1252, 1},
        {"empty", "", EncodingUtf8, 0},
    };
    for (const RunCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The pointer is one past the last unit, and the count says how far back may be read.
        EXPECT_EQ(test.expected,
                  CharLengthBefore(test.text.data() + test.text.size(), test.text.size(),
                                   test.encoding));
    }
}

TEST(CharacterUnits, CountCharsAndUnitsForCharsAgree)
{
    struct Case {
        const char* name;
        std::string text;
        CharacterEncoding encoding;
        std::uint32_t characters;
    };
    // The UTF-8 mix holds characters of 1, 2, 3, 4 and 1 bytes: 11 bytes, 5 characters. The 932
    // mix holds 4 characters in 6 bytes, as B1 is a single-byte kana between two pairs.
    const Case cases[] = {
        {"UTF-8 mix", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80z", EncodingUtf8, 5},
        {"internal", "\xC3\xA9\xC3\xA9", EncodingInternal, 2},
        {"932 mix", "a\x82\xA0\xB1\x93\xFA", 932, 4},
        {"950 mix", "\xA4\xA4x\xA4\xE5", 950, 3},
        {"1252", "caf\xE9", 1252, 4},
        {"ASCII", "abc", EncodingAscii, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.characters, CountChars(test.text.data(), test.text.size(), test.encoding));
        // UnitsForChars is given no length, so the caller must know that the text holds at least
        // that many characters.
        EXPECT_EQ(test.text.size(), UnitsForChars(test.text.data(), test.characters, test.encoding));
    }
    EXPECT_EQ(0u, CountChars("abc", 0, EncodingUtf8));
    // A lead byte at the end counts as one character.
    EXPECT_EQ(2u, CountChars("a\x82", 2, 932));

    const wchar_t units[] = L"\x3042\x00E9z";
    EXPECT_EQ(3u, CountChars(units, 3, EncodingUtf16));
    EXPECT_EQ(2u, UnitsForChars(units, 2, EncodingUtf16));
    // The first characters of a longer run.
    EXPECT_EQ(3u, UnitsForChars("\xC3\xA9z\xE3\x81\x82", 2, EncodingUtf8));
}

// Every step over UTF-16 characters keeps a surrogate pair whole; a lone
// surrogate is a character of one unit.
TEST(CharacterUnits, Utf16StepsKeepSurrogatePairsWhole)
{
    // Some literals are split, as in L"\x3042" L"a", because a hex escape takes in every hex digit
    // that follows and would swallow the letter a.
    const struct {
        const char* name;
        std::wstring units;
        std::uint32_t lengthAt;
        std::uint32_t lengthBefore;
        std::uint32_t characters;
    } cases[] = {
        {"BMP units", L"\x3042" L"a", 1, 1, 2},
        {"a pair", L"\xD83D\xDE00", 2, 2, 1},
        {"pairs around a unit", L"\xD800\xDC00" L"a\xDBFF\xDFFF", 2, 2, 3},
        {"lone high then low", L"\xD800" L"a\xDC00", 1, 1, 3},
        {"low before high", L"\xDC00\xD800", 1, 1, 2},
        {"high at the end", L"a\xD800", 1, 1, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const wchar_t* units = test.units.data();
        const auto count = static_cast<std::uint32_t>(test.units.size());
        EXPECT_EQ(test.lengthAt, CharLengthAt(units, count, EncodingUtf16));
        EXPECT_EQ(test.lengthBefore, CharLengthBefore(units + count, count, EncodingUtf16));
        EXPECT_EQ(test.characters, CountChars(units, count, EncodingUtf16));
        EXPECT_EQ(count, UnitsForChars(units, test.characters, EncodingUtf16));
    }
    // A pair cut by the end of what is available is not a pair.
    const wchar_t pair[] = L"\xD83D\xDE00";
    EXPECT_EQ(1u, CharLengthAt(pair, 1, EncodingUtf16));
    EXPECT_EQ(1u, CharLengthBefore(pair + 2, 1, EncodingUtf16));
}

TEST(CharacterUnits, ByteClassesFollowEachEncoding)
{
    struct Case {
        unsigned char byte;
        CharacterEncoding encoding;
        bool lead;
        bool trail;
        std::uint32_t trailCount;
    };
    // Lead and trail are separate answers: 0x81 is both in 932, but only a lead in 950. C0 and C1
    // count as UTF-8 leads with no trail bytes, since they could begin only overlong forms;
    // CharLengthAt nevertheless steps over C0 80 as 2 bytes.
    const Case cases[] = {
        {0x41, EncodingUtf8, false, false, 0},   {0x80, EncodingUtf8, false, true, 0},
        {0xBF, EncodingUtf8, false, true, 0},    {0xC0, EncodingUtf8, true, false, 0},
        {0xC1, EncodingUtf8, true, false, 0},    {0xC2, EncodingUtf8, true, false, 1},
        {0xDF, EncodingUtf8, true, false, 1},    {0xE0, EncodingUtf8, true, false, 2},
        {0xEF, EncodingUtf8, true, false, 2},    {0xF0, EncodingUtf8, true, false, 3},
        {0xF7, EncodingUtf8, true, false, 3},    {0xF8, EncodingUtf8, true, false, 4},
        {0xFB, EncodingUtf8, true, false, 4},    {0xFC, EncodingUtf8, true, false, 5},
        {0xFD, EncodingUtf8, true, false, 5},    {0xFE, EncodingUtf8, false, false, 0},
        {0xC3, EncodingInternal, true, false, 1},
        {0x81, 932, true, true, 1},              {0x9F, 932, true, true, 1},
        {0xA0, 932, false, true, 0},             {0xE0, 932, true, true, 1},
        {0xFC, 932, true, true, 1},              {0xFD, 932, false, false, 0},
        {0x40, 932, false, true, 0},             {0x7F, 932, false, false, 0},
        {0xA1, 936, true, true, 1},              {0xFE, 936, false, true, 0},
        {0xA0, 936, false, false, 0},            {0xB0, 949, true, true, 1},
        {0xC8, 949, true, true, 1},              {0xC9, 949, false, true, 0},
        {0x81, 950, true, false, 1},             {0x7E, 950, false, true, 0},
        {0xA1, 950, true, true, 1},              {0x80, 950, false, false, 0},
        {0xE9, 1252, false, false, 0},           {0xC3, EncodingAscii, false, false, 0},
        {0xC3, EncodingUtf16, false, false, 0},
    };
    for (const Case& test : cases) {
        // The conversion to int prints the byte as a number instead of a character.
        SCOPED_TRACE(testing::Message() << "byte " << int{test.byte} << " in " << test.encoding);
        EXPECT_EQ(test.lead, IsLeadByte(test.byte, test.encoding));
        EXPECT_EQ(test.trail, IsTrailByte(test.byte, test.encoding));
        EXPECT_EQ(test.trailCount, TrailByteCount(test.byte, test.encoding));
    }
}

TEST(CharacterUnits, IsValidTextChecksEachEncoding)
{
    // Only UTF-8, ASCII and UTF-16 are really examined; a lone 932 lead byte passes. F4 8F BF BF
    // is 10FFFF, the last code point, and F4 90 80 80 is the first one beyond it. Texts with zero
    // bytes are built with an explicit length, because a string made from a plain literal ends at
    // the first zero. UTF-16 bytes are low byte first: FE FF is the unit FFFE.
    const struct {
        const char* name;
        std::string text;
        CharacterEncoding encoding;
        bool valid;
    } cases[] = {
        {"empty UTF-8", "", EncodingUtf8, true},
        {"complete UTF-8", "a\xC3\xA9\xE3\x81\x82\xF4\x8F\xBF\xBF", EncodingUtf8, true},
        {"beyond 10FFFF", "\xF4\x90\x80\x80", EncodingUtf8, false},
        {"six-byte form", "\xFD\xBF\xBF\xBF\xBF\xBF", EncodingUtf8, false},
        {"surrogate", "\xED\xA0\x80", EncodingUtf8, false},
        {"cut in the middle", "a\xE3\x81", EncodingUtf8, false},
        {"overlong", "\xE0\x80\x80", EncodingUtf8, false},
        {"lone trail", "\x80", EncodingUtf8, false},
        {"NUL is a character", std::string("a\0b", 3), EncodingUtf8, true},
        {"7-bit ASCII", "abc", EncodingAscii, true},
        {"8-bit byte as ASCII", "ab\x80", EncodingAscii, false},
        {"any code page", "\x82", 932, true},
        {"UTF-16", std::string("a\0\x42\x30", 4), EncodingUtf16, true},
        {"UTF-16 NUL", std::string("a\0\0\0", 4), EncodingUtf16, false},
        {"UTF-16 FFFE", std::string("\xFE\xFF", 2), EncodingUtf16, false},
        {"UTF-16 FFFF", std::string("\xFF\xFF", 2), EncodingUtf16, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::uint32_t units =
            test.encoding == EncodingUtf16 ? test.text.size() / 2 : test.text.size();
        EXPECT_EQ(test.valid, IsValidText(test.text.data(), units, test.encoding));
    }
}

TEST(CharacterClass, CjkAndThaiRangesIncludeBothEnds)
{
    // Each range is probed on its edge and just outside it: 2E7F is out and 2E80 is in, E000 is in
    // and E001 is out, 0E7F is Thai and 0E80 is not.
    const struct {
        wchar_t unit;
        bool cjk;
        bool thai;
    } cases[] = {
        {0x2E7F, false, false}, {0x2E80, true, false},  {0x3042, true, false},
        {0xE000, true, false},  {0xE001, false, false}, {0xF8FF, false, false},
        {0xF900, true, false},  {0xFAFF, true, false},  {0xFB00, false, false},
        {0xFE2F, false, false}, {0xFE30, true, false},  {0xFE4F, true, false},
        {0xFE50, false, false}, {0xFF0F, false, false}, {0xFF10, true, false},
        {0xFFEE, true, false},  {0xFFEF, false, false}, {0x0DFF, false, false},
        {0x0E00, false, true},  {0x0E7F, false, true},  {0x0E80, false, false},
        {L'a', false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << std::hex << int{test.unit});
        EXPECT_EQ(test.cjk, IsCjkUnit(test.unit));
        EXPECT_EQ(test.thai, IsThaiUnit(test.unit));
    }
}
