/*
 * Looks up a handful of character codes and checks that each name is appended to the text already
 * in the string, and that a failed lookup leaves that text alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "string/ComString.h"
#include "utility/CharacterName.h"

namespace {

// This program has the stand-in GETUNAME.DLL in its own folder, where the
// library looks first.
std::string NameAfter(const char* start, std::uint16_t code, bool* found) {
    ComString name(start);
    *found = GetCharacterName(code, &name);
    return std::string(name.CStr(), name.Length());
}

TEST(GetCharacterName, AppendsTheLowByteOfEachUnitOfTheName) {
    // U+0141 inside the second name keeps only its low byte 0x41, hence the A in xAy. Code 0x0000
    // succeeds with an empty name, so success cannot be judged from the text.
    const struct {
        std::uint16_t code;
        bool found;
        std::string text;
    } cases[] = {
        {0x0041, true, "name: LATIN CAPITAL LETTER A"},
        {0x0142, true, "name: xAy"},
        {0x0000, true, "name: "},
        {0x2026, true, "name: " + std::string(260, 'z')},
        {0xFFFF, false, "name: "},
    };
    for (const auto& row : cases) {
        bool found = false;
        EXPECT_EQ(NameAfter("name: ", row.code, &found), row.text) << std::hex << row.code;
        EXPECT_EQ(found, row.found) << std::hex << row.code;
    }
}

}  // namespace
