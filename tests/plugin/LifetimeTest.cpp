#include "PluginTest.h"

// The export and the director's life across unload and reload.

TEST_F(PluginTest, TheExportReturnsTheSameDirectorAndAddsNoReference) {
    director_.AddRef();
    EXPECT_EQ(Plugin().Director(), director_.Pointer());
    EXPECT_EQ(Plugin().Director(), director_.Pointer());
    EXPECT_EQ(director_.GetRefCount(), 1u);
}

TEST_F(PluginTest, AReloadGivesAFreshDirector) {
    director_.AddRef();
    director_.Start(nullptr);
    ASSERT_EQ(director_.GetRefCount(), 2u);

    ASSERT_TRUE(Plugin().Unload());
    ASSERT_TRUE(Plugin().Load());
    RawDirector fresh(Plugin().Director());
    EXPECT_EQ(fresh.GetRefCount(), 0u);
    EXPECT_EQ(fresh.GetCom(), nullptr);
    EXPECT_EQ(fresh.GetFrameworkPointer(), nullptr);
    refhost::HostString copy("stale");
    fresh.CopyLibraryPath(&copy);
    EXPECT_EQ(copy.Text(), "");
}
