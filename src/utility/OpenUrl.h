#pragma once

#include "memory/PooledAllocator.h"

// Opens a document or web address with the shell's "open" verb in a normal
// window. Answers false when the shell is missing, when text is null or when
// the shell reports a failure.
bool OpenUrl(const char* text);

// What the shell is asked to open: a text beginning with "http://" (exactly,
// in lower case) gets "url:" in front; any other text is passed unchanged.
PooledString ShellTarget(const char* text);
