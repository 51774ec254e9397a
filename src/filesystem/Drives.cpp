/*
 * Lists the machine's logical drives and sorts each into a DriveKind. GetDrives first has
 * ReadDriveStrings fetch the system's whole list, a run of NUL-terminated roots, then cuts it root
 * by root and asks the drive type of each. Both output lists grow together, so index i means the
 * same drive in either; after a failure both are empty.
 */
#include "filesystem/Drives.h"

#include <windows.h>

#include <cstring>

namespace {

// Asks for the drive strings until they fit the buffer: a drive added
// between the two calls makes the second answer the larger size it needs.
bool ReadDriveStrings(PooledString* strings) {
    DWORD needed = GetLogicalDriveStringsA(0, nullptr);
    while (needed != 0) {
        strings->assign(needed + 2, '\0');
        // With one drive the first call asks for 5 characters and this one answers 4, the final
        // NUL not counted.
        const DWORD length = GetLogicalDriveStringsA(needed + 1, &(*strings)[0]);
        if (length == 0) {
            return false;
        }
        if (length <= needed) {
            strings->resize(length);
            return true;
        }
        needed = length;
    }
    return false;
}

}  // namespace

DriveKind DriveKindOf(unsigned systemDriveType) {
    switch (systemDriveType) {
    case DRIVE_FIXED:
        return DriveFixed;
    case DRIVE_REMOVABLE:
        return DriveRemovable;
    case DRIVE_CDROM:
        return DriveCdRom;
    case DRIVE_RAMDISK:
        return DriveRamDisk;
    case DRIVE_REMOTE:
        return DriveRemote;
    default:
        return DriveOther;
    }
}

bool GetDrives(PooledVector<ComString>* roots, PooledVector<DriveKind>* kinds) {
    roots->clear();
    kinds->clear();
    PooledString strings;
    if (!ReadDriveStrings(&strings)) {
        return false;
    }
    for (std::size_t position = 0; position < strings.size() && strings[position] != '\0';) {
        PooledString root(strings.c_str() + position);
        // Steps over the root and its NUL: from 0 to 4 for a three-character root.
        position += root.size() + 1;
        if (root[0] < 'a') {
            root[0] = static_cast<char>(root[0] + 32);
        }
        kinds->push_back(DriveKindOf(GetDriveTypeA(root.c_str())));
        roots->push_back(ComString(root));
    }
    return true;
}
