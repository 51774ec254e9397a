#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "memory/PooledAllocator.h"

// Starting other programs with an argument list. Each function takes the
// program's path and then the argument texts, ending with a null pointer.
// Every argument reaches the started program exactly as given: the texts
// are quoted by the rules with which the run-time library splits a command
// line back into arguments. Each answers -1 for a null path or a start that
// failed.

// Waits for the program to end and answers its exit code.
std::intptr_t RunProgram(const char* path, ...);
// Answers at once with the result of the start (a process handle for the
// caller to close).
std::intptr_t StartProgram(const char* path, ...);
// Starts the program detached from the caller's console.
std::intptr_t StartProgramDetached(const char* path, ...);

// A text as one command-line argument: wrapped in double quotes, with each
// embedded quote escaped by a backslash and the backslashes before a quote,
// or before the closing quote, doubled.
PooledString QuoteArgument(const char* text);

// The argument vector for the run-time library's program start: at most
// kMaxEntries quoted texts and a null. The quoted path comes first unless
// the first argument equals the path exactly; further arguments past the
// limit are ignored.
class ProgramArguments {
public:
    static constexpr std::size_t kMaxEntries = 32;

    // arguments: the null-terminated list of argument texts.
    ProgramArguments(const char* path, va_list arguments);

    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The entries followed by a null.
    const char* const* Vector() const { return vector_.data(); }
    std::size_t Count() const { return texts_.size(); }

private:
    void Add(const char* text);

    PooledVector<PooledString> texts_;
    PooledVector<const char*> vector_;
};
