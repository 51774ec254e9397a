#pragma once

#include <windows.h>

// The entry points that decide, for the directory and drive services,
// whether a call takes its UTF-16 (W) form or its ANSI (A) form. On the
// Windows 9x family every entry stays null and the A forms (and the older
// shell calls) are used throughout.
struct DirectoryEntryTable {
    using MoveFileExWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    using FindFirstFileWFunction = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
    using FindNextFileWFunction = BOOL(WINAPI*)(HANDLE, LPWIN32_FIND_DATAW);
    using CreateDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
    using RemoveDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR);
    using GetWindowsDirectoryWFunction = UINT(WINAPI*)(LPWSTR, UINT);
    using SHGetFolderPathWFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

    MoveFileExWFunction moveFileExW = nullptr;
    FindFirstFileWFunction findFirstFileW = nullptr;
    FindNextFileWFunction findNextFileW = nullptr;
    CreateDirectoryWFunction createDirectoryW = nullptr;
    RemoveDirectoryWFunction removeDirectoryW = nullptr;
    GetWindowsDirectoryWFunction getWindowsDirectoryW = nullptr;
    // Whether the special folders ask the shell for SHGetFolderPathW. The
    // entry itself is found only when first asked for (FolderPathEntry),
    // because the shell library is loaded only then.
    bool asksShellForFolderPathW = false;
};

// Fills the process-wide DirectoryEntryTable from kernel32, taken with
// GetModuleHandleA (never loaded or freed here). The library builds one at
// load. One built later decides for its lifetime as a system whose
// GetVersion answers the given value would, and gives the previous table
// back when it ends (as WideFileEntryPoints does).
class WideDirectoryEntryPoints {
public:
    // Asks the running system.
    WideDirectoryEntryPoints();
    // Decides as a system whose GetVersion answers systemVersion would.
    explicit WideDirectoryEntryPoints(DWORD systemVersion);
    ~WideDirectoryEntryPoints();

    WideDirectoryEntryPoints(const WideDirectoryEntryPoints&) = delete;
    WideDirectoryEntryPoints& operator=(const WideDirectoryEntryPoints&) = delete;

    // The table in force.
    static const DirectoryEntryTable& Table();

    // SHGetFolderPathW of the shell library, which this call loads when it
    // is not loaded yet (see ShellLoader); null on the 9x family and when
    // the shell or the entry is missing.
    static DirectoryEntryTable::SHGetFolderPathWFunction FolderPathEntry();

private:
    DirectoryEntryTable previous_;
};

// The library's own table, built at load.
extern WideDirectoryEntryPoints g_wideDirectoryEntryPoints;
