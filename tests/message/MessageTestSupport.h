#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "director/HostInterfaces.h"
#include "host/HostInputStream.h"
#include "host/HostOutputStream.h"
#include "host/ReferenceHost.h"
#include "message/KPSerializable.h"

// The reference host declares the same tables as the library, apart from it:
// its objects are handed to the library as the library's interface types.
template <class LibraryInterface, class HostInterface>
LibraryInterface* AsLibrary(HostInterface* object) {
    return reinterpret_cast<LibraryInterface*>(object);
}

inline KPOutputStream* LibraryStream(refhost::HostOutputStream& stream) {
    return AsLibrary<KPOutputStream>(static_cast<refhost::KPOutputStream*>(&stream));
}

inline KPInputStream* LibraryStream(refhost::HostInputStream& stream) {
    return AsLibrary<KPInputStream>(static_cast<refhost::KPInputStream*>(&stream));
}

// The class ID under which the test host makes TrackedObjects.
constexpr std::uint32_t kClassTrackedObject = 0x7E570001;

// A storable object that counts itself: how many are alive, how many
// Releases found the count at 0, and the names of those that ended, in
// order. Its stream form is one 32-bit payload.
class TrackedObject final : public KPSerializable {
public:
    explicit TrackedObject(char name = '?', std::uint32_t payload = 0);

    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    bool Write(KPOutputStream* stream) override;
    bool Read(KPInputStream* stream) override;
    std::uint32_t GetClassId() override;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Payload() const { return payload_; }

    static int Alive() { return alive_; }
    static int OverReleases() { return overReleases_; }
    static std::string& EndLog() { return endLog_; }
    static void ResetRecords();

private:
    ~TrackedObject();

    char name_;
    std::uint32_t payload_;
    std::uint32_t count_ = 0;

    static int alive_;
    static int overReleases_;
    static std::string endLog_;
};

// One reference host for the whole test program, connected to the
// library's director on first use. Its KPCOM makes storable messages under
// their class ID and TrackedObjects under kClassTrackedObject.
refhost::ReferenceHost& TestHost();

// Blocks handed out by the message pool and not yet returned.
std::uint32_t MessagesInPool();

// Bytes in the reference host's stream format, built value by value.
struct StreamBytes {
    StreamBytes& Uint8(std::uint8_t value);
    StreamBytes& Uint32(std::uint32_t value);
    StreamBytes& Text(const std::string& text);

    std::vector<std::uint8_t> bytes;
};

// The global operator new of the message tests counts its calls and the
// blocks not yet deleted; the strings a message reads are made with it, so
// a leaked text shows here. It can be told to fail.
int LiveGlobalBlocks();
int GlobalNewCalls();
// The allocation after `allowed` more throws std::bad_alloc; -1: none does.
void FailGlobalNewAfter(int allowed);
