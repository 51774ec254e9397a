#include "filesystem/FileOperations.h"

#include <windows.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <tuple>

#include "filesystem/CallPath.h"
#include "filesystem/ComFile.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/ShortcutResolution.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

// Bounds the memory FileByteSum needs, whatever the size of the file.
constexpr std::uint32_t kSumChunk = 32000;
constexpr std::int32_t kShortcutTargetSize = MAX_PATH;

const FileEntryTable& Entries() {
    return WideFileEntryPoints::Table();
}

// The caller chooses the form, because SetFileAttributeMask has to consider the write entry as
// well. A name that cannot be converted gives the same answer as a failed system call, so callers
// need one test only.
DWORD ReadAttributes(const ComString& path, bool wide) {
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return wide ? Entries().getFileAttributesW(name.Wide()) : GetFileAttributesA(name.Ansi());
}

HANDLE CreateFileAt(const ComString& path, DWORD access, DWORD share, DWORD creation,
                    DWORD flags) {
    // The last member, FALSE, keeps child processes from inheriting the handle.
    SECURITY_ATTRIBUTES security = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    const bool wide = Entries().createFileW != nullptr;
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return INVALID_HANDLE_VALUE;
    }
    return wide ? Entries().createFileW(name.Wide(), access, share, &security, creation, flags,
                                        nullptr)
                : CreateFileA(name.Ansi(), access, share, &security, creation, flags, nullptr);
}

// Any answer other than kNoShortcut counts as a shortcut; the resolved target itself is thrown
// away.
bool IsShortcut(const ComString& path) {
    const SystemPath name = CallPath(path, false);
    char target[kShortcutTargetSize];
    return name.Valid() && ResolveShortcutA(name.Ansi(), target, kShortcutTargetSize) != kNoShortcut;
}

// Pairs a bit of the public mask with the system's attribute bit, so testing and setting share one
// table. The writable bit is not in it because its sense is inverted: it holds when the read-only
// attribute is clear.
struct AttributeBit {
    std::uint32_t mask;
    DWORD attribute;
};

// The bits that test and set one attribute each, in the order they apply.
constexpr AttributeBit kSettableBits[] = {
    {FileAttributeArchive, FILE_ATTRIBUTE_ARCHIVE},
    {FileAttributeHidden, FILE_ATTRIBUTE_HIDDEN},
    {FileAttributeSystem, FILE_ATTRIBUTE_SYSTEM},
    {FileAttributeReadOnly, FILE_ATTRIBUTE_READONLY},
};

bool SetAttributes(const ComString& path, DWORD attributes) {
    const bool wide = Entries().setFileAttributesW != nullptr;
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return false;
    }
    return wide ? Entries().setFileAttributesW(name.Wide(), attributes) != FALSE
                : SetFileAttributesA(name.Ansi(), attributes) != FALSE;
}

// The 64-bit size of the first match for path, or false without one.
bool FoundFileSize(const ComString& path, std::uint64_t* size) {
    const bool wide = Entries().findFirstFileW != nullptr;
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return false;
    }
    HANDLE search;
    DWORD high = 0;
    DWORD low = 0;
    if (wide) {
        WIN32_FIND_DATAW data;
        search = Entries().findFirstFileW(name.Wide(), &data);
        high = data.nFileSizeHigh;
        low = data.nFileSizeLow;
    } else {
        WIN32_FIND_DATAA data;
        search = FindFirstFileA(name.Ansi(), &data);
        high = data.nFileSizeHigh;
        low = data.nFileSizeLow;
    }
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    // One match is enough, so the search ends here. The two halves then make one number: high 1
    // and low 5 give 4294967301. The caller's size is written on success only.
    FindClose(search);
    *size = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}

// The root a volume query asks about: the path's drive or share, or the
// current drive's root.
ComString FreeSpaceRoot(const ComString& path) {
    // A path without a drive or share, such as a relative one, has an empty root and falls back to
    // a single backslash, which the system reads as the root of the current drive.
    const PooledString root = VolumeRootOf(path.Text());
    return root.empty() ? ComString("\\") : ComString(root);
}

bool ReadFileStatus(const ComString& path, struct _stat64* status) {
    const SystemPath name = CallPath(path, false);
    return name.Valid() && _stat64(name.Ansi(), status) == 0;
}

}  // namespace

std::uint32_t FileAttributesOf(const ComString& path) {
    return ReadAttributes(path, Entries().getFileAttributesW != nullptr);
}

bool FileExists(const ComString& path) {
    return FileAttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool EnsureFileExists(const ComString& path, bool truncate) {
    // Cutting the file needs write access, but a plain existence check asks for reading only, so
    // it also succeeds on a file with the read-only attribute.
    const DWORD access = truncate ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // OPEN_ALWAYS creates a missing file and opens an existing one with its content intact;
    // emptying is the separate step below.
    const HANDLE file = CreateFileAt(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    if (truncate) {
        // SetEndOfFile cuts at the current position, so the pointer must be at 0 first.
        // SetFilePointer answers the new position, which makes 0 the success value here.
        ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file) != FALSE;
    }
    CloseHandle(file);
    return ok;
}

bool HasFileAttributes(const ComString& path, std::uint32_t mask) {
    const DWORD attributes = FileAttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    // The writable and read-only bits exclude each other, so a mask holding both is never
    // satisfied.
    if ((mask & FileAttributeWritable) && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    if ((mask & FileAttributeDirectory) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    // The shortcut test has to resolve the path, unlike the bit tests around it.
    // FileAttributeSkipShortcutTest leaves it out and lets the shortcut bit pass unchecked.
    if ((mask & FileAttributeShortcut) && !(mask & FileAttributeSkipShortcutTest) &&
        !IsShortcut(path)) {
        return false;
    }
    for (const AttributeBit& bit : kSettableBits) {
        if ((mask & bit.mask) && !(attributes & bit.attribute)) {
            return false;
        }
    }
    return true;
}

bool SetFileAttributeMask(const ComString& path, std::uint32_t mask, bool on) {
    // The wide read is used only when the wide write exists too; with the write entry missing,
    // both steps use the A form and so work on the same converted name.
    const bool wideRead =
        Entries().getFileAttributesW != nullptr && Entries().setFileAttributesW != nullptr;
    const DWORD old = ReadAttributes(path, wideRead);
    if (old == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    DWORD attributes = old;
    // Turning writable on clears the read-only attribute: old bits 0x21 (archive and read-only)
    // become 0x20. The read-only bit in the table is applied later, so it wins when a mask holds
    // both.
    if (mask & FileAttributeWritable) {
        attributes = on ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
    }
    // This return comes before SetAttributes, so a mask that mixes these bits with settable ones
    // changes nothing on disk.
    if (mask & (FileAttributeDirectory | FileAttributeShortcut)) {
        return false;
    }
    for (const AttributeBit& bit : kSettableBits) {
        if (mask & bit.mask) {
            attributes = on ? attributes | bit.attribute : attributes & ~bit.attribute;
        }
    }
    // When the bits already are as asked, the answer is true without a write, even where a write
    // would be refused.
    return attributes == old || SetAttributes(path, attributes);
}

bool DeleteFileAt(const ComString& path) {
    const bool wide = Entries().deleteFileW != nullptr;
    const SystemPath name = CallPath(path, wide);
    if (!name.Valid()) {
        return false;
    }
    return wide ? Entries().deleteFileW(name.Wide()) != FALSE : DeleteFileA(name.Ansi()) != FALSE;
}

bool MoveFileTo(const ComString& from, const ComString& to) {
    return MovePath(from, to, Entries().moveFileExW);
}

bool CopyFileTo(const ComString& from, const ComString& to, bool overwrite) {
    // One entry takes both names, so source and target are converted to the same form and both
    // must be valid.
    const bool wide = Entries().copyFileW != nullptr;
    const SystemPath source = CallPath(from, wide);
    const SystemPath target = CallPath(to, wide);
    if (!source.Valid() || !target.Valid()) {
        return false;
    }
    const BOOL failIfExists = overwrite ? FALSE : TRUE;
    return wide ? Entries().copyFileW(source.Wide(), target.Wide(), failIfExists) != FALSE
                : CopyFileA(source.Ansi(), target.Ansi(), failIfExists) != FALSE;
}

std::uint32_t GetFileSizeByPath(const ComString& path) {
    std::uint64_t size = 0;
    // The largest 32-bit value is the failure answer, so a file of exactly 4294967295 bytes is
    // reported as unknown too.
    if (!FoundFileSize(path, &size) || size >= kUnknownFileSize) {
        return kUnknownFileSize;
    }
    return static_cast<std::uint32_t>(size);
}

std::uint64_t FreeBytesOfClusters(std::uint32_t sectorsPerCluster, std::uint32_t bytesPerSector,
                                  std::uint32_t freeClusters) {
    // The cast on the first factor makes both multiplications 64-bit. With 8 sectors of 512 bytes
    // and 2000000 free clusters the result is 8192000000, which 32 bits would wrap.
    return static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
}

// Tries three sources in order: the wide extended call, its A form, then the cluster counts. The
// choice depends on which entries exist, not on success: when the chosen call fails, the answer is
// 0 and no later source is asked. The extended calls report what the calling user may use, which a
// quota can make less than the free space of the volume.
std::uint64_t GetFreeDiskSpace(const ComString& path) {
    const ComString root = FreeSpaceRoot(path);
    ULARGE_INTEGER available;
    if (Entries().getDiskFreeSpaceExW != nullptr) {
        const SystemPath name = CallPath(root, true);
        return name.Valid() && Entries().getDiskFreeSpaceExW(name.Wide(), &available, nullptr, nullptr)
                   ? available.QuadPart
                   : 0;
    }
    const SystemPath name = CallPath(root, false);
    if (!name.Valid()) {
        return 0;
    }
    if (Entries().getDiskFreeSpaceExA != nullptr) {
        return Entries().getDiskFreeSpaceExA(name.Ansi(), &available, nullptr, nullptr)
                   ? available.QuadPart
                   : 0;
    }
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!GetDiskFreeSpaceA(name.Ansi(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters)) {
        return 0;
    }
    return FreeBytesOfClusters(sectorsPerCluster, bytesPerSector, freeClusters);
}

bool CanWriteFile(const ComString& path) {
    ComString name(path);
    ComFile file(&name);
    if (!FileExists(path)) {
        if (file.OpenFile(FileAccessWrite, CreateNew, 0)) {
            file.Close();
            DeleteFileAt(path);
            return true;
        }
        // Only a file that appeared meanwhile is asked about further.
        if (file.LastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    const bool opened = file.OpenFile(FileAccessWrite, OpenExisting, FileShareRead);
    if (opened) {
        file.Close();
    }
    return opened;
}

std::uint32_t GetFileTimeByPath(const ComString& path, std::uint32_t which) {
    struct _stat64 status;
    if (!ReadFileStatus(path, &status)) {
        return 0;
    }
    switch (which) {
    case FileTimeCreated:
        // In the Windows runtime st_ctime is the creation time, not the time of the last status
        // change as on Unix.
        return static_cast<std::uint32_t>(status.st_ctime);
    case FileTimeModified:
        return static_cast<std::uint32_t>(status.st_mtime);
    case FileTimeAccessed:
        return static_cast<std::uint32_t>(status.st_atime);
    default:
        return 0;
    }
}

bool SetFileTimeByPath(const ComString& path, std::uint32_t which, std::uint32_t time) {
    // _utime64 writes both times at once, so the one to keep is read from the file first and
    // written back. The creation time is not part of this structure, so asking for it is refused
    // before the file is touched.
    struct __utimbuf64 times;
    if (which == FileTimeModified) {
        times.modtime = time;
        times.actime = GetFileTimeByPath(path, FileTimeAccessed);
    } else if (which == FileTimeAccessed) {
        times.actime = time;
        times.modtime = GetFileTimeByPath(path, FileTimeModified);
    } else {
        return false;
    }
    const SystemPath name = CallPath(path, false);
    return name.Valid() && _utime64(name.Ansi(), &times) == 0;
}

std::uint32_t FileByteSum(const ComString& path) {
    ComString name(path);
    ComFile file(&name);
    if (!file.OpenFile(FileAccessRead, OpenExisting, FileShareRead)) {
        return 0;
    }
    const std::uint32_t length = file.GetLength();
    PooledVector<unsigned char> chunk(kSumChunk);
    std::uint32_t sum = 0;
    for (std::uint32_t done = 0; length != kUnknownFileSize && done < length;) {
        const std::uint32_t piece = std::min(kSumChunk, length - done);
        if (file.ReadFully(chunk.data(), piece)) {
            for (std::uint32_t i = 0; i < piece; ++i) {
                sum += chunk[i];
            }
        }
        done += piece;
    }
    file.Close();
    return sum;
}

bool operator<(const FileIdentity& a, const FileIdentity& b) {
    return std::tie(a.volumeSerial, a.fileIndex) < std::tie(b.volumeSerial, b.fileIndex);
}

bool IdentifyFile(const ComString& path, FileIdentity* identity) {
    // No access asked: reading the file's information needs none, and a
    // directory opens only with backup semantics.
    const HANDLE file = CreateFileAt(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != FALSE;
    CloseHandle(file);
    if (known) {
        identity->volumeSerial = information.dwVolumeSerialNumber;
        identity->fileIndex =
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    }
    return known;
}

bool IsDirectoryLink(const ComString& path) {
    // The attributes of the entry itself: without its final separator,
    // except for a drive root.
    ComString bare(path);
    while (bare.Text().size() > 1 && IsPathSeparator(bare.Text().back()) &&
           bare.Text()[bare.Text().size() - 2] != ':') {
        bare.SetLength(bare.Text().size() - 1);
    }
    const DWORD attributes = FileAttributesOf(bare);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
