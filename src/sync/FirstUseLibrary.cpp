#include "sync/FirstUseLibrary.h"

FirstUseLibrary::FirstUseLibrary(Slot& slot, const char* libraryName)
    : slot_(slot), previous_(slot), libraryName_(libraryName) {
    slot_ = this;
}

FirstUseLibrary::~FirstUseLibrary() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
    slot_ = previous_;
}

HMODULE FirstUseLibrary::Module(Slot slot) {
    if (slot == nullptr) {
        return nullptr;
    }
    slot->loaded_.Run([slot] { slot->module_ = LoadLibraryA(slot->libraryName_); });
    return slot->module_;
}
