#include <windows.h>

namespace __gnu_cxx {
// The C++ runtime's own release of the emergency exception arena it builds
// at load (part of libstdc++, meant for leak checkers).
void __freeres();
}  // namespace __gnu_cxx

// The runtime builds the start-up list before this runs and destroys it
// after the last detach. A host that loads and unloads the library again and
// again would keep the runtime's exception arena (about 19 KB) of every
// load: it is given back on a real unload by FreeLibrary (reserved is null),
// never at process exit, where the process's memory goes anyway and other
// threads may still be throwing.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
