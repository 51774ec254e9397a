/*
 * Writes the plain-text crash report in one pass from the exception record, the saved registers
 * and the bounds of the crashed thread's stack. WriteReportFor opens the file, calls the section
 * writers in order and closes it; they write through reportFile_ and so need it open.
 * BuildReportNames must have run before, as it sets the names of both the report and the dump.
 * Stack and code bytes are copied through ReadGuarded before they are formatted, because the crash
 * may have left ESP or EIP pointing anywhere.
 */
#include "crash/CrashReporter.h"

#include <cstring>

#include "crash/DebugHelpers.h"
#include "crash/DebugLibraries.h"
#include "crash/ExceptionCodeName.h"
#include "crash/GuardedMemory.h"
#include "crash/LogicalAddress.h"
#include "filesystem/DirectoryOperations.h"
#include "filesystem/ModulePath.h"
#include "filesystem/PathSplitting.h"
#include "sysinfo/ModuleVersionInfo.h"
#include "sysinfo/SystemDescription.h"

// The text report: header, registers, modules, call stack, stack data and
// instruction data, each section governed by its option.

namespace {

// Bounds the report twice: WriteReportFor gives up on a file already longer than this, and
// ReportIsFull turns true once the writing position reaches it.
constexpr std::uint32_t kLargestExistingReport = 200000;
constexpr DWORD kStackWindowBytes = 384;
// With the byte at EIP itself this makes 128 + 1 + 127 = 256 bytes, or eight lines of 32. EIP
// opens the fifth line when every byte can be read.
constexpr DWORD kCodeBytesBefore = 128;
constexpr DWORD kCodeBytesAfter = 127;

void AppendItem(KPString* out, const char* label, const ComString& value) {
    out->AppendChars(label, static_cast<std::uint32_t>(std::strlen(label)));
    out->AppendChars(value.Text().data(), value.Text().size());
    out->AppendChars("\r\n", 2);
}

// The folder must already end in its separator. Dots replace the colons of the time, which Windows
// forbids in file names, so 14:07:09 becomes 14.07.09. The zero-padded fields run from year to
// second, so names with the same base sort by age.
ComString ReportName(const ComString& folder, const ComString& baseName,
                     const SYSTEMTIME& now, const char* extension) {
    ComString name;
    name.Format("%s%s %04u.%02u.%02u %02u.%02u.%02u%s", folder.Text().c_str(),
                 baseName.Text().c_str(), now.wYear, now.wMonth, now.wDay, now.wHour,
                 now.wMinute, now.wSecond, extension);
    return name;
}

// The running executable's folder, with its trailing separator.
ComString ExecutableDirectory() {
    ComString path;
    ComString directory;
    GetModuleFilePath(&path);
    GetPathDirectory(path, &directory);
    return directory;
}

}  // namespace

void CrashReporter::WriteLine(const char* text) {
    reportFile_.WriteLine(text, static_cast<std::uint32_t>(std::strlen(text)));
}

void CrashReporter::WriteLine(const ComString& line) {
    reportFile_.WriteLine(line.Text().data(), static_cast<std::uint32_t>(line.Text().size()));
}

void CrashReporter::WritePart(const char* text) {
    std::uint32_t count = static_cast<std::uint32_t>(std::strlen(text));
    reportFile_.WriteSome(text, &count);
}

void CrashReporter::WritePart(const ComString& text) {
    std::uint32_t count = static_cast<std::uint32_t>(text.Text().size());
    reportFile_.WriteSome(text.Text().data(), &count);
}

void CrashReporter::CloseReport() {
    // Whatever an older file of this name held behind the new text goes.
    reportFile_.SetLength(static_cast<std::int32_t>(reportFile_.GetPosition()));
    reportFile_.Close();
}

void CrashReporter::BuildReportNames() {
    // The fallback changes a copy, so folder_ keeps the chosen folder and the next crash tries it
    // again.
    ComString folder = folder_;
    if (!DirectoryExists(folder) && !CreateDirectoryPath(folder)) {
        folder = ExecutableDirectory();
    }
    // One reading of the clock names both files: date and time of the same
    // moment, also at midnight.
    SYSTEMTIME now;
    GetLocalTime(&now);
    reportFileName_ = ReportName(folder, reportBaseName_, now, ".txt");
    dumpFileName_ = ReportName(folder, dumpBaseName_, now, ".mdmp");
}

// Appends to whatever out already holds. A value that cannot be had is left out together with its
// label. Each item ends its own line, so writing the block with WriteLine leaves a blank line
// after it.
void CrashReporter::BuildVersionBlock(KPString* out) {
    ComString path;
    GetModuleFilePath(&path);
    AppendItem(out, "Application/module path: ", path);
    ModuleVersionInfo info(&path);
    ComString value;
    if (info.GetFileDescription(&value)) {
        AppendItem(out, "Application/module version name: ", value);
    }
    if (info.GetFileVersion(&value)) {
        AppendItem(out, "Application/module version: ", value);
    }
    if (info.GetDebugVersion(&value) && value.Length() != 0) {
        AppendItem(out, "Application/module debug version: ", value);
    }
    ComString system;
    if (GetSystemVersionText(&system) && system.Length() != 0) {
        AppendItem(out, "System version: ", system);
    }
    std::uint32_t total = 0;
    std::uint32_t available = 0;
    GetMemoryMegabytes(&total, &available);
    value.Format("%u Megabytes total, %u Megabytes free.", total, available);
    AppendItem(out, "System memory: ", value);
}

void CrashReporter::WriteReport(EXCEPTION_POINTERS* pointers) {
    WriteReportFor(pointers, CrashSite::OfCurrentThread());
}

void CrashReporter::WriteHeader(const EXCEPTION_RECORD& record, const CrashSite& site) {
    SYSTEMTIME now;
    // This is a second reading of the clock, so the time can be later than the one in the file
    // name: the dump is written in between.
    GetLocalTime(&now);
    ComString line;
    line.Format("Exception time: %02d/%02d/%d, at %02d:%02d:%02d.", now.wMonth, now.wDay,
                 now.wYear, now.wHour, now.wMinute, now.wSecond);
    WriteLine(line);
    ComString name;
    ExceptionCodeName(record.ExceptionCode, &name);
    // The code appears unsigned in hex and signed in decimal, so an access violation reads
    // 0xC0000005 (-1073741819).
    line.Format("Exception code: 0x%08X (%d) %s.", record.ExceptionCode,
                 static_cast<int>(record.ExceptionCode), name.Text().c_str());
    WriteLine(line);
    line.Format("Current thread ID: %u (0x%08x).", site.threadId, site.threadId);
    WriteLine(line);
    WriteLine("Version information:");
    ComString block;
    BuildVersionBlock(&block);
    WriteLine(block);
}

void CrashReporter::WriteExceptionPlace(const EXCEPTION_RECORD& record) {
    ComString path;
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    GetLogicalAddress(record.ExceptionAddress, &path, &section, &offset);
    if (!options_[SectionHeader]) {
        return;
    }
    ComString line;
    line.Format("Exception module:  %s.", path.Text().c_str());
    WriteLine(line);
    line.Format("Exception address: 0x%08x. Section:Offset: 0x%02x:0x%08x.",
                 reinterpret_cast<DWORD>(record.ExceptionAddress), section, offset);
    WriteLine(line);
}

void CrashReporter::WriteRegisters(const CONTEXT& context) {
    WriteLine("\r\nRegisters");
    ComString line;
    line.Format("   EAX: %08x\r\n   EBX: %08x\r\n   ECX: %08x\r\n   EDX: %08x\r\n"
                 "   ESI: %08x\r\n   EDI: %08x",
                 context.Eax, context.Ebx, context.Ecx, context.Edx, context.Esi, context.Edi);
    WriteLine(line);
    line.Format("   CS:EIP: %04x:%08x", context.SegCs, context.Eip);
    WriteLine(line);
    line.Format("   SS:ESP: %04x:%08x  EBP:%08x", context.SegSs, context.Esp, context.Ebp);
    WriteLine(line);
    line.Format("   DS:%04x  ES:%04x  FS:%04x  GS:%04x", context.SegDs, context.SegEs,
                 context.SegFs, context.SegGs);
    WriteLine(line);
    line.Format("   Flags: %08x", context.EFlags);
    WriteLine(line);
}

void CrashReporter::WriteReportFor(EXCEPTION_POINTERS* pointers, const CrashSite& site) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    const CONTEXT& context = *pointers->ContextRecord;
    reportFile_.AssignPath(&reportFileName_);
    if (!reportFile_.OpenFile(FileAccessRead | FileAccessWrite, OpenAlways, FileShareRead)) {
        return;
    }
    // Length counts what an earlier report of the same name left behind. Past the limit the
    // process ends here, so neither the remaining sections nor the end notification follow.
    if (reportFile_.GetLength() > kLargestExistingReport) {
        reportFile_.Close();
        TerminateAfterCrash();
    }
    if (options_[SectionHeader]) {
        WriteHeader(record, site);
    }
    WriteExceptionPlace(record);
    if (options_[SectionRegisters]) {
        WriteRegisters(context);
    }
    // This option also governs the module table, the stack data and the instruction data: with it
    // off, none of them is written, whatever SectionModules says.
    if (options_[SectionCallStack]) {
        if (g_debugLibraries.Load() && WriteModuleList()) {
            WriteCallStack(context, site);
            g_debugLibraries.EndSymbolSession();
        } else {
            WriteLine("DbgHelp.dll load failed. Attempting manual stack walk...");
            WriteManualCallStack(context);
        }
        WriteStackData(context, site);
        WriteInstructionData(context);
    }
    CloseReport();
}

void CrashReporter::WriteStackData(const CONTEXT& context, const CrashSite& site) {
    const DWORD esp = context.Esp;
    ComString line;
    line.Format("\r\nStack data: (ESP is 0x%08x)", esp);
    WriteLine(line);
    // The stack occupies stackLimit up to, but not including, stackBase. An ESP outside it was
    // overwritten or belongs to some other memory, so nothing is read through it.
    if (esp < site.stackLimit || esp >= site.stackBase) {
        WriteLine("   Stack data is not readable -- invalid range.");
        return;
    }
    // Distances are compared rather than sums, so nothing can wrap around. With ESP 256 bytes
    // above the limit and far from the base, the window starts at the limit and holds 256 + 384 =
    // 640 bytes; it never exceeds the 768 of the buffer.
    const DWORD start = esp - site.stackLimit > kStackWindowBytes ? esp - kStackWindowBytes
                                                                  : site.stackLimit;
    const DWORD end = site.stackBase - esp > kStackWindowBytes ? esp + kStackWindowBytes
                                                               : site.stackBase;
    unsigned char bytes[2 * kStackWindowBytes];
    if (!ReadGuarded(reinterpret_cast<const void*>(start), bytes, end - start)) {
        WriteLine("   Stack data is not readable -- exception during read.");
        return;
    }
    // Eight groups of four bytes show the stack as 32-bit words. If ESP is not a multiple of 4, up
    // to three leading bytes are dropped to keep the words aligned.
    WriteHexDump(start, bytes, end - start, 8, 4, 4);
}

void CrashReporter::WriteInstructionData(const CONTEXT& context) {
    const DWORD eip = context.Eip;
    unsigned char probe = 0;
    // A call through a null pointer leaves EIP at 0, where nothing can be read; one byte tells,
    // and the section ends with a message.
    if (!ReadGuarded(reinterpret_cast<const void*>(eip), &probe, 1)) {
        WriteLine("   Instruction data is not readable -- Unable to get the EIP.");
        return;
    }
    ComString line;
    line.Format("\r\nInstruction data: (EIP is 0x%08x)", eip);
    WriteLine(line);
    unsigned char bytes[kCodeBytesBefore + kCodeBytesAfter + 1];
    std::uint32_t count = 0;
    DWORD start = eip - kCodeBytesBefore;
    // The end is tested with != because the range may wrap around the address space; the loop
    // still makes exactly 256 steps.
    for (DWORD address = eip - kCodeBytesBefore; address != eip + kCodeBytesAfter + 1; ++address) {
        if (ReadGuarded(reinterpret_cast<const void*>(address), &bytes[count], 1)) {
            ++count;
        } else if (count == 0) {
            start = address + 1;
        }
    }
    WriteHexDump(start, bytes, count, 32, 1, 1);
}

void CrashReporter::WriteHexDump(std::uint32_t address, const unsigned char* bytes,
                                 std::uint32_t count, std::int32_t groupsPerLine,
                                 std::int32_t bytesPerGroup, std::int32_t alignment) {
    // A zero alignment would divide by zero below, and zero groups or bytes would keep the main
    // loop from ever advancing.
    if (groupsPerLine <= 0 || bytesPerGroup <= 0 || alignment <= 0) {
        return;
    }
    // Address, pointer and count move together so that each label still matches its byte: from
    // 0x1002 with alignment 4, two bytes are dropped and the dump begins at 0x1004.
    while (address % static_cast<std::uint32_t>(alignment) != 0 && count > 0) {
        ++address;
        ++bytes;
        --count;
    }
    ComString line;
    static const char kHexDigits[] = "0123456789abcdef";
    std::uint32_t i = 0;
    while (i < count) {
        line.Format("0x%08x   ", address);
        // Both inner loops also test i, so a count that is no multiple of the line length stops in
        // the middle of a group without reading past the buffer.
        for (std::int32_t group = 0; group < groupsPerLine && i < count; ++group) {
            for (std::int32_t b = 0; b < bytesPerGroup && i < count; ++b, ++i) {
                const char digits[2] = {kHexDigits[bytes[i] >> 4], kHexDigits[bytes[i] & 15]};
                line.Append(digits, 2);
            }
            line.Append(" ", 1);
        }
        // The last line is written even when it is short: the faulting
        // instruction's own bytes may be on it.
        WriteLine(line);
        address += static_cast<std::uint32_t>(groupsPerLine * bytesPerGroup);
    }
}

// The position is asked, not the length, because the file may still hold the longer text of an
// older report until CloseReport cuts it.
bool CrashReporter::ReportIsFull() {
    return reportFile_.GetPosition() >= kLargestExistingReport;
}
