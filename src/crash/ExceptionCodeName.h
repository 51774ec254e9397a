#pragma once

#include <cstdint>

#include "string/KPString.h"

// The name of a system exception code ("ACCESS_VIOLATION"); for any other
// code the text of NTDLL's message table for it, or empty when there is none.
void ExceptionCodeName(std::uint32_t code, KPString* out);
