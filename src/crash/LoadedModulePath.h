#pragma once

#include <windows.h>

#include "string/ComString.h"

// The file path of any loaded module as UTF-8, through the wide call, so a
// path outside the code page arrives whole; empty when the handle names no
// module. (The executable's own path is GetModuleFilePath's.)
ComString LoadedModulePath(HMODULE module);
