#include "sysinfo/ModuleVersionInfo.h"

#include <cstring>

#include "filesystem/ModulePath.h"
#include "string/StringConversion.h"
#include "sysinfo/BuildId.h"
#include "sysinfo/VersionLibrary.h"

namespace {

constexpr std::uint32_t kNoVersionPart = 0xFFFFFFFFu;
// Maps the file for its resources without running its entry point or loading the modules it
// depends on.
constexpr DWORD kLoadAsData = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE;

// The path in the code page, for the system's A calls. False when the code
// page cannot hold every character of it: a stand-in character would name
// another file.
bool PathInCodePage(KPString* path, ComString* name) {
    ComString back;
    return StringFromInternal(path, *name, EncodingLocale) &&
           StringToInternal(name, EncodingLocale, back) && back.Text() == ComString(path).Text();
}

}  // namespace

ModuleVersionInfo::ModuleVersionInfo() {
    GetModuleFilePath(&path_);
}

ModuleVersionInfo::ModuleVersionInfo(KPString* path) : path_(path) {}

ModuleVersionInfo::ModuleVersionInfo(HMODULE module) : module_(module) {
    GetModuleFilePathOf(module, &path_);
}

ModuleVersionInfo::~ModuleVersionInfo() = default;

bool ModuleVersionInfo::LoadVersionData() {
    if (!data_.empty()) {
        return true;
    }
    ComString name;
    if (!PathInCodePage(&path_, &name)) {
        return false;
    }
    DWORD handle = 0;
    const DWORD size = VersionLibrary::FileVersionInfoSize(name.CStr(), &handle);
    if (size == 0) {
        return false;
    }
    data_.assign(size, '\0');
    void* translation = nullptr;
    UINT length = 0;
    if (!VersionLibrary::FileVersionInfo(name.CStr(), handle, size, data_.data()) ||
        !VersionLibrary::QueryValue(data_.data(), "\\VarFileInfo\\Translation", &translation,
                                    &length) ||
        length < 2 * sizeof(WORD)) {
        data_.clear();
        return false;
    }
    translation_ = static_cast<const WORD*>(translation);
    return true;
}

bool ModuleVersionInfo::GetPath(KPString* out) {
    out->AssignString(&path_);
    return true;
}

std::uint32_t ModuleVersionInfo::GetFileVersionPart(std::uint32_t index) {
    if (!LoadVersionData()) {
        return kNoVersionPart;
    }
    void* fixed = nullptr;
    UINT length = 0;
    if (!VersionLibrary::QueryValue(data_.data(), "\\", &fixed, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return kNoVersionPart;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    switch (index) {
        case 0:
            return HIWORD(info->dwFileVersionMS);
        case 1:
            return LOWORD(info->dwFileVersionMS);
        case 2:
            return HIWORD(info->dwFileVersionLS);
        case 3:
            return LOWORD(info->dwFileVersionLS);
        default:
            return kNoVersionPart;
    }
}

bool ModuleVersionInfo::QueryStringValue(const char* name, KPString* out) {
    if (!LoadVersionData()) {
        return false;
    }
    char block[256];
    wsprintfA(block, "\\StringFileInfo\\%04lx%04lx\\%s", static_cast<unsigned long>(translation_[0]),
              static_cast<unsigned long>(translation_[1]), name);
    void* text = nullptr;
    UINT length = 0;
    out->AssignText("");
    if (!VersionLibrary::QueryValue(data_.data(), block, &text, &length)) {
        return false;
    }
    const auto* chars = static_cast<const char*>(text);
    ComString value;
    StringFromText(chars, static_cast<std::uint32_t>(strnlen(chars, length)), EncodingLocale, value);
    out->AssignString(&value);
    return true;
}

bool ModuleVersionInfo::GetFileDescription(KPString* out) {
    return QueryStringValue("FileDescription", out);
}

bool ModuleVersionInfo::GetFileVersion(KPString* out) {
    return QueryStringValue("FileVersion", out);
}

bool ModuleVersionInfo::GetLegalCopyright(KPString* out) {
    return QueryStringValue("LegalCopyright", out);
}

bool ModuleVersionInfo::GetDebugVersion(KPString* out) {
    return QueryStringValue("Debug Version", out);
}

bool ModuleVersionInfo::GetBuildId(KPString* out) {
    if (module_ == nullptr) {
        return false;
    }
    const PooledString loaded = LoadBuildIdString(module_);
    // A string shorter than the marker compares unequal too, so the substr below cannot start past
    // the end.
    if (loaded.compare(0, kBuildIdMarkerLength, kBuildIdMarker) != 0) {
        return false;
    }
    const std::string_view text = std::string_view(loaded).substr(kBuildIdMarkerLength);
    if (ReadsAsPlaceholder(text)) {
        out->AssignChars(text.data(), static_cast<std::uint32_t>(text.size()));
    } else {
        const PooledString identifier = ScrambledText(text);
        out->AssignChars(identifier.data(), static_cast<std::uint32_t>(identifier.size()));
    }
    return true;
}

bool ModuleVersionInfo::GetBuildIdOfFile(KPString* path, KPString* out) {
    ComString name;
    if (!PathInCodePage(path, &name)) {
        return false;
    }
    const HMODULE module = LoadLibraryExA(name.CStr(), nullptr, kLoadAsData);
    if (module == nullptr) {
        return false;
    }
    // The text is held in a string of its own, so the module can be freed before it is examined.
    const PooledString loaded = LoadBuildIdString(module);
    FreeLibrary(module);
    // substr throws when it starts past the end. A string of exactly the marker's length passes
    // and leaves an empty text.
    if (loaded.size() < kBuildIdMarkerLength) {
        return false;
    }
    const std::string_view text = std::string_view(loaded).substr(kBuildIdMarkerLength);
    const PooledString identifier = text == kBuildIdPlaceholder ? PooledString(text) : ScrambledText(text);
    out->AssignChars(identifier.data(), static_cast<std::uint32_t>(identifier.size()));
    return true;
}
