#pragma once

#include <cstdint>

#include "FarewellDirector.h"
#include "director/DllDirector.h"

class ComMessage;

// HelloPlugin's director. It offers the greeting class, adopts the farewell
// component's director, and once the host application is ready greets it
// with a message handed to the host's message service.
class HelloDirector : public DllDirector {
public:
    static constexpr std::uint32_t kDirectorId = 0x6E11D001;
    static constexpr std::uint32_t kGreetingClass = 0x6E11C001;
    static constexpr std::uint32_t kGreetingMessageType = 0x6E11E001;

    HelloDirector();
    ~HelloDirector();

    bool Start(void* unused) override;
    std::uint32_t GetDirectorId() override;
    bool PhaseHook2() override;

private:
    FarewellDirector farewell_;
    ComMessage* greeting_ = nullptr;
};
