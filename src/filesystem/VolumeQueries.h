#pragma once

#include <cstdint>

#include "string/ComString.h"

// Questions about the volume of a path's drive. A path without a drive (a
// relative or a UNC path) has no answer.

// out = the volume's label as UTF-8; false, with out unchanged, on failure.
bool GetVolumeLabel(const ComString& path, ComString* out);
// 0 on failure.
std::uint32_t GetVolumeSerial(const ComString& path);
// The longest name a component may have on the volume; 0 on failure.
std::uint32_t GetMaxComponentLength(const ComString& path);
