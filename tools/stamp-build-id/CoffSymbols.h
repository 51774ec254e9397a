#pragma once

#include <cstdint>

#include "memory/PooledAllocator.h"

// The COFF symbol table that a module built with debug information carries
// behind its sections (with the string table that holds the long names of
// its debug sections). Rewriting the resources moves the sections that come
// after them, and with them this table, without always updating the file
// header's pointer to it; the debug sections' names, and so the debug
// information, are then lost. A snapshot taken before the rewrite finds the
// table again afterwards and sets the pointer right.
class CoffSymbols {
public:
    // Reads the table of the module file; a module without one (or one that
    // cannot be read) gives an empty snapshot.
    explicit CoffSymbols(const wchar_t* modulePath);

    // Makes the module's header point at the table again. True when it
    // already did, after the fix, and for an empty snapshot.
    bool RestorePointer(const wchar_t* modulePath) const;

private:
    PooledString table_;
    std::uint32_t offset_ = 0;
    // The section whose data starts last before the table, and where it started.
    std::uint32_t precedingSectionOffset_ = 0;
    std::uint32_t precedingSectionIndex_ = 0;
};
