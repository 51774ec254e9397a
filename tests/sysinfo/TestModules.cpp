/*
 * Gives the tests their files: paths beside the test executable, text conversion for those paths,
 * a temporary folder and modules loaded as data. TempFolder and DataModule each own one resource
 * and release it in the destructor. Copy joins the two places, taking a file from the executable's
 * folder and returning the path of its copy.
 */
#include "TestModules.h"

#include <vector>

std::wstring TestBinFolder() {
    // Enough for the longest path Windows supports, so the name is not cut at MAX_PATH.
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    // Adding 1 keeps the separator, so a file name can be appended directly.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring TestBinFile(const wchar_t* name) {
    return TestBinFolder() + name;
}

// The first call measures and the second writes. The length is passed explicitly, so no
// terminating zero is counted, and an empty text gives an empty result.
ComString Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return ComString(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
}

std::wstring Wide(const std::string& utf8) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

TempFolder::TempFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps test runs that overlap in separate folders.
    path_ = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The search also returns "." and "..", which DeleteFileW refuses, so they need no
            // check of their own.
            DeleteFileW((path_ + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        // An open search holds on to the folder, so it has to be closed before the folder is
        // removed.
        FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
}

std::wstring TempFolder::Copy(const wchar_t* module, const wchar_t* as) const {
    const std::wstring target = path_ + as;
    // FALSE lets the copy replace a file that already has the target name.
    CopyFileW(TestBinFile(module).c_str(), target.c_str(), FALSE);
    return target;
}

// A file that cannot be opened gives an empty string, the same result as an empty file.
std::string ReadFileBytes(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// Loading as a data file maps the module for reading resources without running its entry point. A
// failed load leaves the handle null, which the destructor checks.
DataModule::DataModule(const std::wstring& path)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

DataModule::~DataModule() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}
