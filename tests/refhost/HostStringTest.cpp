/*
 * Checks the host's own string, which the plug-in tests pass to the library as a path. Comparison
 * and search run from parameter tables, one test per row, while assignment, editing and formatting
 * are traced step by step. Lengths are explicit throughout, so NULs inside a text count as
 * characters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/HostString.h"

using namespace refhost;

namespace {

struct CompareCase {
    const char* text;
    const char* other;
    bool caseSensitive;
    std::int32_t expected;
};

class HostStringCompare : public ::testing::TestWithParam<CompareCase> {};

struct FindCase {
    const char* text;
    const char* needle;
    std::uint32_t start;
    bool last;
    std::uint32_t expected;
};

class HostStringFind : public ::testing::TestWithParam<FindCase> {};

}  // namespace

TEST_P(HostStringCompare, ComparesBytesThenLengths) {
    const CompareCase& c = GetParam();
    HostString text(c.text);
    // A length of -1 reads the other text up to its NUL. The same row also serves the equality
    // test, which must be true just when the comparison gives 0.
    EXPECT_EQ(text.CompareChars(c.other, -1, c.caseSensitive), c.expected);
    HostString other(c.other);
    EXPECT_EQ(text.EqualsString(&other, c.caseSensitive), c.expected == 0);
}

// The first differing byte decides by sign alone: 'A' and 'a' are 32 apart but give -1. When one
// text begins the other, the lengths decide.
INSTANTIATE_TEST_SUITE_P(Cases, HostStringCompare, ::testing::Values(
    CompareCase{"ab", "abc", true, -1},
    CompareCase{"abc", "ab", true, 1},
    CompareCase{"abd", "abc", true, 1},
    CompareCase{"ABC", "abc", true, -1},
    CompareCase{"ABC", "abc", false, 0},
    CompareCase{"", "", true, 0}));

TEST_P(HostStringFind, FindsFromTheStart) {
    const FindCase& c = GetParam();
    HostString text(c.text);
    const std::uint32_t found = c.last ? text.FindLastText(c.needle, c.start, true)
                                       : text.FindText(c.needle, c.start, true);
    EXPECT_EQ(found, c.expected);
}

// For the last-match search, start is the highest position a match may begin at: from 2, "abcb"
// gives the "b" at 1. A start past the end is cut, so the empty needle from 9 gives the length, 3.
INSTANTIATE_TEST_SUITE_P(Cases, HostStringFind, ::testing::Values(
    FindCase{"abcb", "b", 2, false, 3},
    FindCase{"abcb", "b", 4, false, KPString::kNotFound},
    FindCase{"abcb", "b", 2, true, 1},
    FindCase{"abcb", "cb", 9, true, 2},
    FindCase{"abc", "", 9, true, 3}));

TEST(HostString, KeepsEmbeddedNulsAndLengths) {
    HostString text;
    text.AssignChars("a\0b", 3);
    EXPECT_EQ(text.Length(), 3u);
    text.Resize(5);
    EXPECT_EQ(text.Text(), std::string("a\0b\0\0", 5));
    // A null source clears the string whatever count comes with it.
    text.AssignChars(nullptr, 7);
    EXPECT_EQ(text.Length(), 0u);
    EXPECT_STREQ(text.CStr(), "");
}

TEST(HostString, EditsInPlaceAndRejectsPositionsPastTheEnd) {
    HostString text("hello");
    HostString world("world");
    text.AppendChars(" ", 1)->AppendString(&world);
    EXPECT_EQ(text.Text(), "hello world");
    // The replacement gives "Jello world"; the erase count of 99 is then cut to the 6 characters
    // left after position 5.
    text.ReplaceWithText(0, "J", 1)->Erase(5, 99);
    EXPECT_EQ(text.Text(), "Jello");
    text.InsertString(5, &world);
    EXPECT_EQ(text.Text(), "Jelloworld");
    // The text has 10 characters, so 10 would still be a valid position and 11 is the first that
    // throws.
    EXPECT_THROW(text.InsertChars(11, "x", 1), std::out_of_range);
    EXPECT_THROW(text.Erase(11, 1), std::out_of_range);
}

TEST(HostString, SprintfReplacesTheText) {
    HostString text("old");
    text.Sprintf("%s %u %08X", "path", 3u, 0x4AC0AF82u);
    EXPECT_EQ(text.Text(), "path 3 4AC0AF82");
}
