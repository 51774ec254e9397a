// The library's tables called as an MSVC-built host calls them, from a frame
// without unwind tables: every slot that fails with a C++ exception inside
// raises the library's structured exception instead, which the host's own
// handlers see and survive, and which an unhandled-exception filter sees
// when nothing handles it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include <windows.h>

#include "HostFrame.h"
#include "HostSlotObjects.h"

namespace {

bool g_failGlobalNew = false;
void* g_lastDeleted = nullptr;

}  // namespace

void* LastDeletedBlock() {
    return g_lastDeleted;
}

void* operator new(std::size_t size) {
    void* block = g_failGlobalNew ? nullptr : std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block) noexcept {
    g_lastDeleted = block;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

constexpr unsigned kOutOfRange = 0xE04B5001;
constexpr unsigned kLengthError = 0xE04B5002;
constexpr unsigned kOutOfMemory = 0xE04B5003;

constexpr int kStringLength = 7;
constexpr int kStringResize = 15;
constexpr int kStringAppendChars = 17;
constexpr int kStringInsertChars = 19;
constexpr int kStringReplaceWithText = 21;
constexpr int kStringErase = 22;
constexpr int kStringRelease = 2;
constexpr int kDateClone = 9;
constexpr int kDirectorCreateClassObject = 6;
constexpr int kSerializableWrite = 3;

unsigned Arg(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

struct HostCall {
    int slot;
    std::initializer_list<unsigned> arguments;
    unsigned expectedCode;
    const char* what;
};

unsigned CallAsHost(void* object, int slot, std::initializer_list<unsigned> arguments,
                    unsigned* result) {
    return CallSlotAsHost(object, slot, static_cast<int>(arguments.size()), arguments.begin(),
                          result);
}

TEST(HostSlot, StringErrorsReachTheHostAsTheLibrarysCodes) {
    void* text = NewString("ab");
    const HostCall calls[] = {
        {kStringInsertChars, {5, Arg("x"), 1}, kOutOfRange, "InsertChars beyond the end"},
        {kStringReplaceWithText, {3, Arg("x"), 1}, kOutOfRange, "ReplaceWithText beyond the end"},
        {kStringErase, {9, 1}, kOutOfRange, "Erase beyond the end"},
        {kStringResize, {0xFFFFFFFFu}, kLengthError, "Resize past the largest string"},
        {kStringAppendChars, {Arg("x"), 0xFFFFFFF0u}, kLengthError, "AppendChars past it"},
    };
    for (const HostCall& call : calls) {
        unsigned result = 0xBAD;
        EXPECT_EQ(CallAsHost(text, call.slot, call.arguments, &result), call.expectedCode)
            << call.what;
        EXPECT_EQ(result, 0xBADu) << call.what << ": the slot must not return";
        unsigned length = 0;
        ASSERT_EQ(CallAsHost(text, kStringLength, {}, &length), 0u);
        EXPECT_EQ(length, 2u) << call.what << " changed the string";
    }
    unsigned result = 0;
    EXPECT_EQ(CallAsHost(text, kStringInsertChars, {2, Arg("c"), 1}, &result), 0u);
    EXPECT_EQ(result, Arg(text)) << "a good call after the failures answers as always";
    CallAsHost(text, kStringRelease, {}, &result);
}

TEST(HostSlot, AllocationFailuresOfEveryTableReachTheHostAsOutOfMemory) {
    void* date = NewDate();
    void* message = NewMessageWithDateText();
    void* director = NewDirectorWithFailingFactory();
    void* out = nullptr;
    unsigned result = 0xBAD;

    g_failGlobalNew = true;
    EXPECT_EQ(CallAsHost(date, kDateClone, {Arg(&out)}, &result), kOutOfMemory) << "KPDate Clone";
    EXPECT_EQ(CallAsHost(message, kSerializableWrite, {Arg(DiscardingOutputStream())}, &result),
              kOutOfMemory)
        << "KPSerializable Write of a text that is not a string";
    g_failGlobalNew = false;
    EXPECT_EQ(CallAsHost(director, kDirectorCreateClassObject, {FailingClassId(), 1, Arg(&out)},
                         &result),
              kOutOfMemory)
        << "KPCOMDirector CreateClassObject with a factory that runs out of memory";
    EXPECT_EQ(result, 0xBADu);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(CallAsHost(message, kSerializableWrite, {Arg(DiscardingOutputStream())}, &result), 0u);
    EXPECT_EQ(result & 0xFF, 1u) << "Write succeeds once memory can be had again";
}

LONG WINAPI EndWithTheExceptionCode(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

TEST(HostSlotDeathTest, AnUnhandledOneEndsTheProcessThroughTheFilter) {
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(EndWithTheExceptionCode);
            void* text = NewString("ab");
            using Entry = void*(__attribute__((thiscall)) *)(void*, unsigned, const char*, unsigned);
            reinterpret_cast<Entry>((*static_cast<void***>(text))[kStringInsertChars])(text, 5, "x",
                                                                                      1);
        },
        ::testing::ExitedWithCode(static_cast<int>(kOutOfRange)), "");
}

}  // namespace
