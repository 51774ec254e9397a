#pragma once

#include <ctime>

// Reads the current calendar time and converts it to local broken-down time
// with the run-time library. False, and now untouched, when the clock or the
// conversion fails.
bool ReadLocalClock(std::tm& now);
