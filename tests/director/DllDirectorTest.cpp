/*
 * Exercises a director's reference count, host connection, class factories and children through a
 * subclass that adds only an id. Two kinds of factory are registered under class ids, and the out
 * pointer of CreateClassObject tells which one answered: a live Widget, or the interface id itself
 * turned into a pointer. Widget::alive and g_interfaceFactoryCalls back this up and are cleared
 * before each fixture test, while director_ is new for each one and starts at count 0. The last
 * test uses the library's shared director instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FakeCom.h"
#include "DebugUnlockDirector.h"
#include "director/DllDirector.h"
#include "director/LibraryDirector.h"
#include "string/ComString.h"

namespace {

// The tests also register kWidgetClass + 1 as a second class, so that value has to stay free.
constexpr std::uint32_t kWidgetClass = 0x1000;
constexpr InterfaceId kWidgetInterface = 0x2000;

// A component that counts how many of its kind are alive.
class Widget : public KPUnknown {
public:
    static int alive;

    Widget() { ++alive; }
    virtual ~Widget() { --alive; }

    // Writes the out pointer only for an accepted id, and then takes one reference on behalf of
    // the caller. A refusal leaves both pointer and count alone.
    bool QueryInterface(InterfaceId id, void** out) override {
        if (id != kIdKPUnknown && id != kWidgetInterface) {
            return false;
        }
        *out = this;
        AddRef();
        return true;
    }
    std::uint32_t AddRef() override { return ++count_; }
    std::uint32_t Release() override {
        // A count of 0 is treated like 1, so a new Widget that nobody has referenced is destroyed
        // by a single Release. From 2 the first call returns 1 and the second deletes the object
        // and returns 0, without touching a member after the delete.
        if (count_ <= 1) {
            delete this;
            return 0;
        }
        return --count_;
    }

private:
    // Starts at 0, not 1: the first reference comes from QueryInterface.
    std::uint32_t count_ = 0;
};

int Widget::alive = 0;

KPUnknown* MakeWidget() { return new Widget; }
KPUnknown* MakeNothing() { return nullptr; }

int g_interfaceFactoryCalls = 0;
// Turns the requested id into the pointer, so 0x77 comes back as address 0x77. The result is there
// to be compared and must not be dereferenced or released.
bool AnswerWithMarker(InterfaceId id, void** out) {
    ++g_interfaceFactoryCalls;
    *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    return true;
}
bool Refuse(InterfaceId, void**) { return false; }

// Overrides nothing but the id, so the tests meet the base class's own behaviour.
class TestDirector : public DllDirector {
public:
    std::uint32_t GetDirectorId() override { return 0x7E57; }
};

// A child director that answers ReadyCheck as told and counts the questions.
class AnsweringChild : public TestDirector {
public:
    explicit AnsweringChild(bool ready) : ready_(ready) {}

    bool ReadyCheck() override {
        ++asked;
        return ready_;
    }

    // Counts the calls, which shows where a parent stopped asking.
    int asked = 0;

private:
    bool ready_;
};

// The context is the caller's vector, passed through ListClasses as an untyped pointer; any other
// type here would break the cast.
void CollectClass(std::uint32_t id, std::uint32_t, void* context) {
    static_cast<std::vector<std::uint32_t>*>(context)->push_back(id);
}

class DllDirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both counters are global and outlive a test, so a test that failed halfway must not
        // shift the numbers of the next.
        Widget::alive = 0;
        g_interfaceFactoryCalls = 0;
    }
    TestDirector director_;
};

TEST_F(DllDirectorTest, BothInterfacesShareOneCount) {
    void* primary = nullptr;
    void* hooks = nullptr;
    ASSERT_TRUE(director_.QueryInterface(kIdKPFrameworkHooks, &hooks));
    // The void pointer holds the address of the KPFrameworkHooks part, so it is cast back to
    // exactly that type. A cast to another base would skip the pointer adjustment that multiple
    // inheritance needs.
    ASSERT_TRUE(static_cast<KPFrameworkHooks*>(hooks)->QueryInterface(kIdKPUnknown, &primary));
    EXPECT_EQ(primary, static_cast<KPCOMDirector*>(&director_));
    EXPECT_EQ(hooks, static_cast<KPFrameworkHooks*>(&director_));
    EXPECT_EQ(director_.GetRefCount(), 2u);
    // The two queries brought the count to 2. One Release through each interface takes it to 1 and
    // then 0, which shows that both work on the same number. The director is a member of the
    // fixture, so reaching 0 must not delete it.
    EXPECT_EQ(static_cast<KPFrameworkHooks*>(hooks)->Release(), 1u);
    EXPECT_EQ(director_.Release(), 0u);
    EXPECT_EQ(director_.Release(), 0u) << "the count stays at 0";
}

TEST_F(DllDirectorTest, UnknownInterfaceLeavesTheOutPointer) {
    // Set to something other than null, so that an overwrite with null would be noticed too.
    void* out = &director_;
    EXPECT_FALSE(director_.QueryInterface(0x12345678, &out));
    EXPECT_EQ(out, &director_);
    EXPECT_EQ(director_.GetRefCount(), 0u);
}

TEST_F(DllDirectorTest, ConnectWithoutComStoresNothing) {
    ComString path("C:\\plug-in.dll");
    EXPECT_FALSE(director_.ConnectToHost(nullptr, &path));
    EXPECT_FALSE(director_.ConnectToHost(nullptr, nullptr));
    EXPECT_EQ(director_.GetCom(), nullptr);
    EXPECT_EQ(director_.GetFrameworkPointer(), nullptr);
    ComString copied;
    // Copying succeeds even without a connection; the path is then empty.
    EXPECT_TRUE(director_.CopyLibraryPath(&copied));
    EXPECT_EQ(copied.Length(), 0u);
}

TEST_F(DllDirectorTest, ConnectWithoutThePathStringConnectsWithAnEmptyPath) {
    FakeCom com;
    ComString path("C:\\plug-in.dll");
    ASSERT_TRUE(director_.ConnectToHost(&com, &path));
    // Connects a second time without a disconnect in between. A null path is accepted where a null
    // host, as in the test above, is not.
    EXPECT_TRUE(director_.ConnectToHost(&com, nullptr));
    EXPECT_EQ(director_.GetCom(), &com);
    ComString copied("old");
    EXPECT_TRUE(director_.CopyLibraryPath(&copied));
    EXPECT_EQ(copied.Length(), 0u) << "the earlier path is replaced by an empty one";
}

TEST_F(DllDirectorTest, CopyLibraryPathIntoNoStringAnswersFalse) {
    EXPECT_FALSE(director_.CopyLibraryPath(nullptr));
}

TEST_F(DllDirectorTest, FixedAnswers) {
    EXPECT_TRUE(director_.Start(nullptr));
    EXPECT_TRUE(director_.Poll());
    EXPECT_EQ(director_.ReservedQuery(), 0u);
    EXPECT_TRUE(director_.ReadyCheck()) << "count 0 and no children";
    KPFrameworkHooks& hooks = director_;
    EXPECT_TRUE(hooks.PhaseHook1() && hooks.PhaseHook2() && hooks.PhaseHook3() && hooks.PhaseHook4() &&
                hooks.PhaseHook5() && hooks.PhaseHook6() && hooks.PhaseHook7() && hooks.PhaseHook8());
}

TEST_F(DllDirectorTest, ObjectFactoryHandsOutOneReference) {
    director_.AddObjectFactory(kWidgetClass, MakeWidget);
    void* out = nullptr;
    ASSERT_TRUE(director_.CreateClassObject(kWidgetClass, kWidgetInterface, &out));
    EXPECT_EQ(Widget::alive, 1);
    // MakeWidget returns the object at count 0 and its QueryInterface raises that to 1, so one
    // Release must end it. A further reference kept by the director would make this return 1 and
    // leave alive at 1.
    EXPECT_EQ(static_cast<Widget*>(out)->Release(), 0u);
    EXPECT_EQ(Widget::alive, 0);
}

TEST_F(DllDirectorTest, RefusedInterfaceDestroysTheNewObject) {
    director_.AddObjectFactory(kWidgetClass, MakeWidget);
    void* out = nullptr;
    // The Widget's QueryInterface refuses 0xBAD, so the object just made has no owner and the
    // director has to get rid of it; otherwise alive would stay at 1.
    EXPECT_FALSE(director_.CreateClassObject(kWidgetClass, 0xBAD, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Widget::alive, 0);
}

TEST_F(DllDirectorTest, FactoryGivingNothingIsAFailure) {
    director_.AddObjectFactory(kWidgetClass, MakeNothing);
    void* out = nullptr;
    EXPECT_FALSE(director_.CreateClassObject(kWidgetClass, kWidgetInterface, &out));
}

TEST_F(DllDirectorTest, InterfaceFactoryAnswersForItself) {
    director_.AddInterfaceFactory(kWidgetClass, AnswerWithMarker);
    director_.AddInterfaceFactory(kWidgetClass + 1, Refuse);
    void* out = nullptr;
    // The id 0x77 reaches the factory unchanged, and no Widget is involved that could refuse it.
    EXPECT_TRUE(director_.CreateClassObject(kWidgetClass, 0x77, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x77));
    EXPECT_FALSE(director_.CreateClassObject(kWidgetClass + 1, 0x77, &out));
    EXPECT_FALSE(director_.CreateClassObject(0xDEAD, 0x77, &out)) << "unregistered class";
}

// Both kinds of factory share the class ids: the object factory added second under the same id is
// ignored, so the marker function runs once and no Widget is made.
TEST_F(DllDirectorTest, TheFirstRegistrationStays) {
    director_.AddInterfaceFactory(kWidgetClass, AnswerWithMarker);
    director_.AddObjectFactory(kWidgetClass, MakeWidget);
    void* out = nullptr;
    EXPECT_TRUE(director_.CreateClassObject(kWidgetClass, kWidgetInterface, &out));
    EXPECT_EQ(g_interfaceFactoryCalls, 1);
    EXPECT_EQ(Widget::alive, 0);
}

TEST_F(DllDirectorTest, ListClassesReportsEveryClassOnce) {
    const std::uint32_t classes[] = {3, 1, 4, 15, 9};
    for (std::uint32_t id : classes) {
        director_.AddObjectFactory(id, MakeWidget);
    }
    // Class 4 is registered again and must still be listed once.
    director_.AddObjectFactory(4, MakeWidget);
    std::vector<std::uint32_t> listed;
    director_.ListClasses(
        [](std::uint32_t id, std::uint32_t reserved, void* context) {
            EXPECT_EQ(reserved, 0u);
            static_cast<std::vector<std::uint32_t>*>(context)->push_back(id);
        },
        &listed);
    // Sorted because the order of one director's classes is not part of what is checked.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{1, 3, 4, 9, 15}));
}

TEST_F(DllDirectorTest, ReadyCheckAsksTheChildrenOnlyWhileUnreferenced) {
    AnsweringChild ready(true);
    AnsweringChild notReady(false);
    AnsweringChild last(true);
    director_.AddChildDirector(&ready);
    director_.AddChildDirector(&notReady);
    director_.AddChildDirector(&last);

    // The first child says yes and the second no, so the answer is false and the third is not
    // reached: two questions in all.
    EXPECT_FALSE(director_.ReadyCheck());
    EXPECT_EQ(ready.asked, 1);
    EXPECT_EQ(notReady.asked, 1);
    EXPECT_EQ(last.asked, 0) << "the first false ends the question";

    director_.AddRef();
    director_.AddRef();
    // At count 2 the director answers true by itself, though its second child would still say no.
    // The sum of questions therefore stays at 2.
    EXPECT_TRUE(director_.ReadyCheck());
    EXPECT_EQ(ready.asked + notReady.asked + last.asked, 2) << "no child asked at count 2";
}

TEST_F(DllDirectorTest, ChildrenAreAskedForClassesBeforeTheDirector) {
    AnsweringChild child(true);
    child.AddInterfaceFactory(kWidgetClass, AnswerWithMarker);
    director_.AddChildDirector(&child);
    director_.AddObjectFactory(kWidgetClass, MakeWidget);
    director_.AddObjectFactory(kWidgetClass + 1, MakeWidget);

    void* out = nullptr;
    // A Widget would refuse 0x77, so success already means that the child's factory was used
    // although the director has the same class.
    EXPECT_TRUE(director_.CreateClassObject(kWidgetClass, 0x77, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x77)) << "the child's factory answered";
    EXPECT_EQ(Widget::alive, 0);

    std::vector<std::uint32_t> listed;
    director_.ListClasses(CollectClass, &listed);
    // Duplicates are kept across directors: kWidgetClass once from the child and once from the
    // parent, then kWidgetClass + 1.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.front(), kWidgetClass) << "the child's class comes first";
    // The first entry is left out of the sort, since its place is what was just checked.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed[1], kWidgetClass);
    EXPECT_EQ(listed[2], kWidgetClass + 1);
}

// This director is shared by the whole process and no fixture resets it, so the null framework and
// host hold only while no other test in the program connects it.
TEST(DebugUnlockDirector, IsOneDirectorWithItsId) {
    EXPECT_EQ(&TheLibraryDirector(), &TheLibraryDirector());
    EXPECT_EQ(TheLibraryDirector().GetDirectorId(), 0x4AC0AF82u);
    EXPECT_EQ(TheLibraryFramework(), nullptr) << "not connected";
    EXPECT_EQ(TheLibraryCom(), nullptr);
    EXPECT_TRUE(TheLibraryDirector().Start(nullptr)) << "no framework yet";
}

}  // namespace
