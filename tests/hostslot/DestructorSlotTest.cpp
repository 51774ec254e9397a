// The destructor slot of a host-visible class destroys an object of a class
// derived from it whole: the derived members' destructors run, and with bit
// 0 of the flags the memory is freed from the object's own start. Called by
// raw slot index, as a host calls it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "HostSlotObjects.h"
#include "RawSlot.h"

void* LastDeletedBlock();

namespace {

constexpr int kStringDestructorSlot = 28;
constexpr int kDirectorDestructorSlot = 16;
// Both derived classes carry two counted members.
constexpr int kCountedMembers = 2;

struct DerivedCase {
    const char* what;
    DerivedObject (*make)(int* destroyed);
    int destructorSlot;
};

const DerivedCase kCases[] = {
    {"string", NewDerivedString, kStringDestructorSlot},
    {"director", NewDerivedDirector, kDirectorDestructorSlot},
};

TEST(DestructorSlot, WithTheFreeFlagDestroysADerivedObjectWholeAndFreesItsStart) {
    for (const DerivedCase& derived : kCases) {
        int destroyed = 0;
        const DerivedObject object = derived.make(&destroyed);
        ASSERT_NE(object.table, object.start) << derived.what;
        CallSlot<void*>(object.table, derived.destructorSlot, 1u);
        EXPECT_EQ(destroyed, kCountedMembers) << derived.what;
        EXPECT_EQ(LastDeletedBlock(), object.start) << derived.what;
    }
}

TEST(DestructorSlot, WithoutTheFreeFlagDestroysADerivedObjectAndKeepsItsMemory) {
    for (const DerivedCase& derived : kCases) {
        int destroyed = 0;
        const DerivedObject object = derived.make(&destroyed);
        void* deletedBefore = LastDeletedBlock();
        CallSlot<void*>(object.table, derived.destructorSlot, 0u);
        EXPECT_EQ(destroyed, kCountedMembers) << derived.what;
        EXPECT_EQ(LastDeletedBlock(), deletedBefore) << derived.what;
        std::free(object.start);
    }
}

}  // namespace
