#pragma once

#include <cstddef>
#include <cstdint>

#include "string/ComString.h"

// The full path of the running executable (the host, not this library), as
// UTF-8. Paths longer than 260 characters are read whole: the buffer grows
// up to the system's longest path, and a path cut by the buffer is never
// given back.

// out = the path; answers its length in bytes, or 0 with out unchanged when
// the path cannot be had.
std::uint32_t GetModuleFilePath(ComString* out);

// The path and a NUL in buffer; answers its length, or 0 with the buffer
// untouched when size does not exceed it.
std::uint32_t GetModuleFilePathChars(char* buffer, std::size_t size);
