#pragma once

#include <cstdint>

#include "director/HostInterfaces.h"

// The least of a host for a director to connect to: a KPCOM that makes
// nothing and whose framework is a marker pointer, never called.
class FakeCom : public KPCOM {
public:
    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    bool CreateInstance(std::uint32_t, InterfaceId, void**) override { return false; }
    KPFramework* GetFramework() override { return reinterpret_cast<KPFramework*>(&framework_); }

private:
    int framework_ = 0;
};
