/*
 * Implements a reference-counted message whose optional parts are each marked by a bit in
 * presence_. The setters store a part and then adjust its bit, and the Has methods read only the
 * bits. Create gives a message with count 0; AddRef or a successful QueryInterface takes the first
 * reference, and the Release that finds a count of 1 or 0 destroys the message through
 * DestructorSlot.
 */
#include "message/ComMessage.h"

#include "com/DestructorSlot.h"
#include "message/MessagePool.h"

namespace {

// The message's hold on an attached object: the new one gains a reference
// before the old one loses its own, so that assigning an object that only
// the old one kept alive is safe; the same object again changes nothing.
template <class Interface>
void AssignCounted(Interface*& held, Interface* replacement) {
    if (held == replacement) {
        return;
    }
    if (replacement != nullptr) {
        replacement->AddRef();
    }
    // The field already holds the replacement when Release runs, so code reached from the old
    // object's destructor does not find the old pointer here.
    Interface* previous = held;
    held = replacement;
    if (previous != nullptr) {
        previous->Release();
    }
}

}  // namespace

ComMessage::~ComMessage() {
    // Assigning null drops the message's reference and clears the field; the presence bits stay as
    // they are, since the message is ending.
    AssignCounted<KPSerializable>(attachment_, nullptr);
    AssignCounted<KPUnknown>(extra_, nullptr);
    AssignCounted<KPUnknown>(text_, nullptr);
}

// Matches NewPooledMessage, which constructs in a block from AllocateMessage; the global delete
// would give that block to the wrong allocator.
void ComMessage::operator delete(void* block) {
    FreeMessage(block);
}

ComMessage* ComMessage::Create() {
    return NewPooledMessage<ComMessage>();
}

bool ComMessage::QueryInterface(InterfaceId id, void** out) {
    // All three ids yield the same KPMessage pointer. A refused id leaves out untouched and adds
    // no reference.
    if (id != kIdKPUnknown && id != kIdKPMessage && id != kIdKPMessageAlias) {
        return false;
    }
    return HandOut(static_cast<KPMessage*>(this), out);
}

std::uint32_t ComMessage::AddRef() {
    return ++refCount_;
}

std::uint32_t ComMessage::Release() {
    // A fresh message has count 0: its first Release ends it as well.
    if (refCount_ > 1) {
        return --refCount_;
    }
    // The slot is virtual, so a derived message is destroyed as its own type. No member may be
    // touched after this call.
    DestructorSlot(kDestructorFreesMemory);
    return 0;
}

// The new message is always a plain one, whatever this message is.
bool ComMessage::CreateEmpty(InterfaceId id, void** out) {
    ComMessage* created = Create();
    if (created == nullptr) {
        return false;
    }
    // On success the count goes from 0 to 1, and that reference is the caller's. On refusal it is
    // still 0, so the message is destroyed directly.
    if (!created->QueryInterface(id, out)) {
        created->DestructorSlot(kDestructorFreesMemory);
        return false;
    }
    created->SetType(type_);
    return true;
}

std::uint32_t ComMessage::GetType() {
    return type_;
}

void ComMessage::SetType(std::uint32_t type) {
    type_ = type;
    // Type 0 counts as no type and clears the bit, unlike a data value, where 0 still counts as
    // present.
    SetBit(kTypeBit, type != 0);
}

bool ComMessage::IsSameType(KPMessage* other) {
    return other != nullptr && type_ == other->GetType();
}

bool ComMessage::IsTypeBefore(KPMessage* other) {
    return other != nullptr && type_ < other->GetType();
}

bool ComMessage::HasData1() {
    return HasData(0);
}

std::uint32_t ComMessage::GetData1() {
    // A value never set reads as 0, just like one set to 0; HasData1 tells them apart.
    return data_[0];
}

std::uint32_t ComMessage::GetData1Alias() {
    return data_[0];
}

void ComMessage::SetData1(std::uint32_t value) {
    SetData(0, value);
}

void ComMessage::SetData1Alias(std::uint32_t value) {
    SetData(0, value);
}

bool ComMessage::HasData2() {
    return HasData(1);
}

std::uint32_t ComMessage::GetData2() {
    return data_[1];
}

std::uint32_t ComMessage::GetData2Alias() {
    return data_[1];
}

void ComMessage::SetData2(std::uint32_t value) {
    SetData(1, value);
}

void ComMessage::SetData2Alias(std::uint32_t value) {
    SetData(1, value);
}

bool ComMessage::HasData3() {
    return HasData(2);
}

std::uint32_t ComMessage::GetData3() {
    return data_[2];
}

std::uint32_t ComMessage::GetData3Alias() {
    return data_[2];
}

void ComMessage::SetData3(std::uint32_t value) {
    SetData(2, value);
}

void ComMessage::SetData3Alias(std::uint32_t value) {
    SetData(2, value);
}

bool ComMessage::HasData4() {
    return HasData(3);
}

std::uint32_t ComMessage::GetData4() {
    return data_[3];
}

std::uint32_t ComMessage::GetData4Alias() {
    return data_[3];
}

void ComMessage::SetData4(std::uint32_t value) {
    SetData(3, value);
}

void ComMessage::SetData4Alias(std::uint32_t value) {
    SetData(3, value);
}

bool ComMessage::HasText() {
    return HasBit(kTextBit);
}

// The presence bit and the object are set together, so a set bit always
// has an object behind it.
bool ComMessage::GetText(InterfaceId id, void** out) {
    // The bit is tested first because text_ is null when no text is attached.
    return HasBit(kTextBit) && text_->QueryInterface(id, out);
}

void ComMessage::SetText(KPUnknown* text) {
    AssignCounted(text_, text);
    SetBit(kTextBit, text != nullptr);
}

bool ComMessage::HasExtra() {
    return HasBit(kExtraBit);
}

KPUnknown* ComMessage::GetExtra() {
    return extra_;
}

void ComMessage::SetExtra(KPUnknown* extra) {
    AssignCounted(extra_, extra);
    SetBit(kExtraBit, extra != nullptr);
}

bool ComMessage::HasAttachment() {
    return HasBit(kAttachmentBit);
}

bool ComMessage::GetAttachment(InterfaceId id, void** out) {
    return HasBit(kAttachmentBit) && attachment_->QueryInterface(id, out);
}

void ComMessage::SetAttachment(KPSerializable* attachment) {
    AssignCounted(attachment_, attachment);
    SetBit(kAttachmentBit, attachment != nullptr);
}

void* ComMessage::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

void ComMessage::SetBit(std::uint8_t bit, bool present) {
    // Clearing kTextBit (0x40) from 0x41 leaves 0x01, the type bit alone. The cast narrows the int
    // that the operators produce.
    presence_ = static_cast<std::uint8_t>(present ? presence_ | bit : presence_ & ~bit);
}

// Callers pass the pointer already cast to the requested interface, because a void pointer cannot
// be adjusted to another base later.
bool ComMessage::HandOut(void* found, void** out) {
    *out = found;
    AddRef();
    return true;
}

void ComMessage::SetData(unsigned index, std::uint32_t value) {
    data_[index] = value;
    // Index 2 shifts kData1Bit (2) left by two, giving 8, which is kData3Bit.
    SetBit(DataBit(index), true);
}
