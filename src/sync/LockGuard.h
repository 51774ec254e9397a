#pragma once

class CriticalSection;

// Holds a CriticalSection for the life of a scope. Lock and Unlock go through
// the section's table, as every caller outside the page supply does.
class LockGuard {
public:
    explicit LockGuard(CriticalSection* section);
    virtual ~LockGuard();

    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CriticalSection* section_;
};
