#pragma once

#include <cstdint>

#include "director/DllDirector.h"

// The plug-in's own director. Once the host application exists it asks the
// application for HiddenFunctionsControl and switches the hidden cheat and
// debug functions on. It is the plug-in's TheLibraryDirector.
class DebugUnlockDirector : public DllDirector {
public:
    static constexpr std::uint32_t kDirectorId = 0x4AC0AF82;

    // Registers the hooks while the framework is early in start-up; once the
    // phase announced by PhaseHook2 was reached, acts at once.
    bool Start(void* unused) override;
    std::uint32_t GetDirectorId() override;
    bool PhaseHook2() override;

private:
    static constexpr std::int32_t kApplicationPhase = 3;
};
