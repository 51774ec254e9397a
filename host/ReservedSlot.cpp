/*
 * Keeps one call count and one last index, shared by the reserved slots of all tables; nothing
 * here resets them.
 */
#include "host/ReservedSlot.h"

namespace refhost {

namespace {

std::uint32_t g_reservedSlotCalls = 0;
int g_lastReservedSlot = -1;

}  // namespace

void ReservedSlotCalled(int index) {
    ++g_reservedSlotCalls;
    g_lastReservedSlot = index;
}

std::uint32_t ReservedSlotCalls() {
    return g_reservedSlotCalls;
}

int LastReservedSlot() {
    return g_lastReservedSlot;
}

}  // namespace refhost
