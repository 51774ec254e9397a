#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/Counted.h"

namespace refhost {

// The host's KPCOM: creates instances from a registry of class factories and
// hands out the framework.
class HostCom final : public Counted<KPCOM> {
public:
    // Answers like QueryInterface: true and one reference in *out, or false
    // and *out as it was.
    using ClassFactory = std::function<bool(InterfaceId id, void** out)>;

    struct CreateRequest {
        std::uint32_t classId;
        InterfaceId id;
    };

    // May be null: GetFramework then answers null.
    explicit HostCom(KPFramework* framework);

    bool QueryInterface(InterfaceId id, void** out) override;
    bool CreateInstance(std::uint32_t classId, InterfaceId id, void** out) override;
    KPFramework* GetFramework() override;

    // A later registration of the same class replaces the earlier one.
    void AddClass(std::uint32_t classId, ClassFactory factory);
    void SetFramework(KPFramework* framework) { framework_ = framework; }

    const std::vector<CreateRequest>& CreateRequests() const { return createRequests_; }

private:
    KPFramework* framework_;
    std::map<std::uint32_t, ClassFactory> classes_;
    std::vector<CreateRequest> createRequests_;
};

}  // namespace refhost
