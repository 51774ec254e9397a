#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeCom.h"
#include "director/DllDirector.h"
#include "string/ComString.h"

namespace {

// Remembers the connections it was offered and answers ReadyCheck by
// writing its name into a shared log, so the order of a parent's children
// shows.
class RecordingDirector : public DllDirector {
public:
    struct Connection {
        KPCOM* com;
        std::string path;
        bool accepted;
    };

    RecordingDirector(const char* name, std::vector<std::string>& readyLog)
        : name_(name), readyLog_(readyLog) {}

    std::uint32_t GetDirectorId() override { return 0xC41D; }

    bool ConnectToHost(KPCOM* com, KPString* libraryPath) override {
        const bool accepted = DllDirector::ConnectToHost(com, libraryPath);
        connections.push_back({com, std::string(libraryPath->Data(), libraryPath->Length()), accepted});
        return accepted;
    }

    bool ReadyCheck() override {
        readyLog_.push_back(name_);
        return true;
    }

    // The path this director holds now.
    std::string Path() {
        ComString path;
        CopyLibraryPath(&path);
        return std::string(path.CStr(), path.Length());
    }

    std::vector<Connection> connections;

private:
    std::string name_;
    std::vector<std::string>& readyLog_;
};

class ChildDirectors : public ::testing::Test {
protected:
    // Asks the parent, whose own count is 0, to consult every child in order.
    std::vector<std::string> ChildrenOf(DllDirector& director) {
        readyLog_.clear();
        director.DllDirector::ReadyCheck();
        return readyLog_;
    }

    void ConnectParent() {
        ComString path("C:\\game\\plugins\\unlock.dll");
        ASSERT_TRUE(parent_.ConnectToHost(&com_, &path));
    }

    FakeCom com_;
    std::vector<std::string> readyLog_;
    RecordingDirector parent_{"parent", readyLog_};
    RecordingDirector x_{"X", readyLog_};
    RecordingDirector y_{"Y", readyLog_};
};

TEST_F(ChildDirectors, DescendantsComeBeforeTheDirectorThatBroughtThem) {
    x_.AddChildDirector(&y_);
    ConnectParent();
    parent_.AddChildDirector(&x_);

    EXPECT_EQ(ChildrenOf(parent_), (std::vector<std::string>{"Y", "X"}));
    for (RecordingDirector* child : {&x_, &y_}) {
        ASSERT_FALSE(child->connections.empty());
        const RecordingDirector::Connection& last = child->connections.back();
        EXPECT_EQ(last.com, &com_);
        EXPECT_EQ(last.path, "C:\\game\\plugins\\unlock.dll");
        EXPECT_TRUE(last.accepted);
        EXPECT_EQ(child->GetCom(), &com_);
        EXPECT_EQ(child->GetFrameworkPointer(), com_.GetFramework());
        EXPECT_EQ(child->Path(), "C:\\game\\plugins\\unlock.dll");
    }
}

TEST_F(ChildDirectors, AdoptionBeforeConnectingAppendsAnUnconnectedChild) {
    parent_.AddChildDirector(&x_);

    ASSERT_EQ(x_.connections.size(), 1u);
    EXPECT_EQ(x_.connections[0].com, nullptr);
    EXPECT_EQ(x_.connections[0].path, "");
    EXPECT_FALSE(x_.connections[0].accepted);
    EXPECT_EQ(x_.GetCom(), nullptr);
    EXPECT_EQ(ChildrenOf(parent_), (std::vector<std::string>{"X"}));
}

TEST_F(ChildDirectors, ConnectingTheParentLaterConnectsEveryChild) {
    x_.AddChildDirector(&y_);
    parent_.AddChildDirector(&x_);
    EXPECT_EQ(x_.GetCom(), nullptr);
    EXPECT_EQ(y_.GetCom(), nullptr);

    ConnectParent();

    for (RecordingDirector* child : {&x_, &y_}) {
        EXPECT_EQ(child->GetCom(), &com_);
        EXPECT_EQ(child->Path(), "C:\\game\\plugins\\unlock.dll");
    }
    EXPECT_EQ(ChildrenOf(parent_), (std::vector<std::string>{"Y", "X"}));
}

// Adopting itself, a director walks only the children it had when the call
// began, so the call ends; its children list then holds itself, which is
// why nothing here asks it anything through its children.
TEST_F(ChildDirectors, ADirectorAdoptingItselfWalksOnlyTheChildrenItHad) {
    parent_.AddChildDirector(&x_);
    parent_.AddChildDirector(&parent_);

    EXPECT_EQ(x_.connections.size(), 2u) << "adopted once more from the walk";
    EXPECT_EQ(parent_.connections.size(), 1u);
}

}  // namespace
