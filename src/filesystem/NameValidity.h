#pragma once

#include <string_view>

#include "string/ComString.h"

// Whether a name or a whole path is acceptable to a kind of file system,
// and making a name acceptable. Everything works on UTF-8 bytes; bytes of
// 0x80 and above are ordinary characters.

// False for the nine characters < > : \\ / " | * ?
bool IsValidFileNameChar(char c);

// A device name of the system ("con", "nul", "com1", ...): the lower-cased
// name, without its trailing dots and spaces and cut at its first "." with
// the spaces in front of that dot, is one of them.
bool IsReservedDeviceName(std::string_view name);

// fileSystem null means "FAT". Names longer than 256 bytes, names with a
// character IsValidFileNameChar refuses, reserved names on FAT, HPFS and
// NTFS, and names of nothing but dots and spaces are invalid.
bool IsValidFileName(const ComString& name, const char* fileSystem);

// fileSystem null asks the volume the path lives on (its drive root or its
// share root). Only FAT, HPFS and NTFS paths can be valid; drive-rooted or
// UNC paths only, each component a valid name without "." or "..". A path
// holding a NUL is invalid.
bool IsValidPath(const ComString& path, const char* fileSystem);

// out = name without the characters IsValidFileNameChar refuses (after a
// trip through the ANSI code page on a system without wide calls), cut to
// 256 bytes on a character boundary, without trailing dots and spaces (the
// system drops them). False, with out unchanged, when what is left cannot
// be created as an ordinary file: empty or a device name.
bool MakeValidFileName(const ComString& name, ComString* out);
