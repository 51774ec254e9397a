// A plug-in built on the kit whose exports are first uses of the shell: a
// special folder and a document opened with the shell. The tests load it
// from outside to see when the shell library comes and goes.

#include <windows.h>

#include <cstring>

#include "filesystem/SpecialFolders.h"
#include "utility/OpenUrl.h"

// Copies the user's application-data folder into buffer; false when it is
// missing or does not fit.
extern "C" __declspec(dllexport) bool ShellUserAppDataFolder(char* buffer, unsigned size) {
    ComString folder;
    if (!GetSpecialFolder(FolderUserAppData, &folder, false) || folder.Length() >= size) {
        return false;
    }
    std::memcpy(buffer, folder.Text().data(), folder.Length());
    buffer[folder.Length()] = '\0';
    return true;
}

extern "C" __declspec(dllexport) bool ShellUserOpen(const char* text) {
    return OpenUrl(text);
}
