#include "filesystem/WideFileEntryPoints.h"

namespace {

FileEntryTable g_fileEntries;

template <class Function>
void Find(HMODULE kernel, const char* name, Function& field) {
    field = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

FileEntryTable BuildTable(DWORD systemVersion) {
    FileEntryTable table;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) {
        return table;
    }
    Find(kernel, "GetLongPathNameA", table.getLongPathNameA);
    Find(kernel, "GetDiskFreeSpaceExA", table.getDiskFreeSpaceExA);
    if (WideFileEntryPoints::IsWindows9xFamily(systemVersion)) {
        return table;
    }
    Find(kernel, "CreateFileW", table.createFileW);
    Find(kernel, "CopyFileW", table.copyFileW);
    Find(kernel, "MoveFileExW", table.moveFileExW);
    Find(kernel, "FindFirstFileW", table.findFirstFileW);
    Find(kernel, "DeleteFileW", table.deleteFileW);
    Find(kernel, "GetFileAttributesW", table.getFileAttributesW);
    Find(kernel, "SetFileAttributesW", table.setFileAttributesW);
    Find(kernel, "GetLongPathNameW", table.getLongPathNameW);
    Find(kernel, "GetTempPathW", table.getTempPathW);
    Find(kernel, "GetDiskFreeSpaceExW", table.getDiskFreeSpaceExW);
    table.wideAvailable = true;
    return table;
}

}  // namespace

WideFileEntryPoints::WideFileEntryPoints() : WideFileEntryPoints(GetVersion()) {}

WideFileEntryPoints::WideFileEntryPoints(DWORD systemVersion) : previous_(g_fileEntries) {
    g_fileEntries = BuildTable(systemVersion);
}

WideFileEntryPoints::~WideFileEntryPoints() {
    g_fileEntries = previous_;
}

const FileEntryTable& WideFileEntryPoints::Table() {
    return g_fileEntries;
}

bool WideFileEntryPoints::IsWindows9xFamily(DWORD systemVersion) {
    return (systemVersion & 0x80000000u) != 0;
}
