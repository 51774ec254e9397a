#pragma once

#include <cstdint>
#include <string>

#include "host/DirectorInterfaces.h"
#include "host/HostString.h"
#include "host/ReferenceHost.h"

// One run of a plug-in's director against the reference host: the director's
// identity, connection, start and the framework's phases, each reported on
// standard output in plain words. Any step where the director breaks the
// host protocol ends the run.
class DirectorSession {
public:
    DirectorSession(refhost::DirectorExport directorExport, const std::string& libraryPath,
                    std::int32_t startPhase);

    DirectorSession(const DirectorSession&) = delete;
    DirectorSession& operator=(const DirectorSession&) = delete;

    // False when the director broke the protocol; Error() says how.
    bool Run();
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& why);
    bool TakeDirector();
    bool CheckIdentity();
    bool CheckUnknownInterfaceRefused();
    bool Connect();
    bool Start();
    void RunPhases();
    void ReportHiddenFunctions();
    void ReportClasses();
    void ReportNotifications();
    bool CheckReferences();

    refhost::DirectorExport directorExport_;
    std::int32_t startPhase_;
    refhost::ReferenceHost host_;
    refhost::HostString libraryPath_;
    refhost::KPCOMDirector* director_ = nullptr;
    refhost::KPFrameworkHooks* hooks_ = nullptr;
    std::uint32_t countBefore_ = 0;
    std::uint32_t reservedSlotCallsBefore_ = 0;
    std::string error_;
};
