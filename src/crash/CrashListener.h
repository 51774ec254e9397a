#pragma once

#include "com/KPUnknown.h"
#include "message/KPMessage.h"

// What a user of the crash reporter implements to be told of a crash: once
// with CrashReportBegin before the dump is written, once with CrashReportEnd
// after the report is closed. Slot order is a contract.
class CrashListener : public KPUnknown {
public:
    // Slot 3; the answer is not used.
    virtual bool OnCrashMessage(KPMessage* message) = 0;

protected:
    ~CrashListener() = default;
};

// The message types of the two notifications.
enum CrashNotification : std::uint32_t {
    CrashReportBegin = 0x0B627AD2,
    CrashReportEnd = 0x0B627AD3,
};
