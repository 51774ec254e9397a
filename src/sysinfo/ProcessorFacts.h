#pragma once

#include <cstdint>

#include "string/KPString.h"
#include "sysinfo/ProcessorProbe.h"

// The processor's description decided from recorded answers. The sticky
// clone flag is not kept here: the caller passes the flag it holds and keeps
// what CloneFlagAfter answers.

// Feature bits of CPUID leaf 1's EDX used by the library.
constexpr std::uint32_t kFeatureFpu = 1u << 0;
constexpr std::uint32_t kFeatureTimeStampCounter = 1u << 4;
constexpr std::uint32_t kFeatureMmx = 1u << 23;

// Bit 15 of a CPU type marks a processor not made by Intel.
constexpr std::uint16_t kCloneTypeBit = 0x8000;
// The type of a processor with CPUID but without leaf 1.
constexpr std::uint16_t kUnknownCpuType = 0xFFFF;

// The vendor text is "GenuineIntel".
bool IsGenuineIntel(const ProcessorAnswers& answers);

// The clone flag after a query: with CPUID it becomes set, and stays set, once
// a vendor other than Intel is seen; without CPUID it is the division test's
// answer.
bool CloneFlagAfter(const ProcessorAnswers& answers, bool cloneFlag);

// The family (3 and 4 from the flag tests, else CPUID's family field, or
// kUnknownCpuType without leaf 1), with kCloneTypeBit when cloneFlag is set.
std::uint16_t CpuTypeOf(const ProcessorAnswers& answers, bool cloneFlag);

// The low 16 bits of leaf 1's EAX; 0 without leaf 1; the type moved up 8
// bits without CPUID.
std::uint16_t CpuSignatureOf(const ProcessorAnswers& answers, bool cloneFlag);

// Leaf 1's EDX, or 0 without it.
std::uint32_t CpuFeaturesOf(const ProcessorAnswers& answers);

// The index into the family names: family 6 is told apart by its model,
// families from 7 on move up by 3.
std::uint32_t CpuTypeIndexOf(std::uint16_t type, std::uint16_t signature);

// The family name of a type index ("P8-family" from 11 on).
const char* CpuFamilyName(std::uint32_t index);

// The family name, followed by " Non-Intel (clone)" when the type has
// kCloneTypeBit.
void WriteCpuName(std::uint16_t type, std::uint16_t signature, KPString* out);

// One LF-terminated line each for MMX, the FPU and the time-stamp counter.
void WriteCpuFeatureText(std::uint32_t features, KPString* out);

// Copies the vendor text ("Unknown" without CPUID) into buffer, cut to
// size - 1 characters and always terminated. Answers whether the processor
// has CPUID; a null buffer or a size of 0 gets nothing and answers false.
bool CopyCpuVendor(const ProcessorAnswers& answers, char* buffer, std::uint32_t size);
