#pragma once

#include <atomic>

// Runs a piece of work once per process, however many threads ask for it at
// the same time, on every system the library runs on: it needs no system
// call for one-time initialisation (older systems have none), only one
// interlocked state word. The first thread to ask runs the work; threads
// that ask meanwhile wait, yielding the processor, until it is done; later
// calls return at once.
//
// A flag has no constructor to run, so one defined at namespace scope is
// ready before any code of the library runs, whatever the order of start-up.
// The work must not throw: a flag whose work did not finish would keep its
// waiters waiting.
class OnceFlag {
public:
    constexpr OnceFlag() = default;

    OnceFlag(const OnceFlag&) = delete;
    OnceFlag& operator=(const OnceFlag&) = delete;

    template <class Work>
    void Run(Work&& work) {
        if (IsDone()) {
            return;
        }
        if (Claim()) {
            work();
            MarkDone();
        }
    }

    // Whether the work has finished; its results are then visible to the
    // calling thread.
    bool IsDone() const { return state_.load(std::memory_order_acquire) == kDone; }

private:
    enum State : int { kNotStarted, kRunning, kDone };

    // True when the calling thread is the one to run the work; false once
    // another thread has finished it.
    bool Claim();
    void MarkDone();

    std::atomic<int> state_{kNotStarted};
};
