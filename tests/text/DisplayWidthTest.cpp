/*
 * Checks the column width of single units at the edges of their ranges, then the width of whole
 * runs. A run adds up the widths of its units, but one control among them turns the whole result
 * into -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/DisplayWidth.h"

TEST(DisplayWidth, UnitsTakeZeroOneOrTwoColumns)
{
    const struct {
        wchar_t unit;
        // A width of -1 marks a control unit. The null unit is 0 instead.
        int width;
    } cases[] = {
        {0x0000, 0},  {0x0007, -1}, {0x001F, -1}, {0x0020, 1},  {L'a', 1},    {0x007F, -1},
        {0x009F, -1}, {0x00A0, 1},  {0x0300, 0},  {0x034E, 0},  {0x034F, 1},  {0x05BF, 0},
        {0x0E31, 0},  {0x1100, 2},  {0x115F, 2},  {0x1160, 0},  {0x11FF, 0},  {0x200B, 0},
        {0x2E80, 2},  {0x3042, 2},  {0x302A, 0},  {0x303F, 1},  {0x4E00, 2},  {0xA4CF, 2},
        {0xA4D0, 1},  {0xAC00, 2},  {0xD7A3, 2},  {0xD7A4, 1},  {0xF900, 2},  {0xFB1E, 0},
        {0xFE20, 0},  {0xFE30, 2},  {0xFE6F, 2},  {0xFEFF, 0},  {0xFF00, 2},  {0xFF60, 2},
        {0xFF61, 1},  {0xFFE0, 2},  {0xFFE6, 2},  {0xFFE7, 1},  {0xFFF9, 0},  {0xFFFB, 0},
        {0xFFFC, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << std::hex << int{test.unit});
        EXPECT_EQ(test.width, UnitDisplayWidth(test.unit));
    }
}

TEST(DisplayWidth, RunWidthIsTheSumUnlessAControlIsMet)
{
    // The widths are 1 + 2 + 0 + 1: the combining mark 0x0301 adds no column.
    const std::wstring mixed = L"a\x3042\x0301z";
    EXPECT_EQ(4, TextDisplayWidth(mixed.data(), mixed.size()));
    const std::wstring withTab = L"ab\tc";
    EXPECT_EQ(-1, TextDisplayWidth(withTab.data(), withTab.size()));
    // An empty run may come with a null pointer.
    EXPECT_EQ(0, TextDisplayWidth(nullptr, 0));
}
