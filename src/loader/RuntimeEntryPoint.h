#pragma once

#include <windows.h>

// An entry point that older systems may lack, looked up by name at run time
// rather than imported, so the library still loads where it is missing.
//
// The value lives in a library-wide Binding. A RuntimeEntryPoint takes the
// binding over for its lifetime and gives the previous value back when it is
// destroyed: the library's own one is built at load, and one built later (a
// test asking as another system would) stands in for it meanwhile.
class RuntimeEntryPoint {
public:
    struct Binding {
        HMODULE module = nullptr;
        FARPROC entry = nullptr;

        template <class Function>
        Function As() const {
            return reinterpret_cast<Function>(reinterpret_cast<void*>(entry));
        }
    };

    // Loads library and finds entry in it; a null library loads nothing.
    RuntimeEntryPoint(Binding& binding, const char* library, const char* entry);
    // Frees the library it loaded and restores the previous value.
    ~RuntimeEntryPoint();

    RuntimeEntryPoint(const RuntimeEntryPoint&) = delete;
    RuntimeEntryPoint& operator=(const RuntimeEntryPoint&) = delete;

private:
    Binding& binding_;
    Binding previous_;
};
