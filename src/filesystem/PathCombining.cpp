#include "filesystem/PathCombining.h"

#include <windows.h>
#include <direct.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "filesystem/PathSplitting.h"
#include "filesystem/PathText.h"
#include "filesystem/WideFileEntryPoints.h"
#include "memory/LibAlloc.h"
#include "memory/PooledAllocator.h"

namespace {

constexpr char kDefaultDrive = 'C';
// Bytes the string forms of FullPath and GetFullPath give a result, with
// room for its NUL, as the byte forms' callers do.
constexpr std::size_t kStringResultSpace = 520;

bool EndsWithSeparator(std::string_view text) {
    return !text.empty() && IsPathSeparator(text.back());
}

// A path cut in front of each separator: the text before the first one,
// then each separator with the name behind it. Joining the pieces gives
// the path back.
using Pieces = PooledVector<std::string_view>;

Pieces SplitPieces(std::string_view path) {
    Pieces pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsPathSeparator(path[i])) {
            pieces.push_back(path.substr(start, i - start));
            start = i;
        }
    }
    pieces.push_back(path.substr(start));
    return pieces;
}

// How the root of a path lies in its pieces: the first `fixed` are taken as
// they are written, and ".." never removes any of the first `root`. For a
// share root the last two of those name the server and the share.
struct RootShape {
    std::size_t fixed;
    std::size_t root;
    bool share;
};

// \\?\ or \\.\ in front of a device, or of UNC\server\share.
bool HasDevicePrefix(std::string_view path) {
    return path.size() >= 4 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
           (path[2] == '?' || path[2] == '.') && IsPathSeparator(path[3]);
}

bool IsUncDevice(std::string_view name) {
    return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'U' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'N' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'C';
}

// A device path starts with the pieces "" and "\\" and "\\?" (or "\\.") and
// then the device, which may be UNC followed by a server and a share; a
// share path with "" and "\\" and then the server and the share. The first
// piece of any other path stays as it is: a drive, a leading "." or "..",
// or the empty text before a leading separator.
RootShape ShapeOf(std::string_view path, const Pieces& pieces) {
    if (HasDevicePrefix(path)) {
        if (pieces.size() > 3 && IsUncDevice(pieces[3].substr(1))) {
            return {4, 6, true};
        }
        return {3, 4, false};
    }
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        return {2, 4, true};
    }
    return {1, 1, false};
}

// Drops the "." pieces and lets each ".." remove the piece before it. False
// when a ".." would remove a piece of the root or a parent ending in ":".
bool SettlePieces(const Pieces& pieces, const RootShape& shape, Pieces* kept) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i < shape.fixed) {
            kept->push_back(pieces[i]);
            continue;
        }
        const std::string_view name = pieces[i].substr(1);
        if (name == "..") {
            if (kept->size() <= shape.root || kept->back().back() == ':') {
                return false;
            }
            kept->pop_back();
        } else if (name != ".") {
            kept->push_back(pieces[i]);
        }
    }
    return true;
}

bool HasName(std::string_view piece) {
    return piece.size() > 1;
}

// A share root needs a server and a share, or nothing would tell where its
// root ends.
bool HasWellFormedRoot(const Pieces& kept, const RootShape& shape) {
    return !shape.share || (kept.size() >= shape.root && HasName(kept[shape.root - 2]) &&
                            HasName(kept[shape.root - 1]));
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

    const Pieces pieces = SplitPieces(joined);
    const RootShape shape = ShapeOf(joined, pieces);
    Pieces kept;
    if (!SettlePieces(pieces, shape, &kept) || !HasWellFormedRoot(kept, shape)) {
        return false;
    }
    PooledString text;
    for (std::string_view piece : kept) {
        text += piece;
    }
    if (EndsWithSeparator(text)) {
        text.pop_back();
    }
    if (!text.empty() && text.back() == ':') {
        text += '\\';
    }
    // What is left of a path rooted at a separator is at least that root.
    const bool lostRoot = text.empty() && !joined.empty() && IsPathSeparator(joined.front());
    if ((EndsWithSeparator(joined) || lostRoot) && !EndsWithSeparator(text)) {
        text += '\\';
    }
    *result = std::move(text);
    return true;
}

char CurrentDriveLetter() {
    const int drive = _getdrive();
    return drive >= 1 && drive <= 26 ? static_cast<char>('A' + drive - 1) : kDefaultDrive;
}

// Resolves the drive-relative path "X:" with the system's own
// GetFullPathName in the form given; false when the call fails or its
// answer does not fit the work space.
template <typename Char>
bool ResolveDrive(char letter, DWORD(WINAPI* resolve)(const Char*, DWORD, Char*, Char**),
                  Char (&buffer)[kCombineLimit], DWORD* length) {
    const Char drive[] = {static_cast<Char>(letter), static_cast<Char>(':'), Char()};
    *length = resolve(drive, kCombineLimit, buffer, nullptr);
    return *length != 0 && *length < kCombineLimit;
}

// The current directory of a drive, with a final separator. The system
// knows it for every drive; the run-time's per-drive answer gives a drive's
// root for any drive but the current one under Wine.
bool DriveDirectory(char letter, PooledString* directory) {
    ComString text;
    DWORD length = 0;
    if (WideFileEntryPoints::Table().wideAvailable) {
        wchar_t buffer[kCombineLimit];
        if (!ResolveDrive(letter, GetFullPathNameW, buffer, &length)) {
            return false;
        }
        text = Utf8FromWide(buffer, length);
    } else {
        char buffer[kCombineLimit];
        if (!ResolveDrive(letter, GetFullPathNameA, buffer, &length)) {
            return false;
        }
        text = Utf8FromAnsi(buffer);
    }
    *directory = text.Text();
    if (!EndsWithSeparator(*directory)) {
        *directory += '\\';
    }
    return true;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Three kinds of path get three bases: "\\server\share" keeps its prefix, "\x" hangs on a drive
// root, and "x" or "C:x" hangs on the current directory of the drive. An empty path gives that
// directory itself.
bool FullPathInto(std::string_view path, PooledString* result) {
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        return CombineInto(path.substr(2), "\\\\", result);
    }
    char letter = CurrentDriveLetter();
    if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        // The backquote is the character just before 'a', so this turns 'c' (99) into 'C' (67), as
        // DriveDirectory needs.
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

// A null base means the current directory, but an empty base does not: the path is then only
// cleaned and may stay relative.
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

std::string_view TextOf(const ComString* text) {
    return text == nullptr ? std::string_view() : std::string_view(text->Text());
}

// Neither the path nor the base (when there is one) holds a NUL.
bool IsPathText(const ComString& path, const ComString* base) {
    return !HoldsNul(path.Text()) && !HoldsNul(TextOf(base));
}

bool FitsStringResult(const PooledString& result) {
    return result.size() < kStringResultSpace;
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
        // The test at the top keeps size - 2 from wrapping. A clean path of 8 bytes needs a size
        // of 10 here.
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
    // A name such as ".git" also fails this test, although the join would keep it.
    return (driveRooted || uncRooted) && text.find("\\.") == std::string_view::npos &&
           text.find("/.") == std::string_view::npos;
}

bool CombinePath(ComString* out, const ComString& path, const ComString* base) {
    PooledString result;
    const bool built = IsPathText(path, base) && CombineInto(path.Text(), TextOf(base), &result);
    return Deliver(built, result, out);
}

bool FullPath(ComString* out, const ComString& path) {
    PooledString result;
    const bool built =
        IsPathText(path, nullptr) && FullPathInto(path.Text(), &result) && FitsStringResult(result);
    return Deliver(built, result, out);
}

bool GetFullPath(ComString* out, const ComString& path, const ComString* base) {
    if (!IsPathText(path, base)) {
        return false;
    }
    if (IsCleanAbsolutePath(path.Text().c_str())) {
        *out = path;
        return true;
    }
    const std::string_view baseView = TextOf(base);
    PooledString result;
    const bool built =
        GetFullPathInto(path.Text(), base == nullptr ? nullptr : &baseView, &result) &&
        FitsStringResult(result);
    return Deliver(built, result, out);
}

bool PathsEqual(const ComString& a, const ComString& b) {
    if (!IsPathText(a, &b)) {
        return false;
    }
    ComString fullA;
    ComString fullB;
    if (!GetFullPath(&fullA, a, nullptr) || !GetFullPath(&fullB, b, nullptr)) {
        return a.Text() == b.Text();
    }
    fullA.ToLower();
    fullB.ToLower();
    return fullA.Text() == fullB.Text();
}
