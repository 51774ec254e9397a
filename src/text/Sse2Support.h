#pragma once

// Whether the processor runs SSE2 instructions. The loops over whole runs
// take sixteen-byte blocks where it does; processors without it take the
// unit-by-unit loops alone, which finish every run anyway.
//
// The compiler's run-time support reads the processor's features once, at
// start-up and before any global object of the library is built; until it
// has, the answer is no. In the header, since the loops ask on every run.
inline bool HasSse2()
{
    return __builtin_cpu_supports("sse2");
}
