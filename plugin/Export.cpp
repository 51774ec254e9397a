#include "director/DllDirector.h"
#include "director/LibraryDirector.h"

// The library's one export: the host calls it by name and receives the
// director. No reference is added.
extern "C" __declspec(dllexport) KPCOMDirector* KPDllGetKPCOMDirector() {
    return &TheLibraryDirector();
}
