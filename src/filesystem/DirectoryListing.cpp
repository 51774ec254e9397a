#include "filesystem/DirectoryListing.h"

#include <algorithm>
#include <functional>
#include <set>

#include "filesystem/FileOperations.h"
#include "filesystem/FindEntry.h"
#include "filesystem/PathSplitting.h"

namespace {

const char kAllPattern[] = "*";

ComString DirectoryWithSeparator(const ComString& directory) {
    ComString text(directory);
    if (text.Text().size() == 0 || !IsPathSeparator(text.Text().back())) {
        text.Append("\\", 1);
    }
    return text;
}

bool IsDot(const ComString& name) {
    return name.Text() == ".";
}

bool IsDotDot(const ComString& name) {
    return name.Text() == "..";
}

// The matches of a search, for one pass over them; the search ends with the
// object.
class Search {
public:
    explicit Search(const ComString& pattern) : state_(FindFirstEntry(pattern)) {}
    ~Search() { CloseFind(state_); }
    // A copy would close the same search state a second time.
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    bool Found() const { return state_ != nullptr; }
    // Dereferences state_, so it may be called only after Found has answered true.
    const FindState& Current() const { return *state_; }
    bool Next() { return FindNextEntry(state_); }

private:
    FindState* state_;
};

}  // namespace

// The directories a walk has entered, by identity, so that no link leads it
// into one of them again.
class VisitedDirectories {
public:
    // Whether the walk is to enter the directory: true the first time its
    // identity is met. A directory whose identity cannot be read is entered
    // unless it is a link, since only a link can lead back.
    bool Enter(const ComString& directory) {
        FileIdentity identity;
        if (!IdentifyFile(directory, &identity)) {
            return !IsDirectoryLink(directory);
        }
        return entered_.insert(identity).second;
    }

private:
    std::set<FileIdentity, std::less<FileIdentity>, PooledAllocator<FileIdentity>> entered_;
};

DirectoryListing::DirectoryListing(const ComString& directory, bool scanNow, bool includeDotDot,
                                   bool includeDot)
    : directory_(DirectoryWithSeparator(directory)),
      pattern_(kAllPattern),
      includeDotDot_(includeDotDot),
      includeDot_(includeDot) {
    if (scanNow) {
        Scan();
    }
}

bool DirectoryListing::SetDirectory(const ComString& directory, bool rescan) {
    directory_ = DirectoryWithSeparator(directory);
    if (rescan) {
        Scan();
    }
    return true;
}

void DirectoryListing::SetPattern(const ComString& pattern, bool rescan) {
    pattern_ = pattern.Text().size() == 0 ? ComString(kAllPattern) : pattern;
    if (rescan) {
        Scan();
    }
}

ComString DirectoryListing::SearchPattern() const {
    ComString text(directory_);
    text.Append(pattern_.Text().data(), pattern_.Text().size());
    return text;
}

// A dot entry is made up only for the pattern "*": with "*.txt" a missing ".." is simply no match.
bool DirectoryListing::Synthesises(bool wanted, bool seen) const {
    return wanted && !seen && pattern_.Text() == kAllPattern;
}

void DirectoryListing::PutInFront(const char* name) {
    const bool present = std::any_of(entries_.begin(), entries_.end(), [&](const DirectoryEntry& e) {
        return e.name.Text() == name;
    });
    if (!present) {
        entries_.insert(entries_.begin(), DirectoryEntry{this, ComString(name), EntryKind::Directory});
        // count_ is kept by hand, so every change to entries_ has to change it too.
        ++count_;
    }
}

bool DirectoryListing::Scan() {
    entries_.clear();
    count_ = 0;
    Search search(SearchPattern());
    if (!search.Found()) {
        return false;
    }
    bool seenDot = false;
    bool seenDotDot = false;
    do {
        const FindState& match = search.Current();
        // The system's search can also match a short 8.3 name, so the long name is tested again.
        // In this loop continue still runs search.Next(), so skipping a match moves on to the next
        // one.
        if (!MatchesLongName(match.name, pattern_)) {
            continue;
        }
        // A dot entry that the search reports is noted as seen even when it is left out. If it is
        // wanted, it is stored here like any directory, and the note keeps it from being added
        // twice.
        if (match.isDirectory && !seenDot && IsDot(match.name)) {
            seenDot = true;
            if (!includeDot_) {
                continue;
            }
        } else if (match.isDirectory && !seenDotDot && IsDotDot(match.name)) {
            seenDotDot = true;
            if (!includeDotDot_) {
                continue;
            }
        }
        entries_.push_back(DirectoryEntry{
            this, match.name, match.isDirectory ? EntryKind::Directory : EntryKind::File});
        ++count_;
    } while (search.Next());
    // Each goes to the very front, so ".." has to come first for "." to end up ahead of it.
    if (Synthesises(includeDotDot_, seenDotDot)) {
        PutInFront("..");
    }
    if (Synthesises(includeDot_, seenDot)) {
        PutInFront(".");
    }
    return true;
}

bool DirectoryListing::ListNames(NameList* out, std::uint32_t flags) {
    Search search(SearchPattern());
    if (!search.Found()) {
        return false;
    }
    bool seenDot = false;
    bool seenDotDot = false;
    do {
        const FindState& match = search.Current();
        if (!MatchesLongName(match.name, pattern_)) {
            continue;
        }
        // Files are settled here, so the dot tests below see directories only.
        if (!match.isDirectory) {
            if (flags & ListFiles) {
                out->push_back(match.name);
            }
            continue;
        }
        if (!(flags & ListDirectories)) {
            continue;
        }
        if (!seenDot && IsDot(match.name)) {
            seenDot = true;
            if (!(flags & ListDot)) {
                continue;
            }
        } else if (!seenDotDot && IsDotDot(match.name)) {
            seenDotDot = true;
            if (!(flags & ListDotDot)) {
                continue;
            }
        }
        out->push_back(match.name);
    } while (search.Next());
    // Same order as in Scan, so that "." lands before "..".
    if (Synthesises((flags & ListDotDot) != 0, seenDotDot)) {
        out->insert(out->begin(), ComString(".."));
    }
    if (Synthesises((flags & ListDot) != 0, seenDot)) {
        out->insert(out->begin(), ComString("."));
    }
    return true;
}

// Only the two dot flags pass through: ListFiles | ListDot (9) becomes ListDot | ListDirectories
// (5).
bool DirectoryListing::ListSubdirectoryNames(NameList* out, std::uint32_t flags) {
    return ListNames(out, (flags & (ListDot | ListDotDot)) | ListDirectories);
}

bool DirectoryListing::CollectFiles(const ComString& directory, NameList* out,
                                    bool includeTopLevel) {
    VisitedDirectories visited;
    visited.Enter(directory);  // the start is walked in any case
    CollectFilesAt(directory, out, includeTopLevel, 1, visited);
    return true;
}

void DirectoryListing::CollectFilesAt(const ComString& directory, NameList* out,
                                      bool includeTopLevel, std::uint32_t depth,
                                      VisitedDirectories& visited) {
    SetDirectory(directory, true);
    const ComString here = directory_;
    if (includeTopLevel || depth >= 2) {
        NameList files;
        ListNames(&files, ListFiles);
        for (const ComString& name : files) {
            ComString path(here);
            path.Append(name.Text().data(), name.Text().size());
            out->push_back(std::move(path));
        }
    }
    const ComString pattern = pattern_;
    pattern_ = kAllPattern;
    NameList subdirectories;
    ListSubdirectoryNames(&subdirectories, 0);
    pattern_ = pattern;
    for (const ComString& name : subdirectories) {
        ComString sub(here);
        sub.Append(name.Text().data(), name.Text().size());
        sub.Append("\\", 1);
        if (visited.Enter(sub)) {
            CollectFilesAt(sub, out, includeTopLevel, depth + 1, visited);
        }
    }
}
