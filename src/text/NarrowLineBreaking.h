#pragma once

#include <cstdint>

// The line-start and line-end tests for 8-bit text of a code page. A
// character value is a byte, or a lead byte times 256 plus its trail byte.
// Values up to 0xFF are tested against the single-byte lists; larger ones
// against the code page's own line-start or line-end list in its two-byte
// form, for the code pages 932, 936, 949 and 950 only (any other code page
// refuses no double-byte value). Each code page's sets are built, through
// the system's conversion, on first use, which must not race.

// False for ",.:;?!)]}" and for the code page's characters that must not
// begin a line.
bool CanBeginLineNarrow(std::uint32_t character, int codePage);
// False for "($" and for the code page's characters that must not end a line.
bool CanEndLineNarrow(std::uint32_t character, int codePage);
