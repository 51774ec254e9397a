#pragma once

#include <cstdint>

// An unsigned 32-bit number naming an interface.
using InterfaceId = std::uint32_t;

enum : InterfaceId {
    kIdKPUnknown = 1,
};

// The base interface of every component. Counts start at 0; a component
// handed out through QueryInterface or a factory carries one reference for
// the receiver. The interfaces declare no destructor: components are
// destroyed through their own destructor slot.
class KPUnknown {
public:
    // Slot 0: when true, *out holds the interface and one reference was added.
    virtual bool QueryInterface(InterfaceId id, void** out) = 0;
    // Slot 1: the new count.
    virtual std::uint32_t AddRef() = 0;
    // Slot 2: the new count.
    virtual std::uint32_t Release() = 0;

protected:
    ~KPUnknown() = default;
};
