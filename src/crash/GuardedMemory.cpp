/*
 * Answers whether memory of this process can be read or written, and copies it without risking a
 * fault. The check walks a range region by region with VirtualQuery and stops at the first region
 * that does not qualify. ReadGuarded runs that check before it copies, and ReadGuardedWord is the
 * same path for one value.
 */
#include "crash/GuardedMemory.h"

#include <windows.h>

#include <cstdint>

namespace {

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                       PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                       PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritableProtections =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool RegionAllows(const MEMORY_BASIC_INFORMATION& region, bool forWriting) {
    // PAGE_GUARD is a modifier on top of a base protection: PAGE_READWRITE | PAGE_GUARD would pass
    // the mask test below, so it has to be refused here.
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
        return false;
    }
    const DWORD wanted = forWriting ? kWritableProtections : kReadableProtections;
    return (region.Protect & wanted) != 0;
}

}  // namespace

bool IsRangeAccessible(const void* address, std::size_t size, bool forWriting) {
    if (size == 0) {
        return true;
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(address);
    // The last byte is kept, not the end, so a range that touches the top still fits: 0xFFFFF000
    // with size 0x1000 gives 0xFFFFFFFF.
    const std::uintptr_t last = first + size - 1;
    if (last < first) {
        return false;  // the range wraps around the address space
    }
    std::uintptr_t next = first;
    while (true) {
        MEMORY_BASIC_INFORMATION region = {};
        if (VirtualQuery(reinterpret_cast<const void*>(next), &region, sizeof(region)) == 0 ||
            !RegionAllows(region, forWriting)) {
            return false;
        }
        const std::uintptr_t regionEnd =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        // A region ending at the very top of the address space has an end that wraps to 0.
        if (regionEnd == 0 || regionEnd > last) {
            return true;  // the region reaches past the range's last byte
        }
        next = regionEnd;
    }
}

bool ReadGuarded(const void* address, void* buffer, std::size_t size) {
    if (!IsRangeAccessible(address, size, false)) {
        return false;
    }
    if (size == 0) {
        return true;
    }
    SIZE_T copied = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, buffer, size, &copied) != 0 &&
           copied == size;
}

bool ReadGuardedWord(const void* address, unsigned long* value) {
    return ReadGuarded(address, value, sizeof(*value));
}
