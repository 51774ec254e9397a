#include "filesystem/PathSplitting.h"

#include <cstring>

#include "memory/PooledAllocator.h"
#include "text/Utf8Sequence.h"

namespace {

std::string_view ViewOf(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

std::string_view ViewOf(const ComString* text) {
    return text == nullptr ? std::string_view() : std::string_view(text->Text());
}

// limit leaves out the NUL, so out must hold limit + 1 bytes.
void StorePart(std::string_view part, char* out, std::size_t limit) {
    if (out == nullptr) {
        return;
    }
    const std::size_t length = Utf8PrefixLength(part, limit);
    std::memcpy(out, part.data(), length);
    out[length] = '\0';
}

void StorePart(std::string_view part, ComString* out) {
    if (out != nullptr) {
        out->Assign(part.data(), static_cast<std::uint32_t>(part.size()));
    }
}

// Adds just the marks that are missing, so parts can come with or without them: "txt" and ".txt"
// give the same result.
PooledString JoinParts(std::string_view drive, std::string_view directory, std::string_view name,
                       std::string_view extension) {
    PooledString joined;
    if (!drive.empty()) {
        // Only the first byte counts, so "C", "C:" and "C:\" all give "C:".
        joined += drive.front();
        joined += ':';
    }
    // Without a directory no separator is added: drive "C" and name "a" give "C:a", which is
    // relative to the current directory of the drive.
    if (!directory.empty()) {
        joined += directory;
        if (!IsPathSeparator(directory.back())) {
            joined += '\\';
        }
    }
    joined += name;
    if (!extension.empty() && extension.front() != '.') {
        joined += '.';
    }
    joined += extension;
    return joined;
}

}  // namespace

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

PathParts SplitPathParts(std::string_view path) {
    PathParts parts;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        rest = path.substr(2);
    }
    std::size_t nameStart = 0;
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (IsPathSeparator(rest[i])) {
            nameStart = i + 1;
        } else if (rest[i] == '.') {
            lastDot = i;
        }
    }
    parts.directory = rest.substr(0, nameStart);
    // A dot in a directory starts no extension. In "\dir.x\file" the last dot is at 4 and the name
    // starts at 7, so the name is "file". A dot at the very start of the name does count: ".git"
    // is an empty name with the extension ".git".
    if (lastDot != std::string_view::npos && lastDot >= nameStart) {
        parts.name = rest.substr(nameStart, lastDot - nameStart);
        parts.extension = rest.substr(lastDot);
    } else {
        parts.name = rest.substr(nameStart);
    }
    return parts;
}

std::size_t ShareRootLength(std::string_view path) {
    if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) {
        return 0;
    }
    std::size_t position = 2;
    // The first round passes the server, the second the share. "\\srv\share\x" gives 12, with the
    // separator behind the share, and "\\srv\share" gives 11.
    for (int part = 0; part < 2; ++part) {
        const std::size_t start = position;
        while (position < path.size() && !IsPathSeparator(path[position])) {
            ++position;
        }
        if (position == start) {
            return 0;
        }
        if (position < path.size()) {
            // Steps over the separator. A path that ends after the server has no share and gives
            // 0, but one may end right after the share.
            ++position;
        } else if (part == 0) {
            return 0;
        }
    }
    return position;
}

PooledString VolumeRootOf(std::string_view path) {
    const PathParts parts = SplitPathParts(path);
    // The drive is enough, so a relative "C:a" also gives "C:\".
    if (!parts.drive.empty()) {
        return PooledString(parts.drive) + '\\';
    }
    PooledString root(path.substr(0, ShareRootLength(path)));
    if (!root.empty() && !IsPathSeparator(root.back())) {
        root += '\\';
    }
    return root;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t length = limit;
    // text[length] is the first byte left out. While it is a trail byte the cut lies inside a
    // character, so the cut moves back to the lead byte. A two-byte character behind "a" with a
    // limit of 2 leaves just "a".
    while (length > 0 && IsUtf8Trail(static_cast<unsigned char>(text[length]))) {
        --length;
    }
    return length;
}

void SplitPath(const char* path, char* drive, char* directory, char* name, char* extension) {
    const PathParts parts = SplitPathParts(ViewOf(path));
    StorePart(parts.drive, drive, kSplitDriveSize - 1);
    StorePart(parts.directory, directory, kSplitPartLimit);
    StorePart(parts.name, name, kSplitPartLimit);
    StorePart(parts.extension, extension, kSplitPartLimit);
}

void SplitPath(const ComString& path, ComString* drive, ComString* directory, ComString* name,
               ComString* extension) {
    // A copy, so that an out that is the path itself leaves the views valid.
    const PooledString text = path.Text();
    const PathParts parts = SplitPathParts(text);
    StorePart(parts.drive, drive);
    StorePart(parts.directory, directory);
    StorePart(parts.name, name);
    StorePart(parts.extension, extension);
}

void MakePath(char* out, std::size_t size, const char* drive, const char* directory,
              const char* name, const char* extension) {
    if (out == nullptr || size == 0) {
        return;
    }
    // The parts are joined in a separate buffer before out is written, so they may lie in out
    // itself. A size of 1 stores only the NUL.
    const PooledString joined =
        JoinParts(ViewOf(drive), ViewOf(directory), ViewOf(name), ViewOf(extension));
    StorePart(joined, out, size - 1);
}

void MakePath(ComString* out, const ComString* drive, const ComString* directory,
              const ComString* name, const ComString* extension) {
    const PooledString joined =
        JoinParts(ViewOf(drive), ViewOf(directory), ViewOf(name), ViewOf(extension));
    StorePart(joined, out);
}

bool GetPathExtension(const ComString& path, ComString* out) {
    if (HoldsNul(path.Text())) {
        return false;
    }
    const PathParts parts = SplitPathParts(path.Text());
    StorePart(parts.extension, out);
    return !parts.extension.empty();
}

bool GetDriveRoot(const ComString& path, ComString* out) {
    const PathParts parts = SplitPathParts(path.Text());
    if (HoldsNul(path.Text()) || parts.drive.empty()) {
        return false;
    }
    PooledString root(parts.drive);
    root += '\\';
    StorePart(root, out);
    return true;
}

bool GetPathDirectory(const ComString& path, ComString* out) {
    if (HoldsNul(path.Text())) {
        return false;
    }
    const PathParts parts = SplitPathParts(path.Text());
    PooledString directory(parts.drive);
    directory += parts.directory;
    StorePart(directory, out);
    return !directory.empty();
}

bool GetPathFileName(const ComString& path, ComString* out, bool withExtension) {
    if (HoldsNul(path.Text())) {
        return false;
    }
    const PathParts parts = SplitPathParts(path.Text());
    PooledString name(parts.name);
    if (withExtension) {
        name += parts.extension;
    }
    StorePart(name, out);
    return !name.empty();
}
