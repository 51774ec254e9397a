#include "sysinfo/ProcessorProbe.h"

#include <cpuid.h>

#include <cstring>

namespace {

constexpr std::uint32_t kIdFlag = 0x200000u;
constexpr std::uint32_t kAlignmentCheckFlag = 0x40000u;

// Flips the given bits of the flags register, reads the register back and
// restores it; answers the bits that actually changed.
std::uint32_t FlagsThatToggle(std::uint32_t bits) {
    std::uint32_t original = 0;
    std::uint32_t changed = 0;
    asm volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        : "=&r"(original), "=&r"(changed)
        : "ir"(bits)
        : "cc");
    return (original ^ changed) & bits;
}

// A 16-bit division of 0x5555 by 2 with the zero flag set beforehand (by
// clearing a register). Intel processors change the flags in a division;
// some others leave them alone.
bool DivisionKeepsZeroFlag() {
    unsigned char zeroAfter = 0;
    asm volatile(
        "xorl %%edx, %%edx\n\t"
        "movl $0x5555, %%eax\n\t"
        "movl $2, %%ecx\n\t"
        "divw %%cx\n\t"
        "setz %0\n\t"
        : "=q"(zeroAfter)
        :
        : "eax", "ecx", "edx", "cc");
    return zeroAfter != 0;
}

// The 386 cannot set the alignment-check bit. While the bit is set any
// unaligned access faults, so the stack is aligned to 4 for the test and its
// own pushes.
bool AlignmentCheckToggles() {
    std::uint32_t changed = 0;
    asm volatile(
        "movl %%esp, %%ecx\n\t"
        "andl $-4, %%esp\n\t"
        "pushfl\n\t"
        "popl %%eax\n\t"
        "movl %%eax, %%edx\n\t"
        "xorl %1, %%eax\n\t"
        "pushl %%eax\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %%eax\n\t"
        "pushl %%edx\n\t"
        "popfl\n\t"
        "movl %%ecx, %%esp\n\t"
        "xorl %%edx, %%eax\n\t"
        "movl %%eax, %0\n\t"
        : "=r"(changed)
        : "i"(kAlignmentCheckFlag)
        : "eax", "ecx", "edx", "cc");
    return (changed & kAlignmentCheckFlag) != 0;
}

void AskCpuid(ProcessorAnswers& answers) {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    answers.highestLeaf = eax;
    std::memcpy(answers.vendor, &ebx, 4);
    std::memcpy(answers.vendor + 4, &edx, 4);
    std::memcpy(answers.vendor + 8, &ecx, 4);
    if (answers.highestLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        answers.signature = eax;
        answers.features = edx;
    }
}

}  // namespace

bool ProbeHasCpuid() {
    return FlagsThatToggle(kIdFlag) != 0;
}

ProcessorAnswers AskProcessor() {
    ProcessorAnswers answers;
    answers.hasCpuid = ProbeHasCpuid();
    if (answers.hasCpuid) {
        AskCpuid(answers);
    } else {
        answers.divisionKeepsZeroFlag = DivisionKeepsZeroFlag();
        answers.alignmentCheckToggles = AlignmentCheckToggles();
    }
    return answers;
}
