#pragma once

#include <cstdint>

// The library objects the host-boundary test calls, each as the interface
// pointer a host holds. Only HostSlotObjects.cpp includes the library.

// A KPString holding text.
void* NewString(const char* text);
// A KPDate.
void* NewDate();
// A KPCOMDirector whose factory for FailingClassId() throws std::bad_alloc.
void* NewDirectorWithFailingFactory();
std::uint32_t FailingClassId();
// The KPSerializable of a message whose text is a date, which Write must
// replace by a new, empty string.
void* NewMessageWithDateText();
// A KPOutputStream that keeps nothing.
void* DiscardingOutputStream();

// Objects of classes derived from host-visible ones, with members of their
// own whose destructors count into *destroyed. The derived part comes
// first, so the host's interface does not stand at the object's start.
struct DerivedObject {
    void* table;  // the host-visible interface
    void* start;
};
DerivedObject NewDerivedString(int* destroyed);
DerivedObject NewDerivedDirector(int* destroyed);
