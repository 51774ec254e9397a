#pragma once

#include <windows.h>

#include <cstdint>

#include "filesystem/KPFile.h"
#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// Open's access bits.
enum FileAccess : std::uint32_t {
    FileAccessRead = 1,
    FileAccessWrite = 2,
};

// Open's creation values.
enum FileCreation : std::uint32_t {
    CreateNew = 0,
    CreateAlways = 1,
    OpenExisting = 2,
    OpenAlways = 3,
    TruncateExisting = 4,
};

// Open's share bits; sharing for writing always includes sharing for reading.
enum FileShare : std::uint32_t {
    FileShareRead = 1,
    FileShareWrite = 2,
};

// The values a file records besides the system's own error numbers.
enum FileError : std::uint32_t {
    FileErrorUnset = 0x20000000,
    FileErrorExisted = 0x20000001,
    FileErrorAccessDenied = 0x20000002,
};

class ComFile;

// The file's table as the host calls it. A host cannot unwind a C++
// exception through its own frames, so every entry that can throw (the ones
// that allocate paths or buffers) runs the file's own operation through
// RunHostSlot, which raises the library's structured exception in its place.
// The entries are final, and private: the host reaches them through KPFile,
// while kit code holding a ComFile calls the file's own operations
// (OpenFile, ReadFully, RenameTo, ...), which raise the standard exceptions.
// The other entries cannot throw and are the file's own.
class ComFileTable : public KPFile {
protected:
    ~ComFileTable() = default;

private:
    bool Open(std::uint32_t access, std::uint32_t creation, std::uint32_t share) final;
    bool ReadExact(void* buffer, std::uint32_t count) final;
    bool Read(void* buffer, std::uint32_t* count) final;
    bool WriteExact(const void* buffer, std::uint32_t count) final;
    bool Write(const void* buffer, std::uint32_t* count) final;
    bool Remove() final;
    bool Rename(KPString* newPath) final;
    bool Exists() final;
    bool CopyFromFile(KPFile* source, bool overwrite) final;
    bool CopyFromPath(KPString* sourcePath, bool overwrite) final;
    void SetPathChars(const char* path) final;
    void SetPath(KPString* path) final;
    bool SetBufferSizes(std::int32_t readCapacity, std::int32_t writeCapacity) final;

    ComFile& Self();
};

// The library's file: one Win32 handle behind a read buffer and a write
// buffer of adjustable size, the file's UTF-8 path, and the last system
// error of a failed operation. Besides reading and writing it deletes,
// renames and copies the file its path names. Opening a shortcut opens the
// shortcut's target.
//
// Positions handed out are 32-bit: a file's length or a position that does
// not fit below 0xFFFFFFFF is answered with the failure value and an error,
// and reads and writes stop short of it. Internally positions are 64-bit,
// so the system is always asked with its high part.
//
// The caller's position and the system's file pointer may differ (the
// buffers read ahead and hold writes back); every operation that goes to the
// system puts the pointer where the caller's position says first.
//
// Operations that cannot have the memory they need raise std::bad_alloc
// (and a path too long for a string std::length_error), as the standard
// containers do. Called through the table, the same errors arrive as the
// structured exceptions of com/HostSlot.h.
//
// An object handed out through QueryInterface is destroyed by the Release
// that finds its count at 0 or 1; one held by value is never released.
class ComFile : public ComFileTable {
public:
    // A direction's buffer capacity after construction.
    static constexpr std::uint32_t kDefaultBufferCapacity = 512;
    static constexpr std::uint32_t kLargestBufferCapacity = 2048000;
    // Positions and lengths stay at or below this value: 0xFFFFFFFF is the
    // failure value.
    static constexpr std::uint32_t kLargestPosition = 0xFFFFFFFEu;

    ComFile();
    // The path is a copy of the string's characters.
    explicit ComFile(KPString* path);
    // A null path leaves the path empty.
    explicit ComFile(const char* path);
    ComFile(const ComFile&) = delete;
    ComFile& operator=(const ComFile&) = delete;

    // KPUnknown
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // KPFile's entries that cannot throw, and, under names of their own, the
    // operations behind the table's throwing entries, for kit code holding
    // the file; these raise the standard exceptions. OpenFile, which a
    // derived file extends, is declared virtual below, after the
    // host-visible slots.
    bool IsOpen() override;
    bool Close() override;
    std::uint32_t GetPosition() override;
    std::uint32_t GetLength() override;
    bool SetLength(std::int32_t length) override;
    std::uint32_t SeekToBegin() override;
    std::uint32_t SeekToEnd() override;
    std::uint32_t SeekRelative(std::int32_t delta) override;
    std::uint32_t SeekTo(std::int32_t position) override;
    std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override;
    bool ReadFully(void* buffer, std::uint32_t count);
    bool ReadSome(void* buffer, std::uint32_t* count);
    bool WriteFully(const void* buffer, std::uint32_t count);
    bool WriteSome(const void* buffer, std::uint32_t* count);
    bool Flush() override;
    bool RemoveFile();
    bool RenameTo(KPString* newPath);
    bool FileExists();
    bool CopyContentsFrom(KPFile* source, bool overwrite);
    bool CopyContentsFrom(KPString* sourcePath, bool overwrite);
    KPString* GetPathString() override;
    void CopyPath(KPString* out) override;
    const char* GetPathChars() override;
    void AssignPath(const char* path);
    void AssignPath(KPString* path);
    bool GetOpenMode(std::uint32_t* access, std::uint32_t* creation, std::uint32_t* share) override;
    void GetBufferSizes(std::uint32_t* readCapacity, std::uint32_t* writeCapacity) override;
    bool ChangeBufferSizes(std::int32_t readCapacity, std::int32_t writeCapacity);

    // Slot 32: the destructor; frees the object when bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags);
    // Closes the file when it is open. After slot 32, so that its two
    // entries stand behind the host's slots.
    virtual ~ComFile();
    // The operation behind slot 3. A derived file that does more on opening extends
    // it; virtual here, after the destructor, its entry stands behind the
    // host's slots too.
    virtual bool OpenFile(std::uint32_t access, std::uint32_t creation, std::uint32_t share);

    // The system's message text for the last recorded error, as UTF-8;
    // empty for the file's own values and for numbers without text.
    KPString* GetErrorText();
    // The last recorded error: FileErrorUnset until the first one.
    std::uint32_t LastError() const { return lastError_; }

protected:
    // Moves the caller's position without asking the system: the next
    // operation that goes to the system puts the pointer there. Pending
    // writes are flushed first, since they belong at the old position.
    void MovePositionTo(std::uint32_t position);

    // Buffered reads load at least this many bytes from the system at a
    // time, whatever read capacity the file reports; an unbuffered file
    // stays unbuffered. For a derived file that reads in small steps.
    void SetMinimumReadLoad(std::uint32_t bytes);
    // The bytes the read buffer holds from the caller's position on, loading
    // it there first when it holds none; the position does not move. False
    // when the file is closed, unbuffered for reading or cannot be read;
    // true with *count 0 at the end of the file.
    bool PeekReadBuffer(const unsigned char** bytes, std::uint32_t* count);

private:
    struct Buffer {
        std::uint32_t capacity = kDefaultBufferCapacity;
        std::uint32_t minimumLoad = 0;  // see SetMinimumReadLoad
        PooledVector<unsigned char> storage;
        std::uint64_t start = 0;  // the file position of storage[0]
        std::uint32_t count = 0;  // valid (read) or pending (write) bytes

        void Discard() { start = 0; count = 0; }
        // The bytes storage holds for a capacity: the capacity, or the
        // minimum load when that is larger and the buffer is in use.
        std::uint32_t StorageSize(std::uint32_t forCapacity) const;
        bool Holds(std::uint64_t position) const {
            return position >= start && position < start + count;
        }
        // Storage that exists gets room for newCapacity; may throw.
        void Reserve(std::uint32_t newCapacity);
        // Changes the capacity, and the size of storage that exists, or
        // nothing when the storage cannot grow.
        void Resize(std::uint32_t newCapacity);
    };

    HANDLE OpenHandle(DWORD access, std::uint32_t creation, DWORD share);
    HANDLE OpenWide(DWORD access, std::uint32_t creation, DWORD share);
    HANDLE OpenAnsi(DWORD access, std::uint32_t creation, DWORD share);

    bool FlushWriteBuffer();
    bool FillReadBuffer();
    // Discards the read buffer and fills it anew at the caller's position.
    bool LoadReadBufferAtPosition();
    bool AddToWriteBuffer(const unsigned char* bytes, std::uint32_t count);
    bool ReadUnbuffered(void* buffer, std::uint32_t* count);
    bool ReadBuffered(unsigned char* destination, std::uint32_t* count);
    bool WriteUnbuffered(const void* buffer, std::uint32_t* count);
    bool WriteBuffered(const void* buffer, std::uint32_t* count);
    std::uint32_t CopyFromReadBuffer(unsigned char* destination, std::uint32_t count);
    bool PrepareToCopyOnto();
    bool CopyOnto(ComString& sourcePath, bool overwrite);

    // Moves the system's pointer to position; false, with the error
    // recorded and osPosition re-read, when it cannot.
    bool MoveSystemPointerTo(std::uint64_t position);
    // Re-reads osPosition from the system.
    void RereadSystemPointer();
    // The caller's position follows the system's pointer where it can.
    void AdoptSystemPointer();

    void RecordError();
    void RecordError(DWORD systemError);

    ComString path_;
    bool isOpen_ = false;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::uint32_t openAccess_ = 0;
    std::uint32_t openCreation_ = 0;
    std::uint32_t openShare_ = 0;
    std::uint32_t refCount_ = 0;
    std::uint32_t lastError_ = FileErrorUnset;
    ComString errorText_;
    std::uint64_t position_ = 0;
    std::uint64_t osPosition_ = 0;
    Buffer readBuffer_;
    Buffer writeBuffer_;
};
