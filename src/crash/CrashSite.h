#pragma once

#include <windows.h>

// The thread a crash happened on, as the report and the dump describe it.
// The crash's files may be written by another thread (after a stack
// overflow the faulting thread has no room for the work), so every step
// that names "the thread" takes it from here.
struct CrashSite {
    HANDLE thread;     // a handle valid on any thread of the process
    DWORD threadId;
    DWORD stackLimit;  // lowest committed address of its stack
    DWORD stackBase;   // one past the highest

    // The calling thread; its handle is the pseudo-handle, valid on it alone.
    static CrashSite OfCurrentThread();
};

// The calling thread's information block, where its stack bounds are.
const NT_TIB* CurrentThreadBlock();

// True when the calling thread holds the loader lock, which every new
// thread enters before it runs and every module lookup takes: a helper
// thread could then neither start nor name a module.
bool CurrentThreadHoldsLoaderLock();
