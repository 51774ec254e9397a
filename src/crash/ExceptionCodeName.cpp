/*
 * Turns an exception code into text: the short name from a fixed table when the code is listed
 * there, otherwise NTDLL's own message for it, converted to UTF-8.
 */
#include "crash/ExceptionCodeName.h"

#include <windows.h>

#include "filesystem/PathText.h"

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0xC0000005, "ACCESS_VIOLATION"},      {0x80000004, "SINGLE_STEP"},
    {0x80000003, "BREAKPOINT"},            {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000001, "GUARD_PAGE"},            {0xC0000006, "IN_PAGE_ERROR"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"}, {0xC0000026, "INVALID_DISPOSITION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"}, {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000008, "INVALID_HANDLE"},        {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"}, {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},       {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},      {0xC00000FD, "STACK_OVERFLOW"},
};

constexpr DWORD kMessageBytes = 512;

}  // namespace

// 0xC0000005 gives ACCESS_VIOLATION straight from the table, without asking the system; out is
// assigned on both paths.
void ExceptionCodeName(std::uint32_t code, KPString* out) {
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == code) {
            out->AssignText(entry.name);
            return;
        }
    }
    char message[kMessageBytes] = {};
    // Inserts such as %1 stay in the text as they are, since no arguments are passed for them.
    // When no message is found the length is 0 and the buffer stays empty.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  GetModuleHandleA("NTDLL.DLL"), code, 0, message,
                                  kMessageBytes - 1, nullptr);
    // Keeps the terminator written below inside the buffer, at index 511 at most.
    if (length >= kMessageBytes) {
        length = kMessageBytes - 1;
    }
    message[length] = '\0';
    ComString text = Utf8FromAnsi(message);
    out->AssignString(&text);
}
