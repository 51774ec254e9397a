#pragma once

#include <cstdint>

// Changes to a text in its own storage.

// Maps every character of a NUL-terminated text through the run-time
// library's locale-aware case mapping (toupper/tolower, towupper/towlower)
// and answers the text.
char* ToUpperInPlace(char* text);
wchar_t* ToUpperInPlace(wchar_t* text);
char* ToLowerInPlace(char* text);
wchar_t* ToLowerInPlace(wchar_t* text);

// Writes value into the first count units of buffer.
void FillUnits(wchar_t* buffer, wchar_t value, std::uint32_t count);
