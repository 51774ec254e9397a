#pragma once

#include <cstdint>

// Objects of the library for the raw-table test, which sees them only as
// pointers to tables of slots.

// A new date component with count 0, as its KPDate interface.
void* NewComDate(std::uint32_t dayNumber);
// The object start of a date component, where its Date-side table sits.
void* DateSideOf(void* kpDate);
// A new string component with count 0, as its KPString interface.
void* NewComString();
