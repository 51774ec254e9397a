#pragma once

#include <windows.h>

#include <string>

// DebugUnlock.dll loaded from the test program's own folder, as a host
// loads a plug-in: by LoadLibrary, then its export by name.
class LoadedPlugin {
public:
    LoadedPlugin() = default;
    ~LoadedPlugin();

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool Load();
    // FreeLibrary's answer; true when nothing was loaded.
    bool Unload();

    HMODULE Module() const { return module_; }
    // The export's answer: the director's primary interface.
    void* Director() const;

    static std::string Path();

private:
    HMODULE module_ = nullptr;
    void* (*export_)() = nullptr;
};
