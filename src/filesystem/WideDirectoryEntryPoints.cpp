#include "filesystem/WideDirectoryEntryPoints.h"

#include "filesystem/WideFileEntryPoints.h"
#include "loader/ModuleEntry.h"
#include "utility/ShellLoader.h"

namespace {

// Every entry is null until the first object is built.
DirectoryEntryTable g_directoryEntries;

DirectoryEntryTable BuildTable(DWORD systemVersion) {
    DirectoryEntryTable table;
    if (WideFileEntryPoints::IsWindows9xFamily(systemVersion)) {
        return table;
    }
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FindModuleEntry(kernel, "MoveFileExW", table.moveFileExW);
    FindModuleEntry(kernel, "FindFirstFileW", table.findFirstFileW);
    FindModuleEntry(kernel, "FindNextFileW", table.findNextFileW);
    FindModuleEntry(kernel, "CreateDirectoryW", table.createDirectoryW);
    FindModuleEntry(kernel, "RemoveDirectoryW", table.removeDirectoryW);
    FindModuleEntry(kernel, "GetWindowsDirectoryW", table.getWindowsDirectoryW);
    table.asksShellForFolderPathW = true;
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

DirectoryEntryTable::SHGetFolderPathWFunction WideDirectoryEntryPoints::FolderPathEntry() {
    if (!g_directoryEntries.asksShellForFolderPathW) {
        return nullptr;
    }
    return ShellLoader::Entry<DirectoryEntryTable::SHGetFolderPathWFunction>("SHGetFolderPathW");
}
