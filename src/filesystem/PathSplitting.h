#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// Splitting a path into drive, directory, name and extension and joining
// the four again. Paths are UTF-8 bytes; "\\" and "/" both separate, and
// where a separator is added it is "\\".

bool IsPathSeparator(char c);

// A string that holds a NUL is no path: the system would see only the text
// in front of it, so every path operation on strings refuses it.
bool HoldsNul(std::string_view text);

// The longest part the byte form of SplitPath stores, without its NUL.
constexpr std::size_t kSplitPartLimit = 255;
// Bytes a byte-form SplitPath out must hold: a drive and its NUL, or any
// other part and its NUL.
constexpr std::size_t kSplitDriveSize = 3;
constexpr std::size_t kSplitPartSize = kSplitPartLimit + 1;

// The four parts of a path, as views into it. The drive is the first two
// bytes when the second is ":"; the directory keeps its final separator; the
// extension starts at the last "." behind the last separator.
struct PathParts {
    std::string_view drive;
    std::string_view directory;
    std::string_view name;
    std::string_view extension;
};
PathParts SplitPathParts(std::string_view path);

// The length of the share root of a UNC path: \\server\share and the
// separator behind the share when one follows. 0 for a path without two
// leading separators, a server and a share.
std::size_t ShareRootLength(std::string_view path);

// The root of the volume a path is on: the drive and "\\", or the share root
// with a final separator. Empty for a path with neither.
PooledString VolumeRootOf(std::string_view path);

// The length of the longest start of text of at most limit bytes that ends
// on a UTF-8 character boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);

// Byte form: each out may be null; drive needs kSplitDriveSize bytes, the
// others kSplitPartSize. Parts longer than kSplitPartLimit are cut on a
// character boundary.
void SplitPath(const char* path, char* drive, char* directory, char* name, char* extension);
// String form: each out may be null; parts are never cut.
void SplitPath(const ComString& path, ComString* drive, ComString* directory, ComString* name,
               ComString* extension);

// Byte form: writes at most size bytes with the NUL; a result that does not
// fit is cut on a character boundary. Any part may be null.
void MakePath(char* out, std::size_t size, const char* drive, const char* directory,
              const char* name, const char* extension);
// String form: any part may be null; the result is never cut.
void MakePath(ComString* out, const ComString* drive, const ComString* directory,
              const ComString* name, const ComString* extension);

// These four answer false, with out unchanged, for a path holding a NUL.
// The extension with its dot; true when there is one.
bool GetPathExtension(const ComString& path, ComString* out);
// The drive followed by "\\"; true when the path has a drive.
bool GetDriveRoot(const ComString& path, ComString* out);
// Drive and directory; true when not empty.
bool GetPathDirectory(const ComString& path, ComString* out);
// The name, with its extension when asked; true when not empty.
bool GetPathFileName(const ComString& path, ComString* out, bool withExtension);
