#include "crash/DebugLibraries.h"
#include "crash/ModuleSymbols.h"
#include "crash/ProcessMemoryInfo.h"
#include "crash/StackDescriber.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "filesystem/WideFileEntryPoints.h"
#include "memory/LibraryAllocator.h"
#include "memory/PageSupply.h"
#include "memory/PoolSet.h"
#include "memory/ReserveArena.h"
#include "message/MessagePool.h"
#include "sync/TryEnterLoader.h"
#include "sysinfo/TimerCalibration.h"
#include "sysinfo/VersionLibrary.h"
#include "time/Date.h"
#include "utility/ShellLoader.h"

// The start-up list. The objects of one file are built in the order they are
// defined and destroyed in reverse, so this file is the library's whole
// start-up and shut-down order: the memory system first and last, every
// other subsystem's globals in between. Nothing else runs before the host's
// first call, and the director (built on that call) is destroyed before all
// of them.

// 1. The page supply: 512 KB regions from the system, 16 KB sub-regions of
//    those for the small pages.
VirtualRegionSource g_largePageAllocator;
SubRegionSource g_smallPageAllocator(&g_largePageAllocator);

// 2. The page lock, taken by the pools while their own lock is held.
CriticalSection g_pageLock;

// 3. A pool set that no code uses; it holds one page of every class.
PoolSet g_unusedPoolSet;

// 4. The library allocator behind LibAlloc, LibFree and LibRealloc.
LibraryAllocator g_libraryAllocator;

// 5. Crash reporting: the clean-up of the symbol-library table and of the
//    process-memory library (both empty until their first use), and the
//    modules offered to the symbol library and the cache of address
//    descriptions, whose strings must go before the allocator does. Before
//    them the memory a crash's writer uses in place of the pools (set aside
//    by the first reporter installed), given back after every object that
//    may still hold a block of it.
ReserveArena g_reserveArena;
DebugLibraries g_debugLibraries;
ModuleSymbols g_moduleSymbols;
ProcessMemoryLibrary g_processMemoryLibrary;
AddressDescriptionCache g_addressDescriptionCache;

// 6. TryEnterCriticalSection, looked up for CriticalSection::TryLock.
TryEnterLoader g_tryEnterLoader;

// 7. Dates: the two global dates, 1 January 1901 and 5 February 2037: the
//    first day a TimeValue counts and the last whole day it covers, as
//    days of year counted from 1 January 1901.
Date g_timeValueFirstDay(0, 0);
Date g_timeValueLastDay(49709, 0);

// 8. Messages: the message pool, a pool set behind a lock of its own, as the
//    library allocator is.
LibraryAllocator g_messagePool;

// 9. Files: the wide or narrow file entry points.
WideFileEntryPoints g_wideFileEntryPoints;

// 10. Shell: the loader of ShellExecuteA. It loads the shell library on its
//     first use, not here under the loader lock, and frees it at unload.
//     The version-resource calls' library is loaded the same way.
ShellLoader g_shellLoader;
VersionLibrary g_versionLibrary;

// 11. Directories: the wide or narrow directory entry points; the shell's
//     SHGetFolderPathW is found through the shell loader when first asked.
WideDirectoryEntryPoints g_wideDirectoryEntryPoints;

// 12. Timers: the counters' calibration. It takes only what needs no
//     waiting; the time-stamp counter's frequency, which must be timed at
//     real-time priority, is measured on its first use.
TimerCalibration g_timerCalibration;
