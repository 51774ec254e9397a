/*
 * Keeps the process-wide table of file calls found in kernel32 and replaces it for the lifetime of
 * an object, either with one built for a system version or with one the caller supplies. Each
 * object holds a copy of the table it displaced and restores it at its end, so nested objects must
 * end in reverse order.
 */
#include "filesystem/WideFileEntryPoints.h"

#include "loader/ModuleEntry.h"

namespace {

FileEntryTable g_fileEntries;

FileEntryTable BuildTable(DWORD systemVersion) {
    FileEntryTable table;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) {
        return table;
    }
    // Looked up ahead of the family check, so that these ANSI entries can be filled on Windows 9x
    // as well.
    FindModuleEntry(kernel, "GetLongPathNameA", table.getLongPathNameA);
    FindModuleEntry(kernel, "GetDiskFreeSpaceExA", table.getDiskFreeSpaceExA);
    if (WideFileEntryPoints::IsWindows9xFamily(systemVersion)) {
        return table;
    }
    FindModuleEntry(kernel, "CreateFileW", table.createFileW);
    FindModuleEntry(kernel, "CopyFileW", table.copyFileW);
    FindModuleEntry(kernel, "MoveFileExW", table.moveFileExW);
    FindModuleEntry(kernel, "FindFirstFileW", table.findFirstFileW);
    FindModuleEntry(kernel, "DeleteFileW", table.deleteFileW);
    FindModuleEntry(kernel, "GetFileAttributesW", table.getFileAttributesW);
    FindModuleEntry(kernel, "SetFileAttributesW", table.setFileAttributesW);
    FindModuleEntry(kernel, "GetLongPathNameW", table.getLongPathNameW);
    FindModuleEntry(kernel, "GetTempPathW", table.getTempPathW);
    FindModuleEntry(kernel, "GetDiskFreeSpaceExW", table.getDiskFreeSpaceExW);
    // Tells the system's family only; it does not confirm that each lookup above succeeded.
    table.wideAvailable = true;
    return table;
}

}  // namespace

WideFileEntryPoints::WideFileEntryPoints() : WideFileEntryPoints(GetVersion()) {}

WideFileEntryPoints::WideFileEntryPoints(DWORD systemVersion) : previous_(g_fileEntries) {
    g_fileEntries = BuildTable(systemVersion);
}

WideFileEntryPoints::WideFileEntryPoints(const FileEntryTable& standIn)
    : previous_(g_fileEntries) {
    g_fileEntries = standIn;
}

WideFileEntryPoints::~WideFileEntryPoints() {
    g_fileEntries = previous_;
}

const FileEntryTable& WideFileEntryPoints::Table() {
    return g_fileEntries;
}

// GetVersion sets the top bit on Windows 95, 98 and Me: 0xC0000A04 gives true, while 0x0A280105
// gives false.
bool WideFileEntryPoints::IsWindows9xFamily(DWORD systemVersion) {
    return (systemVersion & 0x80000000u) != 0;
}
