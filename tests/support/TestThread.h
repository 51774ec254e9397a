#pragma once

#include <windows.h>

#include <functional>
#include <utility>

// How long a test waits for another thread before it calls that thread
// stuck: long enough for a thread that does real work (COM, a shell link)
// to get its turn on a loaded machine.
constexpr DWORD kThreadPatienceMs = 60000;

// Runs a callable on its own Win32 thread (the cross compiler's runtime has
// no std::thread). Results go back through captured variables; assertions
// stay on the test's own thread.
class TestThread {
public:
    explicit TestThread(std::function<void()> body)
        : body_(std::move(body)),
          handle_(CreateThread(nullptr, 0, &TestThread::Run, this, 0, nullptr)) {}

    ~TestThread() {
        Join(INFINITE);
        CloseHandle(handle_);
    }

    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // True when the thread ended within the timeout.
    bool Join(DWORD timeoutMs) { return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self) {
        static_cast<TestThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    HANDLE handle_;
};

// A manual-reset event for ordering steps between threads.
class TestEvent {
public:
    TestEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~TestEvent() { CloseHandle(handle_); }
    TestEvent(const TestEvent&) = delete;
    TestEvent& operator=(const TestEvent&) = delete;

    void Set() { SetEvent(handle_); }
    bool Wait(DWORD timeoutMs) { return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
};
