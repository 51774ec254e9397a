#pragma once

#include <cstdint>

class KPString;

// Appends the system's name of a Unicode character (from GETUNAME.DLL,
// loaded on the first call and kept until the process ends) to name, one
// byte per UTF-16 unit of the name. The string is not cleared first.
// Answers false, leaving name unchanged, when the library or its entry is
// missing or the system knows no name. The first call must not race another.
bool GetCharacterName(std::uint16_t code, KPString* name);
