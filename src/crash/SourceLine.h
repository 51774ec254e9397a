#pragma once

#include <cstdint>

#include "string/KPString.h"

// Longest source line read, in bytes.
constexpr std::uint32_t kSourceLineBytes = 2048;

// The line with the zero-based index of a text file (UTF-8 path), without
// its line end and cut to kSourceLineBytes. False when the file cannot be
// opened, the index is negative or the file has fewer lines.
bool ReadSourceLine(const char* path, std::int32_t index, KPString* text);

// The line with the index, or the file's last line when it has fewer; false
// when the file cannot be opened or has no line at all.
bool ReadSourceLineOrLast(const char* path, std::int32_t index, KPString* text);
