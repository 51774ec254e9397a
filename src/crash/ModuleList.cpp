/*
 * Lists the modules of a process and hands the list to the symbol session. EnumerateModules tries
 * the tool-help snapshot and falls back to psapi; both fill the same kind of record and both load
 * g_debugLibraries first. LoadModuleSymbolsOnce readies that table, sets the symbol options and
 * has LoadModuleSymbols pass the records to g_moduleSymbols, which loads symbols later, by
 * address.
 */
#include "crash/ModuleList.h"

#include <cwchar>

#include "crash/DebugLibraries.h"
#include "crash/ModuleSymbols.h"
#include "filesystem/PathText.h"

namespace {

// Room for 16384 module handles, as many as any process holds.
constexpr DWORD kModuleHandleBytes = 65536;
constexpr DWORD kModuleTextUnits = 32768;

// A length of 0 means the query failed, and one that reaches the buffer's size may mean a cut
// text; both give an empty string, so a shortened path does not pass for a real one. The caller's
// buffer is refilled on each call.
ComString ModuleText(DebugLibraries::ModuleTextFunction read, HANDLE process, HMODULE module,
                     PooledWideString& buffer) {
    buffer.assign(kModuleTextUnits, L'\0');
    const DWORD length = read(process, module, &buffer[0], kModuleTextUnits);
    return Utf8FromWide(buffer.data(), length < kModuleTextUnits ? length : 0);
}

}  // namespace

bool EnumerateModulesToolhelp(DWORD processId, ModuleRecords& records) {
    records.clear();
    DebugLibraries& libraries = g_debugLibraries;
    if (!libraries.Load()) {
        return false;
    }
    if (libraries.createToolhelp32Snapshot == nullptr || libraries.module32First == nullptr ||
        libraries.module32Next == nullptr) {
        return false;
    }
    HANDLE snapshot = libraries.createToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    MODULEENTRY32W entry = {};
    // Module32FirstW fails unless dwSize holds the structure's size beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL found = libraries.module32First(snapshot, &entry); found;
         found = libraries.module32Next(snapshot, &entry)) {
        ModuleRecord record;
        record.path = Utf8FromWide(entry.szExePath, std::wcslen(entry.szExePath));
        record.name = Utf8FromWide(entry.szModule, std::wcslen(entry.szModule));
        record.base = reinterpret_cast<std::uint32_t>(entry.modBaseAddr);
        record.size = entry.modBaseSize;
        records.push_back(std::move(record));
    }
    CloseHandle(snapshot);
    return !records.empty();
}

bool EnumerateModulesPsapi(ModuleRecords& records, HANDLE process) {
    records.clear();
    DebugLibraries& libraries = g_debugLibraries;
    if (!libraries.Load() || libraries.enumProcessModules == nullptr ||
        libraries.getModuleFileNameEx == nullptr || libraries.getModuleBaseName == nullptr ||
        libraries.getModuleInformation == nullptr) {
        return false;
    }
    PooledVector<HMODULE> handles(kModuleHandleBytes / sizeof(HMODULE));
    DWORD needed = 0;
    // EnumProcessModules can succeed with a list cut to the buffer while needed tells the full
    // size, so a larger needed is refused rather than read past the end of handles. With 4-byte
    // handles, needed = 200 means 50 modules.
    if (!libraries.enumProcessModules(process, handles.data(), kModuleHandleBytes, &needed) ||
        needed > kModuleHandleBytes) {
        return false;
    }
    PooledWideString text;
    for (DWORD i = 0; i < needed / sizeof(HMODULE); ++i) {
        // Zeroed, so that a failed query leaves no stray base or size.
        MODULEINFO information = {};
        libraries.getModuleInformation(process, handles[i], &information, sizeof(information));
        ModuleRecord record;
        record.base = reinterpret_cast<std::uint32_t>(information.lpBaseOfDll);
        record.size = information.SizeOfImage;
        record.path = ModuleText(libraries.getModuleFileNameEx, process, handles[i], text);
        record.name = ModuleText(libraries.getModuleBaseName, process, handles[i], text);
        records.push_back(std::move(record));
    }
    return !records.empty();
}

bool EnumerateModules(ModuleRecords& records, DWORD processId, HANDLE process) {
    // The psapi call empties the records again, so the two sources do not mix.
    return EnumerateModulesToolhelp(processId, records) || EnumerateModulesPsapi(records, process);
}

void LoadModuleSymbols(HANDLE process, DWORD processId, ModuleRecords& records) {
    if (g_debugLibraries.symLoadModule == nullptr) {
        return;
    }
    // The result can go untested: when both sources fail, records is empty and Offer leaves the
    // session without modules.
    EnumerateModules(records, processId, process);
    g_moduleSymbols.Offer(records);
}

bool LoadModuleSymbolsOnce() {
    DebugLibraries& libraries = g_debugLibraries;
    if (libraries.symbolsLoaded && libraries.initialized) {
        return true;
    }
    if (!libraries.Load()) {
        return false;
    }
    // Set before any module is handed over, because deferred loading and line numbers take effect
    // as a module is loaded.
    libraries.symSetOptions(kModuleSymbolOptions);
    ModuleRecords records;
    LoadModuleSymbols(libraries.processHandle, libraries.processId, records);
    // Set even when no module was found or symLoadModule is missing, so the enumeration is not
    // repeated until EndSymbolSession clears the flag.
    libraries.symbolsLoaded = true;
    return true;
}
