/*
 * Tests the decoding of processor answers, first on invented answers and last on the machine that
 * runs the tests. Two helpers fill a ProcessorAnswers by hand, so processors with and without
 * CPUID can be checked anywhere. The clone flag comes first in the chain, because the type and the
 * signature take it as an argument, and the name is then made from those two. The live test has no
 * fixed values to expect, so it compares the live functions with each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "string/ComString.h"
#include "sysinfo/ProcessorFacts.h"
#include "sysinfo/ProcessorInfo.h"

namespace {

// The copy takes as many bytes as the vendor field holds, so the text passed in must be at least
// that long.
ProcessorAnswers WithCpuid(const char* vendor, std::uint32_t highestLeaf, std::uint32_t family,
                           std::uint32_t model, std::uint32_t features = 0) {
    ProcessorAnswers answers;
    answers.hasCpuid = true;
    answers.highestLeaf = highestLeaf;
    std::memcpy(answers.vendor, vendor, sizeof(answers.vendor));
    // Below leaf 1 the family, model and features passed in are not stored, and those fields keep
    // their initial values.
    if (highestLeaf >= 1) {
        // Family goes to bit 8, model to bit 4 and a fixed 3 to the low four bits: family 6, model
        // 8 gives 0x683.
        answers.signature = (family << 8) | (model << 4) | 3u;
        answers.features = features;
    }
    return answers;
}

// Without CPUID two probes stand in for it. A zero flag kept by the division marks a clone, and an
// alignment check flag that toggles separates type 4 from type 3.
ProcessorAnswers WithoutCpuid(bool divisionKeepsZeroFlag, bool alignmentCheckToggles) {
    ProcessorAnswers answers;
    answers.divisionKeepsZeroFlag = divisionKeepsZeroFlag;
    answers.alignmentCheckToggles = alignmentCheckToggles;
    return answers;
}

// Runs the whole chain from answers to name. The flag is worked out once and given to both the
// type and the signature, so the two cannot disagree about it.
std::string NameOf(const ProcessorAnswers& answers, bool cloneFlagBefore) {
    const bool clone = CloneFlagAfter(answers, cloneFlagBefore);
    ComString name;
    WriteCpuName(CpuTypeOf(answers, clone), CpuSignatureOf(answers, clone), &name);
    return name.CStr();
}

// The type is the family, with 0x8000 added for a clone, so a clone of family 6 is 0x8006. The
// index equals the family up to 5. Family 6 spreads over 6 to 9 by model, which moves later
// families up by 3: 7 becomes 10 and 15 becomes 18. The unknown type 0xFFFF follows the same rule
// once its clone bit is removed, giving 0x7FFF + 3.
TEST(ProcessorFactsTest, ProcessorsAreNamedByFamilyModelAndMaker) {
    const struct {
        const char* what;
        ProcessorAnswers answers;
        std::uint16_t type;
        std::uint32_t index;
        const char* name;
    } cases[] = {
        {"clone family 6 model 4", WithCpuid("AuthenticAMD", 1, 6, 4), 0x8006, 8,
         "Pentium II-'Deschutes' Non-Intel (clone)"},
        {"family 6 model 7", WithCpuid("GenuineIntel", 2, 6, 7), 6, 6, "Pentium Pro"},
        {"family 6 model 0", WithCpuid("GenuineIntel", 2, 6, 0), 6, 6, "Pentium Pro"},
        {"family 6 model 3", WithCpuid("GenuineIntel", 2, 6, 3), 6, 7, "Pentium II"},
        {"family 6 model 5", WithCpuid("GenuineIntel", 2, 6, 5), 6, 8, "Pentium II-'Deschutes'"},
        {"family 6 model 6", WithCpuid("GenuineIntel", 2, 6, 6), 6, 9, "Pentium II-'Katmai'"},
        {"family 5", WithCpuid("GenuineIntel", 1, 5, 2), 5, 5, "Pentium"},
        {"family 7", WithCpuid("GenuineIntel", 1, 7, 0), 7, 10, "P7-family"},
        {"family 15", WithCpuid("GenuineIntel", 1, 15, 2), 15, 18, "P8-family"},
        {"no leaf 1", WithCpuid("GenuineIntel", 0, 0, 0), 0xFFFF, 0x7FFF + 3, "P8-family Non-Intel (clone)"},
        {"486 without CPUID", WithoutCpuid(false, true), 4, 4, "80486"},
        {"386 without CPUID", WithoutCpuid(false, false), 3, 3, "80386"},
        {"clone 486 without CPUID", WithoutCpuid(true, true), 0x8004, 4, "80486 Non-Intel (clone)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool clone = CloneFlagAfter(c.answers, false);
        const std::uint16_t type = CpuTypeOf(c.answers, clone);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(CpuTypeIndexOf(type, CpuSignatureOf(c.answers, clone)), c.index);
        EXPECT_EQ(NameOf(c.answers, false), c.name);
    }
}

TEST(ProcessorFactsTest, HighestLeafZeroGivesNoFeaturesNoSignatureAndUnknownType) {
    const ProcessorAnswers answers = WithCpuid("GenuineIntel", 0, 6, 4, kFeatureFpu);
    EXPECT_EQ(CpuFeaturesOf(answers), 0u);
    EXPECT_EQ(CpuSignatureOf(answers, false), 0u);
    EXPECT_EQ(CpuTypeOf(answers, false), kUnknownCpuType);
}

// Without CPUID the type number moves up eight bits, so 3 becomes 0x0300. For the clone the result
// is 0x0400, with no trace of the 0x8000 bit that its type carries.
TEST(ProcessorFactsTest, SignatureIsLeaf1LowHalfOrTheTypeMovedUpWithoutCpuid) {
    EXPECT_EQ(CpuSignatureOf(WithCpuid("GenuineIntel", 1, 6, 8), false), 0x0683u);
    EXPECT_EQ(CpuSignatureOf(WithoutCpuid(false, false), false), 0x0300u);
    EXPECT_EQ(CpuSignatureOf(WithoutCpuid(true, true), true), 0x0400u);
}

// With CPUID a flag that is already set survives a vendor that would not set it, and the type then
// carries 0x8000. Without CPUID the earlier flag is ignored and the division result alone decides.
TEST(ProcessorFactsTest, CloneFlagStaysSetWithCpuidAndIsTheDivisionTestWithout) {
    const ProcessorAnswers intel = WithCpuid("GenuineIntel", 1, 6, 8);
    const ProcessorAnswers amd = WithCpuid("AuthenticAMD", 1, 6, 8);
    EXPECT_FALSE(CloneFlagAfter(intel, false));
    EXPECT_TRUE(CloneFlagAfter(amd, false));
    EXPECT_TRUE(CloneFlagAfter(intel, true));
    EXPECT_EQ(CpuTypeOf(intel, true), 0x8006u);
    EXPECT_FALSE(CloneFlagAfter(WithoutCpuid(false, true), true));
    EXPECT_TRUE(CloneFlagAfter(WithoutCpuid(true, true), false));
}

// The order of the lines is fixed and does not follow the order in which the flags are combined. A
// cleared flag still gets its line, in the negative form.
TEST(ProcessorFactsTest, FeatureTextHasOneLineForEachFeature) {
    ComString all;
    WriteCpuFeatureText(kFeatureMmx | kFeatureFpu | kFeatureTimeStampCounter, &all);
    EXPECT_STREQ(all.CStr(),
                 "CPU has MMX.\nCPU has an FPU.\nCPU has Time Stamp instruction.\n");
    // The old content shows that the text is replaced, not appended to.
    ComString none("stale text");
    WriteCpuFeatureText(0, &none);
    EXPECT_STREQ(none.CStr(),
                 "CPU doesn't have MMX.\nCPU doesn't have an FPU.\n"
                 "CPU doesn't have Time Stamp instruction.\n");
}

// The size includes the terminating zero, so size 5 leaves room for four letters and size 12 loses
// the last of the twelve.
TEST(ProcessorFactsTest, VendorIsTerminatedInEveryBufferSize) {
    const ProcessorAnswers amd = WithCpuid("AuthenticAMD", 1, 6, 8);
    const struct {
        std::uint32_t size;
        const char* text;
    } cases[] = {{1, ""}, {5, "Auth"}, {12, "AuthenticAM"}, {13, "AuthenticAMD"}, {256, "AuthenticAMD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Larger than the largest size tested, so that the byte just past the stated size can be
        // examined in every case.
        char buffer[300];
        std::memset(buffer, 'q', sizeof(buffer));
        EXPECT_TRUE(CopyCpuVendor(amd, buffer, c.size));
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], 'q');
    }
    char buffer[8];
    std::memset(buffer, 'q', sizeof(buffer));
    // A size of zero leaves no room even for the terminator, so the call fails and writes nothing.
    EXPECT_FALSE(CopyCpuVendor(amd, buffer, 0));
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_FALSE(CopyCpuVendor(amd, nullptr, 16));
    // This call fails but still writes a text: "Unknown" and its zero fill the eight bytes
    // exactly.
    EXPECT_FALSE(CopyCpuVendor(WithoutCpuid(false, true), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Unknown");
}

// This machine's own processor, through the instructions themselves.
TEST(ProcessorInfoTest, LiveProcessorAgreesWithItself) {
    // The checks below rely on CPUID answers, so the test ends here without them.
    ASSERT_TRUE(HasCpuid());
    char vendor[13];
    ASSERT_TRUE(GetCpuVendor(vendor, sizeof(vendor)));
    ComString vendorString;
    EXPECT_TRUE(GetCpuVendorString(&vendorString));
    EXPECT_STREQ(vendorString.CStr(), vendor);
    EXPECT_EQ(IsCloneCpu(), std::strcmp(vendor, "GenuineIntel") != 0);
    // The family sits in bits 8 to 11 of the signature; the mask 0x7FFF takes the clone bit off
    // the type before the two are compared.
    EXPECT_EQ((GetCpuSignature() >> 8) & 0xFu, GetCpuType() & 0x7FFFu);
    EXPECT_NE(GetCpuFeatures() & kFeatureTimeStampCounter, 0u);
    const std::uint64_t first = ReadTimeStampCounter();
    EXPECT_GT(ReadTimeStampCounter(), first);

    ComString description;
    EXPECT_TRUE(GetCpuDescription(&description));
    const std::string text = description.CStr();
    const std::string ending = "CPU has Time Stamp instruction.\n\n";
    // This must stop the test on a short text, because the subtraction below is unsigned and would
    // wrap to a huge start position.
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    std::printf("vendor %s, type 0x%04X, signature 0x%04X, features 0x%08X\n%s", vendor,
                GetCpuType(), GetCpuSignature(), GetCpuFeatures(), text.c_str());
}

}  // namespace
