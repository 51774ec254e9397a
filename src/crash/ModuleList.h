#pragma once

#include <windows.h>

#include <cstdint>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// One module loaded in the process.
struct ModuleRecord {
    ComString path;  // full path of the module file
    ComString name;  // the file name
    std::uint32_t base = 0;
    std::uint32_t size = 0;
};

using ModuleRecords = PooledVector<ModuleRecord>;

// The modules of a process, in the system's order, through the tool-help
// snapshot; records are emptied first. True when any was found.
bool EnumerateModulesToolhelp(DWORD processId, ModuleRecords& records);
// The same through psapi.
bool EnumerateModulesPsapi(ModuleRecords& records, HANDLE process);
// Tool-help first, psapi when it finds nothing.
bool EnumerateModules(ModuleRecords& records, DWORD processId, HANDLE process);

// Enumerates the modules into records and records them for the symbol
// session (ModuleSymbols), which hands a module to the symbol library with
// SymLoadModule at the first address in it that is walked or looked up.
void LoadModuleSymbols(HANDLE process, DWORD processId, ModuleRecords& records);
// Offers every module's symbols once for the stack texts; true when the
// symbol library is ready.
bool LoadModuleSymbolsOnce();
