/*
 * Checks case changes and filling done directly in the caller's buffer, for narrow and wide text.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/InPlaceText.h"

namespace {

TEST(InPlaceText, ChangesCaseInBothWidths) {
    char narrow[] = "Hello, World 42!";
    // Compares addresses, not text: the function has to hand back the very buffer it was given.
    EXPECT_EQ(ToUpperInPlace(narrow), narrow);
    EXPECT_STREQ(narrow, "HELLO, WORLD 42!");
    EXPECT_STREQ(ToLowerInPlace(narrow), "hello, world 42!");

    wchar_t wide[] = L"Hello, World 42!";
    EXPECT_EQ(ToUpperInPlace(wide), wide);
    EXPECT_STREQ(wide, L"HELLO, WORLD 42!");
    EXPECT_STREQ(ToLowerInPlace(wide), L"hello, world 42!");
}

TEST(InPlaceText, BytesAboveSevenBitsReachTheMappingUnsigned) {
    // A byte above 0x7F handed on as a negative char would be outside the
    // classification table's domain.
    char text[] = "a\xE9\xFFz";
    // What the two high bytes map to may depend on the locale, so only the length and the plain
    // letters are checked.
    EXPECT_EQ(std::string(ToUpperInPlace(text)).size(), 4u);
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(text[3], 'Z');
}

TEST(FillUnits, FillsExactlyCountUnits) {
    wchar_t buffer[] = L"abcdef";
    // Starts at the second unit and must leave e, f and the terminator alone.
    FillUnits(buffer + 1, L'x', 3);
    EXPECT_STREQ(buffer, L"axxxef");
    FillUnits(buffer, L'y', 0);
    EXPECT_STREQ(buffer, L"axxxef");
}

}  // namespace
