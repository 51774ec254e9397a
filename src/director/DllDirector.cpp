/*
 * Implements the host-facing side of a plug-in library: connection, class listing, object creation
 * and reference counting. The host connects the director first, which stores its pointers and
 * passes the connection on to the children. Listing and creation then go through the children
 * before the director's own table. Factories and children are held in plain containers, and
 * neither the children nor the host's objects are reference-counted here.
 */
#include "director/DllDirector.h"

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "director/HostInterfaces.h"
#include "string/ComString.h"

DllDirector::DllDirector() {
    classes_.reserve(kInitialClassRoom);
}

DllDirector::~DllDirector() = default;

// An unknown ID leaves *out as it was and takes no reference.
bool DllDirector::QueryInterface(InterfaceId id, void** out) {
    switch (id) {
    // The casts choose the right base: the two interfaces have separate tables at different
    // addresses within the object. KPUnknown is answered through the KPCOMDirector one, so callers
    // get the same pointer each time.
    case kIdKPUnknown:
    case kIdKPCOMDirector:
        *out = static_cast<KPCOMDirector*>(this);
        break;
    case kIdKPFrameworkHooks:
        *out = static_cast<KPFrameworkHooks*>(this);
        break;
    default:
        return false;
    }
    AddRef();
    return true;
}

std::uint32_t DllDirector::AddRef() {
    return ++refCount_;
}

std::uint32_t DllDirector::Release() {
    return DropReference();
}

bool DllDirector::ConnectToHost(KPCOM* com, KPString* libraryPath) {
    return RunHostSlot([&] { return Connect(com, libraryPath); });
}

bool DllDirector::Connect(KPCOM* com, KPString* libraryPath) {
    // Without a KPCOM there is nothing to connect to: refused before
    // anything is stored. Without the path string there is only no path to
    // keep, and the connection, which the library's own job needs, goes on.
    if (com == nullptr) {
        return false;
    }
    com_ = com;
    framework_ = com->GetFramework();
    if (libraryPath == nullptr) {
        libraryPath_.clear();
    } else {
        libraryPath_.assign(libraryPath->Data(), libraryPath->Length());
    }
    // Runs after this director's own fields are set. A child's refusal does not change the result.
    for (DllDirector* child : children_) {
        child->ConnectToHost(com, libraryPath);
    }
    return true;
}

bool DllDirector::Start(void*) {
    return true;
}

// The callback runs for each registration met, so an ID registered both in a child and here is
// reported more than once.
void DllDirector::ListClasses(ClassListCallback callback, void* context) {
    for (DllDirector* child : children_) {
        child->ListClasses(callback, context);
    }
    for (const auto& entry : classes_) {
        callback(entry.first, 0, context);
    }
}

// The factories are the plug-in's own code, and take memory.
bool DllDirector::CreateClassObject(std::uint32_t classId, InterfaceId id, void** out) {
    return RunHostSlot([&] { return CreateFromTables(classId, id, out); });
}

bool DllDirector::CreateFromTables(std::uint32_t classId, InterfaceId id, void** out) {
    // A child that knows the class but refuses the interface also answers false, and the search
    // goes on. For an ID registered in both places, the child's factory is tried first.
    for (DllDirector* child : children_) {
        if (child->CreateClassObject(classId, id, out)) {
            return true;
        }
    }
    const auto found = classes_.find(classId);
    if (found == classes_.end()) {
        return false;
    }
    return CreateFromRecord(found->second, id, out);
}

bool DllDirector::CreateFromRecord(const ClassRecord& record, InterfaceId id, void** out) {
    switch (record.kind) {
    case FactoryKind::kObject: {
        KPUnknown* object = record.objectFactory();
        if (object == nullptr) {
            return false;
        }
        // A new object has a count of 0, and a successful QueryInterface adds the one reference
        // the caller then owns.
        if (object->QueryInterface(id, out)) {
            return true;
        }
        // The object is not wanted: one reference and its release destroy it.
        object->AddRef();
        object->Release();
        return false;
    }
    case FactoryKind::kInterface:
        // The factory handles the interface ID itself, so its answer is passed on unchanged.
        return record.interfaceFactory(id, out);
    }
    return false;
}

// While references are held the answer is true without asking the children. At a count of 0 the
// first child that answers false decides, and with no children the answer is true.
bool DllDirector::ReadyCheck() {
    if (refCount_ != 0) {
        return true;
    }
    for (DllDirector* child : children_) {
        if (!child->ReadyCheck()) {
            return false;
        }
    }
    return true;
}

bool DllDirector::Poll() {
    return true;
}

std::uint32_t DllDirector::GetRefCount() {
    return refCount_;
}

std::uint32_t DllDirector::DropReference() {
    // Stops at 0, since an unmatched release would otherwise wrap the unsigned count to
    // 0xFFFFFFFF.
    if (refCount_ != 0) {
        --refCount_;
    }
    return refCount_;
}

// Null until Connect has stored it, and handed out without a reference.
KPFramework* DllDirector::GetFrameworkPointer() {
    return framework_;
}

KPCOM* DllDirector::GetCom() {
    return com_;
}

// Before a connection the stored path is empty; that empty text is copied and the answer is still
// true.
bool DllDirector::CopyLibraryPath(KPString* path) {
    if (path == nullptr) {
        return false;
    }
    path->AssignChars(libraryPath_.data(), static_cast<std::uint32_t>(libraryPath_.size()));
    return true;
}

std::uint32_t DllDirector::ReservedQuery() {
    return 0;
}

void* DllDirector::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

// The default hooks do nothing but answer true, so a derived director overrides just the phases it
// needs. Nothing in this class registers them with the framework.
bool DllDirector::PhaseHook1() { return true; }
bool DllDirector::PhaseHook2() { return true; }
bool DllDirector::PhaseHook3() { return true; }
bool DllDirector::PhaseHook4() { return true; }
bool DllDirector::PhaseHook5() { return true; }
bool DllDirector::PhaseHook6() { return true; }
bool DllDirector::PhaseHook7() { return true; }
bool DllDirector::PhaseHook8() { return true; }

void DllDirector::AddChildDirector(DllDirector* child) {
    // A local string is enough here, because Connect copies the characters into the child's own
    // path.
    ComString path(libraryPath_);
    child->ConnectToHost(GetCom(), &path);
    // By index and up to the count seen now: a director adopting itself
    // walks the array it is appending to.
    const std::size_t descendantCount = child->children_.size();
    for (std::size_t index = 0; index < descendantCount; ++index) {
        AddChildDirector(child->children_[index]);
    }
    // Appended after its descendants, which sets the search order: adopting B, which holds a
    // childless C, adds C and then B, so C is asked first.
    children_.push_back(child);
}

void DllDirector::AddObjectFactory(std::uint32_t classId, ObjectFactory factory) {
    // The unused factory stays null; CreateFromRecord picks by kind and does not touch it.
    AddClassRecord(classId, ClassRecord{FactoryKind::kObject, factory, nullptr});
}

void DllDirector::AddInterfaceFactory(std::uint32_t classId, InterfaceFactory factory) {
    AddClassRecord(classId, ClassRecord{FactoryKind::kInterface, nullptr, factory});
}

void DllDirector::AddClassRecord(std::uint32_t classId, const ClassRecord& record) {
    classes_.emplace(classId, record);  // keeps an existing registration
}
