#include "crash/CrashClaim.h"

namespace {

// How often a waiting thread looks again; it waits in a dying process.
constexpr DWORD kWaitStepMs = 10;

}  // namespace

CrashClaim g_crashClaim;

CrashClaim::Arrival CrashClaim::Arrive() {
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG owner = InterlockedCompareExchange(&owner_, self, 0);
    if (owner == 0) {
        return Arrival::First;
    }
    return owner == self || writer_ == self ? Arrival::OwnWriting : Arrival::Later;
}

void CrashClaim::Release() {
    writer_ = 0;
    InterlockedExchange(&owner_, 0);
}

void CrashClaim::WaitForRelease() const {
    while (owner_ != 0) {
        Sleep(kWaitStepMs);
    }
}
