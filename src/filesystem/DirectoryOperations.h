#pragma once

#include "string/ComString.h"

// Creating, testing, removing and moving directories named by UTF-8 paths,
// through the W calls when WideDirectoryEntryPoints has them.

// Whether the directory holds anything the system can list (an existing
// directory lists at least "." except at a drive root).
bool DirectoryExists(const ComString& path);

// Creates every missing directory of path, front to back. A drive root or
// a share root is never created; a directory that exists already (also one
// that appears while the path is made) is used as it is. When a creation
// fails, every directory this call created is removed again, newest first,
// and the answer is false.
bool CreateDirectoryPath(const ComString& path);

// True when the directory exists or could be created.
bool EnsureDirectory(const ComString& path);

// Removes an empty directory, or with recursive set a whole tree:
// subdirectories first, then files, then the directory itself. Stops at the
// first item it cannot remove; what went before stays removed. A directory
// link (reparse point) is never descended into: the link itself is removed
// or the answer is false, so the folder it points to is never touched.
bool RemoveDirectoryTree(const ComString& path, bool recursive);

bool MoveDirectory(const ComString& from, const ComString& to);
