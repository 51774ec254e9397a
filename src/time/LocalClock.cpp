#include "time/LocalClock.h"

bool ReadLocalClock(std::tm& now) {
    const std::time_t calendarTime = std::time(nullptr);
    if (calendarTime == static_cast<std::time_t>(-1)) {
        return false;
    }
    // localtime hands out the run-time library's own buffer: copy it before
    // anything else can overwrite it.
    const std::tm* local = std::localtime(&calendarTime);
    if (local == nullptr) {
        return false;
    }
    now = *local;
    return true;
}
