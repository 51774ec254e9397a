/*
 * Calls a function by its index in an object's table, as a 32-bit x86 host would, and turns a
 * library exception into a return value. CallAsHost saves a resume point and arms the vectored
 * handler; on a matching exception the handler redirects the thread to ResumeHostFrame, which
 * jumps back to that point. The static variables carry the state between these steps.
 */
#include "HostFrame.h"

#include <setjmp.h>
#include <windows.h>

// The low byte is ignored: 0xE04B5012 matches the base, 0xE04B5100 does not.
#define LIBRARY_CODE_MASK 0xFFFFFF00u
#define LIBRARY_CODE_BASE 0xE04B5000u

// With thiscall the callee removes the stack arguments, so the count must match the slot's real
// signature or the stack pointer ends up wrong.
typedef unsigned(__attribute__((thiscall)) * Slot0)(void*);
typedef unsigned(__attribute__((thiscall)) * Slot1)(void*, unsigned);
typedef unsigned(__attribute__((thiscall)) * Slot2)(void*, unsigned, unsigned);
typedef unsigned(__attribute__((thiscall)) * Slot3)(void*, unsigned, unsigned, unsigned);
typedef unsigned(__attribute__((cdecl)) * FormatSlot)(void*, const char*, ...);

// One call at a time, on the test's thread.
static jmp_buf g_resume;
static volatile int g_armed;
static volatile unsigned g_seenCode;
static void* volatile g_chainAtCall;
static PVOID g_handler;

static void* ExceptionChain(void) {
    return (void*)__readfsdword(0);
}

// Runs in place of the instruction after the raise, on the raising stack:
// back to the frame of CallSlotAsHost, with the handler chain it had.
static void ResumeHostFrame(void) {
    // Handler records registered since the call lie in stack frames that the jump abandons, so the
    // chain must go back to its earlier head first.
    __writefsdword(0, (DWORD)(ULONG_PTR)g_chainAtCall);
    longjmp(g_resume, 1);
}

static LONG CALLBACK SeeLibraryException(EXCEPTION_POINTERS* pointers) {
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (!g_armed || (code & LIBRARY_CODE_MASK) != LIBRARY_CODE_BASE) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    g_armed = 0;
    g_seenCode = code;
    // Only the instruction pointer changes. No call leads to ResumeHostFrame, so it has no return
    // address and must leave through longjmp.
    pointers->ContextRecord->Eip = (DWORD)(ULONG_PTR)&ResumeHostFrame;
    return EXCEPTION_CONTINUE_EXECUTION;
}

struct SlotCall {
    void* object;
    int slot;
    int count;
    const unsigned* arguments;
};

static unsigned CallSlot(const void* context) {
    const struct SlotCall* call = (const struct SlotCall*)context;
    void** table = *(void***)call->object;
    const unsigned* a = call->arguments;
    switch (call->count) {
    case 0:
        return ((Slot0)table[call->slot])(call->object);
    case 1:
        return ((Slot1)table[call->slot])(call->object, a[0]);
    case 2:
        return ((Slot2)table[call->slot])(call->object, a[0], a[1]);
    // Any count other than 0, 1 or 2 reads three arguments.
    default:
        return ((Slot3)table[call->slot])(call->object, a[0], a[1], a[2]);
    }
}

struct FormatCall {
    void* object;
    int slot;
    const char* format;
    double value;
};

static unsigned CallFormatSlot(const void* context) {
    const struct FormatCall* call = (const struct FormatCall*)context;
    void** table = *(void***)call->object;
    return ((FormatSlot)table[call->slot])(call->object, call->format, call->value);
}

// Makes the call with the handler armed; a library exception comes back
// here through ResumeHostFrame.
static unsigned CallAsHost(unsigned (*call)(const void*), const void* context,
                           unsigned* result) {
    // Registered once and kept for later calls; g_armed makes it pass exceptions on between them.
    if (g_handler == NULL) {
        g_handler = AddVectoredExceptionHandler(1, SeeLibraryException);
    }
    g_seenCode = 0;
    g_chainAtCall = ExceptionChain();
    // An exception arrives here as the second return of setjmp. *result is then left unwritten,
    // and the code returned is never 0, which stands for a normal return.
    if (setjmp(g_resume) != 0) {
        return g_seenCode;
    }
    g_armed = 1;
    const unsigned answer = call(context);
    g_armed = 0;
    *result = answer;
    return 0;
}

unsigned CallSlotAsHost(void* object, int slot, int count, const unsigned* arguments,
                        unsigned* result) {
    const struct SlotCall call = {object, slot, count, arguments};
    return CallAsHost(CallSlot, &call, result);
}

unsigned CallFormatSlotAsHost(void* object, int slot, const char* format, double value,
                              unsigned* result) {
    const struct FormatCall call = {object, slot, format, value};
    return CallAsHost(CallFormatSlot, &call, result);
}
