/*
 * Builds the library objects whose tables the host-boundary test calls, and hands each out as an
 * untyped pointer that already stands at its host-visible interface. Callers index the table
 * straight from that pointer, so each function casts to the interface type before the type is
 * lost. The derived classes put a polymorphic part of their own first, which moves the interface
 * away from the start of the block, and count the destruction of their members.
 */
#include "HostSlotObjects.h"

#include <new>

#include "director/DllDirector.h"
#include "director/HostInterfaces.h"
#include "message/SerializableMessage.h"
#include "string/ComString.h"
#include "time/ComDate.h"

namespace {

constexpr std::uint32_t kFailingClass = 0x5107;

// A plug-in's director whose one factory runs out of memory.
class FailingFactoryDirector : public DllDirector {
public:
    FailingFactoryDirector() { AddObjectFactory(kFailingClass, &FailOnCreate); }
    std::uint32_t GetDirectorId() override { return 0x7E570002; }

private:
    // Throws by itself, so this failure does not depend on global operator new being made to fail.
    static KPUnknown* FailOnCreate() { throw std::bad_alloc(); }
};

// A host stream that takes every value and keeps nothing.
class DiscardingStream final : public KPOutputStream {
public:
    bool QueryInterface(InterfaceId, void**) override { return false; }
    // The count is fixed because the one stream is a static object that no Release may destroy.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    void UnusedSlot3() override {}
    void UnusedSlot4() override {}
    bool WriteUint8(std::uint8_t) override { return true; }
    void UnusedSlot6() override {}
    void UnusedSlot7() override {}
    void UnusedSlot8() override {}
    bool WriteUint32(std::uint32_t) override { return true; }
    void UnusedSlot10() override {}
    void UnusedSlot11() override {}
    void UnusedSlot12() override {}
    void UnusedSlot13() override {}
    void UnusedSlot14() override {}
    bool WriteString(KPString*) override { return true; }
};

// A member that counts its destruction.
class CountedMember {
public:
    // The counter is borrowed and must outlive the object that holds this member.
    explicit CountedMember(int* destroyed) : destroyed_(destroyed) {}
    ~CountedMember() { ++*destroyed_; }

private:
    int* destroyed_;
};

// The part a derived class puts before the host-visible base.
struct OwnPart {
    // The virtual destructor gives this part its own table pointer, so it takes offset 0 and
    // pushes the base that follows further in.
    explicit OwnPart(int* destroyed) : firstMember(destroyed) {}
    virtual ~OwnPart() = default;
    CountedMember firstMember;
};

// Complete destruction adds 2 to *destroyed: one for firstMember in OwnPart, one for secondMember.
class DerivedString : public OwnPart, public ComString {
public:
    explicit DerivedString(int* destroyed)
        : OwnPart(destroyed), ComString("derived"), secondMember(destroyed) {}
    CountedMember secondMember;
    ComString thirdMember{"a string member"};
};

class DerivedDirector : public OwnPart, public DllDirector {
public:
    explicit DerivedDirector(int* destroyed) : OwnPart(destroyed), secondMember(destroyed) {}
    std::uint32_t GetDirectorId() override { return 0x7E570003; }
    CountedMember secondMember;
    PooledString path{"a pooled member"};
};

}  // namespace

DerivedObject NewDerivedString(int* destroyed) {
    DerivedString* object = new DerivedString(destroyed);
    // The cast adjusts the address to the KPString base, while the plain conversion keeps the
    // start of the block, so the two pointers differ.
    return {static_cast<KPString*>(object), object};
}

DerivedObject NewDerivedDirector(int* destroyed) {
    DerivedDirector* object = new DerivedDirector(destroyed);
    return {static_cast<KPCOMDirector*>(object), object};
}

void* NewString(const char* text) {
    return static_cast<KPString*>(new ComString(text));
}

void* NewDate() {
    return static_cast<KPDate*>(new ComDate(Date(1, 1, 2000)));
}

void* NewDirectorWithFailingFactory() {
    return static_cast<KPCOMDirector*>(new FailingFactoryDirector);
}

std::uint32_t FailingClassId() {
    return kFailingClass;
}

void* NewMessageWithDateText() {
    SerializableMessage* message = SerializableMessage::Create();
    KPSerializable* serializable = message;
    // Takes a reference for the caller before the pointer is handed out.
    serializable->AddRef();
    message->SetText(static_cast<KPDate*>(new ComDate(Date(1, 1, 2000))));
    return serializable;
}

void* DiscardingOutputStream() {
    // Built on the first call and shared by later ones.
    static DiscardingStream stream;
    return static_cast<KPOutputStream*>(&stream);
}
