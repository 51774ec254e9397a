/*
 * Covers a system without the name library, where a lookup has to fail and leave the caller's
 * string untouched; elsewhere the test is skipped.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "string/ComString.h"
#include "utility/CharacterName.h"

namespace {

TEST(GetCharacterName, WithoutTheNameLibraryAnswersFalseAndLeavesTheString) {
    const HMODULE library = LoadLibraryA("GETUNAME.DLL");
    if (library != nullptr) {
        // Balances the trial load, which would otherwise keep the library in the process.
        FreeLibrary(library);
        GTEST_SKIP() << "this system has GETUNAME.DLL";
    }
    ComString name("kept");
    EXPECT_FALSE(GetCharacterName(0x0041, &name));
    // The second call answers from the remembered first attempt.
    EXPECT_FALSE(GetCharacterName(0x00E9, &name));
    EXPECT_EQ(std::string(name.CStr(), name.Length()), "kept");
}

}  // namespace
