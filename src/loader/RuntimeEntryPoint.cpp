/*
 * Swaps a freshly looked-up entry into a shared binding and puts the old value back at the end, so
 * overlapping instances on one binding must end in reverse order.
 */
#include "loader/RuntimeEntryPoint.h"

RuntimeEntryPoint::RuntimeEntryPoint(Binding& binding, const char* library, const char* entry)
    : binding_(binding), previous_(binding) {
    binding_ = Binding{};
    if (library == nullptr) {
        return;
    }
    binding_.module = LoadLibraryA(library);
    if (binding_.module != nullptr) {
        binding_.entry = GetProcAddress(binding_.module, entry);
    }
}

RuntimeEntryPoint::~RuntimeEntryPoint() {
    // The entry points into this module, so it must not be called afterwards.
    if (binding_.module != nullptr) {
        FreeLibrary(binding_.module);
    }
    binding_ = previous_;
}
