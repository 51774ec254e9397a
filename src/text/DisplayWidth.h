#pragma once

#include <cstdint>

// Columns that UTF-16 text takes on a fixed-width terminal: 0 for NUL and
// combining marks, -1 for other control characters, 2 for wide East Asian
// characters, 1 for the rest.
int UnitDisplayWidth(wchar_t unit);

// The sum of the units' widths, or -1 when any unit is a control character.
int TextDisplayWidth(const wchar_t* text, std::uint32_t count);
