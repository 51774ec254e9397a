#include "message/SerializableMessage.h"

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "director/LibraryDirector.h"
#include "director/HostInterfaces.h"
#include "message/MessagePool.h"
#include "string/ComString.h"

namespace {

// Data 4 travels last, after the attachment and the text; data 1 to 3 come
// right after the type.
constexpr unsigned kData4Index = 3;

// How many Reads of storable messages the current thread is inside.
thread_local unsigned g_readDepth = 0;

class ReadDepthGuard {
public:
    ReadDepthGuard() { ++g_readDepth; }
    ~ReadDepthGuard() { --g_readDepth; }

    ReadDepthGuard(const ReadDepthGuard&) = delete;
    ReadDepthGuard& operator=(const ReadDepthGuard&) = delete;
};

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
    if (stream == nullptr) {
        return false;
    }
    const ReadDepthGuard depth;
    SetAttachment(nullptr);
    SetText(nullptr);
    stream->ReadUint8(&presence_);
    stream->ReadUint32(&type_);
    for (unsigned index = 0; index < kData4Index; ++index) {
        if (HasData(index)) {
            stream->ReadUint32(&data_[index]);
        }
    }
    // The bits came from the stream, but the attachment and the text were
    // dropped above: setting each object below, or null where none could be
    // read, brings its bit back in step with it.
    if (HasBit(kAttachmentBit)) {
        KPSerializable* attachment = ReadAttachment(stream);
        SetAttachment(attachment);
        if (attachment != nullptr) {
            attachment->Release();
        }
    }
    if (HasBit(kTextBit)) {
        ReadText(stream);
    }
    if (HasData(kData4Index)) {
        stream->ReadUint32(&data_[kData4Index]);
    }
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

KPSerializable* SerializableMessage::ReadAttachment(KPInputStream* stream) {
    // A stream that ends here leaves the class ID 0: no attachment.
    std::uint32_t classId = 0;
    stream->ReadUint32(&classId);
    if (classId == 0 || g_readDepth >= kMaxAttachmentDepth) {
        return nullptr;
    }
    KPSerializable* attachment = CreateSerializable(classId);
    if (attachment != nullptr) {
        attachment->Read(stream);
    }
    return attachment;
}

// The new string is held for the call, so that a stream which takes and
// drops a reference of its own does not end it.
void SerializableMessage::ReadText(KPInputStream* stream) {
    KPString* text = new ComString;
    text->AddRef();
    stream->ReadString(text);
    SetText(text);
    text->Release();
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
