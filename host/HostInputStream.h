#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/Counted.h"
#include "host/StreamInterfaces.h"

namespace refhost {

// An input stream over a byte buffer in the format of StreamInterfaces.h.
class HostInputStream final : public Counted<KPInputStream> {
public:
    explicit HostInputStream(std::vector<std::uint8_t> bytes);

    bool QueryInterface(InterfaceId id, void** out) override;
    bool ReadUint8(std::uint8_t* value) override;
    bool ReadUint32(std::uint32_t* value) override;
    bool ReadString(KPString* text) override;

    std::size_t Remaining() const { return bytes_.size() - position_; }
    // True once any read found too few bytes or no target.
    bool Failed() const { return failed_; }

private:
    bool Fail();
    std::uint32_t PeekUint32() const;

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace refhost
