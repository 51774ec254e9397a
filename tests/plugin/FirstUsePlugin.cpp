// A plug-in built on the kit whose exports are first uses of libraries the
// kit loads on first use: a special folder and a document opened with the
// shell, and the size of a version resource. The tests load it from outside to see when
// those libraries come and go.

#include <windows.h>

#include <cstring>

#include "filesystem/SpecialFolders.h"
#include "sysinfo/VersionLibrary.h"
#include "utility/OpenUrl.h"

// Copies the user's application-data folder into buffer; false when it is
// missing or does not fit.
extern "C" __declspec(dllexport) bool FirstUseAppDataFolder(char* buffer, unsigned size) {
    ComString folder;
    if (!GetSpecialFolder(FolderUserAppData, &folder, false) || folder.Length() >= size) {
        return false;
    }
    std::memcpy(buffer, folder.Text().data(), folder.Length());
    buffer[folder.Length()] = '\0';
    return true;
}

extern "C" __declspec(dllexport) bool FirstUseOpen(const char* text) {
    return OpenUrl(text);
}

// The size of the version resource of the file at path, 0 without one. The
// version library's call itself, not ModuleVersionInfo: that one imports the
// user library, which under Wine imports the version library in turn.
extern "C" __declspec(dllexport) unsigned FirstUseVersionResourceSize(const char* path) {
    DWORD handle = 0;
    return VersionLibrary::FileVersionInfoSize(path, &handle);
}
