#pragma once

#include <cstdint>

// What the processor itself answers, asked with CPUID where it exists and
// with the flag tests of the 386 and 486 generations where it does not. The
// decisions built on these answers (ProcessorFacts.h) take them as plain
// values, so that every kind of processor can be described from a record.
struct ProcessorAnswers {
    bool hasCpuid = false;
    // With CPUID: leaf 0's highest leaf and vendor text (EBX, EDX, ECX; not
    // terminated), and leaf 1's EAX (signature) and EDX (features) when the
    // highest leaf is at least 1, else 0.
    std::uint32_t highestLeaf = 0;
    char vendor[12] = {};
    std::uint32_t signature = 0;
    std::uint32_t features = 0;
    // Without CPUID: whether a 16-bit division left the zero flag as it was
    // (as some non-Intel processors do), and whether the alignment-check bit
    // of the flags register can be changed (486 and later).
    bool divisionKeepsZeroFlag = false;
    bool alignmentCheckToggles = false;
};

// Whether bit 21 of the flags register can be flipped: the processor has
// CPUID.
bool ProbeHasCpuid();

// Asks the processor now: CPUID leaves 0 and 1, or the flag tests when there
// is no CPUID.
ProcessorAnswers AskProcessor();
