#pragma once

#include <cstdint>

#include "host/HostApplication.h"
#include "host/HostCom.h"
#include "host/HostFramework.h"
#include "host/HostHiddenFunctions.h"
#include "host/HostMessageService.h"

namespace refhost {

// A whole host, wired together: KPCOM hands out the framework, the framework
// offers the message service and the application object, and the
// application answers with its hidden-functions switch. Its parts are
// reachable so that a caller can change their answers and read what a
// plug-in did with them.
class ReferenceHost {
public:
    ReferenceHost();

    ReferenceHost(const ReferenceHost&) = delete;
    ReferenceHost& operator=(const ReferenceHost&) = delete;

    HostCom& Com() { return com_; }
    HostFramework& Framework() { return framework_; }
    HostApplication& Application() { return application_; }
    HostHiddenFunctions& HiddenFunctions() { return hiddenFunctions_; }
    HostMessageService& Messages() { return messages_; }

    // Over-releases of all parts together: a plug-in that releases more than
    // it was given shows here.
    std::uint32_t OverReleases() const;

private:
    HostHiddenFunctions hiddenFunctions_;
    HostApplication application_;
    HostMessageService messages_;
    HostFramework framework_;
    HostCom com_;
};

}  // namespace refhost
