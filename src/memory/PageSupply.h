#pragma once

// The pages beneath every block pool: 2^pageShift bytes (2 KB to 64 KB),
// aligned to their own size. Both calls take the page lock, so pools of
// different sets may share the supply.

// Null when no region can be had or the size is not served.
void* GetPage(unsigned pageShift);
void PutPage(void* page, unsigned pageShift);
