/*
 * Fills one table with functions looked up by name in the symbol library, NTDLL, kernel32,
 * tlhelp32 and psapi, then opens the symbol handler's session. Load drives the work: the symbol
 * library first, its required entries next, the optional ones only when those are complete, and
 * the session last. Handles and entries already found stay in the fields, so a repeated Load fills
 * only the gaps. EndSymbolSession closes the session but keeps libraries and entries; the
 * destructor frees the libraries.
 */
#include "crash/DebugLibraries.h"

#include "crash/ModuleSymbols.h"
#include "loader/ModuleEntry.h"
#include "memory/PooledAllocator.h"
#include "sysinfo/VersionLibrary.h"

namespace {

// An entry that is already set is left alone, so a second lookup in another module acts as a
// fallback. A null module is skipped, which lets callers pass on the result of a failed load.
template <class Function>
void FindEntry(HMODULE module, const char* name, Function* entry) {
    if (*entry == nullptr && module != nullptr) {
        *entry = ModuleEntry<Function>(module, name);
    }
}

// A handle already held is returned without another LoadLibraryA, so the destructor's single
// FreeLibrary balances the count. A failed load leaves null and is tried again at the next call.
HMODULE LoadOnce(HMODULE* module, const char* name) {
    if (*module == nullptr) {
        *module = LoadLibraryA(name);
    }
    return *module;
}

// The version of a loaded module's file as major and minor number.
bool ReadFileVersion(HMODULE module, WORD* major, WORD* minor) {
    wchar_t path[MAX_PATH + 1] = {};
    if (GetModuleFileNameW(module, path, MAX_PATH) == 0) {
        return false;
    }
    DWORD ignored = 0;
    const DWORD size = VersionLibrary::FileVersionInfoSize(path, &ignored);
    if (size == 0) {
        return false;
    }
    PooledVector<char> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VersionLibrary::FileVersionInfo(path, 0, size, data.data()) ||
        !VersionLibrary::QueryValue(data.data(), L"\\", reinterpret_cast<void**>(&fixed),
                                    &length) ||
        fixed == nullptr) {
        return false;
    }
    *major = HIWORD(fixed->dwFileVersionMS);
    *minor = LOWORD(fixed->dwFileVersionMS);
    return true;
}

}  // namespace

DebugLibraries::~DebugLibraries() {
    for (HMODULE module : {symbolLibrary, ntdll, kernel32, tlhelp32, psapi}) {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
    if (processHandle != nullptr) {
        CloseHandle(processHandle);
    }
}

void DebugLibraries::LoadSymbolLibrary() {
    newDbgHelp = false;
    symbolLibrary = LoadLibraryA("DbgHelp.dll");
    if (symbolLibrary == nullptr) {
        // The version of ImageHlp is not read; newDbgHelp stays false for it.
        symbolLibrary = LoadLibraryA("ImageHlp.dll");
        return;
    }
    WORD major = 0;
    WORD minor = 0;
    if (ReadFileVersion(symbolLibrary, &major, &minor)) {
        // 5.0 fails and 5.1 passes; 6.0 passes on its major number alone, since its minor number
        // would fail the second test.
        newDbgHelp = major > 5 || (major == 5 && minor >= 1);
    }
}

bool DebugLibraries::FindRequiredEntries() {
    FindEntry(symbolLibrary, "SymInitialize", &symInitialize);
    FindEntry(symbolLibrary, "SymCleanup", &symCleanup);
    FindEntry(symbolLibrary, "SymSetOptions", &symSetOptions);
    FindEntry(symbolLibrary, "StackWalk", &stackWalk);
    FindEntry(symbolLibrary, "SymFunctionTableAccess", &symFunctionTableAccess);
    FindEntry(symbolLibrary, "SymGetModuleBase", &symGetModuleBase);
    FindEntry(symbolLibrary, "SymGetSymFromAddr", &symGetSymFromAddr);
    FindEntry(symbolLibrary, "SymGetLineFromAddr", &symGetLineFromAddr);
    return symInitialize != nullptr && symCleanup != nullptr && symSetOptions != nullptr &&
           stackWalk != nullptr && symFunctionTableAccess != nullptr &&
           symGetModuleBase != nullptr && symGetSymFromAddr != nullptr &&
           symGetLineFromAddr != nullptr;
}

// kernel32 is asked first; tlhelp32 counts only for a name kernel32 lacks, because FindEntry skips
// a filled entry.
void DebugLibraries::FindToolhelpEntry(const char* name, FARPROC* entry) {
    FindEntry(kernel32, name, entry);
    FindEntry(tlhelp32, name, entry);
}

// A missing entry stays null and does not fail Load, so callers must test an optional pointer
// before using it.
void DebugLibraries::FindOptionalEntries() {
    FindEntry(symbolLibrary, "SymLoadModule", &symLoadModule);
    FindEntry(symbolLibrary, "MiniDumpWriteDump", &miniDumpWriteDump);
    FindEntry(LoadOnce(&ntdll, "NTDLL.dll"), "NtOpenThread", &ntOpenThread);
    LoadOnce(&kernel32, "kernel32.dll");
    LoadOnce(&tlhelp32, "tlhelp32.dll");
    // The wide forms of the walks, so module paths arrive whole as UTF-16.
    FindToolhelpEntry("CreateToolhelp32Snapshot", reinterpret_cast<FARPROC*>(&createToolhelp32Snapshot));
    FindToolhelpEntry("Module32FirstW", reinterpret_cast<FARPROC*>(&module32First));
    FindToolhelpEntry("Module32NextW", reinterpret_cast<FARPROC*>(&module32Next));
    FindToolhelpEntry("Thread32First", reinterpret_cast<FARPROC*>(&thread32First));
    FindToolhelpEntry("Thread32Next", reinterpret_cast<FARPROC*>(&thread32Next));
    LoadOnce(&psapi, "psapi.dll");
    FindEntry(psapi, "EnumProcessModules", &enumProcessModules);
    FindEntry(psapi, "GetModuleFileNameExW", &getModuleFileNameEx);
    FindEntry(psapi, "GetModuleBaseNameW", &getModuleBaseName);
    FindEntry(psapi, "GetModuleInformation", &getModuleInformation);
}

bool DebugLibraries::Load() {
    if (initialized) {
        return true;
    }
    processId = GetCurrentProcessId();
    processHandle = GetCurrentProcess();
    if (symbolLibrary == nullptr) {
        LoadSymbolLibrary();
    }
    if (symbolLibrary == nullptr || !FindRequiredEntries()) {
        return false;
    }
    FindOptionalEntries();
    // FALSE keeps SymInitialize from loading the symbols of all modules itself; LoadModuleSymbols
    // lists them afterwards.
    initialized = symInitialize(GetCurrentProcess(), nullptr, FALSE) != 0;
    return initialized;
}

void DebugLibraries::EndSymbolSession() {
    if (initialized && symCleanup != nullptr) {
        symCleanup(processHandle);
    }
    initialized = false;
    symbolsLoaded = false;
    // The loaded marks belong to the session just ended; if kept, they would stop LoadFor from
    // handing those modules to the next one.
    g_moduleSymbols.Forget();
}
