#pragma once

// Which vector instructions the processor runs. The loops over whole runs
// take sixteen-byte blocks where it has SSE2, and the UTF-8 decoder byte
// shuffles where it has SSSE3; processors without them take the
// unit-by-unit loops alone, which finish every run anyway.
//
// The compiler's run-time support reads the processor's features once, at
// start-up and before any global object of the library is built; until it
// has, the answer is no. In the header, since the loops ask on every run.
inline bool HasSse2()
{
    return __builtin_cpu_supports("sse2");
}

inline bool HasSsse3()
{
    return __builtin_cpu_supports("ssse3");
}
