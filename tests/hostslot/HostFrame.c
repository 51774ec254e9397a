#include "HostFrame.h"

#include <setjmp.h>
#include <windows.h>

#define LIBRARY_CODE_MASK 0xFFFFFF00u
#define LIBRARY_CODE_BASE 0xE04B5000u

typedef unsigned(__attribute__((thiscall)) * Slot0)(void*);
typedef unsigned(__attribute__((thiscall)) * Slot1)(void*, unsigned);
typedef unsigned(__attribute__((thiscall)) * Slot2)(void*, unsigned, unsigned);
typedef unsigned(__attribute__((thiscall)) * Slot3)(void*, unsigned, unsigned, unsigned);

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
    pointers->ContextRecord->Eip = (DWORD)(ULONG_PTR)&ResumeHostFrame;
    return EXCEPTION_CONTINUE_EXECUTION;
}

static unsigned CallSlot(void* object, int slot, int count, const unsigned* a) {
    void** table = *(void***)object;
    switch (count) {
    case 0:
        return ((Slot0)table[slot])(object);
    case 1:
        return ((Slot1)table[slot])(object, a[0]);
    case 2:
        return ((Slot2)table[slot])(object, a[0], a[1]);
    default:
        return ((Slot3)table[slot])(object, a[0], a[1], a[2]);
    }
}

unsigned CallSlotAsHost(void* object, int slot, int count, const unsigned* arguments,
                        unsigned* result) {
    if (g_handler == NULL) {
        g_handler = AddVectoredExceptionHandler(1, SeeLibraryException);
    }
    g_seenCode = 0;
    g_chainAtCall = ExceptionChain();
    if (setjmp(g_resume) != 0) {
        return g_seenCode;
    }
    g_armed = 1;
    const unsigned answer = CallSlot(object, slot, count, arguments);
    g_armed = 0;
    *result = answer;
    return 0;
}
