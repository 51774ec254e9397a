/*
 * Supplies the measurements the message tests compare before and after an action: objects alive,
 * releases below zero, pool blocks handed out and global heap blocks. One host is built on first
 * use and shared by the whole program, so its records outlast a single test. The global operator
 * new replaced here serves the entire test binary, which is why tests compare its counters with an
 * earlier reading instead of with 0.
 */
#include "MessageTestSupport.h"

#include <cstdlib>
#include <new>

#include "director/DllDirector.h"
#include "director/LibraryDirector.h"
#include "memory/BlockPool.h"
#include "message/MessagePool.h"
#include "message/SerializableMessage.h"
#include "string/ComString.h"

int TrackedObject::alive_ = 0;
int TrackedObject::overReleases_ = 0;
std::string TrackedObject::endLog_;

TrackedObject::TrackedObject(char name, std::uint32_t payload) : name_(name), payload_(payload) {
    ++alive_;
}

TrackedObject::~TrackedObject() {
    --alive_;
    endLog_ += name_;
}

bool TrackedObject::QueryInterface(InterfaceId id, void** out) {
    if (id != kIdKPUnknown && id != kIdKPSerializable) {
        return false;
    }
    *out = static_cast<KPSerializable*>(this);
    AddRef();
    return true;
}

std::uint32_t TrackedObject::AddRef() {
    return ++count_;
}

// A new object stands at 0, so a Release before the first AddRef is recorded and leaves the object
// alive.
std::uint32_t TrackedObject::Release() {
    if (count_ == 0) {
        ++overReleases_;
        return 0;
    }
    if (--count_ == 0) {
        delete this;
        return 0;
    }
    return count_;
}

bool TrackedObject::Write(KPOutputStream* stream) {
    return stream->WriteUint32(payload_);
}

bool TrackedObject::Read(KPInputStream* stream) {
    return stream->ReadUint32(&payload_);
}

std::uint32_t TrackedObject::GetClassId() {
    return kClassTrackedObject;
}

// alive_ is left alone because it follows objects that still exist; clearing it would let their
// destructors take it below 0.
void TrackedObject::ResetRecords() {
    overReleases_ = 0;
    endLog_.clear();
}

namespace {

bool CreateTrackedObject(InterfaceId id, void** out) {
    auto* created = new TrackedObject('c');
    if (created->QueryInterface(id, out)) {
        return true;
    }
    // The destructor is private and the count still 0, so it goes up to 1 first; a bare Release
    // would be recorded as an over-release and free nothing.
    created->AddRef();
    created->Release();
    return false;
}

std::uint32_t BlocksInRing(const BlockPool::PageHeader* entry) {
    std::uint32_t blocks = 0;
    const BlockPool::PageHeader* page = entry;
    while (page != nullptr) {
        blocks += page->inUse & ~BlockPool::kInFullRing;
        // The pages form a ring, so the walk ends on coming back to the entry; a null entry gives
        // 0 blocks.
        page = page->next == entry ? nullptr : page->next;
    }
    return blocks;
}

}  // namespace

refhost::ReferenceHost& TestHost() {
    static refhost::ReferenceHost host;
    static bool connected = false;
    if (!connected) {
        host.Com().AddClass(kClassSerializableMessage, CreateSerializableMessage);
        host.Com().AddClass(kClassTrackedObject, CreateTrackedObject);
        ComString path("message-test");
        auto* com = AsLibrary<KPCOM>(static_cast<refhost::KPCOM*>(&host.Com()));
        connected = TheLibraryDirector().ConnectToHost(com, &path);
    }
    return host;
}

std::uint32_t MessagesInPool() {
    std::uint32_t blocks = 0;
    for (unsigned sizeClass = 0; sizeClass < BlockPool::kClassCount; ++sizeClass) {
        const BlockPool& pool = g_messagePool.Pools().Pool(sizeClass);
        blocks += BlocksInRing(pool.CurrentPage()) + BlocksInRing(pool.FullRingEntry());
    }
    return blocks;
}

StreamBytes& StreamBytes::Uint8(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
}

StreamBytes& StreamBytes::Uint32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        // Lowest byte first: 0x7E570001 becomes 01 00 57 7E.
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
}

StreamBytes& StreamBytes::Text(const std::string& text) {
    Uint32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

namespace {

int g_liveGlobalBlocks = 0;
int g_globalNewCalls = 0;
int g_globalNewsBeforeFailure = -1;

}  // namespace

void* operator new(std::size_t size) {
    ++g_globalNewCalls;
    // At 0 every call throws until FailGlobalNewAfter is called again: with 2 allowed, the counter
    // goes 2, 1, 0 and the third call fails.
    if (g_globalNewsBeforeFailure == 0) {
        throw std::bad_alloc();
    }
    if (g_globalNewsBeforeFailure > 0) {
        --g_globalNewsBeforeFailure;
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++g_liveGlobalBlocks;
    return block;
}

void operator delete(void* block) noexcept {
    if (block != nullptr) {
        --g_liveGlobalBlocks;
        std::free(block);
    }
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

int LiveGlobalBlocks() {
    return g_liveGlobalBlocks;
}

int GlobalNewCalls() {
    return g_globalNewCalls;
}

void FailGlobalNewAfter(int allowed) {
    g_globalNewsBeforeFailure = allowed;
}
