#pragma once

// Calls into a component's table by slot index, the way a host built by
// another compiler does: the object's first word points at its table, every
// entry is a thiscall function taking the object in ECX. Tests that prove a
// table's layout call through here and not through a C++ interface, which
// would share the very declarations under test.

template <class Result, class... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Entry = Result(__attribute__((thiscall)) *)(void*, Args...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Entry>(table[slot])(object, args...);
}

// Variadic entries are cdecl with the object as the first stack argument.
template <class Result, class... Args>
Result CallVariadicSlot(void* object, int slot, Args... args) {
    using Entry = Result(__attribute__((cdecl)) *)(void*, ...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Entry>(table[slot])(object, args...);
}

inline void* SlotEntry(void* object, int slot) {
    return (*static_cast<void***>(object))[slot];
}
