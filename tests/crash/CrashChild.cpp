#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "RawSlot.h"
#include "crash/CrashReporter.h"
#include "memory/LibraryAllocator.h"
#include "memory/PageSupply.h"
#include "message/MessagePool.h"

// A child process for the crash filter's tests: builds a CrashReporter on the
// report folder it is given, with a listener that writes what it is told
// into a log, and then faults the way it is asked to.
//
//   crash_child MODE FOLDER LOG
//
// MODE: access, divide, illegal, breakpoint, overflow, slot (a C++ exception
// leaving a string's table slot, called as the host calls it), or handled
// (an access violation with the reporter's Handled option on).
//
// With the Handled option on, so that the exit code names the fault that
// ended the process:
//   allocator, pagelock, messagepool, loaderlock: an access violation while
//     the faulting thread holds that lock;
//   heldelsewhere: an access violation on a second thread while the main
//     thread holds the allocator lock for three seconds;
//   together: an access violation and a division by zero on two threads
//     released at once;
//   during: an access violation on the main thread, and a division by zero
//     on a second one while the first report is being written.

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

void Log(const char* format, unsigned long a, unsigned long b) {
    char line[128];
    const int length = std::snprintf(line, sizeof(line), format, a, b);
    DWORD written = 0;
    WriteFile(g_log, line, static_cast<DWORD>(length), &written, nullptr);
}

// Set in the "during" mode: the report's begin message releases the second
// thread, and waits until its fault is under way.
HANDLE g_releaseSecondFault = nullptr;
HANDLE g_secondFaultRaised = nullptr;

// Tells the log each message's type and the tick it came at.
class LoggingListener : public CrashListener {
public:
    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return ++count_; }
    std::uint32_t Release() override { return --count_; }
    bool OnCrashMessage(KPMessage* message) override {
        Log("message 0x%08lx %lu\n", message->GetType(), GetTickCount());
        if (g_releaseSecondFault != nullptr && message->GetType() == CrashReportBegin) {
            SetEvent(g_releaseSecondFault);
            WaitForSingleObject(g_secondFaultRaised, INFINITE);
        }
        return true;
    }

private:
    std::uint32_t count_ = 0;
};

// Sees every fault first, before any filter: tells the listener that the
// second thread's division has faulted.
LONG CALLBACK NoteSecondFault(EXCEPTION_POINTERS* pointers) {
    if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        SetEvent(g_secondFaultRaised);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

volatile int g_zero = 0;
volatile int g_sink = 0;

__attribute__((noinline)) void CrashByAccess() {
    g_sink = *reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(g_zero) + 0x10);
}

__attribute__((noinline)) void CrashByDivision() { g_sink = 100 / g_zero; }

__attribute__((noinline)) void CrashByIllegalInstruction() {
    g_sink = 1;
    __asm__ volatile("ud2");
}

__attribute__((noinline)) void CrashByBreakpoint() {
    g_sink = 2;
    __asm__ volatile("int3");
}

// The recursion without end is the fault under test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int CrashByRecursion(int depth) {
    volatile char room[512];
    room[0] = static_cast<char>(depth);
    return CrashByRecursion(depth + 1) + room[0];
}
#pragma GCC diagnostic pop

// Erase at a position past the end, through the raw table like a host: the
// slot turns the std::out_of_range into a structured exception.
__attribute__((noinline)) void CrashThroughHostSlot() {
    static ComString text("abc");
    constexpr int kEraseSlot = 22;
    CallSlot<void*>(static_cast<KPString*>(&text), kEraseSlot, 10u, 1u);
}

void LogThisThread() { Log("thread %lu %lu\n", GetCurrentThreadId(), 0); }

void HoldLoaderLock() {
    using LockLoaderLock = LONG(WINAPI*)(ULONG, ULONG*, ULONG_PTR*);
    const auto lock = reinterpret_cast<LockLoaderLock>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
    ULONG_PTR cookie = 0;
    lock(0, nullptr, &cookie);
}

HANDLE g_go = nullptr;

DWORD WINAPI AccessWhenReleased(void*) {
    WaitForSingleObject(g_go, INFINITE);
    LogThisThread();
    CrashByAccess();
    return 0;
}

DWORD WINAPI DivideWhenReleased(void*) {
    WaitForSingleObject(g_go, INFINITE);
    CrashByDivision();
    return 0;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE routine) {
    return CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
}

// The faults that involve other threads; the process ends in the filter,
// so none of them returns.
void FaultOnThreads(const std::wstring& mode) {
    g_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (mode == L"heldelsewhere") {
        LockGuard held(&g_libraryAllocator.AllocatorLock());
        HANDLE faulting = StartThread(&AccessWhenReleased);
        SetEvent(g_go);
        Sleep(3000);
        // The allocator is free again; the crash ends the process.
        CloseHandle(faulting);
    } else if (mode == L"together") {
        StartThread(&AccessWhenReleased);
        StartThread(&DivideWhenReleased);
        SetEvent(g_go);
    } else {
        g_releaseSecondFault = g_go;
        g_secondFaultRaised = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        AddVectoredExceptionHandler(1, &NoteSecondFault);
        StartThread(&DivideWhenReleased);
        LogThisThread();
        CrashByAccess();
    }
    Sleep(INFINITE);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    g_log = CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                        nullptr);
    const std::wstring mode = argv[1];
    char folderText[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, folderText, sizeof(folderText), nullptr,
                        nullptr);

    static LoggingListener listener;
    static CrashReporter reporter;
    ComString folder(folderText);
    reporter.SetReportFolder(&folder);
    reporter.AddListener(&listener);
    const bool onThreads = mode == L"heldelsewhere" || mode == L"together" || mode == L"during";
    const bool lockHeld = mode == L"allocator" || mode == L"pagelock" ||
                          mode == L"messagepool" || mode == L"loaderlock";
    reporter.SetHandled(mode == L"handled" || onThreads || lockHeld);
    if (onThreads) {
        FaultOnThreads(mode);
    }
    LogThisThread();

    if (mode == L"allocator") {
        g_libraryAllocator.AllocatorLock().Lock();
    } else if (mode == L"pagelock") {
        g_pageLock.Lock();
    } else if (mode == L"messagepool") {
        g_messagePool.AllocatorLock().Lock();
    } else if (mode == L"loaderlock") {
        HoldLoaderLock();
    }

    if (mode == L"access" || mode == L"handled" || lockHeld) {
        CrashByAccess();
    } else if (mode == L"divide") {
        CrashByDivision();
    } else if (mode == L"illegal") {
        CrashByIllegalInstruction();
    } else if (mode == L"breakpoint") {
        CrashByBreakpoint();
    } else if (mode == L"slot") {
        CrashThroughHostSlot();
    } else if (mode == L"overflow") {
        g_sink = CrashByRecursion(0);
    }
    return 0;
}
