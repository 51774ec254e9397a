#pragma once

#include <windows.h>

#include "string/ComString.h"

// One running search of the system's find functions, W or A form as
// WideDirectoryEntryPoints says when the search starts; the whole search
// keeps that form.
struct FindState {
    ComString name;              // the current match's name, UTF-8, without directory
    bool isDirectory = false;    // the match carries the directory attribute
    bool isLink = false;         // the match carries the reparse-point attribute
    ComString pattern;           // what the search was started with
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool wide = false;
};

// Starts a search; null when nothing matches or the search fails. The
// caller ends it with CloseFind.
FindState* FindFirstEntry(const ComString& pattern);
// Moves to the next match; false at the end (the state is kept as it was).
bool FindNextEntry(FindState* state);
// Ends the search and frees the state; null does nothing.
void CloseFind(FindState* state);

// Whether anything matches the pattern.
bool AnyMatch(const ComString& pattern);

// Whether a long name matches a listing pattern. The system also matches
// through the short (8.3) names it makes up, so "*.txt" finds "x.txtx";
// the listings keep only what matches the name itself. A name without a dot
// also matches as if it ended in one, so "*.*" and "*." keep their
// meaning.
bool MatchesLongName(const ComString& name, const ComString& pattern);
