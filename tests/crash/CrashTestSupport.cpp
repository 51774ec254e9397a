/*
 * Gives the crash tests a scratch folder that lives as long as its object, plus helpers that read
 * files back whole and pick a report's text apart. Paths stay UTF-16 for the system calls, and the
 * two converters translate at the border where the reporter takes and gives UTF-8. A folder path
 * here ends in a backslash, so a name is simply appended to it. File helpers answer missing files
 * with an empty result, which leaves the failing to the test's own expectations.
 */
#include "CrashTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace {

// Works depth first, since RemoveDirectoryW takes only an empty folder. The argument must end in a
// backslash: the pattern and the child paths are appended to it directly.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE finder = FindFirstFileW((folder + L"*").c_str(), &found);
    if (finder != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would send the recursion back into this folder or up
            // into its parent.
            if (name == L"." || name == L"..") {
                continue;
            }
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + name + L"\\");
            } else {
                DeleteFileW((folder + name).c_str());
            }
        } while (FindNextFileW(finder, &found));
        // An open search handle keeps the folder in use, so it is closed before the folder is
        // removed.
        FindClose(finder);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string Utf8FromWide(const std::wstring& text) {
    // A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for two units).
    // The extra one keeps the buffer from being empty for empty text.
    std::string out(text.size() * 3 + 1, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           &out[0], static_cast<int>(out.size()), nullptr, nullptr);
    // The length was passed explicitly, so the result counts no terminator; zero, for empty or
    // failed input, gives an empty string.
    out.resize(length > 0 ? length : 0);
    return out;
}

std::wstring WideFromUtf8(const std::string& text) {
    // No UTF-8 byte yields more than one UTF-16 unit, so the byte count is room enough.
    std::wstring out(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           &out[0], static_cast<int>(out.size()));
    out.resize(length > 0 ? length : 0);
    return out;
}

ScratchFolder::ScratchFolder(const std::wstring& leaf) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process ID and tick keep apart processes that use the same leaf; folders made together
    // in one process need different leaves.
    wide_ = std::wstring(temp) + leaf + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"\\";
    CreateDirectoryW(wide_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(wide_); }

std::string ScratchFolder::Utf8() const { return Utf8FromWide(wide_); }

void ScratchFolder::MakeFile(const std::wstring& name, const std::string& text) const {
    HANDLE file = CreateFileW((wide_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool ScratchFolder::Exists(const std::wstring& name) const {
    return GetFileAttributesW((wide_ + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> ScratchFolder::Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE finder = FindFirstFileW((wide_ + L"*").c_str(), &found);
    if (finder != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileW(finder, &found));
        FindClose(finder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    // Cuts the string to what was really read, should that be less than the size asked for.
    content.resize(read);
    return content;
}

std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // A last line without CR LF still counts, while a final CR LF adds no empty line:
        // "a\r\n\r\nb" gives "a", "" and "b".
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string Hex8(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08lx", value);
    return text;
}

bool StartsWithFrameOf(const std::string& line, const std::string& function) {
    // The function's name goes into the pattern as it is, so it must be a plain identifier without
    // regex characters.
    return std::regex_search(line, std::regex("^(.*::)?" + function + "\\(\\) \\+ "));
}

bool WalksStopAtFirstPdbFrame() {
#if defined(__clang__)
    // Wine's ntdll alone exports its version.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}
