#include "filesystem/TemporaryFiles.h"

#include <windows.h>

#include <cstdint>
#include <ctime>

#include "filesystem/ComFile.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/PathText.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

constexpr DWORD kTempPathSize = MAX_PATH;
constexpr std::size_t kLongestPrefix = 244;
constexpr int kNamesTried = 10000;
constexpr const char* kDefaultPrefix = "TQ_";
constexpr const char* kDefaultExtension = ".tmp";

// A system answer that is a whole text in a buffer of kTempPathSize units;
// 0 means failure, and kTempPathSize or more the size the text would need.
bool IsWholeText(DWORD length) {
    return length >= 1 && length < kTempPathSize;
}

bool WideTempDirectory(const FileEntryTable& entries, ComString* out) {
    wchar_t shortForm[kTempPathSize];
    const DWORD shortLength = entries.getTempPathW(kTempPathSize, shortForm);
    if (!IsWholeText(shortLength)) {
        return false;
    }
    wchar_t longForm[kTempPathSize];
    // The long form is optional: if the call fails or the text would not fit, the short form
    // already in hand is used and the function still succeeds.
    const DWORD longLength = entries.getLongPathNameW(shortForm, longForm, kTempPathSize);
    *out = IsWholeText(longLength) ? Utf8FromWide(longForm, longLength)
                                   : Utf8FromWide(shortForm, shortLength);
    return true;
}

bool AnsiTempDirectory(const FileEntryTable& entries, ComString* out) {
    char shortForm[kTempPathSize];
    if (!IsWholeText(GetTempPathA(kTempPathSize, shortForm))) {
        return false;
    }
    char longForm[kTempPathSize];
    const bool haveLong =
        entries.getLongPathNameA != nullptr &&
        IsWholeText(entries.getLongPathNameA(shortForm, longForm, kTempPathSize));
    *out = Utf8FromAnsi(haveLong ? longForm : shortForm);
    return true;
}

ComString PrefixOf(const ComString& prefix) {
    const std::size_t length = Utf8PrefixLength(prefix.Text(), kLongestPrefix);
    return length == 0 ? ComString(kDefaultPrefix)
                       : ComString(prefix.Text().data(), static_cast<std::uint32_t>(length));
}

}  // namespace

bool GetTempDirectory(ComString* out) {
    const FileEntryTable& entries = WideFileEntryPoints::Table();
    // The wide route calls both entries without testing them, so both must be present; the ANSI
    // route tests its one optional entry itself.
    if (entries.getTempPathW != nullptr && entries.getLongPathNameW != nullptr) {
        return WideTempDirectory(entries, out);
    }
    return AnsiTempDirectory(entries, out);
}

bool CreateTempFile(ComString* prefixAndResult, const char* extension) {
    ComString directory;
    return GetTempDirectory(&directory) && CreateTempFileIn(directory, prefixAndResult, extension);
}

bool CreateTempFileIn(const ComString& directory, ComString* prefixAndResult,
                      const char* extension) {
    const ComString prefix = PrefixOf(*prefixAndResult);
    const char* ext = extension == nullptr ? kDefaultExtension : extension;
    std::int32_t number = static_cast<std::int32_t>(std::time(nullptr));
    for (int attempt = 0; attempt < kNamesTried; ++attempt, --number) {
        ComString name;
        name.Format("%s%s%d%s", directory.Text().c_str(), prefix.Text().c_str(), number, ext);
        ComFile file(&name);
        if (file.OpenFile(FileAccessRead | FileAccessWrite, CreateNew, 0)) {
            file.Close();
            *prefixAndResult = std::move(name);
            return true;
        }
    }
    return false;
}
