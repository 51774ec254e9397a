#pragma once

#include <cstdint>
#include <vector>

#include "host/Counted.h"
#include "host/StreamInterfaces.h"

namespace refhost {

// What a stream operation carried, in the order of the calls.
enum class StreamItem { kUint8, kUint32, kString };

// An output stream that appends to a byte buffer in the format of
// StreamInterfaces.h and logs the kind of each value written.
class HostOutputStream final : public Counted<KPOutputStream> {
public:
    bool QueryInterface(InterfaceId id, void** out) override;
    bool WriteUint8(std::uint8_t value) override;
    bool WriteUint32(std::uint32_t value) override;
    bool WriteString(KPString* text) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    const std::vector<StreamItem>& Items() const { return items_; }

private:
    void AppendUint32(std::uint32_t value);

    std::vector<std::uint8_t> bytes_;
    std::vector<StreamItem> items_;
};

}  // namespace refhost
