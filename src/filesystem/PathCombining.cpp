#include "filesystem/PathCombining.h"

#include <direct.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "filesystem/PathSplitting.h"
#include "memory/LibAlloc.h"
#include "memory/PooledAllocator.h"
#include "string/StringConversion.h"

namespace {

constexpr char kDefaultDrive = 'C';

bool EndsWithSeparator(std::string_view text) {
    return !text.empty() && IsPathSeparator(text.back());
}

bool EndsWithDotComponent(const PooledString& text) {
    const std::size_t n = text.size();
    return n >= 2 && text[n - 1] == '.' && IsPathSeparator(text[n - 2]);
}

bool EndsWithDotDotComponent(const PooledString& text) {
    const std::size_t n = text.size();
    return n >= 3 && text[n - 1] == '.' && text[n - 2] == '.' && IsPathSeparator(text[n - 3]);
}

// Settles the component just copied into text: a "." goes, a ".." takes its
// parent with it. False when ".." would climb above a root or the first
// component.
bool SettleComponent(PooledString* text, std::size_t shareRoot) {
    if (EndsWithDotComponent(*text)) {
        text->resize(text->size() - 2);
        return true;
    }
    if (!EndsWithDotDotComponent(*text)) {
        return true;
    }
    text->resize(text->size() - 3);
    if (!text->empty() && text->back() == ':') {
        return false;
    }
    if (text->size() < shareRoot) {
        return false;
    }
    const std::size_t parent = text->find_last_of("\\/");
    if (parent == PooledString::npos) {
        return false;
    }
    text->resize(parent);
    return true;
}

bool CombineInto(std::string_view path, std::string_view base, PooledString* result) {
    if (base.size() >= kCombineLimit) {
        return false;
    }
    PooledString joined(base);
    if (!joined.empty() && !EndsWithSeparator(joined)) {
        joined += '\\';
    }
    if (joined.size() + path.size() >= kCombineLimit) {
        return false;
    }
    joined += path;
    const bool trailing = EndsWithSeparator(joined);
    const std::size_t shareRoot = ShareRootLength(joined);

    PooledString text;
    for (std::size_t i = 0; i <= joined.size(); ++i) {
        if (i < joined.size() && !IsPathSeparator(joined[i])) {
            text += joined[i];
            continue;
        }
        if (!SettleComponent(&text, shareRoot)) {
            return false;
        }
        if (i < joined.size()) {
            text += joined[i];
        }
    }
    if (EndsWithSeparator(text)) {
        text.pop_back();
    }
    if (!text.empty() && text.back() == ':') {
        text += '\\';
    }
    if (trailing && !EndsWithSeparator(text)) {
        text += '\\';
    }
    *result = std::move(text);
    return true;
}

char CurrentDriveLetter() {
    const int drive = _getdrive();
    return drive >= 1 && drive <= 26 ? static_cast<char>('A' + drive - 1) : kDefaultDrive;
}

// The current directory of a drive, with a final separator.
bool DriveDirectory(char letter, PooledString* directory) {
    wchar_t buffer[kCombineLimit];
    if (_wgetdcwd(letter - 'A' + 1, buffer, kCombineLimit) == nullptr) {
        return false;
    }
    ComString text;
    StringFromText(buffer, static_cast<std::uint32_t>(std::wcslen(buffer)), EncodingUtf16, text);
    *directory = text.Text();
    if (!EndsWithSeparator(*directory)) {
        *directory += '\\';
    }
    return true;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool FullPathInto(std::string_view path, PooledString* result) {
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        return CombineInto(path.substr(2), "\\\\", result);
    }
    char letter = CurrentDriveLetter();
    if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        letter = path[0] > '`' ? static_cast<char>(path[0] - 32) : path[0];
        path.remove_prefix(2);
    }
    PooledString base;
    if (!path.empty() && IsPathSeparator(path.front())) {
        base = {letter, ':', '\\'};
        path.remove_prefix(1);
    } else if (!DriveDirectory(letter, &base)) {
        return false;
    }
    return CombineInto(path, base, result);
}

bool GetFullPathInto(std::string_view path, const std::string_view* base, PooledString* result) {
    if (base != nullptr) {
        return CombineInto(path, *base, result);
    }
    return FullPathInto(path, result);
}

// The byte forms' answer: out, or a new buffer when out is null; null when
// the result does not fit.
char* Deliver(const PooledString& result, char* out, std::size_t size) {
    const std::size_t needed = result.size() + 1;
    if (out == nullptr) {
        out = static_cast<char*>(LibAlloc(static_cast<std::uint32_t>(needed)));
        if (out == nullptr) {
            return nullptr;
        }
    } else if (needed > size) {
        return nullptr;
    }
    std::memcpy(out, result.c_str(), needed);
    return out;
}

bool Deliver(bool built, const PooledString& result, ComString* out) {
    if (built) {
        out->Assign(result.data(), static_cast<std::uint32_t>(result.size()));
    }
    return built;
}

}  // namespace

char* CombinePath(char* out, const char* path, std::size_t size, const char* base) {
    PooledString result;
    if (path == nullptr || !CombineInto(path, base == nullptr ? "" : base, &result)) {
        return nullptr;
    }
    return Deliver(result, out, size);
}

char* FullPath(char* out, const char* path, std::size_t size) {
    PooledString result;
    if (path == nullptr || !FullPathInto(path, &result)) {
        return nullptr;
    }
    return Deliver(result, out, size);
}

char* GetFullPath(char* out, const char* path, std::size_t size, const char* base) {
    if (out == nullptr || path == nullptr || size < 2) {
        return nullptr;
    }
    if (IsCleanAbsolutePath(path)) {
        const std::size_t length = std::strlen(path);
        if (length > size - 2) {
            return nullptr;
        }
        std::memcpy(out, path, length + 1);
        return out;
    }
    const std::string_view baseView = base == nullptr ? std::string_view() : base;
    PooledString result;
    if (!GetFullPathInto(path, base == nullptr ? nullptr : &baseView, &result)) {
        return nullptr;
    }
    return Deliver(result, out, size);
}

bool IsCleanAbsolutePath(const char* path) {
    if (path == nullptr) {
        return false;
    }
    const std::string_view text(path);
    const bool driveRooted = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                             text[1] == ':' && text[2] == '\\';
    const bool uncRooted = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
    return (driveRooted || uncRooted) && text.find("\\.") == std::string_view::npos &&
           text.find("/.") == std::string_view::npos;
}

bool CombinePath(ComString* out, const ComString& path, const ComString* base) {
    PooledString result;
    const std::string_view baseView = base == nullptr ? std::string_view() : base->Text();
    return Deliver(CombineInto(path.Text(), baseView, &result), result, out);
}

bool FullPath(ComString* out, const ComString& path) {
    PooledString result;
    return Deliver(FullPathInto(path.Text(), &result), result, out);
}

bool GetFullPath(ComString* out, const ComString& path, const ComString* base) {
    if (IsCleanAbsolutePath(path.Text().c_str())) {
        *out = path;
        return true;
    }
    const std::string_view baseView = base == nullptr ? std::string_view() : base->Text();
    PooledString result;
    return Deliver(GetFullPathInto(path.Text(), base == nullptr ? nullptr : &baseView, &result),
                   result, out);
}

bool PathsEqual(const ComString& a, const ComString& b) {
    ComString fullA;
    ComString fullB;
    if (!GetFullPath(&fullA, a, nullptr) || !GetFullPath(&fullB, b, nullptr)) {
        return a.Text() == b.Text();
    }
    fullA.ToLower();
    fullB.ToLower();
    return fullA.Text() == fullB.Text();
}
