/*
 * Checks the line-breaking rules in two layers. The first tests ask about single units: whether
 * one may begin or end a line, forces a break or allows one after it, with the size of each set
 * counted over the whole 16-bit range. The later tests cut text into segments by calling
 * NextSegmentLength again and again on what is left, and so show how those sets work together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/LineBreaking.h"

namespace {

// How many of all 65536 units a test answers false for.
template <class Test>
int RefusedUnits(Test test) {
    int refused = 0;
    // The counter is wider than 16 bits because a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        refused += test(static_cast<wchar_t>(unit)) ? 0 : 1;
    }
    return refused;
}

TEST(LineBreakSets, HoldTheirDistinctUnits) {
    EXPECT_EQ(RefusedUnits(CanBeginLine), 223);
    EXPECT_EQ(RefusedUnits(CanEndLine), 28);
    // RefusedUnits counts false answers, so the negation makes it count the units that are
    // mandatory breaks.
    EXPECT_EQ(RefusedUnits([](wchar_t unit) { return !IsMandatoryBreak(unit); }), 5);
    // 24 listed units and the 33 controls up to the space; line feed and
    // carriage return are not among them, and the space is listed too.
    EXPECT_EQ(RefusedUnits([](wchar_t unit) { return !IsBreakAfter(unit); }), 24 + 33 - 2 - 1);
}

TEST(LineBreakSets, OpeningMarksOfTheBig5ListStandInBothSets) {
    for (const wchar_t unit : {0x201C, 0x301D, 0xFF08, 0xFF5B, 0xFE5B, 0xFF04}) {
        EXPECT_FALSE(CanBeginLine(unit)) << std::hex << unit;
        EXPECT_FALSE(CanEndLine(unit)) << std::hex << unit;
    }
}

TEST(LineBreakSets, AnswerSingleUnits) {
    EXPECT_FALSE(CanBeginLine(L')'));
    EXPECT_FALSE(CanBeginLine(0x3002));
    EXPECT_FALSE(CanBeginLine(0x30C3));  // small tsu
    EXPECT_TRUE(CanBeginLine(L'('));
    EXPECT_FALSE(CanEndLine(L'('));
    EXPECT_FALSE(CanEndLine(0x00A5));
    EXPECT_TRUE(CanEndLine(L')'));
    EXPECT_TRUE(IsMandatoryBreak(0x2029));
    EXPECT_FALSE(IsMandatoryBreak(L' '));
    const struct {
        wchar_t unit;
        bool breakAfter;
    } cases[] = {
        {0x0009, true}, {0x000A, false}, {0x000D, false}, {0x0000, true}, {0x0020, true},
        {0x0021, false}, {0x002D, true}, {0x2014, true}, {0x0082, true}, {0x3000, true},
        {L'a', false}, {0x0085, false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(IsBreakAfter(row.unit), row.breakAfter) << std::hex << row.unit;
    }
}

using Segments = std::vector<std::wstring>;

// Cuts the text by moving the start past each segment and passing the shrinking rest, so the
// segments joined together give the text back. An empty text makes no call and gives no segments.
Segments SegmentsOf(const std::wstring& text) {
    Segments segments;
    for (std::size_t start = 0; start < text.size();) {
        const std::uint32_t length =
            NextSegmentLength(text.c_str() + start, static_cast<std::uint32_t>(text.size() - start));
        // A length of 0 would leave the start where it is and loop forever.
        if (length == 0) {
            ADD_FAILURE() << "empty segment";
            break;
        }
        segments.push_back(text.substr(start, length));
        start += length;
    }
    return segments;
}

TEST(NextSegmentLength, SplitsWhereALineMayBreak) {
    const struct {
        const wchar_t* text;
        Segments segments;
    } cases[] = {
        {L"Hello, world", {L"Hello, ", L"world"}},
        {L"a   b", {L"a   ", L"b"}},
        {L"well-known", {L"well-", L"known"}},
        {L"\x4E00\x4E8C", {L"\x4E00", L"\x4E8C"}},
        {L"\x4E00\x3002\x4E8C", {L"\x4E00\x3002", L"\x4E8C"}},
        {L"\x300C\x4E00\x4E8C", {L"\x300C\x4E00", L"\x4E8C"}},
        {L"abc\x4E00", {L"abc", L"\x4E00"}},
        {L"x (a) y", {L"x ", L"(a) ", L"y"}},
        {L"\nab", {L"\n", L"ab"}},
        {L"word\r\nnext", {L"word", L"\r", L"\n", L"next"}},
        {L"\x0E01\x0E32\x0E23\x0E46\x0E01\x0E32", {L"\x0E01\x0E32\x0E23\x0E46", L"\x0E01\x0E32"}},
        {L"\x0E46", {L"\x0E46"}},
        // The rules are tried in order: a break after MAIYAMOK or a leading
        // mandatory break wins over a closing mark, and a mandatory break
        // wins over an opening mark before it.
        {L"\x0E46)", {L"\x0E46", L")"}},
        {L"\n)", {L"\n", L")"}},
        {L"(\n", {L"(", L"\n"}},
        {L"", {}},
    };
    for (const auto& row : cases) {
        // The message shows the length of the row's text, to help find the row.
        EXPECT_EQ(SegmentsOf(row.text), row.segments) << std::wstring(row.text).size();
    }
}

TEST(NextSegmentLength, StaysWithinTheCount) {
    EXPECT_EQ(NextSegmentLength(L"abc", 0), 0u);
    EXPECT_EQ(NextSegmentLength(L"abc", 2), 2u);
    // The run ends after the opening parenthesis. That mark may not end a line, but the count
    // still closes the segment there.
    EXPECT_EQ(NextSegmentLength(L"a(b", 2), 2u);
}

}  // namespace
