#include "PluginTest.h"

LoadedPlugin& PluginTest::Plugin() {
    static LoadedPlugin plugin;
    return plugin;
}

void PluginTest::SetUp() {
    reservedSlotCallsBefore_ = refhost::ReservedSlotCalls();
    if (Plugin().Module() == nullptr) {
        ASSERT_TRUE(Plugin().Load()) << "cannot load " << LoadedPlugin::Path();
    }
    TakeDirector();
    while (director_.GetRefCount() != 0) {
        director_.DropReference();
    }
    // The previous test's host is gone; the director must not keep it.
    Connect();
}

void PluginTest::TearDown() {
    EXPECT_EQ(host_.OverReleases(), 0u);
    EXPECT_EQ(refhost::ReservedSlotCalls(), reservedSlotCallsBefore_)
        << "last reserved slot called: " << refhost::LastReservedSlot();
}

void PluginTest::Connect() {
    ASSERT_TRUE(director_.ConnectToHost(&host_.Com(), &path_));
}

void PluginTest::TakeDirector() {
    director_ = RawDirector(Plugin().Director());
    ASSERT_NE(director_.Pointer(), nullptr);
}

void FreshPluginTest::SetUp() {
    reservedSlotCallsBefore_ = refhost::ReservedSlotCalls();
    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load()) << "cannot load " << LoadedPlugin::Path();
    TakeDirector();
}
