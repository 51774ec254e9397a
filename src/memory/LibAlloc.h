#pragma once

#include <cstdint>

// The library-wide allocation functions, thread-safe, served by the library
// allocator's block pools. LibAlloc answers null when no memory can be had.
// LibRealloc always moves the block; it answers null after freeing for size
// 0, and null leaving the block as it was when no memory can be had.
void* LibAlloc(std::uint32_t size);
void LibFree(void* block);
void* LibRealloc(void* block, std::uint32_t size);
