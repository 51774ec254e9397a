/*
 * Keeps the module handle and the export pointer in step: Load fills both, Unload clears both, and
 * Director calls through the pointer, so it needs a successful Load first.
 */
#include "LoadedPlugin.h"

namespace {

constexpr char kPluginFileName[] = "DebugUnlock.dll";
constexpr char kExportName[] = "KPDllGetKPCOMDirector";

}  // namespace

LoadedPlugin::~LoadedPlugin() {
    Unload();
}

std::string LoadedPlugin::Path() {
    char own[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string path(own, length);
    // With no separator, npos + 1 is 0 and the whole string goes, leaving the bare file name.
    path.erase(path.find_last_of("\\/") + 1);
    return path + kPluginFileName;
}

bool LoadedPlugin::Load() {
    module_ = LoadLibraryA(Path().c_str());
    if (module_ == nullptr) {
        return false;
    }
    export_ = reinterpret_cast<void* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module_, kExportName)));
    // A missing export leaves module_ set, so Unload still frees the library.
    return export_ != nullptr;
}

bool LoadedPlugin::Unload() {
    if (module_ == nullptr) {
        return true;
    }
    const bool freed = FreeLibrary(module_) != 0;
    module_ = nullptr;
    export_ = nullptr;
    return freed;
}

void* LoadedPlugin::Director() const {
    return export_();
}
