#include <windows.h>

// A DbgHelp.dll of file version 5.0 with the eight entries the crash
// reporter requires, standing in for the system's in a folder of its own:
// it initialises and answers every lookup with "nothing found".

extern "C" {

BOOL WINAPI SymInitialize(HANDLE, PCSTR, BOOL) { return TRUE; }
BOOL WINAPI SymCleanup(HANDLE) { return TRUE; }
DWORD WINAPI SymSetOptions(DWORD options) { return options; }
BOOL WINAPI StackWalk(DWORD, HANDLE, HANDLE, void*, void*, void*, void*, void*, void*) {
    return FALSE;
}
void* WINAPI SymFunctionTableAccess(HANDLE, DWORD) { return nullptr; }
DWORD WINAPI SymGetModuleBase(HANDLE, DWORD) { return 0; }
BOOL WINAPI SymGetSymFromAddr(HANDLE, DWORD, DWORD*, void*) { return FALSE; }
BOOL WINAPI SymGetLineFromAddr(HANDLE, DWORD, DWORD*, void*) { return FALSE; }

}
