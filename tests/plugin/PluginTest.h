#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LoadedPlugin.h"
#include "RawDirector.h"
#include "host/HostString.h"
#include "host/ReferenceHost.h"

// Each test gets a reference host of its own and the plug-in's one director,
// its count brought back to 0 and connected to that host. Loading the
// plug-in costs its start-up work, so the tests share one load; a test that
// needs the director as the export first hands it out derives from
// FreshPluginTest instead, which unloads and loads again.
//
// At the end the plug-in must not have released host objects it did not
// hold, nor called a reserved slot of a host table.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Connect();
    RawHooks Hooks() { return RawHooks(director_.Hooks()); }
    // The values the hidden-functions switch was given so far.
    const std::vector<std::int32_t>& Switches() { return host_.HiddenFunctions().SwitchValues(); }

    static LoadedPlugin& Plugin();
    void TakeDirector();

    RawDirector director_;
    refhost::ReferenceHost host_;
    refhost::HostString path_{"C:\\Games\\Plugins\\DebugUnlock.dll"};
    std::uint32_t reservedSlotCallsBefore_ = 0;
};

// The director just after load: unconnected, count 0, empty path.
class FreshPluginTest : public PluginTest {
protected:
    void SetUp() override;
};
