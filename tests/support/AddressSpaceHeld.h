#pragma once

#include <windows.h>

#include <vector>

// Holds every free region of the address space it can reserve, so that a
// large allocation fails while it lives.
class AddressSpaceHeld {
public:
    AddressSpaceHeld() {
        for (SIZE_T size = SIZE_T{1} << 30; size >= (SIZE_T{1} << 16); size /= 2) {
            while (void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                regions_.push_back(region);
            }
        }
    }
    ~AddressSpaceHeld() {
        for (void* region : regions_) {
            VirtualFree(region, 0, MEM_RELEASE);
        }
    }

    AddressSpaceHeld(const AddressSpaceHeld&) = delete;
    AddressSpaceHeld& operator=(const AddressSpaceHeld&) = delete;

private:
    std::vector<void*> regions_;
};
