#pragma once

#include <windows.h>

#include <cstdint>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// The version resource of one module file: the four parts of its file
// version and the string values of its first translation, and the build
// identifier a module carries in its string table (see BuildId.h).
//
// The resource is read at the first query and kept; a read that fails is
// tried again by the next query. Paths and texts are UTF-8; the system is
// asked through its code-page calls, so a path that the code page cannot
// express is not found. An object belongs to one thread at a time.
class ModuleVersionInfo {
public:
    // The module file at path.
    explicit ModuleVersionInfo(KPString* path);
    // A loaded module: its file's version resource, and its own string table
    // for GetBuildId. The handle stays the caller's and must outlive the
    // object. A module loaded as data has no file name to give: its path is
    // empty and only GetBuildId answers.
    explicit ModuleVersionInfo(HMODULE module);
    virtual ~ModuleVersionInfo();

    ModuleVersionInfo(const ModuleVersionInfo&) = delete;
    ModuleVersionInfo& operator=(const ModuleVersionInfo&) = delete;

    bool GetPath(KPString* out);

    // Index 0 and 1: the high and low 16 bits of the most significant file
    // version number; 2 and 3: those of the least significant one.
    // 0xFFFFFFFF without a resource or for any other index.
    std::uint32_t GetFileVersionPart(std::uint32_t index);

    // The string values of the first translation. False without a resource;
    // false with out emptied when the value is missing.
    bool GetFileDescription(KPString* out);
    bool GetFileVersion(KPString* out);
    bool GetLegalCopyright(KPString* out);
    bool GetDebugVersion(KPString* out);

    // The build identifier of the module given at construction: false
    // without one, or when its string does not start with the marker.
    bool GetBuildId(KPString* out);

    // The build identifier of the module file at path, loaded as data for
    // the read and freed again. False when it has no such string or one
    // shorter than the marker. The marker itself is not checked here.
    static bool GetBuildIdOfFile(KPString* path, KPString* out);

private:
    bool LoadVersionData();
    bool QueryStringValue(const char* name, KPString* out);

    ComString path_;
    HMODULE module_ = nullptr;
    PooledVector<char> data_;
    const WORD* translation_ = nullptr;
};
