#pragma once

#include "sync/CriticalSection.h"

// Holds a CriticalSection for the life of a scope. Lock and Unlock go through
// the section's table, as every caller outside the page supply does. Defined
// here, so that a guard costs no call of its own: the allocator takes one
// on every call.
class LockGuard {
public:
    explicit LockGuard(CriticalSection* section) : section_(section) { section_->Lock(); }
    virtual ~LockGuard() { section_->Unlock(); }

    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CriticalSection* section_;
};
