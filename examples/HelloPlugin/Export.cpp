#include "director/DllDirector.h"
#include "director/LibraryDirector.h"

// The entry point the host calls by name for the plug-in's director.
extern "C" __declspec(dllexport) KPCOMDirector* KPDllGetKPCOMDirector() {
    return &TheLibraryDirector();
}
