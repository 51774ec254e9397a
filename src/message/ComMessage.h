#pragma once

#include <cstdint>

#include "message/KPMessage.h"
#include "message/KPSerializable.h"

// The library's message. It lives in the message pool: make one with
// Create and end it with Release, never hold one by value.
//
// Each optional part has a presence bit. The setters keep bit and part in
// step; a message read from a stream takes all eight bits from the stream.
class ComMessage : public KPMessage {
public:
    enum PresenceBit : std::uint8_t {
        kTypeBit = 1u << 0,
        kData1Bit = 1u << 1,
        kData2Bit = 1u << 2,
        kData3Bit = 1u << 3,
        kData4Bit = 1u << 4,
        kAttachmentBit = 1u << 5,
        kTextBit = 1u << 6,
        kExtraBit = 1u << 7,
    };

    // Every field 0, nothing attached, count 0.
    ComMessage() = default;

    ComMessage(const ComMessage&) = delete;
    ComMessage& operator=(const ComMessage&) = delete;

    // A new message with count 0 in the message pool, or null when the pool
    // has no memory for it.
    static ComMessage* Create();

    // KPUnknown
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    // Above 1 the count drops; otherwise the message is destroyed and its
    // memory goes back to the pool.
    std::uint32_t Release() override;

    // KPMessage
    bool CreateEmpty(InterfaceId id, void** out) override;
    std::uint32_t GetType() override;
    void SetType(std::uint32_t type) override;
    // A null other message has no type to match or follow: both answer false.
    bool IsSameType(KPMessage* other) override;
    bool IsTypeBefore(KPMessage* other) override;
    bool HasData1() override;
    std::uint32_t GetData1() override;
    std::uint32_t GetData1Alias() override;
    void SetData1(std::uint32_t value) override;
    void SetData1Alias(std::uint32_t value) override;
    bool HasData2() override;
    std::uint32_t GetData2() override;
    std::uint32_t GetData2Alias() override;
    void SetData2(std::uint32_t value) override;
    void SetData2Alias(std::uint32_t value) override;
    bool HasData3() override;
    std::uint32_t GetData3() override;
    std::uint32_t GetData3Alias() override;
    void SetData3(std::uint32_t value) override;
    void SetData3Alias(std::uint32_t value) override;
    bool HasData4() override;
    std::uint32_t GetData4() override;
    std::uint32_t GetData4Alias() override;
    void SetData4(std::uint32_t value) override;
    void SetData4Alias(std::uint32_t value) override;
    bool HasText() override;
    bool GetText(InterfaceId id, void** out) override;
    void SetText(KPUnknown* text) override;
    bool HasExtra() override;
    KPUnknown* GetExtra() override;
    void SetExtra(KPUnknown* extra) override;
    bool HasAttachment() override;
    bool GetAttachment(InterfaceId id, void** out) override;
    void SetAttachment(KPSerializable* attachment) override;
    void* DestructorSlot(unsigned flags) override;

    // After the host's slots, so that its two entries stand behind slot 37:
    // releases the attachment, the extra object and the text, in that order.
    virtual ~ComMessage();

    // Messages, and the messages derived from them, go back to the pool they
    // came from.
    static void operator delete(void* block);

    std::uint8_t PresenceBits() const { return presence_; }

protected:
    static constexpr unsigned kDataCount = 4;

    // The presence bit of data value index (0 to 3).
    static constexpr std::uint8_t DataBit(unsigned index) {
        return static_cast<std::uint8_t>(kData1Bit << index);
    }

    bool HasBit(std::uint8_t bit) const { return (presence_ & bit) != 0; }
    bool HasData(unsigned index) const { return HasBit(DataBit(index)); }
    void SetBit(std::uint8_t bit, bool present);

    // The answer of a QueryInterface that found an interface of this object.
    bool HandOut(void* found, void** out);

private:
    void SetData(unsigned index, std::uint32_t value);

    // The fields in the order the host's view of a message expects them.
    std::uint32_t refCount_ = 0;

protected:
    // The stream form of a storable message reads and writes these directly.
    std::uint8_t presence_ = 0;
    std::uint32_t type_ = 0;
    std::uint32_t data_[kDataCount] = {};
    KPUnknown* text_ = nullptr;
    KPUnknown* extra_ = nullptr;
    KPSerializable* attachment_ = nullptr;
};
