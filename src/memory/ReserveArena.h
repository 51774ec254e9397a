#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

// Memory set aside in advance for one thread that must not wait on the
// block pools' locks: the crash reporter's writer, which runs while the
// faulting thread may hold the allocator's, the message pool's or the page
// lock for ever (a fault inside the pools), and whose pools may be corrupt.
// While the arena serves a thread, every LibraryAllocator call of that
// thread is served from here as long as there is room (only what the full
// arena cannot serve goes to the pools), and the pool blocks it frees are
// left alone.
//
// The arena serves one thread at a time and only that thread changes it: a
// block of the arena freed by any other thread (a text the writer left in a
// long-lived object) stays used. Blocks come in power-of-two sizes with an
// 8-byte header, freed ones kept on one list per size.
class ReserveArena {
public:
    static constexpr std::uint32_t kReservedBytes = 4u << 20;

    constexpr ReserveArena() = default;
    ~ReserveArena();
    ReserveArena(const ReserveArena&) = delete;
    ReserveArena& operator=(const ReserveArena&) = delete;

    // Obtains the memory from the system, once; true when it is there.
    bool SetAside();

    // The calling thread's allocations come from the arena until
    // StopServing; nothing changes when no memory was set aside.
    void ServeCurrentThread();
    void StopServing() { servedThread_ = 0; }

    bool ServesCurrentThread() const {
        return servedThread_ != 0 && servedThread_ == GetCurrentThreadId();
    }
    bool Holds(const void* block) const {
        // The size is published after the base (SetAside may run while
        // other threads free blocks): a size seen means its base is seen.
        const std::uintptr_t size = size_.load(std::memory_order_acquire);
        return reinterpret_cast<std::uintptr_t>(block) - base_ < size;
    }

    // Null when the arena has no room left for size bytes.
    void* Allocate(std::uint32_t size);
    // A block of the arena; ignored unless the arena serves the caller.
    void Free(void* block);
    // The usable bytes of a block of the arena.
    static std::uint32_t RequestedSize(const void* block);

private:
    static constexpr unsigned kSmallestClass = 4;  // 16 bytes, header included
    static constexpr unsigned kClassCount = 23;    // up to the whole arena

    struct Header {
        std::uint32_t sizeClass;
        std::uint32_t requested;
    };
    struct FreeBlock {
        FreeBlock* next;
    };

    static Header* HeaderOf(const void* block);

    std::uintptr_t base_ = 0;
    std::atomic<std::uintptr_t> size_{0};
    std::uintptr_t used_ = 0;  // bytes handed out from the start, never given back
    volatile DWORD servedThread_ = 0;
    FreeBlock* freeLists_[kClassCount] = {};
};

// The one arena; set aside when a crash reporter is installed.
extern ReserveArena g_reserveArena;
