#pragma once

#include <windows.h>
#include <dbghelp.h>

#include <cstdint>

// One walk of the symbol library along a thread's stack, frame by frame,
// from the registers of a context. The context is the walk's own: the
// symbol library changes it as it goes.
class SymbolStackWalk {
public:
    SymbolStackWalk(CONTEXT* context, HANDLE process, HANDLE thread);

    // Moves to the next frame; false when there is none (no walker, a failed
    // step or a frame address of 0).
    bool Next();
    DWORD ProgramCounter() const { return frame_.AddrPC.Offset; }

private:
    CONTEXT* context_;
    HANDLE process_;
    HANDLE thread_;
    STACKFRAME frame_;
};

// The return addresses of a walk from context, at most *count of them; the
// first frame found (the context's own instruction) is never stored. *count
// becomes the number stored; 0 when the symbol library has no walker.
void CaptureStackAddresses(CONTEXT* context, DWORD* addresses, std::uint32_t* count,
                           HANDLE process, HANDLE thread);

// The return addresses of the calling thread, starting with the return into
// the function that called this one; answers the number stored (at most max,
// 0 when the symbol library cannot be loaded).
std::uint32_t CaptureCurrentStack(DWORD* addresses, std::uint32_t max);
