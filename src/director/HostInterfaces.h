#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

class KPFrameworkHooks;
class KPString;

// The host framework as the library uses it. Only the slots the library
// calls are named; the others are placeholders that keep every named slot at
// its fixed position in the host's table.

enum : InterfaceId {
    kIdHiddenFunctionsControl = 0x26CE01C0,
    kIdMessageServiceInterface = 0x652294C7,
};

enum : std::uint32_t {
    kMessageServiceId = 0x04FA845B,
};

class KPFramework;

class KPCOM : public KPUnknown {
public:
    // Slot 3: true and one reference for the caller.
    virtual bool CreateInstance(std::uint32_t classId, InterfaceId id, void** out) = 0;
    // Slot 4: no reference is taken.
    virtual KPFramework* GetFramework() = 0;

protected:
    ~KPCOM() = default;
};

class KPFramework : public KPUnknown {
public:
    virtual void UnusedSlot3() = 0;
    virtual void UnusedSlot4() = 0;
    // Slot 5: fills *out or leaves it null.
    virtual bool LookUpService(std::uint32_t serviceId, InterfaceId id, void** out) = 0;
    virtual void UnusedSlot6() = 0;
    // Slot 7: the framework later calls PhaseHook1 to PhaseHook8 on hooks.
    virtual bool RegisterHooks(KPFrameworkHooks* hooks) = 0;
    virtual void UnusedSlot8() = 0;
    virtual void UnusedSlot9() = 0;
    virtual void UnusedSlot10() = 0;
    virtual void UnusedSlot11() = 0;
    virtual void UnusedSlot12() = 0;
    virtual void UnusedSlot13() = 0;
    virtual void UnusedSlot14() = 0;
    virtual void UnusedSlot15() = 0;
    virtual void UnusedSlot16() = 0;
    virtual void UnusedSlot17() = 0;
    virtual void UnusedSlot18() = 0;
    virtual void UnusedSlot19() = 0;
    virtual void UnusedSlot20() = 0;
    virtual void UnusedSlot21() = 0;
    virtual void UnusedSlot22() = 0;
    virtual void UnusedSlot23() = 0;
    // Slot 24: 3 or more once the phase announced by PhaseHook2 was reached.
    virtual std::int32_t CurrentPhase() = 0;
    virtual void UnusedSlot25() = 0;
    virtual void UnusedSlot26() = 0;
    virtual void UnusedSlot27() = 0;
    virtual void UnusedSlot28() = 0;
    virtual void UnusedSlot29() = 0;
    virtual void UnusedSlot30() = 0;
    virtual void UnusedSlot31() = 0;
    virtual void UnusedSlot32() = 0;
    virtual void UnusedSlot33() = 0;
    virtual void UnusedSlot34() = 0;
    virtual void UnusedSlot35() = 0;
    virtual void UnusedSlot36() = 0;
    // Slot 37: the application object or null; no reference is taken.
    virtual KPUnknown* GetApplicationObject() = 0;

protected:
    ~KPFramework() = default;
};

class HiddenFunctionsControl : public KPUnknown {
public:
    virtual void UnusedSlot3() = 0;
    virtual void UnusedSlot4() = 0;
    virtual void UnusedSlot5() = 0;
    virtual void UnusedSlot6() = 0;
    virtual void UnusedSlot7() = 0;
    virtual void UnusedSlot8() = 0;
    virtual void UnusedSlot9() = 0;
    virtual void UnusedSlot10() = 0;
    virtual void UnusedSlot11() = 0;
    virtual void UnusedSlot12() = 0;
    virtual void UnusedSlot13() = 0;
    virtual void UnusedSlot14() = 0;
    virtual void UnusedSlot15() = 0;
    virtual void UnusedSlot16() = 0;
    virtual void UnusedSlot17() = 0;
    virtual void UnusedSlot18() = 0;
    virtual void UnusedSlot19() = 0;
    virtual void UnusedSlot20() = 0;
    virtual void UnusedSlot21() = 0;
    // Slot 22: 1 switches the host's hidden cheat and debug functions on.
    virtual void SetHiddenFunctionsEnabled(std::int32_t enabled) = 0;

protected:
    ~HiddenFunctionsControl() = default;
};

// Delivers messages of a type to the targets registered for it. Reached
// through LookUpService(kMessageServiceId, kIdMessageServiceInterface, ...).
class MessageService : public KPUnknown {
public:
    virtual void UnusedSlot3() = 0;
    virtual void UnusedSlot4() = 0;
    // Slots 5 and 6: the target receives, or no longer receives, the
    // messages of the type.
    virtual bool AddNotification(KPUnknown* target, std::uint32_t messageType) = 0;
    virtual bool RemoveNotification(KPUnknown* target, std::uint32_t messageType) = 0;

protected:
    ~MessageService() = default;
};

// The host's streams. An output stream and an input stream share one
// layout: slot 5 carries an 8-bit value, slot 9 a 32-bit value and slot 15 a
// string.
class KPOutputStream : public KPUnknown {
public:
    virtual void UnusedSlot3() = 0;
    virtual void UnusedSlot4() = 0;
    virtual bool WriteUint8(std::uint8_t value) = 0;  // 5
    virtual void UnusedSlot6() = 0;
    virtual void UnusedSlot7() = 0;
    virtual void UnusedSlot8() = 0;
    virtual bool WriteUint32(std::uint32_t value) = 0;  // 9
    virtual void UnusedSlot10() = 0;
    virtual void UnusedSlot11() = 0;
    virtual void UnusedSlot12() = 0;
    virtual void UnusedSlot13() = 0;
    virtual void UnusedSlot14() = 0;
    virtual bool WriteString(KPString* text) = 0;  // 15

protected:
    ~KPOutputStream() = default;
};

// Each read fills its target; a read the stream cannot serve may leave the
// target as it was.
class KPInputStream : public KPUnknown {
public:
    virtual void UnusedSlot3() = 0;
    virtual void UnusedSlot4() = 0;
    virtual bool ReadUint8(std::uint8_t* value) = 0;  // 5
    virtual void UnusedSlot6() = 0;
    virtual void UnusedSlot7() = 0;
    virtual void UnusedSlot8() = 0;
    virtual bool ReadUint32(std::uint32_t* value) = 0;  // 9
    virtual void UnusedSlot10() = 0;
    virtual void UnusedSlot11() = 0;
    virtual void UnusedSlot12() = 0;
    virtual void UnusedSlot13() = 0;
    virtual void UnusedSlot14() = 0;
    virtual bool ReadString(KPString* text) = 0;  // 15

protected:
    ~KPInputStream() = default;
};
