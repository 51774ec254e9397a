#include "com/HostSlot.h"

#include <new>
#include <stdexcept>

#include <windows.h>

std::uint32_t CurrentHostSlotExceptionCode() noexcept {
    try {
        throw;
    } catch (const std::out_of_range&) {
        return kHostSlotOutOfRange;
    } catch (const std::length_error&) {
        return kHostSlotLengthError;
    } catch (const std::bad_alloc&) {
        return kHostSlotOutOfMemory;
    } catch (...) {
        return kHostSlotOtherException;
    }
}

void RaiseHostSlotException(std::uint32_t code) {
    // Non-continuable: the slot has no result to go on with.
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // RaiseException does not return for a non-continuable exception; a
    // handler that asks to continue gets STATUS_NONCONTINUABLE_EXCEPTION.
    __builtin_unreachable();
}
