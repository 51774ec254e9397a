// A plug-in of the same toolchain and helper as DebugUnlock, without the
// support kit: the load benchmark's peer. It has an entry point and an
// export of the same name, so the loader does the same kind of work.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" __declspec(dllexport) void* KPDllGetKPCOMDirector() {
    return nullptr;
}
