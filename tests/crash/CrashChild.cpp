#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "RawSlot.h"
#include "crash/CrashReporter.h"

// A child process for the crash filter's tests: builds a CrashReporter on the
// report folder it is given, with a listener that writes what it is told
// into a log, and then faults the way it is asked to.
//
//   crash_child MODE FOLDER LOG
//
// MODE: access, divide, illegal, breakpoint, overflow, slot (a C++ exception
// leaving a string's table slot, called as the host calls it), or handled
// (an access violation with the reporter's Handled option on).

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

void Log(const char* format, unsigned long a, unsigned long b) {
    char line[128];
    const int length = std::snprintf(line, sizeof(line), format, a, b);
    DWORD written = 0;
    WriteFile(g_log, line, static_cast<DWORD>(length), &written, nullptr);
}

// Tells the log each message's type and the tick it came at.
class LoggingListener : public CrashListener {
public:
    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return ++count_; }
    std::uint32_t Release() override { return --count_; }
    bool OnCrashMessage(KPMessage* message) override {
        Log("message 0x%08lx %lu\n", message->GetType(), GetTickCount());
        return true;
    }

private:
    std::uint32_t count_ = 0;
};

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
    reporter.SetHandled(mode == L"handled");
    Log("thread %lu %lu\n", GetCurrentThreadId(), 0);

    if (mode == L"access" || mode == L"handled") {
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
