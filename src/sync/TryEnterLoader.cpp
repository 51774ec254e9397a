#include "sync/TryEnterLoader.h"

namespace {

HMODULE g_module = nullptr;
TryEnterFunction g_function = nullptr;

}  // namespace

TryEnterLoader::TryEnterLoader() : TryEnterLoader(GetVersion()) {}

TryEnterLoader::TryEnterLoader(DWORD systemVersion)
    : previousModule_(g_module), previousFunction_(g_function) {
    g_module = nullptr;
    g_function = nullptr;
    if (IsWindows95(systemVersion)) {
        return;
    }
    g_module = LoadLibraryA("Kernel32.dll");
    if (g_module == nullptr) {
        return;
    }
    g_function = reinterpret_cast<TryEnterFunction>(
        reinterpret_cast<void*>(GetProcAddress(g_module, "TryEnterCriticalSection")));
}

TryEnterLoader::~TryEnterLoader() {
    if (g_module != nullptr) {
        FreeLibrary(g_module);
    }
    g_module = previousModule_;
    g_function = previousFunction_;
}

HMODULE TryEnterLoader::Module() {
    return g_module;
}

TryEnterFunction TryEnterLoader::Function() {
    return g_function;
}

bool TryEnterLoader::IsWindows95(DWORD systemVersion) {
    const bool windows9xFamily = (systemVersion & 0x80000000u) != 0;
    const DWORD major = systemVersion & 0xFFu;
    const DWORD minor = (systemVersion >> 8) & 0xFFu;
    return windows9xFamily && major <= 4 && minor == 0;
}
