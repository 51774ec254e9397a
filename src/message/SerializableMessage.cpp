#include "message/SerializableMessage.h"

#include <algorithm>
#include <memory>

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "director/HostInterfaces.h"
#include "director/LibraryDirector.h"
#include "message/MessagePool.h"
#include "string/ComString.h"

namespace {

// Data 4 travels last, after the attachment and the text; data 1 to 3 come
// right after the type.
constexpr unsigned kData4Index = 3;

// One reference on an object, released when the holder ends unless it
// was handed on.
struct ReleaseReference {
    void operator()(KPUnknown* object) const { object->Release(); }
};
template <class Interface>
using HeldReference = std::unique_ptr<Interface, ReleaseReference>;

// A new object of the class from the host, as its KPSerializable, or null.
// A host that answers true without an object is taken as refusing.
KPSerializable* CreateSerializable(std::uint32_t classId) {
    KPCOM* com = TheLibraryCom();
    if (com == nullptr) {
        return nullptr;
    }
    void* created = nullptr;
    if (!com->CreateInstance(classId, kIdKPSerializable, &created)) {
        return nullptr;
    }
    return static_cast<KPSerializable*>(created);
}

}  // namespace

SerializableMessage* SerializableMessage::Create() {
    return NewPooledMessage<SerializableMessage>();
}

bool SerializableMessage::QueryObject(InterfaceId id, void** out) {
    if (id == kIdKPSerializableMessage) {
        return HandOut(static_cast<KPSerializableMessage*>(this), out);
    }
    if (id == kIdKPSerializable) {
        return HandOut(static_cast<KPSerializable*>(this), out);
    }
    return ComMessage::QueryInterface(id, out);
}

KPSerializable* SerializableMessage::GetSerializable() {
    return this;
}

std::uint8_t SerializableMessage::GetFlag() {
    return flag_;
}

void SerializableMessage::SetFlag(std::uint8_t flag) {
    flag_ = flag;
}

bool SerializableMessage::Write(KPOutputStream* stream) {
    return RunHostSlot([&] { return WriteTo(stream); });
}

bool SerializableMessage::WriteTo(KPOutputStream* stream) {
    if (stream == nullptr) {
        return false;
    }
    stream->WriteUint8(presence_);
    stream->WriteUint32(type_);
    for (unsigned index = 0; index < kData4Index; ++index) {
        if (HasData(index)) {
            stream->WriteUint32(data_[index]);
        }
    }
    if (HasBit(kAttachmentBit)) {
        stream->WriteUint32(attachment_->GetClassId());
        attachment_->Write(stream);
    }
    if (HasBit(kTextBit)) {
        WriteText(stream);
    }
    if (HasData(kData4Index)) {
        stream->WriteUint32(data_[kData4Index]);
    }
    return true;
}

bool SerializableMessage::Read(KPInputStream* stream) {
    return RunHostSlot([&] { return ReadFrom(stream); });
}

bool SerializableMessage::ReadFrom(KPInputStream* stream) {
    return ReadNested(stream, 0);
}

// Everything is read aside and taken over only once the whole message was
// read, so that a read that fails part way, when memory runs out, leaves
// the message as it was and releases what it had made. A value the stream
// cannot serve keeps the message's own, as a read straight into it would.
bool SerializableMessage::ReadNested(KPInputStream* stream, unsigned depth) {
    if (stream == nullptr) {
        return false;
    }
    std::uint8_t presence = presence_;
    std::uint32_t type = type_;
    std::uint32_t data[kDataCount];
    std::copy(std::begin(data_), std::end(data_), std::begin(data));
    stream->ReadUint8(&presence);
    stream->ReadUint32(&type);
    for (unsigned index = 0; index < kData4Index; ++index) {
        if (presence & DataBit(index)) {
            stream->ReadUint32(&data[index]);
        }
    }
    HeldReference<KPSerializable> attachment;
    if (presence & kAttachmentBit) {
        attachment.reset(ReadAttachment(stream, depth));
    }
    HeldReference<KPString> text;
    if (presence & kTextBit) {
        text.reset(ReadText(stream));
    }
    if (presence & DataBit(kData4Index)) {
        stream->ReadUint32(&data[kData4Index]);
    }

    presence_ = presence;
    type_ = type;
    std::copy(std::begin(data), std::end(data), std::begin(data_));
    // The bits came from the stream: setting each object, or null where
    // none was read, brings its bit in step with it.
    SetAttachment(attachment.get());
    SetText(text.get());
    return true;
}

std::uint32_t SerializableMessage::GetClassId() {
    return kClassSerializableMessage;
}

void* SerializableMessage::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

// The text is written as a string. Any object can be attached as text, so
// one that is not a string is written as an empty string: the stream still
// holds the string its presence bit promises.
void SerializableMessage::WriteText(KPOutputStream* stream) {
    void* found = nullptr;
    KPString* text = text_->QueryInterface(kIdKPString, &found) ? static_cast<KPString*>(found)
                                                                : nullptr;
    if (text == nullptr) {
        text = new ComString;
        text->AddRef();
    }
    stream->WriteString(text);
    text->Release();
}

KPSerializable* SerializableMessage::ReadAttachment(KPInputStream* stream, unsigned depth) {
    // A stream that ends here leaves the class ID 0: no attachment.
    std::uint32_t classId = 0;
    stream->ReadUint32(&classId);
    if (classId == 0 || depth + 1 >= kMaxAttachmentDepth) {
        return nullptr;
    }
    HeldReference<KPSerializable> attachment(CreateSerializable(classId));
    if (attachment == nullptr) {
        return nullptr;
    }
    // A message of this library reads on at the next depth, and fails with
    // the standard exceptions; any other object through its own table.
    if (SerializableMessage* message = OwnMessage(attachment.get())) {
        message->ReadNested(stream, depth + 1);
    } else {
        attachment->Read(stream);
    }
    return attachment.release();
}

// The new string is held from the start, so that a stream which takes and
// drops a reference of its own does not end it.
KPString* SerializableMessage::ReadText(KPInputStream* stream) {
    HeldReference<KPString> text(new ComString);
    text->AddRef();
    stream->ReadString(text.get());
    return text.release();
}

// Every object begins with its table: a storable message of this class
// carries the same KPSerializable table as this one.
SerializableMessage* SerializableMessage::OwnMessage(KPSerializable* object) {
    KPSerializable* own = this;
    if (*reinterpret_cast<void**>(object) != *reinterpret_cast<void**>(own)) {
        return nullptr;
    }
    return static_cast<SerializableMessage*>(object);
}

bool CreateSerializableMessage(InterfaceId id, void** out) {
    SerializableMessage* created = SerializableMessage::Create();
    if (created == nullptr) {
        return false;
    }
    if (!created->QueryObject(id, out)) {
        created->DestructorSlot(kDestructorFreesMemory);
        return false;
    }
    return true;
}
