#pragma once

#include <windows.h>

#include "loader/ModuleEntry.h"
#include "sync/OnceFlag.h"

// A system library that the kit calls into through entries found at run
// time, loaded on its first use rather than imported: loading a library (and
// what it imports in turn) under the loader lock adds milliseconds to every
// load of a plug-in, most of which never need it. The first call of Module
// loads it, once per process, also when two threads ask first at the same
// time; the loader frees it when it ends, at unload.
//
// Each such library has one process-wide Slot naming the loader in force. A
// loader takes the slot over for its lifetime and gives it back when it
// ends: the kit's own loader is built at load, and one built later (a test
// asking for another library) stands in for it meanwhile, with a first-use
// load of its own. Stand-ins are built and ended while no other thread uses
// the library.
class FirstUseLibrary {
public:
    // A pointer needs no constructor, so a slot defined at namespace scope
    // is ready (null) before any start-up object is built.
    using Slot = FirstUseLibrary*;

    // Loads nothing yet.
    FirstUseLibrary(Slot& slot, const char* libraryName);
    // Frees the library when it was loaded; the loader it stood in for is
    // in force again.
    ~FirstUseLibrary();

    FirstUseLibrary(const FirstUseLibrary&) = delete;
    FirstUseLibrary& operator=(const FirstUseLibrary&) = delete;

    // The library of the loader in force at slot, loaded on the first call;
    // null when loading failed or no loader is in force.
    static HMODULE Module(Slot slot);

    // An entry of that library as the function type the caller names; null
    // when the library or the entry is missing.
    template <class Function>
    static Function Entry(Slot slot, const char* name) {
        return ModuleEntry<Function>(Module(slot), name);
    }

private:
    Slot& slot_;
    FirstUseLibrary* previous_;
    const char* libraryName_;
    OnceFlag loaded_;
    HMODULE module_ = nullptr;
};
