#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

class KPInputStream;
class KPOutputStream;

enum : InterfaceId {
    kIdKPSerializable = 0xE4FDA3D4,
    kIdKPSerializableMessage = 0x9B522635,
};

// An object that writes itself to a host stream and reads itself back. The
// host makes one from a class ID found on a stream and asks it to Read.
class KPSerializable : public KPUnknown {
public:
    virtual bool Write(KPOutputStream* stream) = 0;  // 3
    virtual bool Read(KPInputStream* stream) = 0;    // 4
    virtual std::uint32_t GetClassId() = 0;          // 5

protected:
    ~KPSerializable() = default;
};

// The storable message's own table: its KPSerializable side and a flag byte
// that the library keeps without giving it a meaning.
class KPSerializableMessage : public KPUnknown {
public:
    // No reference is added.
    virtual KPSerializable* GetSerializable() = 0;  // 3
    virtual std::uint8_t GetFlag() = 0;             // 4
    virtual void SetFlag(std::uint8_t flag) = 0;    // 5

protected:
    ~KPSerializableMessage() = default;
};
