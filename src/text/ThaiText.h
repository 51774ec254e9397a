#pragma once

#include <cstdint>

// Thai character classes and clusters: a base character with the marks
// that attach to it is displayed, and moved over, as one. The class map
// and the combining set are built on first use, which must not race.

// The Thai class of a unit, 1 to 17; 0 for units outside the classes.
int ThaiClassOf(wchar_t unit);

// Whether the unit is a Thai mark that attaches to the character before it.
bool IsThaiCombining(wchar_t unit);

// The units of the Thai cluster that starts at text (0 to 4): a character,
// up to two combining marks and a SARA AM (0E33) that follows them.
std::uint32_t ThaiClusterLength(const wchar_t* text, std::uint32_t count);

// The pair code (0 to 5) of units a and b, with c the unit after b, from
// their Thai classes.
int ThaiPairCode(wchar_t a, wchar_t b, wchar_t c);
