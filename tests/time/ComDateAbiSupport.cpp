/*
 * Converts each new object to its interface before the type is dropped, so the void pointer leads
 * to that interface's table.
 */
#include "ComDateAbiSupport.h"

#include "string/ComString.h"
#include "time/ComDate.h"

void* NewComDate(std::uint32_t dayNumber) {
    KPDate* date = new ComDate(Date::FromDayNumber(dayNumber));
    return date;
}

void* DateSideOf(void* kpDate) {
    Date* date = static_cast<ComDate*>(static_cast<KPDate*>(kpDate));
    return date;
}

void* NewComString() {
    KPString* text = new ComString;
    return text;
}
