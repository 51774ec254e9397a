#pragma once

#include <cstdint>
#include <new>

#include "memory/LibraryAllocator.h"

// Messages live in a pool set of their own, behind its own lock, so that any
// thread may make and free them. AllocateMessage answers null when no memory
// can be had; FreeMessage ignores null.
void* AllocateMessage(std::uint32_t size);
void FreeMessage(void* block);

// A new Message built in the message pool, or null when the pool has no
// memory for it.
template <class Message>
Message* NewPooledMessage() {
    void* block = AllocateMessage(sizeof(Message));
    return block == nullptr ? nullptr : new (block) Message;
}

// The message pool: a pool set behind a lock of its own, as the library
// allocator is.
extern LibraryAllocator g_messagePool;
