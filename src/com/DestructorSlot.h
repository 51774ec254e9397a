#pragma once

// Tables that cross to the host are laid out as its compiler lays them out:
// one destructor slot that takes a flags word, and frees the object's memory
// when bit 0 is set. Classes declare that slot as an ordinary virtual
// function and run it through this helper, so that g++'s pair of destructor
// entries never appears in such a table.

enum DestructorFlags : unsigned {
    kDestructorFreesMemory = 1,
};

template <class Object>
void* RunDestructorSlot(Object* self, unsigned flags) {
    self->Object::~Object();  // exactly this class's destructor: the slot is the virtual part
    if (flags & kDestructorFreesMemory) {
        ::operator delete(self);
    }
    return self;
}
