/*
 * Answers each question about a volume with one ANSI system call on the root of the path's drive.
 * AskVolume asks for all the facts every time and each public function picks the field it needs,
 * so nothing is kept between calls.
 */
#include "filesystem/VolumeQueries.h"

#include <windows.h>

#include "filesystem/CallPath.h"
#include "filesystem/PathSplitting.h"

namespace {

constexpr DWORD kVolumeTextSize = 260;

// The two texts start uninitialised and may be read only after AskVolume has answered true; the
// numbers start at 0.
struct VolumeFacts {
    char label[kVolumeTextSize];
    char fileSystem[kVolumeTextSize];
    DWORD serial = 0;
    DWORD longestComponent = 0;
    DWORD flags = 0;
};

bool AskVolume(const ComString& path, VolumeFacts* facts) {
    ComString root;
    if (!GetDriveRoot(path, &root)) {
        return false;
    }
    const SystemPath name = CallPath(root, false);
    return name.Valid() &&
           GetVolumeInformationA(name.Ansi(), facts->label, kVolumeTextSize, &facts->serial,
                                 &facts->longestComponent, &facts->flags, facts->fileSystem,
                                 kVolumeTextSize) != FALSE;
}

}  // namespace

bool GetVolumeLabel(const ComString& path, ComString* out) {
    VolumeFacts facts;
    if (!AskVolume(path, &facts)) {
        return false;
    }
    *out = Utf8FromAnsi(facts.label);
    return true;
}

std::uint32_t GetVolumeSerial(const ComString& path) {
    VolumeFacts facts;
    return AskVolume(path, &facts) ? facts.serial : 0;
}

std::uint32_t GetMaxComponentLength(const ComString& path) {
    VolumeFacts facts;
    return AskVolume(path, &facts) ? facts.longestComponent : 0;
}
