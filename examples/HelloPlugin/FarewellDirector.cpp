/*
 * The constructor ties the farewell class id to a factory that answers a new ComString each time.
 */
#include "FarewellDirector.h"

#include "string/ComString.h"

namespace {

KPUnknown* CreateFarewell() {
    return new ComString("Farewell from HelloPlugin");
}

}  // namespace

FarewellDirector::FarewellDirector() {
    AddObjectFactory(kFarewellClass, CreateFarewell);
}

std::uint32_t FarewellDirector::GetDirectorId() {
    return kDirectorId;
}
