#include "crash/CrashSite.h"

const NT_TIB* CurrentThreadBlock() {
    // FS points at the block; its Self field holds the block's flat address.
    const NT_TIB* block = nullptr;
    __asm__("movl %%fs:0x18, %0" : "=r"(block));
    return block;
}

CrashSite CrashSite::OfCurrentThread() {
    const NT_TIB* block = CurrentThreadBlock();
    return CrashSite{GetCurrentThread(), GetCurrentThreadId(),
                     reinterpret_cast<DWORD>(block->StackLimit),
                     reinterpret_cast<DWORD>(block->StackBase)};
}
