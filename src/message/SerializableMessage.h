#pragma once

#include <cstdint>

#include "com/ForwardingTable.h"
#include "message/ComMessage.h"
#include "message/KPSerializable.h"

class KPString;

enum : std::uint32_t {
    kClassSerializableMessage = 0xFA198BB2,
};

// A message that writes itself to a host stream and reads itself back,
// attached objects included. Its tables, in object order: KPSerializableMessage,
// KPSerializable, then the message's own. The first two answer for the
// whole object; the message table's QueryInterface stays the plain
// message's, which knows only the message interfaces.
//
// Stream form, in order: the eight presence bits as an 8-bit value; the
// type; data 1, 2 and 3 when present; when an attachment is present its
// class ID and then whatever the attachment writes; the text when present;
// data 4 when present. Every value but the bits is 32-bit, the text a string.
class SerializableMessage : public ForwardingTable<SerializableMessage, KPSerializableMessage>,
                            public ForwardingTable<SerializableMessage, KPSerializable>,
                            public ComMessage {
public:
    // Attachments nest through Read, as deep as a stream says; the depth
    // travels down the reads, so nothing outlives a read that a host
    // exception ends. Past this depth an attachment is read as one whose class cannot be made, so that
    // no stream can run the reader out of stack.
    static constexpr unsigned kMaxAttachmentDepth = 64;

    // Every field 0, flag 0, nothing attached, count 0.
    SerializableMessage() = default;

    // A new message with count 0 in the message pool, or null when the pool
    // has no memory for it.
    static SerializableMessage* Create();

    // The whole object's QueryInterface: KPSerializableMessage and
    // KPSerializable here, everything else as the message answers it.
    bool QueryObject(InterfaceId id, void** out);
    ComMessage& SharedCount() { return *this; }

    // KPSerializableMessage
    KPSerializable* GetSerializable() override;
    std::uint8_t GetFlag() override;
    void SetFlag(std::uint8_t flag) override;

    // KPSerializable. Both answer true whatever the stream does; only a null
    // stream is refused, with nothing changed.
    bool Write(KPOutputStream* stream) override;
    // Replaces the attachment, the text, the data the stream carries and all
    // eight presence bits; the extra object stays. An attachment whose class
    // the host cannot make is read as none, and the values after it are then
    // read from its data.
    bool Read(KPInputStream* stream) override;
    std::uint32_t GetClassId() override;

    // KPMessage slot 37, for the whole object.
    void* DestructorSlot(unsigned flags) override;

    // Write and Read for kit code: the standard exceptions instead of the
    // structured ones of the table. A Read that fails, when memory runs
    // out, leaves the message as it was and releases what it had made.
    bool WriteTo(KPOutputStream* stream);
    bool ReadFrom(KPInputStream* stream);

private:
    // depth: how many reads of storable messages enclose this one.
    bool ReadNested(KPInputStream* stream, unsigned depth);
    void WriteText(KPOutputStream* stream);
    // A new attachment read from the stream, holding the creation reference,
    // or null for class ID 0, a class the host cannot make, or a stream
    // nested too deep.
    KPSerializable* ReadAttachment(KPInputStream* stream, unsigned depth);
    // A new string read from the stream, holding one reference.
    KPString* ReadText(KPInputStream* stream);
    // The object as a message of this class, or null for any other object.
    SerializableMessage* OwnMessage(KPSerializable* object);

    std::uint8_t flag_ = 0;
};

// The class factory of kClassSerializableMessage, in the form the host's
// registry and a director's interface factories take: a new message handed
// out through id, or false when the pool has no memory or id is not one of
// its interfaces.
bool CreateSerializableMessage(InterfaceId id, void** out);
