#include <gtest/gtest.h>

#include <windows.h>

#include "text/LineBreakLists.h"
#include "text/NarrowLineBreaking.h"

namespace {

// The character value of a unit in a code page: the byte, or the lead byte
// times 256 plus the trail byte; 0 when the code page cannot hold it.
std::uint32_t ValueIn(wchar_t unit, int codePage) {
    unsigned char bytes[2];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(static_cast<UINT>(codePage), 0, &unit, 1,
                                           reinterpret_cast<char*>(bytes), sizeof bytes, nullptr,
                                           &usedDefault);
    if (length == 0 || usedDefault) {
        return 0;
    }
    return length == 1 ? bytes[0] : (bytes[0] << 8 | bytes[1]);
}

template <class Test>
int DoubleByteFormsRefused(const UnitList& list, int codePage, Test test) {
    int refused = 0;
    for (const wchar_t unit : list) {
        const std::uint32_t value = ValueIn(unit, codePage);
        if (value > 0xFF) {
            EXPECT_FALSE(test(value, codePage)) << codePage << ": " << std::hex << unit;
            ++refused;
        }
    }
    return refused;
}

// Every unit of a list has a two-byte form in its code page, except the
// half-width forms of 932, which are single bytes there.
int UnitsWithTwoByteForms(const UnitList& list, int codePage) {
    int count = 0;
    for (const wchar_t unit : list) {
        const bool halfWidth = unit >= 0xFF61 && unit <= 0xFF9F;
        count += codePage == 932 && halfWidth ? 0 : 1;
    }
    return count;
}

TEST(NarrowLineBreaking, RefusesEachCodePagesOwnTwoByteForms) {
    for (const CodePageBreakLists& lists : kEastAsianBreakLists) {
        EXPECT_EQ(DoubleByteFormsRefused(lists.noLineStart, lists.codePage, CanBeginLineNarrow),
                  UnitsWithTwoByteForms(lists.noLineStart, lists.codePage))
            << lists.codePage;
        EXPECT_EQ(DoubleByteFormsRefused(lists.noLineEnd, lists.codePage, CanEndLineNarrow),
                  UnitsWithTwoByteForms(lists.noLineEnd, lists.codePage))
            << lists.codePage;
    }
}

// How many double-byte values (0x100 to 0xFFFF) a test answers false for.
template <class Test>
int RefusedDoubleByteValues(int codePage, Test test) {
    int refused = 0;
    for (std::uint32_t value = 0x100; value <= 0xFFFF; ++value) {
        refused += test(value, codePage) ? 0 : 1;
    }
    return refused;
}

TEST(NarrowLineBreaking, RefusesNoOtherDoubleByteValues) {
    // The distinct units of each list; 932 holds sixteen of its line-start
    // units and one of its line-end units (the half-width forms) in one byte.
    const struct {
        int codePage;
        int starts;
        int ends;
    } cases[] = {
        {949, 23, 11}, {950, 144 - 7, 6}, {936, 33, 11}, {932, 73 - 16, 15 - 1}, {1252, 0, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(RefusedDoubleByteValues(row.codePage, CanBeginLineNarrow), row.starts) << row.codePage;
        EXPECT_EQ(RefusedDoubleByteValues(row.codePage, CanEndLineNarrow), row.ends) << row.codePage;
    }
}

TEST(NarrowLineBreaking, KnowsTheBytesOfEachCodePage) {
    EXPECT_FALSE(CanBeginLineNarrow(0x8142, 932));  // ideographic full stop
    EXPECT_FALSE(CanBeginLineNarrow(0x8141, 932));  // ideographic comma
    EXPECT_FALSE(CanEndLineNarrow(0x8175, 932));    // left corner bracket
    EXPECT_TRUE(CanBeginLineNarrow(0x82A0, 932));   // hiragana a
    EXPECT_TRUE(CanEndLineNarrow(0x82A0, 932));
    EXPECT_FALSE(CanBeginLineNarrow(0xA1A3, 936));
    EXPECT_FALSE(CanEndLineNarrow(0xA1B8, 936));
    EXPECT_FALSE(CanBeginLineNarrow(0xA1A3, 949));
    EXPECT_FALSE(CanBeginLineNarrow(0xA143, 950));
    // The lists are the code page's own: the full stop of 932 means nothing
    // in 1252, and the bytes of 936's full stop are no character of 932.
    EXPECT_TRUE(CanBeginLineNarrow(0x8142, 1252));
    EXPECT_TRUE(CanBeginLineNarrow(0xA1A3, 932));
}

TEST(NarrowLineBreaking, SingleBytesUseTheSingleByteLists) {
    for (const int codePage : {932, 936, 949, 950, 1252, 0}) {
        for (const char character : {',', '.', ':', ';', '?', '!', ')', ']', '}'}) {
            EXPECT_FALSE(CanBeginLineNarrow(static_cast<unsigned char>(character), codePage));
        }
        EXPECT_FALSE(CanEndLineNarrow('(', codePage));
        EXPECT_FALSE(CanEndLineNarrow('$', codePage));
        EXPECT_TRUE(CanBeginLineNarrow('a', codePage));
        EXPECT_TRUE(CanBeginLineNarrow('(', codePage));
        EXPECT_TRUE(CanEndLineNarrow(')', codePage));
        EXPECT_TRUE(CanBeginLineNarrow(0, codePage));
    }
    // The half-width full stop is one byte in 932 and so not in its list.
    EXPECT_TRUE(CanBeginLineNarrow(ValueIn(0xFF61, 932), 932));
    EXPECT_EQ(ValueIn(0xFF61, 932), 0xA1u);
}

}  // namespace
