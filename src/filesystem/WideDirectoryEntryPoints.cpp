#include "filesystem/WideDirectoryEntryPoints.h"

#include "filesystem/WideFileEntryPoints.h"

namespace {

DirectoryEntryTable g_directoryEntries;

template <class Function>
void Find(HMODULE module, const char* name, Function& field) {
    if (module != nullptr) {
        field = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
}

DirectoryEntryTable BuildTable(DWORD systemVersion) {
    DirectoryEntryTable table;
    if (WideFileEntryPoints::IsWindows9xFamily(systemVersion)) {
        return table;
    }
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    Find(kernel, "MoveFileExW", table.moveFileExW);
    Find(kernel, "FindFirstFileW", table.findFirstFileW);
    Find(kernel, "FindNextFileW", table.findNextFileW);
    Find(kernel, "CreateDirectoryW", table.createDirectoryW);
    Find(kernel, "RemoveDirectoryW", table.removeDirectoryW);
    Find(kernel, "GetWindowsDirectoryW", table.getWindowsDirectoryW);
    Find(GetModuleHandleA("shell32.dll"), "SHGetFolderPathW", table.shGetFolderPathW);
    return table;
}

}  // namespace

WideDirectoryEntryPoints::WideDirectoryEntryPoints() : WideDirectoryEntryPoints(GetVersion()) {}

WideDirectoryEntryPoints::WideDirectoryEntryPoints(DWORD systemVersion)
    : previous_(g_directoryEntries) {
    g_directoryEntries = BuildTable(systemVersion);
}

WideDirectoryEntryPoints::~WideDirectoryEntryPoints() {
    g_directoryEntries = previous_;
}

const DirectoryEntryTable& WideDirectoryEntryPoints::Table() {
    return g_directoryEntries;
}
