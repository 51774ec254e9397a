/*
 * Answers questions about the running processor by probing it on each call and handing the answers
 * to the decision functions of ProcessorFacts. Apart from HasCpuid, the queries pass through
 * AskAndNoteClone, which updates the one piece of shared state, g_cloneFlag. The text functions
 * are built on the numeric ones, so a single call may probe several times.
 */
#include "sysinfo/ProcessorInfo.h"

#include <x86intrin.h>

#include "string/ComString.h"
#include "sysinfo/CpuSpeed.h"
#include "sysinfo/ProcessorFacts.h"
#include "sysinfo/ProcessorProbe.h"

namespace {

// Set by the first query that finds a processor not made by Intel. Written
// without a lock: every writer stores the same answer.
bool g_cloneFlag = false;

constexpr std::uint32_t kVendorBufferSize = 256;

// Asks the processor and keeps what the answers say about the clone flag.
ProcessorAnswers AskAndNoteClone() {
    const ProcessorAnswers answers = AskProcessor();
    // Must come before the callers read g_cloneFlag, so that even the first query reports a clone.
    g_cloneFlag = CloneFlagAfter(answers, g_cloneFlag);
    return answers;
}

}  // namespace

bool HasCpuid() {
    return ProbeHasCpuid();
}

std::uint16_t GetCpuType() {
    const ProcessorAnswers answers = AskAndNoteClone();
    return CpuTypeOf(answers, g_cloneFlag);
}

std::uint16_t GetCpuSignature() {
    const ProcessorAnswers answers = AskAndNoteClone();
    return CpuSignatureOf(answers, g_cloneFlag);
}

std::uint32_t GetCpuFeatures() {
    return CpuFeaturesOf(AskAndNoteClone());
}

bool IsCloneCpu() {
    return (GetCpuType() & kCloneTypeBit) != 0;
}

std::uint64_t ReadTimeStampCounter() {
    // The instruction faults on a processor that lacks it, so the feature bit is checked on each
    // read.
    if ((GetCpuFeatures() & kFeatureTimeStampCounter) == 0) {
        return 0;
    }
    return __rdtsc();
}

bool GetCpuVendor(char* buffer, std::uint32_t size) {
    // The processor is asked before the buffer is checked, so even a null buffer updates the clone
    // flag.
    return CopyCpuVendor(AskAndNoteClone(), buffer, size);
}

bool GetCpuVendorString(KPString* out) {
    char vendor[kVendorBufferSize];
    // On failure the buffer holds "Unknown", which is dropped here in favour of an empty text.
    if (!GetCpuVendor(vendor, sizeof(vendor))) {
        out->AssignText("");
        return false;
    }
    out->AssignText(vendor);
    return true;
}

std::uint32_t GetCpuTypeIndex() {
    const std::uint16_t type = GetCpuType();
    return CpuTypeIndexOf(type, GetCpuSignature());
}

bool GetCpuName(KPString* out) {
    const std::uint16_t type = GetCpuType();
    WriteCpuName(type, GetCpuSignature(), out);
    return true;
}

bool GetCpuFeatureText(KPString* out) {
    WriteCpuFeatureText(GetCpuFeatures(), out);
    return true;
}

bool GetCpuDescription(KPString* out) {
    ComString name;
    ComString speed;
    ComString features;
    GetCpuName(&name);
    // Takes a speed measurement, so the description is far slower than the other queries.
    GetCpuSpeedText(&speed);
    GetCpuFeatureText(&features);
    // The feature text already ends in a line feed, so the result closes with an empty line.
    out->Sprintf("%s, %s\n%s\n", name.CStr(), speed.CStr(), features.CStr());
    return true;
}
