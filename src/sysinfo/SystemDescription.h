#pragma once

#include <windows.h>

#include <cstdint>

#include "string/KPString.h"

// The system the library runs on: the Windows version, physical memory,
// processor count and the user's and computer's names. Every call asks the
// system again. Texts are UTF-8.

// From a GetVersion answer: "Windows NT <major>.<minor>" for the NT family,
// "Windows <major>.<minor>" for the 9x family.
void WriteSystemVersionText(DWORD version, KPString* out);
// Index 0 the major, 1 the minor version; 0xFFFFFFFF for any other index.
std::uint32_t WindowsVersionPartOf(DWORD version, std::uint32_t index);
// 4 for the NT family, 3 for the 9x family.
std::uint32_t PlatformKindOf(DWORD version);

bool GetSystemVersionText(KPString* out);
std::uint32_t GetWindowsVersionPart(std::uint32_t index);
std::uint32_t GetPlatformKind();

// Megabytes rounded up to a multiple of 4 (0 stays 0).
std::uint32_t RoundMegabytesUp(std::uint32_t megabytes);

using MemoryStatusExFunction = BOOL(WINAPI*)(LPMEMORYSTATUSEX);

// The physical memory, total and available, in rounded megabytes: from
// statusEx when it is given and answers, else from GlobalMemoryStatus, which
// caps both at 2 GB.
void ReadMemoryMegabytes(MemoryStatusExFunction statusEx, std::uint32_t* total,
                         std::uint32_t* available);
// The same with GlobalMemoryStatusEx when the system has it.
bool GetMemoryMegabytes(std::uint32_t* total, std::uint32_t* available);

// The processors the system has (the bits of the system affinity mask).
std::uint32_t CountProcessors();

// The user's or the computer's name. When the system cannot tell, out gets
// fallback, or "?" (user) and "localhost" (computer) without one, and the
// answer is false.
bool QueryUserName(KPString* out, KPString* fallback);
bool QueryComputerName(KPString* out, KPString* fallback);
