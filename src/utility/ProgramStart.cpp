/*
 * Packs a variable argument list into a quoted, null-terminated vector and passes it to _spawnv.
 * The three public functions differ only in the mode they give StartWithMode, and each keeps its
 * va_list open until that call returns.
 */
#include "utility/ProgramStart.h"

#include <process.h>

#include <cstring>

namespace {

std::intptr_t StartWithMode(int mode, const char* path, va_list arguments) {
    if (path == nullptr) {
        return -1;
    }
    const ProgramArguments vector(path, arguments);
    return _spawnv(mode, path, vector.Vector());
}

}  // namespace

// Backslashes are counted rather than written at once, because their number in the output depends
// on what follows. One backslash before a quote becomes three and then the quote; before an
// ordinary character it stays one; at the end of the text it becomes two.
PooledString QuoteArgument(const char* text) {
    PooledString quoted(1, '"');
    std::size_t backslashes = 0;
    for (const char* character = text;; ++character) {
        if (*character == '\\') {
            ++backslashes;
            continue;
        }
        if (*character == '\0') {
            // The closing quote follows: the run of backslashes is doubled
            // so that it does not escape it.
            quoted.append(backslashes * 2, '\\');
            break;
        }
        if (*character == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += *character;
        backslashes = 0;
    }
    return quoted += '"';
}

ProgramArguments::ProgramArguments(const char* path, va_list arguments) {
    const char* argument = va_arg(arguments, const char*);
    if (argument == nullptr || std::strcmp(argument, path) != 0) {
        Add(path);
    }
    // An added path uses one of the 32 entries, which leaves room for 31 arguments.
    while (argument != nullptr && texts_.size() < kMaxEntries) {
        Add(argument);
        argument = va_arg(arguments, const char*);
    }
    // Pointers are taken only once texts_ is complete, since its growth could move the strings and
    // leave earlier pointers dangling.
    for (const PooledString& text : texts_) {
        vector_.push_back(text.c_str());
    }
    vector_.push_back(nullptr);
}

void ProgramArguments::Add(const char* text) {
    texts_.push_back(QuoteArgument(text));
}

std::intptr_t RunProgram(const char* path, ...) {
    va_list arguments;
    va_start(arguments, path);
    const std::intptr_t exitCode = StartWithMode(_P_WAIT, path, arguments);
    va_end(arguments);
    return exitCode;
}

std::intptr_t StartProgram(const char* path, ...) {
    va_list arguments;
    va_start(arguments, path);
    const std::intptr_t result = StartWithMode(_P_NOWAIT, path, arguments);
    va_end(arguments);
    return result;
}

std::intptr_t StartProgramDetached(const char* path, ...) {
    va_list arguments;
    va_start(arguments, path);
    const std::intptr_t result = StartWithMode(_P_DETACH, path, arguments);
    va_end(arguments);
    return result;
}
