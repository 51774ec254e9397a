#pragma once

#include <type_traits>

// Tables that cross to the host are laid out as its compiler lays them out:
// one destructor slot that takes a flags word, and frees the object's memory
// when bit 0 is set. Classes declare that slot as an ordinary virtual
// function and run it through this helper.
//
// The class also declares an ordinary C++ virtual destructor after its last
// host-visible slot. g++'s two entries for it then stand behind the slots
// the host sees, and the slot reaches the most-derived destructor through
// them: a class derived from a host-visible one, with members of its own,
// needs nothing more to be destroyed whole. Deleting through that
// destructor also frees the whole object from its own start, with the
// operator delete of the most-derived class.

enum DestructorFlags : unsigned {
    kDestructorFreesMemory = 1,
};

template <class Object>
void* RunDestructorSlot(Object* self, unsigned flags) {
    static_assert(std::has_virtual_destructor_v<Object>,
                  "a destructor slot needs a virtual destructor declared after the host's slots");
    if (flags & kDestructorFreesMemory) {
        delete self;
    } else {
        self->~Object();
    }
    return self;
}
