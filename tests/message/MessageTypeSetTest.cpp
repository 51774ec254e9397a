/*
 * Checks MessageTypeSet in two roles: as a set of 32-bit type numbers, and as the list from which
 * a target is registered with, and later removed from, a message service. The host's service
 * records the notifications it gets, and the tests compare those records for type, order and
 * target. The service is either given by the caller or looked up through the director, so the
 * tests of the lookup depend on which host the director is connected to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MessageTestSupport.h"
#include "director/DllDirector.h"
#include "director/LibraryDirector.h"
#include "message/MessageTypeSet.h"
#include "string/ComString.h"

namespace {

using Notifications = std::vector<refhost::HostMessageService::Notification>;

// The inner cast picks the host's MessageService table within the object; the reinterpretation
// needs exactly that address.
MessageService* LibraryService(refhost::HostMessageService& service) {
    return AsLibrary<MessageService>(static_cast<refhost::MessageService*>(&service));
}

// The shared host's service still holds notifications of earlier calls; from is the record's size
// before the call, so only new entries are compared.
std::vector<std::uint32_t> TypesOf(const Notifications& notifications, std::size_t from) {
    std::vector<std::uint32_t> types;
    for (std::size_t index = from; index < notifications.size(); ++index) {
        types.push_back(notifications[index].messageType);
    }
    return types;
}

TEST(MessageTypeSetTest, AddManyIsTrueOnlyWhenEveryTypeWasNew) {
    MessageTypeSet types;
    const std::uint32_t repeated[] = {5, 7, 5};
    // The second 5 makes the answer false, yet 5 and 7 are both stored.
    EXPECT_FALSE(types.AddMany(repeated, 3));
    EXPECT_EQ(2u, types.Size());
    EXPECT_TRUE(types.Contains(5));
    EXPECT_TRUE(types.Contains(7));

    const std::uint32_t fresh[] = {9, 1};
    EXPECT_TRUE(types.AddMany(fresh, 2));
    EXPECT_FALSE(types.Add(9));
    EXPECT_TRUE(types.Add(0));
    EXPECT_EQ(5u, types.Size());
    // An empty list holds no type that was already there, so the answer is true even with a null
    // array.
    EXPECT_TRUE(types.AddMany(nullptr, 0));
}

// A target, as the host's service records it.
refhost::KPUnknown* HostView(KPUnknown* target) {
    return reinterpret_cast<refhost::KPUnknown*>(target);
}

TEST(MessageTypeSetTest, RegistersAndUnregistersTheTargetInAscendingTypeOrder) {
    refhost::HostMessageService service;
    MessageTypeSet types;
    // The two values with the top bit set tell unsigned order from signed: compared as signed
    // numbers they would come before 1.
    const std::uint32_t unordered[] = {0xFFFFFFFFu, 3, 0x80000000u, 1};
    types.AddMany(unordered, 4);
    ComString target;

    EXPECT_TRUE(types.RegisterTarget(&target, LibraryService(service)));
    const std::vector<std::uint32_t> ascending{1, 3, 0x80000000u, 0xFFFFFFFFu};
    EXPECT_EQ(ascending, TypesOf(service.Added(), 0));
    EXPECT_TRUE(service.Removed().empty());
    for (const auto& notification : service.Added()) {
        EXPECT_EQ(HostView(&target), notification.target);
    }

    EXPECT_TRUE(types.UnregisterTarget(&target, LibraryService(service)));
    EXPECT_EQ(ascending, TypesOf(service.Removed(), 0));
    EXPECT_EQ(4u, service.Added().size());
    EXPECT_EQ(0u, service.AddRefCalls() + service.ReleaseCalls()) << "the caller's service is used as given";
}

TEST(MessageTypeSetTest, WithoutAServiceTheFrameworksIsLookedUpAndHeldForTheCall) {
    refhost::ReferenceHost& host = TestHost();
    refhost::HostMessageService& service = host.Messages();
    const std::size_t addedBefore = service.Added().size();
    const std::size_t removedBefore = service.Removed().size();
    const std::size_t requestsBefore = host.Framework().ServiceRequests().size();
    MessageTypeSet types;
    types.Add(8);
    types.Add(2);
    ComString target;

    EXPECT_TRUE(types.RegisterTarget(&target, nullptr));
    EXPECT_TRUE(types.UnregisterTarget(&target, nullptr));

    EXPECT_EQ((std::vector<std::uint32_t>{2, 8}), TypesOf(service.Added(), addedBefore));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 8}), TypesOf(service.Removed(), removedBefore));
    const auto& requests = host.Framework().ServiceRequests();
    // One lookup for each of the two calls; the service is not kept from the first to the second.
    ASSERT_EQ(requestsBefore + 2, requests.size());
    EXPECT_EQ(0x04FA845Bu, requests.back().serviceId);
    EXPECT_EQ(0x652294C7u, requests.back().id);
    EXPECT_EQ(0u, service.RefCount());
    EXPECT_EQ(0u, host.OverReleases());
}

// A framework without the message service: nothing to register with. The
// director is connected to the shared test host again afterwards.
TEST(MessageTypeSetTest, WithNoServiceToReachNothingIsRegistered) {
    refhost::HostFramework framework(nullptr, nullptr);
    refhost::HostCom com(&framework);
    ComString path("no-service");
    ASSERT_TRUE(TheLibraryDirector().ConnectToHost(
        AsLibrary<KPCOM>(static_cast<refhost::KPCOM*>(&com)), &path));
    MessageTypeSet types;
    types.Add(1);
    ComString target;
    // The results are only stored here and checked after the reconnect; com and framework are
    // locals, so the director has to leave them before the test returns.
    const bool registered = types.RegisterTarget(&target, nullptr);
    const bool unregistered = types.UnregisterTarget(&target, nullptr);
    ASSERT_TRUE(TheLibraryDirector().ConnectToHost(
        AsLibrary<KPCOM>(static_cast<refhost::KPCOM*>(&TestHost().Com())), &path));

    EXPECT_FALSE(registered);
    EXPECT_FALSE(unregistered);
    // A failed lookup is not remembered: the second call asks again.
    EXPECT_EQ(2u, framework.ServiceRequests().size());
}

}  // namespace
