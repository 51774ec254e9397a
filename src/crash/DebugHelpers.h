#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "com/KPUnknown.h"
#include "string/KPString.h"

// Small helpers for debugging beside the crash filter. They write to the
// debugger's output only; the filter itself uses IsDebuggerAttached.

// Formats printf-style (at most 1023 bytes) and hands the text to the
// debugger's output when it is not empty; answers whether it was not.
bool DebugPrint(const char* format, ...);
bool DebugPrintString(KPString* text);

// Tells an attached debugger a thread's name (exception 0x406D1388); always
// returns, with or without a debugger.
void SetDebuggerThreadName(const char* name, DWORD threadId);

// True when address lies on the calling thread's stack at or above the
// current stack position.
bool IsOnCurrentStack(const void* address);

using DebugEventHook = void (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uint32_t);
void SetDebugEventHook(DebugEventHook hook);
// Calls the hook, when one is set, with the first, second, third, sixth and
// seventh value; answers 1.
std::uint32_t ForwardDebugEvent(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t d, std::uint32_t e, std::uint32_t f,
                                std::uint32_t g);

// True when every byte of the range is committed memory that can be read
// (written): never a guard page, never a no-access page, never a fault.
bool IsReadable(const void* pointer, std::size_t size);
bool IsWritable(void* pointer, std::size_t size);
// Not null, its first 4 bytes readable and the byte its first word points
// at readable: the shape of an object with a table pointer.
bool IsValidObjectPointer(const void* pointer);
// False for null; otherwise adds a reference and, when the count went above
// 1, takes it back and answers true.
bool IsObjectAlive(KPUnknown* object);

// Whether a debugger was attached when the system was first asked; asked
// once, remembered after.
bool IsDebuggerAttached();
// Removes every unhandled-exception filter and ends the process with exit
// code 0xFFFFFFFF. Does not return.
[[noreturn]] void TerminateAfterCrash();
