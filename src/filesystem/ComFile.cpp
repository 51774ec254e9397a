#include "filesystem/ComFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "filesystem/PathText.h"
#include "filesystem/ShortcutResolution.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

// Open refuses values above this one, so SystemCreation's addition stays within the system's
// range.
constexpr std::uint32_t kLargestCreation = TruncateExisting;
// Open's buffer for an ANSI shortcut target, terminator included: a target
// that does not fit was cut, and names another file.
constexpr std::int32_t kAnsiTargetRoom = 260;
// The error for a position or length the 32-bit interface cannot carry.
constexpr DWORD kErrorBeyond32Bits = ERROR_FILE_TOO_LARGE;
// The error for a shortcut that cannot be resolved but would be overwritten.
constexpr DWORD kErrorUnresolvedShortcut = ERROR_CANT_RESOLVE_FILENAME;
// No position up to kLargestPosition equals this, so after a failed reread the next transfer that
// reaches the system repositions first.
constexpr std::uint64_t kUnknownPointer = ~std::uint64_t{0};
// The system allocates the message buffer under these flags, so GetErrorText passes the address of
// a pointer and frees the text with LocalFree.
constexpr DWORD kFormatFromSystem = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;
constexpr DWORD kDefaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

DWORD SystemAccess(std::uint32_t access) {
    return ((access & FileAccessRead) ? GENERIC_READ : 0) |
           ((access & FileAccessWrite) ? GENERIC_WRITE : 0);
}

DWORD SystemShare(std::uint32_t share) {
    if (share & FileShareWrite) {
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    return (share & FileShareRead) ? FILE_SHARE_READ : 0;
}

// OpenExisting is 2 here, and 2 + CREATE_NEW (1) gives 3, OPEN_EXISTING. Reordering FileCreation
// would open files in another mode.
DWORD SystemCreation(std::uint32_t creation) {
    return creation + CREATE_NEW;  // the values follow the system's order
}

// Opening these truncates the file: an unresolved shortcut opened so would
// be destroyed instead of its target being opened.
bool Truncates(std::uint32_t creation) {
    return creation == CreateAlways || creation == TruncateExisting;
}

// lastError_ never holds ERROR_ACCESS_DENIED itself, so callers compare with
// FileErrorAccessDenied. NO_ERROR passes through as 0, which is how Open reports a newly created
// file.
std::uint32_t MappedError(DWORD systemError) {
    switch (systemError) {
        case ERROR_ALREADY_EXISTS: return FileErrorExisted;
        case ERROR_ACCESS_DENIED: return FileErrorAccessDenied;
        default: return systemError;
    }
}

// SetFilePointer with its high part; false on failure.
bool MovePointer(HANDLE handle, std::int64_t distance, DWORD method, std::uint64_t* result) {
    // The distance travels in two halves: 0x100000010 becomes high 1 and low 0x10, and -1 becomes
    // -1 in both.
    LONG high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(handle, static_cast<LONG>(distance), &high, method);
    // 0xFFFFFFFF is also a genuine low half, for instance of position 0x1FFFFFFFF, so the last
    // error has to tell failure from success. It is cleared beforehand because a success need not
    // reset it.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        return false;
    }
    *result = (std::uint64_t{static_cast<DWORD>(high)} << 32) | low;
    return true;
}

// The conversion failure of a path is recorded as such; a call's failure as
// the system reports it.
DWORD FailureOf(const SystemPath& path) {
    return path.Valid() ? GetLastError() : kErrorPathNotConvertible;
}

// -1 asks for the default. Otherwise odd sizes are rounded down and small or negative ones raised
// to 4: 0 and 1 give 0, which turns buffering off, 3 gives 4, 7 gives 6 and -2 gives 4.
std::int32_t NormalizedCapacity(std::int32_t requested) {
    if (requested == -1) {
        return ComFile::kDefaultBufferCapacity;
    }
    std::int32_t capacity = requested & ~1;
    if (capacity != 0 && capacity < 4) {
        capacity = 4;
    }
    return std::min<std::int32_t>(capacity, ComFile::kLargestBufferCapacity);
}

}  // namespace

ComFile& ComFileTable::Self() {
    return static_cast<ComFile&>(*this);
}

bool ComFileTable::Open(std::uint32_t access, std::uint32_t creation, std::uint32_t share) {
    return RunHostSlot([&] { return Self().OpenFile(access, creation, share); });
}

bool ComFileTable::ReadExact(void* buffer, std::uint32_t count) {
    return RunHostSlot([&] { return Self().ReadFully(buffer, count); });
}

bool ComFileTable::Read(void* buffer, std::uint32_t* count) {
    return RunHostSlot([&] { return Self().ReadSome(buffer, count); });
}

bool ComFileTable::WriteExact(const void* buffer, std::uint32_t count) {
    return RunHostSlot([&] { return Self().WriteFully(buffer, count); });
}

bool ComFileTable::Write(const void* buffer, std::uint32_t* count) {
    return RunHostSlot([&] { return Self().WriteSome(buffer, count); });
}

bool ComFileTable::Remove() {
    return RunHostSlot([&] { return Self().RemoveFile(); });
}

bool ComFileTable::Rename(KPString* newPath) {
    return RunHostSlot([&] { return Self().RenameTo(newPath); });
}

bool ComFileTable::Exists() {
    return RunHostSlot([&] { return Self().FileExists(); });
}

bool ComFileTable::CopyFromFile(KPFile* source, bool overwrite) {
    return RunHostSlot([&] { return Self().CopyContentsFrom(source, overwrite); });
}

bool ComFileTable::CopyFromPath(KPString* sourcePath, bool overwrite) {
    return RunHostSlot([&] { return Self().CopyContentsFrom(sourcePath, overwrite); });
}

void ComFileTable::SetPathChars(const char* path) {
    RunHostSlot([&] { Self().AssignPath(path); });
}

void ComFileTable::SetPath(KPString* path) {
    RunHostSlot([&] { Self().AssignPath(path); });
}

bool ComFileTable::SetBufferSizes(std::int32_t readCapacity, std::int32_t writeCapacity) {
    return RunHostSlot([&] { return Self().ChangeBufferSizes(readCapacity, writeCapacity); });
}

std::uint32_t ComFile::Buffer::StorageSize(std::uint32_t forCapacity) const {
    return forCapacity == 0 ? 0 : std::max(forCapacity, minimumLoad);
}

void ComFile::Buffer::Reserve(std::uint32_t newCapacity) {
    if (!storage.empty()) {
        storage.reserve(StorageSize(newCapacity));
    }
}

void ComFile::Buffer::Resize(std::uint32_t newCapacity) {
    if (!storage.empty()) {
        storage.resize(StorageSize(newCapacity));
    }
    capacity = newCapacity;
}

ComFile::ComFile() = default;

ComFile::ComFile(KPString* path) : path_(path) {}

ComFile::ComFile(const char* path) : path_(path) {}

// Close's result is lost here, so a caller who must know whether the last bytes were written
// closes the file first.
ComFile::~ComFile() {
    if (isOpen_) {
        Close();
    }
}

// An unknown id leaves out untouched and adds no reference; each successful query needs its own
// Release.
bool ComFile::QueryInterface(InterfaceId id, void** out) {
    if (id != kIdKPFile && id != kIdKPUnknown) {
        return false;
    }
    *out = static_cast<KPFile*>(this);
    AddRef();
    return true;
}

std::uint32_t ComFile::AddRef() {
    return ++refCount_;
}

std::uint32_t ComFile::Release() {
    // A fresh file has count 0: its first Release ends it as well.
    if (refCount_ < 2) {
        // The object is gone after this call, so the result is a constant and not read from
        // refCount_.
        DestructorSlot(kDestructorFreesMemory);
        return 0;
    }
    return --refCount_;
}

void* ComFile::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

bool ComFile::OpenFile(std::uint32_t access, std::uint32_t creation, std::uint32_t share) {
    if (isOpen_) {
        return true;
    }
    if (creation > kLargestCreation) {
        return false;
    }
    handle_ = OpenHandle(SystemAccess(access), creation, SystemShare(share));
    if (handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    isOpen_ = true;
    if (creation == CreateAlways || creation == OpenAlways) {
        RecordError();  // FileErrorExisted when the file was there, else 0
    }
    openAccess_ = access;
    openCreation_ = creation;
    openShare_ = share;
    RereadSystemPointer();
    position_ = osPosition_;
    readBuffer_.Discard();
    writeBuffer_.Discard();
    return true;
}

// The error is recorded here for both forms, so OpenWide and OpenAnsi report their own refusals
// through SetLastError.
HANDLE ComFile::OpenHandle(DWORD access, std::uint32_t creation, DWORD share) {
    const HANDLE handle = WideFileEntryPoints::Table().createFileW != nullptr
                              ? OpenWide(access, creation, share)
                              : OpenAnsi(access, creation, share);
    if (handle == INVALID_HANDLE_VALUE) {
        RecordError();
    }
    return handle;
}

// A resolved shortcut is replaced by its target's path. An unresolved one is refused just for
// truncating modes; in the others the shortcut file itself is opened.
HANDLE ComFile::OpenWide(DWORD access, std::uint32_t creation, DWORD share) {
    PooledWideString name;
    if (!WidePathOf(path_, &name)) {
        SetLastError(kErrorPathNotConvertible);
        return INVALID_HANDLE_VALUE;
    }
    PooledWideString target;
    if (ResolveShortcutW(name.c_str(), &target)) {
        name.swap(target);
    } else if (HasShortcutExtensionW(name.c_str()) && Truncates(creation)) {
        SetLastError(kErrorUnresolvedShortcut);
        return INVALID_HANDLE_VALUE;
    }
    return WideFileEntryPoints::Table().createFileW(name.c_str(), access, share, nullptr,
                                                    SystemCreation(creation), 0, nullptr);
}

HANDLE ComFile::OpenAnsi(DWORD access, std::uint32_t creation, DWORD share) {
    PooledString name;
    if (!AnsiPathOf(path_, &name)) {
        SetLastError(kErrorPathNotConvertible);
        return INVALID_HANDLE_VALUE;
    }
    char target[kAnsiTargetRoom];
    const std::int32_t resolved = ResolveShortcutA(name.c_str(), target, kAnsiTargetRoom);
    // A result above kAnsiTargetRoom means a cut target, which is treated like an unresolved
    // shortcut.
    if (resolved > 0 && resolved <= kAnsiTargetRoom) {
        name.assign(target);
    } else if (resolved != kNoShortcut && Truncates(creation)) {
        SetLastError(kErrorUnresolvedShortcut);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(name.c_str(), access, share, nullptr, SystemCreation(creation), 0, nullptr);
}

bool ComFile::IsOpen() {
    return isOpen_;
}

// The result tells whether the pending bytes reached the system; a CloseHandle failure is recorded
// but does not change it. The object counts as closed either way. The flush comes first because it
// needs the handle.
bool ComFile::Close() {
    if (!isOpen_) {
        return false;
    }
    const bool flushed = FlushWriteBuffer();
    readBuffer_.Discard();
    writeBuffer_.Discard();
    if (!CloseHandle(handle_)) {
        RecordError();
    }
    handle_ = INVALID_HANDLE_VALUE;
    openAccess_ = openCreation_ = openShare_ = 0;
    osPosition_ = 0;
    isOpen_ = false;
    return flushed;
}

std::uint32_t ComFile::GetPosition() {
    return isOpen_ ? static_cast<std::uint32_t>(position_) : kFailed;
}

std::uint32_t ComFile::GetLength() {
    if (!isOpen_) {
        return kFailed;
    }
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(handle_, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        RecordError();
        return kFailed;
    }
    std::uint64_t length = (std::uint64_t{high} << 32) | low;
    // Pending bytes are missing from the system's length, and they end at position_. With 100
    // bytes on disk and 50 pending from position 80, the length is max(100, 130) = 130.
    if (writeBuffer_.count > 0) {
        length = std::max(length, position_);
    }
    if (length > kLargestPosition) {
        RecordError(kErrorBeyond32Bits);
        return kFailed;
    }
    return static_cast<std::uint32_t>(length);
}

// SetEndOfFile cuts or extends at the system's pointer, so the pointer is moved there first.
// Held-back bytes go out before that, or they would land after the cut and could lengthen the file
// again. On success the caller stands at the new end; on failure, as with a negative length,
// position_ stays.
bool ComFile::SetLength(std::int32_t length) {
    if (!isOpen_) {
        return false;
    }
    readBuffer_.Discard();
    FlushWriteBuffer();
    std::uint64_t moved = 0;
    const bool done = MovePointer(handle_, length, FILE_BEGIN, &moved) && SetEndOfFile(handle_);
    if (!done) {
        RecordError();
    }
    RereadSystemPointer();
    if (done) {
        position_ = osPosition_;
    }
    return done;
}

std::uint32_t ComFile::SeekToBegin() {
    return Seek(0, FILE_BEGIN);
}

std::uint32_t ComFile::SeekToEnd() {
    return Seek(0, FILE_END);
}

std::uint32_t ComFile::SeekRelative(std::int32_t delta) {
    return Seek(delta, FILE_CURRENT);
}

std::uint32_t ComFile::SeekTo(std::int32_t position) {
    return Seek(position, FILE_BEGIN);
}

// A relative seek counts from position_: with the caller at 700 and the system at 1024, a delta of
// -100 leads to 600. An unknown origin moves nothing and answers the current position. The read
// buffer is kept, because CopyFromReadBuffer checks whether it covers the new position.
std::uint32_t ComFile::Seek(std::int32_t offset, std::uint32_t origin) {
    if (!isOpen_) {
        return kFailed;
    }
    std::int64_t distance = offset;
    DWORD method = origin;
    switch (origin) {
        case FILE_BEGIN:
        case FILE_END:
            break;
        case FILE_CURRENT:
            // The system's pointer may stand elsewhere; the caller's position counts.
            distance += static_cast<std::int64_t>(position_);
            method = FILE_BEGIN;
            break;
        default:
            return GetPosition();
    }
    // Pending bytes belong at the old position and may extend the file, so they go out before
    // FILE_END is measured.
    FlushWriteBuffer();
    std::uint64_t moved = 0;
    if (!MovePointer(handle_, distance, method, &moved)) {
        RecordError();
        RereadSystemPointer();
        return kFailed;
    }
    osPosition_ = moved;
    // The system's pointer has already moved, so osPosition_ keeps the new place while position_
    // stays; the next transfer that reaches the system moves the pointer back.
    if (moved > kLargestPosition) {
        RecordError(kErrorBeyond32Bits);
        return kFailed;
    }
    position_ = moved;
    return static_cast<std::uint32_t>(position_);
}

bool ComFile::ReadFully(void* buffer, std::uint32_t count) {
    std::uint32_t delivered = count;
    return ReadSome(buffer, &delivered) && delivered == count;
}

bool ComFile::ReadSome(void* buffer, std::uint32_t* count) {
    if (!isOpen_) {
        return false;
    }
    if (*count == 0) {
        return true;
    }
    if (writeBuffer_.count > 0) {
        FlushWriteBuffer();
    }
    // Reading stops where positions end, as at the end of the file.
    *count = std::min<std::uint64_t>(*count, kLargestPosition - position_);
    return readBuffer_.capacity == 0 ? ReadUnbuffered(buffer, count)
                                     : ReadBuffered(static_cast<unsigned char*>(buffer), count);
}

bool ComFile::ReadUnbuffered(void* buffer, std::uint32_t* count) {
    if (osPosition_ != position_ && !MoveSystemPointerTo(position_)) {
        *count = 0;
        return false;
    }
    DWORD got = 0;
    // How far a failed read moved the pointer is unknown, so it is asked for and the caller's
    // position follows it.
    if (!ReadFile(handle_, buffer, *count, &got, nullptr)) {
        RecordError();
        RereadSystemPointer();
        AdoptSystemPointer();
        *count = 0;
        return false;
    }
    osPosition_ += got;
    position_ = osPosition_;
    *count = got;
    return true;
}

bool ComFile::ReadBuffered(unsigned char* destination, std::uint32_t* count) {
    std::uint32_t remaining = *count;
    bool ok = true;
    for (;;) {
        const std::uint32_t taken = CopyFromReadBuffer(destination, remaining);
        destination += taken;
        remaining -= taken;
        if (remaining == 0) {
            break;
        }
        if (!LoadReadBufferAtPosition()) {
            ok = false;
            break;
        }
        if (readBuffer_.count == 0) {
            break;  // the end of the file
        }
    }
    *count -= remaining;
    return ok;
}

// Copies what the read buffer holds at the caller's position, up to count
// bytes, and moves the position on; answers the bytes copied.
std::uint32_t ComFile::CopyFromReadBuffer(unsigned char* destination, std::uint32_t count) {
    const Buffer& buffer = readBuffer_;
    if (!buffer.Holds(position_)) {
        return 0;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(position_ - buffer.start);
    const std::uint32_t taken = std::min(buffer.count - offset, count);
    std::memcpy(destination, buffer.storage.data() + offset, taken);
    position_ += taken;
    return taken;
}

bool ComFile::WriteFully(const void* buffer, std::uint32_t count) {
    std::uint32_t written = count;
    return WriteSome(buffer, &written) && written == count;
}

bool ComFile::WriteSome(const void* buffer, std::uint32_t* count) {
    if (!isOpen_) {
        return false;
    }
    // Held back in the buffer, such bytes would be reported written and
    // then lost when the buffer goes to the system.
    if ((openAccess_ & FileAccessWrite) == 0) {
        RecordError(ERROR_ACCESS_DENIED);
        *count = 0;
        return false;
    }
    const std::uint32_t asked = *count;
    *count = std::min<std::uint64_t>(asked, kLargestPosition - position_);
    readBuffer_.Discard();
    if (writeBuffer_.count == 0 && osPosition_ != position_ && !MoveSystemPointerTo(position_)) {
        *count = 0;
        return false;
    }
    const bool written = writeBuffer_.capacity == 0 ? WriteUnbuffered(buffer, count)
                                                     : WriteBuffered(buffer, count);
    if (written && *count < asked) {
        RecordError(kErrorBeyond32Bits);
        return false;
    }
    return written;
}

bool ComFile::WriteUnbuffered(const void* buffer, std::uint32_t* count) {
    DWORD written = 0;
    if (!WriteFile(handle_, buffer, *count, &written, nullptr)) {
        RecordError();
        RereadSystemPointer();
        AdoptSystemPointer();
        *count = written;
        return false;
    }
    osPosition_ += written;
    position_ = osPosition_;
    *count = written;
    return true;
}

bool ComFile::WriteBuffered(const void* buffer, std::uint32_t* count) {
    if (!AddToWriteBuffer(static_cast<const unsigned char*>(buffer), *count)) {
        // What reached the file is unknown: both positions follow the system.
        AdoptSystemPointer();
        *count = 0;
        return false;
    }
    // The position advances though bytes may still be held back, which keeps it at start + count
    // while any are pending.
    position_ += *count;
    return true;
}

// Bytes that fit are just copied, even if they fill the buffer exactly; the next write then
// flushes it. Otherwise filling and flushing alternate: with capacity 512, 500 held and 600 new,
// it takes 12 and flushes, takes 512 and flushes, and keeps 76.
bool ComFile::AddToWriteBuffer(const unsigned char* bytes, std::uint32_t count) {
    Buffer& buffer = writeBuffer_;
    if (count == 0) {
        return true;
    }
    if (buffer.storage.empty()) {
        buffer.storage.resize(buffer.capacity);
    }
    if (buffer.count == 0) {
        // Write has already brought the system's pointer to the caller's position, so the first
        // pending byte belongs there.
        buffer.start = osPosition_;
    }
    if (count <= buffer.capacity - buffer.count) {
        std::memcpy(buffer.storage.data() + buffer.count, bytes, count);
        buffer.count += count;
        return true;
    }
    bool flushed = true;
    while (count > 0 && flushed) {
        const std::uint32_t taken = std::min(buffer.capacity - buffer.count, count);
        std::memcpy(buffer.storage.data() + buffer.count, bytes, taken);
        buffer.count += taken;
        bytes += taken;
        count -= taken;
        if (buffer.count == buffer.capacity) {
            flushed = FlushWriteBuffer();
        }
    }
    return flushed;
}

// The buffer is empty afterwards whatever the outcome: failed bytes are not retried, and the
// result tells of them. A short write counts as a failure, after which osPosition_ is asked from
// the system instead of being added up.
bool ComFile::FlushWriteBuffer() {
    Buffer& buffer = writeBuffer_;
    if (buffer.count == 0) {
        return true;
    }
    DWORD written = 0;
    const bool flushed = WriteFile(handle_, buffer.storage.data(), buffer.count, &written, nullptr) &&
                         written == buffer.count;
    if (flushed) {
        osPosition_ += written;
    } else {
        RecordError();
        RereadSystemPointer();
    }
    buffer.start = osPosition_;
    buffer.count = 0;
    return flushed;
}

bool ComFile::LoadReadBufferAtPosition() {
    readBuffer_.Discard();
    if (osPosition_ != position_ && !MoveSystemPointerTo(position_)) {
        return false;
    }
    return FillReadBuffer();
}

bool ComFile::FillReadBuffer() {
    Buffer& buffer = readBuffer_;
    if (buffer.storage.empty()) {
        buffer.storage.resize(buffer.StorageSize(buffer.capacity));
    }
    const DWORD load = static_cast<DWORD>(buffer.storage.size());
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.storage.data(), load, &got, nullptr)) {
        RecordError();
        buffer.Discard();
        RereadSystemPointer();
        return false;
    }
    buffer.start = osPosition_;
    buffer.count = got;
    osPosition_ += got;
    return true;
}

bool ComFile::Flush() {
    if (!isOpen_) {
        return false;
    }
    // Taken before FlushWriteBuffer resets the count. With nothing pending the call succeeds
    // without asking the system to flush.
    const bool held = writeBuffer_.count > 0;
    if (!FlushWriteBuffer()) {
        return false;
    }
    if (!held) {
        return true;
    }
    if (!FlushFileBuffers(handle_)) {
        RecordError();
        return false;
    }
    return true;
}

bool ComFile::RemoveFile() {
    if (isOpen_) {
        Close();
    }
    const auto deleteWide = WideFileEntryPoints::Table().deleteFileW;
    const SystemPath path(path_, deleteWide != nullptr);
    const bool removed =
        path.Valid() && (deleteWide != nullptr ? deleteWide(path.Wide()) : DeleteFileA(path.Ansi()));
    if (!removed) {
        RecordError(FailureOf(path));
    }
    return removed;
}

bool ComFile::RenameTo(KPString* newPath) {
    if (isOpen_) {
        Close();
    }
    ComString destination(newPath);
    const auto moveWide = WideFileEntryPoints::Table().moveFileExW;
    const SystemPath from(path_, moveWide != nullptr);
    const SystemPath to(destination, moveWide != nullptr);
    const bool moved =
        from.Valid() && to.Valid() &&
        (moveWide != nullptr ? moveWide(from.Wide(), to.Wide(), MOVEFILE_COPY_ALLOWED)
                             : MoveFileA(from.Ansi(), to.Ansi()));
    if (!moved) {
        RecordError(from.Valid() ? FailureOf(to) : FailureOf(from));
        return false;  // the path still names the file, which is still there
    }
    // A move cannot fail: the path follows the file that already moved.
    path_ = std::move(destination);
    return true;
}

bool ComFile::FileExists() {
    const auto attributesWide = WideFileEntryPoints::Table().getFileAttributesW;
    const SystemPath path(path_, attributesWide != nullptr);
    const bool exists =
        path.Valid() && (attributesWide != nullptr ? attributesWide(path.Wide())
                                                   : GetFileAttributesA(path.Ansi())) !=
                            INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        RecordError(FailureOf(path));
    }
    return exists;
}

bool ComFile::CopyContentsFrom(KPFile* source, bool overwrite) {
    // The source's held-back bytes belong in the copy.
    if (source != this) {
        source->Flush();
    }
    ComString sourcePath(source->GetPathString());
    return CopyOnto(sourcePath, overwrite);
}

bool ComFile::CopyContentsFrom(KPString* sourcePath, bool overwrite) {
    ComString source(sourcePath);
    return CopyOnto(source, overwrite);
}

bool ComFile::CopyOnto(ComString& sourcePath, bool overwrite) {
    // Bytes held back here belong to the file before the copy, and what was
    // read ahead describes it: neither may outlive the copy.
    if (isOpen_) {
        FlushWriteBuffer();
        readBuffer_.Discard();
    }
    const auto copyWide = WideFileEntryPoints::Table().copyFileW;
    const SystemPath from(sourcePath, copyWide != nullptr);
    const SystemPath to(path_, copyWide != nullptr);
    // The system's parameter has the opposite sense: overwrite true is passed as FALSE.
    const BOOL failIfExists = overwrite ? FALSE : TRUE;
    const bool copied =
        from.Valid() && to.Valid() &&
        (copyWide != nullptr ? copyWide(from.Wide(), to.Wide(), failIfExists)
                             : CopyFileA(from.Ansi(), to.Ansi(), failIfExists));
    if (!copied) {
        // An unconvertible source is reported first; FailureOf(to) then covers both an
        // unconvertible destination and the failed copy.
        RecordError(from.Valid() ? FailureOf(to) : FailureOf(from));
    }
    return copied;
}

// This is the member itself, so a change made through the pointer changes which file Remove,
// Rename and the copies act on.
KPString* ComFile::GetPathString() {
    return &path_;
}

void ComFile::CopyPath(KPString* out) {
    out->AssignChars(path_.Data(), path_.Length());
}

const char* ComFile::GetPathChars() {
    return path_.CStr();
}

void ComFile::AssignPath(const char* path) {
    if (path != nullptr) {
        path_.Assign(path);
    }
}

void ComFile::AssignPath(KPString* path) {
    path_.Assign(path->Data(), path->Length());
}

// On a closed file the three outputs are left untouched.
bool ComFile::GetOpenMode(std::uint32_t* access, std::uint32_t* creation, std::uint32_t* share) {
    if (!isOpen_) {
        return false;
    }
    *access = openAccess_;
    *creation = openCreation_;
    *share = openShare_;
    return true;
}

void ComFile::GetBufferSizes(std::uint32_t* readCapacity, std::uint32_t* writeCapacity) {
    *readCapacity = readBuffer_.capacity;
    *writeCapacity = writeBuffer_.capacity;
}

bool ComFile::ChangeBufferSizes(std::int32_t readCapacity, std::int32_t writeCapacity) {
    const std::uint32_t read = NormalizedCapacity(readCapacity);
    const std::uint32_t write = NormalizedCapacity(writeCapacity);
    // Both allocations come first: when one fails, neither buffer changed.
    readBuffer_.Reserve(read);
    writeBuffer_.Reserve(write);
    if (read < readBuffer_.capacity) {
        readBuffer_.Discard();
    }
    readBuffer_.Resize(read);
    if (write < writeBuffer_.capacity) {
        FlushWriteBuffer();
    }
    writeBuffer_.Resize(write);
    return true;
}

KPString* ComFile::GetErrorText() {
    char* text = nullptr;
    const DWORD length = FormatMessageA(kFormatFromSystem, nullptr, lastError_, kDefaultLanguage,
                                        reinterpret_cast<char*>(&text), 0, nullptr);
    if (length > 0 && text != nullptr) {
        errorText_ = Utf8FromAnsi(text);
    } else {
        errorText_.SetLength(0);
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    return &errorText_;
}

void ComFile::MovePositionTo(std::uint32_t position) {
    FlushWriteBuffer();
    // The read buffer is kept: if it covers the new position, the next read can start from it.
    position_ = position;
}

void ComFile::SetMinimumReadLoad(std::uint32_t bytes) {
    // What was read ahead is read again: the storage is sized anew by the
    // next load.
    readBuffer_.Discard();
    readBuffer_.storage.clear();
    readBuffer_.minimumLoad = bytes;
}

bool ComFile::PeekReadBuffer(const unsigned char** bytes, std::uint32_t* count) {
    *count = 0;
    if (!isOpen_ || readBuffer_.capacity == 0) {
        return false;
    }
    if (writeBuffer_.count > 0) {
        FlushWriteBuffer();
    }
    if (!readBuffer_.Holds(position_) && !LoadReadBufferAtPosition()) {
        return false;
    }
    if (!readBuffer_.Holds(position_)) {
        return true;  // the end of the file
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(position_ - readBuffer_.start);
    *bytes = readBuffer_.storage.data() + offset;
    // As a read does, the bytes end where positions end.
    *count = std::min<std::uint64_t>(readBuffer_.count - offset, kLargestPosition - position_);
    return true;
}

bool ComFile::MoveSystemPointerTo(std::uint64_t position) {
    std::uint64_t moved = 0;
    if (!MovePointer(handle_, static_cast<std::int64_t>(position), FILE_BEGIN, &moved)) {
        RecordError();
        RereadSystemPointer();
        return false;
    }
    osPosition_ = moved;
    return true;
}

// No error is recorded here, and MovePointer clears the system's last error, so callers record
// theirs first.
void ComFile::RereadSystemPointer() {
    std::uint64_t current = 0;
    osPosition_ = MovePointer(handle_, 0, FILE_CURRENT, &current) ? current : kUnknownPointer;
}

void ComFile::AdoptSystemPointer() {
    // kUnknownPointer and positions beyond the 32-bit limit fail this test and leave position_ as
    // it was.
    if (osPosition_ <= kLargestPosition) {
        position_ = osPosition_;
    }
}

// Must follow the failed call directly, before another system call replaces its error.
void ComFile::RecordError() {
    RecordError(GetLastError());
}

void ComFile::RecordError(DWORD systemError) {
    lastError_ = MappedError(systemError);
}
