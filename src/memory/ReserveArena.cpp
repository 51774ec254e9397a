#include "memory/ReserveArena.h"

namespace {

// The smallest class whose blocks hold bytes, header included; kClassCount
// when none does.
unsigned ClassFor(std::uint32_t bytes, unsigned smallest, unsigned count) {
    unsigned sizeClass = smallest;
    while (sizeClass < count && (std::uint32_t{1} << sizeClass) < bytes) {
        ++sizeClass;
    }
    return sizeClass;
}

}  // namespace

ReserveArena::~ReserveArena() {
    if (base_ != 0) {
        VirtualFree(reinterpret_cast<void*>(base_), 0, MEM_RELEASE);
    }
}

bool ReserveArena::SetAside() {
    if (base_ == 0) {
        // Committed at once: a dying process's writer should not ask the
        // system for memory.
        void* memory =
            VirtualAlloc(nullptr, kReservedBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (memory != nullptr) {
            // The base first: a size without its base would claim low addresses.
            base_ = reinterpret_cast<std::uintptr_t>(memory);
            size_.store(kReservedBytes, std::memory_order_release);
        }
    }
    return base_ != 0;
}

void ReserveArena::ServeCurrentThread() {
    if (base_ != 0) {
        servedThread_ = GetCurrentThreadId();
    }
}

ReserveArena::Header* ReserveArena::HeaderOf(const void* block) {
    return reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(block) - sizeof(Header));
}

std::uint32_t ReserveArena::RequestedSize(const void* block) {
    return HeaderOf(block)->requested;
}

void* ReserveArena::Allocate(std::uint32_t size) {
    if (size > kReservedBytes - sizeof(Header)) {
        return nullptr;
    }
    const unsigned sizeClass =
        ClassFor(size + static_cast<std::uint32_t>(sizeof(Header)), kSmallestClass, kClassCount);
    if (sizeClass == kClassCount) {
        return nullptr;
    }
    Header* header = nullptr;
    if (FreeBlock* reused = freeLists_[sizeClass]) {
        freeLists_[sizeClass] = reused->next;
        header = reinterpret_cast<Header*>(reused);
    } else {
        const std::uintptr_t bytes = std::uintptr_t{1} << sizeClass;
        if (size_.load(std::memory_order_relaxed) - used_ < bytes) {
            return nullptr;
        }
        header = reinterpret_cast<Header*>(base_ + used_);
        used_ += bytes;
    }
    header->sizeClass = sizeClass;
    header->requested = size;
    return header + 1;
}

void ReserveArena::Free(void* block) {
    if (!ServesCurrentThread()) {
        return;
    }
    Header* header = HeaderOf(block);
    const unsigned sizeClass = header->sizeClass;
    FreeBlock* freed = reinterpret_cast<FreeBlock*>(header);
    freed->next = freeLists_[sizeClass];
    freeLists_[sizeClass] = freed;
}
