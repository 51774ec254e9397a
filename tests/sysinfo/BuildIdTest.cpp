/*
 * Stamps build identifiers into copies of built modules and checks that ModuleVersionInfo reads
 * them back, both by path and through a loaded module. The scrambling that protects the stored
 * text is tested first on plain strings. The stamping tests then copy a fixture into a TempFolder,
 * record its version values and section bytes, stamp the copy and compare. These records have to
 * be taken before StampBuildId, which rewrites the module in place. The last tests look at modules
 * stamped during the build and run the stamping tool as a separate process.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BuildIdStamp.h"
#include "TestModules.h"
#include "string/ComString.h"
#include "sysinfo/BuildId.h"
#include "sysinfo/ModuleVersionInfo.h"

namespace {

// Period of the scrambling key in characters. Loops over rotations run from 0 to 30, which shifts
// the printable characters along the key one position at a time.
constexpr std::size_t kKeyLength = 31;

// Gives the 95 characters from 0x20 to 0x7E, starting at index rotation and wrapping round:
// rotation 7 starts at 0x27 and ends at 0x26. The rotation must not exceed 95, or substr throws.
std::string Printables(std::size_t rotation) {
    std::string text;
    // The loop ends when c becomes 0x7F, the largest signed char. With 0x7F as an inclusive bound
    // it could not end.
    for (char c = 0x20; c <= 0x7E; ++c) {
        text.push_back(c);
    }
    return text.substr(rotation) + text.substr(0, rotation);
}

// The buffer has room for the terminator and is filled with 'q', so a missing terminator cannot
// pass for a zeroed buffer. The result is read up to the first zero: a character scrambled to zero
// would shorten it, which callers notice by comparing sizes.
std::string Scrambled(const std::string& text) {
    std::vector<char> buffer(text.size() + 1, 'q');
    ScrambleText(text.c_str(), buffer.data());
    return std::string(buffer.data());
}

TEST(ScrambleTextTest, EmptyTextGetsOnlyTheTerminator) {
    char buffer[4] = {'q', 'q', 'q', 'q'};
    ScrambleText("", buffer);
    EXPECT_EQ(buffer[0], '\0');
    // The filler survives, so nothing was written behind the terminator.
    EXPECT_EQ(buffer[1], 'q');
}

TEST(ScrambleTextTest, KeyRestartsAfter31CharactersAndTwiceGivesTheTextBack) {
    // 98 equal characters, three key lengths and five more: with the input constant, differences
    // between positions can come only from the key.
    const std::string same(3 * kKeyLength + 5, 'a');
    const std::string scrambled = Scrambled(same);
    ASSERT_EQ(scrambled.size(), same.size());
    for (std::size_t position = kKeyLength; position < scrambled.size(); ++position) {
        EXPECT_EQ(scrambled[position], scrambled[position - kKeyLength]) << position;
    }
    const std::string text = Printables(7);
    EXPECT_EQ(Scrambled(Scrambled(text)), text);
    // In place.
    std::vector<char> buffer(text.begin(), text.end());
    // The vector was built from the text's characters alone. ScrambleText finds the end of its
    // source by the terminator, so it has to be added here.
    buffer.push_back('\0');
    ScrambleText(buffer.data(), buffer.data());
    EXPECT_EQ(std::string(buffer.data()), Scrambled(text));
    EXPECT_EQ(std::string(ScrambledText(text)), Scrambled(text));
}

TEST(ScrambleTextTest, PrintableAsciiScramblesWithinOneTo127AtEveryKeyPosition) {
    for (std::size_t rotation = 0; rotation < kKeyLength; ++rotation) {
        const std::string scrambled = Scrambled(Printables(rotation));
        // This catches a character scrambled to zero. The loop below could not see one, because
        // the string would already end there.
        ASSERT_EQ(scrambled.size(), Printables(rotation).size()) << rotation;
        for (char c : scrambled) {
            EXPECT_GT(static_cast<unsigned char>(c), 0u);
            EXPECT_LE(static_cast<unsigned char>(c), 127u);
        }
    }
}

// A module file's sections, as stored.
struct Section {
    std::string name;
    // The raw bytes in the file, SizeOfRawData of them, so padding at the end of a section is
    // compared too.
    std::string data;
};

struct ModuleLayout {
    std::vector<Section> sections;
    // The COFF symbol records followed by their string table; empty when the header points to
    // none.
    std::string symbolTable;
};

// Copies the value out, so the offset needs no alignment. A range past the end gives a zeroed
// value instead of a failure: empty bytes lead LayoutOf to a layout without sections or symbol
// table.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) {
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    }
    return value;
}

// Follows the PE headers by hand. The field at 0x3C holds the offset of the four-byte signature,
// the file header comes right after that, and the section table starts behind the optional header,
// whose size the file header gives.
ModuleLayout LayoutOf(const std::wstring& path) {
    const std::string bytes = ReadFileBytes(path);
    const auto pe = At<std::uint32_t>(bytes, 0x3C);
    const auto header = At<IMAGE_FILE_HEADER>(bytes, pe + 4);
    ModuleLayout layout;
    const std::size_t first = pe + 4 + sizeof(IMAGE_FILE_HEADER) + header.SizeOfOptionalHeader;
    for (std::size_t index = 0; index < header.NumberOfSections; ++index) {
        const auto section = At<IMAGE_SECTION_HEADER>(bytes, first + index * sizeof(IMAGE_SECTION_HEADER));
        // A name of the full eight bytes has no terminator, hence the bounded length.
        const char* name = reinterpret_cast<const char*>(section.Name);
        layout.sections.push_back(Section{std::string(name, strnlen(name, 8)),
                                          bytes.substr(section.PointerToRawData, section.SizeOfRawData)});
    }
    if (header.PointerToSymbolTable != 0) {
        // A symbol record takes 18 bytes. The string table behind the records starts with its own
        // size, which counts those four bytes: ten symbols put the size field 180 bytes in, and
        // 180 plus that size covers both tables.
        const std::size_t symbols = std::size_t{header.NumberOfSymbols} * 18;
        const auto strings = At<std::uint32_t>(bytes, header.PointerToSymbolTable + symbols);
        layout.symbolTable = bytes.substr(header.PointerToSymbolTable, symbols + strings);
    }
    return layout;
}

struct VersionSnapshot {
    std::uint32_t parts[4];
    std::string description;
    std::string fileVersion;
};

// Reads by path and copies the texts into std::string, so the snapshot stays usable after the
// module has been stamped.
VersionSnapshot VersionOf(const std::wstring& path) {
    ComString utf8 = Utf8(path);
    ModuleVersionInfo info(&utf8);
    ComString description;
    ComString fileVersion;
    info.GetFileDescription(&description);
    info.GetFileVersion(&fileVersion);
    return VersionSnapshot{{info.GetFileVersionPart(0), info.GetFileVersionPart(1),
                            info.GetFileVersionPart(2), info.GetFileVersionPart(3)},
                           description.CStr(), fileVersion.CStr()};
}

void ExpectSameVersion(const VersionSnapshot& before, const VersionSnapshot& after) {
    for (int part = 0; part < 4; ++part) {
        EXPECT_EQ(after.parts[part], before.parts[part]) << part;
    }
    EXPECT_EQ(after.description, before.description);
    EXPECT_EQ(after.fileVersion, before.fileVersion);
}

// Only the resource section may change; the debug sections keep their names
// (which the symbol table's strings hold).
void ExpectOnlyResourcesChanged(const ModuleLayout& before, const ModuleLayout& after) {
    // Guards the indexing below. A failed assertion leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(after.sections.size(), before.sections.size());
    for (std::size_t index = 0; index < before.sections.size(); ++index) {
        SCOPED_TRACE(before.sections[index].name);
        EXPECT_EQ(after.sections[index].name, before.sections[index].name);
        if (before.sections[index].name != ".rsrc") {
            // Comparing inside EXPECT_TRUE keeps a failure from printing whole sections of binary
            // data; the trace above names the section.
            EXPECT_TRUE(after.sections[index].data == before.sections[index].data);
        }
    }
    EXPECT_TRUE(after.symbolTable == before.symbolTable);
}

std::string StringOf(const std::wstring& path, UINT id) {
    DataModule module(path);
    // Zeroed so that an id without a string gives an empty text. Strings longer than 255
    // characters are cut.
    char text[256] = {};
    LoadStringA(module.Handle(), id, text, sizeof(text));
    return text;
}

struct BothReadings {
    bool ofFile;
    std::string fromFile;
    bool ofModule;
    std::string fromModule;
};

// Reads the identifier by path and then through a module handle. The DataModule is local, so it is
// destroyed before a caller stamps the same file again.
BothReadings ReadBoth(const std::wstring& path) {
    ComString utf8 = Utf8(path);
    ComString fromFile;
    const bool ofFile = ModuleVersionInfo::GetBuildIdOfFile(&utf8, &fromFile);
    DataModule module(path);
    ComString fromModule;
    const bool ofModule = ModuleVersionInfo(module.Handle()).GetBuildId(&fromModule);
    return BothReadings{ofFile, fromFile.CStr(), ofModule, fromModule.CStr()};
}

void ExpectReadsBack(const std::wstring& path, const std::string& identifier) {
    const BothReadings read = ReadBoth(path);
    EXPECT_TRUE(read.ofFile);
    EXPECT_EQ(read.fromFile, identifier);
    EXPECT_TRUE(read.ofModule);
    EXPECT_EQ(read.fromModule, identifier);
}

TEST(StampBuildIdTest, StampedIdentifierReadsBackAndTheRestOfTheModuleStays) {
    TempFolder folder(L"stamp");
    const std::wstring module = folder.Copy(L"fixture_complete.dll", L"complete.dll");
    const VersionSnapshot version = VersionOf(module);
    const ModuleLayout layout = LayoutOf(module);
    // Windows stores strings in blocks of 16 ids, so a single string cannot be replaced without
    // writing its whole block again. The neighbouring id shows whether other strings survive.
    const std::string neighbour = StringOf(module, kBuildIdStringId + 1);
    ASSERT_EQ(neighbour, "the string beside the build identifier");

    const std::string identifier = "0123456789abcdef0123456789abcdef01234567";
    ASSERT_EQ(StampBuildId(module.c_str(), identifier), StampResult::Stamped);
    ExpectReadsBack(module, identifier);
    ExpectSameVersion(version, VersionOf(module));
    ExpectOnlyResourcesChanged(layout, LayoutOf(module));
    EXPECT_EQ(StringOf(module, kBuildIdStringId + 1), neighbour);

    // Stamped again, with the placeholder.
    ASSERT_EQ(StampBuildId(module.c_str(), kBuildIdPlaceholder), StampResult::Stamped);
    ExpectReadsBack(module, kBuildIdPlaceholder);
    // Compared with the layout from before the first stamp, so changes that add up over repeated
    // stamping would show.
    ExpectOnlyResourcesChanged(layout, LayoutOf(module));
}

// Every printable character at every position of the key, through a
// stamped module.
TEST(StampBuildIdTest, IdentifiersOfEveryPrintableCharacterReadBack) {
    TempFolder folder(L"stamp printable");
    const std::wstring module = folder.Copy(L"fixture_no_version.dll", L"printable.dll");
    // Each pass stamps over the result of the one before, so the same file also goes through 31
    // stamps in a row.
    for (std::size_t rotation = 0; rotation < kKeyLength; ++rotation) {
        SCOPED_TRACE(rotation);
        const std::string identifier = Printables(rotation);
        ASSERT_EQ(StampBuildId(module.c_str(), identifier), StampResult::Stamped);
        ExpectReadsBack(module, identifier);
    }
}

// A module without any string table gets one; its version resource stays.
TEST(StampBuildIdTest, PluginCopyWithoutStringTableGetsTheIdentifier) {
    TempFolder folder(L"stamp plugin");
    const std::wstring module = folder.Copy(L"DebugUnlock.dll", L"DebugUnlock.dll");
    const VersionSnapshot version = VersionOf(module);
    const ModuleLayout layout = LayoutOf(module);
    ASSERT_EQ(StampBuildId(module.c_str(), "plugin copy"), StampResult::Stamped);
    ExpectReadsBack(module, "plugin copy");
    ExpectSameVersion(version, VersionOf(module));
    ExpectOnlyResourcesChanged(layout, LayoutOf(module));
    // The stamped copy still loads and runs as a module.
    const HMODULE loaded = LoadLibraryW(module.c_str());
    EXPECT_NE(loaded, nullptr);
    // A full load runs the module's entry point, and the lookup shows that the export table can
    // still be read after the resources were rewritten.
    EXPECT_NE(GetProcAddress(loaded, "KPDllGetKPCOMDirector"), nullptr);
    FreeLibrary(loaded);
}

TEST(StampBuildIdTest, IdentifiersThatCannotReadBackAreRefusedAndNothingIsWritten) {
    TempFolder folder(L"stamp refused");
    const std::wstring module = folder.Copy(L"fixture_complete.dll", L"complete.dll");
    const std::string bytes = ReadFileBytes(module);
    // The last case relies on scrambling being its own inverse: ScrambledText("xxxx") would be
    // stored as "xxxx". The length case has exactly kLongestBuildIdString characters, so that
    // length is already refused for an identifier.
    const struct {
        const char* what;
        std::string identifier;
    } cases[] = {
        {"empty", ""},
        {"a control character", "tab\there"},
        {"outside ASCII", "caf\xc3\xa9"},
        {"DEL", "\x7f"},
        {"too long", std::string(kLongestBuildIdString, 'a')},
        {"scrambles into x characters", std::string(ScrambledText("xxxx"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsStampableIdentifier(c.identifier));
        EXPECT_EQ(StampBuildId(module.c_str(), c.identifier), StampResult::BadIdentifier);
    }
    // Compared once after all the cases, so a write by any of them would show.
    EXPECT_TRUE(ReadFileBytes(module) == bytes);
    // The identifier is a valid one here, so the refusal comes from the file that does not exist.
    EXPECT_EQ(StampBuildId((folder.Path() + L"missing.dll").c_str(), "id"),
              StampResult::CannotReadModule);
}

// The fixtures stamped by the build after they linked.
TEST(StampBuildIdTest, BuildStampsTheGivenIdentifierOrTheCommitHash) {
    ExpectReadsBack(TestBinFile(L"fixture_stamped_given.dll"),
                    "given id: 0123456789 ABCDEFGHIJ abcdefghij ~!");
    // The version resource came through the stamping done by the build.
    EXPECT_EQ(VersionOf(TestBinFile(L"fixture_stamped_given.dll")).parts[2], 2600u);

    const BothReadings hash = ReadBoth(TestBinFile(L"fixture_stamped_default.dll"));
    EXPECT_TRUE(hash.ofFile);
    EXPECT_EQ(hash.fromModule, hash.fromFile);
    const bool isCommitHash = hash.fromFile.size() == 40 &&
                              hash.fromFile.find_first_not_of("0123456789abcdef") == std::string::npos;
    // The placeholder is accepted beside a full hash of 40 lowercase hex digits; the line printed
    // below tells which of them the build used.
    EXPECT_TRUE(isCommitHash || hash.fromFile == kBuildIdPlaceholder) << hash.fromFile;
    std::printf("stamped by the build: %s\n", hash.fromFile.c_str());
}

// Gives the tool's exit code, or 0xFFFFFFFF when it could not be started, a value apart from the
// 0, 1 and 2 the test expects.
DWORD RunTool(const std::wstring& arguments) {
    // Without a separate application name the first token names the program, so the quotes keep a
    // path with spaces whole. CreateProcessW may write to this buffer, which therefore has to be a
    // modifiable string.
    std::wstring command = L"\"" + TestBinFile(L"stampbuildid.exe") + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 0xFFFFFFFFu;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

TEST(StampBuildIdTest, ToolStampsThePlaceholderWithoutAnIdentifier) {
    TempFolder folder(L"stamp tool");
    const std::wstring module = folder.Copy(L"fixture_no_version.dll", L"tool.dll");
    EXPECT_EQ(RunTool(L"\"" + module + L"\" \"from the tool\""), 0u);
    ExpectReadsBack(module, "from the tool");
    EXPECT_EQ(RunTool(L"\"" + module + L"\""), 0u);
    ExpectReadsBack(module, kBuildIdPlaceholder);
    // The tool's exit codes: 0 after stamping, 1 for a refused identifier, 2 when no module is
    // named.
    EXPECT_EQ(RunTool(L"\"" + module + L"\" \"caf\u00e9\""), 1u);
    EXPECT_EQ(RunTool(L""), 2u);
}

}  // namespace
