#pragma once

#include <cstdint>

#include "host/HostInterfaces.h"

// Host streams. An output stream and an input stream share one layout:
// slot 5 carries an 8-bit value, slot 9 a 32-bit value and slot 15 a string,
// written by the output stream and read by the input stream. Every operation
// answers true when it moved the whole value.
//
// Byte format of the reference host's streams: an 8-bit value is one byte;
// a 32-bit value is four bytes, least significant first; a string is its
// length as a 32-bit value followed by that many bytes, with no terminator.

namespace refhost {

class KPString;

class KPOutputStream : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    REFHOST_RESERVED_SLOT(4)
    virtual bool WriteUint8(std::uint8_t value) = 0;  // 5
    REFHOST_RESERVED_SLOT(6)
    REFHOST_RESERVED_SLOT(7)
    REFHOST_RESERVED_SLOT(8)
    virtual bool WriteUint32(std::uint32_t value) = 0;  // 9
    REFHOST_RESERVED_SLOT(10)
    REFHOST_RESERVED_SLOT(11)
    REFHOST_RESERVED_SLOT(12)
    REFHOST_RESERVED_SLOT(13)
    REFHOST_RESERVED_SLOT(14)
    // Writes the string's Length bytes from its Data.
    virtual bool WriteString(KPString* text) = 0;  // 15

protected:
    ~KPOutputStream() = default;
};

// A read that finds too few bytes left answers false, leaves its target as
// it was and consumes nothing.
class KPInputStream : public KPUnknown {
public:
    REFHOST_RESERVED_SLOT(3)
    REFHOST_RESERVED_SLOT(4)
    virtual bool ReadUint8(std::uint8_t* value) = 0;  // 5
    REFHOST_RESERVED_SLOT(6)
    REFHOST_RESERVED_SLOT(7)
    REFHOST_RESERVED_SLOT(8)
    virtual bool ReadUint32(std::uint32_t* value) = 0;  // 9
    REFHOST_RESERVED_SLOT(10)
    REFHOST_RESERVED_SLOT(11)
    REFHOST_RESERVED_SLOT(12)
    REFHOST_RESERVED_SLOT(13)
    REFHOST_RESERVED_SLOT(14)
    // Fills the string through its AssignChars.
    virtual bool ReadString(KPString* text) = 0;  // 15

protected:
    ~KPInputStream() = default;
};

}  // namespace refhost
