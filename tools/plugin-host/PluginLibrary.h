#pragma once

#include <windows.h>

#include <string>

#include "host/DirectorInterfaces.h"

// A plug-in DLL loaded by its full path. The DLL stays loaded until Unload
// or the object's end.
class PluginLibrary {
public:
    enum class LoadResult { kLoaded, kMissingFile, kLoadFailed, kMissingExport };

    PluginLibrary() = default;
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The path is made absolute first, so that the file named is the one
    // loaded and not a namesake found along the DLL search path.
    LoadResult Load(const std::string& path);
    bool Unload();

    const std::string& FullPath() const { return fullPath_; }
    refhost::DirectorExport Export() const { return export_; }
    // The system's error code of the failed step.
    DWORD LastError() const { return lastError_; }

private:
    LoadResult Fail(LoadResult result);

    HMODULE module_ = nullptr;
    std::string fullPath_;
    refhost::DirectorExport export_ = nullptr;
    DWORD lastError_ = 0;
};
