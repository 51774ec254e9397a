#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "string/ComString.h"
#include "string/StringConversion.h"

namespace {

// Stands for an encoding the system cannot convert, to force the failure path.
constexpr CharacterEncoding kNoSuchCodePage = 12345;

// Copies by length and not up to a NUL, so the zero bytes of UTF-16 results take part in the
// comparison.
std::string BytesOf(ComString& text)
{
    return std::string(text.Data(), text.Length());
}

// Text long enough that the wrappers' scratch storage leaves the stack.
std::string RepeatedHiragana(int count)
{
    std::string utf8;
    for (int index = 0; index < count; ++index) {
        utf8 += "\xE3\x81\x82";
    }
    return utf8;
}

}  // namespace

TEST(StringFromText, FillsTheStringWithUtf8)
{
    ComString target("old");
    // UTF-8 is taken as it is, bad bytes included.
    EXPECT_EQ(3u, StringFromText("\xC3\xA9\xFF", 3, EncodingInternal, target));
    EXPECT_EQ("\xC3\xA9\xFF", BytesOf(target));

    const wchar_t units[] = L"a\x3042";
    EXPECT_EQ(2u, StringFromText(units, 2, EncodingUtf16, target));
    EXPECT_EQ("a\xE3\x81\x82", BytesOf(target));

    EXPECT_EQ(3u, StringFromText("\x82\xA0z", 3, 932, target));
    EXPECT_EQ("\xE3\x81\x82z", BytesOf(target));

    // A failed conversion leaves the string empty.
    EXPECT_EQ(0u, StringFromText("\xE9", 1, kNoSuchCodePage, target));
    EXPECT_EQ(0u, target.Length());
}

// The string filled is the kit's own: a result it cannot hold arrives as the
// standard error, unwinding the conversion, not as the table's structured one.
TEST(StringFromText, AResultTooLongForTheStringRaisesTheLengthError)
{
    ComString target("kept");
    EXPECT_THROW(StringFromText("x", 0xFFFFFFF0u, EncodingInternal, target), std::length_error);
    EXPECT_EQ("kept", BytesOf(target));
}

TEST(StringFromText, ConvertsLongText)
{
    std::wstring units(400, 0x3042);
    ComString target;
    EXPECT_EQ(400u, StringFromText(units.data(), 400, EncodingUtf16, target));
    EXPECT_EQ(RepeatedHiragana(400), BytesOf(target));
}

TEST(StringFromText, LeavesTheStringAloneWithoutScratchStorage)
{
    // Six bytes per unit of this run is beyond what any allocation can give;
    // the source is never read.
    const wchar_t unit = L'a';
    ComString target("kept");
    EXPECT_EQ(0u, StringFromText(&unit, 0x30000000u, EncodingUtf16, target));
    EXPECT_EQ("kept", BytesOf(target));
}

TEST(TextFromString, WritesWhatFitsInTheDestination)
{
    ComString source("a\xE3\x81\x82z");
    char bytes[8] = {};
    // Goes in as the room in the destination and comes out as the units written. With room for 3,
    // the output stops inside the three-byte character.
    std::uint32_t produced = 3;
    EXPECT_EQ(3u, TextFromString(&source, bytes, &produced, EncodingUtf8));
    EXPECT_EQ(3u, produced);
    EXPECT_EQ(std::string("a\xE3\x81"), std::string(bytes, 3));

    wchar_t units[8] = {};
    produced = 8;
    // The result counts the five source bytes consumed, while produced drops to the three units
    // written; it must be set again before the next call.
    EXPECT_EQ(5u, TextFromString(&source, units, &produced, EncodingUtf16));
    EXPECT_EQ(std::wstring(L"a\x3042z"), std::wstring(units, produced));

    produced = 8;
    EXPECT_EQ(5u, TextFromString(&source, bytes, &produced, 932));
    EXPECT_EQ(std::string("a\x82\xA0z"), std::string(bytes, produced));
}

TEST(StringToInternal, ConvertsFromTheGivenEncoding)
{
    ComString source("\x82\xA0\x82\xA2");
    ComString target("old");
    EXPECT_TRUE(StringToInternal(&source, 932, target));
    EXPECT_EQ("\xE3\x81\x82\xE3\x81\x84", BytesOf(target));

    EXPECT_TRUE(StringToInternal(&source, EncodingInternal, target));
    EXPECT_EQ("\x82\xA0\x82\xA2", BytesOf(target));

    // The string is its own target.
    EXPECT_TRUE(StringToInternal(&source, 932, source));
    EXPECT_EQ("\xE3\x81\x82\xE3\x81\x84", BytesOf(source));
    EXPECT_TRUE(StringToInternal(&source, EncodingUtf8, source));
    EXPECT_EQ("\xE3\x81\x82\xE3\x81\x84", BytesOf(source));
}

TEST(StringToInternal, RefusesUtf16AndReportsFailures)
{
    ComString source("a\0b");
    ComString target("kept");
    EXPECT_FALSE(StringToInternal(&source, EncodingUtf16, target));
    EXPECT_EQ("kept", BytesOf(target));

    ComString unconvertible("\xE9");
    EXPECT_FALSE(StringToInternal(&unconvertible, kNoSuchCodePage, target));
    EXPECT_EQ(0u, target.Length());

    ComString empty;
    EXPECT_TRUE(StringToInternal(&empty, 932, target));
    EXPECT_EQ(0u, target.Length());
}

TEST(StringFromInternal, ConvertsIntoTheGivenEncoding)
{
    ComString source("caf\xC3\xA9 \xE3\x81\x82");
    ComString target;
    // 1252 lacks the hiragana: it becomes a space, and the source still
    // counts as converted whole.
    EXPECT_TRUE(StringFromInternal(&source, target, 1252));
    EXPECT_EQ("caf\xE9  ", BytesOf(target));

    EXPECT_TRUE(StringFromInternal(&source, target, EncodingUtf8));
    EXPECT_EQ(BytesOf(source), BytesOf(target));

    // UTF-16 fills the string with the bytes of the units.
    ComString hiragana("\xE3\x81\x82z");
    EXPECT_TRUE(StringFromInternal(&hiragana, target, EncodingUtf16));
    EXPECT_EQ(std::string("\x42\x30z\0", 4), BytesOf(target));

    ComString longText(RepeatedHiragana(300).c_str());
    EXPECT_TRUE(StringFromInternal(&longText, target, 932));
    EXPECT_EQ(600u, target.Length());
}

TEST(StringFromInternal, ReportsTextThatIsNotWholeUtf8)
{
    ComString cut("\xE3\x81\x82\xE3\x81");
    ComString target("old");
    EXPECT_FALSE(StringFromInternal(&cut, target, 932));
    EXPECT_EQ(0u, target.Length());
}
