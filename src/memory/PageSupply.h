#pragma once

#include "memory/SubRegionSource.h"
#include "memory/VirtualRegionSource.h"
#include "sync/CriticalSection.h"

// The pages beneath every block pool: 2^pageShift bytes (2 KB to 64 KB),
// aligned to their own size. Both calls take the page lock, so pools of
// different sets may share the supply.

// Null when no region can be had or the size is not served.
void* GetPage(unsigned pageShift);
void PutPage(void* page, unsigned pageShift);

// The supply itself, built first at load and destroyed last: 512 KB regions
// from the system, 16 KB sub-regions of those for the small pages, and the
// lock both calls take.
extern VirtualRegionSource g_largePageAllocator;
extern SubRegionSource g_smallPageAllocator;
extern CriticalSection g_pageLock;
