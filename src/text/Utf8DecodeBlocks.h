#pragma once

#include <cstdint>

// The SSSE3 step of the UTF-8 to UTF-16 conversion: sixteen bytes at a time,
// as long as every sequence that starts in the block is one of one to three
// bytes that the unit-by-unit loop of Utf8Codec would decode the same way.
// Anything else (a four-byte form, a bad sequence, a sequence that the end
// of the source cuts, the end of the room) is left to that loop. Only for
// processors with SSSE3 (HasSsse3).

struct Utf8DecodeProgress {
    const unsigned char* in;
    wchar_t* out;
};

// Decodes blocks from in while they hold such sequences only. Writes
// nothing beyond the units it answers.
Utf8DecodeProgress DecodeUtf8Blocks(const unsigned char* in, const unsigned char* inEnd,
                                    wchar_t* out, wchar_t* outEnd);
