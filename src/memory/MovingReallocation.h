#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Reallocation as every allocator of the library does it, by moving: size 0
// frees the block and answers null; otherwise a new block receives as many
// of the old block's bytes as both hold and the old one is freed. When no
// new block can be had, the old one is left as it was and null answered.
// allocate(size) and free(block) are the allocator's own; heldSize(block)
// is the size the old block was asked for.
template <class Allocate, class Free, class HeldSize>
void* ReallocateByMoving(void* block, std::uint32_t size, Allocate allocate, Free free,
                         HeldSize heldSize) {
    if (size == 0) {
        free(block);
        return nullptr;
    }
    void* const moved = allocate(size);
    if (moved == nullptr || block == nullptr) {
        return moved;
    }
    std::memcpy(moved, block, std::min<std::uint32_t>(heldSize(block), size));
    free(block);
    return moved;
}
