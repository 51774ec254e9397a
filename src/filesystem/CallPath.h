#pragma once

#include <windows.h>

#include "filesystem/PathText.h"
#include "string/ComString.h"

// The form of a path for one system call, UTF-16 when wide is true and ANSI
// otherwise, for callers that hold the path as const (SystemPath reads
// through KPString, which is not).
SystemPath CallPath(const ComString& path, bool wide);

// Moves from to to, across volumes too: through MoveFileExW when moveWide is
// given (a table's entry), else MoveFileA in the code page. False when the
// system refuses or a path cannot take the call's form.
bool MovePath(const ComString& from, const ComString& to,
              BOOL(WINAPI* moveWide)(LPCWSTR, LPCWSTR, DWORD));
