/*
 * Decodes single bytes, four-byte numbers and length-prefixed strings from a buffer it owns,
 * moving position_ past what was read. Each read checks its target and the remaining bytes first,
 * so a failed read leaves the position alone and sets a flag that later successful reads do not
 * clear.
 */
#include "host/HostInputStream.h"

#include <utility>

#include "host/KPString.h"

namespace refhost {

namespace {

constexpr std::size_t kUint32Size = 4;

}  // namespace

HostInputStream::HostInputStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

bool HostInputStream::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown) {
        return HandOut(static_cast<KPInputStream*>(this), out);
    }
    return false;
}

bool HostInputStream::ReadUint8(std::uint8_t* value) {
    if (value == nullptr || Remaining() < 1) {
        return Fail();
    }
    *value = bytes_[position_++];
    return true;
}

bool HostInputStream::ReadUint32(std::uint32_t* value) {
    if (value == nullptr || Remaining() < kUint32Size) {
        return Fail();
    }
    *value = PeekUint32();
    position_ += kUint32Size;
    return true;
}

bool HostInputStream::ReadString(KPString* text) {
    if (text == nullptr || Remaining() < kUint32Size) {
        return Fail();
    }
    const std::uint32_t length = PeekUint32();
    // The prefix is subtracted rather than added to length, which could wrap in a 32-bit size_t.
    // With 10 bytes left, lengths up to 6 pass.
    if (Remaining() - kUint32Size < length) {
        return Fail();
    }
    position_ += kUint32Size;
    text->AssignChars(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return true;
}

bool HostInputStream::Fail() {
    failed_ = true;
    return false;
}

std::uint32_t HostInputStream::PeekUint32() const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kUint32Size; ++i) {
        // Lowest byte first: 1, 2, 0, 0 gives 1 + 2 * 256 = 513.
        value |= static_cast<std::uint32_t>(bytes_[position_ + i]) << (8 * i);
    }
    return value;
}

}  // namespace refhost
