#include "sync/OnceFlag.h"

#include <windows.h>

namespace {

// A waiter sleeps rather than spins: the work may itself be waiting (for a
// timed measurement, say), and a spinning waiter at a high priority could
// keep it from the processor.
constexpr DWORD kWaitMilliseconds = 1;

}  // namespace

bool OnceFlag::Claim() {
    int expected = kNotStarted;
    if (state_.compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) {
        return true;
    }
    while (!IsDone()) {
        Sleep(kWaitMilliseconds);
    }
    return false;
}

void OnceFlag::MarkDone() {
    state_.store(kDone, std::memory_order_release);
}
