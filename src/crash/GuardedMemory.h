#pragma once

#include <cstddef>

// The one way the crash reporter reads memory that may not be there: stack
// bytes, code bytes, image headers, frame chains and pointers a caller asks
// about. A range is read only when every page of it is committed, neither a
// guard page nor a no-access page, and the copy itself goes through the
// system (ReadProcessMemory on this process), which answers false instead of
// faulting when a page goes away meanwhile. No exception is ever raised, and
// a guard page is never touched, so its guard stays armed.

// True when every page of [address, address + size) is committed and
// readable (writable as well when forWriting). A size of 0 is accessible.
bool IsRangeAccessible(const void* address, std::size_t size, bool forWriting);

// Copies size bytes from address into buffer; false, with buffer's content
// unspecified, when any byte cannot be read.
bool ReadGuarded(const void* address, void* buffer, std::size_t size);

// The 32-bit value at address; false when it cannot be read.
bool ReadGuardedWord(const void* address, unsigned long* value);
