#include <windows.h>

// The runtime builds the start-up list before this runs and destroys it
// after the last detach; the entry point itself has nothing to add.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
