#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

class KPSerializable;

enum : InterfaceId {
    kIdKPMessage = 0x65297976,
    kIdKPMessageAlias = 0xA52294B4,
};

// The message that crosses between host and library: a 32-bit type, up to
// four optional 32-bit data values and up to three attached objects, each
// with a presence bit. Slot order is a contract with the host.
class KPMessage : public KPUnknown {
public:
    // A new, empty message of this message's type, handed out through id.
    virtual bool CreateEmpty(InterfaceId id, void** out) = 0;  // 3
    virtual std::uint32_t GetType() = 0;                      // 4
    virtual void SetType(std::uint32_t type) = 0;             // 5
    virtual bool IsSameType(KPMessage* other) = 0;            // 6
    // Unsigned comparison of the two types.
    virtual bool IsTypeBefore(KPMessage* other) = 0;  // 7

    // Each data value has a presence bit that its setter raises, also for 0.
    // The getters and setters come in pairs of identical entries.
    virtual bool HasData1() = 0;                           // 8
    virtual std::uint32_t GetData1() = 0;                  // 9
    virtual std::uint32_t GetData1Alias() = 0;             // 10
    virtual void SetData1(std::uint32_t value) = 0;        // 11
    virtual void SetData1Alias(std::uint32_t value) = 0;   // 12
    virtual bool HasData2() = 0;                           // 13
    virtual std::uint32_t GetData2() = 0;                  // 14
    virtual std::uint32_t GetData2Alias() = 0;             // 15
    virtual void SetData2(std::uint32_t value) = 0;        // 16
    virtual void SetData2Alias(std::uint32_t value) = 0;   // 17
    virtual bool HasData3() = 0;                           // 18
    virtual std::uint32_t GetData3() = 0;                  // 19
    virtual std::uint32_t GetData3Alias() = 0;             // 20
    virtual void SetData3(std::uint32_t value) = 0;        // 21
    virtual void SetData3Alias(std::uint32_t value) = 0;   // 22
    virtual bool HasData4() = 0;                           // 23
    virtual std::uint32_t GetData4() = 0;                  // 24
    virtual std::uint32_t GetData4Alias() = 0;             // 25
    virtual void SetData4(std::uint32_t value) = 0;        // 26
    virtual void SetData4Alias(std::uint32_t value) = 0;   // 27

    // The attached objects are held with one reference each; a null object
    // detaches and clears the presence bit. The getters of the text and the
    // attachment ask the object itself for id.
    virtual bool HasText() = 0;                                  // 28
    virtual bool GetText(InterfaceId id, void** out) = 0;        // 29
    virtual void SetText(KPUnknown* text) = 0;                   // 30
    virtual bool HasExtra() = 0;                                 // 31
    // As stored, without a reference for the caller.
    virtual KPUnknown* GetExtra() = 0;                           // 32
    virtual void SetExtra(KPUnknown* extra) = 0;                 // 33
    virtual bool HasAttachment() = 0;                            // 34
    virtual bool GetAttachment(InterfaceId id, void** out) = 0;  // 35
    virtual void SetAttachment(KPSerializable* attachment) = 0;  // 36

    // Slot 37: the destructor; returns the memory to the message pool when
    // bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags) = 0;

protected:
    ~KPMessage() = default;
};
