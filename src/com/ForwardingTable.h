#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

// A secondary table of an object with several interfaces. Its KPUnknown
// entries answer for the whole object: QueryInterface goes to the owner's
// QueryObject, and the counts to the one count the owner's SharedCount part
// keeps. Deriving from this keeps those entries apart from the ones another
// base of the owner declares under the same names.
template <class Owner, class Interface>
class ForwardingTable : public Interface {
public:
    bool QueryInterface(InterfaceId id, void** out) override { return Self().QueryObject(id, out); }
    std::uint32_t AddRef() override { return Self().SharedCount().AddRef(); }
    std::uint32_t Release() override { return Self().SharedCount().Release(); }

protected:
    ~ForwardingTable() = default;

private:
    Owner& Self() { return static_cast<Owner&>(*this); }
};
