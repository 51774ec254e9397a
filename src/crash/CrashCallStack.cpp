/*
 * Writes the part of a crash report that lists the active calls, innermost first, starting from a
 * thread's register context. WriteCallStack steps a SymbolStackWalk and hands each program counter
 * to WriteCallStackFrame, which prints function and source line, or module, section and offset
 * when the lookup finds no symbol. WriteManualCallStack follows the chain of saved Ebp values
 * itself and prints through WriteManualFrame.
 */
#include "crash/CrashReporter.h"

#include "crash/DebugHelpers.h"
#include "crash/DebugLibraries.h"
#include "crash/GuardedMemory.h"
#include "crash/LogicalAddress.h"
#include "crash/SourceLine.h"
#include "crash/StackCapture.h"
#include "crash/SymbolLookup.h"

// The report's call stack: through the symbol library when it is there,
// along the saved frame pointers when it is not. Both stop after 500 frames
// or once the report holds 200000 bytes, so a runaway recursion cannot grow
// the report without bound.

namespace {

constexpr std::uint32_t kMostFrames = 500;

}  // namespace

void CrashReporter::WriteCallStackFrame(DWORD programCounter, bool first) {
    const DebugLibraries& libraries = g_debugLibraries;
    ComString text;
    SymbolAtAddress symbol;
    if (LookUpSymbol(programCounter, symbol)) {
        text.Format("%s() + %d", symbol.name.Text().c_str(),
                     static_cast<int>(symbol.displacement));
        WritePart(text);
        if (symbol.hasLine) {
            text.Format(" \"%s\", line %d", symbol.file.Text().c_str(),
                         static_cast<int>(symbol.line));
            WritePart(text);
            // A later frame's address is a return address, which the symbol
            // library places on the line after the call.
            const std::int32_t index = static_cast<std::int32_t>(symbol.line) - (first ? 1 : 2);
            ComString source;
            if (ReadSourceLine(symbol.file.Text().c_str(), index, &source)) {
                text.Format(": %s", source.Text().c_str());
                WritePart(text);
            } else {
                WritePart(": <unknown code>");
            }
        }
        WriteLine("");
        return;
    }
    // Written at most once per walk; without a usable library, WriteCallStack has already printed
    // its own notice.
    if (first && libraries.symGetSymFromAddr != nullptr && libraries.newDbgHelp) {
        WriteLine("(Debug information (.pdb files) appears to be absent).");
    }
    ComString path;
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    GetLogicalAddress(reinterpret_cast<const void*>(programCounter), &path, &section, &offset);
    text.Format("0x%04x:0x%08x %s.", section, offset, path.Text().c_str());
    WriteLine(text);
}

void CrashReporter::WriteCallStack(const CONTEXT& context, const CrashSite& site) {
    const DebugLibraries& libraries = g_debugLibraries;
    // The walk takes a pointer to a modifiable context, so it gets a copy and the caller's stays
    // intact.
    CONTEXT walked = context;
    WriteLine("\r\nCall stack:");
    if (libraries.symGetSymFromAddr == nullptr || !libraries.newDbgHelp) {
        WriteLine("(Minimal info present due to outdated or absent DbgHelp.dll).");
    }
    SymbolStackWalk walk(&walked, libraries.processHandle, site.thread);
    for (std::uint32_t frames = 0; frames < kMostFrames && !ReportIsFull() && walk.Next();
         ++frames) {
        WriteCallStackFrame(walk.ProgramCounter(), frames == 0);
    }
}

void CrashReporter::WriteManualFrame(DWORD programCounter, DWORD frame) {
    ComString path;
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    GetLogicalAddress(reinterpret_cast<const void*>(programCounter), &path, &section, &offset);
    ComString line;
    line.Format("0x%08x  0x%08x  0x%04x:0x%08x %s.", programCounter, frame, section, offset,
                 path.Text().c_str());
    WriteLine(line);
}

void CrashReporter::WriteManualCallStack(const CONTEXT& context) {
    WriteLine("Call stack:");
    WriteLine("Address     Frame     Logical addr  Module.");
    DWORD frame = context.Ebp;
    WriteManualFrame(context.Eip, frame);
    unsigned long programCounter = 0;
    unsigned long next = 0;
    // In a standard x86 frame, Ebp points at the caller's saved Ebp and the return address lies 4
    // bytes above it. If either read fails, the list ends with the Eip frame already written.
    if (!ReadGuardedWord(reinterpret_cast<const void*>(frame + 4), &programCounter) ||
        !ReadGuardedWord(reinterpret_cast<const void*>(frame), &next)) {
        return;
    }
    // Counts from 1 because the Eip frame is already out.
    for (std::uint32_t frames = 1; frames < kMostFrames && !ReportIsFull(); ++frames) {
        void* nextFrame = reinterpret_cast<void*>(next);
        // Callers' frames lie at higher addresses, so demanding a strict rise also rules out a
        // cycle in a damaged chain. The 8 bytes cover the saved Ebp and the return address.
        if (next % 4 != 0 || next <= frame || !IsWritable(nextFrame, 8)) {
            return;
        }
        // The return address read from one frame lies in its caller, so it is paired with the
        // caller's frame, next.
        WriteManualFrame(programCounter, next);
        frame = next;
        if (!ReadGuardedWord(reinterpret_cast<const void*>(frame + 4), &programCounter) ||
            !ReadGuardedWord(reinterpret_cast<const void*>(frame), &next)) {
            return;
        }
    }
}
