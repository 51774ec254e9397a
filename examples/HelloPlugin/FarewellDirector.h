#pragma once

#include <cstdint>

#include "director/DllDirector.h"

// A component of the plug-in with a director of its own: it offers the
// farewell class, and the plug-in's director adopts it as a child.
class FarewellDirector : public DllDirector {
public:
    static constexpr std::uint32_t kDirectorId = 0x6E11D002;
    static constexpr std::uint32_t kFarewellClass = 0x6E11C002;

    FarewellDirector();

    std::uint32_t GetDirectorId() override;
};
