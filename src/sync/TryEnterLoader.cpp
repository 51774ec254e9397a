/*
 * Binds TryEnterCriticalSection into one file-wide binding, which the static accessors read
 * without a loader object; on Windows 95 the binding gets no module name.
 */
#include "sync/TryEnterLoader.h"

namespace {

RuntimeEntryPoint::Binding g_tryEnter;

}  // namespace

TryEnterLoader::TryEnterLoader() : TryEnterLoader(GetVersion()) {}

TryEnterLoader::TryEnterLoader(DWORD systemVersion)
    : entryPoint_(g_tryEnter, IsWindows95(systemVersion) ? nullptr : "Kernel32.dll",
                  "TryEnterCriticalSection") {}

HMODULE TryEnterLoader::Module() {
    return g_tryEnter.module;
}

TryEnterFunction TryEnterLoader::Function() {
    return g_tryEnter.As<TryEnterFunction>();
}

bool TryEnterLoader::IsWindows95(DWORD systemVersion) {
    // GetVersion sets the top bit on the 9x family: 0x80000A04 reads as 4.10, so the answer is
    // false.
    const bool windows9xFamily = (systemVersion & 0x80000000u) != 0;
    const DWORD major = systemVersion & 0xFFu;
    const DWORD minor = (systemVersion >> 8) & 0xFFu;
    return windows9xFamily && major <= 4 && minor == 0;
}
