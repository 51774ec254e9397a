/*
 * Blocks come uninitialized from the default process heap, which serializes concurrent calls.
 */
#include "memory/ProcessHeap.h"

#include <windows.h>

void* ProcessHeapAllocate(std::uint32_t size) {
    return HeapAlloc(GetProcessHeap(), 0, size);
}

void ProcessHeapFree(void* block) {
    HeapFree(GetProcessHeap(), 0, block);
}
