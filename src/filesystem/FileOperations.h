#pragma once

#include <cstdint>

#include "string/ComString.h"

// Operations on a file named by a UTF-8 path, without keeping an object.
// Each takes the W form of its system call when WideFileEntryPoints has the
// entry and the A form otherwise. None records an error: the system's
// last-error value stays as the failing call left it.

// The bits of HasFileAttributes and SetFileAttributeMask.
enum FileAttributeMask : std::uint32_t {
    FileAttributeWritable = 0x0002,   // the read-only attribute is clear
    FileAttributeDirectory = 0x0008,  // tests only
    FileAttributeShortcut = 0x0010,   // tests only: the path is a .lnk shortcut
    FileAttributeArchive = 0x0020,
    FileAttributeHidden = 0x0040,
    FileAttributeSystem = 0x0080,
    FileAttributeSkipShortcutTest = 0x0400,
    FileAttributeReadOnly = 0x1000,
};

// GetFileTimeByPath's and SetFileTimeByPath's times.
enum FileTimeKind : std::uint32_t {
    FileTimeCreated = 1,
    FileTimeModified = 2,
    FileTimeAccessed = 3,
};

constexpr std::uint32_t kUnknownFileSize = 0xFFFFFFFFu;

// The system's attribute bits of the path; INVALID_FILE_ATTRIBUTES
// (0xFFFFFFFF) when they cannot be read.
std::uint32_t FileAttributesOf(const ComString& path);

bool FileExists(const ComString& path);
// Creates a missing file empty. With truncate, an existing file is emptied;
// false when that fails.
bool EnsureFileExists(const ComString& path, bool truncate);
// True when every bit of mask holds; a mask of 0 asks whether the
// attributes can be read at all.
bool HasFileAttributes(const ComString& path, std::uint32_t mask);
// Sets (on) or clears the attributes of mask; false without any change for
// the directory and shortcut bits.
bool SetFileAttributeMask(const ComString& path, std::uint32_t mask, bool on);
bool DeleteFileAt(const ComString& path);
bool MoveFileTo(const ComString& from, const ComString& to);
bool CopyFileTo(const ComString& from, const ComString& to, bool overwrite);
// The size of the file (of the first match for a pattern); kUnknownFileSize
// when there is none or when it is 4 GB or more, which 32 bits cannot hold.
std::uint32_t GetFileSizeByPath(const ComString& path);
// Free bytes available to the caller on the volume of the path (its drive,
// its share, or the current drive); 0 on failure.
std::uint64_t GetFreeDiskSpace(const ComString& path);
// Whether the file can be opened for writing. A missing file is probed by
// creating it new and removing it again; nothing else is ever removed.
bool CanWriteFile(const ComString& path);
// Seconds since 1970 (UTC) of the kind asked; 0 on failure.
std::uint32_t GetFileTimeByPath(const ComString& path, std::uint32_t which);
// Sets the modification or the access time and keeps the other.
bool SetFileTimeByPath(const ComString& path, std::uint32_t which, std::uint32_t time);
// The sum of the file's bytes, wrapping at 32 bits; 0 when it cannot be read.
std::uint32_t FileByteSum(const ComString& path);

// Which file or directory a path leads to, whatever links lead there: the
// serial number of its volume and its index on that volume.
struct FileIdentity {
    std::uint32_t volumeSerial;
    std::uint64_t fileIndex;
};
bool operator<(const FileIdentity& a, const FileIdentity& b);
// False when the path cannot be opened to ask (the 9x family opens no
// directory; a link that leads nowhere opens nothing).
bool IdentifyFile(const ComString& path, FileIdentity* identity);
// Whether the path names a directory link (a junction or a symbolic link):
// the entry itself, not what it leads to. A final separator is ignored,
// except behind a drive.
bool IsDirectoryLink(const ComString& path);

// The free bytes of a cluster count, multiplied in 64 bits.
std::uint64_t FreeBytesOfClusters(std::uint32_t sectorsPerCluster, std::uint32_t bytesPerSector,
                                  std::uint32_t freeClusters);
