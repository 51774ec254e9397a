#pragma once

#include <cstdint>

// Where wrapped UTF-16 text may break. The unit sets are built on first use
// and kept until the library unloads; the first use of each test must not
// race another.

// False for a unit that must not begin a line (closing marks, small kana
// and the like of the East Asian rules and the 7-bit list).
bool CanBeginLine(wchar_t unit);
// False for a unit that must not end a line (opening marks, currency signs).
bool CanEndLine(wchar_t unit);
// Line feed, carriage return, next line and the line and paragraph separators.
bool IsMandatoryBreak(wchar_t unit);
// Spaces and dashes after which a line may break, and every control unit up
// to the space other than line feed and carriage return.
bool IsBreakAfter(wchar_t unit);

// The units of the unbreakable segment that starts at text: a word with its
// trailing spaces or dashes, one CJK character with the marks that must
// cling to it, or one mandatory break. 0 only when count is 0.
std::uint32_t NextSegmentLength(const wchar_t* text, std::uint32_t count);
