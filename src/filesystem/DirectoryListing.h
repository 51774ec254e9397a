#pragma once

#include <cstdint>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

class DirectoryListing;
class VisitedDirectories;

enum class EntryKind : std::uint32_t {
    Directory = 4,
    File = 8,
};

struct DirectoryEntry {
    DirectoryListing* owner;
    ComString name;
    EntryKind kind;
};

// ListNames' flags.
enum ListFlags : std::uint32_t {
    ListDot = 1,
    ListDotDot = 2,
    ListDirectories = 4,
    ListFiles = 8,
};

using NameList = PooledVector<ComString>;

// A directory, a search pattern inside it and the entries found. The
// directory always ends with a separator (an empty one is "\\", the current
// drive's root); the pattern is "*" by default and whenever it is set
// empty. Names are kept only when the name itself matches the pattern (see
// MatchesLongName). "." and ".." are given for a drive root too, where the
// system reports neither, when the pattern is "*".
class DirectoryListing {
public:
    DirectoryListing(const ComString& directory, bool scanNow, bool includeDotDot, bool includeDot);

    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Always true.
    bool SetDirectory(const ComString& directory, bool rescan);
    void SetPattern(const ComString& pattern, bool rescan);

    // Fills the entries anew, dot entries first; false, with none, when the
    // search finds nothing.
    bool Scan();

    // Appends names to out (which is not emptied) as flags say; false when
    // the search finds nothing.
    bool ListNames(NameList* out, std::uint32_t flags);
    // Subdirectories only, with the dot entries flags asks for.
    bool ListSubdirectoryNames(NameList* out, std::uint32_t flags);

    // Appends the paths of the files below directory, depth first in the
    // system's order, each directory's own files before those of its
    // subdirectories. Files are filtered by the pattern on every level;
    // subdirectories are always found with "*". The directory's own files
    // count only with includeTopLevel. Always true; the listing's directory
    // and entries are left at the last directory visited.
    //
    // Directory links and junctions are followed, but every directory is
    // entered once, under the first path the walk meets it by: a link to an
    // ancestor, or to a directory walked already, is passed over, so a loop
    // of links ends and no file is reported twice.
    bool CollectFiles(const ComString& directory, NameList* out, bool includeTopLevel);

    const PooledVector<DirectoryEntry>& Entries() const { return entries_; }
    std::uint32_t Count() const { return count_; }
    const ComString& Directory() const { return directory_; }
    const ComString& Pattern() const { return pattern_; }

private:
    void CollectFilesAt(const ComString& directory, NameList* out, bool includeTopLevel,
                        std::uint32_t depth, VisitedDirectories& visited);
    ComString SearchPattern() const;
    bool Synthesises(bool wanted, bool seen) const;
    void PutInFront(const char* name);

    PooledVector<DirectoryEntry> entries_;
    std::uint32_t count_ = 0;
    ComString directory_;
    ComString pattern_;
    bool includeDotDot_;
    bool includeDot_;
};
