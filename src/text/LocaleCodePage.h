#pragma once

#include <cstdint>

// The ANSI code page of the current run-time locale, or 0 when it cannot be
// told. Found on first use and cached for the life of the process; the first
// call may switch a process still in the "C" locale to the user's default.
std::int32_t LocaleCodePage();
