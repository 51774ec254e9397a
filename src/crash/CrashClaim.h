#pragma once

#include <windows.h>

// Which thread's crash is being reported. The filter is process-wide, so
// threads that fault together all enter it: the first one reports, a fault
// of that report's own writing is handed on as if the filter were not
// there, and any other thread's fault waits until the first crash is over.
// Once a crash's answer ends the process the claim is never given back, so
// no second report can begin over the first one's files.
class CrashClaim {
public:
    enum class Arrival {
        First,       // this thread reports its crash
        OwnWriting,  // a fault of the thread that reports, or of its writer
        Later,       // another thread's crash is being reported
    };

    constexpr CrashClaim() = default;

    // Called by every thread that enters the filter; takes the claim when
    // it is free.
    Arrival Arrive();
    // The thread that writes the files for the claiming thread.
    void SetWriter(DWORD threadId) { writer_ = static_cast<LONG>(threadId); }
    // The crash was handed on and the process goes on: the next one may be
    // reported.
    void Release();
    // Returns once the claim has been released; for ever when it never is.
    void WaitForRelease() const;

private:
    volatile LONG owner_ = 0;
    volatile LONG writer_ = 0;
};

extern CrashClaim g_crashClaim;
