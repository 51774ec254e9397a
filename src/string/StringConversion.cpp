#include "string/StringConversion.h"

#include "text/ScratchBuffer.h"
#include "text/TextConversion.h"

namespace {

// Room for the converted form of a run, in bytes per source unit: a UTF-8
// byte becomes at most one UTF-16 unit of 2 bytes or one character of a code
// page, and a UTF-16 unit at most 3 UTF-8 bytes.
constexpr std::uint32_t kRoomBytesPerSourceUnit = 6;
// Scratch buffers under 512 bytes stay on the stack.
constexpr std::uint32_t kLargestScratchOnStack = 511;

bool IsUtf8(CharacterEncoding encoding)
{
    return ResolveEncoding(encoding) == EncodingUtf8;
}

void CopyBytes(KPString* source, ComString& target)
{
    if (source != &target) {
        target.Assign(source->Data(), source->Length());
    }
}

// Converts the run into scratch storage and assigns what was produced to
// target. False, with target left alone, when no storage can be had.
bool ConvertIntoString(const void* source, std::uint32_t count, CharacterEncoding from,
                       CharacterEncoding to, ComString& target, std::uint32_t* consumed)
{
    const std::uint64_t roomBytes = std::uint64_t{count} * kRoomBytesPerSourceUnit;
    ScratchBuffer<kLargestScratchOnStack> scratch(roomBytes);
    if (scratch.Data() == nullptr) {
        return false;
    }
    const std::uint32_t unitBytes = UnitBytes(ResolveEncoding(to));
    std::uint32_t produced = static_cast<std::uint32_t>(roomBytes / unitBytes);
    *consumed = ConvertText(source, count, from, scratch.Data(), &produced, to);
    target.Assign(static_cast<const char*>(scratch.Data()), produced * unitBytes);
    return true;
}

// Converts the whole of source's bytes; true only when all were taken.
bool ConvertStringWhole(KPString* source, CharacterEncoding from, CharacterEncoding to,
                        ComString& target)
{
    const std::uint32_t length = source->Length();
    std::uint32_t consumed = 0;
    return ConvertIntoString(source->Data(), length, from, to, target, &consumed) &&
           consumed == length;
}

}  // namespace

std::uint32_t StringFromText(const void* source, std::uint32_t sourceCount,
                             CharacterEncoding sourceEncoding, ComString& target)
{
    if (IsUtf8(sourceEncoding)) {
        target.Assign(static_cast<const char*>(source), sourceCount);
        return sourceCount;
    }
    std::uint32_t consumed = 0;
    ConvertIntoString(source, sourceCount, sourceEncoding, EncodingUtf8, target, &consumed);
    return consumed;
}

std::uint32_t TextFromString(KPString* source, void* destination,
                             std::uint32_t* destinationCount,
                             CharacterEncoding destinationEncoding)
{
    // For a UTF-8 destination the conversion is a copy of what fits.
    return ConvertText(source->Data(), source->Length(), EncodingUtf8, destination,
                       destinationCount, destinationEncoding);
}

bool StringToInternal(KPString* source, CharacterEncoding encoding, ComString& target)
{
    if (IsUtf8(encoding)) {
        CopyBytes(source, target);
        return true;
    }
    // UTF-16 text is never read from the bytes of a string.
    if (ResolveEncoding(encoding) == EncodingUtf16) {
        return false;
    }
    return ConvertStringWhole(source, encoding, EncodingUtf8, target);
}

bool StringFromInternal(KPString* source, ComString& target, CharacterEncoding encoding)
{
    if (IsUtf8(encoding)) {
        CopyBytes(source, target);
        return true;
    }
    return ConvertStringWhole(source, EncodingUtf8, encoding, target);
}
