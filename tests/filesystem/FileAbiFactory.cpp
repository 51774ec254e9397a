#include "filesystem/ComFile.h"
#include "filesystem/ComTextFile.h"

// The doors through which the raw-table test reaches the library: new
// objects with count 0, as their KPFile or KPString interfaces. The test
// itself sees none of the library's headers.
void* NewComFile(const char* path) {
    return static_cast<KPFile*>(new ComFile(path));
}

void* NewComTextFile(const char* path) {
    return static_cast<KPFile*>(new ComTextFile(path));
}

void* NewComString(const char* text) {
    return static_cast<KPString*>(new ComString(text));
}
