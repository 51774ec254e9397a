/*
 * Resolves a plug-in path, loads the DLL and looks up its director export, keeping the handle and
 * the system error of a failed step for the caller. Load stops at the first step that fails. A DLL
 * that loads but lacks the export stays loaded until Unload or the destructor.
 */
#include "PluginLibrary.h"

#include <vector>

namespace {

std::string AbsolutePath(const std::string& path) {
    // With no buffer the call returns the size needed, including the terminating null.
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return std::string();
    }
    std::vector<char> buffer(needed);
    const DWORD length = GetFullPathNameA(path.c_str(), needed, buffer.data(), nullptr);
    // On success the length excludes the null, so it is below needed; a larger value means the
    // path outgrew the buffer between the calls.
    if (length == 0 || length >= needed) {
        return std::string();
    }
    return std::string(buffer.data(), length);
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

PluginLibrary::~PluginLibrary() {
    Unload();
}

PluginLibrary::LoadResult PluginLibrary::Load(const std::string& path) {
    fullPath_ = AbsolutePath(path);
    if (fullPath_.empty()) {
        // Keeps the path as given, so that a message can still name it.
        fullPath_ = path;
        return Fail(LoadResult::kMissingFile);
    }
    if (!IsFile(fullPath_)) {
        return Fail(LoadResult::kMissingFile);
    }
    module_ = LoadLibraryA(fullPath_.c_str());
    if (module_ == nullptr) {
        return Fail(LoadResult::kLoadFailed);
    }
    export_ = reinterpret_cast<refhost::DirectorExport>(
        reinterpret_cast<void*>(GetProcAddress(module_, refhost::kDirectorExportName)));
    if (export_ == nullptr) {
        return Fail(LoadResult::kMissingExport);
    }
    return LoadResult::kLoaded;
}

bool PluginLibrary::Unload() {
    if (module_ == nullptr) {
        return true;
    }
    const bool freed = FreeLibrary(module_) != 0;
    if (!freed) {
        lastError_ = GetLastError();
    }
    // The handle is dropped even when FreeLibrary fails, so the destructor does not try again.
    module_ = nullptr;
    export_ = nullptr;
    return freed;
}

PluginLibrary::LoadResult PluginLibrary::Fail(LoadResult result) {
    // Read straight after the failed step, before another system call can replace the code.
    lastError_ = GetLastError();
    return result;
}
