/*
 * Both calls forward to g_messagePool, so blocks return where they originated.
 */
#include "message/MessagePool.h"

void* AllocateMessage(std::uint32_t size) {
    return g_messagePool.Allocate(size);
}

void FreeMessage(void* block) {
    g_messagePool.Free(block);
}
