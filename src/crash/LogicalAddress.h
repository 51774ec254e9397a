#pragma once

#include <cstdint>

#include "string/KPString.h"

// Where an address lies in the module image that holds it: the module's
// path, the section number (counting from 1) and the offset into that
// section. True when a section of the image holds the address. The path is
// set whenever the address lies in a module file, even when no section
// matches; section and offset are 0 then. Addresses outside every module
// (the heap, the stack) answer false with the path left empty.
bool GetLogicalAddress(const void* address, KPString* path, std::uint32_t* section,
                       std::uint32_t* offset);
