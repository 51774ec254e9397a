#pragma once

#include <cstddef>

#include "string/ComString.h"

// Joining a base directory and a relative path, removing "." and ".."
// components, and making paths absolute. After the "." components are
// dropped, ".." never climbs above the root of the path: a drive, a share
// (\\server\share), a device behind \\?\ or \\.\, a share behind
// \\?\UNC\, or the first component of a relative path. Such a path has no
// full form, and neither has one whose share root lacks its server or its
// share.

// The work space of the joins: a base or a joined text of this many bytes or
// more has no full form.
constexpr std::size_t kCombineLimit = 521;

// Joins base (may be null) and path and removes "." and ".." components.
// With out null the result is in a new buffer of LibAlloc, which the caller
// gives back with LibFree; otherwise out receives it when it fits size
// bytes with its NUL. Null when the path is null, a limit is hit, ".."
// climbs above a root or the first component, or it does not fit.
char* CombinePath(char* out, const char* path, std::size_t size, const char* base);

// The path made absolute against the current drive and its directory.
char* FullPath(char* out, const char* path, std::size_t size);

// A clean absolute path copied as it is (when it fits size - 1 bytes with
// room to spare); otherwise CombinePath with base, or FullPath without one.
// Null also for a size below 2.
char* GetFullPath(char* out, const char* path, std::size_t size, const char* base);

// True for "X:\\..." or "\\\\..." holding no component that starts with a dot.
bool IsCleanAbsolutePath(const char* path);

// String forms: false, with out unchanged, where the byte forms give null
// and for a path or base holding a NUL. FullPath and GetFullPath give a
// result of at most 519 bytes, as a byte form's 520-byte buffer holds; a
// clean absolute path is taken as it is.
bool CombinePath(ComString* out, const ComString& path, const ComString* base);
bool FullPath(ComString* out, const ComString& path);
bool GetFullPath(ComString* out, const ComString& path, const ComString* base);

// Whether two paths name the same file by their full forms, ignoring case.
// Paths without a full form are equal only when their texts are; a path
// holding a NUL equals none.
bool PathsEqual(const ComString& a, const ComString& b);
