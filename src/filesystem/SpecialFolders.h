#pragma once

#include <cstdint>

#include "string/ComString.h"

// The well-known folders of the machine and the user.
enum SpecialFolder : std::uint32_t {
    FolderWindows = 0,
    FolderRecycleBin = 1,
    FolderFonts = 2,
    FolderExecutable = 3,
    FolderUserDesktop = 4,
    FolderCommonDesktop = 5,
    FolderUserAppData = 6,
    FolderCommonAppData = 7,
    FolderUserDocuments = 8,
    FolderCommonDocuments = 9,
    FolderUserMusic = 10,
    FolderCommonMusic = 11,
    FolderUserPrograms = 12,
    FolderCommonPrograms = 13,
};

// out = the folder's path, ending with a separator. The user's and all
// users' folders stand in for each other when one is missing; the recycle
// bin and the fonts folder have no stand-in. With create set the folder is
// made when missing, and the answer is whether it exists afterwards. False,
// with out unchanged, for a kind above 13 or a folder the system cannot
// name.
bool GetSpecialFolder(std::uint32_t kind, ComString* out, bool create);
