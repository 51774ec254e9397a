/*
 * Sends text and thread names to a debugger, tests whether addresses and objects can be used, and
 * ends the process after a crash. The readable and writable tests share CheckRange, which pairs a
 * look at the pages' protection with guarded reads, so a bad address gives false rather than a
 * fault. The event hook and the debugger answer live in file-wide variables that last from call to
 * call.
 */
#include "crash/DebugHelpers.h"

#include <cstdarg>
#include <cstring>

#include "crash/CrashSite.h"
#include "crash/GuardedMemory.h"
#include "loader/ModuleEntry.h"
#include "memory/PooledAllocator.h"
#include "string/StringFormatter.h"

namespace {

constexpr DWORD kThreadNameException = 0x406D1388;
constexpr std::size_t kDebugPrintLargest = 1023;

DebugEventHook g_debugEventHook = nullptr;

using IsDebuggerPresentFunction = BOOL(WINAPI*)();
IsDebuggerPresentFunction g_isDebuggerPresent = nullptr;
bool g_debuggerAttached = false;

// While registered, a vectored handler sees exceptions from every thread, so it answers for the
// thread-name code alone and passes others on.
LONG CALLBACK ContinueAfterThreadName(EXCEPTION_POINTERS* pointers) {
    return pointers->ExceptionRecord->ExceptionCode == kThreadNameException
               ? EXCEPTION_CONTINUE_EXECUTION
               : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool DebugPrint(const char* format, ...) {
    PooledString text;
    va_list arguments;
    va_start(arguments, format);
    FormatText(text, format, arguments);
    va_end(arguments);
    // Longer text is cut, not refused: 1500 bytes become the first 1023.
    if (text.size() > kDebugPrintLargest) {
        text.resize(kDebugPrintLargest);
    }
    if (text.empty()) {
        return false;
    }
    OutputDebugStringA(text.c_str());
    return true;
}

bool DebugPrintString(KPString* text) {
    OutputDebugStringA(text->CStr());
    return true;
}

void SetDebuggerThreadName(const char* name, DWORD threadId) {
    const ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<ULONG_PTR>(name), threadId, 0};
    // Without a debugger nothing else would catch it: the handler in front
    // of every frame lets execution go on after the raise.
    void* handler = AddVectoredExceptionHandler(1, &ContinueAfterThreadName);
    // Flags of 0 make the exception continuable, which the handler's EXCEPTION_CONTINUE_EXECUTION
    // needs.
    RaiseException(kThreadNameException, 0, 4, arguments);
    if (handler != nullptr) {
        RemoveVectoredExceptionHandler(handler);
    }
}

bool IsOnCurrentStack(const void* address) {
    // This local's address marks the current stack position; the stack grows downwards, so the
    // callers' frames lie above it.
    const char here = 0;
    const NT_TIB* block = CurrentThreadBlock();
    return address >= static_cast<const void*>(&here) && address <= block->StackBase;
}

void SetDebugEventHook(DebugEventHook hook) { g_debugEventHook = hook; }

std::uint32_t ForwardDebugEvent(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t, std::uint32_t, std::uint32_t f,
                                std::uint32_t g) {
    if (g_debugEventHook != nullptr) {
        g_debugEventHook(a, b, c, f, g);
    }
    return 1;
}

namespace {

// The pages' protections say the range can be reached; reading its two ends
// through the system confirms it was not unmapped meanwhile.
bool CheckRange(const void* pointer, std::size_t size, bool forWriting) {
    // An empty range passes whatever the pointer, even null; without this, size - 1 would wrap and
    // the second probe would read the byte before the range.
    if (size == 0) {
        return true;
    }
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    unsigned char probe = 0;
    return IsRangeAccessible(pointer, size, forWriting) && ReadGuarded(bytes, &probe, 1) &&
           ReadGuarded(bytes + size - 1, &probe, 1);
}

}  // namespace

bool IsReadable(const void* pointer, std::size_t size) {
    return CheckRange(pointer, size, false);
}

bool IsWritable(void* pointer, std::size_t size) {
    return CheckRange(pointer, size, true);
}

bool IsValidObjectPointer(const void* pointer) {
    unsigned long table = 0;
    unsigned char first = 0;
    return pointer != nullptr && ReadGuardedWord(pointer, &table) &&
           ReadGuarded(reinterpret_cast<const void*>(table), &first, 1);
}

bool IsObjectAlive(KPUnknown* object) {
    // An answer of 1 means the count stood at 0 before; Release is then left out, as it would
    // bring the count back to 0.
    if (object == nullptr || object->AddRef() <= 1) {
        return false;
    }
    object->Release();
    return true;
}

bool IsDebuggerAttached() {
    // The pointer also marks that the question was asked: a failed lookup leaves it null and the
    // next call tries again.
    if (g_isDebuggerPresent == nullptr) {
        HMODULE kernel = LoadLibraryA("kernel32.dll");
        if (kernel != nullptr) {
            g_isDebuggerPresent =
                ModuleEntry<IsDebuggerPresentFunction>(kernel, "IsDebuggerPresent");
            if (g_isDebuggerPresent != nullptr && g_isDebuggerPresent()) {
                g_debuggerAttached = true;
            }
            FreeLibrary(kernel);
        }
    }
    return g_debuggerAttached;
}

void TerminateAfterCrash() {
    // With no filter left, a fault from here on cannot lead back into CrashFilterEntry.
    SetUnhandledExceptionFilter(nullptr);
    TerminateProcess(GetCurrentProcess(), 0xFFFFFFFF);
    // TerminateProcess on the own process does not come back.
    ExitProcess(0xFFFFFFFF);
}
