// The library's tables called as an MSVC-built host calls them, from a frame
// without unwind tables: every slot that fails with a C++ exception inside
// raises the library's structured exception instead, which the host's own
// handlers see and survive, and which an unhandled-exception filter sees
// when nothing handles it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <windows.h>

#include "AddressSpaceHeld.h"
#include "HostFrame.h"
#include "HostSlotObjects.h"

namespace {

// While true, every request to global operator new throws, including those of the test framework.
// Keep the span short: a passing expectation needs no memory, but a failing one builds a message.
bool g_failGlobalNew = false;
// Holds an address for comparison only, since the block behind it has been freed.
void* g_lastDeleted = nullptr;

}  // namespace

void* LastDeletedBlock() {
    return g_lastDeleted;
}

void* operator new(std::size_t size) {
    // malloc(0) may answer null, which would look like exhaustion, so an empty request asks for
    // one byte.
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

// The compiler may choose the sized form, so it goes through the plain one and the address is
// recorded either way.
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

// These lie in the 0xE04B50xx range that CallSlotAsHost catches and answers; a code outside it
// would pass through the frame.
constexpr unsigned kOutOfRange = 0xE04B5001;
constexpr unsigned kLengthError = 0xE04B5002;
constexpr unsigned kOutOfMemory = 0xE04B5003;

// Slot numbers are zero-based positions in an object's table, counted in pointers. They must
// follow the order of the interface's virtual methods, for a wrong number calls another method
// with the wrong arguments.
constexpr int kStringLength = 7;
constexpr int kStringResize = 15;
constexpr int kStringAppendChars = 17;
constexpr int kStringInsertChars = 19;
constexpr int kStringReplaceWithText = 21;
constexpr int kStringErase = 22;
constexpr int kStringRelease = 2;
constexpr int kStringCStr = 5;
constexpr int kStringSprintf = 27;
constexpr int kDateClone = 9;
constexpr int kDirectorCreateClassObject = 6;
constexpr int kSerializableWrite = 3;
constexpr int kFileRelease = 2;
constexpr int kFileOpen = 3;
constexpr int kFileIsOpen = 4;
constexpr int kFileClose = 5;
constexpr int kFileGetPosition = 6;
constexpr int kFileSeekToBegin = 9;
constexpr int kFileReadExact = 14;
constexpr int kFileWriteExact = 16;
constexpr int kFileRemove = 19;
constexpr int kFileGetBufferSizes = 30;
constexpr int kFileSetBufferSizes = 31;

// Open's values: read and write; create always, open existing; share reading.
constexpr unsigned kReadWrite = 3;
constexpr unsigned kRead = 1;
constexpr unsigned kCreateAlways = 1;
constexpr unsigned kOpenExisting = 2;
constexpr unsigned kShareRead = 1;
// The size both buffers are expected to report when nobody has set another.
constexpr unsigned kDefaultCapacity = 512;
constexpr unsigned kLargestCapacity = 2048000;

// Slots take 32-bit arguments, so this holds only where a pointer fits in 32 bits; a wider one
// would lose its upper half.
unsigned Arg(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The argument list owns nothing. Its values live as long as the braced array of calls they are
// written in, so a HostCall must not be copied somewhere that outlives that array.
struct HostCall {
    int slot;
    std::initializer_list<unsigned> arguments;
    unsigned expectedCode;
    const char* what;
};

// Takes the count from the list itself, so the two cannot disagree. CallSlotAsHost accepts at most
// three arguments.
unsigned CallAsHost(void* object, int slot, std::initializer_list<unsigned> arguments,
                    unsigned* result) {
    return CallSlotAsHost(object, slot, static_cast<int>(arguments.size()), arguments.begin(),
                          result);
}

// The string holds two characters, so positions 5, 3 and 9 all lie beyond its end. The append
// would give 2 + 0xFFFFFFF0 = 0xFFFFFFF2, which still fits in 32 bits, so it has to be refused by
// the length limit and not by a wrapped sum.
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
        // A marker that no slot has written: it survives only if the call never returned normally.
        unsigned result = 0xBAD;
        EXPECT_EQ(CallAsHost(text, call.slot, call.arguments, &result), call.expectedCode)
            << call.what;
        EXPECT_EQ(result, 0xBADu) << call.what << ": the slot must not return";
        unsigned length = 0;
        // Asks the same object again after each failure, which shows both that it still answers
        // and that its text was not half changed.
        ASSERT_EQ(CallAsHost(text, kStringLength, {}, &length), 0u);
        EXPECT_EQ(length, 2u) << call.what << " changed the string";
    }
    unsigned result = 0;
    // Position 2 equals the length and is the last one allowed, so this inserts at the end. The
    // slot answers the interface pointer it was called on.
    EXPECT_EQ(CallAsHost(text, kStringInsertChars, {2, Arg("c"), 1}, &result), 0u);
    EXPECT_EQ(result, Arg(text)) << "a good call after the failures answers as always";
    CallAsHost(text, kStringRelease, {}, &result);
}

// Precisions far beyond a double's digits: a text longer than any string is
// the length error at the table, and the string keeps its text; one that
// needs no more digits than a double has comes back at once.
TEST(HostSlot, FormatsTooLongForAStringReachTheHostAsTheLengthError) {
    void* text = NewString("ab");
    // The first precision is the largest 32-bit int, and the third does not fit in one, so it must
    // not wrap to something small. The # flag makes %g keep its trailing zeros, which is what
    // makes that text too long.
    for (const char* format : {"%.2147483647e", "%.2147483000f", "%#.99999999999g"}) {
        unsigned result = 0xBAD;
        EXPECT_EQ(CallFormatSlotAsHost(text, kStringSprintf, format, 1.0, &result), kLengthError)
            << format;
        EXPECT_EQ(result, 0xBADu) << format << ": the slot must not return";
        unsigned chars = 0;
        ASSERT_EQ(CallAsHost(text, kStringCStr, {}, &chars), 0u);
        EXPECT_STREQ(reinterpret_cast<const char*>(chars), "ab") << format;
    }
    unsigned result = 0;
    // Without # the trailing zeros are dropped, so 1.0 gives just "1" despite the same precision.
    EXPECT_EQ(CallFormatSlotAsHost(text, kStringSprintf, "%.99999999999g", 1.0, &result), 0u);
    unsigned chars = 0;
    ASSERT_EQ(CallAsHost(text, kStringCStr, {}, &chars), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(chars), "1");
    CallAsHost(text, kStringRelease, {}, &result);
}

TEST(HostSlot, AllocationFailuresOfEveryTableReachTheHostAsOutOfMemory) {
    // All three objects are built before allocation is made to fail, because building them needs
    // memory.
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
    // Switched back before the director is called: its factory throws on its own, and nothing else
    // should fail on the way.
    g_failGlobalNew = false;
    EXPECT_EQ(CallAsHost(director, kDirectorCreateClassObject, {FailingClassId(), 1, Arg(&out)},
                         &result),
              kOutOfMemory)
        << "KPCOMDirector CreateClassObject with a factory that runs out of memory";
    // One marker serves all three calls, so it also proves that none of them returned.
    EXPECT_EQ(result, 0xBADu);
    EXPECT_EQ(out, nullptr);

    // The same message is written again, so the failed Write must have left it usable.
    EXPECT_EQ(CallAsHost(message, kSerializableWrite, {Arg(DiscardingOutputStream())}, &result), 0u);
    // A bool comes back in the low byte of EAX and the upper bytes are not defined, so only the
    // low byte is compared.
    EXPECT_EQ(result & 0xFF, 1u) << "Write succeeds once memory can be had again";
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends the folder with a backslash, so the name can follow directly.
    return std::string(folder) + name;
}

// Calls a file slot that must return, and answers what it returned.
unsigned FileCall(void* file, int slot, std::initializer_list<unsigned> arguments) {
    // If the slot raises, the caller gets 0xBAD. Its low byte is 0xAD, so a check for a true
    // result fails as well.
    unsigned result = 0xBAD;
    EXPECT_EQ(CallAsHost(file, slot, arguments, &result), 0u) << "slot " << slot;
    return result;
}

std::string ReadAsHost(void* file, unsigned count) {
    // The string has its full size before the call, because the slot writes straight into its
    // characters.
    std::string bytes(count, '\0');
    EXPECT_EQ(FileCall(file, kFileReadExact, {Arg(&bytes[0]), count}) & 0xFF, 1u);
    return bytes;
}

// The order matters: an open file may refuse deletion, and the object has to exist until Remove is
// done.
void RemoveAndRelease(void* file) {
    FileCall(file, kFileClose, {});
    FileCall(file, kFileRemove, {});
    FileCall(file, kFileRelease, {});
}

// Writes six bytes and reads three, so the failed resize happens in mid-file with data in the read
// buffer.
TEST(HostSlot, AFileBufferThatCannotGrowRaisesOutOfMemoryAndKeepsItsSize) {
    const std::string path = TempPath("hostslot-resize.bin");
    void* file = NewFile(path.c_str());
    ASSERT_EQ(FileCall(file, kFileOpen, {kReadWrite, kCreateAlways, 0}) & 0xFF, 1u);
    FileCall(file, kFileWriteExact, {Arg("abcdef"), 6});
    FileCall(file, kFileSeekToBegin, {});
    EXPECT_EQ(ReadAsHost(file, 3), "abc");

    // Both buffers hold storage now, so growing them has to allocate.
    unsigned result = 0xBAD;
    {
        // Held for the one call only; the checks after this scope and the later resize need
        // address space again.
        const AddressSpaceHeld held;
        EXPECT_EQ(CallAsHost(file, kFileSetBufferSizes, {kLargestCapacity, kLargestCapacity}, &result),
                  kOutOfMemory);
    }
    EXPECT_EQ(result, 0xBADu);
    unsigned readCapacity = 0;
    unsigned writeCapacity = 0;
    FileCall(file, kFileGetBufferSizes, {Arg(&readCapacity), Arg(&writeCapacity)});
    EXPECT_EQ(readCapacity, kDefaultCapacity) << "the capacity must match the storage";
    EXPECT_EQ(writeCapacity, kDefaultCapacity);

    // Reading goes on at position 3, so neither the position nor the buffered bytes were lost. The
    // two bytes written next land at 6 and make the file eight long.
    EXPECT_EQ(ReadAsHost(file, 3), "def");
    FileCall(file, kFileWriteExact, {Arg("gh"), 2});
    FileCall(file, kFileSeekToBegin, {});
    EXPECT_EQ(ReadAsHost(file, 8), "abcdefgh");
    EXPECT_EQ(FileCall(file, kFileSetBufferSizes, {4096, 4096}) & 0xFF, 1u)
        << "the resize succeeds once memory can be had";
    RemoveAndRelease(file);
}

// Here the failure comes at the first read or write, when a buffer of the recorded size has to be
// obtained.
TEST(HostSlot, AFileBufferThatCannotBeHadOnFirstUseRaisesOutOfMemory) {
    const std::string path = TempPath("hostslot-first-use.bin");
    void* file = NewFile(path.c_str());
    // Without storage yet, the sizes are only recorded.
    ASSERT_EQ(FileCall(file, kFileSetBufferSizes, {kLargestCapacity, kLargestCapacity}) & 0xFF, 1u);
    ASSERT_EQ(FileCall(file, kFileOpen, {kReadWrite, kCreateAlways, 0}) & 0xFF, 1u);
    char byte = 0;
    const HostCall calls[] = {
        {kFileWriteExact, {Arg("abc"), 3}, kOutOfMemory, "WriteExact fills the write buffer"},
        {kFileReadExact, {Arg(&byte), 1}, kOutOfMemory, "ReadExact fills the read buffer"},
    };
    for (const HostCall& call : calls) {
        unsigned result = 0xBAD;
        {
            const AddressSpaceHeld held;
            EXPECT_EQ(CallAsHost(file, call.slot, call.arguments, &result), call.expectedCode)
                << call.what;
        }
        EXPECT_EQ(result, 0xBADu) << call.what;
        // The file is still empty and at 0, so a position that counted the three unwritten bytes
        // would show here.
        EXPECT_EQ(FileCall(file, kFileGetPosition, {}), 0u) << call.what << " moved the position";
    }
    // The same write now succeeds on the same open file, so a failed first use must not leave a
    // buffer marked as present.
    EXPECT_EQ(FileCall(file, kFileWriteExact, {Arg("abc"), 3}) & 0xFF, 1u);
    FileCall(file, kFileSeekToBegin, {});
    EXPECT_EQ(ReadAsHost(file, 3), "abc");
    RemoveAndRelease(file);
}

// Opening a text file reads its byte order mark, which needs the read buffer, so a lack of memory
// strikes inside Open itself.
TEST(HostSlot, ATextFileOpenThatCannotReadTheMarkRaisesOutOfMemoryAndStaysClosed) {
    const std::string path = TempPath("hostslot-mark.txt");
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The file holds the UTF-16 little-endian mark and one character, four bytes in all. The
    // literal is split because an 'a' right after \xFE would be read as another hex digit.
    WriteFile(handle, "\xFF\xFE" "a\0", 4, &written, nullptr);
    CloseHandle(handle);

    void* file = NewTextFile(path.c_str());
    // Only the read buffer is made large, since reading the mark is the step that must fail.
    FileCall(file, kFileSetBufferSizes, {kLargestCapacity, kDefaultCapacity});
    unsigned result = 0xBAD;
    {
        const AddressSpaceHeld held;
        EXPECT_EQ(CallAsHost(file, kFileOpen, {kRead, kOpenExisting, kShareRead}, &result),
                  kOutOfMemory);
    }
    EXPECT_EQ(result, 0xBADu);
    EXPECT_EQ(FileCall(file, kFileIsOpen, {}) & 0xFF, 0u)
        << "an open that failed leaves the file closed, its mark unread";
    ASSERT_EQ(FileCall(file, kFileOpen, {kRead, kOpenExisting, kShareRead}) & 0xFF, 1u);
    // The mark takes two bytes, so the text begins at position 2.
    EXPECT_EQ(FileCall(file, kFileGetPosition, {}), 2u) << "the second open passes the mark";
    RemoveAndRelease(file);
}

// From an unhandled-exception filter this answer makes Windows end the process with the
// exception's code as its exit code, without an error dialog.
LONG WINAPI EndWithTheExceptionCode(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

TEST(HostSlotDeathTest, AnUnhandledOneEndsTheProcessThroughTheFilter) {
    // The statement runs in a child process, so the filter and the crash do not touch the other
    // tests. It calls the table entry directly, because CallSlotAsHost would catch the exception
    // before the filter saw it. The code is cast to int, the type in which exit codes are
    // compared.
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
