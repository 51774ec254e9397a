#pragma once

#include <cstdint>

#include "string/ComString.h"

// What the report's version block needs of the system-information services,
// in one narrow place: the string values of the running executable's version
// resource, the system's version text and the memory figures. The kit's
// version-resource and system-description services stand behind these once
// they are part of it.

// The value of name in the first translation of the executable's version
// resource; false when the resource or the value is missing.
bool ReadExecutableVersionValue(const char* name, ComString& value);
// "Windows NT major.minor" on the NT family, "Windows major.minor" otherwise.
ComString ReadSystemVersionText();
// Physical memory, total and available, in megabytes rounded up to a
// multiple of 4.
void ReadMemoryMegabytes(std::uint32_t* total, std::uint32_t* available);
