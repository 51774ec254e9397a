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
    ASSERT_NO_FATAL_FAILURE(TakeDirector());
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
    // Hook tests call through the hooks sub-object; were it the primary
    // table, they would run other operations with the wrong arguments.
    ASSERT_NE(director_.Hooks(), nullptr);
    ASSERT_NE(director_.Hooks(), director_.Pointer());
}

void FreshPluginTest::SetUp() {
    reservedSlotCallsBefore_ = refhost::ReservedSlotCalls();
    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load()) << "cannot load " << LoadedPlugin::Path();
    ASSERT_NO_FATAL_FAILURE(TakeDirector());
}
