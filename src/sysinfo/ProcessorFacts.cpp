/*
 * Turns a record of processor answers into a type, signature, feature bits and texts, without
 * asking the processor or keeping state. CloneFlagAfter comes first: its result is the flag that
 * CpuTypeOf and CpuSignatureOf expect. Type and signature then lead through CpuTypeIndexOf to a
 * family name, which WriteCpuName completes with the clone suffix.
 */
#include "sysinfo/ProcessorFacts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kIntelVendor[] = "GenuineIntel";
constexpr char kUnknownVendor[] = "Unknown";
constexpr std::uint16_t kFamily386 = 3;
constexpr std::uint16_t kFamily486 = 4;
constexpr std::uint16_t kFamilyP6 = 6;
constexpr std::uint16_t kFamilyP7 = 7;

// The order is fixed by CpuTypeIndexOf: 0 to 5 are the family numbers themselves, 6 to 9 the
// variants of family 6, and 10 and 11 families 7 and 8.
constexpr const char* kFamilyNames[] = {
    "8086/8088",
    "80186",
    "80286",
    "80386",
    "80486",
    "Pentium",
    "Pentium Pro",
    "Pentium II",
    "Pentium II-'Deschutes'",
    "Pentium II-'Katmai'",
    "P7-family",
    "P8-family",
};
constexpr std::uint32_t kLastFamilyName = sizeof(kFamilyNames) / sizeof(kFamilyNames[0]) - 1;

bool HasLeaf1(const ProcessorAnswers& answers) {
    return answers.hasCpuid && answers.highestLeaf >= 1;
}

// Family 6 by its model: Pentium Pro (0, 1 and 7), Pentium II (2, 3),
// Deschutes (4, 5), Katmai (6).
std::uint32_t P6IndexOf(std::uint16_t signature) {
    // The model sits above the four stepping bits: signature 0x0652 gives 5, hence index 8.
    const std::uint32_t model = (signature >> 4) & 7u;
    if (model <= 1 || model == 7) {
        return 6;
    }
    if (model <= 3) {
        return 7;
    }
    return model <= 5 ? 8 : 9;
}

void AppendText(KPString* out, const char* text) {
    out->AppendChars(text, static_cast<std::uint32_t>(std::strlen(text)));
}

}  // namespace

bool IsGenuineIntel(const ProcessorAnswers& answers) {
    // Compares the 12 characters without the literal's terminator, because the vendor field has
    // none.
    return std::memcmp(answers.vendor, kIntelVendor, sizeof(answers.vendor)) == 0;
}

bool CloneFlagAfter(const ProcessorAnswers& answers, bool cloneFlag) {
    // Without CPUID the vendor field is empty, so the division test decides alone and the flag
    // passed in is ignored.
    if (!answers.hasCpuid) {
        return answers.divisionKeepsZeroFlag;
    }
    return cloneFlag || !IsGenuineIntel(answers);
}

std::uint16_t CpuTypeOf(const ProcessorAnswers& answers, bool cloneFlag) {
    std::uint16_t type = kUnknownCpuType;
    if (!answers.hasCpuid) {
        type = answers.alignmentCheckToggles ? kFamily486 : kFamily386;
    } else if (HasLeaf1(answers)) {
        // The family is bits 8 to 11: signature 0x0543 gives 5, or 0x8005 with the clone bit.
        type = static_cast<std::uint16_t>((answers.signature >> 8) & 0xFu);
    }
    return cloneFlag ? static_cast<std::uint16_t>(type | kCloneTypeBit) : type;
}

std::uint16_t CpuSignatureOf(const ProcessorAnswers& answers, bool cloneFlag) {
    if (!answers.hasCpuid) {
        // The cast back to 16 bits drops the clone bit: type 0x8003 moves up to 0x800300 and
        // leaves 0x0300, the same as a 386 without the flag.
        return static_cast<std::uint16_t>(CpuTypeOf(answers, cloneFlag) << 8);
    }
    return HasLeaf1(answers) ? static_cast<std::uint16_t>(answers.signature & 0xFFFFu) : 0;
}

std::uint32_t CpuFeaturesOf(const ProcessorAnswers& answers) {
    return HasLeaf1(answers) ? answers.features : 0;
}

std::uint32_t CpuTypeIndexOf(std::uint16_t type, std::uint16_t signature) {
    // The clone bit has to go first, or 0x8006 would miss the family 6 test and be taken for a
    // very high family.
    const std::uint32_t family = type & ~kCloneTypeBit & 0xFFFFu;
    if (family == kFamilyP6) {
        return P6IndexOf(signature);
    }
    return family >= kFamilyP7 ? family + 3 : family;
}

const char* CpuFamilyName(std::uint32_t index) {
    // High indexes share the last name: family 15 becomes index 18 and is cut to 11.
    return kFamilyNames[std::min(index, kLastFamilyName)];
}

void WriteCpuName(std::uint16_t type, std::uint16_t signature, KPString* out) {
    out->AssignText(CpuFamilyName(CpuTypeIndexOf(type, signature)));
    if ((type & kCloneTypeBit) != 0) {
        AppendText(out, " Non-Intel (clone)");
    }
}

void WriteCpuFeatureText(std::uint32_t features, KPString* out) {
    // Clears the old text, since the lines below only append.
    out->AssignText("");
    AppendText(out, (features & kFeatureMmx) != 0 ? "CPU has MMX.\n" : "CPU doesn't have MMX.\n");
    AppendText(out,
               (features & kFeatureFpu) != 0 ? "CPU has an FPU.\n" : "CPU doesn't have an FPU.\n");
    AppendText(out, (features & kFeatureTimeStampCounter) != 0
                        ? "CPU has Time Stamp instruction.\n"
                        : "CPU doesn't have Time Stamp instruction.\n");
}

bool CopyCpuVendor(const ProcessorAnswers& answers, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    const char* vendor = answers.hasCpuid ? answers.vendor : kUnknownVendor;
    const std::size_t length = answers.hasCpuid ? sizeof(answers.vendor) : std::strlen(kUnknownVendor);
    // The size check above keeps size - 1 from wrapping. A size of 8 copies "Genuine" and puts the
    // terminator in the last byte.
    const std::size_t copied = std::min<std::size_t>(length, size - 1);
    std::memcpy(buffer, vendor, copied);
    buffer[copied] = '\0';
    return answers.hasCpuid;
}
