#pragma once

#include <cstdint>

#include "string/KPString.h"

// The processor the library runs on, asked again on every call. Any query
// that meets a vendor other than Intel sets the process-wide clone flag,
// which is never cleared; without CPUID the flag is the division test's
// answer (see ProcessorFacts.h).

bool HasCpuid();
// The family in bits 0 to 14, bit 15 for a clone.
std::uint16_t GetCpuType();
std::uint16_t GetCpuSignature();
// CPUID leaf 1's EDX (kFeatureFpu, kFeatureTimeStampCounter, kFeatureMmx).
std::uint32_t GetCpuFeatures();
bool IsCloneCpu();
// The time-stamp counter, or 0 on a processor without one.
std::uint64_t ReadTimeStampCounter();

// The 12-character vendor text, cut to size - 1 and terminated; "Unknown"
// and false without CPUID, false and nothing written for no buffer.
bool GetCpuVendor(char* buffer, std::uint32_t size);
// The vendor text into out; out emptied and false without CPUID.
bool GetCpuVendorString(KPString* out);

std::uint32_t GetCpuTypeIndex();
bool GetCpuName(KPString* out);
bool GetCpuFeatureText(KPString* out);
// "<name>, <speed text>\n<feature lines>\n".
bool GetCpuDescription(KPString* out);
