#pragma once

// A caller standing in for an MSVC-built host: HostFrame.c is built without
// unwind tables, so its frame is as opaque to g++'s unwinder as a host's.

#ifdef __cplusplus
extern "C" {
#endif

// Calls slot of object's table, thiscall, with count (0 to 3) 32-bit
// arguments. Answers 0 when the slot returned, its EAX in *result; when a
// structured exception with one of the library's codes (0xE04B50xx) ends
// the call, answers that code and leaves *result alone. A vectored handler
// sees the exception and resumes this frame; nothing else is caught.
unsigned CallSlotAsHost(void* object, int slot, int count, const unsigned* arguments,
                        unsigned* result);

// The same for a variadic slot (cdecl, the object as the first stack
// argument) given a format and one double, as a host calls Sprintf.
unsigned CallFormatSlotAsHost(void* object, int slot, const char* format, double value,
                              unsigned* result);

#ifdef __cplusplus
}
#endif
