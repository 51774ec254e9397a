#pragma once

#include <cstdint>

#include "host/ReservedSlot.h"

// The host framework's tables as a plug-in sees them. The slot order of each
// table is fixed: a plug-in built by another compiler calls these entries by
// position. Slots a plug-in never calls are reserved placeholders that keep
// every named slot at its index.
//
// None of the tables declares a destructor: host objects are owned by the
// host, and a C++ virtual destructor would add entries to the tables.

namespace refhost {

// An unsigned 32-bit number naming an interface.
using InterfaceId = std::uint32_t;

enum : InterfaceId {
    kIdKPUnknown = 1,
    kIdHiddenFunctionsControl = 0x26CE01C0,
    kIdMessageService = 0x652294C7,
    kIdKPMessage = 0x65297976,
};

enum : std::uint32_t {
    // The service that LookUpService answers with the message service.
    kMessageServiceId = 0x04FA845B,
};

class KPFramework;
class KPFrameworkHooks;

// Slot 0 writes the interface and adds one reference when it answers true;
// slots 1 and 2 return the new count.
class KPUnknown {
public:
    virtual bool QueryInterface(InterfaceId id, void** out) = 0;  // 0
    virtual std::uint32_t AddRef() = 0;                           // 1
    virtual std::uint32_t Release() = 0;                          // 2

protected:
    ~KPUnknown() = default;
};

class KPCOM : public KPUnknown {
public:
    // true and one reference for the caller, who releases it.
    virtual bool CreateInstance(std::uint32_t classId, InterfaceId id, void** out) = 0;  // 3
    // No reference is taken.
    virtual KPFramework* GetFramework() = 0;  // 4

protected:
    ~KPCOM() = default;
};

class KPFramework : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    REFHOST_RESERVED_SLOT(4)
    // Fills *out with one reference, or leaves it as it was.
    virtual bool LookUpService(std::uint32_t serviceId, InterfaceId id, void** out) = 0;  // 5
    REFHOST_RESERVED_SLOT(6)
    // The framework calls PhaseHook1..8 on the hooks as its phases advance.
    virtual bool RegisterHooks(KPFrameworkHooks* hooks) = 0;  // 7
    REFHOST_RESERVED_SLOT(8)
    REFHOST_RESERVED_SLOT(9)
    REFHOST_RESERVED_SLOT(10)
    REFHOST_RESERVED_SLOT(11)
    REFHOST_RESERVED_SLOT(12)
    REFHOST_RESERVED_SLOT(13)
    REFHOST_RESERVED_SLOT(14)
    REFHOST_RESERVED_SLOT(15)
    REFHOST_RESERVED_SLOT(16)
    REFHOST_RESERVED_SLOT(17)
    REFHOST_RESERVED_SLOT(18)
    REFHOST_RESERVED_SLOT(19)
    REFHOST_RESERVED_SLOT(20)
    REFHOST_RESERVED_SLOT(21)
    REFHOST_RESERVED_SLOT(22)
    REFHOST_RESERVED_SLOT(23)
    virtual std::int32_t CurrentPhase() = 0;  // 24
    REFHOST_RESERVED_SLOT(25)
    REFHOST_RESERVED_SLOT(26)
    REFHOST_RESERVED_SLOT(27)
    REFHOST_RESERVED_SLOT(28)
    REFHOST_RESERVED_SLOT(29)
    REFHOST_RESERVED_SLOT(30)
    REFHOST_RESERVED_SLOT(31)
    REFHOST_RESERVED_SLOT(32)
    REFHOST_RESERVED_SLOT(33)
    REFHOST_RESERVED_SLOT(34)
    REFHOST_RESERVED_SLOT(35)
    REFHOST_RESERVED_SLOT(36)
    // The application object or null; no reference is taken.
    virtual KPUnknown* GetApplicationObject() = 0;  // 37

protected:
    ~KPFramework() = default;
};

// Reached through the application object's QueryInterface with
// kIdHiddenFunctionsControl.
class HiddenFunctionsControl : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    REFHOST_RESERVED_SLOT(4)
    REFHOST_RESERVED_SLOT(5)
    REFHOST_RESERVED_SLOT(6)
    REFHOST_RESERVED_SLOT(7)
    REFHOST_RESERVED_SLOT(8)
    REFHOST_RESERVED_SLOT(9)
    REFHOST_RESERVED_SLOT(10)
    REFHOST_RESERVED_SLOT(11)
    REFHOST_RESERVED_SLOT(12)
    REFHOST_RESERVED_SLOT(13)
    REFHOST_RESERVED_SLOT(14)
    REFHOST_RESERVED_SLOT(15)
    REFHOST_RESERVED_SLOT(16)
    REFHOST_RESERVED_SLOT(17)
    REFHOST_RESERVED_SLOT(18)
    REFHOST_RESERVED_SLOT(19)
    REFHOST_RESERVED_SLOT(20)
    REFHOST_RESERVED_SLOT(21)
    // Non-zero switches the hidden cheat and debug functions on.
    virtual void SetHiddenFunctionsEnabled(std::int32_t enabled) = 0;  // 22

protected:
    ~HiddenFunctionsControl() = default;
};

// Delivers messages of a type to the targets registered for it. Reached
// through LookUpService(kMessageServiceId, kIdMessageService, ...).
class MessageService : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    REFHOST_RESERVED_SLOT(4)
    virtual bool AddNotification(KPUnknown* target, std::uint32_t messageType) = 0;     // 5
    virtual bool RemoveNotification(KPUnknown* target, std::uint32_t messageType) = 0;  // 6

protected:
    ~MessageService() = default;
};

// A plug-in's message, as a host reads one handed to it: its type, and its
// text asked for through an interface ID.
class KPMessage : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    virtual std::uint32_t GetType() = 0;  // 4
    REFHOST_RESERVED_SLOT(5)
    REFHOST_RESERVED_SLOT(6)
    REFHOST_RESERVED_SLOT(7)
    REFHOST_RESERVED_SLOT(8)
    REFHOST_RESERVED_SLOT(9)
    REFHOST_RESERVED_SLOT(10)
    REFHOST_RESERVED_SLOT(11)
    REFHOST_RESERVED_SLOT(12)
    REFHOST_RESERVED_SLOT(13)
    REFHOST_RESERVED_SLOT(14)
    REFHOST_RESERVED_SLOT(15)
    REFHOST_RESERVED_SLOT(16)
    REFHOST_RESERVED_SLOT(17)
    REFHOST_RESERVED_SLOT(18)
    REFHOST_RESERVED_SLOT(19)
    REFHOST_RESERVED_SLOT(20)
    REFHOST_RESERVED_SLOT(21)
    REFHOST_RESERVED_SLOT(22)
    REFHOST_RESERVED_SLOT(23)
    REFHOST_RESERVED_SLOT(24)
    REFHOST_RESERVED_SLOT(25)
    REFHOST_RESERVED_SLOT(26)
    REFHOST_RESERVED_SLOT(27)
    REFHOST_RESERVED_SLOT(28)
    // true and the text as interface id, with one reference for the caller.
    virtual bool GetText(InterfaceId id, void** out) = 0;  // 29

protected:
    ~KPMessage() = default;
};

}  // namespace refhost
