/*
 * Fixes the binary contract for file objects: callers hold a KPFile pointer and reach the
 * implementation through its virtual table alone. The signatures use plain integers, raw buffers
 * and interface pointers, so no container class of either side crosses the border. Open takes
 * access, creation and share values, and GetOpenMode has room to report the same three. Changing
 * the order, number or signature of the virtual methods breaks callers built against the present
 * layout.
 */
#pragma once

#include <cstdint>

#include "com/KPUnknown.h"
#include "string/KPString.h"

enum : InterfaceId {
    // The number by which this interface is told from others; both sides must use the same value.
    kIdKPFile = 0xE0203645,
};

// The file interface that crosses between host and library: 33 slots in
// this order, a contract. Positions and lengths are unsigned 32-bit, and
// 0xFFFFFFFF is the failure value of the operations that answer one.
class KPFile : public KPUnknown {
public:
    // Compare with this before calculating with an answer: kFailed + 1 wraps to 0 and would pass
    // for a valid position. As a static constant it takes no room in the object or its table.
    static constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

    // Numbering starts at 3 because the base interface fills slots 0 to 2. A new method placed
    // between existing ones would shift every slot after it.
    virtual bool Open(std::uint32_t access, std::uint32_t creation, std::uint32_t share) = 0;   // 3
    virtual bool IsOpen() = 0;                                                                   // 4
    virtual bool Close() = 0;                                                                    // 5
    virtual std::uint32_t GetPosition() = 0;                                                     // 6
    virtual std::uint32_t GetLength() = 0;                                                       // 7
    // The length is signed here while GetLength answers unsigned, so the largest positive length
    // that can be passed is 2147483647. SeekTo has the same limit.
    virtual bool SetLength(std::int32_t length) = 0;                                             // 8
    virtual std::uint32_t SeekToBegin() = 0;                                                     // 9
    virtual std::uint32_t SeekToEnd() = 0;                                                       // 10
    virtual std::uint32_t SeekRelative(std::int32_t delta) = 0;                                  // 11
    virtual std::uint32_t SeekTo(std::int32_t position) = 0;                                     // 12
    // The seek methods have different names on purpose of layout: the Microsoft compiler may group
    // overloads of one name in the table, and the slots would no longer follow the order written
    // here.
    virtual std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) = 0;                   // 13
    virtual bool ReadExact(void* buffer, std::uint32_t count) = 0;                               // 14
    virtual bool Read(void* buffer, std::uint32_t* count) = 0;                                   // 15
    virtual bool WriteExact(const void* buffer, std::uint32_t count) = 0;                        // 16
    virtual bool Write(const void* buffer, std::uint32_t* count) = 0;                            // 17
    virtual bool Flush() = 0;                                                                    // 18
    virtual bool Remove() = 0;                                                                   // 19
    virtual bool Rename(KPString* newPath) = 0;                                                  // 20
    virtual bool Exists() = 0;                                                                   // 21
    virtual bool CopyFromFile(KPFile* source, bool overwrite) = 0;                               // 22
    virtual bool CopyFromPath(KPString* sourcePath, bool overwrite) = 0;                         // 23
    virtual KPString* GetPathString() = 0;                                                       // 24
    virtual void CopyPath(KPString* out) = 0;                                                    // 25
    virtual const char* GetPathChars() = 0;                                                      // 26
    virtual void SetPathChars(const char* path) = 0;                                             // 27
    virtual void SetPath(KPString* path) = 0;                                                    // 28
    virtual bool GetOpenMode(std::uint32_t* access, std::uint32_t* creation,
                             std::uint32_t* share) = 0;                                          // 29
    virtual void GetBufferSizes(std::uint32_t* readCapacity, std::uint32_t* writeCapacity) = 0;  // 30
    virtual bool SetBufferSizes(std::int32_t readCapacity, std::int32_t writeCapacity) = 0;      // 31
    // Slot 32 is the destructor slot, declared by the implementing class.

protected:
    // Protected and not virtual: deleting through a KPFile pointer does not compile, and this
    // declaration takes no slot, so the implementing class can place its own in slot 32.
    ~KPFile() = default;
};
