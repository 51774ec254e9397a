#pragma once

#include <windows.h>

// A recursive Win32 critical section that counts how deeply it is held.
//
// The library's sections guard the block pools and the page supply, whose
// holders keep them for a few pointer operations, far less than it costs to
// sleep in the system and be woken. So a Lock that finds the section taken
// by a thread on another processor first tries again, pausing longer each
// time (a waiter that backs off lets the holder's next Lock through without
// handing its data to another processor), and sleeps only once its budget
// of pauses is spent. The budget is long because a sleep is dear for every
// thread where the system hands a released section to its sleeping waiter
// (Wine does, as older Windows did): nobody can take the section until that
// waiter has been woken. The section also carries a spin count, so that
// the system spins in its own turn before sleeping. With one processor
// nothing spins: the holder cannot run meanwhile.
//
// The table of virtual operations is a contract: callers reach Lock and
// Unlock both by name and through slots 1 and 2, so the slot order below
// must not change.
class CriticalSection {
public:
    // The system's own spin before a contended enter sleeps.
    static constexpr DWORD kSpinCount = 4000;
    // Lock's pauses between tries: the longest (0.1 to 0.4 ms, as long as
    // the processor's pause lasts), and all of them together (3 to 12 ms).
    static constexpr DWORD kLongestBackoff = 8192;
    static constexpr DWORD kBackoffBudget = 262144;

    CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Slot 0: destroys and frees the object (through slot 6); always 0.
    virtual int Destroy();
    // Slot 1: blocks until the section is free or already ours; the new count.
    virtual int Lock();
    // Slot 2: the count after lowering it.
    virtual int Unlock();
    // Slot 3: 0 when the section is held by another thread, else the new count.
    virtual int TryLock();
    // Slot 4: always true.
    virtual bool IsValid();
    // Slot 5: read without the lock; a hint to every thread but the holder.
    virtual int GetLockCount();
    // Slot 6: the destructor; frees the object when bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags);
    // Slot 7: the address of the Win32 record, stable for the object's life.
    virtual bool GetNativeHandle(CRITICAL_SECTION** handle);
    // After the slots above, so that its two entries stand behind slot 7.
    virtual ~CriticalSection();

private:
    struct Record {
        CRITICAL_SECTION section;
        LONG lockCount;
        bool otherProcessors;  // whether Lock may spin before it sleeps
    };

    int Entered();

    Record* record_;
};
