#include "com/HostSlot.h"
#include "director/DllDirector.h"
#include "director/LibraryDirector.h"

// The library's one export: the host calls it by name and receives the
// director. No reference is added. The first call builds the director,
// which takes memory.
extern "C" __declspec(dllexport) KPCOMDirector* KPDllGetKPCOMDirector() {
    return RunHostSlot([] { return static_cast<KPCOMDirector*>(&TheLibraryDirector()); });
}
