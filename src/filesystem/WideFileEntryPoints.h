#pragma once

#include <windows.h>

// The kernel32 entry points that decide, for the whole file system, whether
// a call takes its UTF-16 (W) form or its ANSI (A) form. On the Windows 9x
// family every W entry stays null and the A forms are used throughout.
struct FileEntryTable {
    using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                                DWORD, HANDLE);
    using CopyFileWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, BOOL);
    using MoveFileExWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    using FindFirstFileWFunction = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
    using DeleteFileWFunction = BOOL(WINAPI*)(LPCWSTR);
    using GetFileAttributesWFunction = DWORD(WINAPI*)(LPCWSTR);
    using SetFileAttributesWFunction = BOOL(WINAPI*)(LPCWSTR, DWORD);
    using GetLongPathNameAFunction = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
    using GetLongPathNameWFunction = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
    using GetTempPathWFunction = DWORD(WINAPI*)(DWORD, LPWSTR);
    using GetDiskFreeSpaceExAFunction = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                                      PULARGE_INTEGER);
    using GetDiskFreeSpaceExWFunction = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                                      PULARGE_INTEGER);

    CreateFileWFunction createFileW = nullptr;
    CopyFileWFunction copyFileW = nullptr;
    MoveFileExWFunction moveFileExW = nullptr;
    FindFirstFileWFunction findFirstFileW = nullptr;
    DeleteFileWFunction deleteFileW = nullptr;
    GetFileAttributesWFunction getFileAttributesW = nullptr;
    SetFileAttributesWFunction setFileAttributesW = nullptr;
    GetLongPathNameAFunction getLongPathNameA = nullptr;
    GetLongPathNameWFunction getLongPathNameW = nullptr;
    GetTempPathWFunction getTempPathW = nullptr;
    GetDiskFreeSpaceExAFunction getDiskFreeSpaceExA = nullptr;
    GetDiskFreeSpaceExWFunction getDiskFreeSpaceExW = nullptr;
    bool wideAvailable = false;
};

// Fills the process-wide FileEntryTable from kernel32 (taken with
// GetModuleHandleA, never loaded or freed here). The library builds one at
// load. One built later decides for its lifetime as a system whose
// GetVersion answers the given value would, and gives the previous table
// back when it ends: that is how the A branch is reached on an NT system.
class WideFileEntryPoints {
public:
    // Asks the running system.
    WideFileEntryPoints();
    // Decides as a system whose GetVersion answers systemVersion would.
    explicit WideFileEntryPoints(DWORD systemVersion);
    ~WideFileEntryPoints();

    WideFileEntryPoints(const WideFileEntryPoints&) = delete;
    WideFileEntryPoints& operator=(const WideFileEntryPoints&) = delete;

    // The table in force.
    static const FileEntryTable& Table();

    // The 9x family sets the top bit of GetVersion's answer.
    static bool IsWindows9xFamily(DWORD systemVersion);

private:
    FileEntryTable previous_;
};

// The library's own table, built at load.
extern WideFileEntryPoints g_wideFileEntryPoints;
