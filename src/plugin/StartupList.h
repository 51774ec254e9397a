#pragma once

// The library's global objects, built at load by the start-up list in the
// order of StartupList.cpp and destroyed in reverse at unload.

#include "memory/LibraryAllocator.h"
#include "memory/PoolSet.h"
#include "memory/SubRegionSource.h"
#include "memory/VirtualRegionSource.h"
#include "sync/CriticalSection.h"
#include "sync/TryEnterLoader.h"
#include "sysinfo/TimerCalibration.h"
#include "text/ShellLoader.h"
#include "time/Date.h"

extern VirtualRegionSource g_largePageAllocator;
extern SubRegionSource g_smallPageAllocator;
extern CriticalSection g_pageLock;
extern PoolSet g_unusedPoolSet;
extern LibraryAllocator g_libraryAllocator;
extern TryEnterLoader g_tryEnterLoader;
extern Date g_timeValueFirstDay;
extern Date g_timeValueLastDay;
extern LibraryAllocator g_messagePool;
extern ShellLoader g_shellLoader;
extern TimerCalibration g_timerCalibration;
