/*
 * Checks the Thai rules from the bottom up: the class of a single unit, which units are combining
 * marks, how many units form one cluster, and the code for a pair of neighbouring units. The class
 * table covers the Thai block with its unassigned gaps and a few units outside it, which have
 * class 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/ThaiText.h"

namespace {

TEST(ThaiClassOf, ClassesTheThaiBlock) {
    const struct {
        wchar_t unit;
        int thaiClass;
    } cases[] = {
        {0x0E01, 1},  {0x0E23, 1},  {0x0E24, 5},  {0x0E25, 1},  {0x0E26, 5},  {0x0E27, 1},
        {0x0E2E, 1},  {0x0E2F, 17}, {0x0E30, 3},  {0x0E31, 14}, {0x0E32, 3},  {0x0E33, 3},
        {0x0E34, 13}, {0x0E35, 15}, {0x0E36, 14}, {0x0E37, 15}, {0x0E38, 6},  {0x0E39, 7},
        {0x0E3A, 8},  {0x0E3F, 17}, {0x0E40, 2},  {0x0E44, 2},  {0x0E45, 4},  {0x0E46, 17},
        {0x0E47, 11}, {0x0E48, 9},  {0x0E4B, 9},  {0x0E4C, 10}, {0x0E4D, 10}, {0x0E4E, 12},
        {0x0E4F, 17}, {0x0E50, 16}, {0x0E59, 16}, {0x0E5A, 17}, {0x0E5B, 17}, {0x0E00, 0},
        {0x0E3B, 0},  {0x0E5C, 0},  {0x0E7F, 0},  {L'a', 0},    {0x4E00, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ThaiClassOf(row.unit), row.thaiClass) << std::hex << row.unit;
    }
}

TEST(IsThaiCombining, HoldsTheSixteenMarks) {
    int marks = 0;
    // Going through the whole 16-bit range also shows that no unit outside the Thai block counts
    // as a mark.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        marks += IsThaiCombining(static_cast<wchar_t>(unit)) ? 1 : 0;
    }
    EXPECT_EQ(marks, 16);
    EXPECT_TRUE(IsThaiCombining(0x0E31));
    EXPECT_TRUE(IsThaiCombining(0x0E4E));
    EXPECT_FALSE(IsThaiCombining(0x0E32));
    // 0x0E33 is not a combining mark, yet ThaiClusterLength takes it into the cluster of the base
    // before it.
    EXPECT_FALSE(IsThaiCombining(0x0E33));
    EXPECT_FALSE(IsThaiCombining(0x0E46));
}

// A cluster is a base with up to two marks, and a 0x0E33 may close it, so four units is the
// longest here. A third mark stays out: 0x0E01 0x0E34 0x0E48 0x0E49 gives 3.
TEST(ThaiClusterLength, KeepsABaseWithItsMarks) {
    const struct {
        std::wstring units;
        std::uint32_t length;
    } cases[] = {
        {L"", 0},
        {L"\x0E01", 1},
        {L"\x0E01\x0E34\x0E48", 3},
        {L"\x0E01\x0E33", 2},
        {L"\x0E01\x0E02", 1},
        {L"\x0E01\x0E34", 2},
        {L"\x0E01\x0E34\x0E02", 2},
        {L"\x0E01\x0E34\x0E33", 3},
        {L"\x0E01\x0E34\x0E48\x0E33", 4},
        {L"\x0E01\x0E34\x0E48\x0E49", 3},
        {L"\x0E01\x0E34\x0E48\x0E02", 3},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ThaiClusterLength(row.units.c_str(), static_cast<std::uint32_t>(row.units.size())),
                  row.length)
            << row.units.size();
    }
}

TEST(ThaiPairCode, FollowsTheClassesOfThePair) {
    const struct {
        // The third unit can change the answer: 0x0E48 before 0x0E01 gives 2 when 0x0E33 follows
        // and 3 when 0x0E01 follows.
        wchar_t a, b, c;
        int code;
    } cases[] = {
        {0x0E01, 0x0E01, 0, 4}, {L'a', L'b', 0, 4},       {0x0E50, 0x0E40, 0, 4},
        {0x0E33, 0x0E02, 0, 4}, {0x0E33, 0x0E48, 0, 4},   {0x0E33, 0x0E40, 0, 0},
        {0x0E38, 0x0E01, 0, 5}, {0x0E3A, 0x0E40, 0, 0},   {0x0E48, 0x0E34, 0, 2},
        {0x0E48, 0x0E01, 0x0E33, 2}, {0x0E48, 0x0E01, 0x0E01, 3}, {0x0E48, 0x0E38, 0, 3},
        {0x0E48, 0x0E40, 0, 0}, {0x0E4C, 0x0E01, 0, 3},   {0x0E47, 0x0E39, 0, 3},
        {0x0E4C, 0x0E35, 0, 2}, {0x0E4C, 0x0E40, 0, 0},   {0x0E4E, 0x0E01, 0, 3},
        {0x0E34, 0x0E01, 0, 3}, {0x0E31, 0x0E40, 0, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ThaiPairCode(row.a, row.b, row.c), row.code)
            << std::hex << row.a << " " << row.b << " " << row.c;
    }
}

}  // namespace
