/*
 * Tests conversion between Windows code pages, UTF-16 and UTF-8 with real words, and the lookup of
 * the locale's code page. Two helpers size the destination, call ConvertText and return what was
 * produced, while the consumed count comes back through a pointer. Checking both results shows
 * that the whole source was read as well as converted correctly.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/LocaleCodePage.h"
#include "text/TextConversion.h"

namespace {

// One text in three forms; a conversion from any of them has to give the others exactly.
struct CodePageText {
    CharacterEncoding codePage;
    std::string bytes;
    std::wstring units;
    std::string utf8;
};

// The same words in each code page, in UTF-16 and in UTF-8, mixed with
// 7-bit text so that both kinds of bytes cross the system calls.
const CodePageText kCodePageTexts[] = {
    {932, "a\x82\xA0\x93\xFA\x96\x7B\xB1z", L"a\x3042\x65E5\x672C\xFF71z",
     "a\xE3\x81\x82\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1z"},
    {936, "1\xD6\xD0\xCE\xC4!", L"1\x4E2D\x6587!", "1\xE4\xB8\xAD\xE6\x96\x87!"},
    {949, "\xC7\xD1\xB1\xB9 ok", L"\xD55C\xAD6D ok", "\xED\x95\x9C\xEA\xB5\xAD ok"},
    {950, "\xA4\xA4\xA4\xE5x", L"\x4E2D\x6587x", "\xE4\xB8\xAD\xE6\x96\x87x"},
    {1252, "caf\xE9 \x80", L"caf\x00E9 \x20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
};

// A byte becomes at most one unit here, so the source length is enough room, and the extra unit
// keeps the vector from being empty.
std::wstring ToWide(const std::string& source, CharacterEncoding from, std::uint32_t* consumed)
{
    std::vector<wchar_t> destination(source.size() + 1);
    // On the way in this is the room in the destination; ConvertText replaces it with the number
    // of units written.
    std::uint32_t produced = destination.size();
    *consumed = ConvertText(source.data(), source.size(), from, destination.data(), &produced,
                            EncodingUtf16);
    return std::wstring(destination.data(), produced);
}

template <class Source>
std::string ToBytes(const Source& source, CharacterEncoding from, CharacterEncoding to,
                    std::uint32_t* consumed)
{
    // Neither a UTF-16 unit nor a source byte needs more than three UTF-8 bytes here, so this room
    // suffices for both kinds of source.
    std::vector<char> destination(source.size() * 3 + 1);
    std::uint32_t produced = destination.size();
    *consumed = ConvertText(source.data(), source.size(), from, destination.data(), &produced, to);
    return std::string(destination.data(), produced);
}

}  // namespace

TEST(CodePages, ConvertBothWaysThroughTheSystem)
{
    for (const CodePageText& text : kCodePageTexts) {
        SCOPED_TRACE(text.codePage);
        std::uint32_t consumed = 0;
        EXPECT_EQ(text.units, ToWide(text.bytes, text.codePage, &consumed));
        EXPECT_EQ(text.bytes.size(), consumed);
        EXPECT_EQ(text.bytes, ToBytes(text.units, EncodingUtf16, text.codePage, &consumed));
        // The consumed count is in units of the source: wide units here, bytes in the checks
        // around it.
        EXPECT_EQ(text.units.size(), consumed);
        EXPECT_EQ(text.utf8, ToBytes(text.bytes, text.codePage, EncodingUtf8, &consumed));
        EXPECT_EQ(text.bytes.size(), consumed);
        EXPECT_EQ(text.bytes, ToBytes(text.utf8, EncodingUtf8, text.codePage, &consumed));
        EXPECT_EQ(text.utf8.size(), consumed);
    }
}

// The second call has to repeat the first answer, and that answer must match GetACP.
TEST(CodePages, LocaleCodePageIsTheProcessCodePageAndStaysCached)
{
    const std::int32_t codePage = LocaleCodePage();
    EXPECT_EQ(static_cast<std::int32_t>(GetACP()), codePage);
    EXPECT_EQ(codePage, LocaleCodePage());

    // The locale encoding resolves to that code page on every call.
    const std::wstring units = L"caf\x00E9";
    std::uint32_t consumed = 0;
    // The accented letter matters: plain 7-bit text gives the same bytes in these encodings and
    // would not show which code page was used.
    const std::string direct = ToBytes(units, EncodingUtf16, codePage, &consumed);
    EXPECT_EQ(direct, ToBytes(units, EncodingUtf16, EncodingLocale, &consumed));
    EXPECT_EQ(units.size(), consumed);
}
