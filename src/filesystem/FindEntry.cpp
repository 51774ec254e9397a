#include "filesystem/FindEntry.h"

#include <cwchar>
#include <new>

#include "filesystem/CallPath.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "filesystem/Wildcard.h"

namespace {

void TakeMatch(const WIN32_FIND_DATAW& data, FindState* state) {
    state->name = Utf8FromWide(data.cFileName, static_cast<std::uint32_t>(std::wcslen(data.cFileName)));
    state->isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state->isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void TakeMatch(const WIN32_FIND_DATAA& data, FindState* state) {
    state->name = Utf8FromAnsi(data.cFileName);
    state->isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state->isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

FindState* FindFirstEntry(const ComString& pattern) {
    const DirectoryEntryTable& entries = WideDirectoryEntryPoints::Table();
    // Both wide entries must exist before the search starts, since a handle opened in one form is
    // continued in that form.
    const bool wide = entries.findFirstFileW != nullptr && entries.findNextFileW != nullptr;
    const SystemPath name = CallPath(pattern, wide);
    if (!name.Valid()) {
        return nullptr;
    }
    FindState found;
    if (wide) {
        WIN32_FIND_DATAW data;
        found.handle = entries.findFirstFileW(name.Wide(), &data);
        if (found.handle != INVALID_HANDLE_VALUE) {
            TakeMatch(data, &found);
        }
    } else {
        WIN32_FIND_DATAA data;
        found.handle = FindFirstFileA(name.Ansi(), &data);
        if (found.handle != INVALID_HANDLE_VALUE) {
            TakeMatch(data, &found);
        }
    }
    if (found.handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    found.pattern = pattern;
    found.wide = wide;
    // The state is built locally and moved to the heap only after a match. If memory runs out, the
    // move never happens and the handle must be closed here, as no caller will get it.
    FindState* state = new (std::nothrow) FindState(std::move(found));
    if (state == nullptr) {
        FindClose(found.handle);
    }
    return state;
}

bool FindNextEntry(FindState* state) {
    if (state == nullptr) {
        return false;
    }
    if (state->wide) {
        WIN32_FIND_DATAW data;
        if (!WideDirectoryEntryPoints::Table().findNextFileW(state->handle, &data)) {
            return false;
        }
        TakeMatch(data, state);
        return true;
    }
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(state->handle, &data)) {
        return false;
    }
    TakeMatch(data, state);
    return true;
}

void CloseFind(FindState* state) {
    if (state == nullptr) {
        return;
    }
    if (state->handle != INVALID_HANDLE_VALUE) {
        FindClose(state->handle);
    }
    delete state;
}

// The first match of a pattern such as "dir\*" may be "." itself, and it counts.
bool AnyMatch(const ComString& pattern) {
    FindState* state = FindFirstEntry(pattern);
    if (state == nullptr) {
        return false;
    }
    CloseFind(state);
    return true;
}

bool MatchesLongName(const ComString& name, const ComString& pattern) {
    if (MatchWildcard(name, pattern, false)) {
        return true;
    }
    if (name.Text().find('.') != PooledString::npos) {
        return false;
    }
    ComString dotted(name);
    dotted.Append(".", 1);
    return MatchWildcard(dotted, pattern, false);
}
