#pragma once

#include <cstdint>

// A host built by another compiler cannot unwind a g++ exception through its
// own frames: one that leaves a table slot ends the process in
// std::terminate, out of reach of the host's handlers and of any crash
// filter. Every host-visible slot that can throw therefore runs its body
// through RunHostSlot, which stops the C++ exception at the slot, after the
// body's own destructors ran, and raises in its place a non-continuable
// structured exception with one of the codes below. A host's __except, a
// catch (...) built with /EHa and an unhandled-exception filter all see it.
//
// Only the table entries do this: kit code calling the same operations
// directly in C++ still receives the standard exceptions.
enum HostSlotExceptionCode : std::uint32_t {
    // std::out_of_range: a position beyond the end of a string.
    kHostSlotOutOfRange = 0xE04B5001,
    // std::length_error: a result longer than the largest possible string.
    kHostSlotLengthError = 0xE04B5002,
    // std::bad_alloc: the memory for the result could not be had.
    kHostSlotOutOfMemory = 0xE04B5003,
    // Any other C++ exception, thrown by code built on the kit.
    kHostSlotOtherException = 0xE04B5004,
};

// The code for the exception being handled; call only inside a catch block.
std::uint32_t CurrentHostSlotExceptionCode() noexcept;

// Raises the structured exception; it never returns.
[[noreturn]] void RaiseHostSlotException(std::uint32_t code);

// Runs a slot's body and answers its result. The exception is raised outside
// the catch block, so that the C++ exception object is released before the
// host unwinds the stack past this frame.
template <class Body>
decltype(auto) RunHostSlot(Body&& body) {
    std::uint32_t code = kHostSlotOtherException;
    try {
        return body();
    } catch (...) {
        code = CurrentHostSlotExceptionCode();
    }
    RaiseHostSlotException(code);
}
