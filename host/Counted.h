#pragma once

#include <cstdint>

#include "host/HostInterfaces.h"

namespace refhost {

// The reference counting every host object shares. Host objects belong to
// the host and are never destroyed by a Release: the count only records what
// a plug-in did, so that a test or the command-line host can check that the
// plug-in's references balance. A Release that finds the count at 0 leaves
// it there and is counted as an over-release.
template <class Interface>
class Counted : public Interface {
public:
    std::uint32_t AddRef() override {
        ++addRefCalls_;
        return ++count_;
    }

    std::uint32_t Release() override {
        ++releaseCalls_;
        if (count_ == 0) {
            ++overReleases_;
            return 0;
        }
        return --count_;
    }

    std::uint32_t RefCount() const { return count_; }
    std::uint32_t AddRefCalls() const { return addRefCalls_; }
    std::uint32_t ReleaseCalls() const { return releaseCalls_; }
    std::uint32_t OverReleases() const { return overReleases_; }

protected:
    ~Counted() = default;

    // The answer of a QueryInterface that found the interface.
    bool HandOut(void* found, void** out) {
        *out = found;
        AddRef();
        return true;
    }

private:
    std::uint32_t count_ = 0;
    std::uint32_t addRefCalls_ = 0;
    std::uint32_t releaseCalls_ = 0;
    std::uint32_t overReleases_ = 0;
};

}  // namespace refhost
