/*
 * Encodes values at the end of a growing buffer, writing a string as its byte count and then its
 * characters with no terminator. Each successful write logs one item, however many bytes it took.
 */
#include "host/HostOutputStream.h"

#include "host/KPString.h"

namespace refhost {

bool HostOutputStream::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown) {
        return HandOut(static_cast<KPOutputStream*>(this), out);
    }
    return false;
}

bool HostOutputStream::WriteUint8(std::uint8_t value) {
    bytes_.push_back(value);
    items_.push_back(StreamItem::kUint8);
    return true;
}

bool HostOutputStream::WriteUint32(std::uint32_t value) {
    AppendUint32(value);
    items_.push_back(StreamItem::kUint32);
    return true;
}

bool HostOutputStream::WriteString(KPString* text) {
    if (text == nullptr) {
        return false;
    }
    const std::uint32_t length = text->Length();
    const char* data = text->Data();
    // Calling WriteUint32 here would log an extra kUint32 item for the prefix.
    AppendUint32(length);
    bytes_.insert(bytes_.end(), data, data + length);
    items_.push_back(StreamItem::kString);
    return true;
}

void HostOutputStream::AppendUint32(std::uint32_t value) {
    // Lowest byte first on every machine: 513 becomes 1, 2, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

}  // namespace refhost
