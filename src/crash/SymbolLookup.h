#pragma once

#include <windows.h>
#include <dbghelp.h>

#include <cstdint>

#include "string/ComString.h"

// The symbol and the source line the symbol library knows for an address,
// with its names made UTF-8. Both lookups go through the process's symbol
// handler, which must be initialised.
struct SymbolAtAddress {
    ComString name;
    std::uint32_t displacement = 0;
    bool hasLine = false;
    ComString file;  // full path of the source file
    std::uint32_t line = 0;
};

// True when the symbol is known; the line is looked up as well when the
// library offers it.
bool LookUpSymbol(DWORD address, SymbolAtAddress& found);
