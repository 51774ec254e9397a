#include "crash/CrashSite.h"

const NT_TIB* CurrentThreadBlock() {
    // FS points at the block; its Self field holds the block's flat address.
    const NT_TIB* block = nullptr;
    __asm__("movl %%fs:0x18, %0" : "=r"(block));
    return block;
}

bool CurrentThreadHoldsLoaderLock() {
    // The Windows 95 family has no process block of this layout.
    if ((GetVersion() & 0x80000000u) != 0) {
        return false;
    }
    // The process block's pointer to the loader lock, at the same place in
    // every 32-bit NT system and in Wine.
    constexpr DWORD kLoaderLockOffset = 0xA0;
    const unsigned char* process = nullptr;
    __asm__("movl %%fs:0x30, %0" : "=r"(process));
    const CRITICAL_SECTION* lock =
        *reinterpret_cast<CRITICAL_SECTION* const*>(process + kLoaderLockOffset);
    return lock != nullptr &&
           reinterpret_cast<ULONG_PTR>(lock->OwningThread) == GetCurrentThreadId();
}

CrashSite CrashSite::OfCurrentThread() {
    const NT_TIB* block = CurrentThreadBlock();
    return CrashSite{GetCurrentThread(), GetCurrentThreadId(),
                     reinterpret_cast<DWORD>(block->StackLimit),
                     reinterpret_cast<DWORD>(block->StackBase)};
}
