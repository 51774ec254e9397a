#include "message/ComMessage.h"
#include "message/SerializableMessage.h"

// The doors through which the raw-table test reaches the library: new
// messages with count 0, as the table at the start of each object. The test
// itself sees none of the library's headers.
void* NewComMessage() {
    return static_cast<KPMessage*>(ComMessage::Create());
}

void* NewSerializableMessage() {
    return static_cast<KPSerializableMessage*>(SerializableMessage::Create());
}
