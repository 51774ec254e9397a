/*
 * Loads the process's modules into the symbol library, prints them as a table in the open report,
 * and writes the memory dump to a file of its own. Both jobs share g_debugLibraries and stop
 * quietly when it cannot load. The dump needs dumpFileName_ built beforehand; the table needs
 * reportFile_ open, and the symbol session is left for the caller to end.
 */
#include "crash/CrashReporter.h"

#include "crash/DebugLibraries.h"
#include "crash/ModuleList.h"
#include "filesystem/PathText.h"

// The crash's look at the whole process: the module list of the report and
// the memory dump.

bool CrashReporter::WriteModuleList() {
    DebugLibraries& libraries = g_debugLibraries;
    if (!libraries.Load()) {
        return false;
    }
    libraries.symSetOptions(kModuleSymbolOptions);
    ModuleRecords records;
    LoadModuleSymbols(libraries.processHandle, libraries.processId, records);
    // The symbols are loaded even with this section switched off, because the caller goes on to
    // the call stack on the strength of this answer. True means that the symbol library is ready,
    // not that a table was printed.
    if (!options_[SectionModules]) {
        return true;
    }
    WriteLine("\r\nLoaded Modules");
    WriteLine("   Address          Size Module             Path");
    WriteLine("   ----------------------------------------------------------------------------------------------");
    ComString line;
    for (const ModuleRecord& record : records) {
        line.Format("   0x%08x %10u %-18.18s %s", record.base, record.size,
                     record.name.Text().c_str(), record.path.Text().c_str());
        WriteLine(line);
    }
    return true;
}

void CrashReporter::WriteMiniDump(EXCEPTION_POINTERS* pointers) {
    WriteMiniDumpFor(pointers, CrashSite::OfCurrentThread());
}

void CrashReporter::WriteMiniDumpFor(EXCEPTION_POINTERS* pointers, const CrashSite& site) {
    DebugLibraries& libraries = g_debugLibraries;
    if (!libraries.Load() || libraries.miniDumpWriteDump == nullptr) {
        return;
    }
    MINIDUMP_EXCEPTION_INFORMATION exception = {};
    // The dump must name the crashed thread, which is not the running one when a helper writes.
    exception.ThreadId = site.threadId;
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = TRUE;
    const MINIDUMP_TYPE type = options_[FullMemoryDump] ? MiniDumpWithFullMemory : MiniDumpNormal;
    PooledWideString path;
    if (!WidePathOf(dumpFileName_, &path)) {
        return;
    }
    // Always a fresh file: the dump's offsets count from the file's start,
    // so one written behind older bytes could not be read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    libraries.miniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, type,
                                &exception, nullptr, nullptr);
    CloseHandle(file);
}
