// The file's table as the host sees it: every one of the 33 slots is called
// by its index through the raw table, with the calling convention a host
// compiler uses. Nothing of the library is included here.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LastDeletedBlock.h"
#include "RawSlot.h"

// Drives file objects purely through numbered table slots, so a slot that moves or changes its
// arguments shows up as a wrong result. The factories hand back untyped pointers, RawFile wraps
// one and turns a method call into a CallSlot with a fixed index, and the tests check return
// values, bytes on disk and g_lastDeleted, which tells whether an object's block was freed.
// Objects arrive with count 0, so a test has to end each one through Release or the destructor
// slot.
void* NewComFile(const char* path);
void* NewComTextFile(const char* path);
void* NewComString(const char* text);

namespace {

// The id for which slot 0 hands back the file object itself.
constexpr std::uint32_t kFileId = 0xE0203645;
// What GetPosition returns while the file is not open, so it cannot be taken for a real position.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// The host's view of a KPFile: one call per slot, by index.
struct RawFile {
    // A plain pointer that holds no reference: copying or dropping a RawFile leaves the object's
    // count as it was.
    void* self;

    bool QueryInterface(std::uint32_t id, void** out) { return CallSlot<bool>(self, 0, id, out); }
    std::uint32_t AddRef() { return CallSlot<std::uint32_t>(self, 1); }
    std::uint32_t Release() { return CallSlot<std::uint32_t>(self, 2); }
    bool Open(std::uint32_t a, std::uint32_t c, std::uint32_t s) { return CallSlot<bool>(self, 3, a, c, s); }
    bool IsOpen() { return CallSlot<bool>(self, 4); }
    bool Close() { return CallSlot<bool>(self, 5); }
    std::uint32_t GetPosition() { return CallSlot<std::uint32_t>(self, 6); }
    std::uint32_t GetLength() { return CallSlot<std::uint32_t>(self, 7); }
    bool SetLength(std::int32_t length) { return CallSlot<bool>(self, 8, length); }
    std::uint32_t SeekToBegin() { return CallSlot<std::uint32_t>(self, 9); }
    std::uint32_t SeekToEnd() { return CallSlot<std::uint32_t>(self, 10); }
    std::uint32_t SeekRelative(std::int32_t delta) { return CallSlot<std::uint32_t>(self, 11, delta); }
    std::uint32_t SeekTo(std::int32_t position) { return CallSlot<std::uint32_t>(self, 12, position); }
    std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) {
        return CallSlot<std::uint32_t>(self, 13, offset, origin);
    }
    bool ReadExact(void* buffer, std::uint32_t count) { return CallSlot<bool>(self, 14, buffer, count); }
    // The count goes both ways: the caller puts in the bytes wanted and reads back the bytes
    // delivered, as when 100 asked near the end of the file returns 10.
    bool Read(void* buffer, std::uint32_t* count) { return CallSlot<bool>(self, 15, buffer, count); }
    bool WriteExact(const void* buffer, std::uint32_t count) {
        return CallSlot<bool>(self, 16, buffer, count);
    }
    bool Write(const void* buffer, std::uint32_t* count) { return CallSlot<bool>(self, 17, buffer, count); }
    bool Flush() { return CallSlot<bool>(self, 18); }
    bool Remove() { return CallSlot<bool>(self, 19); }
    bool Rename(void* path) { return CallSlot<bool>(self, 20, path); }
    bool Exists() { return CallSlot<bool>(self, 21); }
    bool CopyFromFile(void* other, bool overwrite) { return CallSlot<bool>(self, 22, other, overwrite); }
    bool CopyFromPath(void* path, bool overwrite) { return CallSlot<bool>(self, 23, path, overwrite); }
    void* GetPathString() { return CallSlot<void*>(self, 24); }
    void CopyPath(void* out) { CallSlot<void>(self, 25, out); }
    const char* GetPathChars() { return CallSlot<const char*>(self, 26); }
    void SetPathChars(const char* path) { CallSlot<void>(self, 27, path); }
    void SetPath(void* path) { CallSlot<void>(self, 28, path); }
    bool GetOpenMode(std::uint32_t* a, std::uint32_t* c, std::uint32_t* s) {
        return CallSlot<bool>(self, 29, a, c, s);
    }
    void GetBufferSizes(std::uint32_t* read, std::uint32_t* write) { CallSlot<void>(self, 30, read, write); }
    bool SetBufferSizes(std::int32_t read, std::int32_t write) { return CallSlot<bool>(self, 31, read, write); }
    // Bit 0 of flags decides whether the block is freed after the destructor has run; the object's
    // address comes back in both cases.
    void* Destroy(unsigned flags) { return CallSlot<void*>(self, 32, flags); }
};

// A KPString seen through slots 2, 6 and 7.
std::string TextOf(void* string) {
    // The length comes from slot 7 instead of a search for the terminator, so a zero byte inside
    // the text would be kept.
    const char* data = CallSlot<const char*>(string, 6);
    return std::string(data, CallSlot<std::uint32_t>(string, 7));
}

void ReleaseString(void* string) {
    CallSlot<std::uint32_t>(string, 2);
}

std::string TempName(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its result with a backslash, and the process id keeps test runs that
    // overlap from sharing files.
    return std::string(folder) + "kpfileabi" + std::to_string(GetCurrentProcessId()) + name;
}

std::string FileBytes(const std::string& path) {
    // Write sharing is needed because the file under test may still be open for writing; without
    // it this second open would be refused.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // Enough for the short contents used here; anything past 256 bytes would be cut off.
    char bytes[256];
    DWORD got = 0;
    ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    return std::string(bytes, got);
}

TEST(FileAbi, QueryInterfaceAnswersForTheFileAndTheBaseOnly) {
    RawFile file{NewComFile("x")};
    void* out = nullptr;
    EXPECT_TRUE(file.QueryInterface(kFileId, &out));
    EXPECT_EQ(out, file.self);
    EXPECT_TRUE(file.QueryInterface(1, &out));
    // Starts out pointing at a known address, so a refused query that wrote to its out pointer,
    // even a null, would be noticed.
    void* untouched = &out;
    EXPECT_FALSE(file.QueryInterface(0x089B7DC8, &untouched));
    EXPECT_EQ(untouched, &out);
    // The count began at 0 and the two granted queries added one each, while the refused one added
    // nothing, so this makes 3.
    EXPECT_EQ(file.AddRef(), 3u);
    EXPECT_EQ(file.Release(), 2u);
    EXPECT_EQ(file.Release(), 1u);
    // Cleared just before the last Release so that an earlier deletion cannot satisfy the check.
    g_lastDeleted = nullptr;
    EXPECT_EQ(file.Release(), 0u);
    EXPECT_EQ(g_lastDeleted, file.self);
}

TEST(FileAbi, AFreshObjectEndsOnItsFirstRelease) {
    for (void* object : {NewComFile("x"), NewComTextFile("y")}) {
        g_lastDeleted = nullptr;
        EXPECT_EQ(RawFile{object}.Release(), 0u);
        EXPECT_EQ(g_lastDeleted, object);
    }
}

TEST(FileAbi, TheDestructorSlotFreesOnlyWithBitZero) {
    RawFile file{NewComFile("x")};
    g_lastDeleted = nullptr;
    EXPECT_EQ(file.Destroy(0), file.self);
    EXPECT_EQ(g_lastDeleted, nullptr);
    // With bit 0 clear the destructor has run but the block is still allocated, so the test gives
    // it back itself.
    std::free(file.self);
}

TEST(FileAbi, EverySlotWorksByItsIndex) {
    const std::string path = TempName("a.bin");
    const std::string renamedPath = TempName("b.bin");
    RawFile file{NewComFile(path.c_str())};
    file.AddRef();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), kFailed);
    ASSERT_TRUE(file.Open(3, 1, 1));
    EXPECT_TRUE(file.IsOpen());
    std::uint32_t access = 0, creation = 0, share = 0;
    ASSERT_TRUE(file.GetOpenMode(&access, &creation, &share));
    EXPECT_EQ(access, 3u);
    EXPECT_EQ(creation, 1u);
    EXPECT_EQ(share, 1u);

    EXPECT_TRUE(file.SetBufferSizes(3, -1));
    std::uint32_t read = 0, write = 0;
    file.GetBufferSizes(&read, &write);
    // The 3 asked for comes back as 4, and the -1 as 512.
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(write, 512u);

    EXPECT_TRUE(file.WriteExact("0123456789", 10));
    std::uint32_t count = 5;
    EXPECT_TRUE(file.Write("abcde", &count));
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(file.GetLength(), 15u);
    // Has to come before FileBytes, which reads through a separate handle and cannot see bytes
    // still held in the write buffer.
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(FileBytes(path), "0123456789abcde");

    EXPECT_EQ(file.SeekToBegin(), 0u);
    EXPECT_EQ(file.SeekToEnd(), 15u);
    EXPECT_EQ(file.SeekRelative(-5), 10u);
    EXPECT_EQ(file.SeekTo(2), 2u);
    // Origin 1 counts from the current position: 2 + 1 = 3. The unknown origin 9 on the next line,
    // with offset 0, also reports 3.
    EXPECT_EQ(file.Seek(1, 1), 3u);
    EXPECT_EQ(file.Seek(0, 9), 3u);
    char bytes[16] = {};
    EXPECT_TRUE(file.ReadExact(bytes, 2));
    EXPECT_EQ(std::string(bytes, 2), "34");
    count = 100;
    EXPECT_TRUE(file.Read(bytes, &count));
    // ReadExact moved from 3 to 5, so 10 of the 15 bytes are left; a short read still counts as
    // success.
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(file.SetLength(4));
    EXPECT_EQ(file.GetLength(), 4u);
    EXPECT_TRUE(file.Exists());

    void* pathString = file.GetPathString();
    EXPECT_EQ(TextOf(pathString), path);
    EXPECT_STREQ(file.GetPathChars(), path.c_str());
    void* copied = NewComString("");
    file.CopyPath(copied);
    EXPECT_EQ(TextOf(copied), path);

    void* newPath = NewComString(renamedPath.c_str());
    EXPECT_TRUE(file.Rename(newPath));
    // Rename leaves the file closed and its path changed to the new name, which is why the Close
    // below has nothing to close and returns false.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetPathChars(), renamedPath.c_str());
    EXPECT_FALSE(file.Close());

    RawFile copy{NewComFile("placeholder")};
    copy.SetPathChars(path.c_str());
    // Works without overwrite because the rename left nothing at the old path; the copy then holds
    // the 4 bytes that SetLength kept.
    EXPECT_TRUE(copy.CopyFromFile(file.self, false));
    EXPECT_EQ(FileBytes(path), "0123");
    // The target now exists, so the copy is refused until overwrite is true.
    EXPECT_FALSE(copy.CopyFromPath(newPath, false));
    EXPECT_TRUE(copy.CopyFromPath(newPath, true));
    copy.SetPath(newPath);
    EXPECT_STREQ(copy.GetPathChars(), renamedPath.c_str());
    EXPECT_TRUE(copy.Remove());
    // Both objects name the renamed file at this point, so removing it through one makes it vanish
    // for the other.
    EXPECT_FALSE(file.Exists());
    file.SetPathChars(path.c_str());
    EXPECT_TRUE(file.Remove());

    copy.Release();
    ReleaseString(newPath);
    ReleaseString(copied);
    EXPECT_EQ(file.Release(), 0u);
}

TEST(FileAbi, TheTextFilesOpenSlotPassesTheMarkAndItsDestructorSlotEndsIt) {
    const std::string path = TempName("text.txt");
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The literal is split so that the letter a is not read as another hex digit of \xFE. The four
    // bytes are a UTF-16 little-endian mark and one character.
    WriteFile(handle, "\xFF\xFE" "a\0", 4, &written, nullptr);
    CloseHandle(handle);

    RawFile text{NewComTextFile(path.c_str())};
    ASSERT_TRUE(text.Open(1, 2, 1));
    // Opening has already moved past the two bytes of the mark, so the position starts at the
    // text.
    EXPECT_EQ(text.GetPosition(), 2u);
    // However far the text file reads ahead, it reports the buffers a file
    // has after construction.
    std::uint32_t read = 0;
    std::uint32_t write = 0;
    text.GetBufferSizes(&read, &write);
    EXPECT_EQ(read, 512u);
    EXPECT_EQ(write, 512u);
    g_lastDeleted = nullptr;
    EXPECT_EQ(text.Destroy(1), text.self);
    EXPECT_EQ(g_lastDeleted, text.self);
    EXPECT_TRUE(DeleteFileA(path.c_str()));  // the destructor closed the file
}

}  // namespace
