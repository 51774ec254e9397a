#pragma once

#include <cstdint>

// The SSE2 step of the UTF-16 to UTF-8 conversion: eight units of the 16-bit
// range at a time, each written as one to three bytes. It takes only units
// that the unit-by-unit loop of Utf8Codec would write the same way and
// leaves the rest to it: a surrogate, the last few units of the source, the
// end of the room. Only for processors with SSE2 (HasSse2).

struct Utf8EncodeProgress {
    const wchar_t* in;
    unsigned char* out;
};

// Encodes blocks from in as long as they start with a unit other than a
// surrogate. May write up to three bytes beyond the bytes it answers, within
// outEnd, and only where the units that follow in the source will write
// their own bytes.
Utf8EncodeProgress EncodeUtf8Blocks(const wchar_t* in, const wchar_t* inEnd, unsigned char* out,
                                    unsigned char* outEnd);

// The same with SSSE3 byte shuffles, which gather the bytes of eight units
// of any forms at once, for processors with SSSE3 (HasSsse3). Stops earlier
// than EncodeUtf8Blocks near the end of the source or the room, and at any
// block that holds a surrogate; may write up to twelve bytes beyond the
// bytes it answers, under the same terms.
Utf8EncodeProgress EncodeUtf8ShuffledBlocks(const wchar_t* in, const wchar_t* inEnd,
                                            unsigned char* out, unsigned char* outEnd);
