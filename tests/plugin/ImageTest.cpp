#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "PeImage.h"
#include "PluginTest.h"
#include "RawSlot.h"

// The plug-in file as a host meets it: what it exports and imports, its
// version resource, and where its table entries point.

namespace {

std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 0x7F could become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsInSystemFolder(const std::string& library) {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    const std::string path = std::string(folder, length) + "\\" + library;
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The plug-in's version resource, read through the version library loaded
// for the read and freed afterwards: this program does not import it, so
// that the first-use tests see only the plug-in's own loads.
class VersionResource {
public:
    explicit VersionResource(const std::string& file) : library_(LoadLibraryA("version.dll")) {
        using SizeFunction = DWORD(WINAPI*)(LPCSTR, LPDWORD);
        using ReadFunction = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
        const auto size = Entry<SizeFunction>("GetFileVersionInfoSizeA");
        const auto read = Entry<ReadFunction>("GetFileVersionInfoA");
        query_ = Entry<QueryFunction>("VerQueryValueA");
        if (size == nullptr || read == nullptr || query_ == nullptr) {
            return;
        }
        DWORD ignored = 0;
        const DWORD bytes = size(file.c_str(), &ignored);
        data_.resize(bytes);
        loaded_ = bytes != 0 && read(file.c_str(), 0, bytes, data_.data());
    }

    ~VersionResource() {
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }

    VersionResource(const VersionResource&) = delete;
    VersionResource& operator=(const VersionResource&) = delete;

    bool Loaded() const { return loaded_; }

    const VS_FIXEDFILEINFO* Fixed() { return static_cast<const VS_FIXEDFILEINFO*>(Value("\\")); }

    std::string Text(const char* name) {
        // The key names one string table: language 0x0409, US English, and code page 0x04B0, which
        // is 1200, Unicode.
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
        const char* text = static_cast<const char*>(Value(key.c_str()));
        return text == nullptr ? std::string("(missing)") : std::string(text);
    }

    void* Value(const char* key) {
        void* value = nullptr;
        UINT length = 0;
        if (!loaded_ || !query_(data_.data(), key, &value, &length) || length == 0) {
            return nullptr;
        }
        return value;
    }

private:
    using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

    template <class Function>
    Function Entry(const char* name) const {
        return library_ == nullptr ? nullptr
                                   : reinterpret_cast<Function>(reinterpret_cast<void*>(
                                         GetProcAddress(library_, name)));
    }

    HMODULE library_;
    QueryFunction query_ = nullptr;
    std::vector<char> data_;
    bool loaded_ = false;
};

}  // namespace

TEST_F(PluginTest, ExportsOnlyTheDirectorFunction) {
    PeImage image(Plugin().Module());
    EXPECT_EQ(image.ExportedNames(), std::vector<std::string>({"KPDllGetKPCOMDirector"}));
    // The names alone would miss a function exported by ordinal, which the function count
    // includes.
    EXPECT_EQ(image.ExportedFunctionCount(), 1u);
}

// Entries and libraries the kit finds at run time are not imported:
// TryEnterCriticalSection, which older systems lack, and the shell and
// version libraries, loaded on first use.
TEST_F(PluginTest, ImportsOnlySystemLibrariesAndNothingFoundAtRunTime) {
    const std::vector<PeImage::Import> imports = PeImage(Plugin().Module()).Imports();
    ASSERT_FALSE(imports.empty());
    for (const PeImage::Import& import : imports) {
        const std::string library = Lower(import.library);
        EXPECT_TRUE(IsInSystemFolder(library)) << library;
        EXPECT_NE(library, "shell32.dll");
        EXPECT_NE(library, "version.dll");
        EXPECT_EQ(library.find("libstdc++"), std::string::npos);
        EXPECT_EQ(library.find("libgcc"), std::string::npos);
        EXPECT_EQ(library.find("libwinpthread"), std::string::npos);
        ASSERT_TRUE(import.namesKnown) << library;
        for (const std::string& name : import.names) {
            EXPECT_NE(name, "TryEnterCriticalSection") << "imported from " << library;
        }
    }
}

TEST_F(PluginTest, CarriesVersion1030WithProductVersionText) {
    VersionResource version(LoadedPlugin::Path());
    ASSERT_TRUE(version.Loaded());
    const VS_FIXEDFILEINFO* fixed = version.Fixed();
    ASSERT_NE(fixed, nullptr);
    // Each DWORD packs two 16-bit parts, high part first: 0x00010000 is 1.0 and 0x00030000 is 3.0,
    // together 1.0.3.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00030000u);
    EXPECT_EQ(version.Text("ProductVersion"), "1.0");
    for (const char* name : {"CompanyName", "ProductName", "FileDescription", "LegalCopyright",
                             "OriginalFilename"}) {
        EXPECT_NE(version.Text(name), "(missing)") << name;
    }
    const auto* translation = static_cast<const WORD*>(version.Value("\\VarFileInfo\\Translation"));
    ASSERT_NE(translation, nullptr);
    // Language and code page must match the table key used in Text, or readers that follow the
    // translation entry would look for a different table.
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
}

TEST_F(PluginTest, EveryTableEntryIsCodeOfThePlugin) {
    PeImage image(Plugin().Module());
    for (int slot = 0; slot < RawDirector::kSlotCount; ++slot) {
        EXPECT_TRUE(image.IsCode(SlotEntry(director_.Pointer(), slot))) << "director slot " << slot;
    }

    void* hooks = director_.Hooks();
    for (int slot = 0; slot < RawHooks::kSlotCount; ++slot) {
        EXPECT_TRUE(image.IsCode(SlotEntry(hooks, slot))) << "hooks slot " << slot;
    }
}
