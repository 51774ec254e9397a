/*
 * Makes, fills, reads and removes files for the tests through direct Win32 calls. A ScratchFolder
 * creates its folder when constructed and removes the whole tree when destroyed, so files made
 * under its path last no longer than it does. The file helpers turn their UTF-8 path into UTF-16
 * with Wide, and each opens and closes its own handle, so nothing stays open between calls.
 */
#include "FileTestSupport.h"

#include <vector>

namespace {

// Sharing both reading and writing lets a test change a file that it also holds open elsewhere,
// provided that other handle shares writing too.
HANDLE OpenForWriting(const std::string& path, DWORD creation) {
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, creation, 0, nullptr);
}

void RemoveWideTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                // In a do-while loop this jumps to FindNextFileW, so the search still advances.
                // Following "." or ".." would recurse into this folder again or climb out of it.
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                // A link: going through it would empty the folder it leads to.
                RemoveDirectoryW(path.c_str());
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveWideTree(path);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it ends before the folder itself is removed.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
    // The first call only counts UTF-16 units. With the size passed explicitly no terminator is
    // counted: the two bytes of "é" give 1 unit.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                          nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

ScratchFolder::ScratchFolder() {
    // The process id separates test programs running at once, and the serial separates folders
    // within one: process 1234 makes kpfile1234_1, then kpfile1234_2.
    static int serial = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "kpfile" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(++serial);
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveFolderTree(path_);
}

void RemoveFolderTree(const std::string& folder) {
    RemoveWideTree(Wide(folder));
}

std::string ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so got has to be tested as well.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        bytes.append(chunk, got);
    }
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = OpenForWriting(path, CREATE_ALWAYS);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeSparseFile(const std::string& path, std::uint64_t length) {
    HANDLE file = OpenForWriting(path, CREATE_ALWAYS);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    // Moving the pointer past the end does not lengthen the file; this call sets the length at the
    // pointer.
    SetEndOfFile(file);
    CloseHandle(file);
}

void WriteBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    // OPEN_EXISTING keeps the length and the other bytes, which CREATE_ALWAYS would discard.
    HANDLE file = OpenForWriting(path, OPEN_EXISTING);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

EntryForms::EntryForms(bool ansi) {
    if (ansi) {
        files98_ = std::make_unique<WideFileEntryPoints>(kWindows98);
        directories98_ = std::make_unique<WideDirectoryEntryPoints>(kWindows98);
    }
}

std::string FormName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Ansi" : "Wide";
}
