/*
 * Keeps a list of modules and gives one to SymLoadModule when an address inside it first comes up.
 * Offer fills the list, the two StackWalk callbacks call LoadFor before asking the symbol library,
 * and Forget empties it. The callbacks use entries of g_debugLibraries unchecked, so its Load must
 * have succeeded before a walk.
 */
#include "crash/ModuleSymbols.h"

#include "crash/DebugLibraries.h"
#include "filesystem/PathText.h"

void ModuleSymbols::Offer(const ModuleRecords& records) {
    entries_.clear();
    entries_.reserve(records.size());
    for (const ModuleRecord& record : records) {
        entries_.push_back(Entry{record, false});
    }
}

void ModuleSymbols::LoadFor(DWORD address) {
    for (Entry& entry : entries_) {
        // One unsigned test covers both ends: with base 0x10000000 and size 0x8000, 0x10005000
        // gives 0x5000 and matches, while an address below base wraps to a huge value and fails.
        if (address - entry.record.base < entry.record.size) {
            if (!entry.loaded) {
                // Marked before the attempt, so a module that fails to load is not tried again at
                // every frame.
                entry.loaded = true;
                Load(entry);
            }
            return;
        }
    }
}

void ModuleSymbols::Load(Entry& entry) const {
    const DebugLibraries& libraries = g_debugLibraries;
    if (libraries.symLoadModule == nullptr) {
        return;
    }
    // The symbol library's narrow form takes code-page text; a path it
    // cannot hold is handed on by base and size alone.
    PooledString path;
    PooledString name;
    const bool pathFits = AnsiPathOf(entry.record.path, &path);
    const bool nameFits = AnsiPathOf(entry.record.name, &name);
    libraries.symLoadModule(libraries.processHandle, nullptr, pathFits ? path.c_str() : nullptr,
                            nameFits ? name.c_str() : nullptr, entry.record.base,
                            entry.record.size);
}

void ModuleSymbols::Forget() {
    entries_.clear();
}

PVOID WINAPI FunctionTableOnDemand(HANDLE process, DWORD address) {
    g_moduleSymbols.LoadFor(address);
    return g_debugLibraries.symFunctionTableAccess(process, address);
}

DWORD WINAPI ModuleBaseOnDemand(HANDLE process, DWORD address) {
    g_moduleSymbols.LoadFor(address);
    return g_debugLibraries.symGetModuleBase(process, address);
}
