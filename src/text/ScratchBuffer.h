#pragma once

#include <cstdint>

#include "memory/LibAlloc.h"

// Working storage for one conversion: held inside the object (on the stack)
// up to kLargestInside bytes, taken from the library allocator above that.
// Data() is null when the allocator cannot supply the size asked for.
template <std::uint32_t kLargestInside>
class ScratchBuffer {
public:
    explicit ScratchBuffer(std::uint64_t size)
        : data_(size <= kLargestInside ? inside_ : AllocateOutside(size))
    {
    }

    ~ScratchBuffer()
    {
        if (data_ != inside_ && data_ != nullptr) {
            LibFree(data_);
        }
    }

    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    void* Data() const { return data_; }

private:
    static void* AllocateOutside(std::uint64_t size)
    {
        if (size > UINT32_MAX) {
            return nullptr;
        }
        return LibAlloc(static_cast<std::uint32_t>(size));
    }

    alignas(4) unsigned char inside_[kLargestInside];
    void* data_;
};
