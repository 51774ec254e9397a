#pragma once

#include <windows.h>
#include <dbghelp.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>

// The system's symbol library (DbgHelp, else ImageHlp), NTDLL's thread
// opener, the tool-help functions and psapi, every one loaded by name at the
// first need and never linked, so the library loads where any of them is
// missing or old. One process-wide table, empty at load; a failed Load keeps
// what it found and the next one goes on from there. At unload the table
// frees the libraries it loaded.
class DebugLibraries {
public:
    using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
    using SymCleanupFunction = BOOL(WINAPI*)(HANDLE);
    using SymSetOptionsFunction = DWORD(WINAPI*)(DWORD);
    using StackWalkFunction = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID,
                                            PREAD_PROCESS_MEMORY_ROUTINE,
                                            PFUNCTION_TABLE_ACCESS_ROUTINE,
                                            PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE);
    using SymGetSymFromAddrFunction = BOOL(WINAPI*)(HANDLE, DWORD, PDWORD, PIMAGEHLP_SYMBOL);
    using SymGetLineFromAddrFunction = BOOL(WINAPI*)(HANDLE, DWORD, PDWORD, PIMAGEHLP_LINE);
    using SymLoadModuleFunction = DWORD(WINAPI*)(HANDLE, HANDLE, PCSTR, PCSTR, DWORD, DWORD);
    using MiniDumpWriteDumpFunction =
        BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
    using NtOpenThreadFunction = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, PVOID, PVOID);
    using CreateSnapshotFunction = HANDLE(WINAPI*)(DWORD, DWORD);
    using ModuleWalkFunction = BOOL(WINAPI*)(HANDLE, LPMODULEENTRY32W);
    using ThreadWalkFunction = BOOL(WINAPI*)(HANDLE, LPTHREADENTRY32);
    using EnumProcessModulesFunction = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD);
    using ModuleTextFunction = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    using ModuleInformationFunction = BOOL(WINAPI*)(HANDLE, HMODULE, LPMODULEINFO, DWORD);

    constexpr DebugLibraries() = default;
    ~DebugLibraries();
    DebugLibraries(const DebugLibraries&) = delete;
    DebugLibraries& operator=(const DebugLibraries&) = delete;

    // Loads what is still missing and initialises the symbol handler; true
    // once the handler is initialised with every required entry.
    bool Load();

    // Ends the symbol handler's session (SymCleanup) and marks the handler
    // uninitialised and the module symbols unloaded, so the next lookup
    // loads them again instead of finding nothing.
    void EndSymbolSession();

    DWORD processId = 0;
    HANDLE processHandle = nullptr;
    // True when the symbol library is DbgHelp.dll in file version 5.1 or later.
    bool newDbgHelp = false;
    HMODULE symbolLibrary = nullptr;
    HMODULE ntdll = nullptr;
    HMODULE kernel32 = nullptr;
    HMODULE tlhelp32 = nullptr;
    HMODULE psapi = nullptr;

    // Required.
    SymInitializeFunction symInitialize = nullptr;
    SymCleanupFunction symCleanup = nullptr;
    SymSetOptionsFunction symSetOptions = nullptr;
    StackWalkFunction stackWalk = nullptr;
    PFUNCTION_TABLE_ACCESS_ROUTINE symFunctionTableAccess = nullptr;
    PGET_MODULE_BASE_ROUTINE symGetModuleBase = nullptr;
    SymGetSymFromAddrFunction symGetSymFromAddr = nullptr;
    SymGetLineFromAddrFunction symGetLineFromAddr = nullptr;
    // Optional.
    SymLoadModuleFunction symLoadModule = nullptr;
    MiniDumpWriteDumpFunction miniDumpWriteDump = nullptr;
    NtOpenThreadFunction ntOpenThread = nullptr;
    CreateSnapshotFunction createToolhelp32Snapshot = nullptr;
    ModuleWalkFunction module32First = nullptr;
    ModuleWalkFunction module32Next = nullptr;
    ThreadWalkFunction thread32First = nullptr;
    ThreadWalkFunction thread32Next = nullptr;
    EnumProcessModulesFunction enumProcessModules = nullptr;
    ModuleTextFunction getModuleFileNameEx = nullptr;
    ModuleTextFunction getModuleBaseName = nullptr;
    ModuleInformationFunction getModuleInformation = nullptr;

    // Set when the symbol handler has been initialised.
    bool initialized = false;
    // Set when every module's symbols were loaded for the stack texts.
    bool symbolsLoaded = false;

private:
    void LoadSymbolLibrary();
    bool FindRequiredEntries();
    void FindOptionalEntries();
    void FindToolhelpEntry(const char* name, FARPROC* entry);
};

// The one table; defined in the start-up list, whose place 5 frees its
// libraries at unload.
extern DebugLibraries g_debugLibraries;

// The options set before module symbols are loaded: undecorated names,
// deferred loads, line numbers.
constexpr DWORD kModuleSymbolOptions = SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES;
