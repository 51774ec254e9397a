#include "filesystem/SpecialFolders.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include "filesystem/DirectoryOperations.h"
#include "filesystem/ModulePath.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/PathText.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "utility/ShellLoader.h"

namespace {

constexpr UINT kWindowsDirectorySize = MAX_PATH + 1;
// Not 0, because 0 is itself a valid folder id (CSIDL_DESKTOP).
constexpr int kNoSecondFolder = -1;
constexpr const char* kRecycleBinWithoutShell = "C:\\recycled\\";
constexpr const char* kFontsSubdirectory = "Fonts\\";

// The folder to ask for, and the one to try when that fails. The rows for the Windows and the
// executable's directory are placeholders that keep the index aligned: FindFolder answers those
// kinds without the table.
struct ShellFolderIds {
    int first;
    int second;
};

// Indexed by kind; the recycle bin and the fonts folder name no second
// folder.
constexpr ShellFolderIds kShellFolders[] = {
    {0, kNoSecondFolder},                                          // Windows directory
    {CSIDL_BITBUCKET, kNoSecondFolder},                            // recycle bin
    {CSIDL_FONTS, kNoSecondFolder},                                // fonts
    {0, kNoSecondFolder},                                          // executable's directory
    {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY},
    {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY},
    {CSIDL_APPDATA, CSIDL_COMMON_APPDATA},
    {CSIDL_COMMON_APPDATA, CSIDL_APPDATA},
    {CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS},
    {CSIDL_COMMON_DOCUMENTS, CSIDL_PERSONAL},
    {CSIDL_MYMUSIC, CSIDL_COMMON_MUSIC},
    {CSIDL_COMMON_MUSIC, CSIDL_MYMUSIC},
    {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS},
    {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS},
};
// Bounds the index into kShellFolders. A new kind needs a row at its own position in the table as
// well as a higher limit here.
constexpr std::uint32_t kLastKind = FolderCommonPrograms;

bool WindowsDirectory(ComString* out) {
    const auto wideEntry = WideDirectoryEntryPoints::Table().getWindowsDirectoryW;
    if (wideEntry != nullptr) {
        wchar_t buffer[kWindowsDirectorySize];
        const UINT length = wideEntry(buffer, kWindowsDirectorySize);
        // On success the length leaves out the terminator; when the buffer is too small it is the
        // size needed. A value at or above the buffer's size therefore means that there is no
        // usable text.
        if (length == 0 || length >= kWindowsDirectorySize) {
            return false;
        }
        *out = Utf8FromWide(buffer, length);
        return true;
    }
    char buffer[kWindowsDirectorySize];
    const UINT length = GetWindowsDirectoryA(buffer, kWindowsDirectorySize);
    if (length == 0 || length >= kWindowsDirectorySize) {
        return false;
    }
    *out = Utf8FromAnsi(buffer);
    return true;
}

bool ExecutableDirectory(ComString* out) {
    ComString path;
    return GetModuleFilePath(&path) != 0 && GetPathDirectory(path, out);
}

// Answers false for kNoSecondFolder without calling the shell, so ShellFolder can try both ids in
// one expression.
bool AskFolderPath(DirectoryEntryTable::SHGetFolderPathWFunction entry, int id, ComString* out) {
    wchar_t buffer[MAX_PATH + 1] = {};
    // S_FALSE means that the id is valid but its folder does not exist. It counts as failure here,
    // which gives the second folder its turn.
    if (id == kNoSecondFolder || entry(nullptr, id, nullptr, 0, buffer) != S_OK ||
        buffer[0] == L'\0') {
        return false;
    }
    *out = Utf8FromWide(buffer, static_cast<std::uint32_t>(wcslen(buffer)));
    return true;
}

// The older shell's way: an item list for the folder, then its path.
bool AskFolderLocation(const ShellFolderIds& ids, ComString* out) {
    using LocationFunction = HRESULT(WINAPI*)(HWND, int, LPITEMIDLIST*);
    using PathFunction = BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR);
    using MallocFunction = HRESULT(WINAPI*)(IMalloc**);
    const auto location = ShellLoader::Entry<LocationFunction>("SHGetSpecialFolderLocation");
    const auto pathOf = ShellLoader::Entry<PathFunction>("SHGetPathFromIDListA");
    const auto shellMalloc = ShellLoader::Entry<MallocFunction>("SHGetMalloc");
    if (location == nullptr || pathOf == nullptr || shellMalloc == nullptr) {
        return false;
    }
    LPITEMIDLIST items = nullptr;
    if (location(nullptr, ids.first, &items) != S_OK &&
        (ids.second == kNoSecondFolder || location(nullptr, ids.second, &items) != S_OK)) {
        return false;
    }
    char buffer[MAX_PATH + 1] = {};
    const bool found = pathOf(items, buffer) && buffer[0] != '\0';
    if (found) {
        *out = Utf8FromAnsi(buffer);
    }
    IMalloc* allocator = nullptr;
    if (shellMalloc(&allocator) == S_OK) {
        allocator->Free(items);
        allocator->Release();
    }
    return found;
}

bool ShellFolder(std::uint32_t kind, ComString* out) {
    const ShellFolderIds& ids = kShellFolders[kind];
    const auto entry = WideDirectoryEntryPoints::FolderPathEntry();
    if (entry != nullptr) {
        return AskFolderPath(entry, ids.first, out) || AskFolderPath(entry, ids.second, out);
    }
    if (kind == FolderRecycleBin) {
        *out = kRecycleBinWithoutShell;
        return true;
    }
    if (kind == FolderFonts) {
        if (!GetSpecialFolder(FolderWindows, out, false)) {
            return false;
        }
        out->Append(kFontsSubdirectory, static_cast<std::uint32_t>(strlen(kFontsSubdirectory)));
        return true;
    }
    return AskFolderLocation(ids, out);
}

bool FindFolder(std::uint32_t kind, ComString* out) {
    switch (kind) {
    case FolderWindows:
        return WindowsDirectory(out);
    case FolderExecutable:
        return ExecutableDirectory(out);
    default:
        return ShellFolder(kind, out);
    }
}

}  // namespace

bool GetSpecialFolder(std::uint32_t kind, ComString* out, bool create) {
    ComString folder;
    if (kind > kLastKind || !FindFolder(kind, &folder)) {
        return false;
    }
    if (folder.Length() == 0 || !IsPathSeparator(folder.Text().back())) {
        folder.Append("\\", 1);
    }
    if (create && !EnsureDirectory(folder)) {
        return false;
    }
    *out = std::move(folder);
    return true;
}
