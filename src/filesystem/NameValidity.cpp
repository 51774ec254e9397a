#include "filesystem/NameValidity.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "filesystem/PathSplitting.h"
#include "filesystem/PathText.h"
#include "filesystem/WideFileEntryPoints.h"
#include "memory/PooledAllocator.h"
#include "string/StringConversion.h"
#include "text/CharacterUnits.h"

namespace {

// Entries must stay lower case, because IsReservedDeviceName lowers the name before it compares.
constexpr const char* kReservedDeviceNames[] = {
    "con",  "prn",  "aux",  "clock$", "nul",  "com1", "com2", "com3",
    "com4", "com5", "com6", "com7",   "com8", "com9", "lpt1", "lpt2",
    "lpt3", "lpt4", "lpt5", "lpt6",   "lpt7", "lpt8", "lpt9",
};

constexpr std::size_t kLongestName = 256;
constexpr std::size_t kLongestPlainPath = 260;
constexpr std::string_view kLongUncPrefix = "\\\\?\\UNC\\";
constexpr std::string_view kLongPrefix = "\\\\?\\";
// Separators are absent because the path is already split at them. The colon is listed, so after
// the root it is refused; the drive's own colon is passed over by CheckRoot.
constexpr std::string_view kInvalidPathChars = "<>:\"|*?";
constexpr DWORD kVolumeNameSize = 128;
constexpr const char* kDefaultFileSystem = "FAT";

// Refuses names such as "." and "..", and the empty name as well, since nothing is found in it.
bool HasOtherThanDotsAndSpaces(std::string_view text) {
    return text.find_first_not_of(". ") != std::string_view::npos;
}

// The system drops a name's trailing dots and spaces before it uses it.
std::string_view WithoutTrailingDotsAndSpaces(std::string_view text) {
    const std::size_t last = text.find_last_not_of(". ");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The comparison is exact, so "ntfs" does not count; FileSystemOf upper-cases its answer for this
// reason. IsValidPath also uses this list to decide which file systems it accepts at all.
bool ChecksDeviceNames(std::string_view fileSystem) {
    return fileSystem == "FAT" || fileSystem == "HPFS" || fileSystem == "NTFS";
}

bool IsValidName(std::string_view name, std::string_view fileSystem) {
    return name.size() <= kLongestName && std::all_of(name.begin(), name.end(), IsValidFileNameChar) &&
           !(ChecksDeviceNames(fileSystem) && IsReservedDeviceName(name)) &&
           HasOtherThanDotsAndSpaces(name);
}

bool StartsWithTwoBackslashes(std::string_view path) {
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

bool IsLocaleLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The volume root a path lives on; empty when it has none. A share root
// needs a path of 6 bytes or more.
PooledString VolumeRoot(std::string_view path) {
    if (StartsWithTwoBackslashes(path) && path.size() < 6) {
        return {};
    }
    return VolumeRootOf(path);
}

// The file-system name of the volume at root, upper-cased; "FAT" when the
// volume cannot tell.
ComString FileSystemOf(const PooledString& root) {
    ComString rootText(root);
    const SystemPath ansiRoot(rootText, false);
    char volumeName[kVolumeNameSize];
    char fileSystem[kVolumeNameSize];
    DWORD longestComponent = 0;
    DWORD flags = 0;
    if (!ansiRoot.Valid() ||
        !GetVolumeInformationA(ansiRoot.Ansi(), volumeName, kVolumeNameSize, nullptr,
                               &longestComponent, &flags, fileSystem, kVolumeNameSize)) {
        return ComString(kDefaultFileSystem);
    }
    ComString kind(fileSystem);
    kind.ToUpper();
    return kind;
}

bool IsValidRootName(std::string_view name) {
    return !name.empty() && name.find_first_of(kInvalidPathChars) == std::string_view::npos &&
           !IsReservedDeviceName(name);
}

// Checks the root of the path and answers where its components start, or
// npos when the root is not acceptable.
std::size_t CheckRoot(std::string_view path) {
    if (StartsWithTwoBackslashes(path)) {
        // For "\\srv\share\dir" the server ends at 5 and the share at 11, so components start at
        // 12. "\\srv\share" ends at 11, and the minimum below keeps the answer at 11: a bare share
        // root is valid and has no components.
        const std::size_t serverEnd = path.find('\\', 2);
        if (serverEnd == std::string_view::npos || !IsValidRootName(path.substr(2, serverEnd - 2))) {
            return std::string_view::npos;
        }
        std::size_t shareEnd = path.find('\\', serverEnd + 1);
        if (shareEnd == std::string_view::npos) {
            shareEnd = path.size();
        }
        if (!IsValidRootName(path.substr(serverEnd + 1, shareEnd - serverEnd - 1))) {
            return std::string_view::npos;
        }
        return std::min(shareEnd + 1, path.size());
    }
    // Reads three bytes without a length test; IsValidPath has made sure that the path has them.
    if (IsLocaleLetter(path[0]) && path[1] == ':' && path[2] == '\\') {
        return 3;
    }
    return std::string_view::npos;
}

// The component at position, up to the next separator; position moves past
// that separator. False at the end.
bool NextPathComponent(std::string_view path, std::size_t* position, std::string_view* component) {
    if (*position >= path.size()) {
        return false;
    }
    // A doubled separator gives an empty component, which IsValidPathComponent refuses. A single
    // trailing one gives none: after "c:\a\" the position is already at the end.
    std::size_t end = *position;
    while (end < path.size() && !IsPathSeparator(path[end])) {
        ++end;
    }
    *component = path.substr(*position, end - *position);
    *position = end < path.size() ? end + 1 : end;
    return true;
}

bool IsValidPathComponent(std::string_view component) {
    const bool hasControl = std::any_of(component.begin(), component.end(), [](char c) {
        // Without the cast, UTF-8 bytes from 0x80 up could be negative and would be taken for
        // control characters.
        return static_cast<unsigned char>(c) < 0x20;
    });
    return !component.empty() && component.size() <= kLongestName &&
           !IsReservedDeviceName(component) && HasOtherThanDotsAndSpaces(component) &&
           !hasControl && component.find_first_of(kInvalidPathChars) == std::string_view::npos;
}

// Takes a long-path prefix off; false for a path too long without one.
bool RemoveLongPathPrefix(std::string_view path, PooledString* plain) {
    // The longer prefix must be tested first, as it begins with the shorter one.
    // "\\?\UNC\srv\share" becomes "\\srv\share"; the other order would leave "UNC\srv\share",
    // which has no acceptable root.
    if (path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
        *plain = "\\\\";
        *plain += path.substr(kLongUncPrefix.size());
    } else if (path.substr(0, kLongPrefix.size()) == kLongPrefix) {
        *plain = path.substr(kLongPrefix.size());
    } else if (path.size() > kLongestPlainPath) {
        return false;
    } else {
        *plain = path;
    }
    return true;
}

}  // namespace

bool IsValidFileNameChar(char c) {
    // A NUL would end the name at the system call: it is refused as well.
    return c != '\0' && std::string_view("<>:\\/\"|*?").find(c) == std::string_view::npos;
}

bool IsReservedDeviceName(std::string_view name) {
    // The device is looked for in the name as the system sees it, and in
    // front of its first dot with the spaces before that dot dropped too:
    // "con .", "nul .txt" and "COM1 " are devices.
    const std::string_view seen = WithoutTrailingDotsAndSpaces(name);
    const std::string_view front = WithoutTrailingDotsAndSpaces(seen.substr(0, seen.find('.')));
    ComString stem(front.data(), static_cast<std::uint32_t>(front.size()));
    stem.ToLower();
    return std::any_of(std::begin(kReservedDeviceNames), std::end(kReservedDeviceNames),
                       [&](const char* device) { return stem.Text() == device; });
}

bool IsValidFileName(const ComString& name, const char* fileSystem) {
    return IsValidName(name.Text(), fileSystem == nullptr ? kDefaultFileSystem : fileSystem);
}

bool IsValidPath(const ComString& path, const char* fileSystem) {
    PooledString plain;
    if (path.Text().size() < 3 || HoldsNul(path.Text()) || !RemoveLongPathPrefix(path.Text(), &plain) || plain.size() < 3) {
        return false;
    }
    ComString kind(fileSystem);
    if (fileSystem == nullptr) {
        const PooledString root = VolumeRoot(plain);
        if (root.empty()) {
            return false;
        }
        kind = FileSystemOf(root);
    }
    if (!ChecksDeviceNames(kind.Text())) {
        return false;
    }
    std::size_t position = CheckRoot(plain);
    if (position == std::string_view::npos) {
        return false;
    }
    std::string_view component;
    while (NextPathComponent(plain, &position, &component)) {
        if (!IsValidPathComponent(component)) {
            return false;
        }
    }
    return true;
}

bool MakeValidFileName(const ComString& name, ComString* out) {
    ComString text(name);
    if (!WideFileEntryPoints::Table().wideAvailable) {
        ComString ansi;
        StringFromInternal(&text, ansi, EncodingLocale);
        StringToInternal(&ansi, EncodingLocale, text);
    }
    PooledString kept;
    std::copy_if(text.Text().begin(), text.Text().end(), std::back_inserter(kept),
                 IsValidFileNameChar);
    if (kept.size() > kLongestName) {
        kept.resize(kLongestName);
        while (!kept.empty() &&
               !IsValidText(kept.data(), static_cast<std::uint32_t>(kept.size()), EncodingUtf8)) {
            kept.pop_back();
        }
    }
    // The name given back is the one the system will create.
    const std::string_view created = WithoutTrailingDotsAndSpaces(kept);
    if (!IsValidName(created, kDefaultFileSystem)) {
        return false;
    }
    out->Assign(created.data(), static_cast<std::uint32_t>(created.size()));
    return true;
}
