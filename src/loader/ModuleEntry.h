#pragma once

#include <windows.h>

// An entry of a loaded module as the function type the caller names; null
// when the module is null or has no entry of that name. The one place for
// the cast from GetProcAddress's untyped answer.
template <class Function>
Function ModuleEntry(HMODULE module, const char* name) {
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The same, stored into entry: for filling a table of entry points.
template <class Function>
void FindModuleEntry(HMODULE module, const char* name, Function& entry) {
    entry = ModuleEntry<Function>(module, name);
}
