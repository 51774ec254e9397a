#include "HelloDirector.h"

#include "director/HostInterfaces.h"
#include "director/LibraryDirector.h"
#include "message/ComMessage.h"
#include "message/MessageTypeSet.h"
#include "string/ComString.h"

namespace {

KPUnknown* CreateGreeting() {
    return new ComString("Hello from HelloPlugin");
}

}  // namespace

HelloDirector::HelloDirector() {
    AddObjectFactory(kGreetingClass, CreateGreeting);
    AddChildDirector(&farewell_);
}

HelloDirector::~HelloDirector() {
    if (greeting_ != nullptr) {
        greeting_->Release();
    }
}

bool HelloDirector::Start(void*) {
    if (KPFramework* framework = GetFrameworkPointer()) {
        framework->RegisterHooks(Hooks());
    }
    return true;
}

std::uint32_t HelloDirector::GetDirectorId() {
    return kDirectorId;
}

// The greeting is a message whose text is formatted here; the message
// service is looked up through the kit, which reaches the host through this
// plug-in's director.
bool HelloDirector::PhaseHook2() {
    KPFramework* framework = GetFrameworkPointer();
    if (framework == nullptr || greeting_ != nullptr) {
        return true;
    }
    greeting_ = ComMessage::Create();
    if (greeting_ == nullptr) {
        return false;
    }
    greeting_->AddRef();
    greeting_->SetType(kGreetingMessageType);
    auto* text = new ComString;
    text->Format("HelloPlugin %08X greets the host in phase %d", GetDirectorId(),
                 framework->CurrentPhase());
    greeting_->SetText(text);

    MessageTypeSet types;
    types.Add(kGreetingMessageType);
    return types.RegisterTarget(greeting_, nullptr);
}

DllDirector& TheLibraryDirector() {
    static HelloDirector director;
    return director;
}
