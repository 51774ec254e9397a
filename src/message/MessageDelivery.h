#pragma once

#include <cstdint>

#include "message/ComMessage.h"

// Hands one new message of the type to each target in order, as
// deliver(target, message), holding a reference on the message meanwhile
// and dropping it after the last target; a target that wants to keep the
// message takes a reference of its own. False, and nothing delivered, when
// the message pool has no memory for the message.
template <class Targets, class Deliver>
bool DeliverMessage(std::uint32_t type, const Targets& targets, Deliver deliver) {
    ComMessage* message = ComMessage::Create();
    if (message == nullptr) {
        return false;
    }
    message->AddRef();
    message->SetType(type);
    for (auto* target : targets) {
        deliver(target, static_cast<KPMessage*>(message));
    }
    message->Release();
    return true;
}
