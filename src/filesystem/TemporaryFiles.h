#pragma once

#include "string/ComString.h"

// The temporary directory and new, empty temporary files in it, named
// directory, prefix, number and extension ("%s%s%d%s"). The number starts
// at the current time in seconds and counts down while names are taken;
// creating the file new makes the name unique among concurrent callers.

// out = the system's temporary directory (with its final separator), in
// its long form when the system can give one. False, with out unchanged,
// when the directory cannot be had.
bool GetTempDirectory(ComString* out);

// prefixAndResult holds the prefix (cut to 244 bytes; "TQ_" when empty) and
// receives the new file's path. extension null means ".tmp". False, with
// prefixAndResult unchanged, when no temporary directory can be had or
// 10000 names were taken.
bool CreateTempFile(ComString* prefixAndResult, const char* extension);

// The same in directory, which is used as it is (no separator is added).
bool CreateTempFileIn(const ComString& directory, ComString* prefixAndResult,
                      const char* extension);
