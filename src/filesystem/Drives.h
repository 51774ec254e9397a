#pragma once

#include <cstdint>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

enum DriveKind : std::uint32_t {
    DriveOther = 0,
    DriveFixed = 1,
    DriveRemovable = 2,
    DriveCdRom = 3,
    DriveRamDisk = 4,
    DriveRemote = 5,
};

// The kind of drive of GetDriveTypeA's answer.
DriveKind DriveKindOf(unsigned systemDriveType);

// The roots of the logical drives ("c:\\", lower-cased) and their kinds, in
// the system's order, in two parallel lists that are emptied first. False
// when the system gives no list.
bool GetDrives(PooledVector<ComString>* roots, PooledVector<DriveKind>* kinds);
