#include "string/ComString.h"

// The one door through which the raw-table test reaches the library: a new
// string with count 0, as its KPString interface. The test itself sees none
// of the library's headers.
void* NewComString() {
    return static_cast<KPString*>(new ComString);
}
