#pragma once

#include <cstdint>

// A reserved slot keeps the named slots after it at their fixed index. A
// plug-in never calls one; if it does, it called the wrong entry, and the
// call is counted so that a test notices. The placeholder takes no arguments:
// a wrong call with arguments unbalances the stack and fails loudly too.
#define REFHOST_RESERVED_SLOT(index) \
    virtual void ReservedSlot##index() { ::refhost::ReservedSlotCalled(index); }

namespace refhost {

void ReservedSlotCalled(int index);

// How often any reserved slot of any host table was called, and the index of
// the last one (-1 while none was).
std::uint32_t ReservedSlotCalls();
int LastReservedSlot();

}  // namespace refhost
