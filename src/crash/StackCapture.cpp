/*
 * Collects return addresses by stepping the symbol library's walker along a 32-bit x86 stack.
 * CaptureCurrentStack fills a context from its own registers, loads the library and passes on to
 * CaptureStackAddresses, which drives a SymbolStackWalk until the room is full or the walk ends.
 * CaptureStackAddresses loads nothing itself, so a caller that brings its own context must have
 * loaded g_debugLibraries first.
 */
#include "crash/StackCapture.h"

#include "crash/DebugLibraries.h"
#include "crash/ModuleSymbols.h"

SymbolStackWalk::SymbolStackWalk(CONTEXT* context, HANDLE process, HANDLE thread)
    : context_(context), process_(process), thread_(thread), frame_() {
    frame_.AddrPC.Offset = context->Eip;
    frame_.AddrPC.Mode = AddrModeFlat;
    frame_.AddrStack.Offset = context->Esp;
    frame_.AddrStack.Mode = AddrModeFlat;
    frame_.AddrFrame.Offset = context->Ebp;
    frame_.AddrFrame.Mode = AddrModeFlat;
}

bool SymbolStackWalk::Next() {
    const DebugLibraries& libraries = g_debugLibraries;
    if (libraries.stackWalk == nullptr) {
        return false;
    }
    return libraries.stackWalk(IMAGE_FILE_MACHINE_I386, process_, thread_, &frame_, context_,
                               nullptr, &FunctionTableOnDemand, &ModuleBaseOnDemand,
                               nullptr) &&
           frame_.AddrFrame.Offset != 0;
}

void CaptureStackAddresses(CONTEXT* context, DWORD* addresses, std::uint32_t* count,
                           HANDLE process, HANDLE thread) {
    std::uint32_t stored = 0;
    if (g_debugLibraries.stackWalk != nullptr) {
        SymbolStackWalk walk(context, process, thread);
        // The room is tested before the step: with room for 2, the first frame is skipped, the
        // next two are stored and no further step is made.
        for (bool first = true; stored < *count && walk.Next(); first = false) {
            if (!first) {
                addresses[stored++] = walk.ProgramCounter();
            }
        }
    }
    *count = stored;
}

// Kept out of line with its own frame, so that the frame the walk starts
// from is this function's and the first stored address its caller's return.
__attribute__((noinline)) std::uint32_t CaptureCurrentStack(DWORD* addresses, std::uint32_t max) {
    CONTEXT context = {};
    DWORD stackPointer = 0;
    DWORD instruction = 0;
    // The instruction pointer cannot be read directly on x86, so the call pushes the address of
    // label 1 and the pop takes it, leaving the stack pointer at the value just saved.
    __asm__ volatile("movl %%esp, %0\n\t"
                     "call 1f\n"
                     "1:\n\t"
                     "popl %1"
                     : "=r"(stackPointer), "=r"(instruction));
    context.Ebp = reinterpret_cast<DWORD>(__builtin_frame_address(0));
    context.Esp = stackPointer;
    context.Eip = instruction;
    if (!g_debugLibraries.Load()) {
        return 0;
    }
    std::uint32_t count = max;
    CaptureStackAddresses(&context, addresses, &count, g_debugLibraries.processHandle,
                          GetCurrentThread());
    return count;
}
