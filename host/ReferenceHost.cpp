/*
 * Builds the host's parts from the innermost outwards and adds up their over-release counts.
 */
#include "host/ReferenceHost.h"

namespace refhost {

// Members are built in declaration order, so each part handed on here already exists.
ReferenceHost::ReferenceHost()
    : application_(hiddenFunctions_),
      framework_(&messages_, &application_),
      com_(&framework_) {}

std::uint32_t ReferenceHost::OverReleases() const {
    return hiddenFunctions_.OverReleases() + application_.OverReleases() +
           messages_.OverReleases() + framework_.OverReleases() + com_.OverReleases();
}

}  // namespace refhost
