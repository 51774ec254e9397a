#include "filesystem/DirectoryOperations.h"

#include <windows.h>

#include "filesystem/CallPath.h"
#include "filesystem/FileOperations.h"
#include "filesystem/FindEntry.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "memory/PooledAllocator.h"

namespace {

const DirectoryEntryTable& Entries() {
    return WideDirectoryEntryPoints::Table();
}

ComString WithSeparator(const ComString& path) {
    ComString text(path);
    if (text.Text().size() == 0 || !IsPathSeparator(text.Text().back())) {
        text.Append("\\", 1);
    }
    return text;
}

ComString Joined(const ComString& directory, const ComString& name) {
    ComString path(directory);
    path.Append(name.Text().data(), name.Text().size());
    return path;
}

// Creation and removal take the same form, so that an undo reaches what
// the creation made.
bool UsesWideDirectoryCalls() {
    return Entries().createDirectoryW != nullptr && Entries().removeDirectoryW != nullptr;
}

// A path that cannot be turned into a system name fails here without any system call.
bool MakeDirectory(const ComString& path) {
    const bool wide = UsesWideDirectoryCalls();
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return false;
    }
    return wide ? Entries().createDirectoryW(name.Wide(), nullptr) != FALSE
                : CreateDirectoryA(name.Ansi(), nullptr) != FALSE;
}

bool RemoveOneDirectory(const ComString& path, bool wide) {
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return false;
    }
    return wide ? Entries().removeDirectoryW(name.Wide()) != FALSE
                : RemoveDirectoryA(name.Ansi()) != FALSE;
}

// The part of a path that is never created: a share root, a drive and its
// root separator, or a leading separator.
std::size_t RootLength(std::string_view text) {
    if (text.size() >= 3 && text[0] == '\\' && text[1] == '\\' && text[2] != '\\') {
        const std::size_t share = ShareRootLength(text);
        // Without a recognised share root the whole text counts as root, which leaves the creation
        // loop nothing to make.
        return share == 0 ? text.size() : share;
    }
    if (text.size() >= 2 && text[1] == ':') {
        return text.size() >= 3 && IsPathSeparator(text[2]) ? 3 : 2;
    }
    return !text.empty() && IsPathSeparator(text[0]) ? 1 : 0;
}

// A creation that failed because a directory is there already (made
// meanwhile, or a root the listing test cannot see) leaves it to be used.
bool IsExistingDirectory(const ComString& path, DWORD error) {
    return error == ERROR_ALREADY_EXISTS && HasFileAttributes(path, FileAttributeDirectory);
}

// Runs from the last created to the first, since a directory can be removed only once it is empty.
// Results are ignored: one that has been filled meanwhile stays.
void Undo(const PooledVector<ComString>& created) {
    const bool wide = UsesWideDirectoryCalls();
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        RemoveOneDirectory(*it, wide);
    }
}

struct Contents {
    PooledVector<ComString> directories;
    PooledVector<ComString> links;
    PooledVector<ComString> files;
};

Contents ContentsOf(const ComString& directory) {
    Contents contents;
    ComString pattern(directory);
    pattern.Append("*", 1);
    FindState* state = FindFirstEntry(pattern);
    for (bool more = state != nullptr; more; more = FindNextEntry(state)) {
        const ComString& name = state->name;
        if (name.Text() == "." || name.Text() == "..") {
            continue;
        }
        if (!state->isDirectory) {
            contents.files.push_back(name);
        } else if (state->isLink) {
            contents.links.push_back(name);
        } else {
            contents.directories.push_back(name);
        }
    }
    CloseFind(state);
    return contents;
}

// Stops at the first failure, and what was removed by then stays removed.
bool RemoveContents(const ComString& directory) {
    const Contents contents = ContentsOf(directory);
    const bool wide = Entries().removeDirectoryW != nullptr;
    // A link is removed as an entry and never entered, so the contents of its target are left
    // alone.
    for (const ComString& link : contents.links) {
        if (!RemoveOneDirectory(Joined(directory, link), wide)) {
            return false;
        }
    }
    for (const ComString& name : contents.directories) {
        if (!RemoveDirectoryTree(Joined(directory, name), true)) {
            return false;
        }
    }
    for (const ComString& name : contents.files) {
        if (!DeleteFileAt(Joined(directory, name))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool DirectoryExists(const ComString& path) {
    ComString pattern = WithSeparator(path);
    pattern.Append("*", 1);
    return AnyMatch(pattern);
}

bool CreateDirectoryPath(const ComString& path) {
    if (path.Text().size() == 0) {
        return false;
    }
    const ComString text = WithSeparator(path);
    // A view into text, which therefore must not change while the loop runs.
    const std::string_view whole = text.Text();
    PooledVector<ComString> created;
    // For "C:\a\b" the text is "C:\a\b\" and the root length 3, so the separators at 4 and 6 yield
    // "C:\a\" and then "C:\a\b\". Parents come first because a directory can be created only
    // inside an existing one.
    for (std::size_t i = RootLength(whole); i < whole.size(); ++i) {
        if (!IsPathSeparator(whole[i])) {
            continue;
        }
        const ComString built(text.Text().data(), static_cast<std::uint32_t>(i + 1));
        if (DirectoryExists(built)) {
            continue;
        }
        if (MakeDirectory(built)) {
            // Only directories made by this call are recorded, so Undo cannot remove one that was
            // there before.
            created.push_back(built);
        } else if (!IsExistingDirectory(built, GetLastError())) {
            Undo(created);
            return false;
        }
    }
    return true;
}

bool EnsureDirectory(const ComString& path) {
    return DirectoryExists(path) || CreateDirectoryPath(path);
}

bool RemoveDirectoryTree(const ComString& path, bool recursive) {
    const ComString directory = WithSeparator(path);
    const bool wide = Entries().removeDirectoryW != nullptr;
    // Plain removal is tried first: it is enough for an empty directory, and for a link it takes
    // away the link itself.
    if (RemoveOneDirectory(directory, wide)) {
        return true;
    }
    if (!recursive) {
        return false;
    }
    // Read before the tests below, whose own system calls may replace it.
    const DWORD error = GetLastError();
    // These are the cases that emptying cannot help or must not touch: nothing there, a
    // write-protected medium, or a link, whose contents belong to its target.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_WRITE_PROTECT || !DirectoryExists(directory) || IsDirectoryLink(directory)) {
        return false;
    }
    // The directory itself goes last, and only if everything in it could be removed.
    return RemoveContents(directory) && RemoveOneDirectory(directory, wide);
}

bool MoveDirectory(const ComString& from, const ComString& to) {
    return MovePath(from, to, Entries().moveFileExW);
}
