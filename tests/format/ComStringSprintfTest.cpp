#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "string/ComString.h"

namespace {

TEST(ComStringSprintf, ReplacesTheTextAndReturnsTheString) {
    ComString text("previous");
    KPString* asInterface = &text;
    KPString* result = asInterface->Sprintf("Exception code: 0x%08X (%d) %s.", 0xC0000005u,
                                            static_cast<int>(0xC0000005u), "ACCESS_VIOLATION");
    EXPECT_EQ(asInterface, result);
    EXPECT_EQ("Exception code: 0xC0000005 (-1073741819) ACCESS_VIOLATION.",
              std::string(text.CStr(), text.Length()));
}

TEST(ComStringSprintf, MayFormatItsOwnText) {
    ComString text("a text long enough to be kept on the heap by the string");
    const std::string before(text.CStr());
    text.Format("[%s] %-4.2s|", text.CStr(), text.CStr());
    EXPECT_EQ("[" + before + "] a   |", std::string(text.CStr(), text.Length()));
}

TEST(ComStringSprintf, TextTooLongForAStringIsTheLengthErrorAndKeepsTheText) {
    ComString text("previous");
    EXPECT_THROW(text.Format("%.2147483647e", 1.0), std::length_error);
    EXPECT_EQ("previous", std::string(text.CStr(), text.Length()));
}

}  // namespace
