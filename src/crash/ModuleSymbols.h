#pragma once

#include <windows.h>

#include "crash/ModuleList.h"
#include "memory/PooledAllocator.h"

// The modules of the process as the symbol handler's session knows them:
// listed without their symbols, each module's symbols loaded the first time
// an address in it is walked through or looked up. Loading a module's
// symbols is dear (tens of milliseconds each under Wine, even deferred), and
// a crash touches a handful of the modules it lists.
class ModuleSymbols {
public:
    ModuleSymbols() = default;
    ModuleSymbols(const ModuleSymbols&) = delete;
    ModuleSymbols& operator=(const ModuleSymbols&) = delete;

    // The modules of this session, none of them loaded yet.
    void Offer(const ModuleRecords& records);
    // Loads the symbols of the module that holds address, once per session;
    // nothing happens for an address outside every module offered.
    void LoadFor(DWORD address);
    // The session ended: every module is forgotten.
    void Forget();

private:
    struct Entry {
        ModuleRecord record;
        bool loaded;
    };

    void Load(Entry& entry) const;

    PooledVector<Entry> entries_;
};

// The one list, for the symbol handler's one session; defined in the
// start-up list beside the symbol library's table.
extern ModuleSymbols g_moduleSymbols;

// The walk's helpers for the symbol library's StackWalk: each loads the
// symbols of the module it is asked about, then asks the symbol library.
PVOID WINAPI FunctionTableOnDemand(HANDLE process, DWORD address);
DWORD WINAPI ModuleBaseOnDemand(HANDLE process, DWORD address);
