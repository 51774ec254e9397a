#pragma once

#include <cstddef>

// The East Asian line-breaking lists: units that must not begin a line and
// units that must not end one, as each double-byte code page's typesetting
// rules name them, and the 7-bit lists that hold for every text.

// A fixed list of UTF-16 units.
struct UnitList {
    const wchar_t* units;
    std::size_t count;

    const wchar_t* begin() const { return units; }
    const wchar_t* end() const { return units + count; }
};

struct CodePageBreakLists {
    int codePage;
    UnitList noLineStart;
    UnitList noLineEnd;
};

// "!%),.:;?]}" and, for line ends, "$([\{" with the pound and yen signs.
extern const UnitList kSevenBitNoLineStart;
extern const UnitList kSevenBitNoLineEnd;

constexpr std::size_t kEastAsianCodePageCount = 4;

// The lists of the code pages 949, 950, 936 and 932.
extern const CodePageBreakLists kEastAsianBreakLists[kEastAsianCodePageCount];

// The lists of one of those code pages; null for any other.
const CodePageBreakLists* FindCodePageBreakLists(int codePage);
